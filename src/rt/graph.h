// Graph controls: plots with handles, axes, zoom, a snapping cursor.
//
// A graph control is named, like every control, by its panel and id. Every
// plot drawn on it gets a positive handle that stays unique for the whole run;
// the program keeps handles to tell its traces apart and to remove a single
// plot again. Plots are drawn against the x axis and the "active" y axis (the
// left one until the program chooses the right one).
//
// Changes do not repaint at once: the graph repaints once after the running
// handler returns, however many plots it drew. RefreshGraph repaints now.
//
// The user works on a graph with the mouse:
//   - a left click (and a drag with the left button held) moves the cursor;
//     with snapping on it jumps to the nearest point of the line plot under
//     the pointer. Events: click (3) on press, click-up (34) on release.
//   - the zoom style decides what a drag with the right button (or with Ctrl
//     and the left button) and the wheel do inside the plot area:
//       0 the rectangle (and the wheel) zoom x and both y axes (the default),
//       1 the rectangle and the wheel zoom x only,
//       2 the rectangle and the wheel zoom the y axes only,
//       3 the wheel zooms all axes; the drag pans.
//     The wheel zooms about the pointer: the point under it stays put.
//     A zoom delivers event 40, a pan event 41.
//   - the wheel or a drag over an axis outside the plot area zooms or moves
//     that axis alone, whatever the style: event 41.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "rt/graph_types.h"

