#include "history/history_window.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QThreadPool>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <qcustomplot.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "archive/csv_rows.h"
#include "history/band_plot.h"
#include "records/reading.h"

namespace history {

namespace {

// The main chart's colours: set 1 for the view, set 2 (dashed) for the overlay.
const QColor kColours[2][kChannels] = {{QColor(0x80, 0x00, 0x00), QColor(0x80, 0x80, 0x00), QColor(0x00, 0x00, 0xFF)},
                                       {QColor(0xFF, 0x00, 0xFF), QColor(0xC0, 0xA0, 0x00), QColor(0x00, 0x00, 0x80)}};
const QColor kErrorColour(0xFF, 0x00, 0x00);
const QColor kLimitColour(0xC0, 0x30, 0x10);
const char* const kChannelNames[kChannels] = {"Temperature", "CO2", "Humidity"};
constexpr double kDay = 86400;
// The narrowest view: ten minutes.
constexpr double kNarrowest = 600;
// At most this many readings go into the main window's record set.
constexpr int kSetCapacity = 5333;

QVector<double> toVector(const std::vector<double>& v) { return QVector<double>(v.begin(), v.end()); }

const char* levelText(Level level)
{
    return level == Level::Daily          ? "daily min / mean / max"
           : level == Level::Hourly       ? "hourly min / mean / max"
           : level == Level::ReadingBands ? "min / mean / max of the readings"
                                          : "every reading";
}

void setLine(QCPGraph* graph, const Line& line, double offset)
{
    QVector<double> x(static_cast<qsizetype>(line.x.size()));
    for (std::size_t i = 0; i < line.x.size(); ++i)
        x[static_cast<qsizetype>(i)] = line.x[i] + offset;
    graph->setData(x, toVector(line.y), true);
}

void widen(double& lo, double& hi, const Line& line)
{
    for (double y : line.y)
        if (!std::isnan(y)) {
            lo = std::min(lo, y);
            hi = std::max(hi, y);
        }
}

} // namespace

// The graphs of one history on the chart: per channel the band (a min and a
// max graph, the space between them filled), the mean or reading line and
// the error markers.
struct HistoryWindow::Series {
    std::array<BandPlot*, kChannels> band{};
    std::array<QCPGraph*, kChannels> line{};
    std::array<QCPGraph*, kChannels> errors{};
    std::array<Line, kChannels> shown; // the lines as drawn, before any shift
    Line co2High;                      // the top of the CO2 band
    std::vector<Bucket> buckets;
    std::vector<Sample> samples;
    bool complete = false;

    void clear()
    {
        for (std::size_t i = 0; i < static_cast<std::size_t>(kChannels); ++i) {
            band[i]->setBoxes({});
            line[i]->data()->clear();
            errors[i]->data()->clear();
            shown[i] = {};
        }
        co2High = {};
        buckets.clear();
        samples.clear();
    }
};

HistoryWindow::HistoryWindow(const archive::Database& database, Seams seams, QWidget* parent)
        : QWidget(parent), database_(database), seams_(std::move(seams))
{
    setWindowTitle("History - TALVERION");
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(1180, 720);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QWidget(this);
    layout->addWidget(bar);
    buildControls(bar);
    plot_ = new QCustomPlot(this);
    plot_->setObjectName("historyChart");
    plot_->setFocusPolicy(Qt::StrongFocus);
    plot_->setMinimumSize(400, 240);
    layout->addWidget(plot_, 1);
    overlayLabel_ = new QLabel(this);
    overlayLabel_->setObjectName("overlayCaption");
    overlayLabel_->hide();
    layout->addWidget(overlayLabel_);
    auto* bottom = new QHBoxLayout;
    readoutLabel_ = new QLabel(this);
    readoutLabel_->setObjectName("readout");
    readoutLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    readoutLabel_->setMinimumHeight(readoutLabel_->fontMetrics().height() * 4 + 4);
    readoutLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Long readouts are cut, never widen the window past the screen.
    readoutLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    overlayReadout_ = new QLabel(this);
    overlayReadout_->setObjectName("overlayReadout");
    overlayReadout_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    overlayReadout_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    status_ = new QLabel(this);
    status_->setObjectName("status");
    status_->setAlignment(Qt::AlignRight | Qt::AlignTop);
    bottom->addWidget(readoutLabel_, 1);
    bottom->addWidget(overlayReadout_, 1);
    bottom->addWidget(status_);
    layout->addLayout(bottom);
    buildChart();
    routeKeysToChart();
    plot_->setFocus(Qt::OtherFocusReason);

    worker_ = std::make_unique<archive::Worker>(database_);
    connect(worker_.get(), &archive::Worker::loggersListed, this, [this](quint64 job, const archive::LoggerList& list) {
        if (job != listJob_)
            return;
        listJob_ = 0;
        loggers_.clear();
        for (const archive::LoggerInfo& l : list)
            if (l.points > 0)
                loggers_.push_back(l);
        loggerBox_->blockSignals(true);
        loggerBox_->clear();
        for (const archive::LoggerInfo& l : loggers_)
            loggerBox_->addItem(QString::fromStdString(archive::loggerName(l) +
                                                       (l.deviceName.empty() ? "" : " (" + l.deviceName + ")") + ", " +
                                                       std::to_string(l.points) + " readings"));
        loggerBox_->blockSignals(false);
        if (loggers_.empty())
            failure_ = "The archive holds no readings yet: download a logger or import a record file.";
        else
            chooseLogger(0);
        setStatus();
        emit loggersShown();
    });
    connect(worker_.get(), &archive::Worker::failed, this, [this](quint64 job, const archive::Error& e) {
        if (job != listJob_)
            return;
        listJob_ = 0;
        failure_ = QString::fromStdString(e.message());
        setStatus();
        emit loggersShown();
    });
    listJob_ = worker_->listLoggerRanges();
    setStatus();
}

HistoryWindow::~HistoryWindow()
{
    // The sources listen to the worker: they go before it.
    source_.reset();
    overlaySource_.reset();
    peaks_.reset();
    worker_.reset();
}

void HistoryWindow::buildControls(QWidget* bar)
{
    auto* rows = new QVBoxLayout(bar);
    rows->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    rows->addLayout(row);
    row->addWidget(new QLabel("Logger:", bar));
    loggerBox_ = new QComboBox(bar);
    loggerBox_->setObjectName("logger");
    // It takes the room the row leaves (the whole name at the default
    // size) and gives it back on a small screen.
    loggerBox_->setMinimumContentsLength(16);
    loggerBox_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    connect(loggerBox_, &QComboBox::currentIndexChanged, this, [this](int i) { chooseLogger(i); });
    // A logger picked: the keys go on to its chart.
    connect(loggerBox_, &QComboBox::activated, this, [this] { plot_->setFocus(Qt::OtherFocusReason); });
    row->addWidget(loggerBox_, 1);
    const std::pair<const char*, double> spans[] = {
        {"Day", kDay}, {"Week", 7 * kDay}, {"Month", 30 * kDay}, {"Year", 365 * kDay}, {"All", 0}};
    for (const auto& [name, seconds] : spans) {
        auto* b = new QPushButton(name, bar);
        b->setObjectName(QString("range") + name);
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::TabFocus);
        // Narrower than the style's least width of a button when the window is.
        b->setMinimumWidth(b->fontMetrics().horizontalAdvance(b->text()) + 24);
        const double s = seconds;
        connect(b, &QPushButton::clicked, this, [this, s] { s > 0 ? setSpan(s) : showAll(); });
        row->addWidget(b);
    }
    // What is shown and what is done with it go on the second row, so that
    // the logger's whole name fits a window on a 1024 pixel wide screen.
    QHBoxLayout* second = buildShowRow(bar);
    auto* gaps = new QPushButton("Gaps...", bar);
    gaps->setObjectName("gaps");
    connect(gaps, &QPushButton::clicked, this, &HistoryWindow::showGaps);
    second->addWidget(gaps);
    overlayButton_ = new QPushButton("Overlay...", bar);
    overlayButton_->setObjectName("overlay");
    connect(overlayButton_, &QPushButton::clicked, this, [this] { overlay_ ? clearOverlay() : askOverlay(); });
    second->addWidget(overlayButton_);
    second->addWidget(buildSaveButton(bar));
    auto* print = new QPushButton("Print...", bar);
    print->setObjectName("print");
    connect(print, &QPushButton::clicked, this, &HistoryWindow::print);
    second->addWidget(print);
    rows->addLayout(second);
}

