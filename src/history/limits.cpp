#include "history/limits.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace history {

std::vector<Above> timeAbove(const Line& line, double limit)
{
    std::vector<Above> spans;
    bool inside = false;
    Above current;
    const std::size_t n = std::min(line.x.size(), line.y.size());
    for (std::size_t i = 0; i < n; ++i) {
        const double x = line.x[i], y = line.y[i];
        if (std::isnan(y)) {
            if (inside) {
                spans.push_back(current);
                inside = false;
            }
            continue;
        }
        const bool hasPrevious = i > 0 && !std::isnan(line.y[i - 1]);
        const bool above = y > limit;
        if (above && !inside) {
            current.from = x;
            if (hasPrevious) {
                const double x0 = line.x[i - 1], y0 = line.y[i - 1];
                current.from = x0 + (x - x0) * (limit - y0) / (y - y0);
            }
            current.to = x;
            inside = true;
        } else if (above) {
            current.to = x;
        } else if (inside) {
            const double x0 = line.x[i - 1], y0 = line.y[i - 1];
            current.to = x0 + (x - x0) * (y0 - limit) / (y0 - y);
            spans.push_back(current);
            inside = false;
        }
    }
    if (inside)
        spans.push_back(current);
    return spans;
}

double secondsAbove(const std::vector<Above>& spans, double from, double to)
{
    double total = 0;
    for (const Above& a : spans) {
        const double lo = std::max(a.from, from), hi = std::min(a.to, to);
        if (hi > lo)
            total += hi - lo;
    }
    return total;
}

std::optional<std::vector<double>> parseCo2Limits(const std::string& text, std::string* why)
{
    auto fail = [why](const std::string& reason) -> std::optional<std::vector<double>> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    std::vector<double> limits;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == ',' || text[i] == ';'))
            ++i;
        if (i == text.size())
            break;
        std::size_t end = i;
        while (end < text.size() && text[end] != ' ' && text[end] != '\t' && text[end] != ',' && text[end] != ';')
            ++end;
        const std::string word = text.substr(i, end - i);
        double value = 0;
        const auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
        if (ec != std::errc() || ptr != word.data() + word.size())
            return fail("\"" + word + "\" is not a number of ppm");
        if (!(value >= 1 && value <= 9999))
            return fail("a limit lies between 1 and 9999 ppm");
        if (std::find(limits.begin(), limits.end(), value) != limits.end())
            return fail("a limit is given twice");
        limits.push_back(value);
        i = end;
    }
    if (limits.size() > 4)
        return fail("at most four limits");
    std::sort(limits.begin(), limits.end());
    return limits;
}

std::string co2LimitsText(const std::vector<double>& limits)
{
    std::string text;
    for (double v : limits) {
        char one[32];
        std::snprintf(one, sizeof one, "%g", v);
        if (!text.empty())
            text += ',';
        text += one;
    }
    return text;
}

HistorySettings& programSettings()
{
    static HistorySettings settings;
    return settings;
}

} // namespace history
