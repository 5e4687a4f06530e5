#include "report/program_settings.h"

namespace report {

ReportSettings& programSettings()
{
    static ReportSettings settings;
    return settings;
}

} // namespace report