QToolButton* HistoryWindow::buildSaveButton(QWidget* bar)
{
    auto* out = new QToolButton(bar);
    out->setObjectName("save");
    out->setText("Save");
    out->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(out);
    menu->addAction("Visible range as CSV...", this, &HistoryWindow::saveCsv);
    menu->addAction("Chart as PNG image...", this, [this] { savePicture("png"); });
    menu->addAction("Chart as SVG drawing...", this, [this] { savePicture("svg"); });
    menu->addAction("Chart as PDF document...", this, [this] { savePicture("pdf"); });
    QAction* header = menu->addAction("Header on pictures");
    header->setCheckable(true);
    header->setChecked(options().pictureHeader);
    connect(header, &QAction::toggled, this, [](bool on) { options().pictureHeader = on; });
    if (seams_.loadIntoSet) {
        menu->addSeparator();
        menu->addAction("Load visible range into set 1", this, [this] { loadIntoSet(0); });
        menu->addAction("Load visible range into set 2", this, [this] { loadIntoSet(1); });
    }
    out->setMenu(menu);
    return out;
}

QHBoxLayout* HistoryWindow::buildShowRow(QWidget* bar)
{
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel("Show:", bar));
    const char* const names[kChannels] = {"temperature", "co2", "humidity"};
    for (int c = 0; c < kChannels; ++c) {
        auto* box = new QCheckBox(kChannelNames[c], bar);
        box->setObjectName(QString("show_") + names[c]);
        box->setChecked(true);
        connect(box, &QCheckBox::toggled, this, [this, c](bool on) { showChannel(c, on); });
        row->addWidget(box);
    }
    comfortBox_ = new QCheckBox("Comfort bands", bar);
    comfortBox_->setObjectName("comfort");
    comfortBox_->setToolTip("The comfort bands of temperature and humidity, drawn as outlines");
    comfortBox_->setChecked(options().comfortBands);
    connect(comfortBox_, &QCheckBox::toggled, this, [this](bool on) {
        options().comfortBands = on;
        showComfortBands();
        plot_->replot(QCustomPlot::rpQueuedReplot);
    });
    row->addWidget(comfortBox_);
    row->addSpacing(16);
    row->addWidget(new QLabel("CO2 limits:", bar));
    limitsEdit_ = new QLineEdit(QString::fromStdString(co2LimitsText(limits().limitsPpm)), bar);
    limitsEdit_->setObjectName("limits");
    limitsEdit_->setToolTip("CO2 limits in ppm, e.g. 1000,2000; the time above them is shaded");
    // Room for four limits; more scroll in the field.
    limitsEdit_->setMinimumWidth(limitsEdit_->fontMetrics().horizontalAdvance("0000,0000,0000,0000") + 16);
    connect(limitsEdit_, &QLineEdit::editingFinished, this, &HistoryWindow::applyLimitsText);
    connect(limitsEdit_, &QLineEdit::returnPressed, this, [this] { plot_->setFocus(Qt::OtherFocusReason); });
    row->addWidget(limitsEdit_);
    row->addStretch(1);
    return row;
}

