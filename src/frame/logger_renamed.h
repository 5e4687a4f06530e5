// A logger that took a new ID on the program's own Set ID. The archive keeps
// a logger's history across its IDs and must hear of the change with its
// time; it lives above this floor, so start-up installs the handler. Until
// then, and in runs without a window, a rename calls nothing.
#pragma once

using LoggerRenamedHandler = void (*)(const char* oldId, const char* newId);

// Installs the handler, or none with nullptr.
void setLoggerRenamedHandler(LoggerRenamedHandler handler);

// Called when the logger answered Set ID with its new ID. The old ID is the
// one the logger gave before (empty when the program does not know it).
void loggerRenamed(const char* oldId, const char* newId);
