#include "records/reading.h"

#include <charconv>
#include <cstring>

namespace {

// The number a text stands for, as a reader of the file takes it.
double readBack(const char* text)
{
    double v = 0.0;
    std::from_chars(text, text + std::strlen(text), v);
    return v;
}

} // namespace

int formatMeasurement(double value, int decimals, char* out)
{
    const int places = decimals == 1 ? 1 : 0;
    // Within these bounds every text is short: the buffer cannot overflow.
    if (!(value >= kLowestReading))
        value = kLowestReading;
    if (value >= kErrorFloor)
        value = kErrorFloor - 1;
    const auto r = std::to_chars(out, out + kMeasurementChars - 1, value, std::chars_format::fixed, places);
    *r.ptr = '\0';
    if (isErrorReading(readBack(out)))
        std::strcpy(out, places ? "9999.9" : "9999");
    else if (readBack(out) < kLowestReading)
        std::strcpy(out, places ? "-9999.9" : "-9999");
    return static_cast<int>(std::strlen(out));
}
