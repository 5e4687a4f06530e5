#include "chart/printing.h"

#include "chart/chart_export.h"
#include "frame/frame.h"
#include "rt/popup.h"
#include "rt/print.h"

char warn9[100] = "Warning!";
char warn20[100] = "Occur Error in Printing!";

void PrintGraph(int, int, void*, int panel)
{
    // The page set-up (orientation, scaling to the page, fonts) is the print
    // back end's: it prints the panel whole, turned to fit the paper.
    const int status = rt::PrintPanel(panel, true);
    // A cancelled dialog is the user's choice, not a failure.
    if (status > 0 && status != rt::kPrintCancelled)
        rt::MessagePopup(warn9, warn20);
}

void PrintChartCallBack(int, int, void*, int)
{
    const std::vector<int> ids = chartExportCtrls();
    const int status = rt::PrintPanelArea(hMainPanel, ids, chartHeader("Printed"), "TALVERION chart");
    // Closing the preview is the user's choice, not a failure.
    if (status != 0 && status != rt::kPrintCancelled)
        rt::MessagePopup(warn9, warn20);
}
