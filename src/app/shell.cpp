#include "app/shell.h"

#include <cstdlib>

#include "app/flags.h"
#include "app/handlers.h"
#include "app/ids.h"
#include "app/settings_file.h"
#include "app/window_place.h"
#include "chart/chart_commands.h"
#include "chart/chart_view.h"
#include "chart/y_axes.h"
#include "exchange/operations.h"
#include "exchange/state_machine.h"
#include "link/commands.h"
#include "link/parser.h"
#include "link/serial_port.h"
#include "records/clock.h"
#include "records/stats.h"
#include "records/store.h"
#include "rt/graph.h"
#include "rt/panel.h"
#include "rt/popup.h"
#include "rt/serial.h"
#include "rt/system.h"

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
    showMainWindow();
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

void resetProgramState()
{
    resetFlags();
    resetStateWord();
    resetSerialPort();
    resetCommands();
    resetAnswerFields();
    resetParser();
    resetRecordStore();
    resetStats();
    resetClock();
    resetWindowPlace();
}

void startUp_Init()
{
    resetProgramState();
    // The port hands its lines to the parser; the port itself knows no answer.
    setRxLineHandler(eiPaser);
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

void end_saveInformation()
{
    if (portNo > 0)
        rt::CloseCom(portNo);
    load_iniFile(1);
}
