// Printing a panel as it is on the screen, through the print dialog.
#pragma once

#include <string>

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

} // namespace rt