void HistoryWindow::buildLimitItems()
{
    // Shading of the time above each limit: under the traces; each line
    // labelled with its ppm at the right, where the newest readings are.
    for (std::size_t k = 0; k < kMaxCo2Limits; ++k) {
        auto* g = new BandPlot(plot_->xAxis, co2Axis_);
        g->setBrush(QColor(0xE0, 0x40, 0x20, k == 0 ? 36 : 56));
        g->setName(k == 0 ? "Time above a CO2 limit" : QString("above limit %1").arg(k + 1));
        shades_.push_back(g);
        auto* line = new QCPItemStraightLine(plot_);
        for (QCPItemPosition* p : {line->point1, line->point2}) {
            p->setType(QCPItemPosition::ptPlotCoords);
            p->setAxes(plot_->xAxis, co2Axis_);
        }
        line->setPen(QPen(kLimitColour, 1, k == 0 ? Qt::DashLine : Qt::SolidLine));
        line->setVisible(false);
        limitLines_.push_back(line);
        auto* label = new QCPItemText(plot_);
        label->position->setTypeX(QCPItemPosition::ptAxisRectRatio);
        label->position->setTypeY(QCPItemPosition::ptPlotCoords);
        label->position->setAxes(plot_->xAxis, co2Axis_);
        label->setPositionAlignment(Qt::AlignRight | Qt::AlignBottom);
        label->setColor(kLimitColour);
        label->setPadding(QMargins(2, 0, 4, 1));
        label->setVisible(false);
        limitLabels_.push_back(label);
    }
}

void HistoryWindow::buildComfortBands()
{
    // Outlines, not fills: with the CO2 shading and the bands of the traces
    // a fill would lay a third layer over the plot.
    auto band = [this](QCPAxis* axis, const QColor& colour) {
        auto* r = new QCPItemRect(plot_);
        r->topLeft->setTypeX(QCPItemPosition::ptAxisRectRatio);
        r->bottomRight->setTypeX(QCPItemPosition::ptAxisRectRatio);
        for (QCPItemPosition* p : {r->topLeft, r->bottomRight}) {
            p->setAxes(plot_->xAxis, axis);
            p->setTypeY(QCPItemPosition::ptPlotCoords);
        }
        r->topLeft->setCoords(0, 0);
        r->bottomRight->setCoords(1, 0);
        r->setBrush(Qt::NoBrush);
        r->setPen(QPen(colour, 1, Qt::DashDotLine));
        r->setLayer("background");
        return r;
    };
    temperatureBand_ = band(plot_->yAxis, kColours[0][kTemperature]);
    humidityBand_ = band(plot_->yAxis2, kColours[0][kHumidity]);
    showComfortBands();
}

void HistoryWindow::buildLegend()
{
    // Under the plot, in one row, so that it covers no reading; it goes into
    // the pictures with the chart.
    plot_->setAutoAddPlottableToLegend(false);
    plot_->axisRect()->insetLayout()->take(plot_->legend);
    plot_->plotLayout()->addElement(1, 0, plot_->legend);
    plot_->plotLayout()->setRowStretchFactor(1, 0.001);
    // One row; with an overlay its three lines too, the rest in a second.
    plot_->legend->setFillOrder(QCPLayoutGrid::foColumnsFirst);
    plot_->legend->setWrap(6);
    plot_->legend->setBorderPen(Qt::NoPen);
    plot_->legend->setMargins(QMargins(4, 0, 4, 2));
    plot_->legend->setVisible(true);
    main_->errors[kCo2]->setName("Error point");
    updateLegend();
}

void HistoryWindow::updateLegend()
{
    plot_->legend->clearItems();
    for (int c = 0; c < kChannels; ++c)
        if (shown_[static_cast<std::size_t>(c)])
            main_->line[static_cast<std::size_t>(c)]->addToLegend();
    if (overlay_)
        for (int c = 0; c < kChannels; ++c)
            if (shown_[static_cast<std::size_t>(c)])
                second_->line[static_cast<std::size_t>(c)]->addToLegend();
    if (shown_[kCo2] && !limits().limitsPpm.empty())
        shades_[0]->addToLegend();
    main_->errors[kCo2]->addToLegend();
}

void HistoryWindow::showComfortBands()
{
    const bool on = options().comfortBands;
    temperatureBand_->setVisible(on && shown_[kTemperature]);
    humidityBand_->setVisible(on && shown_[kHumidity]);
}

void HistoryWindow::showChannel(int channel, bool on)
{
    const auto c = static_cast<std::size_t>(channel);
    shown_[c] = on;
    for (Series* s : {main_.get(), second_.get()}) {
        s->band[c]->setVisible(on);
        s->line[c]->setVisible(on);
        s->errors[c]->setVisible(on);
    }
    const std::array<QCPAxis*, kChannels> axes = {plot_->yAxis, co2Axis_, plot_->yAxis2};
    axes[c]->setVisible(on);
    showComfortBands();
    drawLimits();
    updateLegend();
    plot_->replot(QCustomPlot::rpQueuedReplot);
}

