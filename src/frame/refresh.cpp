#include "frame/refresh.h"

namespace {
RefreshHandlers g_handlers;
} // namespace

void setRefreshHandlers(const RefreshHandlers& handlers) { g_handlers = handlers; }

void showRecordSets(int set, int table)
{
    if (g_handlers.showRecordSets)
        g_handlers.showRecordSets(set, table);
}

void describeRecordSet(int set)
{
    if (g_handlers.describeRecordSet)
        g_handlers.describeRecordSet(set);
}

void clearAllRecordSets()
{
    if (g_handlers.clearAllRecordSets)
        g_handlers.clearAllRecordSets();
}
