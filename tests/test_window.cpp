// The main window on screens of every size and on light and dark desktops:
// where it opens and what it keeps of its place between runs, that every
// table column and text stays whole, and that its texts can be read.
#include <qcustomplot.h>

#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "app/settings_file.h"
#include "app/window_place.h"
#include "chart/chart_export.h"
#include "chart/chart_view.h"
#include "rt/contrast.h"
#include "rt/graph.h"
#include "rt/panel.h"
#include "table/table_view.h"
#include "test_files_fixture.h"

namespace {

QWidget* mainWindow() { return rt::panelWidget(hMainPanel); }
QWidget* ctrl(int id) { return rt::ctrlWidget(hMainPanel, id); }
QTableView* table() { return qobject_cast<QTableView*>(ctrl(MAINPANEL_TABLE)); }
int rgbOf(const QColor& c) { return (c.red() << 16) | (c.green() << 8) | c.blue(); }

// Shows the window (offscreen) and lets its layouts settle.
void layOut(QWidget* w)
{
    w->show();
    for (int pass = 0; pass < 3; ++pass) {
        QCoreApplication::processEvents();
        if (w->layout())
            w->layout()->activate();
    }
    QCoreApplication::processEvents();
}

class WindowTest : public RecordSetTest {
protected:
    void TearDown() override
    {
        mainWindow()->hide();
        mainWindow()->setWindowState(Qt::WindowNoState);
        RecordSetTest::TearDown();
    }

