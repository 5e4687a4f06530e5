// The two record sets held in memory: set 0 takes a download from the logger
// or a loaded file, set 1 only a loaded file, so that two recordings can be
// drawn over each other. Every view reads these arrays directly by set index;
// what writes them goes through records/intake.h (append a point, set a set's
// information, empty a set).
#pragma once

// A set holds at most this many points. The logger's memory holds 16000
// readings, three per point (temperature, CO2, humidity).
constexpr int kMaxPoints = 5333;
constexpr int kMaxReadings = 16000;
// One set's block: 16000 time stamps followed by the three value arrays.
constexpr int kBlockBytes = 192000;

// Per-set memory block: time stamps, then temperature, CO2 and humidity.
extern unsigned char* ldPtr[2];

extern unsigned int* rtcPtr[2]; // time stamp of each point (compact clock value)
extern double* vTemPtr[2];      // air temperature, in the set's unit
extern double* vTem2Ptr[2];     // CO2 in ppm
extern double* vRhPtr[2];       // relative humidity in % (room for 5334 values)
extern double* vCO2Ptr[2];      // CO2 mapped onto the humidity axis, for plotting

extern double arr_CO2value[2][16000]; // storage behind vCO2Ptr
extern int xArrIdx[2][16000];         // point numbers 1, 2, 3, ... for the chart and table

extern int loggedLength[2]; // points held
extern int eLength[2];      // the logger's record count: readings, three per point
extern int eSampleRate[2];  // seconds between two points
extern char eId[2][12];     // identifier of the logger that recorded the set
extern char eUnit[2];       // 'C' or 'F' ('f' counts as 'F', anything else as 'C')
extern int currDeviceId[2]; // device number, first line of a record text file

// Device number of a set that has none of its own.
constexpr int kDefaultDeviceId = 23;

// Which sets hold data to show: the chart, the table, the statistics and the
// name tips draw only these.
extern unsigned char fileFirst;  // record set 0 holds data to show
extern unsigned char fileSecond; // record set 1 holds data to show

// The name shown for the set described last: the file it came from or went
// to, or "*.txt" for a download not yet saved.
extern char fileName[260];

// Obtains the two blocks and sets the value pointers. Only the first
// successful call allocates; later calls return 0 at once. Returns -1 when
// the memory could not be obtained (the pointers then stay null).
int allocRecordStore();

// Empties one set: information fields back to their defaults, every time
// stamp 0, every value slot 1e-7, point numbers 1..16000. Any index other
// than 0 or 1 does nothing. The other set, the flags and the statistics are
// left alone; callers refresh those themselves.
void clearFile_InfoData(signed char set);

// Both sets empty and not shown, no name: the store as the program starts.
// The blocks stay allocated.
void resetRecordStore();
