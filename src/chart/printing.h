// Printing the main panel with the chart.
#pragma once

void PrintGraph(int menuBar, int menuItem, void* callbackData, int panel);

extern char warn9[100];
extern char warn20[100];
