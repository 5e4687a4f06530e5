// The one road from the record store to the screen. The link, the exchange
// and the record file change the store and then ask for it to be shown here;
// they never call the chart or the table themselves.
#pragma once

// Shows the record sets after set `set` changed: its name and summary (set 0
// or 1; any other value leaves both summaries as they are), the display
// ranges, the CO2 map, the chart, and the table on record set `table` (0 or
// 1; any other value an empty table).
void showRecordSets(int set, int table);

// The name and summary of one set alone, while its points still arrive.
void describeRecordSet(int set);

// Both record sets empty, nothing connected, nothing waiting to be saved,
// and the chart and table drawn empty: the data state after start-up.
void clearAllRecordSets();

// The views that follow the timer: the cursor readout (0 when the cursor
// sits on a plot that is none of the six traces) and the name tips.
int showCursorReadout();
void showNameTips();
