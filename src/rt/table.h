// Table and list controls.
//
// A table is a grid of text cells behind a view of the panel file, filled one
// column at a time from an array of texts: the texts are copied into fixed
// slots kept by the table's model, so a column of thousands of cells costs one
// call and no object per cell. Rows and columns are numbered from 1. Column
// count, headings and widths come from the panel file (properties
// "columnHeadings", separated by ';', and "columnWidths") when present. With
// "columnSamples" (the widest text of each column, separated by ';') the
// columns fit their headings and samples in the table's font, the last
// column grows with the table, and the table never gets narrower than its
// columns.
//
// A list holds labelled items that each carry an integer value. Changing a
// list from the program never calls its handler: only the user's choice does.
#pragma once

#include <string>

namespace rt {

// Longest text a table cell keeps; longer texts are cut.
constexpr int kTableCellChars = 15;

enum class CellAlign { Left, Center, Right };

// Tables.
int GetNumTableRows(int panel, int ctrl);
int GetNumTableColumns(int panel, int ctrl);
void DeleteTableRows(int panel, int ctrl);            // all rows
void InsertTableRows(int panel, int ctrl, int count); // appends empty rows
void SetTableColumnHeading(int panel, int ctrl, int column, const std::string& text);
std::string GetTableColumnHeading(int panel, int ctrl, int column);
void SetTableColumnAlign(int panel, int ctrl, int column, CellAlign align);
// Writes texts[0..count-1] into rows firstRow..firstRow+count-1 of a column;
// rows that do not exist are left out.
void SetTableCellRangeVals(int panel, int ctrl, int column, int firstRow, int count, const char* const* texts);
std::string GetTableCellVal(int panel, int ctrl, int column, int row);
// Background colour of one cell (0xRRGGBB); -1 from the getter when the cell
// has the table's own background.
void SetTableCellBgColor(int panel, int ctrl, int column, int row, int rgb);
int GetTableCellBgColor(int panel, int ctrl, int column, int row);

// Copying rows for a spreadsheet. The text is tab-separated with a heading
// row, one line per row, each line ended by LF: the selected rows, or every
// row when none is selected; rows without any text are left out and cells
// are trimmed of the blanks that align them on the screen. Ctrl+C in a table
// puts this text on the clipboard (CopyTableRows does the same).
std::string GetTableRowsText(int panel, int ctrl);
// Returns the number of rows copied, not counting the heading.
int CopyTableRows(int panel, int ctrl);

// Lists with integer values.
void DeleteListItems(int panel, int ctrl);                                     // all items
void InsertListItem(int panel, int ctrl, const std::string& label, int value); // appends
int GetNumListItems(int panel, int ctrl);
int GetIndexFromValue(int panel, int ctrl, int value); // -1 when no item has it
void SetCtrlIndex(int panel, int ctrl, int index);     // -1 selects nothing
int GetCtrlIndex(int panel, int ctrl);                 // -1 when nothing is selected
std::string GetListItemLabel(int panel, int ctrl, int index);
int GetListItemValue(int panel, int ctrl, int index);

} // namespace rt
