#include "report/school.h"

namespace report {

double schoolMeanLimit(ReportSettings::Ventilation ventilation)
{
    return ventilation == ReportSettings::Ventilation::Mechanical ? 1000 : 1500;
}

bool schoolMeanMet(const DayFigures& day, ReportSettings::Ventilation ventilation)
{
    const auto& mean = day.channel[kCo2].mean;
    return mean && *mean < schoolMeanLimit(ventilation);
}

bool schoolPeakMet(const DayFigures& day)
{
    return day.channel[kCo2].valid > 0 && day.longestPeakSeconds <= kSchoolPeakSeconds;
}

SchoolFigures schoolFiguresOf(const Report& r)
{
    SchoolFigures s;
    s.meanLimitPpm = schoolMeanLimit(r.settings.ventilation);
    for (const DayFigures& d : r.days) {
        if (d.channel[kCo2].valid == 0)
            continue;
        ++s.days;
        const bool mean = schoolMeanMet(d, r.settings.ventilation);
        const bool peak = schoolPeakMet(d);
        s.meanMet += mean ? 1 : 0;
        s.peakMet += peak ? 1 : 0;
        s.bothMet += mean && peak ? 1 : 0;
    }
    return s;
}

} // namespace report
