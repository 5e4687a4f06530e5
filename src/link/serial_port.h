// The serial port the logger hangs on: scan of ports 1 to 16 with the port
// menu's marks, opening with the logger's line settings, sending, and the
// receive handler that hands each line ended by a carriage return to the parser.
#pragma once

#include <string>

#include "link/answer_fields.h"

extern int portNo;    // selected port, 1..16
extern int prePortNo; // port on which an automatic connect began
// The port the settings file keeps: the one it named, until the user chooses
// a port in the menu or a logger answers on another one. A search that finds
// no logger, or a scan that opens another port because the user's is
// missing, moves portNo for this run only.
extern int keptPortNo;
// The selected port's line hung up or its device went away (the port is
// closed); cleared when the port opens again.
extern unsigned char portLineClosed;
extern int baudRate;
extern int parity;
extern int dataBits;
extern int stopBits;
extern unsigned char arrCOMPortAvail[17]; // [1..16]: the port opened in the last scan
extern int arrCOMPortMenuItem[17];        // [1..16]: the port's menu item

// Opens the port with the logger's line settings, empties both queues and
// hands its lines to the parser; false when the port cannot be opened.
bool openCMPort(int port);
void check_COMPort_available(int unused);
void COMPortSelectCallBack(int menuBar, int menuItem, void* callbackData, int panel);
// The port menu is about to open: every port is looked at again and its item
// shows the device behind it, without touching the open port or the
// selection, so that an adapter plugged in since start-up can be chosen.
void COMPortMenuOpenCallBack(int menuBar, int menuItem, void* callbackData, int panel);
// The system refused the last opening of the port for lack of permission.
bool portDenied(int port);
// What the user is told when the system refused `device` of `port`: joining
// the device's group where that group is one made for serial lines
// (serialDeviceGroup), else the owner and a udev rule.
bool serialDeviceGroup(const std::string& group);
std::string noPermissionAdvice(int port, const std::string& device, const std::string& owner, const std::string& group);
void txCommand(const char* bytes, int count);
void COMPortRxCallBack(int port, int eventMask, void* callbackData);

// Who takes each line the receive handler collects in rxBuf: the parser,
// installed at start-up, so that the port knows nothing of what lines mean.
using RxLineHandler = void (*)();
void setRxLineHandler(RxLineHandler handler);

// Port 3 selected, no scan made, the logger's line settings: the port's
// state as the program starts. Opens and closes nothing.
void resetSerialPort();
