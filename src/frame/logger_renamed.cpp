#include "frame/logger_renamed.h"

namespace {
LoggerRenamedHandler g_handler = nullptr;
}

void setLoggerRenamedHandler(LoggerRenamedHandler handler) { g_handler = handler; }

void loggerRenamed(const char* oldId, const char* newId)
{
    if (g_handler)
        g_handler(oldId, newId);
}
