#include "frame/flags.h"

unsigned char file1Saved = 1;
unsigned char loggerConnected = 0;
unsigned char loggerDownloaded = 0;
unsigned char downloadCmd = 0;
unsigned char scanCOMPort = 0;
unsigned char COMPortOpened = 0;
unsigned char updateCursorText = 0;

void resetFlags()
{
    file1Saved = 1;
    loggerConnected = 0;
    loggerDownloaded = 0;
    downloadCmd = 0;
    scanCOMPort = 0;
    COMPortOpened = 0;
    updateCursorText = 0;
}