    // Two sets whose texts are as wide as a download gives them: negative
    // and four-digit readings, failed readings with long codes, a long ID.
    void showTwoSets()
    {
        std::vector<Point> points;
        for (int k = 0; k < 40; ++k)
            points.push_back({k % 7 == 0 ? -38.5 : 21.0 + k * 0.1, 400.0 + k * 150, k % 5 == 0 ? 100.0 : 45.5});
        points[3] = {10012.0, 10123.0, 10099.0}; // failed readings: E12, E123, E99
        points[4].temp = 1e300;                  // a code of six digits, wider than any reading
        fillSet(0, points, clockOf("2024-12-31", "23:40:00"), 60, "TLV-0123456");
        fillSet(1, points, clockOf("2024-01-01", "08:00:00"), 3600, "OFFICE", 'F');
        for (int set = 0; set < 2; ++set) {
            std::snprintf(fileName, sizeof fileName, "/home/user/Documents/set%d.txt", set + 1);
            setFile_description(static_cast<signed char>(set));
        }
        allMinMax_process();
        CO2Value2Rh_yAxis();
        update_chart(1);
        update_table(0);
    }
};

// Every column of the record table is whole: inside the visible part of the
// table, as wide as its heading and its widest cell, and the last column
// reaches the right edge.
void expectColumnsWhole(const std::string& where)
{
    QTableView* view = table();
    QHeaderView* header = view->horizontalHeader();
    const int columns = view->model()->columnCount();
    const QFontMetrics fm(view->font());
    EXPECT_EQ(view->horizontalScrollBar()->maximum(), 0) << where;
    for (int c = 0; c < columns; ++c) {
        const int left = header->sectionViewportPosition(c), width = header->sectionSize(c);
        EXPECT_GE(left, 0) << where << " column " << c + 1;
        EXPECT_LE(left + width, view->viewport()->width()) << where << " column " << c + 1;
        EXPECT_GE(width, header->sectionSizeHint(c)) << where << " heading of column " << c + 1;
        int widest = 0;
        for (int r = 0; r < view->model()->rowCount(); ++r)
            widest = std::max(widest, fm.horizontalAdvance(view->model()->index(r, c).data().toString()));
        // The text of a cell sits between two focus-frame margins.
        const int margins = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
        EXPECT_GE(width, widest + margins) << where << " cells of column " << c + 1;
    }
    const int last = columns - 1;
    EXPECT_EQ(header->sectionViewportPosition(last) + header->sectionSize(last), view->viewport()->width()) << where;
}

TEST_F(WindowTest, TableColumnsAreWholeAtEverySizeAndTheLastGrowsWithTheWindow)
{
    showTwoSets();
    QWidget* w = mainWindow();
    layOut(w);
    const QSize minimum = w->minimumSizeHint();
    int lastWidth = 0;
    for (const QSize size : {minimum, QSize(1024, 560), QSize(1240, 740), QSize(1920, 1050)}) {
        w->resize(size.expandedTo(minimum));
        layOut(w);
        const std::string where = std::to_string(w->width()) + "x" + std::to_string(w->height());
        expectColumnsWhole(where);
        const int width = table()->horizontalHeader()->sectionSize(5);
        EXPECT_GE(width, lastWidth) << where;
        lastWidth = width;
    }
    EXPECT_GT(lastWidth, table()->horizontalHeader()->sectionSizeHint(5) + 40) << "the CO2 column grows";
}

// The window's layouts shrink to a 1024x600 screen less a task bar and a
// title bar, with the desktop's font and with one two points larger.
TEST_F(WindowTest, LayoutFitsASmallScreen)
{
    const QFont original = QApplication::font();
    showTwoSets();
    for (const double larger : {0.0, 2.0}) {
        QFont font = original;
        font.setPointSizeF(original.pointSizeF() + larger);
        QApplication::setFont(font);
        layOut(mainWindow());
        const QSize minimum = mainWindow()->minimumSizeHint();
        EXPECT_LE(minimum.width(), 1024) << "font +" << larger;
        EXPECT_LE(minimum.height(), 530) << "font +" << larger;
    }
    QApplication::setFont(original);
}

TEST_F(WindowTest, NothingIsCutWithAFontTwoPointsLarger)
{
    const QFont original = QApplication::font();
    QFont larger = original;
    larger.setPointSizeF(original.pointSizeF() + 2);
    QApplication::setFont(larger);
    showTwoSets();
    QWidget* w = mainWindow();
    layOut(w);
    for (const QSize size : {w->minimumSizeHint(), QSize(1240, 740)}) {
        w->resize(size.expandedTo(w->minimumSizeHint()));
        layOut(w);
        const std::string where = std::to_string(w->width()) + "x" + std::to_string(w->height());
        expectColumnsWhole(where);
        // Rows as high as a line of the font.
        EXPECT_GE(table()->verticalHeader()->defaultSectionSize(), QFontMetrics(table()->font()).height()) << where;
        for (int set = 0; set < 2; ++set)
            for (int ch = 0; ch < 3; ++ch) {
                QWidget* label = ctrl(traceLabelCtrl(set, ch));
                EXPECT_GE(label->width(), label->sizeHint().width()) << where << " legend " << set << ch;
                EXPECT_GE(label->height(), QFontMetrics(label->font()).height()) << where << " legend " << set << ch;
            }
        for (int id : {MAINPANEL_SUMMARY_0, MAINPANEL_SUMMARY_1}) {
            auto* box = qobject_cast<QPlainTextEdit*>(ctrl(id));
            EXPECT_EQ(box->font().pointSizeF(), larger.pointSizeF()) << where;
            EXPECT_EQ(box->verticalScrollBar()->maximum(), 0) << where << " summary lines";
            EXPECT_EQ(box->horizontalScrollBar()->maximum(), 0) << where << " summary width";
        }
        // The axes take the larger font, and the margins beside the plot
        // area hold their numbers and titles.
        for (int id : {MAINPANEL_CHART, MAINPANEL_CO2AXIS}) {
            auto* plot = qobject_cast<QCustomPlot*>(ctrl(id));
            plot->replot();
            for (QCPAxis* a : plot->axisRect()->axes()) {
                if (!a->visible())
                    continue;
                EXPECT_EQ(a->tickLabelFont().pointSizeF(), larger.pointSizeF()) << where;
                EXPECT_EQ(a->labelFont().pointSizeF(), larger.pointSizeF()) << where;
            }
            const QMargins m = plot->axisRect()->margins();
            const int titleAndNumbers = QFontMetrics(larger).height() + QFontMetrics(larger).horizontalAdvance("100.0");
            EXPECT_GE(m.right(), titleAndNumbers) << where << " plot " << id;
        }
    }
    QApplication::setFont(original);
}

// A dark desktop palette such as a dark theme gives.
QPalette darkPalette()
{
    QPalette p;
    const QColor text(0xE8, 0xE8, 0xE8), window(0x2D, 0x2D, 0x2D), base(0x1E, 0x1E, 0x1E);
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool dim = group == QPalette::Disabled;
        p.setColor(group, QPalette::Window, window);
        p.setColor(group, QPalette::WindowText, dim ? QColor(0x8A, 0x8A, 0x8A) : text);
        p.setColor(group, QPalette::Base, base);
        p.setColor(group, QPalette::AlternateBase, QColor(0x26, 0x26, 0x26));
        p.setColor(group, QPalette::Text, dim ? QColor(0x8A, 0x8A, 0x8A) : text);
        p.setColor(group, QPalette::Button, QColor(0x3A, 0x3A, 0x3A));
        p.setColor(group, QPalette::ButtonText, dim ? QColor(0x8A, 0x8A, 0x8A) : text);
        p.setColor(group, QPalette::Highlight, QColor(0x3D, 0x7B, 0xD9));
        p.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    return p;
}

struct Pair {
    std::string what;
    int text, background;
};

// Text and background of a widget as it draws them now.
Pair widgetPair(const std::string& what, int id)
{
    QWidget* w = ctrl(id);
    const QPalette::ColorGroup g = w->isEnabled() ? QPalette::Active : QPalette::Disabled;
    return {what, rgbOf(w->palette().color(g, w->foregroundRole())), rgbOf(w->palette().color(g, w->backgroundRole()))};
}

// What a graph really draws its texts on: a pixel of its rendered image
// outside the plot area.
int graphBackground(QCustomPlot* plot)
{
    return rgbOf(plot->toPixmap(plot->width(), plot->height()).toImage().pixelColor(1, 1));
}

std::vector<Pair> textPairs()
{
    std::vector<Pair> pairs;
    for (int set = 0; set < 2; ++set)
        for (int ch = 0; ch < 3; ++ch)
            pairs.push_back(
                widgetPair("legend label " + std::to_string(set) + std::to_string(ch), traceLabelCtrl(set, ch)));
    sendUserMessage("Download OK!", kColorBlue);
    pairs.push_back(widgetPair("status line, blue", MAINPANEL_STATUS));
    sendUserMessage("Download failed!", kColorRed);
    pairs.push_back(widgetPair("status line, red", MAINPANEL_STATUS));
    pairs.push_back(widgetPair("port status", MAINPANEL_PORTSTATUS));
    pairs.push_back(widgetPair("summary 1", MAINPANEL_SUMMARY_0));
    pairs.push_back(widgetPair("summary 2", MAINPANEL_SUMMARY_1));
    pairs.push_back(widgetPair("name 2", MAINPANEL_NAME_1));
    pairs.push_back(widgetPair("axis date", MAINPANEL_AXISDATE));
    // The cells of failed readings, red in the table.
    QTableView* view = table();
    for (int r = 0; r < view->model()->rowCount(); ++r)
        for (int c = 0; c < view->model()->columnCount(); ++c) {
            const QModelIndex i = view->model()->index(r, c);
            const QVariant bg = i.data(Qt::BackgroundRole), fg = i.data(Qt::ForegroundRole);
            if (!bg.isValid())
                continue;
            const int text =
                fg.isValid() ? rgbOf(fg.value<QBrush>().color()) : rgbOf(view->palette().color(QPalette::Text));
            pairs.push_back(
                {"table cell " + i.data().toString().toStdString(), text, rgbOf(bg.value<QBrush>().color())});
        }
    for (int id : {MAINPANEL_CHART, MAINPANEL_CO2AXIS}) {
        auto* plot = qobject_cast<QCustomPlot*>(ctrl(id));
        const int bg = graphBackground(plot);
        const std::string name = id == MAINPANEL_CHART ? "chart " : "CO2 scale ";
        for (QCPAxis* a : plot->axisRect()->axes())
            if (a->visible()) {
                pairs.push_back({name + "axis title " + a->label().toStdString(), rgbOf(a->labelColor()), bg});
                pairs.push_back({name + "axis numbers " + a->label().toStdString(), rgbOf(a->tickLabelColor()), bg});
            }
        for (int i = 0; i < plot->itemCount(); ++i)
            if (auto* t = qobject_cast<QCPItemText*>(plot->item(i)); t && t->brush().style() == Qt::NoBrush)
                pairs.push_back({name + "trace text " + t->text().toStdString(), rgbOf(t->color()), bg});
    }
    return pairs;
}

TEST_F(WindowTest, TextsReadOnLightAndDarkPalettesAndTracesKeepTheirColours)
{
    showTwoSets();
    QWidget* w = mainWindow();
    w->resize(1240, 740);
    layOut(w);
    const QPalette light = QApplication::palette();
    for (const bool dark : {false, true}) {
        // The palette changes while the program runs, as a desktop switching
        // to its dark theme does.
        if (dark)
            QApplication::setPalette(darkPalette());
        QCoreApplication::processEvents();
        const std::string palette = dark ? "dark: " : "light: ";
        for (const Pair& p : textPairs())
            EXPECT_GE(rt::contrastRatio(p.text, p.background), rt::kMinTextContrast)
                << palette << p.what << std::hex << " text 0x" << p.text << " on 0x" << p.background;
        // The colours themselves stay on the swatches and the traces.
        for (int set = 0; set < 2; ++set)
            for (int ch = 0; ch < 3; ++ch) {
                EXPECT_EQ(rt::GetCtrlFrameColor(hMainPanel, traceSwatchCtrl(set, ch)), arrPlotColor[set][ch]);
                rt::PlotInfo line;
                ASSERT_TRUE(rt::GetPlotInfo(hMainPanel, MAINPANEL_CHART, arrPlotHandle[set][ch], &line));
                EXPECT_EQ(line.color, arrPlotColor[set][ch]) << palette << set << ch;
            }
        EXPECT_EQ(rt::GetAxisColor(hMainPanel, MAINPANEL_CO2AXIS, rt::RIGHT_Y_AXIS), arrPlotColor[0][1]);
        // The plot follows the palette, dark on a dark desktop; its plain
        // axis and grid stand out from it.
        auto* chart = qobject_cast<QCustomPlot*>(ctrl(MAINPANEL_CHART));
        const int ground = graphBackground(chart);
        EXPECT_EQ(ground, rgbOf(chart->palette().color(QPalette::Base))) << palette;
        EXPECT_GE(rt::contrastRatio(rgbOf(chart->xAxis->basePen().color()), ground), rt::kMinTextContrast) << palette;
        EXPECT_GT(rt::contrastRatio(rgbOf(chart->xAxis->grid()->pen().color()), ground), 1.3) << palette;
        // A picture of the chart is drawn as on paper, whatever the desktop.
        QTemporaryDir dir;
        const std::string png = dir.filePath("chart.png").toStdString();
        ASSERT_EQ(exportChart(CHART_PNG, 1.0, png, nullptr), 0);
        int left, top, width, height;
        chartExportArea(&left, &top, &width, &height);
        const QPoint corner = chart->mapTo(rt::panelWidget(hMainPanel), QPoint(2, 2)) - QPoint(left, top);
        const QImage picture(QString::fromStdString(png));
        EXPECT_EQ(rgbOf(picture.pixelColor(corner)), 0xFFFFFF) << palette;
    }
    QApplication::setPalette(light);
}

// The desktop finds the window's entry (its name and icon in the task bar) by
// the desktop file name; the window carries the program's icon itself too.
TEST_F(WindowTest, WindowIsTiedToItsDesktopEntryAndWearsTheIcon)
{
    EXPECT_EQ(QGuiApplication::desktopFileName(), "org.talverion.TALVERION");
    EXPECT_FALSE(QApplication::windowIcon().isNull());
    EXPECT_FALSE(mainWindow()->windowIcon().isNull());
}

TEST(TextContrast, ReadableColoursStayNearTheColourAskedFor)
{
    struct Case {
        int text, background;
    } cases[] = {
        {0xFFFF00, 0xEFEFEF}, {0xFFFF00, 0xFFFFFF}, {0x000080, 0x2D2D2D}, {0x0000FF, 0x1E1E1E},
        {0xFF0000, 0xFFFFFF}, {0x808000, 0x777777}, {0x800000, 0xFFFFFF}, {0x123456, 0x123456},
    };
    for (const Case& c : cases) {
        const int out = rt::readableOn(c.text, c.background);
        EXPECT_GE(rt::contrastRatio(out, c.background), rt::kMinTextContrast)
            << std::hex << c.text << " on " << c.background;
        if (rt::contrastRatio(c.text, c.background) >= rt::kMinTextContrast) {
            EXPECT_EQ(out, c.text);
        }
        // Just far enough: one step less would not do.
        const int back = rt::readableOn(out, c.background);
        EXPECT_EQ(back, out);
    }
    EXPECT_NEAR(rt::contrastRatio(0x000000, 0xFFFFFF), 21.0, 1e-9);
    EXPECT_NEAR(rt::contrastRatio(0x777777, 0xFFFFFF), 4.48, 0.01);
}

// The tests below need screens of a given size; CTest runs them with the
// offscreen platform set to a 1024x600 screen beside a 1920x1080 one, and to
// screens that give 1024x600 at scales of 125 %, 150 % and 200 %
// (tests/data/screen*.json).
class ScreenFit : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        mainWindow()->hide();
    }
    // Starts the program on a settings file with the given [Window] section
    // and shows its window.
    void startWith(const std::string& windowSection) { startWithFile(shippedSettings() + windowSection); }
    void startWithFile(const std::string& settings)
    {
        writeSettingsFile(settings);
        mainWindow()->hide();
        mainWindow()->setWindowState(Qt::WindowNoState);
        startUp_Init();
        showTwoSets();
        showMainWindow();
        layOut(mainWindow());
    }
    static QScreen* largest()
    {
        QScreen* best = QGuiApplication::primaryScreen();
        for (QScreen* s : QGuiApplication::screens())
            if (s->availableGeometry().width() > best->availableGeometry().width())
                best = s;
        return best;
    }
};

