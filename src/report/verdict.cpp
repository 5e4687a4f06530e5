#include "report/verdict.h"

#include <cstdio>

#include "report/school.h"

namespace report {

namespace {

// Category II, EN 16798-1's normal level of expectation, met for 95 % of the
// occupied time and at most 1 % of it above 2000 ppm (the federal
// environment agency's "unacceptable"): good. Category III not met, or more
// than 5 % above 2000 ppm: poor.
constexpr int kGoodCategory = 1;
constexpr int kPoorWorseThan = 2;
constexpr double kGoodAbove2000 = 0.01;
constexpr double kPoorAbove2000 = 0.05;

std::string percent(double share)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %%", share * 100.0);
    return text;
}

std::string meaningOf(Verdict::Level level)
{
    switch (level) {
    case Verdict::Good: return "The air was fresh enough for the room's use for nearly all of the occupied time.";
    case Verdict::Attention:
        return "The air was stale for part of the occupied time: people in the room may have felt tired and found "
               "it harder to concentrate then.";
    case Verdict::Poor:
        return "The air was stale for much of the occupied time: too little outdoor air reached the room for the "
               "people in it.";
    case Verdict::None: break;
    }
    return "There is no valid CO2 reading in the occupied hours to judge the room by.";
}

std::string adviceOf(Verdict::Level level, bool mechanical)
{
    switch (level) {
    case Verdict::Good:
        return mechanical ? "Keep the ventilation running as it does now." : "Keep airing the room as it is aired now.";
    case Verdict::Attention:
        return mechanical ? "Check that the mechanical ventilation runs at its design rate during all occupied hours "
                            "and starts before people arrive."
                          : "Air the room fully (windows wide open) at every break, and for a few minutes during "
                            "long lessons or meetings.";
    case Verdict::Poor:
        return mechanical ? "Have the mechanical ventilation checked: it must run during all occupied hours and "
                            "supply the outdoor air the room's design asks for."
                          : "Air the room fully at every break and during use, or have fewer people in it at once; if "
                            "that is not enough, have its ventilation assessed.";
    case Verdict::None: break;
    }
    return "Check the logger's CO2 sensor and record the room again.";
}

} // namespace

bool dayGood(const DayFigures& d, const ReportSettings& settings)
{
    const std::int64_t valid =
        d.categorySeconds[0] + d.categorySeconds[1] + d.categorySeconds[2] + d.categorySeconds[3];
    if (!d.met95 || *d.met95 > kGoodCategory ||
        static_cast<double>(d.peakSeconds) > kGoodAbove2000 * static_cast<double>(valid))
        return false;
    return settings.profile != ReportSettings::Profile::School ||
           (schoolMeanMet(d, settings.ventilation) && schoolPeakMet(d));
}

std::string verdictRuleText(bool school)
{
    std::string text = "Good: EN 16798-1 category II or better met for 95 % of the occupied time and at most 1 % of "
                       "it above 2000 ppm. Poor: category III not met for 95 % of the time, or more than 5 % of it "
                       "above 2000 ppm. Needs attention: everything between.";
    if (school)
        text += " For a school, a day that fails the school guidance makes good at most needs attention, and more "
                "than half of the days failing it make the verdict poor.";
    return text;
}

const char* verdictKey(Verdict::Level level)
{
    static const char* const keys[] = {"", "good", "attention", "poor"};
    return keys[level];
}

const char* verdictTitle(Verdict::Level level)
{
    static const char* const titles[] = {"No verdict", "Good", "Needs attention", "Poor"};
    return titles[level];
}

Verdict verdictOf(const Report& r)
{
    Verdict v;
    const bool mechanical = r.settings.ventilation == ReportSettings::Ventilation::Mechanical;
    if (r.en16798.met95 && r.uba.above2000) {
        const int met = *r.en16798.met95;
        const double above = *r.uba.above2000;
        v.level = met > kPoorWorseThan || above > kPoorAbove2000    ? Verdict::Poor
                  : met <= kGoodCategory && above <= kGoodAbove2000 ? Verdict::Good
                                                                    : Verdict::Attention;
        v.reason = std::string("category ") + categoryName(met) + " met for 95 % of the occupied time; " +
                   percent(above) + " of it above 2000 ppm";
        const SchoolFigures school = schoolFiguresOf(r);
        if (r.settings.profile == ReportSettings::Profile::School && school.days > 0) {
            const long failing = school.days - school.bothMet;
            if (2 * failing > school.days)
                v.level = Verdict::Poor;
            else if (failing > 0 && v.level == Verdict::Good)
                v.level = Verdict::Attention;
            v.reason += "; " + std::to_string(failing) + " of " + std::to_string(school.days) +
                        (school.days == 1 ? " day" : " days") + " fail the school guidance";
        }
    } else {
        v.reason = "no valid CO2 reading in the occupied hours";
    }
    v.meaning = meaningOf(v.level);
    v.advice = adviceOf(v.level, mechanical);
    return v;
}

} // namespace report
