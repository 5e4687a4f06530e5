// Table and list controls on their own: columns from the panel file, a column
// filled from an array of texts, cells that do not exist left out, and the
// integer values of list items.
#include <QAbstractItemModel>
#include <QTableView>
#include <gtest/gtest.h>

#include "mini_panel.h"
#include "rt/panel.h"
#include "rt/table.h"

namespace {

TEST(TableModelTest, AColumnIsFilledFromTextsAndCellsOutsideTheRowsAreLeftOut)
{
    const int panel = mini::panel();
    ASSERT_GT(panel, 0);
    using mini::TABLE;
    ASSERT_EQ(rt::GetNumTableColumns(panel, TABLE), 3);
    EXPECT_EQ(rt::GetTableColumnHeading(panel, TABLE, 2), "Name");

    rt::DeleteTableRows(panel, TABLE);
    rt::InsertTableRows(panel, TABLE, 3);
    const char* const names[] = {"one", "a text longer than a cell", "three", "four"};
    rt::SetTableCellRangeVals(panel, TABLE, 2, 1, 4, names); // the fourth row does not exist
    EXPECT_EQ(rt::GetNumTableRows(panel, TABLE), 3);
    EXPECT_EQ(rt::GetTableCellVal(panel, TABLE, 2, 1), "one");
    EXPECT_EQ(rt::GetTableCellVal(panel, TABLE, 2, 2),
              std::string("a text longer than a cell").substr(0, rt::kTableCellChars));
    EXPECT_EQ(rt::GetTableCellVal(panel, TABLE, 2, 3), "three");
    EXPECT_EQ(rt::GetTableCellVal(panel, TABLE, 1, 3), "");

    // The view shows what the model holds.
    auto* view = qobject_cast<QTableView*>(rt::ctrlWidget(panel, TABLE));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->model()->data(view->model()->index(2, 1)).toString().toStdString(), "three");

    EXPECT_EQ(rt::GetTableCellBgColor(panel, TABLE, 3, 2), -1);
    rt::SetTableCellBgColor(panel, TABLE, 3, 2, 0xFF0000);
    EXPECT_EQ(rt::GetTableCellBgColor(panel, TABLE, 3, 2), 0xFF0000);

    const char* const more[] = {"x"};
    rt::SetTableCellRangeVals(panel, TABLE, 1, 0, 1, more); // row 0 does not exist either
    EXPECT_EQ(rt::GetTableCellVal(panel, TABLE, 1, 1), "");

    rt::DeleteTableRows(panel, TABLE);
    EXPECT_EQ(rt::GetNumTableRows(panel, TABLE), 0);
}

TEST(TableModelTest, ListItemsCarryIntegerValues)
{
    const int panel = mini::panel();
    ASSERT_GT(panel, 0);
    using mini::LIST;
    rt::DeleteListItems(panel, LIST);
    rt::InsertListItem(panel, LIST, "Set 1", 0);
    rt::InsertListItem(panel, LIST, "Set 2", 1);
    EXPECT_EQ(rt::GetNumListItems(panel, LIST), 2);
    EXPECT_EQ(rt::GetIndexFromValue(panel, LIST, 1), 1);
    EXPECT_EQ(rt::GetIndexFromValue(panel, LIST, 5), -1);
    EXPECT_EQ(rt::GetCtrlIndex(panel, LIST), -1);
    rt::SetCtrlIndex(panel, LIST, 1);
    EXPECT_EQ(rt::GetCtrlIndex(panel, LIST), 1);
    EXPECT_EQ(rt::GetListItemLabel(panel, LIST, 1), "Set 2");
    EXPECT_EQ(rt::GetListItemValue(panel, LIST, 0), 0);
}

} // namespace