std::string windowSection(const QRect& r, bool maximized = false)
{
    return "[Window]\r\nLeft = " + std::to_string(r.left()) + "\r\nTop = " + std::to_string(r.top()) +
           "\r\nWidth = " + std::to_string(r.width()) + "\r\nHeight = " + std::to_string(r.height()) +
           "\r\nMaximized = " + (maximized ? "1" : "0") + "\r\n\r\n";
}

TEST_F(ScreenFit, WindowOpensInsideTheFreeAreaOfAScreenWithEveryColumnWhole)
{
    const QRect primary = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect large = largest()->availableGeometry();
    ASSERT_EQ(primary.size(), QSize(1024, 600)) << "run on the screens of tests/data/ (see CMakeLists.txt)";
    struct Case {
        std::string what, section;
        QRect screen;
    } cases[] = {
        {"no place saved", "", primary},
        {"a place on the largest screen", windowSection(QRect(large.topLeft() + QPoint(30, 20), QSize(900, 520))),
         large},
        {"a place larger than its screen", windowSection(QRect(large.topLeft(), large.size() * 2)), large},
        {"a place past the right edge", windowSection(QRect(large.right() - 300, large.top() + 10, 1000, 540)), large},
        {"a place on no screen", windowSection(QRect(-5000, -4000, 1000, 540)), primary},
        {"a place on no screen, maximised", windowSection(QRect(-5000, -4000, 1000, 540), true), primary},
    };
    for (const Case& c : cases) {
        startWith(c.section);
        const QRect g = mainWindow()->geometry();
        EXPECT_TRUE(c.screen.contains(g))
            << c.what << ": " << g.x() << "," << g.y() << " " << g.width() << "x" << g.height();
        EXPECT_FALSE(mainWindow()->isMaximized()) << c.what;
        expectColumnsWhole(c.what);
    }
    // With no place saved the window is centred on the primary screen.
    startWith("");
    EXPECT_LE((mainWindow()->geometry().center() - primary.center()).manhattanLength(), 2);
}

