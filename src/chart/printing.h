// Printing the main panel with the chart.
#pragma once

void PrintGraph(int menuBar, int menuItem, void* callbackData, int panel);
// Chart > Print chart...: the chart alone on a page, landscape, under a
// header that names the logger, the data's range, the file and the date,
// through the print preview.
void PrintChartCallBack(int menuBar, int menuItem, void* callbackData, int panel);

extern char warn9[100];
extern char warn20[100];
