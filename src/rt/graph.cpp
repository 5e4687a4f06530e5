#include <qcustomplot.h>

#include "rt/events.h"
#include "rt/graph_bind.h"

namespace rt {

QWidget* createGraphWidget(QWidget* parent)
{
    auto* plot = new QCustomPlot(parent);
    // The graph takes focus on a click so the program can tell that the user
    // is working on the chart.
    plot->setFocusPolicy(Qt::ClickFocus);
    return plot;
}

void bindGraphEvents(QCustomPlot* plot, EmitEvent deliver)
{
    QObject::connect(plot, &QCustomPlot::mousePress, plot, [deliver](QMouseEvent* e) {
        if (e->button() == Qt::LeftButton)
            deliver(EVENT_LEFT_CLICK, 0, 0);
    });
    QObject::connect(plot, &QCustomPlot::mouseRelease, plot, [deliver](QMouseEvent* e) {
        if (e->button() == Qt::LeftButton)
            deliver(EVENT_LEFT_CLICK_UP, 0, 0);
    });
}

} // namespace rt
