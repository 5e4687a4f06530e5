#include "chart/cursor_readout.h"

// Not built yet: the issue that owns this unit fills it in.
int updateCursorReadout() { return 0; }
