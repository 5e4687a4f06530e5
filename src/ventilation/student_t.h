// The two-sided 95 % quantile of Student's t distribution, for the interval
// of a fitted slope.
#pragma once

namespace ventilation {

// t such that P(|T| <= t) = 0.95 for T with the given degrees of freedom
// (at least 1).
double studentT975(int degreesOfFreedom);

} // namespace ventilation
