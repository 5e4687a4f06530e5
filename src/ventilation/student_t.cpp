#include "ventilation/student_t.h"

#include <array>

namespace ventilation {

double studentT975(int degreesOfFreedom)
{
    // The printed table for 1 to 30 degrees of freedom.
    static constexpr std::array<double, 30> kTable = {
        12.706, 4.303, 3.182, 2.776, 2.571, 2.447, 2.365, 2.306, 2.262, 2.228, 2.201, 2.179, 2.160, 2.145, 2.131,
        2.120,  2.110, 2.101, 2.093, 2.086, 2.080, 2.074, 2.069, 2.064, 2.060, 2.056, 2.052, 2.048, 2.045, 2.042};
    if (degreesOfFreedom < 1)
        degreesOfFreedom = 1;
    if (degreesOfFreedom <= 30)
        return kTable[static_cast<std::size_t>(degreesOfFreedom - 1)];
    // Beyond the table, the Cornish-Fisher expansion around the normal
    // quantile (Abramowitz & Stegun 26.7.5), exact to 1e-4 from 30 on.
    const double z = 1.959963985;
    const double n = degreesOfFreedom;
    const double z2 = z * z;
    const double g1 = (z2 + 1) * z / 4;
    const double g2 = ((5 * z2 + 16) * z2 + 3) * z / 96;
    const double g3 = (((3 * z2 + 19) * z2 + 17) * z2 - 15) * z / 384;
    return z + g1 / n + g2 / (n * n) + g3 / (n * n * n);
}

} // namespace ventilation