void HistoryWindow::buildChart()
{
    plot_->setNoAntialiasingOnDrag(true);
    plot_->setPlottingHints(QCP::phFastPolylines | QCP::phCacheLabels);
    auto ticker = QSharedPointer<QCPAxisTickerDateTime>::create();
    // The logger's wall clock, as the logger knows it: no zone of the PC.
    ticker->setDateTimeSpec(Qt::UTC);
    ticker->setDateTimeFormat("yyyy-MM-dd\nHH:mm");
    ticker->setTickCount(8);
    plot_->xAxis->setTicker(ticker);
    plot_->yAxis->setLabel("Temperature (\u00b0C)");
    plot_->yAxis2->setVisible(true);
    plot_->yAxis2->setLabel("Humidity (%)");
    co2Axis_ = plot_->axisRect()->addAxis(QCPAxis::atRight);
    co2Axis_->setLabel("CO2 (ppm)");
    const std::array<QCPAxis*, kChannels> axes = {plot_->yAxis, co2Axis_, plot_->yAxis2};
    for (int c = 0; c < kChannels; ++c) {
        const QColor col = kColours[0][c];
        QCPAxis* a = axes[static_cast<std::size_t>(c)];
        a->setBasePen(QPen(col));
        a->setTickPen(QPen(col));
        a->setSubTickPen(QPen(col));
        a->setLabelColor(col);
        a->setTickLabelColor(col);
    }
    plot_->axisRect()->setRangeDrag(Qt::Horizontal);
    plot_->axisRect()->setRangeZoom(Qt::Horizontal);
    plot_->axisRect()->setRangeDragAxes(plot_->xAxis, nullptr);
    plot_->axisRect()->setRangeZoomAxes(plot_->xAxis, nullptr);
    plot_->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);

    buildLimitItems();
    buildComfortBands();

    auto makeSeries = [&](int which) {
        auto s = std::make_unique<Series>();
        for (int c = 0; c < kChannels; ++c) {
            const auto i = static_cast<std::size_t>(c);
            QColor col = kColours[which][c];
            QCPAxis* axis = axes[i];
            s->band[i] = new BandPlot(plot_->xAxis, axis);
            QColor fill = col;
            fill.setAlpha(which == 0 ? 45 : 30);
            s->band[i]->setBrush(fill);
            s->band[i]->setName(QString(kChannelNames[c]) + (which == 1 ? " band (overlay)" : " band"));
            s->line[i] = plot_->addGraph(plot_->xAxis, axis);
            QPen pen(col, 1);
            if (which == 1)
                pen.setStyle(Qt::DashLine);
            s->line[i]->setPen(pen);
            s->line[i]->setName(QString(kChannelNames[c]) + (which == 1 ? " (overlay)" : ""));
            s->errors[i] = plot_->addGraph(plot_->xAxis, axis);
            s->errors[i]->setLineStyle(QCPGraph::lsNone);
            s->errors[i]->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, kErrorColour, kErrorColour, 6));
            s->errors[i]->setPen(QPen(kErrorColour));
        }
        return s;
    };
    main_ = makeSeries(0);
    second_ = makeSeries(1);
    buildLegend();

    cursor_ = new QCPItemStraightLine(plot_);
    cursor_->point1->setType(QCPItemPosition::ptPlotCoords);
    cursor_->point2->setType(QCPItemPosition::ptPlotCoords);
    cursor_->setPen(QPen(Qt::black, 1, Qt::DotLine));
    cursor_->setVisible(false);

    connect(plot_->xAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this, [this](const QCPRange&) {
        if (clamping_)
            return;
        clampView();
        scheduleRedraw();
    });
    connect(plot_, &QCustomPlot::mouseMove, this, [this](QMouseEvent* e) {
        if (!source_ || e->buttons() != Qt::NoButton)
            return;
        showReadoutAt(plot_->xAxis->pixelToCoord(e->position().x()));
    });
    connect(plot_, &QCustomPlot::mousePress, this, [this](QMouseEvent*) { plot_->setFocus(); });
    plot_->replot();
}

const archive::LoggerInfo* HistoryWindow::currentLogger() const
{
    const int i = loggerBox_->currentIndex();
    return i >= 0 && static_cast<std::size_t>(i) < loggers_.size() ? &loggers_[static_cast<std::size_t>(i)] : nullptr;
}

void HistoryWindow::chooseLogger(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= loggers_.size())
        return;
    if (loggerBox_->currentIndex() != index) {
        loggerBox_->setCurrentIndex(index); // comes back here through the signal
        return;
    }
    const archive::LoggerInfo& l = loggers_[static_cast<std::size_t>(index)];
    source_ = std::make_unique<Source>(worker_.get(), archive::loggerName(l), l.firstClock, l.lastClock);
    connect(source_.get(), &Source::arrived, this, &HistoryWindow::scheduleRedraw);
    connect(source_.get(), &Source::failed, this, [this](const QString& m) {
        failure_ = m;
        setStatus();
    });
    peaks_ = std::make_unique<PeakHours>(worker_.get(), archive::loggerName(l), l.firstClock, l.lastClock);
    connect(peaks_.get(), &PeakHours::arrived, this, [this] {
        if (peaks_->want(clockOfX(viewLower()), clockOfX(viewUpper())))
            setStatus();
    });
    connect(peaks_.get(), &PeakHours::failed, this, [this](const QString& m) {
        failure_ = m;
        setStatus();
    });
    // The interval of the history: its span over its readings, which is the
    // logger's interval when it was not changed and there are no long gaps.
    interval_ = l.points > 1 ? static_cast<int>(std::max<std::int64_t>(
                                   1, (static_cast<std::int64_t>(l.lastClock) - l.firstClock) / (l.points - 1)))
                             : 60;
    main_->clear();
    readout_.reset();
    showReadout(std::nullopt);
    clearOverlay();
    failure_.clear();
    showAll();
}

void HistoryWindow::showAll()
{
    if (!source_)
        return;
    const double lo = chartX(source_->first()), hi = chartX(source_->last());
    const double margin = std::max((hi - lo) * 0.01, 60.0);
    setView(lo - margin, hi + margin);
}

