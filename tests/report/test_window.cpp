// The report in the window: the real dialog with its tables and chart, and
// its buttons saving the PDF and the JSON through a scripted file box.
#include <QApplication>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextDocument>
#include <gtest/gtest.h>

#include "report/report_window.h"
#include "report_fixture.h"

using namespace report;
using namespace report_test;

namespace {

Report smallReport()
{
    ReportInput in;
    in.loggerId = "TLV<1>";
    in.intervalS = 60;
    for (int i = 0; i < 120; ++i)
        in.readings.push_back(co2At(clockAt(2024, 1, 29, 9) + 60 * static_cast<std::uint32_t>(i), wire(900 + 5 * i)));
    return *computeReport(in, ReportSettings{}).value;
}

} // namespace

TEST(ReportWindowTest, ShowsTheFiguresAndSavesBothFiles)
{
    ReportWindow window(smallReport());
    window.show();
    const QString text = window.browser()->document()->toPlainText();
    EXPECT_TRUE(text.contains("Ventilation report"));
    EXPECT_TRUE(text.contains("TLV<1>")); // the identifier as text, not as markup
    EXPECT_TRUE(text.contains("Mon 2024-01-29"));
    EXPECT_TRUE(text.contains("1000 ppm"));

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QStringList asked;
    QString answer = dir.filePath("room 12");
    window.setFileNameAsker([&](const QString& title, const QString&) {
        asked << title;
        return answer;
    });
    QStringList told;
    window.setTeller([&](const QString& m) { told << m; });

    window.findChild<QPushButton*>("savePdf")->click();
    window.findChild<QPushButton*>("saveJson")->click();
    EXPECT_EQ(asked.size(), 2);
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("room 12.pdf")));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("room 12.json")));
    EXPECT_TRUE(told.isEmpty()) << told.join("; ").toStdString();

    // Cancelled: nothing written, nothing said; a folder that is not there:
    // the reason.
    answer.clear();
    EXPECT_FALSE(window.saveJson());
    answer = dir.filePath("gone/report.json");
    EXPECT_FALSE(window.saveJson());
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].startsWith("Cannot save ")) << told[0].toStdString();
}
