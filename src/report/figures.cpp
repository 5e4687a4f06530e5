#include "report/figures.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "records/reading.h"
#include "report/calendar.h"

namespace report {

namespace {

// The outdoor-relative bounds of EN 16798-1 categories I, II and III in ppm;
// above the last is category IV.
constexpr std::array<double, 3> kCategoryBounds{550, 800, 1350};
// Met when at least this share of the time (in percent) is in the category
// or a better one.
constexpr long kMetPercent = 95;

Share shareOf(long part, long whole)
{
    if (whole <= 0)
        return std::nullopt;
    return static_cast<double>(part) / static_cast<double>(whole);
}

// The values of one channel on one day, and the day's error count.
struct ChannelDay {
    std::vector<double> values;
    long errors = 0;

    ChannelStats finish()
    {
        ChannelStats s;
        s.errors = errors;
        s.valid = static_cast<long>(values.size());
        if (values.empty())
            return s;
        std::sort(values.begin(), values.end());
        double sum = 0;
        for (const double v : values)
            sum += v;
        s.min = values.front();
        s.max = values.back();
        s.mean = sum / static_cast<double>(values.size());
        s.p50 = percentile(values, 50);
        s.p90 = percentile(values, 90);
        s.p95 = percentile(values, 95);
        values.clear();
        errors = 0;
        return s;
    }
};

// The running state of one limit: its total and its current and longest
// episode above.
struct LimitRun {
    long above = 0;
    long runLength = 0;
    std::int64_t runStart = 0;
    long bestLength = 0;
    std::int64_t bestStart = 0;

    void end()
    {
        if (runLength > bestLength) { // the earliest of equally long episodes
            bestLength = runLength;
            bestStart = runStart;
        }
        runLength = 0;
    }
};

// The readings of the range in order of their clock values; a value seen
// before is dropped and counted.
std::vector<Reading> orderedReadings(const ReportInput& input, long* duplicates)
{
    std::vector<Reading> rows;
    rows.reserve(input.readings.size());
    for (const Reading& r : input.readings)
        if ((!input.from || r.clock >= *input.from) && (!input.to || r.clock < *input.to))
            rows.push_back(r);
    const auto byClock = [](const Reading& a, const Reading& b) { return a.clock < b.clock; };
    if (!std::is_sorted(rows.begin(), rows.end(), byClock))
        std::stable_sort(rows.begin(), rows.end(), byClock);
    const auto sameClock = [](const Reading& a, const Reading& b) { return a.clock == b.clock; };
    const auto kept = std::unique(rows.begin(), rows.end(), sameClock);
    *duplicates = static_cast<long>(rows.end() - kept);
    rows.erase(kept, rows.end());
    return rows;
}

} // namespace

double atResolution(double value, Channel channel)
{
    // CO2 above 99999 ppm comes in tenths; nothing in a room reaches it.
    if (channel == kCo2 && value < 99999.5)
        return std::round(value);
    return std::round(value * 10.0) / 10.0;
}

double percentile(const std::vector<double>& sorted, double p)
{
    if (sorted.empty())
        return std::numeric_limits<double>::quiet_NaN();
    const double rank = p / 100.0 * static_cast<double>(sorted.size() - 1);
    const auto below = static_cast<std::size_t>(std::floor(rank));
    const std::size_t above = std::min(below + 1, sorted.size() - 1);
    const double t = rank - static_cast<double>(below);
    const double a = sorted[below];
    const double b = sorted[above];
    // Interpolated from the nearer end, so that a rank on a value gives the
    // value itself.
    return t >= 0.5 ? b - (b - a) * (1.0 - t) : a + (b - a) * t;
}

const char* categoryName(int category)
{
    static const char* const names[] = {"I", "II", "III", "IV"};
    return category >= 0 && category < 4 ? names[category] : "";
}

Parsed<Report> computeReport(const ReportInput& input, const ReportSettings& settings)
{
    if (input.intervalS <= 0)
        return Parsed<Report>::fail("the sample interval is not positive");
    Report rep;
    rep.loggerId = input.loggerId;
    rep.intervalS = input.intervalS;
    rep.unit = input.unit;
    rep.settings = settings;
    rep.temperatureBand = temperatureBandFor(settings.temperatureC, input.unit);
    const std::vector<Reading> rows = orderedReadings(input, &rep.duplicates);
    if (rows.empty())
        return Parsed<Report>::fail("no reading in the range");
    const std::int64_t interval = input.intervalS;
    rep.from = input.from ? *input.from : rows.front().clock;
    rep.to = input.to ? *input.to : rows.back().clock + interval;
    rep.readings = static_cast<long>(rows.size());

    std::vector<LimitRun> runs(settings.limitsPpm.size());
    long co2Valid = 0, tempValid = 0, humValid = 0, tempIn = 0, humIn = 0;
    std::array<long, 4> categories{};
    long uba[3] = {};
    std::array<ChannelDay, 3> today;
    DayFigures day;
    bool dayOpen = false;
    const auto closeDay = [&] {
        if (!dayOpen)
            return;
        for (int c = 0; c < 3; ++c)
            day.channel[static_cast<std::size_t>(c)] = today[static_cast<std::size_t>(c)].finish();
        rep.days.push_back(day);
        dayOpen = false;
    };

    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Reading& r = rows[i];
        // More than one and a half intervals since the last reading: the
        // logger stopped or the set was cut; that time is nobody's.
        const bool gapBefore = i == 0 || 2 * (static_cast<std::int64_t>(r.clock) - rows[i - 1].clock) > 3 * interval;
        if (i > 0 && gapBefore)
            rep.gapHours +=
                static_cast<double>(rep.settings.occupied.occupiedSeconds(rows[i - 1].clock + interval, r.clock)) /
                3600.0;
        const bool occupied = settings.occupied.contains(r.clock);
        const bool co2Ok = !isErrorReading(r.co2);
        const double co2 = co2Ok ? atResolution(r.co2, kCo2) : 0;
        for (std::size_t k = 0; k < runs.size(); ++k) {
            LimitRun& run = runs[k];
            const bool above = occupied && co2Ok && co2 > settings.limitsPpm[k];
            if (!above || gapBefore)
                run.end();
            if (above) {
                ++run.above;
                if (run.runLength++ == 0)
                    run.runStart = r.clock;
            }
        }
        if (!occupied)
            continue;

        ++rep.occupiedReadings;
        if (!dayOpen || day.day != dayOf(r.clock)) {
            closeDay();
            day = DayFigures{};
            day.day = dayOf(r.clock);
            dayOpen = true;
        }
        ++day.readings;
        const double raw[3] = {r.temperature, r.co2, r.humidity};
        for (int c = 0; c < 3; ++c) {
            ChannelDay& cd = today[static_cast<std::size_t>(c)];
            if (isErrorReading(raw[c])) {
                ++cd.errors;
                ++day.errors;
                ++rep.errors;
            } else {
                cd.values.push_back(atResolution(raw[c], static_cast<Channel>(c)));
            }
        }
        if (co2Ok) {
            ++co2Valid;
            const double aboveOutdoor = co2 - settings.outdoorPpm;
            int category = 0;
            while (category < 3 && aboveOutdoor > kCategoryBounds[static_cast<std::size_t>(category)])
                ++category;
            ++categories[static_cast<std::size_t>(category)];
            ++uba[co2 < 1000 ? 0 : (co2 <= 2000 ? 1 : 2)];
        }
        if (!isErrorReading(r.temperature)) {
            ++tempValid;
            const double t = atResolution(r.temperature, kTemperature);
            tempIn += t >= rep.temperatureBand.low && t <= rep.temperatureBand.high ? 1 : 0;
        }
        if (!isErrorReading(r.humidity)) {
            ++humValid;
            const double h = atResolution(r.humidity, kHumidity);
            humIn += h >= settings.humidityPct.low && h <= settings.humidityPct.high ? 1 : 0;
        }
    }
    closeDay();

