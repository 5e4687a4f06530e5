// The small panel of the run-time tests, its ids and its handlers. The
// handlers call whatever the running test put into the hooks below.
#pragma once

#include <functional>

namespace mini {

constexpr int kResource = 7;
enum Ctrl { BUTTON = 1, TABLE, LIST, TIMER };

// Loads the panel once per test process; returns its handle.
int panel();

extern std::function<void()> onButton;
extern std::function<void()> onTick;

} // namespace mini
