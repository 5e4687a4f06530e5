#include "frame/download_done.h"

namespace {
DownloadDoneHandler g_handler = nullptr;
}

void setDownloadDoneHandler(DownloadDoneHandler handler) { g_handler = handler; }

void downloadDone()
{
    if (g_handler)
        g_handler();
}
