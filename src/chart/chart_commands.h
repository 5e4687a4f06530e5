// Commands on the chart as a whole: x axis mode, Redraw, Clear, zoom style.
#pragma once

int xAxisTimeRecordsCallBack(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int cRedrawCallBack(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
void mRedrawCallBack(int menuBar, int menuItem, void* callbackData, int panel);
int cClearCallBack(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
void zoomStyleCallBack(int menuBar, int menuItem, void* callbackData, int panel);
// Chart > Compare sets by elapsed time: checks or unchecks the item and
// draws the chart again from the whole data.
void elapsedTimeCallBack(int menuBar, int menuItem, void* callbackData, int panel);
