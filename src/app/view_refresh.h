// The views' side of the road from the record store to the screen, and the
// view work that follows the timer. Start-up installs the first into the
// frame's refresh (frame/refresh.h); the window's timer runs the second after
// each tick of the exchange.
#pragma once

// Installs showRecordSets & co. of frame/refresh.h.
void installViewRefresh();

// The window's timer: one tick of the exchange, then the views that follow
// the timer (cursor readout, name tips every half second, the port box).
// Bound to the timer of the main panel in place of the exchange's own tick.
int windowTimerTick(int panel, int control, int event, void* data, int eventData1, int eventData2);
