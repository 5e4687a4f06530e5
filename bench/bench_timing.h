// What the benchmarks that time one step of the program on its own share:
// the program's panels made without a display, and the median of a few
// timed runs of the step.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "app/shell.h"
#include "median.h"
#include "rt/panel.h"

// The run-time started offscreen (unless a platform is named), its timers
// driven by hand, and the panels loaded from the panel file next to the
// program; false, with a message, when that file cannot be loaded.
inline bool startPanelsOffscreen(int& argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    rt::InitRunTime(argc, argv);
    rt::setTimersEnabled(false);
    if (loadPanels() != 0) {
        std::fprintf(stderr, "cannot load the panel file next to the program\n");
        return false;
    }
    return true;
}

