#include "history/band_plot.h"

#include <algorithm>
#include <cmath>

namespace history {

BandPlot::BandPlot(QCPAxis* keyAxis, QCPAxis* valueAxis) : QCPAbstractPlottable(keyAxis, valueAxis)
{
    setPen(Qt::NoPen);
    setAntialiasedFill(false);
}

void BandPlot::setBoxes(std::vector<Box> boxes) { boxes_ = std::move(boxes); }

double BandPlot::selectTest(const QPointF&, bool, QVariant*) const { return -1; }

QCPRange BandPlot::getKeyRange(bool& foundRange, QCP::SignDomain) const
{
    foundRange = !boxes_.empty();
    return foundRange ? QCPRange(boxes_.front().key0, boxes_.back().key1) : QCPRange();
}

QCPRange BandPlot::getValueRange(bool& foundRange, QCP::SignDomain, const QCPRange&) const
{
    double lo = INFINITY, hi = -INFINITY;
    for (const Box& b : boxes_) {
        lo = std::min(lo, b.low);
        hi = std::max(hi, b.high);
    }
    foundRange = lo <= hi;
    return foundRange ? QCPRange(lo, hi) : QCPRange();
}

void BandPlot::draw(QCPPainter* painter)
{
    QCPAxis* key = keyAxis();
    QCPAxis* value = valueAxis();
    if (!key || !value || boxes_.empty())
        return;
    const QCPRange shown = key->range();
    // The boxes in view: they are in order of time.
    auto first =
        std::lower_bound(boxes_.begin(), boxes_.end(), shown.lower, [](const Box& b, double k) { return b.key1 < k; });
    // One pixel column after the other, as lines in one call: QPainter hands
    // large filled rectangles to threads of its own, which on a busy PC
    // costs more than the filling; lines of one pixel are drawn at once.
    QVector<QLineF> lines;
    lines.reserve(2048);
    double lastColumn = -1e300;
    for (auto it = first; it != boxes_.end() && it->key0 <= shown.upper; ++it) {
        if (std::isnan(it->low) || std::isnan(it->high))
            continue;
        const double x0 = std::floor(key->coordToPixel(it->key0)), x1 = std::ceil(key->coordToPixel(it->key1));
        const double top = std::floor(value->coordToPixel(it->high)), bottom = std::ceil(value->coordToPixel(it->low));
        for (double x = std::max(x0, lastColumn + 1); x < std::max(x1, x0 + 1); ++x) {
            lines.append(QLineF(x + 0.5, top, x + 0.5, std::max(bottom, top + 1)));
            lastColumn = x;
        }
    }
    painter->setAntialiasing(false);
    painter->setPen(QPen(mBrush.color(), 1));
    painter->drawLines(lines);
}

void BandPlot::drawLegendIcon(QCPPainter* painter, const QRectF& rect) const { painter->fillRect(rect, mBrush); }

} // namespace history
