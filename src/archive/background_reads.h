// Reads of the archive for the window, in plain C++ types: the loggers and a
// logger's readings come from a worker thread of their own (archive/worker.h),
// so that the window never waits for a database, however long the range.
// Each answer is handed to its callback on the thread that asked.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "archive/result.h"
#include "archive/types.h"

namespace archive {

using LoggersRead = std::function<void(Result<std::vector<LoggerInfo>>)>;
using ReadingsRead = std::function<void(Result<std::vector<StoredPoint>>)>;

// Asks for the loggers, or for readings, of the archive named by `setting`
// (the Database value) and returns at once. A setting that cannot be used
// is the answer at once, before the call returns. The worker is made at the
// first read and kept for the next ones of the same archive.
void listLoggersInBackground(const std::string& setting, LoggersRead done);
void readReadingsInBackground(const std::string& setting, ReadingQuery query, ReadingsRead done);

// Reads asked for and not yet answered.
int backgroundReadsPending();

// Ends the worker after the reads already asked for; their answers are not
// delivered.
void stopBackgroundReads();

} // namespace archive
