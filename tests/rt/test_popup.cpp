// A popup takes the keyboard the moment it is shown: a key pressed before the
// window system has reported the new window's focus already reaches it, and
// the popup's first picture shows its focused control. A box of several
// buttons answers with the one pressed.
#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include "mini_panel.h"
#include "rt/panel.h"
#include "rt/popup.h"

namespace {

TEST(PopupTest, APopupHasTheKeyboardAsSoonAsItIsShown)
{
    const int panel = mini::panel();
    ASSERT_GT(panel, 0);
    QWidget* popup = rt::panelWidget(panel);
    ASSERT_NE(popup, nullptr);

    // No turn of the event loop between showing it and asking.
    ASSERT_EQ(rt::InstallPopup(panel), 0);
    EXPECT_EQ(QApplication::activeWindow(), popup);
    EXPECT_EQ(rt::topPopup(), panel);

    rt::RemovePopup(0);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(rt::topPopup(), 0);
}

// The box of several buttons, as the user meets it: the buttons in the order
// given with the informative text below the message; the one clicked is the
// answer, and Escape (or the close box) is the escape button.
TEST(PopupTest, ABoxOfButtonsAnswersWithTheOneClickedAndEscapeWithItsEscapeButton)
{
    const struct {
        const char* press; // a button's text, or nullptr for Escape
        int answer;
    } cases[] = {{"Save...", 3}, {"Yes", 1}, {nullptr, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.press ? c.press : "Escape");
        QStringList seen;
        QString detail;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            detail = box->informativeText();
            const QList<QAbstractButton*> buttons = box->buttons();
            for (QAbstractButton* b : buttons)
                seen << b->text();
            if (!c.press) {
                QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(box, &escape);
                return;
            }
            for (QAbstractButton* b : buttons)
                if (b->text() == c.press)
                    b->click();
        });
        EXPECT_EQ(rt::GenericMessagePopup("Warning!", "The Data will be cleared! Are you Sure?",
                                          {"Yes", "No", "Save..."}, 2, "The download is not saved."),
                  c.answer);
        EXPECT_EQ(seen, QStringList({"Yes", "No", "Save..."}));
        EXPECT_EQ(detail, "The download is not saved.");
    }
}

} // namespace
