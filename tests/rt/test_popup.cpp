// A popup takes the keyboard the moment it is shown: a key pressed before the
// window system has reported the new window's focus already reaches it, and
// the popup's first picture shows its focused control.
#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>

#include "mini_panel.h"
#include "rt/panel.h"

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

} // namespace
