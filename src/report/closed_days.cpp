#include "report/closed_days.h"

#include <algorithm>

#include "report/calendar.h"

namespace report {

namespace {

std::string trimmedText(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// "2024-12-24" alone: a date, no time of day.
std::optional<std::int64_t> dayOfText(const std::string& text)
{
    if (text.size() != 10)
        return std::nullopt;
    const auto clock = clockOfText(text);
    if (!clock)
        return std::nullopt;
    return dayOf(*clock);
}

} // namespace

Parsed<ClosedDays> ClosedDays::parse(const std::string& text)
{
    ClosedDays closed;
    std::size_t start = 0;
    int item = 0;
    while (start <= text.size()) {
        const auto comma = text.find(',', start);
        const std::string part =
            trimmedText(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        start = comma == std::string::npos ? text.size() + 1 : comma + 1;
        ++item;
        if (part.empty()) {
            if (comma == std::string::npos && item == 1)
                break; // an empty text: no closed day
            return Parsed<ClosedDays>::fail("closed days: item " + std::to_string(item) + " is empty");
        }
        const auto dots = part.find("..");
        const auto first = dayOfText(trimmedText(part.substr(0, dots)));
        const auto last = dots == std::string::npos ? first : dayOfText(trimmedText(part.substr(dots + 2)));
        if (!first || !last)
            return Parsed<ClosedDays>::fail("closed days: \"" + part +
                                            "\" is not a date YYYY-MM-DD or a range YYYY-MM-DD..YYYY-MM-DD");
        if (*last < *first)
            return Parsed<ClosedDays>::fail("closed days: \"" + part + "\" ends before it begins");
        closed.ranges_.emplace_back(*first, *last);
    }
    std::sort(closed.ranges_.begin(), closed.ranges_.end());
    std::vector<std::pair<std::int64_t, std::int64_t>> merged;
    for (const auto& r : closed.ranges_) {
        if (!merged.empty() && r.first <= merged.back().second + 1)
            merged.back().second = std::max(merged.back().second, r.second);
        else
            merged.push_back(r);
    }
    closed.ranges_ = std::move(merged);
    return Parsed<ClosedDays>::ok(std::move(closed));
}

std::string ClosedDays::text() const
{
    std::string out;
    for (const auto& [first, last] : ranges_) {
        if (!out.empty())
            out += ", ";
        out += dateText(first);
        if (last != first)
            out += ".." + dateText(last);
    }
    return out;
}

bool ClosedDays::contains(std::int64_t day) const
{
    const auto after = std::upper_bound(ranges_.begin(), ranges_.end(), day,
                                        [](std::int64_t d, const auto& r) { return d < r.first; });
    return after != ranges_.begin() && day <= std::prev(after)->second;
}

std::vector<std::int64_t> ClosedDays::daysIn(std::int64_t fromDay, std::int64_t toDay) const
{
    std::vector<std::int64_t> days;
    for (const auto& [first, last] : ranges_)
        for (std::int64_t d = std::max(first, fromDay); d <= last && d < toDay; ++d)
            days.push_back(d);
    return days;
}

} // namespace report
