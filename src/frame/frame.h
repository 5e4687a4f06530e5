// What every part of the program may use of the main window's frame: the panel
// handles, the status line, the progress popup's text and the question that
// guards an unsaved download. Nothing here reaches the views or the exchange.
#pragma once

// Status line colours.
constexpr int kColorRed = 0xFF0000;
constexpr int kColorBlue = 0x0000FF;

// Panel handles, loaded once and kept for the whole run.
extern int hMainPanel;
extern int hSetPanel;
extern int hProgressPanel;

void sendUserMessage(const char* text, int color);

// The one line of text the progress popup shows, without the download's bar.
void showProgressText(const char* text);

// The progress popup during a download: the text ("Points: N"), the bar of
// the points received out of the points the logger holds, and the time the
// rest takes on the line.
void showDownloadProgress(const char* text, int received, int expected, int secondsLeft);

// The unsaved-download check run before a command that would discard set 0:
// 1 to go on, 0 when the user answered No. Its third answer, Save..., saves
// set 0 through the installed saver (the Save command) and goes on only when
// the download was saved.
int confirmDataClear();
// Start-up installs the Save command here: the frame knows no file.
void setDownloadSaver(void (*save)());
