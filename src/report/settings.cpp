#include "report/settings.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>

#include "records/reading.h"
#include "report/calendar.h"

namespace report {

namespace {

const std::array<const char*, 7> kDayNames{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const auto at = text.find(separator, start);
        parts.push_back(trimmed(text.substr(start, at == std::string::npos ? std::string::npos : at - start)));
        if (at == std::string::npos)
            return parts;
        start = at + 1;
    }
}

std::string lowered(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

int dayIndex(const std::string& name)
{
    const std::string low = lowered(name);
    for (int d = 0; d < 7; ++d)
        if (low == lowered(kDayNames[static_cast<std::size_t>(d)]))
            return d;
    return -1;
}

// "Mon-Fri", "Sat", "Mon,Wed-Thu": the days as bits, Monday bit 0.
Parsed<unsigned> parseDays(const std::string& text)
{
    unsigned mask = 0;
    for (const std::string& item : split(text, ',')) {
        const auto dash = item.find('-');
        const std::string firstName = trimmed(item.substr(0, dash));
        const std::string lastName = dash == std::string::npos ? firstName : trimmed(item.substr(dash + 1));
        const int first = dayIndex(firstName);
        const int last = dayIndex(lastName);
        if (first < 0 || last < 0)
            return Parsed<unsigned>::fail("unknown day \"" + (first < 0 ? firstName : lastName) +
                                          "\"; days are Mon, Tue, Wed, Thu, Fri, Sat, Sun");
        // A range that runs past Sunday wraps round to Monday (Fri-Mon).
        for (int d = first;; d = (d + 1) % 7) {
            mask |= 1u << d;
            if (d == last)
                break;
        }
    }
    return Parsed<unsigned>::ok(mask);
}

// "08:00" -> minutes of the day; 24:00 is the end of the day.
Parsed<int> parseTime(const std::string& text)
{
    const bool shaped = text.size() == 5 && text[2] == ':' && std::isdigit(static_cast<unsigned char>(text[0])) &&
                        std::isdigit(static_cast<unsigned char>(text[1])) &&
                        std::isdigit(static_cast<unsigned char>(text[3])) &&
                        std::isdigit(static_cast<unsigned char>(text[4]));
    if (!shaped)
        return Parsed<int>::fail("\"" + text + "\" is not a time HH:MM");
    const int hour = (text[0] - '0') * 10 + (text[1] - '0');
    const int minute = (text[3] - '0') * 10 + (text[4] - '0');
    if (minute > 59 || hour > 24 || (hour == 24 && minute != 0))
        return Parsed<int>::fail("\"" + text + "\" is not a time from 00:00 to 24:00");
    return Parsed<int>::ok(hour * 60 + minute);
}

std::string timeText(int minutes)
{
    char buf[24];
    std::snprintf(buf, sizeof buf, "%02d:%02d", minutes / 60, minutes % 60);
    return buf;
}

// The days of a rule as the calendar writes them: runs of three or more days
// as a range, others one by one.
std::string daysText(unsigned mask)
{
    std::string out;
    for (int d = 0; d < 7;) {
        if (!(mask & (1u << d))) {
            ++d;
            continue;
        }
        int last = d;
        while (last + 1 < 7 && (mask & (1u << (last + 1))))
            ++last;
        if (!out.empty())
            out += ',';
        out += kDayNames[static_cast<std::size_t>(d)];
        if (last > d)
            out += std::string(last == d + 1 ? "," : "-") + kDayNames[static_cast<std::size_t>(last)];
        d = last + 1;
    }
    return out;
}

Parsed<double> parseNumber(const std::string& text)
{
    const std::string t = trimmed(text);
    double value = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    if (t.empty() || ec != std::errc() || end != t.data() + t.size() || !std::isfinite(value))
        return Parsed<double>::fail("\"" + t + "\" is not a number");
    return Parsed<double>::ok(value);
}

} // namespace

OccupiedHours OccupiedHours::workingDays() { return *parse("Mon-Fri 08:00-16:00").value; }

OccupiedHours OccupiedHours::allHours() { return *parse("all").value; }

Parsed<OccupiedHours> OccupiedHours::parse(const std::string& text)
{
    const auto fail = [](const std::string& why) { return Parsed<OccupiedHours>::fail("occupied hours: " + why); };
    OccupiedHours hours;
    if (lowered(trimmed(text)) == "all") {
        hours.minutes_.set();
        hours.text_ = "all";
        hours.markFromMinutes();
        return Parsed<OccupiedHours>::ok(std::move(hours));
    }
    std::string normal;
    int number = 0;
    for (const std::string& rule : split(text, ';')) {
        ++number;
        if (rule.empty())
            continue; // a trailing ';' or an empty setting part
        std::string where = "rule " + std::to_string(number) + " \"" + rule + "\": ";
        const auto blank = rule.find_first_of(" \t");
        if (blank == std::string::npos)
            return fail(where + "write the days and a time span, as in \"Mon-Fri 08:00-16:00\"");
        const std::string span = trimmed(rule.substr(blank));
        const auto days = parseDays(rule.substr(0, blank));
        if (!days)
            return fail(where + days.error);
        const auto dash = span.find('-');
        if (dash == std::string::npos)
            return fail(where.append("\"").append(span).append("\" is not a time span HH:MM-HH:MM"));
        const auto start = parseTime(trimmed(span.substr(0, dash)));
        const auto end = parseTime(trimmed(span.substr(dash + 1)));
        if (!start || !end)
            return fail(where + (start ? end.error : start.error));
        if (*start.value >= *end.value)
            return fail(where + "the start " + timeText(*start.value) + " is not before the end " +
                        timeText(*end.value) + " (a span over midnight is two rules)");
        for (int d = 0; d < 7; ++d)
            if (*days.value & (1u << d))
                for (int m = *start.value; m < *end.value; ++m)
                    hours.minutes_.set(static_cast<std::size_t>(d) * 24 * 60 + static_cast<std::size_t>(m));
        if (!normal.empty())
            normal += "; ";
        normal += daysText(*days.value) + ' ' + timeText(*start.value) + '-' + timeText(*end.value);
    }
    if (normal.empty())
        return fail("no rule; write for example \"Mon-Fri 08:00-16:00\", or \"all\" for every hour");
    hours.text_ = hours.minutes_.all() ? "all" : normal;
    hours.markFromMinutes();
    return Parsed<OccupiedHours>::ok(std::move(hours));
}

void OccupiedHours::markFromMinutes()
{
    for (int d = 0; d < 7; ++d) {
        auto& spans = spans_[static_cast<std::size_t>(d)];
        spans.clear();
        for (int m = 0; m < 24 * 60;) {
            if (!containsMinute(d * 24 * 60 + m)) {
                ++m;
                continue;
            }
            int end = m;
            while (end < 24 * 60 && containsMinute(d * 24 * 60 + end))
                ++end;
            spans.emplace_back(m * 60, end * 60);
            m = end;
        }
    }
}

bool OccupiedHours::contains(std::uint32_t clock) const
{
    return containsMinute(weekdayOfDay(dayOf(clock)) * 24 * 60 + secondOfDay(clock) / 60);
}

std::int64_t OccupiedHours::occupiedSeconds(std::int64_t from, std::int64_t to) const
{
    if (to <= from)
        return 0;
    if (isAllHours())
        return to - from;
    std::int64_t total = 0;
    for (std::int64_t day = from / kSecondsPerDay; day * kSecondsPerDay < to; ++day) {
        const std::int64_t midnight = day * kSecondsPerDay;
        for (const auto& [start, end] : spans_[static_cast<std::size_t>(weekdayOfDay(day))]) {
            const std::int64_t a = std::max(from, midnight + start);
            const std::int64_t b = std::min(to, midnight + end);
            if (b > a)
                total += b - a;
        }
    }
    return total;
}

Parsed<std::vector<double>> parseLimits(const std::string& text)
{
    std::string why;
    if (auto limits = parseCo2Limits(text, &why))
        return Parsed<std::vector<double>>::ok(std::move(*limits));
    return Parsed<std::vector<double>>::fail("CO2 limits: " + why);
}

Parsed<Band> parseBand(const std::string& text)
{
    const std::vector<std::string> parts = split(text, ',');
    if (parts.size() != 2)
        return Parsed<Band>::fail("band: \"" + text + "\" is not two numbers, as in \"20,26\"");
    const auto low = parseNumber(parts[0]);
    const auto high = parseNumber(parts[1]);
    if (!low || !high)
        return Parsed<Band>::fail("band: " + (low ? high.error : low.error));
    if (*low.value > *high.value)
        return Parsed<Band>::fail("band: the low end " + parts[0] + " is above the high end " + parts[1]);
    return Parsed<Band>::ok(Band{*low.value, *high.value});
}

Parsed<double> parseOutdoorLevel(const std::string& text)
{
    auto number = parseNumber(text);
    if (!number)
        return Parsed<double>::fail("outdoor CO2: " + number.error);
    if (*number.value < 0 || *number.value > 5000)
        return Parsed<double>::fail("outdoor CO2: " + trimmed(text) + " ppm is not between 0 and 5000 ppm");
    return number;
}

Parsed<double> parseRoomVolume(const std::string& text)
{
    if (trimmed(text).empty())
        return Parsed<double>::ok(0);
    auto number = parseNumber(text);
    if (!number)
        return Parsed<double>::fail("room volume: " + number.error);
    if (*number.value <= 0 || *number.value > 100000)
        return Parsed<double>::fail("room volume: " + trimmed(text) +
                                    " m\u00B3 is not above 0 and up to 100000 m\u00B3");
    return number;
}

Parsed<int> parseDesignOccupancy(const std::string& text)
{
    if (trimmed(text).empty())
        return Parsed<int>::ok(0);
    auto number = parseNumber(text);
    const bool whole = number && std::floor(*number.value) == *number.value;
    if (!whole || *number.value < 1 || *number.value > 10000)
        return Parsed<int>::fail("design occupancy: \"" + trimmed(text) +
                                 "\" is not a number of persons from 1 to 10000");
    return Parsed<int>::ok(static_cast<int>(*number.value));
}

std::string knownText(double value) { return value > 0 ? numberText(value) : std::string(); }

std::string numberText(double value)
{
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

std::string limitsText(const std::vector<double>& limits) { return co2LimitsText(limits); }

std::string bandText(const Band& band) { return numberText(band.low) + ',' + numberText(band.high); }

Band temperatureBandFor(const Band& celsius, char unit)
{
    if (unit != 'F' && unit != 'f')
        return celsius;
    const auto toF = [](double c) { return std::round(temperatureInUnit(c, 'C', 'F') * 10.0) / 10.0; };
    return Band{toF(celsius.low), toF(celsius.high)};
}

bool occupiedAt(const ReportSettings& settings, std::uint32_t clock)
{
    return settings.occupied.contains(clock) && (settings.closed.empty() || !settings.closed.contains(dayOf(clock)));
}

std::int64_t closedSeconds(const ReportSettings& settings, std::int64_t from, std::int64_t to)
{
    std::int64_t seconds = 0;
    if (to <= from)
        return 0;
    for (const std::int64_t day : settings.closed.daysIn(from / kSecondsPerDay, (to - 1) / kSecondsPerDay + 1))
        seconds += settings.occupied.occupiedSeconds(std::max(from, day * kSecondsPerDay),
                                                     std::min(to, (day + 1) * kSecondsPerDay));
    return seconds;
}

std::int64_t openSeconds(const ReportSettings& settings, std::int64_t from, std::int64_t to)
{
    if (to <= from)
        return 0;
    return settings.occupied.occupiedSeconds(from, to) - closedSeconds(settings, from, to);
}

Parsed<ReportSettings::Profile> parseProfile(const std::string& text)
{
    const std::string low = lowered(trimmed(text));
    if (low == "general")
        return Parsed<ReportSettings::Profile>::ok(ReportSettings::Profile::General);
    if (low == "school")
        return Parsed<ReportSettings::Profile>::ok(ReportSettings::Profile::School);
    return Parsed<ReportSettings::Profile>::fail("profile: \"" + text + "\" is not general or school");
}

Parsed<ReportSettings::Ventilation> parseVentilation(const std::string& text)
{
    const std::string low = lowered(trimmed(text));
    if (low == "natural")
        return Parsed<ReportSettings::Ventilation>::ok(ReportSettings::Ventilation::Natural);
    if (low == "mechanical")
        return Parsed<ReportSettings::Ventilation>::ok(ReportSettings::Ventilation::Mechanical);
    return Parsed<ReportSettings::Ventilation>::fail("ventilation: \"" + text + "\" is not natural or mechanical");
}

std::string profileText(ReportSettings::Profile profile)
{
    return profile == ReportSettings::Profile::School ? "school" : "general";
}

std::string ventilationText(ReportSettings::Ventilation ventilation)
{
    return ventilation == ReportSettings::Ventilation::Mechanical ? "mechanical" : "natural";
}

} // namespace report
