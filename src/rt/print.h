// Printing a panel as it is on the screen, through the print dialog.
#pragma once

#include <functional>
#include <span>
#include <string>

#include "rt/graph.h"

class QPrintPreviewDialog;

namespace rt {

// Status of a print: 0 printed; kPrintCancelled the user closed the dialog
// without printing; kPrintFailed the printer (or the file) could not be
// written; -1 no such panel.
constexpr int kPrintCancelled = 1024;
constexpr int kPrintFailed = 1;

// Prints the whole panel on one page, scaled to fit and turned to landscape
// when the panel is wider than high. With showDialog the user chooses the
// printer first. Graphs on the panel are printed as drawings, not as screen
// pixels, so lines stay sharp on paper.
int PrintPanel(int panel, bool showDialog);

// Seam for tests and for printing to a file: while set, PrintPanel shows no
// dialog and writes a PDF to pdfPath when `accept` is true, or reports the
// print as cancelled when it is false. clearPrintToPdf restores the printer.
void setPrintToPdf(const std::string& pdfPath, bool accept = true);
void clearPrintToPdf();

// Prints the rectangle that holds the given controls (as SavePanelAreaImage
// draws it: graphs as vector drawings, no cursor line) on one page, under the
// header, scaled to fill the page inside its margins. The print preview opens
// first, on A4 (Letter where the desktop measures in inches), landscape; the
// user may change printer, paper and orientation there. jobName names the
// print job and a PDF written from the preview. Returns 0 printed,
// kPrintCancelled when the preview was closed without printing,
// kPrintFailed, or -1 when no such controls are shown.
int PrintPanelArea(int panel, std::span<const int> ctrls, const PictureHeader& header, const std::string& jobName);

// Seam for tests: while set, PrintPanelArea shows no preview but hands the
// one it made to the responder, which may look at it, let it draw its pages
// and change its printer (PDF output to a file, paper, orientation). true
// prints on that printer as the preview's Print button would, false closes
// the preview. An empty function restores the dialog.
void setPrintPreviewResponder(std::function<bool(QPrintPreviewDialog&)> responder);

} // namespace rt
