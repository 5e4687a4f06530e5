// Panels from the panel file, controls by panel and id, menus, popups and the
// event loop. The program names panels by the handle that loading returns and
// controls and menu items by the integer ids it registers for each panel.
#pragma once

#include <functional>
#include <span>
#include <string>

#include "rt/events.h"

class QWidget;
class QAction;

namespace rt {

// Creates the application object on first call (kept for the whole run) and
// fixes numeric formatting to the C locale. Returns 1, or 0 on failure.
int InitRunTime(int& argc, char** argv);

// The program's handler table, looked up by the names in the panel file.
void setHandlerTable(std::span<const Handler> table);

// Ids of the controls and menu items of one panel (by its resource number).
// Loading fails when the form lacks one of these object names.
void setPanelIds(int resourceId, std::span<const IdName> controls, std::span<const IdName> menuItems);

// Loads panel `resourceId` from the panel file: a positive handle, or a
// negative value when the file or the panel is missing or malformed or a
// handler name is unknown.
int LoadPanel(int parent, const std::string& file, int resourceId);
// Shows a panel, fitted into the free area of its screen (never past an
// edge, never larger than the screen), maximised when its place says so.
int DisplayPanel(int panel);
int DiscardPanel(int panel);

// Shows the panel as a modal popup and returns at once; timers and serial
// input keep running. RemovePopup(0) hides the most recent popup, (1) all.
int InstallPopup(int panel);
int RemovePopup(int all);
int topPopup(); // the most recent popup, 0 when none

int RunUserInterface();
void QuitUserInterface(int code);

// For start-up measurements: once the first shown panel is on screen and the
// event queue has run dry, prints "idle" on standard output and ends the
// event loop as if the user had quit. Call before RunUserInterface.
void reportIdleWhenShown();

// Timers of loaded panels run when enabled (the default). Tests switch them
// off and call the tick handler by hand so that time-outs are exact.
void setTimersEnabled(bool enabled);

// Controls. A button's text is its label as shown, without the marker of its
// Alt key. A label or read-only field with an accessible name of its own
// gives screen readers its text as the accessible description, and a new
// text is announced to them.
void SetCtrlText(int panel, int ctrl, const std::string& text);
std::string GetCtrlText(int panel, int ctrl);
void SetCtrlInt(int panel, int ctrl, int value); // progress bars: the value shown
int GetCtrlInt(int panel, int ctrl);
void SetCtrlRange(int panel, int ctrl, int minimum, int maximum);  // progress bars and numeric fields
void SetCtrlMaxLength(int panel, int ctrl, int characters);        // text fields: what can be typed or pasted
void AppendCtrlText(int panel, int ctrl, const std::string& text); // text boxes
void ResetTextBox(int panel, int ctrl, const std::string& text = {});
void SetCtrlTextColor(int panel, int ctrl, int rgb);
int GetCtrlTextColor(int panel, int ctrl);
void SetCtrlTextBgColor(int panel, int ctrl, int rgb);
void SetCtrlFrameColor(int panel, int ctrl, int rgb);
int GetCtrlFrameColor(int panel, int ctrl);
void SetCtrlDimmed(int panel, int ctrl, bool dimmed);
bool GetCtrlDimmed(int panel, int ctrl);
void SetCtrlVisible(int panel, int ctrl, bool visible);
bool GetCtrlVisible(int panel, int ctrl);
struct Rect {
    int left = 0, top = 0, width = 0, height = 0;
};
Rect GetCtrlRect(int panel, int ctrl); // relative to the panel
void SetCtrlPos(int panel, int ctrl, int left, int top);
void FitCtrlToText(int panel, int ctrl); // labels: size to the whole text
int GetPanelWidth(int panel);
// The panel's window title.
void SetPanelTitle(int panel, const std::string& title);
std::string GetPanelTitle(int panel);
// Whether a panel is on screen: shown, and not hidden again since.
bool PanelShown(int panel);

// Where a top-level panel is: its inside (the window frame not counted) in
// screen coordinates, the normal rectangle while it is maximised, and
// whether it is maximised.
struct PanelPlace {
    int left = 0, top = 0, width = 0, height = 0;
    bool maximized = false;
    bool operator==(const PanelPlace&) const = default;
};
PanelPlace GetPanelPlace(int panel);
// Puts a panel at a place before it is shown. A place whose top edge lies on
// no screen (a monitor unplugged since) is not used: the panel keeps its
// size and is centred on the primary screen. Either way it is then fitted
// into the free area of its screen.
void SetPanelPlace(int panel, const PanelPlace& place);
// Centres a panel on the primary screen, fitted into its free area.
void CenterPanel(int panel);
void SetActiveCtrl(int panel, int ctrl);
int GetActiveCtrl(int panel); // 0 when none of the registered controls
void GetRelativeMouseState(int panel, int* x, int* y);

// Menu items of a panel's menu bar; the menu bar handle is the panel handle.
int GetPanelMenuBar(int panel);
void SetMenuChecked(int menuBar, int item, bool checked);
bool GetMenuChecked(int menuBar, int item);
void SetMenuDimmed(int menuBar, int item, bool dimmed);
bool GetMenuDimmed(int menuBar, int item);
void SetMenuEmphasis(int menuBar, int item, bool emphasis); // the port can be used
bool GetMenuEmphasis(int menuBar, int item);
// The text of an item, shown as given: no character in it marks a shortcut.
void SetMenuItemText(int menuBar, int item, const std::string& text);
std::string GetMenuItemText(int menuBar, int item);
void SetMenuVisible(int menuBar, int item, bool visible);
bool GetMenuVisible(int menuBar, int item);

// Qt objects behind handles, for views that need a Qt type from the run-time.
QWidget* panelWidget(int panel);
QWidget* ctrlWidget(int panel, int ctrl);
QAction* menuAction(int menuBar, int item);

// Lets the user drop one local file on the panel: `handler` gets the panel,
// the control under the drop point (0 when on none) and the file's path,
// run as a handler once the drop is over. Files that `accepts` refuses, more
// than one file, and drops while a popup is up are refused.
void SetPanelDropHandler(int panel, std::function<bool(const std::string& path)> accepts,
                         std::function<void(int panel, int ctrl, const std::string& path)> handler);

// Runs `fn` now if no handler is running, otherwise as soon as the running
// handler has returned. Used by sources of events (serial input) that must
// never enter a handler while another one is still running.
void runWhenIdle(std::function<void()> fn);

// Ties the program's windows to its desktop entry (the desktop finds the
// entry's name and icon by it) and gives every window the icon: the image
// file `iconFile`, else the icon theme's `iconName`. Call after InitRunTime.
void SetApplicationIdentity(const std::string& desktopFileName, const std::string& iconName,
                            const std::string& iconFile);

} // namespace rt