void HistoryWindow::setView(double lower, double upper)
{
    plot_->xAxis->setRange(lower, upper);
    clampView();
    scheduleRedraw();
}

double HistoryWindow::viewLower() const { return plot_->xAxis->range().lower; }
double HistoryWindow::viewUpper() const { return plot_->xAxis->range().upper; }

void HistoryWindow::clampView()
{
    if (!source_)
        return;
    const double first = chartX(source_->first()), last = chartX(source_->last());
    const double full = std::max(last - first, kNarrowest);
    const double margin = std::max(full * 0.05, 600.0);
    QCPRange r = plot_->xAxis->range();
    double size = std::clamp(r.size(), kNarrowest, full + 2 * margin);
    double lo = r.center() - size / 2;
    lo = std::clamp(lo, first - margin, std::max(first - margin, last + margin - size));
    if (std::abs(lo - r.lower) > 1e-6 || std::abs(lo + size - r.upper) > 1e-6) {
        clamping_ = true;
        plot_->xAxis->setRange(lo, lo + size);
        clamping_ = false;
    }
}

void HistoryWindow::setSpan(double seconds)
{
    if (!source_)
        return;
    const double end = std::min(viewUpper(), chartX(source_->last()) + seconds * 0.02);
    setView(end - seconds, end);
}

void HistoryWindow::zoomBy(double factor, double centre)
{
    const QCPRange r = plot_->xAxis->range();
    setView(centre - (centre - r.lower) * factor, centre + (r.upper - centre) * factor);
}

void HistoryWindow::panBy(double fraction)
{
    const QCPRange r = plot_->xAxis->range();
    setView(r.lower + r.size() * fraction, r.upper + r.size() * fraction);
}

void HistoryWindow::scheduleRedraw()
{
    drawn_ = false;
    if (redrawQueued_)
        return;
    redrawQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        redrawQueued_ = false;
        redraw();
    });
}

bool HistoryWindow::loading() const
{
    return listJob_ != 0 || (source_ && source_->busy() > 0) || (overlaySource_ && overlaySource_->busy() > 0);
}

void HistoryWindow::redraw()
{
    if (!source_) {
        setStatus();
        return;
    }
    const QCPRange r = plot_->xAxis->range();
    const double pixels = std::max(plot_->axisRect()->width(), 50);
    const double secondsPerPixel = r.size() / pixels;
    const std::uint32_t from = clockOfX(r.lower), to = clockOfX(r.upper);
    level_ = levelFor(secondsPerPixel, interval_);
    drawSeries(*main_, *source_, 0, from, to, secondsPerPixel);
    buckets_ = main_->buckets;
    samples_ = main_->samples;
    if (overlaySource_ && overlay_) {
        const double off = static_cast<double>(overlay_->offset());
        drawSeries(*second_, *overlaySource_, off, clockOfX(r.lower - off), clockOfX(r.upper - off), secondsPerPixel);
    }
    fitValueAxes();
    drawLimits();
    // The readout follows the data under it.
    if (readout_)
        showReadoutAt(chartX(readout_->start) + (readout_->band ? (readout_->end - readout_->start + 1) / 2.0 : 0));
    const bool complete = main_->complete && (!overlay_ || second_->complete);
    // The hours above the limits are counted once the chart has its pieces.
    if (complete && peaks_)
        peaks_->want(from, to);
    drawn_ = complete;
    setStatus();
    plot_->replot(QCustomPlot::rpQueuedReplot);
    if (complete)
        emit viewDrawn();
}

void HistoryWindow::drawSeries(Series& series, Source& source, double offset, std::uint32_t from, std::uint32_t to,
                               double secondsPerPixel)
{
    const Level level = level_;
    const std::uint32_t span = spanOf(level);
    const std::uint32_t width = level == Level::Readings ? 1 : bucketWidth(secondsPerPixel, span);
    // A bucket or a reading just outside the view draws the line to its edge.
    const std::uint32_t reach = level == Level::Readings ? static_cast<std::uint32_t>(4 * interval_ + 1) : width;
    const std::uint32_t lo = from > reach ? (from - reach) - (from - reach) % width : 0;
    const std::uint32_t hi = to > UINT32_MAX - reach ? UINT32_MAX : to + reach;
    series.complete = source.want(level, lo, hi);
    std::vector<Sample> held;
    if (level == Level::Readings || level == Level::ReadingBands)
        held = source.samples(lo, hi);
    // What is drawn stays until the pieces come; readings are drawn piece by
    // piece as they come, once there is one.
    if (!series.complete && (held.empty() || (level != Level::Readings && level != Level::ReadingBands)))
        return;
    series.buckets.clear();
    series.co2High = {};
    series.samples.clear();
    if (level == Level::Readings)
        series.samples = std::move(held);
    else
        series.buckets = level == Level::ReadingBands
                             ? bucketsOfSamples(held, lo, hi, width)
                             : bucketsOfSummaries(source.summaries(level, lo, hi), lo, hi, width);
    for (int c = 0; c < kChannels; ++c) {
        const auto i = static_cast<std::size_t>(c);
        if (level == Level::Readings) {
            series.shown[i] = lineOfSamples(series.samples, c);
            setLine(series.line[i], series.shown[i], offset);
            setLine(series.errors[i], errorMarkers(series.samples, c), offset);
            series.band[i]->setBoxes({});
            continue;
        }
        series.shown[i] = lineOfBuckets(series.buckets, c, BandPart::Mean);
        setLine(series.line[i], series.shown[i], offset);
        std::vector<BandPlot::Box> boxes;
        boxes.reserve(series.buckets.size());
        for (const Bucket& b : series.buckets)
            if (b.count[i] > 0)
                boxes.push_back({chartX(b.start) + offset, chartX(b.start) + b.width + offset, b.min[i], b.max[i]});
        series.band[i]->setBoxes(std::move(boxes));
        if (c == kCo2)
            series.co2High = lineOfBuckets(series.buckets, c, BandPart::Max);
        series.errors[i]->data()->clear();
    }
    if (offset != 0)
        for (Line* l : {&series.shown[0], &series.shown[1], &series.shown[2]})
            for (double& x : l->x)
                x += offset;
}

