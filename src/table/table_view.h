// The record table and its record-set selector.
#pragma once

void update_table(int which);
int tableSelectCallBack(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
