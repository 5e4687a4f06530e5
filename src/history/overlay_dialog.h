// The dialog that picks the second range to lay over the view: a logger of
// the list and the start of its range.
#pragma once

#include <QStringList>

#include <cstdint>
#include <optional>

class QWidget;

namespace history {

struct OverlayChoice {
    int logger = 0;                // index into the list handed in
    std::uint32_t secondStart = 0; // logger clock of the range's start
};

// Asks for the range, offering `loggers` with `current` picked and by default
// the range just before the view [viewLower, viewUpper] (chart x); nothing
// when cancelled.
std::optional<OverlayChoice> askOverlayRange(QWidget* parent, const QStringList& loggers, int current, double viewLower,
                                             double viewUpper);

} // namespace history
