// Ctrl+C in the record table: whole rows as tab-separated text with the
// headings, ready to paste into a spreadsheet.
#include <QApplication>
#include <QClipboard>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QTableView>
#include <algorithm>
#include <gtest/gtest.h>

#include "frame/refresh.h"
#include "rt/table.h"
#include "test_files_fixture.h"

namespace {

class TableCopy : public RecordSetTest {
protected:
    static QTableView* view() { return qobject_cast<QTableView*>(rt::ctrlWidget(hMainPanel, MAINPANEL_TABLE)); }
    static void pressCtrlC()
    {
        QKeyEvent over(QEvent::ShortcutOverride, Qt::Key_C, Qt::ControlModifier);
        QApplication::sendEvent(view(), &over);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
        QApplication::sendEvent(view(), &press);
    }
    static std::string clipboard() { return QGuiApplication::clipboard()->text().toStdString(); }
};

TEST_F(TableCopy, CtrlCCopiesSelectedRowsOrAllWithHeadings)
{
    fillSet(0, {{23.5, 850, 45.2}, {10005.00001, 851.4, 45.25001}, {-2.5, 10012.0, 50.0}},
            clockOf("2024-01-31", "14:25:30"), 90, "TLV001", 'F');
    showRecordSets(0, 0);
    ASSERT_NE(view(), nullptr);
    view()->setCurrentIndex(view()->model()->index(0, 3)); // what the view alone would copy: one cell
    view()->clearSelection();
    QGuiApplication::clipboard()->clear();

    const std::string heading = "No.\tDate\tTime\tTemp.(F)\tRH(%)\tCO2(ppm)\n";
    const std::string rows[] = {
        "1\t2024-01-31\t14:25:30\t23.5\t45.2\t850\n",
        "2\t2024-01-31\t14:27:00\tE05\t45.3\t851\n",
        "3\t2024-01-31\t14:28:30\t-2.5\t50.0\tE12\n",
    };
    // Nothing selected: every row that holds a point (the table pads to 5).
    pressCtrlC();
    EXPECT_EQ(clipboard(), heading + rows[0] + rows[1] + rows[2]);

    // Rows 3 and 2 selected, in that order: copied in the table's order.
    QItemSelectionModel* sel = view()->selectionModel();
    sel->select(view()->model()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    sel->select(view()->model()->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    pressCtrlC();
    EXPECT_EQ(clipboard(), heading + rows[1] + rows[2]);
    EXPECT_EQ(rt::GetTableRowsText(hMainPanel, MAINPANEL_TABLE), heading + rows[1] + rows[2]);
}

TEST_F(TableCopy, EmptyTableCopiesTheHeadingsAlone)
{
    showRecordSets(-1, 2);
    EXPECT_EQ(rt::CopyTableRows(hMainPanel, MAINPANEL_TABLE), 0);
    const std::string text = clipboard();
    EXPECT_EQ(text.rfind("No.\tDate\tTime\tTemp.(", 0), 0u) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text; // the five empty rows are left out
}

} // namespace
