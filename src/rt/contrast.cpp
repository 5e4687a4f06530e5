#include "rt/contrast.h"

#include <algorithm>
#include <cmath>

namespace rt {
namespace {

double channel(int value8)
{
    const double c = value8 / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

int mix(int rgb, int target, double t)
{
    int out = 0;
    for (int shift = 16; shift >= 0; shift -= 8) {
        const int a = (rgb >> shift) & 0xFF, b = (target >> shift) & 0xFF;
        out |= static_cast<int>(std::lround(a + (b - a) * t)) << shift;
    }
    return out;
}

} // namespace

double relativeLuminance(int rgb)
{
    return 0.2126 * channel((rgb >> 16) & 0xFF) + 0.7152 * channel((rgb >> 8) & 0xFF) + 0.0722 * channel(rgb & 0xFF);
}

double contrastRatio(int a, int b)
{
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

int readableOn(int rgb, int background)
{
    rgb &= 0xFFFFFF;
    background &= 0xFFFFFF;
    if (contrastRatio(rgb, background) >= kMinTextContrast)
        return rgb;
    // Whichever of black and white stands out more from the background can
    // always reach the ratio: every background has 4.58:1 or more to one
    // of them.
    const int target = contrastRatio(0x000000, background) >= contrastRatio(0xFFFFFF, background) ? 0x000000 : 0xFFFFFF;
    // The contrast grows along the way to the target: find the shortest
    // step that is enough.
    double lo = 0.0, hi = 1.0;
    for (int i = 0; i < 20; ++i) {
        const double mid = (lo + hi) / 2;
        (contrastRatio(mix(rgb, target, mid), background) >= kMinTextContrast ? hi : lo) = mid;
    }
    // Rounding to whole channel values may land a hair short: step on.
    int out = mix(rgb, target, hi);
    for (double t = hi; contrastRatio(out, background) < kMinTextContrast && t < 1.0;) {
        t = std::min(1.0, t + 1.0 / 256);
        out = mix(rgb, target, t);
    }
    return out;
}

} // namespace rt