TEST_F(ScreenFit, PlaceSizeAndMaximisedStateAreKeptThroughTheSettingsFile)
{
    const QRect free = largest()->availableGeometry();
    const QSize minimum = mainWindow()->minimumSizeHint();
    const QRect moved(
        free.topLeft() + QPoint(7, 9),
        minimum.expandedTo(QSize(free.width() - 60, free.height() - 40)).boundedTo(free.size() - QSize(7, 9)));
    const std::string path = testProgramDir() + "/local.ini";

    // A window left where it opened does not touch the file.
    startWith("");
    load_iniFile(1);
    EXPECT_EQ(readFile(path), shippedSettings());

    // A moved and resized window is written into [Window], the rest of the
    // file as it was; the next run opens it there.
    startWith("");
    mainWindow()->setGeometry(moved);
    layOut(mainWindow());
    load_iniFile(1);
    EXPECT_EQ(readFile(path), shippedSettings() + windowSection(moved));
    const std::string written = readFile(path);
    startWithFile(written);
    EXPECT_EQ(mainWindow()->geometry(), moved);
    load_iniFile(1);
    EXPECT_EQ(readFile(path), written) << "unchanged place, untouched file";

    // Maximised: the flag is kept with the normal place, and the next run
    // opens maximised with that place to return to.
    mainWindow()->showMaximized();
    layOut(mainWindow());
    load_iniFile(1);
    EXPECT_NE(readFile(path).find("Maximized = 1\r\n"), std::string::npos);
    EXPECT_NE(readFile(path).find("Width = " + std::to_string(moved.width()) + "\r\n"), std::string::npos);
    startWithFile(readFile(path));
    EXPECT_TRUE(mainWindow()->isMaximized());
    EXPECT_EQ(mainWindow()->normalGeometry(), moved);
}

} // namespace
