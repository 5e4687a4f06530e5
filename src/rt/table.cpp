#include "rt/table.h"

#include <QAbstractTableModel>
#include <QBrush>
#include <QClipboard>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListWidget>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTableView>
#include <algorithm>
#include <cstring>
#include <vector>

#include "rt/contrast.h"
#include "rt/panel.h"

namespace rt {
namespace {

constexpr int kSlot = kTableCellChars + 1;
constexpr int kDefaultColumns = 6;

// Cell texts live in one block of fixed slots per column; the blocks keep
// their capacity when rows are deleted, so refilling a table of the same
// size allocates nothing.
class TextTableModel : public QAbstractTableModel {
public:
    TextTableModel(int columns, QObject* parent)
            : QAbstractTableModel(parent), texts_(columns), headings_(columns), align_(columns, CellAlign::Left)
    {}

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : rows_; }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(texts_.size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return {};
        const int r = index.row(), c = index.column();
        switch (role) {
        case Qt::DisplayRole: return QString::fromLatin1(slot(c, r));
        case Qt::BackgroundRole: {
            const int rgb = colors_[cellIndex(c, r)];
            if (rgb < 0)
                return {};
            return QBrush(QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
        }
        case Qt::ForegroundRole: {
            // A coloured cell (a failed reading on red) keeps its text
            // readable whatever the palette's text colour: black, or as near
            // to black as the colour allows.
            const int rgb = colors_[cellIndex(c, r)];
            if (rgb < 0)
                return {};
            const int text = readableOn(0x000000, rgb);
            return QBrush(QColor((text >> 16) & 0xFF, (text >> 8) & 0xFF, text & 0xFF));
        }
        case Qt::TextAlignmentRole:
            switch (align_[c]) {
            case CellAlign::Center: return int(Qt::AlignCenter);
            case CellAlign::Right: return int(Qt::AlignRight | Qt::AlignVCenter);
            default: return int(Qt::AlignLeft | Qt::AlignVCenter);
            }
        default: return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        const bool heading =
            orientation == Qt::Horizontal && section >= 0 && section < static_cast<int>(headings_.size());
        if (role == Qt::DisplayRole && heading)
            return headings_[section];
        if (role == Qt::SizeHintRole && heading && header_)
            return headingSize(section);
        return QAbstractTableModel::headerData(section, orientation, role);
    }

    // The headings are measured in the header's own font. Left to itself the
    // header measures them in bold, for a heading drawn bold while its
    // column holds the selection; the table never draws them so (see
    // tableModel), and the bold face stays unloaded: a quarter of a MiB of
    // font at every start.
    void measureHeadingsWith(QHeaderView* header) { header_ = header; }
    QSize headingSize(int section) const
    {
        QStyleOptionHeader opt;
        opt.initFrom(header_);
        opt.orientation = Qt::Horizontal;
        opt.section = section;
        opt.text = headings_[section];
        opt.textAlignment = header_->defaultAlignment();
        opt.iconAlignment = Qt::AlignVCenter;
        return header_->style()->sizeFromContents(QStyle::CT_HeaderSection, &opt, QSize(), header_);
    }

    void deleteAll()
    {
        beginResetModel();
        rows_ = 0;
        for (auto& col : texts_)
            col.clear();
        colors_.clear();
        endResetModel();
    }

    void append(int count)
    {
        if (count <= 0)
            return;
        beginInsertRows({}, rows_, rows_ + count - 1);
        rows_ += count;
        for (auto& col : texts_)
            col.resize(static_cast<size_t>(rows_) * kSlot, '\0');
        colors_.resize(static_cast<size_t>(rows_) * texts_.size(), -1);
        endInsertRows();
    }

    void setRange(int column, int firstRow, int count, const char* const* texts)
    {
        if (column < 0 || column >= columnCount() || !texts)
            return;
        const int begin = std::max(firstRow, 0);
        const int end = std::min(firstRow + count, rows_);
        if (begin >= end)
            return;
        for (int r = begin; r < end; ++r) {
            char* s = slot(column, r);
            const char* t = texts[r - firstRow];
            if (!t) {
                s[0] = '\0';
                continue;
            }
            const size_t n = strnlen(t, kTableCellChars);
            std::memcpy(s, t, n);
            s[n] = '\0';
        }
        emit dataChanged(index(begin, column), index(end - 1, column), {Qt::DisplayRole});
    }

    QString text(int column, int row) const
    {
        return valid(column, row) ? QString::fromLatin1(slot(column, row)) : QString();
    }

    void setColor(int column, int row, int rgb)
    {
        if (!valid(column, row))
            return;
        colors_[cellIndex(column, row)] = rgb & 0xFFFFFF;
        const QModelIndex i = index(row, column);
        emit dataChanged(i, i, {Qt::BackgroundRole});
    }

    int color(int column, int row) const { return valid(column, row) ? colors_[cellIndex(column, row)] : -1; }

    void setHeading(int column, const QString& text)
    {
        if (column < 0 || column >= columnCount())
            return;
        headings_[column] = text;
        emit headerDataChanged(Qt::Horizontal, column, column);
    }
    QString heading(int column) const { return column >= 0 && column < columnCount() ? headings_[column] : QString(); }

    void setAlign(int column, CellAlign a)
    {
        if (column < 0 || column >= columnCount())
            return;
        align_[column] = a;
        if (rows_ > 0)
            emit dataChanged(index(0, column), index(rows_ - 1, column), {Qt::TextAlignmentRole});
    }

private:
    bool valid(int c, int r) const { return c >= 0 && c < columnCount() && r >= 0 && r < rows_; }
    size_t cellIndex(int c, int r) const { return static_cast<size_t>(r) * texts_.size() + c; }
    char* slot(int c, int r) { return texts_[c].data() + static_cast<size_t>(r) * kSlot; }
    const char* slot(int c, int r) const { return texts_[c].data() + static_cast<size_t>(r) * kSlot; }

    QHeaderView* header_ = nullptr;
    int rows_ = 0;
    std::vector<std::vector<char>> texts_;
    std::vector<int> colors_;
    std::vector<QString> headings_;
    std::vector<CellAlign> align_;
};

// Tab and Shift+Tab go on to the next and previous control of the panel, as
// from any other control, and so do Ctrl+Tab and Ctrl+Shift+Tab; the arrow
// keys, Page Up/Down, Home and End move between the cells.
class TabLeavesTable : public QObject {
public:
    explicit TabLeavesTable(QTableView* view) : QObject(view) { view->installEventFilter(this); }
    bool eventFilter(QObject* obj, QEvent* ev) override
    {
        if (ev->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(ev);
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        if (!tab || !(key->modifiers() & Qt::ControlModifier))
            return false;
        // Ctrl+Tab as a plain Tab, which moves the focus on.
        const bool back = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
        QKeyEvent plain(QEvent::KeyPress, back ? Qt::Key_Backtab : Qt::Key_Tab,
                        back ? Qt::ShiftModifier : Qt::NoModifier);
        QCoreApplication::sendEvent(obj, &plain);
        return true;
    }
};

// Column widths that fit the columns' contents in the view's own font: each
// column as wide as its heading and its widest sample text (the panel
// file's "columnSamples", the widest text the column ever shows), the last
// column taking whatever room is left. The view is never narrower than its
// columns and its scroll bar, so no column is cut at any window size; a
// larger font or a new style measures again.
class ColumnFitter : public QObject {
public:
    ColumnFitter(QTableView* view, QStringList samples) : QObject(view), view_(view), samples_(std::move(samples))
    {
        view->setProperty("rtColumnFitter", QVariant::fromValue(static_cast<QObject*>(this)));
        view->installEventFilter(this);
        view->horizontalHeader()->installEventFilter(this);
        QObject::connect(view->model(), &QAbstractItemModel::headerDataChanged, this, [this] { fit(); });
        fit();
    }

    void fit()
    {
        QHeaderView* header = view_->horizontalHeader();
        const QFontMetrics fm(view_->font());
        // A cell's text sits between the margins the style gives a focus frame.
        const int cellMargin = 2 * (view_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view_) + 1) + 4;
        const int columns = view_->model()->columnCount();
        int total = 0;
        for (int c = 0; c < columns; ++c) {
            int w = header->sectionSizeHint(c);
            if (c < samples_.size())
                w = std::max(w, fm.horizontalAdvance(samples_[c]) + cellMargin);
            if (c < samples_.size() && c < longest_.size())
                w = std::max(w, fm.horizontalAdvance(longest_[c]) + cellMargin);
            // The last column too: stretching never makes a section
            // narrower than the width it was given.
            view_->setColumnWidth(c, w);
            total += w;
        }
        header->setStretchLastSection(true);
        // Rows as high as a line of the font and a little air.
        view_->verticalHeader()->setDefaultSectionSize(fm.lineSpacing() + 6);
        const int scrollBar = view_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view_);
        view_->setMinimumWidth(total + scrollBar + 2 * view_->frameWidth());
    }

    // A text longer than the column's sample (an unusual error code) widens
    // the column while the table holds it; the usual texts cost no measuring.
    void forgetLongTexts()
    {
        if (longest_.isEmpty())
            return;
        longest_.clear();
        fit();
    }

    void grow(int column, const char* const* texts, int count)
    {
        if (column < 0 || column >= samples_.size())
            return;
        if (longest_.size() < samples_.size())
            longest_.resize(samples_.size());
        const qsizetype shortest = std::max(samples_[column].size(), longest_[column].size());
        const QFontMetrics fm(view_->font());
        bool wider = false;
        for (int i = 0; i < count; ++i) {
            if (!texts[i] || static_cast<qsizetype>(strnlen(texts[i], kTableCellChars)) <= shortest)
                continue;
            const QString t = QString::fromLatin1(texts[i], static_cast<qsizetype>(strnlen(texts[i], kTableCellChars)));
            if (fm.horizontalAdvance(t) > fm.horizontalAdvance(longest_[column])) {
                longest_[column] = t;
                wider = true;
            }
        }
        if (wider)
            fit();
    }

protected:
    bool eventFilter(QObject*, QEvent* ev) override
    {
        if (ev->type() == QEvent::FontChange || ev->type() == QEvent::StyleChange)
            fit();
        return false;
    }

private:
    QTableView* view_;
    QStringList samples_;
    QStringList longest_;
};

ColumnFitter* fitterOf(int panel, int ctrl)
{
    QWidget* view = ctrlWidget(panel, ctrl);
    return view ? static_cast<ColumnFitter*>(view->property("rtColumnFitter").value<QObject*>()) : nullptr;
}

// The rows a copy takes, as tab-separated text; *count gets their number.
QString rowsText(QTableView* view, int* count)
{
    auto* model = dynamic_cast<TextTableModel*>(view->model());
    *count = 0;
    if (!model)
        return {};
    std::vector<int> rows;
    if (const QItemSelectionModel* sel = view->selectionModel())
        for (const QModelIndex& i : sel->selectedIndexes())
            rows.push_back(i.row());
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (rows.empty())
        for (int r = 0; r < model->rowCount(); ++r)
            rows.push_back(r);

    const int columns = model->columnCount();
    QString out;
    for (int c = 0; c < columns; ++c)
        out += (c ? QLatin1String("\t") : QLatin1String("")) + model->heading(c).trimmed();
    out += QLatin1Char('\n');
    for (int r : rows) {
        QString line;
        bool any = false;
        for (int c = 0; c < columns; ++c) {
            const QString cell = model->text(c, r).trimmed();
            any |= !cell.isEmpty();
            line += (c ? QLatin1String("\t") : QLatin1String("")) + cell;
        }
        if (!any)
            continue; // the empty rows that pad a short table
        out += line + QLatin1Char('\n');
        ++*count;
    }
    return out;
}

int copyRows(QTableView* view)
{
    int count = 0;
    const QString text = rowsText(view, &count);
    if (QClipboard* clip = QGuiApplication::clipboard())
        clip->setText(text);
    return count;
}

// Ctrl+C copies whole rows: the view's own copy would take the current cell
// alone, which is of little use in a spreadsheet.
class CopyRowsFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const bool isOverride = event->type() == QEvent::ShortcutOverride;
        if (isOverride || event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->matches(QKeySequence::Copy)) {
                if (isOverride) {
                    event->accept(); // the key goes to the table, not to a menu shortcut
                    return true;
                }
                if (auto* view = qobject_cast<QTableView*>(watched))
                    copyRows(view);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

// The model of a table control, made on first use from the panel file's
// description of the columns.
TextTableModel* tableModel(int panel, int ctrl)
{
    auto* view = qobject_cast<QTableView*>(ctrlWidget(panel, ctrl));
    if (!view)
        return nullptr;
    if (auto* m = dynamic_cast<TextTableModel*>(view->model()))
        return m;
    const QStringList headings =
        view->property("columnHeadings").toString().split(QLatin1Char(';'), Qt::SkipEmptyParts);
    const QStringList widths = view->property("columnWidths").toString().split(QLatin1Char(';'), Qt::SkipEmptyParts);
    const int columns = headings.isEmpty() ? kDefaultColumns : static_cast<int>(headings.size());
    auto* model = new TextTableModel(columns, view);
    for (int c = 0; c < headings.size(); ++c)
        model->setHeading(c, headings[c]);
    // A selected row marks itself; the headings above it stay as they are.
    view->horizontalHeader()->setHighlightSections(false);
    model->measureHeadingsWith(view->horizontalHeader());
    view->setModel(model);
    view->setTabKeyNavigation(false);
    new TabLeavesTable(view);
    view->installEventFilter(new CopyRowsFilter(view));
    // Fixed row heights: a view that measured every row would spend its
    // time on thousands of rows nobody looks at.
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    for (int c = 0; c < widths.size() && c < columns; ++c)
        if (const int w = widths[c].toInt(); w > 0)
            view->setColumnWidth(c, w);
    const QVariant samples = view->property("columnSamples");
    if (samples.isValid())
        new ColumnFitter(view, samples.toString().split(QLatin1Char(';')));
    return model;
}

QListWidget* list(int panel, int ctrl) { return qobject_cast<QListWidget*>(ctrlWidget(panel, ctrl)); }

} // namespace

int GetNumTableRows(int panel, int ctrl)
{
    auto* m = tableModel(panel, ctrl);
    return m ? m->rowCount() : 0;
}

int GetNumTableColumns(int panel, int ctrl)
{
    auto* m = tableModel(panel, ctrl);
    return m ? m->columnCount() : 0;
}

void DeleteTableRows(int panel, int ctrl)
{
    if (auto* m = tableModel(panel, ctrl)) {
        m->deleteAll();
        if (ColumnFitter* f = fitterOf(panel, ctrl))
            f->forgetLongTexts();
    }
}

void InsertTableRows(int panel, int ctrl, int count)
{
    if (auto* m = tableModel(panel, ctrl))
        m->append(count);
}

void SetTableColumnHeading(int panel, int ctrl, int column, const std::string& text)
{
    if (auto* m = tableModel(panel, ctrl))
        m->setHeading(column - 1, QString::fromStdString(text));
}

std::string GetTableColumnHeading(int panel, int ctrl, int column)
{
    auto* m = tableModel(panel, ctrl);
    return m ? m->heading(column - 1).toStdString() : std::string();
}

void SetTableColumnAlign(int panel, int ctrl, int column, CellAlign align)
{
    if (auto* m = tableModel(panel, ctrl))
        m->setAlign(column - 1, align);
}

void SetTableCellRangeVals(int panel, int ctrl, int column, int firstRow, int count, const char* const* texts)
{
    if (auto* m = tableModel(panel, ctrl)) {
        m->setRange(column - 1, firstRow - 1, count, texts);
        if (ColumnFitter* f = fitterOf(panel, ctrl); f && texts)
            f->grow(column - 1, texts, count);
    }
}

std::string GetTableCellVal(int panel, int ctrl, int column, int row)
{
    auto* m = tableModel(panel, ctrl);
    return m ? m->text(column - 1, row - 1).toStdString() : std::string();
}

void SetTableCellBgColor(int panel, int ctrl, int column, int row, int rgb)
{
    if (auto* m = tableModel(panel, ctrl))
        m->setColor(column - 1, row - 1, rgb);
}

int GetTableCellBgColor(int panel, int ctrl, int column, int row)
{
    auto* m = tableModel(panel, ctrl);
    return m ? m->color(column - 1, row - 1) : -1;
}

std::string GetTableRowsText(int panel, int ctrl)
{
    auto* view = qobject_cast<QTableView*>(ctrlWidget(panel, ctrl));
    int count = 0;
    return view && tableModel(panel, ctrl) ? rowsText(view, &count).toStdString() : std::string();
}

int CopyTableRows(int panel, int ctrl)
{
    auto* view = qobject_cast<QTableView*>(ctrlWidget(panel, ctrl));
    return view && tableModel(panel, ctrl) ? copyRows(view) : 0;
}

void DeleteListItems(int panel, int ctrl)
{
    if (auto* l = list(panel, ctrl)) {
        const QSignalBlocker block(l);
        l->clear();
    }
}

void InsertListItem(int panel, int ctrl, const std::string& label, int value)
{
    if (auto* l = list(panel, ctrl)) {
        const QSignalBlocker block(l);
        auto* item = new QListWidgetItem(QString::fromStdString(label));
        item->setData(Qt::UserRole, value);
        l->addItem(item);
    }
}

int GetNumListItems(int panel, int ctrl)
{
    auto* l = list(panel, ctrl);
    return l ? l->count() : 0;
}

int GetIndexFromValue(int panel, int ctrl, int value)
{
    if (auto* l = list(panel, ctrl))
        for (int i = 0; i < l->count(); ++i)
            if (l->item(i)->data(Qt::UserRole).toInt() == value)
                return i;
    return -1;
}

void SetCtrlIndex(int panel, int ctrl, int index)
{
    if (auto* l = list(panel, ctrl)) {
        const QSignalBlocker block(l);
        l->setCurrentRow(index >= 0 && index < l->count() ? index : -1);
    }
}

int GetCtrlIndex(int panel, int ctrl)
{
    auto* l = list(panel, ctrl);
    return l ? l->currentRow() : -1;
}

std::string GetListItemLabel(int panel, int ctrl, int index)
{
    auto* l = list(panel, ctrl);
    return l && index >= 0 && index < l->count() ? l->item(index)->text().toStdString() : std::string();
}

int GetListItemValue(int panel, int ctrl, int index)
{
    auto* l = list(panel, ctrl);
    return l && index >= 0 && index < l->count() ? l->item(index)->data(Qt::UserRole).toInt() : 0;
}

} // namespace rt
