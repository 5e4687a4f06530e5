// Files dropped on a panel. The panel and every control of it that takes
// drops of its own (text fields do) get one filter, so that a file lands the
// same wherever it is dropped; texts dragged inside a field stay the field's.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include "rt/panel.h"
#include "rt/panel_private.h"

namespace rt {
namespace {

using panel_detail::panelRec;

// The one local file a drag carries, or empty when it carries none or more.
QString droppedFile(const QMimeData* mime)
{
    if (!mime || !mime->hasUrls())
        return {};
    const QList<QUrl> urls = mime->urls();
    if (urls.size() != 1 || !urls[0].isLocalFile())
        return {};
    return urls[0].toLocalFile();
}

// The registered control of `panel` under `pos` (panel coordinates), 0 when
// the point is on none of them.
int ctrlAt(int panel, const QPoint& pos)
{
    panel_detail::PanelRec* rec = panelRec(panel);
    if (!rec || !rec->widget)
        return 0;
    for (QWidget* w = rec->widget->childAt(pos); w && w != rec->widget; w = w->parentWidget())
        for (const auto& [id, ctrl] : rec->ctrls)
            if (ctrl == w)
                return id;
    return 0;
}

class DropFilter : public QObject {
public:
    DropFilter(int panel, QWidget* panelWidget, std::function<bool(const std::string&)> accepts,
               std::function<void(int, int, const std::string&)> handler)
            : QObject(panelWidget), panel_(panel), accepts_(std::move(accepts)), handler_(std::move(handler))
    {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
            return false;
        auto* drop = static_cast<QDropEvent*>(event);
        if (!drop->mimeData() || !drop->mimeData()->hasUrls())
            return false; // not a file: the control's own business
        const QString file = droppedFile(drop->mimeData());
        // While a popup or a box is up the panel takes no input, drops included.
        if (file.isEmpty() || topPopup() != 0 || panel_detail::handlerRunning() || !accepts_(file.toStdString())) {
            drop->ignore();
            return true;
        }
        drop->acceptProposedAction();
        if (type == QEvent::Drop) {
            auto* w = qobject_cast<QWidget*>(watched);
            panel_detail::PanelRec* rec = panelRec(panel_);
            const int ctrl =
                w && rec && rec->widget ? ctrlAt(panel_, w->mapTo(rec->widget, drop->position().toPoint())) : 0;
            // Handled once the drop is over, so that a box the handler shows
            // does not hold the program that the file was dragged from.
            const int panel = panel_;
            auto handler = handler_;
            const std::string path = file.toStdString();
            QTimer::singleShot(
                0, [=] { runWhenIdle([=] { panel_detail::dispatch([=] { handler(panel, ctrl, path); }); }); });
        }
        return true;
    }

private:
    int panel_;
    std::function<bool(const std::string&)> accepts_;
    std::function<void(int, int, const std::string&)> handler_;
};

} // namespace

void SetPanelDropHandler(int panel, std::function<bool(const std::string&)> accepts,
                         std::function<void(int panel, int ctrl, const std::string& path)> handler)
{
    panel_detail::PanelRec* rec = panelRec(panel);
    if (!rec || !rec->widget)
        return;
    QWidget* top = rec->widget;
    auto* filter = new DropFilter(panel, top, std::move(accepts), std::move(handler));
    top->setAcceptDrops(true);
    top->installEventFilter(filter);
    for (QWidget* child : top->findChildren<QWidget*>())
        if (child->acceptDrops())
            child->installEventFilter(filter);
}

} // namespace rt
