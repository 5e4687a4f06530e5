// Readable text colours.
//
// A text colour chosen for a light window can vanish on a dark one (navy on
// charcoal) and a bright one on a light window (yellow on grey). The
// run-time draws every text colour the program asks for in the nearest
// colour that reads against the text's real background: the same hue,
// darkened on a light background or lightened on a dark one, just far enough
// for a contrast of 4.5:1 (relative luminance as the web's accessibility
// guidelines define it). The colour the program asked for is what the
// getters return; swatches and traces keep it exactly.
#pragma once

namespace rt {

constexpr double kMinTextContrast = 4.5;

// Relative luminance of an 0xRRGGBB colour, 0 (black) .. 1 (white).
double relativeLuminance(int rgb);
// Contrast ratio of two colours, 1 .. 21, in either order.
double contrastRatio(int a, int b);
// rgb itself when it reaches kMinTextContrast against background; otherwise
// the first colour on the way from rgb to black (light background) or to
// white (dark background) that does.
int readableOn(int rgb, int background);

} // namespace rt
