// The report's settings of this run: the defaults until the settings file
// is read; the report window and the range choice change them, and the
// program keeps them in [Report] when it ends.
#pragma once

#include "report/settings.h"

namespace report {

ReportSettings& programSettings();

} // namespace report
