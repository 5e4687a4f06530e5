#include "app/flags.h"

unsigned char fileFirst = 0;
unsigned char fileSecond = 0;
unsigned char file1Saved = 1;
unsigned char loggerConnected = 0;
unsigned char loggerDownloaded = 0;
unsigned char downloadCmd = 0;
unsigned char scanCOMPort = 0;
unsigned char COMPortOpened = 0;
unsigned char updateCursorText = 0;
