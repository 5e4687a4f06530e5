// The History window's chart and readings handed out: pictures (PNG, SVG,
// PDF), paper, the visible range as CSV and into a record set of the main
// window.
#include <QDateTime>
#include <QPointer>
#include <QThreadPool>
#include <qcustomplot.h>

#include <algorithm>

#include "archive/csv_rows.h"
#include "history/history_window.h"
#include "history/status_text.h"

namespace history {

namespace {

// At most this many readings go into the main window's record set.
constexpr int kSetCapacity = 5333;

} // namespace

PictureText HistoryWindow::pictureText(const char* stamp, bool header) const
{
    PictureText text;
    if (overlay_)
        text.caption = overlayLabel_->text();
    const archive::LoggerInfo* l = currentLogger();
    if (!l || !header)
        return text;
    text.header << QString::fromStdString("History of " + archive::loggerName(*l) +
                                          (l->deviceName.empty() ? "" : " (" + l->deviceName + ")"));
    const std::uint32_t from = std::max(l->firstClock, clockOfX(viewLower()));
    const std::uint32_t to = std::min(l->lastClock, clockOfX(viewUpper()));
    text.header << QString::fromStdString(clockText(from) + " to " + clockText(to) + " on the logger's clock, " +
                                          levelText(level_));
    QString limits = limitsStatusText(limitHours()).trimmed();
    if (!limits.isEmpty())
        text.header << limits.replace('\n', "; ");
    text.stamp = QString(stamp) + " " + QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm");
    return text;
}

std::string HistoryWindow::saveChart(const QString& path, int pngScale)
{
    return writeChartPicture(plot_, pictureText("Exported", options().pictureHeader), path, pngScale).toStdString();
}

void HistoryWindow::print()
{
    if (!currentLogger())
        return;
    if (printChart(this, plot_, pictureText("Printed", true)) == Printed::Failed)
        tell("The chart could not be printed: the printer (or the file) could not be written.");
}

void HistoryWindow::savePicture(const QString& kind)
{
    const archive::LoggerInfo* l = currentLogger();
    if (!l || !seams_.askSaveFile)
        return;
    const std::string type = kind == "png"   ? "PNG images(*.png)"
                             : kind == "svg" ? "SVG drawings(*.svg)"
                                             : "PDF documents(*.pdf)";
    std::string path = seams_.askSaveFile("Save the chart", type, l->id + "_history." + kind.toStdString());
    if (path.empty())
        return;
    if (!QString::fromStdString(path).endsWith("." + kind, Qt::CaseInsensitive))
        path += '.' + kind.toStdString();
    const std::string why = saveChart(QString::fromStdString(path), kind == "png" ? 2 : 1);
    if (!why.empty())
        tell("The chart was not saved to " + path + ": " + why + ".");
}

void HistoryWindow::saveCsv()
{
    const archive::LoggerInfo* l = currentLogger();
    if (!l || !seams_.askSaveFile)
        return;
    std::string path = seams_.askSaveFile("Save the visible range as CSV", "CSV files(*.csv)", l->id + "_history.csv");
    if (path.empty())
        return;
    const archive::ReadingQuery q{archive::loggerName(*l), std::max(l->firstClock, clockOfX(viewLower())),
                                  std::min(l->lastClock, clockOfX(viewUpper())), 0};
    const quint64 job = worker_->readings(q);
    const std::string id = l->id;
    status_->setText("Loading...");
    auto* context = new QObject(this);
    connect(worker_.get(), &archive::Worker::readingsRead, context,
            [this, job, path, id, context](quint64 j, const archive::PointList& points) {
                if (j != job)
                    return;
                context->deleteLater();
                // A year of readings is tens of megabytes: written off the event thread.
                QPointer<HistoryWindow> window(this);
                QThreadPool::globalInstance()->start([window, path, id, points] {
                    const auto written = archive::writeCsv(path, points, archive::CsvInfo{id, 23});
                    const std::string why = written ? std::string() : written.error().message();
                    QMetaObject::invokeMethod(window, [window, why, path, n = points.size()] {
                        if (!window)
                            return;
                        if (!why.empty())
                            window->tell("The CSV was not written: " + why + ".");
                        window->setStatus();
                        emit window->viewDrawn();
                        (void)n;
                    });
                });
            });
    connect(worker_.get(), &archive::Worker::failed, context, [this, job, context](quint64 j, const archive::Error& e) {
        if (j != job)
            return;
        context->deleteLater();
        tell(e.message() + ". The CSV was not written.");
        setStatus();
    });
}

void HistoryWindow::loadIntoSet(int set)
{
    const archive::LoggerInfo* l = currentLogger();
    if (!l || !seams_.loadIntoSet)
        return;
    // One more than a set holds: enough to know that the range is too long.
    const archive::ReadingQuery q{archive::loggerName(*l), std::max(l->firstClock, clockOfX(viewLower())),
                                  std::min(l->lastClock, clockOfX(viewUpper())), kSetCapacity + 1};
    const quint64 job = worker_->readings(q);
    const std::string id = l->id;
    const std::string label = archive::loggerName(*l);
    auto* context = new QObject(this);
    connect(worker_.get(), &archive::Worker::readingsRead, context,
            [this, job, id, label, set, context](quint64 j, const archive::PointList& points) {
                if (j != job)
                    return;
                context->deleteLater();
                if (points.empty()) {
                    tell("The visible range holds no readings.");
                    return;
                }
                if (points.size() > static_cast<std::size_t>(kSetCapacity)) {
                    tell("The visible range holds more than 5333 readings, more than a record set holds. Zoom in "
                         "to at most 5333 readings (" +
                         durationText(static_cast<std::int64_t>(kSetCapacity) * interval_) +
                         " at this logger's interval).");
                    return;
                }
                const std::string why = seams_.loadIntoSet(set, points, id, label);
                if (!why.empty())
                    tell(why);
            });
    connect(worker_.get(), &archive::Worker::failed, context, [this, job, context](quint64 j, const archive::Error& e) {
        if (j != job)
            return;
        context->deleteLater();
        tell(e.message() + ".");
    });
}

} // namespace history
