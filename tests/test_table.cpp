// The record table and its record-set selector on the real main panel.
#include <QListWidget>
#include <cmath>
#include <gtest/gtest.h>

#include "rt/table.h"
#include "table/table_view.h"
#include "test_files_fixture.h"

namespace {

// The helpers from here on read back what update_table put on the panel. Cells are addressed
// column first, then row, both counted from 1, so the point at index k of a set is in row k + 1.
std::string cell(int column, int row) { return rt::GetTableCellVal(hMainPanel, MAINPANEL_TABLE, column, row); }
// A cell without a colour of its own gives -1.
int cellColor(int column, int row) { return rt::GetTableCellBgColor(hMainPanel, MAINPANEL_TABLE, column, row); }
int rows() { return rt::GetNumTableRows(hMainPanel, MAINPANEL_TABLE); }
int selectorItems() { return rt::GetNumListItems(hMainPanel, MAINPANEL_SELECTOR); }
// The value of a list entry is its set number, not its position: when only set 1 holds data, its
// entry is at index 0 with value 1. With nothing selected the index is negative and must not be
// used to ask for a value.
int selectedValue()
{
    const int i = rt::GetCtrlIndex(hMainPanel, MAINPANEL_SELECTOR);
    return i < 0 ? -1 : rt::GetListItemValue(hMainPanel, MAINPANEL_SELECTOR, i);
}
// Column 4 holds the temperature, and its heading follows the unit of the set shown.
std::string heading() { return rt::GetTableColumnHeading(hMainPanel, MAINPANEL_TABLE, 4); }

// From 10000 upwards a value is an error code, shown as E and the excess with at least two digits:
// 10005.00001 gives E05 and 10123 gives E123. A huge value is capped at E999999 so that it fits
// the buffer, and NaN counts as error 0. Every text ends in two blanks.
TEST(TableValueText, ReadingsAndErrorPoints)
{
    struct Case {
        double value;
        bool oneDecimal;
        const char* text;
        bool error;
    } cases[] = {
        {23.5, true, "23.5  ", false},      {9999.9, true, "9999.9  ", false},   {45.25001, true, "45.3  ", false},
        {850.00001, false, "850  ", false}, {-5.04, true, "-5.0  ", false},      {10000.0, true, "E00  ", true},
        {10005.00001, true, "E05  ", true}, {10005.00001, false, "E05  ", true}, {10123.0, false, "E123  ", true},
        {1e300, true, "E999999  ", true},   {NAN, true, "E00  ", true},
    };
    for (const Case& c : cases) {
        char out[kTabSlotChars];
        EXPECT_EQ(formatTableValue(c.value, c.oneDecimal, out), c.error) << c.value;
        EXPECT_STREQ(out, c.text) << c.value;
    }
}

using TableView = RecordSetTest;

TEST_F(TableView, NoSetGivesEmptySelectorAndFiveRowsAndKeepsHeading)
{
    // A marker text, to show that the heading is left alone when there is no set to take a unit
    // from.
    rt::SetTableColumnHeading(hMainPanel, MAINPANEL_TABLE, 4, "kept");
    for (int which : {0, 1, 2}) {
        update_table(which);
        EXPECT_EQ(selectorItems(), 0);
        EXPECT_EQ(rows(), 5);
        EXPECT_EQ(cell(1, 1), "");
        EXPECT_EQ(heading(), "kept");
    }
    EXPECT_EQ(rt::GetNumTableColumns(hMainPanel, MAINPANEL_TABLE), 6);
}

// A request for 0 or 1 falls back to the other set when the one asked for holds no data, while 2
// fills the selector but selects nothing. The table has one row per point but at least five, so 7
// points give 7 rows and 3 points give 5.
TEST_F(TableView, SelectorRules)
{
    // Set 0 has 7 points, set 1 has 3: the row count tells which set is shown.
    struct Case {
        bool first, second;
        int which;
        int items;
        int shown; // selected value, -1 for none
        int rows;
    } cases[] = {
        {true, true, 0, 2, 0, 7},  {true, true, 1, 2, 1, 5},  {true, true, 2, 2, -1, 5},  {false, true, 0, 1, 1, 5},
        {true, false, 1, 1, 0, 7}, {true, false, 0, 1, 0, 7}, {false, true, 2, 1, -1, 5},
    };
    for (const Case& c : cases) {
        fillSet(0, std::vector<Point>(7, {20, 500, 40}), 0, 60);
        fillSet(1, std::vector<Point>(3, {20, 500, 40}), 0, 60);
        // Set after the fills, because fillSet itself marks a set as holding data.
        fileFirst = c.first;
        fileSecond = c.second;
        rt::SetCtrlText(hMainPanel, MAINPANEL_NAME_0, "/data/first.txt");
        rt::SetCtrlText(hMainPanel, MAINPANEL_NAME_1, "/data/second.txt");
        update_table(c.which);
        SCOPED_TRACE(::testing::Message() << c.first << c.second << " which " << c.which);
        EXPECT_EQ(selectorItems(), c.items);
        EXPECT_EQ(selectedValue(), c.shown);
        EXPECT_EQ(rows(), c.rows);
        // Five rows also stand for an empty table, so the blank fourth row confirms that nothing
        // of the seven points of set 0 is left behind the three of set 1.
        if (c.shown == 1) {
            EXPECT_EQ(cell(1, 4), "");
        }
        // Set 1 comes last in the list when it is there, and each entry is labelled with the text
        // of that set's name field.
        const int last = c.items - 1;
        EXPECT_EQ(rt::GetListItemLabel(hMainPanel, MAINPANEL_SELECTOR, last),
                  c.second ? "/data/second.txt" : "/data/first.txt");
    }
}

TEST_F(TableView, CellTextsAndRedErrorCells)
{
    const unsigned int start = clockOf("2024-01-31", "14:25:30");
    // A point is given as temperature, CO2, humidity, but the table shows humidity in column 5 and
    // CO2 in column 6, so 850.00001 is expected in the last column. At 90 s per point the times
    // are 14:25:30, 14:27:00 and 14:28:30. The unit is taken in lower case too.
    fillSet(0, {{23.5, 850.00001, 45.25001}, {10000.0, 10005.00001, 9999.9}, {-3.0, 412, 10012.0}}, start, 90, "TLV001",
            'f');
    update_table(0);
    ASSERT_EQ(rows(), 5);
    EXPECT_EQ(heading(), "Temp.(F)");
    const char* expect[3][6] = {
        {"1  ", "2024-01-31", "14:25:30", "23.5  ", "45.3  ", "850  "},
        {"2  ", "2024-01-31", "14:27:00", "E00  ", "9999.9  ", "E05  "},
        {"3  ", "2024-01-31", "14:28:30", "-3.0  ", "E12  ", "412  "},
    };
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 6; ++c)
            EXPECT_EQ(cell(c + 1, r + 1), expect[r][c]) << "row " << r + 1 << " column " << c + 1;
    for (int r = 1; r <= 5; ++r)
        for (int c = 1; c <= 6; ++c) {
            // These are the three values from 10000 upwards: 10000 and 10005.00001 in the second
            // point and the humidity of 10012 in the third. The loop also covers the two blank
            // rows, which must stay uncoloured.
            const bool red = (r == 2 && (c == 4 || c == 6)) || (r == 3 && c == 5);
            EXPECT_EQ(cellColor(c, r), red ? 0xFF0000 : -1) << "row " << r << " column " << c;
        }
    EXPECT_EQ(cell(1, 4), "");
    EXPECT_EQ(cell(6, 5), "");

