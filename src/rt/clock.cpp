#include "rt/clock.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace rt {
namespace {

std::optional<std::tm> fakeNow;

std::tm nowOrFake()
{
    if (fakeNow)
        return *fakeNow;
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    return local;
}

// Keeps a field within what its fixed-width slot can show, so that a
// strange broken-down time can never make the text longer.
int fit(int value, int low, int high) { return std::clamp(value, low, high); }

} // namespace

void DateStr(char out[11])
{
    const std::tm t = nowOrFake();
    std::snprintf(out, 11, "%02d-%02d-%04d", fit(t.tm_mon + 1, 1, 12), fit(t.tm_mday, 1, 31),
                  fit(t.tm_year + 1900, 0, 9999));
}

void TimeStr(char out[9])
{
    const std::tm t = nowOrFake();
    // tm_sec may be 60 during a leap second; that still fits two digits.
    std::snprintf(out, 9, "%02d:%02d:%02d", fit(t.tm_hour, 0, 23), fit(t.tm_min, 0, 59), fit(t.tm_sec, 0, 60));
}

void setFakeNow(std::optional<std::tm> now) { fakeNow = now; }

std::tm localNow() { return nowOrFake(); }

} // namespace rt
