// Controls by id on the run-time's own small panel: a button's text reads as
// its label is shown, without the marker of its Alt key.
#include <gtest/gtest.h>
#include <string>

#include "mini_panel.h"
#include "rt/panel.h"

namespace {

TEST(ControlsTest, AButtonReadsAsItsLabelIsShown)
{
    const int panel = mini::panel();
    ASSERT_GT(panel, 0);
    const struct {
        const char* set;
        const char* shown;
    } cases[] = {
        {"&Info", "Info"}, {"Down&load", "Download"}, {"Save && quit", "Save & quit"},
        {"&&&Go", "&Go"},  {"Plain", "Plain"},        {"End&", "End"}, // a marker with nothing to mark is not drawn
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        rt::SetCtrlText(panel, mini::BUTTON, c.set);
        EXPECT_EQ(rt::GetCtrlText(panel, mini::BUTTON), c.shown);
    }
}

} // namespace