    // Set 1 shown afterwards keeps nothing of set 0's colours; its unit gives
    // the Celsius heading. A set flagged but empty gives its entry and 5 rows.
    fillSet(1, {{21.0, 600, 40}, {21.5, 610, 41}}, start, 60, "B", 'C');
    update_table(1);
    EXPECT_EQ(heading(), "Temp.(C)");
    for (int r = 1; r <= 5; ++r)
        for (int c = 1; c <= 6; ++c)
            EXPECT_EQ(cellColor(c, r), -1);
    // This cell was red while set 0 was shown; now it holds an ordinary reading.
    EXPECT_EQ(cell(4, 2), "21.5  ");
    fillSet(1, {}, start, 60, "B", 'F');
    update_table(1);
    EXPECT_EQ(selectedValue(), 1);
    EXPECT_EQ(heading(), "Temp.(F)");
    EXPECT_EQ(rows(), 5);
    EXPECT_EQ(cell(1, 1), "");
}

TEST_F(TableView, FullSetFillsEveryRow)
{
    std::vector<Point> pts(kMaxPoints);
    // Every 20th point is error 3, starting with index 0; the others run from 20.0 to 20.9. The
    // last error is at index 5320, which is row 5321.
    for (int k = 0; k < kMaxPoints; ++k)
        pts[k] = {k % 20 == 0 ? 10003.0 : 20.0 + k % 10 / 10.0, 400.0 + k % 600, 50.0};
    fillSet(0, pts, clockOf("2024-02-28", "23:59:00"), 60);
    update_table(0);
    ASSERT_EQ(rows(), kMaxPoints);
    EXPECT_EQ(cell(1, kMaxPoints), "5333  ");
    // Two minutes after 23:59:00 on 28 February of a leap year, so both the day and the time roll
    // over.
    EXPECT_EQ(cell(2, 3), "2024-02-29");
    EXPECT_EQ(cell(3, 3), "00:01:00");
    EXPECT_EQ(cell(4, 5321), "E03  ");
    EXPECT_EQ(cellColor(4, 5321), 0xFF0000);
    EXPECT_EQ(cellColor(4, 5322), -1);
}

