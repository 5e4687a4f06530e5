// Hook between panel loading and the graph control: the panel loader creates
// QCustomPlot for graph controls and hands each one here, with a function that
// delivers a user event (click, click-up, zoom, range changed) to its handler.
#pragma once

#include <functional>

class QCustomPlot;
class QWidget;

namespace rt {

using EmitEvent = std::function<void(int event, int data1, int data2)>;

// Creates the graph widget for the panel file's "QCustomPlot" class.
QWidget* createGraphWidget(QWidget* parent);
void bindGraphEvents(QCustomPlot* plot, EmitEvent deliver);

} // namespace rt