void HistoryWindow::drawLimits()
{
    const std::vector<double>& co2 = limits().limitsPpm;
    for (std::size_t k = 0; k < shades_.size(); ++k) {
        above_[k].clear();
        const bool on = k < co2.size();
        limitLines_[k]->setVisible(on && shown_[kCo2]);
        limitLabels_[k]->setVisible(on && shown_[kCo2]);
        shades_[k]->setVisible(shown_[kCo2]);
        if (!on) {
            shades_[k]->setBoxes({});
            continue;
        }
        limitLines_[k]->point1->setCoords(0, co2[k]);
        limitLines_[k]->point2->setCoords(1, co2[k]);
        limitLabels_[k]->position->setCoords(1, co2[k]);
        // Above its line, or under it where the line runs along the top.
        const QCPRange shown = co2Axis_->range();
        const bool nearTop = co2[k] > shown.lower + shown.size() * 0.9;
        limitLabels_[k]->setPositionAlignment(Qt::AlignRight | (nearTop ? Qt::AlignTop : Qt::AlignBottom));
        limitLabels_[k]->setText(QString("%1 ppm").arg(co2[k], 0, 'f', 0));
        // Among readings the time above is exact; among bands it is the
        // time of the buckets whose highest reading lies above: at most that
        // long, and no climb is hidden in a mean.
        above_[k] = timeAbove(level_ == Level::Readings ? main_->shown[kCo2] : main_->co2High, co2[k]);
        const QCPRange r = co2Axis_->range();
        std::vector<BandPlot::Box> boxes;
        boxes.reserve(above_[k].size());
        for (const Above& a : above_[k])
            boxes.push_back({a.from, a.to, r.lower, r.upper});
        shades_[k]->setBoxes(std::move(boxes));
    }
    const ReadingLimits& s = limits();
    temperatureBand_->topLeft->setCoords(0, s.temperatureC.high);
    temperatureBand_->bottomRight->setCoords(1, s.temperatureC.low);
    humidityBand_->topLeft->setCoords(0, s.humidityPct.high);
    humidityBand_->bottomRight->setCoords(1, s.humidityPct.low);
}

void HistoryWindow::fitValueAxes()
{
    const std::array<QCPAxis*, kChannels> axes = {plot_->yAxis, co2Axis_, plot_->yAxis2};
    for (int c = 0; c < kChannels; ++c) {
        const auto i = static_cast<std::size_t>(c);
        double lo = std::numeric_limits<double>::infinity(), hi = -lo;
        for (Series* s : {main_.get(), overlay_ ? second_.get() : nullptr}) {
            if (!s)
                continue;
            if (s->buckets.empty()) {
                widen(lo, hi, s->shown[i]);
                continue;
            }
            for (const Bucket& b : s->buckets)
                if (b.count[i] > 0) {
                    lo = std::min(lo, b.min[i]);
                    hi = std::max(hi, b.max[i]);
                }
        }
        if (!(lo <= hi))
            continue;
        const double pad = std::max((hi - lo) * 0.06, c == kCo2 ? 20.0 : 0.5);
        axes[i]->setRange(lo - pad, hi + pad);
    }
}

void HistoryWindow::showReadoutAt(double x)
{
    if (!source_)
        return;
    const double perPixel = plot_->xAxis->range().size() / std::max(plot_->axisRect()->width(), 50);
    if (level_ == Level::Readings)
        showReadout(readoutAtSample(samples_, x, std::max(8 * perPixel, 1.5 * interval_)));
    else
        showReadout(readoutAtBucket(buckets_, x, 8 * perPixel));
}

void HistoryWindow::showReadout(const std::optional<Readout>& readout)
{
    readout_ = readout;
    if (!readout) {
        cursor_->setVisible(false);
        readoutLabel_->clear();
        overlayReadout_->clear();
        plot_->replot(QCustomPlot::rpQueuedReplot);
        return;
    }
    const double x = chartX(readout->start) + (readout->band ? (readout->end - readout->start + 1) / 2.0 : 0);
    cursor_->point1->setCoords(x, 0);
    cursor_->point2->setCoords(x, 1);
    cursor_->setVisible(true);
    readoutLabel_->setText(QString::fromStdString(readoutText(*readout)));
    // The overlay's values at the same elapsed time, beside the view's.
    std::optional<Readout> o;
    const double under = x - (overlay_ ? static_cast<double>(overlay_->offset()) : 0);
    if (overlay_ && level_ == Level::Readings)
        o = readoutAtSample(second_->samples, under, 1.5 * interval_ + 1);
    else if (overlay_)
        o = readoutAtBucket(second_->buckets, under, 0);
    overlayReadout_->setText(o ? "Overlay: " + QString::fromStdString(readoutText(*o)) : QString());
    plot_->replot(QCustomPlot::rpQueuedReplot);
}