TEST_F(TableView, SelectorChoiceShowsThatSetOnCommitOnly)
{
    fillSet(0, std::vector<Point>(7, {20, 500, 40}), 0, 60);
    fillSet(1, std::vector<Point>(3, {20, 500, 40}), 0, 60);
    update_table(0);
    ASSERT_EQ(rows(), 7);

    // The user's choice goes through the list's own signal to the handler.
    auto* list = qobject_cast<QListWidget*>(rt::ctrlWidget(hMainPanel, MAINPANEL_SELECTOR));
    ASSERT_NE(list, nullptr);
    // Changing the row emits the widget's signal, and the table follows without a call to
    // update_table here.
    list->setCurrentRow(1);
    EXPECT_EQ(rows(), 5);
    EXPECT_EQ(selectedValue(), 1);

    // Other events and an empty selector change nothing.
    rt::SetCtrlIndex(hMainPanel, MAINPANEL_SELECTOR, 0);
    // Moving the selection from code leaves the table on set 1, and so does a value-changed event;
    // only the commit below reads the selection and shows set 0.
    EXPECT_EQ(tableSelectCallBack(hMainPanel, MAINPANEL_SELECTOR, rt::EVENT_VAL_CHANGED, nullptr, 0, 0), 0);
    EXPECT_EQ(rows(), 5);
    EXPECT_EQ(tableSelectCallBack(hMainPanel, MAINPANEL_SELECTOR, rt::EVENT_COMMIT, nullptr, 0, 0), 0);
    EXPECT_EQ(rows(), 7);
    // With the entries gone no set is selected, so the commit has to leave the seven rows
    // standing.
    rt::DeleteListItems(hMainPanel, MAINPANEL_SELECTOR);
    tableSelectCallBack(hMainPanel, MAINPANEL_SELECTOR, rt::EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_EQ(rows(), 7);
}

TEST_F(TableView, RangeWriteCutsLongTextsAndSkipsMissingRows)
{
    // No set holds data, which leaves five blank rows to write into.
    update_table(2);
    const char* texts[] = {"a", "0123456789abcdefghij", nullptr, "x", "y", "beyond"};
    // Writes six texts down column 2 from row 1. The null entry leaves its cell blank, and the
    // sixth text has no row to go to and must be dropped without adding one.
    rt::SetTableCellRangeVals(hMainPanel, MAINPANEL_TABLE, 2, 1, 6, texts);
    EXPECT_EQ(cell(2, 1), "a");
    EXPECT_EQ(cell(2, 2), std::string("0123456789abcdefghij").substr(0, rt::kTableCellChars));
    EXPECT_EQ(cell(2, 3), "");
    EXPECT_EQ(cell(2, 5), "y");
    EXPECT_EQ(rows(), 5);
}

} // namespace