namespace rt {

// Plots. PlotXY draws one thin solid line through n points (n >= 1) in the
// colour 0xRRGGBB; PlotPoint one marker; PlotText a text whose lower left
// corner sits at (x, y), in the dialog font, on a background colour or
// kTransparent. Each returns the new plot's handle, or -1 when the control is
// not a graph (or n < 1).
int PlotXY(int panel, int ctrl, const int* x, const double* y, int n, int color);
int PlotXY(int panel, int ctrl, const unsigned int* x, const double* y, int n, int color);
int PlotPoint(int panel, int ctrl, double x, double y, PointStyle style, int color);
int PlotText(int panel, int ctrl, double x, double y, const std::string& text, int color, int bgColor);
// Removes one plot, or every plot with plot = -1 (the cursor stays). With
// refreshNow the graph repaints at once. 0, or -1 for an unknown plot.
int DeleteGraphPlot(int panel, int ctrl, int plot, bool refreshNow);
// Number of plots on the graph.
int GraphPlotCount(int panel, int ctrl);

// What a plot is and where it is drawn.
enum PlotKind { PLOT_LINE, PLOT_POINT, PLOT_TEXT };
struct PlotInfo {
    PlotKind kind = PLOT_LINE;
    int color = 0;
    int bgColor = kTransparent;    // texts
    PointStyle style = POINT_NONE; // marker points
    GraphAxis yAxis = LEFT_Y_AXIS;
    std::vector<double> x, y; // every point of a line; one for a marker or text
    std::string text;
    bool dashed = false; // lines
};
// Draws a line plot dashed (or solid again), in its colour: two lines of
// like colours stay apart.
void SetPlotDashed(int panel, int ctrl, int plot, bool dashed);
// Handles of the plots on the graph, in the order they were drawn.
std::vector<int> GetGraphPlots(int panel, int ctrl);
// false for an unknown plot.
bool GetPlotInfo(int panel, int ctrl, int plot, PlotInfo* info);

// Axes. Ranges are set with manual scaling: they stay until the program or
// the user changes them.
void SetActiveYAxis(int panel, int ctrl, GraphAxis axis);
void SetAxisRange(int panel, int ctrl, GraphAxis axis, double min, double max);
void GetAxisRange(int panel, int ctrl, GraphAxis axis, double* min, double* max);
void SetAxisTitle(int panel, int ctrl, GraphAxis axis, const std::string& title);
std::string GetAxisTitle(int panel, int ctrl, GraphAxis axis);
// Axis line, ticks, tick labels and title in one colour.
void SetAxisColor(int panel, int ctrl, GraphAxis axis, int rgb);
int GetAxisColor(int panel, int ctrl, GraphAxis axis);

// Labels of the x axis: plain numbers, or times of day. In time form an x
// value counts seconds from a midnight (the graph only needs that the value
// modulo 86400 is the time of day); the default labels read HH:MM:SS, or
// HH:MM when the ticks fall on whole minutes. A formatter, when set, makes
// the labels of the time form instead (it gets the tick value and the tick
// step in seconds).
void SetXLabelFormat(int panel, int ctrl, AxisLabelFormat format);
AxisLabelFormat GetXLabelFormat(int panel, int ctrl);
void SetTimeLabelFormatter(int panel, int ctrl, TimeLabelFormatter formatter);
// Tick labels of an axis as they would be drawn now (for checks).
std::vector<std::string> GetAxisTickLabels(int panel, int ctrl, GraphAxis axis);

// The plot area (where plots are drawn) relative to the control's left/top.
struct PlotArea {
    int left = 0, top = 0, width = 0, height = 0;
};
PlotArea GetGraphPlotArea(int panel, int ctrl);
// Where a text plot is drawn at the graph's present size and ranges,
// relative to the control's left/top (all 0 for no such text). A text sits
// beside its point, inside the plot area, and moves up or down, away from
// texts drawn before it, rather than cover them; it is drawn on a veil of
// the plot's background that keeps it readable over the traces.
PlotArea GetPlotTextBox(int panel, int ctrl, int plot);
// Fixed margins around the plot area in pixels; -1 leaves a side automatic
// (wide enough for its axis).
void SetGraphPlotAreaMargins(int panel, int ctrl, int left, int top, int right, int bottom);
// Shows only the right y axis: no frame, grid, background or other axis, so
// that the control reads as a second scale beside another graph.
void SetGraphAxisOnly(int panel, int ctrl);
void SetGraphGrid(int panel, int ctrl, bool visible);

// Zoom style 0..3 (see above); other values are ignored.
void SetZoomStyle(int panel, int ctrl, int style);
int GetZoomStyle(int panel, int ctrl);

// The cursor. With snap it jumps to the nearest point of the line plot under
// the pointer; its y is read against the left or the right axis (yAxis);
// colour kTransparent hides it.
void SetGraphCursorMode(int panel, int ctrl, bool snap, int color, GraphAxis yAxis);
int GetGraphCursorColor(int panel, int ctrl);
// Plot handle and point index the cursor sits on; plot <= 0 when none.
void GetGraphCursorIndex(int panel, int ctrl, int* plot, int* index);
void GetGraphCursor(int panel, int ctrl, double* x, double* y);
// Moves the cursor as a click at pixel (px, py) of the control would.
void PlaceGraphCursor(int panel, int ctrl, int px, int py);

// Repaints now if something changed since the last repaint.
void RefreshGraph(int panel, int ctrl);

// Export of a part of a panel as a picture: the rectangle that holds the
// given controls, as the window shows it, on a white ground. Graphs in it are
// drawn again as lines and texts (vector drawings in SVG and PDF, and sharp at
// any scale in PNG); other controls are drawn as the window draws them.
// Png: scale times the size on the screen, in pixels. Svg and Pdf: one unit
// (1/96 inch) per pixel of the screen; scale is not used.
// The picture is written to a temporary file beside `path` and renamed over
// it when complete, so a failure leaves no partial file. Returns 0, or
// kExportNoArea (no such controls), kExportCannotWrite (the folder or the
// file cannot be written; *error gets the reason when asked for).
enum class ImageFormat { Png, Svg, Pdf };
constexpr int kExportNoArea = -1;
constexpr int kExportCannotWrite = -2;
// Texts that say what a picture or a printed page shows, drawn above the
// controls: lines at the left, one text at the right of the first line.
// Empty: no header, and the picture is the area alone.
struct PictureHeader {
    std::vector<std::string> lines;
    std::string right;
    bool empty() const { return lines.empty() && right.empty(); }
};
struct PictureOptions {
    PictureHeader header;   // Svg and Pdf (a Png never has one)
    bool withCursor = true; // false: the graphs' cursor lines are left out
};
int SavePanelAreaImage(int panel, std::span<const int> ctrls, ImageFormat format, double scale, const std::string& path,
                       std::string* error = nullptr, const PictureOptions& options = {});
// The rectangle those controls cover, relative to the panel: left, top,
// width, height (all 0 when none exists).
void GetPanelAreaRect(int panel, std::span<const int> ctrls, int* left, int* top, int* width, int* height);

} // namespace rt
