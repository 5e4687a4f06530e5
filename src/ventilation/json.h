// The ventilation figures as JSON for scripts: the keys are fixed, numbers
// are written with a decimal point whatever the locale, texts as UTF-8.
#pragma once

#include "ventilation/analysis.h"

#include <string>

namespace ventilation {

std::string figuresJson(const Figures& figures);

} // namespace ventilation