void HistoryWindow::stepReadout(int step)
{
    const bool readings = level_ == Level::Readings;
    const std::size_t n = readings ? samples_.size() : buckets_.size();
    if (n == 0)
        return;
    std::size_t index = 0;
    if (!readout_ || readout_->band == readings) {
        const double centre = plot_->xAxis->range().center();
        showReadoutAt(centre);
        if (readout_)
            return;
    } else {
        const std::int64_t next = static_cast<std::int64_t>(readout_->index) + step;
        index = static_cast<std::size_t>(std::clamp<std::int64_t>(next, 0, static_cast<std::int64_t>(n) - 1));
    }
    const Readout r = readings ? readoutOfSample(samples_, index) : readoutOfBucket(buckets_, index);
    showReadout(r);
    // A readout stepped out of view takes the view with it.
    const double x = chartX(r.start);
    const QCPRange v = plot_->xAxis->range();
    if (x < v.lower || x > v.upper)
        setView(x - v.size() / 2, x + v.size() / 2);
}

bool HistoryWindow::chartKey(const QKeyEvent& event)
{
    const bool shift = event.modifiers() & Qt::ShiftModifier;
    const QCPRange v = plot_->xAxis->range();
    const double centre = readout_ ? chartX(readout_->start) : v.center();
    switch (event.key()) {
    case Qt::Key_Left: shift ? panBy(-0.1) : stepReadout(-1); break;
    case Qt::Key_Right: shift ? panBy(0.1) : stepReadout(1); break;
    case Qt::Key_Up:
    case Qt::Key_Plus:
    case Qt::Key_Equal: zoomBy(1 / 1.5, centre); break;
    case Qt::Key_Down:
    case Qt::Key_Minus: zoomBy(1.5, centre); break;
    case Qt::Key_PageUp: panBy(-0.9); break;
    case Qt::Key_PageDown: panBy(0.9); break;
    case Qt::Key_Home: showAll(); break;
    case Qt::Key_Escape: showReadout(std::nullopt); break;
    default: return false;
    }
    return true;
}

void HistoryWindow::keyPressEvent(QKeyEvent* event)
{
    if (!chartKey(*event))
        return QWidget::keyPressEvent(event);
    event->accept();
}

void HistoryWindow::routeKeysToChart()
{
    // The logger box, the buttons and the check boxes would take the arrows
    // and Home for themselves (the box switches the logger on Up and Down):
    // the chart's keys act on the chart whatever of them has the focus. The
    // limits field keeps its keys for editing.
    for (QWidget* w : findChildren<QWidget*>())
        if (w != plot_ && !qobject_cast<QLineEdit*>(w) && !qobject_cast<QAbstractSpinBox*>(w))
            w->installEventFilter(this);
}

bool HistoryWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && watched != plot_ && qobject_cast<QWidget*>(watched) &&
        static_cast<QWidget*>(watched)->window() == this && chartKey(*static_cast<QKeyEvent*>(event)))
        return true;
    return QWidget::eventFilter(watched, event);
}

void HistoryWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    scheduleRedraw();
}

void HistoryWindow::setStatus()
{
    QString text;
    if (!failure_.isEmpty())
        text = failure_;
    else if (loading())
        text = "Loading...";
    else if (!source_)
        text = "";
    else {
        text = QString("Drawn: %1").arg(levelText(level_));
        text += limitsStatus();
    }
    status_->setText(text);
}

std::optional<PeakHours::Count> HistoryWindow::hoursAbove(std::size_t limit) const
{
    const std::vector<double>& co2 = limits().limitsPpm;
    if (!peaks_ || limit >= co2.size())
        return std::nullopt;
    const std::uint32_t from = clockOfX(viewLower()), to = clockOfX(viewUpper());
    if (!peaks_->holds(from, to))
        return std::nullopt;
    return peaks_->count(co2[limit], from, to);
}

QString HistoryWindow::limitsStatus() const
{
    // Counted from the archive's hourly summaries, so the figure is the same
    // at every zoom and width; among readings the time above is exact too.
    QString text;
    const std::vector<double>& co2 = limits().limitsPpm;
    const QCPRange v = plot_->xAxis->range();
    for (std::size_t k = 0; k < co2.size() && k < above_.size(); ++k) {
        text += QString("\nHours with readings above %1 ppm: ").arg(co2[k], 0, 'f', 0);
        const std::optional<PeakHours::Count> n = hoursAbove(k);
        text += n ? QString("%1 of %2 in view").arg(n->above).arg(n->hours) : QString("counting...");
        if (level_ == Level::Readings)
            text += QString(" (above it %1 h)").arg(secondsAbove(above_[k], v.lower, v.upper) / 3600, 0, 'f', 1);
    }
    return text;
}

void HistoryWindow::applyLimitsText()
{
    std::string why;
    const auto parsed = parseCo2Limits(limitsEdit_->text().toStdString(), &why);
    if (!parsed) {
        tell("CO2 limits \"" + limitsEdit_->text().toStdString() + "\": " + why + ".");
        limitsEdit_->setText(QString::fromStdString(co2LimitsText(limits().limitsPpm)));
        return;
    }
    limits().limitsPpm = *parsed;
    limitsEdit_->setText(QString::fromStdString(co2LimitsText(*parsed)));
    drawLimits();
    updateLegend();
    setStatus();
    plot_->replot(QCustomPlot::rpQueuedReplot);
}

void HistoryWindow::tell(const std::string& message)
{
    if (seams_.tell)
        seams_.tell(message);
}

