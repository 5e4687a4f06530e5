// What a ventilation report is computed with: the CO2 limits, the outdoor
// level of EN 16798-1, the comfort bands and the occupied hours; and the
// text forms they take in the settings file and on the command line.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "records/limits.h"
#include "report/closed_days.h"
#include "report/parsed.h"

namespace report {

// The weekly calendar of the hours a room is in use. Rules are at whole
// minutes; an hour runs from its start up to, not including, its end.
class OccupiedHours {
public:
    static constexpr int kMinutesPerWeek = 7 * 24 * 60;

    // Monday to Friday 08:00 to 16:00.
    static OccupiedHours workingDays();
    // Every hour of the week.
    static OccupiedHours allHours();
    // The text form, rules separated by ';':
    //   "Mon-Fri 08:00-16:00; Sat 09:00-12:00"   "Mon,Wed 07:30-13:00"   "all"
    // Days are Mon Tue Wed Thu Fri Sat Sun (any case), alone, as a range
    // (Fri-Mon wraps over the weekend) or a comma list of both; times are
    // HH:MM from 00:00 to 24:00 with the start before the end (a night shift
    // is two rules). "all" alone means every hour.
    static Parsed<OccupiedHours> parse(const std::string& text);

    // The normal text form of the calendar ("all" for every hour).
    const std::string& text() const { return text_; }
    bool isAllHours() const { return minutes_.all(); }
    bool containsMinute(int minuteOfWeek) const { return minutes_.test(static_cast<std::size_t>(minuteOfWeek)); }
    // Whether a logger clock value falls in the occupied hours.
    bool contains(std::uint32_t clock) const;
    // Occupied seconds inside [from, to) of logger clock values.
    std::int64_t occupiedSeconds(std::int64_t from, std::int64_t to) const;
    // The occupied spans of a weekday (0 Monday) in seconds of the day, in
    // order and merged.
    const std::vector<std::pair<int, int>>& spans(int weekday) const
    {
        return spans_[static_cast<std::size_t>(weekday)];
    }

private:
    void markFromMinutes();

    std::bitset<kMinutesPerWeek> minutes_;
    // Per weekday (Monday first) the occupied spans in seconds of the day,
    // merged and in order.
    std::array<std::vector<std::pair<int, int>>, 7> spans_;
    std::string text_;
};

using ::Band;

// The CO2 limits and the comfort bands are the program's one setting of
// them (records/limits.h), which the History window reads too; the rest is
// the report's own.
struct ReportSettings : ReadingLimits {
    // The outdoor level EN 16798-1 measures the indoor CO2 against.
    double outdoorPpm = 400;
    OccupiedHours occupied = OccupiedHours::workingDays();
    // Days left out of the occupied time (holidays, breaks).
    ClosedDays closed;
    // What the verdict and the advice are judged against: any room, or a
    // classroom with the school guidance's daily figures.
    enum class Profile { General, School } profile = Profile::General;
    // How the room is ventilated: the school guidance's daily mean differs,
    // and so does the advice.
    enum class Ventilation { Natural, Mechanical } ventilation = Ventilation::Natural;
    // The daily table of a long range: only the days that fail, or all.
    bool allDays = false;
    // What is known of the room for its ventilation page: its volume in m³
    // (0: not known), which turns the air change rate into an outdoor air
    // flow, and the persons it is designed for (0: not known), who count in
    // the outdoor air per person during the occupied hours.
    double roomVolumeM3 = 0;
    int designOccupancy = 0;
};

// Occupied at a clock value: in the weekly calendar and not on a closed day.
bool occupiedAt(const ReportSettings& settings, std::uint32_t clock);
// Occupied seconds inside [from, to) with the closed days left out.
std::int64_t openSeconds(const ReportSettings& settings, std::int64_t from, std::int64_t to);
// Occupied seconds of the weekly calendar inside [from, to) that fall on
// closed days.
std::int64_t closedSeconds(const ReportSettings& settings, std::int64_t from, std::int64_t to);

// "general" or "school"; "natural" or "mechanical" (any case).
Parsed<ReportSettings::Profile> parseProfile(const std::string& text);
Parsed<ReportSettings::Ventilation> parseVentilation(const std::string& text);
std::string profileText(ReportSettings::Profile profile);
std::string ventilationText(ReportSettings::Ventilation ventilation);

// The CO2 limits by the program's one rule (parseCo2Limits of
// records/limits.h), the reason starting "CO2 limits: ".
Parsed<std::vector<double>> parseLimits(const std::string& text);
// "20,26": two numbers, the first at most the second.
Parsed<Band> parseBand(const std::string& text);
// "400": a level from 0 to 5000 ppm.
Parsed<double> parseOutdoorLevel(const std::string& text);

// "180": a volume above 0 and up to 100000 m³; empty: not known (0).
Parsed<double> parseRoomVolume(const std::string& text);
// "28": a whole number of persons from 1 to 10000; empty: not known (0).
Parsed<int> parseDesignOccupancy(const std::string& text);
// The text of a value that may be unknown: empty for 0.
std::string knownText(double value);

// The texts the settings file keeps (see docs/report.md for the keys).
std::string limitsText(const std::vector<double>& limits);
std::string bandText(const Band& band);
std::string numberText(double value);

// The band in the set's unit: unchanged for Celsius; for Fahrenheit
// converted and rounded to tenths, the resolution the logger sends.
Band temperatureBandFor(const Band& celsius, char unit);

} // namespace report
