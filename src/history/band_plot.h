// The min..max bands of the History window as one plottable of rectangles,
// one per bucket: a bucket is a span of time, so its band is a box, and
// QPainter fills axis-aligned boxes many times faster than the polygon of
// a filled pair of graphs (a year of bands repaints in a few milliseconds).
#pragma once

#include <qcustomplot.h>

#include <vector>

namespace history {

class BandPlot : public QCPAbstractPlottable {
    Q_OBJECT
public:
    // One box in plot coordinates: from key0 to key1, from low to high.
    struct Box {
        double key0, key1, low, high;
    };

    BandPlot(QCPAxis* keyAxis, QCPAxis* valueAxis);

    void setBoxes(std::vector<Box> boxes);
    const std::vector<Box>& boxes() const { return boxes_; }

    double selectTest(const QPointF& pos, bool onlySelectable, QVariant* details = nullptr) const override;
    QCPRange getKeyRange(bool& foundRange, QCP::SignDomain inSignDomain = QCP::sdBoth) const override;
    QCPRange getValueRange(bool& foundRange, QCP::SignDomain inSignDomain = QCP::sdBoth,
                           const QCPRange& inKeyRange = QCPRange()) const override;

protected:
    void draw(QCPPainter* painter) override;
    void drawLegendIcon(QCPPainter* painter, const QRectF& rect) const override;

private:
    std::vector<Box> boxes_;
};

} // namespace history