void HistoryWindow::showGaps()
{
    const archive::LoggerInfo* l = currentLogger();
    if (!l)
        return;
    auto* dialog = new QDialog(this);
    dialog->setObjectName("gapsDialog");
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QString::fromStdString("Gaps of " + archive::loggerName(*l)));
    auto* layout = new QVBoxLayout(dialog);
    auto* note = new QLabel("Loading...", dialog);
    note->setObjectName("gapsNote");
    layout->addWidget(note);
    auto* table = new QTableWidget(0, 3, dialog);
    table->setObjectName("gapsTable");
    table->setHorizontalHeaderLabels({"Start", "End", "Length"});
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    layout->addWidget(table);
    layout->addWidget(new QLabel("Double-click a gap to show it.", dialog));
    dialog->resize(560, 420);
    const quint64 job =
        worker_->readings(archive::ReadingQuery{archive::loggerName(*l), l->firstClock, l->lastClock, 0});
    QPointer<QDialog> guard(dialog);
    auto gaps = std::make_shared<std::vector<Gap>>();
    connect(worker_.get(), &archive::Worker::readingsRead, dialog,
            [job, note, table, gaps](quint64 j, const archive::PointList& points) {
                if (j != job)
                    return;
                *gaps = findGaps(samplesOf(points));
                table->setRowCount(static_cast<int>(gaps->size()));
                for (std::size_t i = 0; i < gaps->size(); ++i) {
                    const Gap& g = (*gaps)[i];
                    const int row = static_cast<int>(i);
                    table->setItem(row, 0, new QTableWidgetItem(QString::fromStdString(clockText(g.start))));
                    table->setItem(row, 1, new QTableWidgetItem(QString::fromStdString(clockText(g.end))));
                    table->setItem(row, 2, new QTableWidgetItem(QString::fromStdString(durationText(g.length()))));
                }
                note->setText(gaps->empty() ? "No gaps: every reading follows the one before within 1.5 intervals."
                                            : QString("%1 %2 (readings further apart than 1.5 times the interval)")
                                                  .arg(gaps->size())
                                                  .arg(gaps->size() == 1 ? "gap" : "gaps"));
            });
    connect(worker_.get(), &archive::Worker::failed, dialog, [job, note](quint64 j, const archive::Error& e) {
        if (j == job)
            note->setText(QString::fromStdString(e.message()));
    });
    connect(table, &QTableWidget::cellDoubleClicked, this, [this, gaps](int row, int) {
        if (row < 0 || static_cast<std::size_t>(row) >= gaps->size())
            return;
        const Gap& g = (*gaps)[static_cast<std::size_t>(row)];
        const double pad = std::max<double>(g.length() * 0.5, 3600);
        setView(chartX(g.start) - pad, chartX(g.end) + pad);
    });
    dialog->show();
}

void HistoryWindow::setOverlay(const std::string& loggerId, std::uint32_t secondStart)
{
    const auto it = std::find_if(loggers_.begin(), loggers_.end(),
                                 [&](const archive::LoggerInfo& l) { return archive::loggerName(l) == loggerId; });
    if (it == loggers_.end())
        return;
    overlaySource_ = std::make_unique<Source>(worker_.get(), archive::loggerName(*it), it->firstClock, it->lastClock);
    connect(overlaySource_.get(), &Source::arrived, this, &HistoryWindow::scheduleRedraw);
    overlay_ = OverlayRange{clockOfX(viewLower()), secondStart};
    second_->clear();
    overlayLabel_->setText(QString::fromStdString(overlayCaption(archive::loggerName(*it), *overlay_)));
    overlayLabel_->show();
    overlayButton_->setText("No overlay");
    updateLegend();
    scheduleRedraw();
}

void HistoryWindow::clearOverlay()
{
    overlay_.reset();
    overlaySource_.reset();
    if (second_)
        second_->clear();
    overlayLabel_->hide();
    overlayButton_->setText("Overlay...");
    if (main_)
        updateLegend();
    plot_->replot(QCustomPlot::rpQueuedReplot);
}

std::optional<OverlayRange> HistoryWindow::overlayRange() const { return overlay_; }

void HistoryWindow::askOverlay()
{
    if (!source_)
        return;
    QDialog dialog(this);
    dialog.setWindowTitle("Overlay a second range");
    auto* form = new QFormLayout(&dialog);
    auto* logger = new QComboBox(&dialog);
    for (int i = 0; i < loggerBox_->count(); ++i)
        logger->addItem(loggerBox_->itemText(i));
    logger->setCurrentIndex(loggerBox_->currentIndex());
    auto* start = new QDateTimeEdit(&dialog);
    start->setTimeSpec(Qt::UTC);
    start->setDisplayFormat("yyyy-MM-dd HH:mm");
    start->setCalendarPopup(true);
    // By default the range just before the view: a week before and a week after a change.
    const double length = viewUpper() - viewLower();
    start->setDateTime(QDateTime::fromSecsSinceEpoch(static_cast<qint64>(viewLower() - length), Qt::UTC));
    form->addRow("Logger:", logger);
    form->addRow("Its range starts at:", start);
    form->addRow(
        new QLabel("It is drawn dashed from the start of the view on, shifted by the time between the starts."));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted || logger->currentIndex() < 0)
        return;
    setOverlay(archive::loggerName(loggers_[static_cast<std::size_t>(logger->currentIndex())]),
               clockOfX(static_cast<double>(start->dateTime().toSecsSinceEpoch())));
}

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
    QString limits = limitsStatus().trimmed();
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

// The one History window of the program.
namespace {
QPointer<HistoryWindow>& theWindow()
{
    static QPointer<HistoryWindow> window;
    return window;
}
} // namespace

std::string openHistoryWindow(const std::string& databaseSetting, const Seams& seams)
{
    if (HistoryWindow* w = theWindow()) {
        w->show();
        w->raise();
        w->activateWindow();
        return {};
    }
    const archive::Result<archive::Database> database = archive::Database::parse(databaseSetting);
    if (!database)
        return database.error().message();
    auto* w = new HistoryWindow(database.value(), seams);
    w->setAttribute(Qt::WA_DeleteOnClose);
    theWindow() = w;
    w->show();
    return {};
}

void closeHistoryWindow()
{
    // Deleted now, not at the next turn of the event loop: at the program's
    // end there is none, and the worker's thread must end with the window.
    delete theWindow().data();
}

} // namespace history
