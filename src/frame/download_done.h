// What happens after a download ended complete ("Download OK!"), beyond the
// logger program: the window hands it to the archive. The archive lives
// above this floor, so start-up installs the handler; until then, and in a
// run without a window (which archives the download itself after its file),
// a complete download calls nothing.
#pragma once

using DownloadDoneHandler = void (*)();

// Installs the handler, or none with nullptr.
void setDownloadDoneHandler(DownloadDoneHandler handler);

// Called by the exchange once set 1 holds a complete download.
void downloadDone();
