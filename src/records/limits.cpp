#include "records/limits.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "records/reading.h"

namespace {

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

std::string numberText(double value)
{
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

} // namespace

std::optional<std::vector<double>> parseCo2Limits(const std::string& text, std::string* why)
{
    const auto fail = [why](const std::string& reason) -> std::optional<std::vector<double>> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    std::vector<double> limits;
    std::size_t start = 0;
    for (;;) {
        const auto at = text.find(',', start);
        const std::string item = trimmed(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        double value = 0;
        const auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), value);
        if (item.empty() || ec != std::errc() || end != item.data() + item.size() || !std::isfinite(value))
            return fail("\"" + item + "\" is not a number; write for example \"1000,1400,2000\"");
        if (value <= 0 || value >= kErrorFloor)
            return fail(item + " ppm is not between 0 and " + numberText(kErrorFloor) + " ppm");
        limits.push_back(value);
        if (at == std::string::npos)
            break;
        start = at + 1;
    }
    std::sort(limits.begin(), limits.end());
    limits.erase(std::unique(limits.begin(), limits.end()), limits.end());
    if (limits.size() > kMaxCo2Limits)
        return fail("at most " + std::to_string(kMaxCo2Limits) + " limits");
    return limits;
}

std::string co2LimitsText(const std::vector<double>& limits)
{
    std::string out;
    for (const double limit : limits) {
        // Appended piece by piece: gcc 12 at -O3 warns of an overlap in the
        // temporary of a joined literal (-Wrestrict).
        if (!out.empty())
            out += ',';
        out += numberText(limit);
    }
    return out;
}
