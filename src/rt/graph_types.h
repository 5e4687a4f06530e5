// The values that name a graph's axes, point styles and label formats, shared
// by the graph's interface and its inner workings.
#pragma once

#include <functional>
#include <string>

namespace rt {

enum GraphAxis { X_AXIS = 0, LEFT_Y_AXIS = 1, RIGHT_Y_AXIS = 2 };

// Colour value that means "not drawn" (a transparent text background, a
// hidden cursor).
constexpr int kTransparent = 0x1000000;

enum PointStyle {
    POINT_NONE = 0,
    POINT_SOLID_CIRCLE = 1,
    POINT_SOLID_SQUARE = 2,
    POINT_SOLID_DIAMOND = 3,
    POINT_CROSS = 4,
    POINT_EMPTY_SQUARE = 5,
};

enum AxisLabelFormat { LABEL_NUMBERS = 0, LABEL_TIME = 1 };

// Writes the label of a time-axis tick (value and tick step in seconds).
using TimeLabelFormatter = std::function<std::string(double value, double step)>;

} // namespace rt
