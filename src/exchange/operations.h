// The user commands that start or stop an exchange with the logger.
#pragma once

void AutoConnectCallBack(int menuBar, int menuItem, void* callbackData, int panel);
int dataloggerInfoCallBack(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int cDownloadCallBack(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// Logger > Info and Logger > Download: the main panel's buttons from the menu.
void InfoMenuCallBack(int menuBar, int menuItem, void* callbackData, int panel);
void DownloadMenuCallBack(int menuBar, int menuItem, void* callbackData, int panel);
int QuitDownloadCallBack(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
