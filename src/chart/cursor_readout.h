// The cursor readout: the name, number, date, time and reading of the point
// under the chart's cursor, drawn on the chart.
#pragma once

// Refreshes the readout; returns 0 when the cursor sits on a plot that is
// none of the six traces (the rest of the tick is then skipped), else 1.
int updateCursorReadout();
