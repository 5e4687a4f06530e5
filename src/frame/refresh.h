// The one road from the record store to the screen. The link, the exchange,
// the record file and the chart commands change the store and then ask for it
// to be shown here; they never call the chart or the table themselves. The
// views live above this floor, so start-up installs what these calls run
// (setRefreshHandlers); until then they do nothing, as nothing is on screen.
#pragma once

struct RefreshHandlers {
    void (*showRecordSets)(int set, int table) = nullptr;
    void (*describeRecordSet)(int set) = nullptr;
    void (*clearAllRecordSets)() = nullptr;
};

// Installs the views' side of the road; start-up calls it once.
void setRefreshHandlers(const RefreshHandlers& handlers);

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
