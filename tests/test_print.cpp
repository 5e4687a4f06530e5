/*
 * Prints the chart panel through the same menu callback the program uses, with the printer
 * redirected to a PDF file, and judges the result from outside. One test turns the PDF into an
 * image and counts pixels of each expected colour. The other runs a success, a cancelled dialog
 * and an unwritable path in turn, and checks the message boxes and files left behind.
 */
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gmock/gmock.h>

#include "app/shell.h"
#include "chart/printing.h"
#include "frame/ids.h"
#include "rt/panel.h"
#include "rt/print.h"
#include "test_chart_fixture.h"

namespace {

class PrintTest : public ChartTest {
protected:
    QTemporaryDir dir;
    void TearDown() override
    {
        // The redirection is set through a free function, not held by the fixture, so it must be
        // cleared here or it could carry over into a later test.
        rt::clearPrintToPdf();
        ChartTest::TearDown();
    }
    void print() { PrintGraph(rt::GetPanelMenuBar(hMainPanel), MENU_PRINT, nullptr, hMainPanel); }
};

// How many pixels of the page image carry exactly this colour.
int pixelsOf(const QImage& img, QRgb rgb)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y) {
        // Reading a row as QRgb needs 32 bits per pixel, so callers convert the image first; the
        // mask drops the top byte, so 0xFF800000 matches 0x800000.
        const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            n += (line[x] & 0xFFFFFF) == (rgb & 0xFFFFFF);
    }
    return n;
}

} // namespace

TEST_F(PrintTest, PrintedPageCarriesTheTraceColours)
{
    fillSet(
        0, 200, 1000, 60, 'C', [](int i) { return 20 + (i % 50) * 0.1; }, [](int i) { return 500 + (i % 70) * 10.0; },
        [](int i) { return 30 + (i % 30); });
    fillSet(
        1, 150, 1000, 60, 'C', [](int i) { return 18 + (i % 40) * 0.1; }, [](int i) { return 600 + (i % 60) * 10.0; },
        [](int i) { return 35 + (i % 20); });
    refresh();
    const QString pdf = dir.filePath("page.pdf");
    rt::setPrintToPdf(pdf.toStdString());
    print();
    EXPECT_TRUE(prompts.seen.empty());

    // Vector antialiasing off, so that lines keep their exact colour.
    const int rc = QProcess::execute(
        "pdftoppm", {"-r", "100", "-aaVector", "no", "-png", "-singlefile", pdf, dir.filePath("page")});
    // QProcess::execute gives -2 when pdftoppm cannot be started, so a missing tool fails here
    // too.
    ASSERT_EQ(rc, 0);
    QImage img(dir.filePath("page.png"));
    ASSERT_FALSE(img.isNull());
    img = img.convertToFormat(QImage::Format_RGB32);
    EXPECT_GT(img.width(), img.height()); // landscape: the panel is wide
    for (QRgb c : {0x800000u, 0x808000u, 0x0000FFu, 0xFF00FFu, 0xFFFF00u, 0x000080u})
        EXPECT_GT(pixelsOf(img, c), 50) << std::hex << c;
}

TEST_F(PrintTest, OnlyAPrinterFailureIsReported)
{
    struct Case {
        const char* name;
        std::string path;
        bool accept;
        int boxes;
    } cases[] = {
        {"printed", dir.filePath("ok.pdf").toStdString(), true, 0},
        {"dialog cancelled", dir.filePath("no.pdf").toStdString(), false, 0},
        {"printer cannot write", "/nonexistent-dir/cannot.pdf", true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Prompts accumulate, so without this a box from one case would count in the next.
        prompts.seen.clear();
        rt::setPrintToPdf(c.path, c.accept);
        print();
        ASSERT_EQ(int(prompts.seen.size()), c.boxes);
        if (c.boxes) {
            EXPECT_EQ(prompts.seen[0].title, "Warning!");
            EXPECT_EQ(prompts.seen[0].text, "Occur Error in Printing!");
        }
    }
    EXPECT_TRUE(QFile::exists(dir.filePath("ok.pdf")));
    EXPECT_FALSE(QFile::exists(dir.filePath("no.pdf")));
}
