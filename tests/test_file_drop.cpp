// Record files dropped on the main window: into set 1, or into set 2 when
// dropped on the set-2 legend, name or summary; the unsaved-download
// question first; other drops refused. The events go where Qt would send
// them: to the control under the point if it takes drops, else to the
// nearest parent that does.
#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <QWidget>
#include <cstdio>
#include <gtest/gtest.h>

#include "app/shell.h"
#include "app_fixture.h"
#include "frame/flags.h"
#include "frame/ids.h"
#include "records/store.h"
#include "rt/panel.h"

namespace {

class FileDropTest : public AppTest {
protected:
    QTemporaryDir dir;
    std::string recordFile;

    void SetUp() override
    {
        AppTest::SetUp();
        // Shown, so that the controls have their places in the window.
        rt::DisplayPanel(hMainPanel);
        QCoreApplication::processEvents();
        recordFile = dir.path().toStdString() + "/office.txt";
        const std::string text = readFile(std::string(TALVERION_SOURCE_DIR) + "/tests/data/golden_set.txt");
        FILE* f = std::fopen(recordFile.c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }

    // Drags `urls` over the middle of control `ctrl` and drops them there;
    // true when the window took the drop.
    bool drop(int ctrl, const QList<QUrl>& urls)
    {
        QWidget* panel = rt::panelWidget(hMainPanel);
        QWidget* control = rt::ctrlWidget(hMainPanel, ctrl);
        const QPoint inPanel = control->mapTo(panel, control->rect().center());
        QWidget* target = panel->childAt(inPanel);
        if (!target)
            target = panel;
        while (!target->acceptDrops() && target != panel)
            target = target->parentWidget();
        const QPoint at = target->mapFrom(panel, inPanel);
        QMimeData mime;
        mime.setUrls(urls);
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent dropped(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &dropped);
        QCoreApplication::processEvents(); // the load follows the drop
        return dropped.isAccepted();
    }
    bool drop(int ctrl, const std::string& path)
    {
        return drop(ctrl, {QUrl::fromLocalFile(QString::fromStdString(path))});
    }
};

TEST_F(FileDropTest, TheSetTwoAreaTakesSetTwoAndTheRestSetOne)
{
    struct Case {
        int ctrl;
        int set;
    };
    const Case cases[] = {
        {MAINPANEL_CHART, 0},      {MAINPANEL_TABLE, 0},       {MAINPANEL_SUMMARY_0, 0},
        {MAINPANEL_STATUS, 0},     {MAINPANEL_SUMMARY_1, 1},   {MAINPANEL_NAME_1, 1},
        {traceLabelCtrl(1, 1), 1}, {traceSwatchCtrl(1, 2), 1}, {traceLabelCtrl(0, 1), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ctrl);
        startUp_Init();
        ASSERT_TRUE(drop(c.ctrl, recordFile));
        EXPECT_EQ(fileFirst, c.set == 0 ? 1 : 0);
        EXPECT_EQ(fileSecond, c.set == 1 ? 1 : 0);
        EXPECT_EQ(loggedLength[c.set], 6);
        EXPECT_EQ(rt::GetCtrlText(hMainPanel, c.set == 0 ? MAINPANEL_NAME_0 : MAINPANEL_NAME_1), recordFile);
        EXPECT_EQ(rt::GetCtrlText(hMainPanel, MAINPANEL_STATUS), "File Open OK.");
    }
}

TEST_F(FileDropTest, OtherDropsAreRefusedAndLeaveTheSetsAlone)
{
    QTemporaryDir other;
    const QList<QUrl> cases[] = {
        {QUrl::fromLocalFile(other.path() + QStringLiteral("/picture.png"))},
        {QUrl::fromLocalFile(QString::fromStdString(recordFile)),
         QUrl::fromLocalFile(QString::fromStdString(recordFile))},
        {QUrl(QStringLiteral("https://example.org/office.txt"))},
    };
    for (const auto& urls : cases) {
        SCOPED_TRACE(urls.first().toString().toStdString());
        EXPECT_FALSE(drop(MAINPANEL_CHART, urls));
        EXPECT_EQ(fileFirst, 0);
        EXPECT_EQ(fileSecond, 0);
    }
    // While a popup is up (an exchange runs) the window takes nothing.
    rt::InstallPopup(hProgressPanel);
    EXPECT_FALSE(drop(MAINPANEL_CHART, recordFile));
    rt::RemovePopup(1);
    EXPECT_EQ(fileFirst, 0);
    EXPECT_TRUE(prompts.seen.empty());
}

TEST_F(FileDropTest, AnUnsavedDownloadIsKeptUnlessTheUserAgrees)
{
    loggerDownloaded = 1;
    prompts.answers = {0};
    drop(MAINPANEL_CHART, recordFile);
    ASSERT_EQ(prompts.seen.size(), 1u);
    EXPECT_EQ(prompts.seen[0].text, "The Data will be cleared! Are you Sure?");
    EXPECT_EQ(fileFirst, 0);
    EXPECT_EQ(loggerDownloaded, 1);

    prompts.answers = {1};
    drop(MAINPANEL_CHART, recordFile);
    EXPECT_EQ(fileFirst, 1);
    EXPECT_EQ(loggerDownloaded, 0);
}

} // namespace
