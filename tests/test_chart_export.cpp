// The chart alone as PNG, SVG and PDF: each file rendered back to pixels
// (rsvg-convert, pdftoppm) shows the six trace colours inside the chart, and
// the vector files carry the axis titles as text.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "chart/chart_export.h"
#include "frame/frame.h"
#include "frame/ids.h"
#include "rt/panel.h"
#include "rt/popup.h"
#include "test_chart_fixture.h"

namespace {

const QRgb kTraceColours[] = {0x800000, 0x808000, 0x0000FF, 0xFF00FF, 0xFFFF00, 0x000080};

class ChartExport : public ChartTest {
protected:
    QTemporaryDir dir;
    void SetUp() override
    {
        ChartTest::SetUp();
        fillSet(
            0, 200, 1000, 60, 'C', [](int i) { return 20 + (i % 50) * 0.1; },
            [](int i) { return 500 + (i % 70) * 10.0; }, [](int i) { return 30 + (i % 30); });
        fillSet(
            1, 150, 1000, 60, 'C', [](int i) { return 18 + (i % 40) * 0.1; },
            [](int i) { return 600 + (i % 60) * 10.0; }, [](int i) { return 35 + (i % 20); });
        refresh();
    }

    // Pixels of (nearly) this colour inside the chart's own rectangle of an
    // image of the exported area at `scale`: the legend row below it carries
    // the same colours and must not count.
    static int tracePixels(const QImage& img, double scale, QRgb rgb)
    {
        int left, top, width, height;
        chartExportArea(&left, &top, &width, &height);
        const rt::Rect chart = rt::GetCtrlRect(hMainPanel, MAINPANEL_CHART);
        const QRect r(qRound((chart.left - left) * scale), qRound((chart.top - top) * scale),
                      qRound(chart.width * scale), qRound(chart.height * scale));
        return pixelsIn(img, r, rgb);
    }
    // The same below the chart: the legend row with its swatches.
    static int legendPixels(const QImage& img, QRgb rgb)
    {
        int left, top, width, height;
        chartExportArea(&left, &top, &width, &height);
        const rt::Rect chart = rt::GetCtrlRect(hMainPanel, MAINPANEL_CHART);
        const int below = chart.top + chart.height - top;
        return pixelsIn(img, QRect(0, below, width, height - below), rgb);
    }
    static int pixelsIn(const QImage& img, const QRect& r, QRgb rgb)
    {
        int n = 0;
        for (int y = r.top(); y <= r.bottom() && y < img.height(); ++y)
            for (int x = r.left(); x <= r.right() && x < img.width(); ++x) {
                const QRgb p = img.pixel(x, y);
                n += std::abs(qRed(p) - qRed(rgb)) <= 8 && std::abs(qGreen(p) - qGreen(rgb)) <= 8 &&
                     std::abs(qBlue(p) - qBlue(rgb)) <= 8;
            }
        return n;
    }
    static void expectTraces(const QImage& img, double scale)
    {
        ASSERT_FALSE(img.isNull());
        // A trace crosses the chart: hundreds of pixels at least, where the
        // texts at the start of a trace give a few dozen.
        for (QRgb c : kTraceColours)
            EXPECT_GT(tracePixels(img, scale, c), 300 * scale) << std::hex << c;
    }
    std::string path(const char* name) const { return dir.filePath(name).toStdString(); }
    static std::string run(const QString& program, const QStringList& args)
    {
        QProcess p;
        p.start(program, args);
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            return "failed: " + p.readAllStandardError().toStdString();
        return p.readAllStandardOutput().toStdString();
    }
};

TEST_F(ChartExport, PngAtTheChosenScaleShowsEveryTrace)
{
    int left, top, width, height;
    chartExportArea(&left, &top, &width, &height);
    ASSERT_GT(width, 400);
    for (double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        ASSERT_EQ(exportChart(CHART_PNG, scale, path("chart.png")), 0);
        const QImage img(QString::fromStdString(path("chart.png")));
        EXPECT_EQ(img.size(), QSize(qRound(width * scale), qRound(height * scale)));
        expectTraces(img.convertToFormat(QImage::Format_RGB32), scale);
        if (scale == 1.0) {
            for (QRgb c : kTraceColours) // each swatch's frame: 52 pixels
                EXPECT_GE(legendPixels(img.convertToFormat(QImage::Format_RGB32), c), 40) << std::hex << c;
        }
    }
}

TEST_F(ChartExport, SvgAndPdfAreVectorDrawingsWithTitlesAsText)
{
    // The axis titles, and the legend row under the graphs.
    const QStringList titles = {"Temp.(C)", "Humidity(%)", "CO2(ppm)", "Air 1", "RH 2"};
    ASSERT_EQ(exportChart(CHART_SVG, 1, path("chart.svg")), 0);
    const QString svg = QString::fromUtf8(readFile(path("chart.svg")));
    for (const QString& t : titles)
        EXPECT_TRUE(svg.contains(">" + t.toHtmlEscaped())) << t.toStdString();
    EXPECT_FALSE(svg.contains("<image")); // no bitmap of the traces
    ASSERT_EQ(run("rsvg-convert", {"-z", "3", "-b", "white", "-o", dir.filePath("svg.png"), dir.filePath("chart.svg")}),
              "");
    expectTraces(QImage(dir.filePath("svg.png")).convertToFormat(QImage::Format_RGB32), 3);

    ASSERT_EQ(exportChart(CHART_PDF, 1, path("chart.pdf")), 0);
    const std::string text = run("pdftotext", {dir.filePath("chart.pdf"), "-"});
    for (const QString& t : titles)
        EXPECT_NE(text.find(t.toStdString()), std::string::npos) << text;
    // 288 dpi: three pixels per pixel of the screen, vector antialiasing off.
    ASSERT_EQ(run("pdftoppm", {"-r", "288", "-aaVector", "no", "-png", "-singlefile", dir.filePath("chart.pdf"),
                               dir.filePath("pdf")}),
              "");
    expectTraces(QImage(dir.filePath("pdf.png")).convertToFormat(QImage::Format_RGB32), 3);
}

TEST_F(ChartExport, MenuWritesTheChosenFormatOrSaysWhyNot)
{
    prompts.paths = {path("from-menu.svg")};
    ExportChartCallBack(rt::GetPanelMenuBar(hMainPanel), MENU_CHART_SVG, nullptr, hMainPanel);
    ASSERT_EQ(prompts.count(rt::Prompt::FileSave), 1);
    EXPECT_EQ(prompts.seen[0].text, "SVG drawings(*.svg)");
    EXPECT_EQ(rt::GetCtrlText(hMainPanel, MAINPANEL_STATUS), "Chart export completed.");
    EXPECT_TRUE(QFile::exists(dir.filePath("from-menu.svg")));

    // A folder that does not exist: a box with the reason, and no file.
    for (int item : {MENU_CHART_PNG_4, MENU_CHART_PDF}) {
        prompts.seen.clear();
        prompts.paths = {path("missing/chart.out")};
        ExportChartCallBack(rt::GetPanelMenuBar(hMainPanel), item, nullptr, hMainPanel);
        ASSERT_EQ(prompts.count(rt::Prompt::Message), 1);
        EXPECT_EQ(prompts.seen.back().title, "Chart Export Error! ");
        EXPECT_EQ(rt::GetCtrlText(hMainPanel, MAINPANEL_STATUS), "Chart Export Error! ");
    }
    EXPECT_FALSE(QDir(dir.filePath("missing")).exists());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"from-menu.svg"});
}

} // namespace
