// The record table and its record-set selector.
#pragma once

// Text slots the table is filled from, reused on every refresh: one column's
// texts are formatted into them and handed over in one call.
constexpr int kTabSlots = 16000;
constexpr int kTabSlotChars = 12;
extern char tabDate[kTabSlots][kTabSlotChars];
extern char tabTime[kTabSlots][kTabSlotChars];
extern char tabValue[kTabSlots][kTabSlotChars];
extern const char* pDate[kTabSlots];
extern const char* pTime[kTabSlots];
extern const char* pValue[kTabSlots];

// Rebuilds the selector and the table: 0 or 1 shows that record set (the
// other one when it holds no data), any other value an empty table.
void update_table(int which);
int tableSelectCallBack(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

// The text of one reading as the table shows it: one decimal or none, two
// blanks after it; an error point (10000 or more) as E and its code. Returns
// true for an error point. out holds kTabSlotChars characters.
bool formatTableValue(double value, bool oneDecimal, char* out);
