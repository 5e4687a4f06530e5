// What the logger program calls of the window of the archive's loggers, in
// plain C++ types (the program knows nothing of Qt).
#pragma once

#include <string>

namespace loggers {

// Opens the window of the loggers in the archive that the Database setting
// names, beside the program's window; it closes and frees itself, and works
// through an archive worker of its own, so that the program never waits on
// the database. Empty when it opened, else why not (an unusable setting).
std::string openLoggersWindow(const std::string& setting);

} // namespace loggers
