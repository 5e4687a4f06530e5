// Shared state flags of the program: whether the logger answered, whether a
// download still waits to be saved (which record sets hold data is the
// store's, records/store.h). All live for the whole run and are read and written on the one user-interface thread.
#pragma once

extern unsigned char file1Saved;       // record set 0 holds nothing that still needs saving
extern unsigned char loggerConnected;  // the logger answered the last connect
extern unsigned char loggerDownloaded; // record set 0 holds a download not yet saved
extern unsigned char downloadCmd;      // the exchange in progress goes on to a download
extern unsigned char scanCOMPort;      // the connect in progress walks through the ports
extern unsigned char COMPortOpened;    // the selected port is open
extern unsigned char updateCursorText; // ticks left that refresh the cursor readout

// Puts every flag back to its start-up value.
void resetFlags();
