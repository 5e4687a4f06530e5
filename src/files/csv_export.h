// The CSV export commands of the File menu: one per record set, dimmed while
// the set holds no points. The format is files/csv_format.h.
#pragma once

void ExportCsvCallBack(int menuBar, int menuItem, void* callbackData, int panel);

// Dims the export item of each set that holds no points; run after every
// change of the record sets.
void updateExportMenus();
