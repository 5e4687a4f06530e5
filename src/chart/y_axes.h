// The CO2 scale beside the chart, kept in step with the chart's right axis,
// the axis date label, and the chart's events.
#pragma once

void update_yAxis(unsigned char direction);
int mDataChartCallBack(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int mDataChart_2CallBack(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int cCursorCallBack(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
