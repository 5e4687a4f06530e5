#include "ventilation/json.h"

#include "ventilation/calendar.h"

#include <charconv>
#include <cmath>

namespace ventilation {

namespace {

// The texts written here are the program's own (times, rules, sources), all
// of them UTF-8; quotes, backslashes and control characters are escaped.
void quoted(std::string& out, const std::string& s)
{
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (const char c : s) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            out += "\\u00";
            out += kHex[u >> 4];
            out += kHex[u & 0xF];
        } else {
            out += c;
        }
    }
    out += '"';
}

// One JSON object or array being written: its members in order, commas
// between them.
struct Members {
    std::string& out;
    bool first = true;

    void name(const char* key)
    {
        if (!first)
            out += ',';
        first = false;
        if (key == nullptr)
            return;
        out += '"';
        out += key;
        out += "\":";
    }
    void text(const char* key, const std::string& s)
    {
        name(key);
        quoted(out, s);
    }
    // A text, or null when it is empty.
    void textOrNull(const char* key, const std::string& s)
    {
        name(key);
        if (s.empty())
            out += "null";
        else
            quoted(out, s);
    }
    void number(const char* key, double v, int decimals)
    {
        name(key);
        char text[64];
        const auto [end, ec] = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, decimals);
        if (!std::isfinite(v) || ec != std::errc())
            out += "null";
        else
            out.append(text, end);
    }
    void integer(const char* key, long long v)
    {
        name(key);
        out += std::to_string(v);
    }
};

void decay(std::string& out, const DecayFit& d)
{
    out += '{';
    Members m{out};
    m.text("start", timeText(d.start));
    m.text("end", timeText(d.end));
    m.number("ach", d.ach, 3);
    m.number("ach_low", d.achLow, 3);
    m.number("ach_high", d.achHigh, 3);
    m.number("r2", d.r2, 4);
    m.number("excess_ppm", d.excessPpm, 0);
    m.integer("readings", d.readings);
    m.textOrNull("refused", d.refused);
    out += '}';
}

void perPerson(std::string& out, const PerPerson& p)
{
    out += '{';
    Members m{out};
    m.text("start", timeText(p.start));
    m.text("end", timeText(p.end));
    m.integer("occupants", p.occupants);
    m.number("ls_per_person", p.lsPerPerson, 2);
    out += '}';
}

void baselineWeek(std::string& out, const WeeklyBaseline& w)
{
    out += '{';
    Members m{out};
    m.text("start", timeText(w.weekStart));
    m.number("ppm", w.ppm, 0);
    out += '}';
}

template <typename T, typename Write>
void array(Members& m, const char* key, const std::vector<T>& items, Write write)
{
    m.name(key);
    m.out += '[';
    Members inner{m.out};
    for (const T& item : items) {
        inner.name(nullptr);
        write(m.out, item);
    }
    m.out += ']';
}

} // namespace

std::string figuresJson(const Figures& f)
{
    std::string out = "{";
    Members m{out};
    array(m, "decays", f.decays, decay);
    if (f.airChange)
        m.number("ach_median", f.airChange->median, 3);
    else
        m.textOrNull("ach_median", "");
    m.number("outdoor_ppm", f.outdoor.ppm, 0);
    m.text("outdoor_source", outdoorSourceText(f.outdoor.source));
    array(m, "per_person", f.perPerson, perPerson);
    array(m, "baseline", f.baseline.weeks, baselineWeek);
    m.textOrNull("baseline_flag", f.baseline.flag);
    out += "}\n";
    return out;
}

} // namespace ventilation
