// Panels from a panel file: the form under its resource number is built as
// the file writes it (entities and text beyond ASCII included); a file that is
// missing, not well-formed or without that panel gives its negative value.
#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

#include "rt/panel.h"

namespace {

constexpr int kUnit = 1;
// Ties control number 1 to the widget name UNIT. The forms below must use that very name, and the
// missing-control case works by leaving it out.
const rt::IdName kCtrls[] = {{kUnit, "UNIT"}};

// Resource 2 comes first, so asking for 3 shows that the panel is picked by its number and not by
// its place. The label goes into the XML unescaped: a caller writes & as &amp;.
std::string panelFile(const std::string& label)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<uir>\n<!-- two panels -->\n"
           "<panel resource=\"2\"><ui version=\"4.0\"><class>A</class><widget class=\"QWidget\" name=\"A\"/></ui>"
           "</panel>\n<panel resource=\"3\">\n <ui version=\"4.0\"><class>B</class><widget class=\"QWidget\" "
           "name=\"B\"><widget class=\"QLabel\" name=\"UNIT\"><property name=\"text\"><string>" +
           label + "</string></property></widget></widget></ui>\n</panel>\n</uir>\n";
}

TEST(PanelFileTest, TheFormOfTheResourceIsBuiltAsWrittenAndAFaultyFileIsRefused)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Must precede the loads, since the names a form has to contain are set here for resource 3.
    rt::setPanelIds(3, kCtrls, {});
    struct Case {
        const char* what;
        // "ok" stands for the text of panelFile(); any other string is written as it is.
        const char* content; // nullptr: no file
        int resource;
        // A negative value must match exactly, while 1 accepts any handle above 0.
        int result; // > 0: a handle
    } cases[] = {
        {"the second panel", "ok", 3, 1},
        {"no such file", nullptr, 3, -1},
        {"not well-formed", "<uir><panel resource=\"3\"><ui></panel></uir>", 3, -2},
        {"no such panel", "ok", 5, -3},
        // Checked when the file is loaded, though the panel is built later.
        {"a widget class the run-time cannot make",
         "<uir><panel resource=\"3\"><ui version=\"4.0\"><widget class=\"QWidget\" name=\"B\"><widget "
         "class=\"QDial\" name=\"UNIT\"/></widget></ui></panel></uir>",
         3, -4},
        {"a control the program names is missing",
         "<uir><panel resource=\"3\"><ui version=\"4.0\"><widget class=\"QWidget\" name=\"B\"/></ui></panel></uir>", 3,
         -5},
        {"a handler the program does not have",
         "<uir><panel resource=\"3\"><ui version=\"4.0\"><widget class=\"QWidget\" name=\"B\"><widget "
         "class=\"QPushButton\" name=\"UNIT\"><property name=\"callback\" stdset=\"0\"><string>nowhere</string>"
         "</property></widget></widget></ui></panel></uir>",
         3, -6},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new number for each case: the second looks for 2.uir, which nobody wrote, and cannot
        // find 1.uir left by the first.
        const std::string path = dir.filePath(QString::number(++n) + QStringLiteral(".uir")).toStdString();
        // The temporary stream closes at the end of this statement, so the file is complete before
        // it is loaded. The label's literal is split because C is a hex digit and would otherwise
        // extend the escape \xB0.
        if (c.content)
            std::ofstream(path, std::ios::binary) << (std::string(c.content) == "ok" ? panelFile("\xC2\xB0"
                                                                                                 "C &amp; %RH")
                                                                                     : std::string(c.content));
        const int panel = rt::LoadPanel(0, path, c.resource);
        if (c.result > 0) {
            // Stops here on a failure, as the calls below need a real handle.
            ASSERT_GT(panel, 0);
            EXPECT_EQ(rt::GetCtrlText(panel, kUnit), "\xC2\xB0"
                                                     "C & %RH");
            rt::DiscardPanel(panel);
        } else {
            EXPECT_EQ(panel, c.result);
        }
    }
}

} // namespace
