#include "ventilation/generation.h"

#include <algorithm>
#include <array>

namespace ventilation {

namespace {

constexpr std::array<double, 7> kMet = {1.0, 1.2, 1.4, 1.6, 2.0, 3.0, 4.0};

// Persily A, de Jonge L. Carbon dioxide generation rates for building
// occupants. Indoor Air 2017;27:868-879, Table 4: L/s per person at
// 273 K and 101 kPa, one row per age group, one column per met level.
using Row = std::array<double, 7>;
constexpr std::array<Row, kAgeGroups> kMales = {{
    {0.0009, 0.0011, 0.0013, 0.0014, 0.0018, 0.0027, 0.0036},
    {0.0015, 0.0018, 0.0021, 0.0024, 0.0030, 0.0044, 0.0059},
    {0.0019, 0.0023, 0.0026, 0.0030, 0.0038, 0.0057, 0.0075},
    {0.0025, 0.0030, 0.0035, 0.0040, 0.0050, 0.0075, 0.0100},
    {0.0034, 0.0041, 0.0048, 0.0054, 0.0068, 0.0102, 0.0136},
    {0.0037, 0.0045, 0.0053, 0.0060, 0.0075, 0.0113, 0.0150},
    {0.0039, 0.0048, 0.0056, 0.0064, 0.0080, 0.0120, 0.0160},
    {0.0037, 0.0046, 0.0053, 0.0061, 0.0076, 0.0114, 0.0152},
    {0.0038, 0.0046, 0.0054, 0.0062, 0.0077, 0.0116, 0.0155},
    {0.0038, 0.0046, 0.0054, 0.0062, 0.0077, 0.0116, 0.0154},
    {0.0033, 0.0040, 0.0046, 0.0053, 0.0066, 0.0099, 0.0133},
    {0.0031, 0.0038, 0.0045, 0.0051, 0.0064, 0.0095, 0.0127},
    {0.0030, 0.0036, 0.0042, 0.0048, 0.0060, 0.0090, 0.0120},
}};
constexpr std::array<Row, kAgeGroups> kFemales = {{
    {0.0008, 0.0010, 0.0012, 0.0014, 0.0017, 0.0025, 0.0034},
    {0.0014, 0.0017, 0.0020, 0.0022, 0.0028, 0.0042, 0.0056},
    {0.0017, 0.0021, 0.0024, 0.0028, 0.0035, 0.0052, 0.0070},
    {0.0023, 0.0027, 0.0032, 0.0037, 0.0046, 0.0069, 0.0092},
    {0.0029, 0.0035, 0.0041, 0.0047, 0.0058, 0.0088, 0.0117},
    {0.0029, 0.0036, 0.0042, 0.0047, 0.0059, 0.0089, 0.0119},
    {0.0031, 0.0038, 0.0044, 0.0050, 0.0063, 0.0094, 0.0126},
    {0.0029, 0.0035, 0.0041, 0.0047, 0.0059, 0.0088, 0.0118},
    {0.0029, 0.0036, 0.0042, 0.0048, 0.0060, 0.0090, 0.0119},
    {0.0030, 0.0036, 0.0042, 0.0048, 0.0060, 0.0090, 0.0120},
    {0.0027, 0.0033, 0.0038, 0.0044, 0.0055, 0.0082, 0.0110},
    {0.0026, 0.0032, 0.0037, 0.0042, 0.0053, 0.0079, 0.0106},
    {0.0025, 0.0030, 0.0035, 0.0040, 0.0050, 0.0075, 0.0101},
}};

double rowAt(const Row& row, double met)
{
    met = std::clamp(met, kMet.front(), kMet.back());
    std::size_t k = 0;
    while (k + 2 < kMet.size() && met > kMet[k + 1])
        ++k;
    const double f = (met - kMet[k]) / (kMet[k + 1] - kMet[k]);
    return row[k] + f * (row[k + 1] - row[k]);
}

} // namespace

double generationRateLs(int ageGroup, double met)
{
    const auto g = static_cast<std::size_t>(std::clamp(ageGroup, 0, kAgeGroups - 1));
    return (rowAt(kMales[g], met) + rowAt(kFemales[g], met)) / 2;
}

double generationRateLsAt(int ageGroup, double met, double temperatureC)
{
    return generationRateLs(ageGroup, met) * (273.15 + temperatureC) / 273.15;
}

Occupant defaultOccupant(RoomUse use)
{
    if (use == RoomUse::Classroom)
        return {kAgeGroup6To11, 1.4, "pupils aged 6 to 11 at light activity (1.4 met)"};
    return {kAgeGroup30To40, 1.2, "adults aged 30 to 40 at 1.2 met"};
}

} // namespace ventilation
