#include "app/shell.h"

#include <cstdlib>

#include "app/flags.h"
#include "app/handlers.h"
#include "app/ids.h"
#include "app/settings_file.h"
#include "chart/chart_commands.h"
#include "chart/chart_view.h"
#include "exchange/operations.h"
#include "exchange/state_machine.h"
#include "link/serial_port.h"
#include "chart/y_axes.h"
#include "records/stats.h"
#include "records/store.h"
#include "rt/graph.h"
#include "rt/panel.h"
#include "rt/popup.h"
#include "rt/serial.h"
#include "rt/system.h"
#include "table/table_view.h"

int hMainPanel = 0;
int hSetPanel = 0;
int hProgressPanel = 0;

const char* const kManualFile = "TLV4150QR.pdf";

namespace {
const char* const kPanelFile = "TALVERION.uir";
const char* const kWarnTitle = "Warning!";
} // namespace

int loadPanels()
{
    registerPanelIds();
    rt::setHandlerTable(programHandlers());
    const std::string file = rt::MakePathname(rt::GetProjectDir(), kPanelFile);
    if ((hMainPanel = rt::LoadPanel(0, file, MAINPANEL)) < 0)
        return -1;
    if ((hSetPanel = rt::LoadPanel(0, file, SETLOGGER)) < 0)
        return -1;
    if ((hProgressPanel = rt::LoadPanel(0, file, PROGRESS)) < 0)
        return -1;
    return 0;
}

int talverionMain(int argc, char** argv)
{
    if (rt::InitRunTime(argc, argv) == 0)
        return -1;
    if (loadPanels() < 0)
        return -1;
    startUp_Init();
    rt::DisplayPanel(hMainPanel);
    // Find the logger by itself, exactly as the Auto connect command does.
    AutoConnectCallBack(rt::GetPanelMenuBar(hMainPanel), MENU_AUTOCONNECT, nullptr, hMainPanel);
    // Start-up measurements (bench/bench_startup) end the run once idle.
    if (std::getenv("TALVERION_REPORT_IDLE"))
        rt::reportIdleWhenShown();
    rt::RunUserInterface();
    end_saveInformation();
    rt::DiscardPanel(hMainPanel);
    return 0;
}

void startUp_Init()
{
    load_iniFile(0);

    for (int set = 0; set < 2; ++set)
        for (int ch = 0; ch < 3; ++ch) {
            rt::SetCtrlTextColor(hMainPanel, traceLabelCtrl(set, ch), arrPlotColor[set][ch]);
            rt::SetCtrlFrameColor(hMainPanel, traceSwatchCtrl(set, ch), arrPlotColor[set][ch]);
        }
    // Each axis wears the colour of the first set's trace drawn against it.
    chartLook_Init();
    rt::SetAxisColor(hMainPanel, MAINPANEL_CHART, rt::LEFT_Y_AXIS, arrPlotColor[0][0]);
    rt::SetAxisColor(hMainPanel, MAINPANEL_CHART, rt::RIGHT_Y_AXIS, arrPlotColor[0][2]);
    rt::SetAxisColor(hMainPanel, MAINPANEL_CO2AXIS, rt::RIGHT_Y_AXIS, arrPlotColor[0][1]);

    // The first zoom style, checked in the menu, as if the user had chosen it.
    zoomStyleCallBack(rt::GetPanelMenuBar(hMainPanel), MENU_ZOOM_1, nullptr, hMainPanel);

    if (portNo < 1 || portNo > 16)
        portNo = 3;
    baudRate = 9600;
    parity = 0;
    dataBits = 8;
    stopBits = 1;

    // The record store is the program's memory for two recordings; without it
    // nothing can be shown, so the program cannot go on.
    if (allocRecordStore() != 0) {
        rt::MessagePopup(kWarnTitle, "Not enough memory for the record store.");
        std::exit(-1);
    }

    wState = kStateIdle;
    clearAllRecordSets();
}

void clearAllRecordSets()
{
    fileFirst = 0;
    fileSecond = 0;
    loggerConnected = 0;
    loggerDownloaded = 0;
    downloadCmd = 0;
    file1Saved = 1;

    clearFile_InfoData(0);
    clearFile_InfoData(1);

    allMinMax_process();
    CO2Value2Rh_yAxis();
    update_chart(1);
    update_table(2);
}

void end_saveInformation()
{
    if (portNo > 0)
        rt::CloseCom(portNo);
    load_iniFile(1);
}

void sendUserMessage(const char* text, int color)
{
    rt::SetCtrlTextColor(hMainPanel, MAINPANEL_STATUS, color);
    rt::SetCtrlText(hMainPanel, MAINPANEL_STATUS, text);
}

int confirmDataClear()
{
    if (loggerDownloaded != 1)
        return 1;
    sendUserMessage("WARNING: Data is not store !", kColorRed);
    return rt::ConfirmPopup(kWarnTitle, "The Data will be cleared! Are you Sure?");
}

void ExitProgram(int, int, void*, int)
{
    if (confirmDataClear())
        rt::QuitUserInterface(0);
}

void ManualCallBack(int, int, void*, int)
{
    // The manual sits next to the executable; the desktop's viewer shows it.
    // Whether a viewer could be started is not reported.
    rt::LaunchExecutable("xdg-open", rt::MakePathname(rt::GetProjectDir(), kManualFile));
}

void AboutCallBack(int, int, void*, int) { rt::MessagePopup("About...", "  Talverion Ver 2.00  \n"); }

int pMonitorCallBack(int panel, int event, void*, int, int)
{
    switch (event) {
    case rt::EVENT_CLOSE:
        ExitProgram(rt::GetPanelMenuBar(panel), MENU_EXIT, nullptr, panel);
        break;
    case rt::EVENT_PANEL_SIZE:
        rt::SetActiveCtrl(panel, MAINPANEL_CO2AXIS);
        update_yAxis(1);
        break;
    default:
        break;
    }
    return 0;
}