    // Hours of a count of readings, divided last so that 429 minutes read
    // as 7.15 h and not a hair below.
    const auto hoursOf = [interval](long readings) { return static_cast<double>(readings * interval) / 3600.0; };
    rep.occupiedHours = hoursOf(rep.occupiedReadings);
    for (std::size_t k = 0; k < runs.size(); ++k) {
        LimitRun& run = runs[k];
        run.end();
        LimitFigures lf;
        lf.ppm = settings.limitsPpm[k];
        lf.hours = hoursOf(run.above);
        lf.share = shareOf(run.above, co2Valid);
        if (run.bestLength > 0) {
            // Readings of an episode follow each other within one and a half
            // intervals; its end is where its last reading's interval ends.
            const auto first = std::lower_bound(rows.begin(), rows.end(), run.bestStart,
                                                [](const Reading& r, std::int64_t t) { return r.clock < t; });
            const auto last = first + (run.bestLength - 1);
            lf.longest = Episode{run.bestStart, last->clock + interval, hoursOf(run.bestLength)};
        }
        rep.limits.push_back(lf);
    }
    long atOrBetter = 0;
    for (int c = 0; c < 4; ++c) {
        const long n = categories[static_cast<std::size_t>(c)];
        rep.en16798.share[static_cast<std::size_t>(c)] = shareOf(n, co2Valid);
        atOrBetter += n;
        if (co2Valid > 0 && !rep.en16798.met95 && atOrBetter * 100 >= kMetPercent * co2Valid)
            rep.en16798.met95 = c;
    }
    rep.uba = BandFigures{shareOf(uba[0], co2Valid), shareOf(uba[1], co2Valid), shareOf(uba[2], co2Valid)};
    rep.comfortTemperature = shareOf(tempIn, tempValid);
    rep.comfortHumidity = shareOf(humIn, humValid);
    // Columns of the charts' pictures: finer than a printed chart can show.
    constexpr std::size_t kTraceColumns = 900;
    for (std::size_t c = 0; c < rep.traces.size(); ++c)
        rep.traces[c] = traceOf(rows, c, rep.from, rep.to, interval, kTraceColumns);
    return Parsed<Report>::ok(std::move(rep));
}

} // namespace report
