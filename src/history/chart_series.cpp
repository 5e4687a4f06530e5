#include "history/chart_series.h"

#include <qcustomplot.h>

namespace history {

void ChartSeries::clear()
{
    for (std::size_t i = 0; i < static_cast<std::size_t>(kChannels); ++i) {
        band[i]->setBoxes({});
        line[i]->data()->clear();
        errors[i]->data()->clear();
        shown[i] = {};
    }
    co2High = {};
    buckets.clear();
    samples.clear();
}

} // namespace history
