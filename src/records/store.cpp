#include "records/store.h"

#include <cstring>
#include <new>

namespace {
// Byte offsets inside one block. The temperature and CO2 arrays get 5333
// values each; humidity takes what is left, which is one value more.
constexpr int kStampBytes = kMaxReadings * static_cast<int>(sizeof(unsigned int));
constexpr int kValueBytes = kMaxPoints * static_cast<int>(sizeof(double));
constexpr int kTemOffset = kStampBytes;
constexpr int kTem2Offset = kTemOffset + kValueBytes;
constexpr int kRhOffset = kTem2Offset + kValueBytes;
constexpr int kRhSlots = (kBlockBytes - kRhOffset) / static_cast<int>(sizeof(double));

static_assert(kStampBytes == 64000 && kValueBytes == 42664);
static_assert(kRhOffset % alignof(double) == 0, "value arrays must stay aligned");
static_assert(kRhSlots == kMaxPoints + 1);

// Marks a slot that was never filled; small enough to be invisible on any axis.
constexpr double kEmptyValue = 0.0000001;

void fillValues(double* values, int count)
{
    for (int k = 0; k < count; ++k)
        values[k] = kEmptyValue;
}
} // namespace

unsigned char* ldPtr[2] = {nullptr, nullptr};

unsigned int* rtcPtr[2] = {nullptr, nullptr};
double* vTemPtr[2] = {nullptr, nullptr};
double* vTem2Ptr[2] = {nullptr, nullptr};
double* vRhPtr[2] = {nullptr, nullptr};
// The mapped CO2 values live in static storage, so these never change.
double* vCO2Ptr[2] = {arr_CO2value[0], arr_CO2value[1]};

double arr_CO2value[2][16000];
int xArrIdx[2][16000];

int loggedLength[2] = {0, 0};
int eLength[2] = {0, 0};
int eSampleRate[2] = {0, 0};
char eId[2][12] = {};
char eUnit[2] = {'C', 'C'};
int currDeviceId[2] = {kDefaultDeviceId, kDefaultDeviceId};
unsigned char fileFirst = 0;
unsigned char fileSecond = 0;
char fileName[260] = "";

int allocRecordStore()
{
    if (ldPtr[0] && ldPtr[1])
        return 0;

    // Plain operator new returns storage aligned for any scalar type, so the
    // double arrays placed behind the time stamps are aligned as well.
    unsigned char* blocks[2];
    for (int set = 0; set < 2; ++set) {
        blocks[set] = static_cast<unsigned char*>(::operator new(kBlockBytes, std::nothrow));
        if (!blocks[set]) {
            // Leave nothing half-done behind: a later call may try again.
            if (set == 1)
                ::operator delete(blocks[0]);
            return -1;
        }
    }

    for (int set = 0; set < 2; ++set) {
        unsigned char* block = blocks[set];
        ldPtr[set] = block;
        rtcPtr[set] = reinterpret_cast<unsigned int*>(block);
        vTemPtr[set] = reinterpret_cast<double*>(block + kTemOffset);
        vTem2Ptr[set] = reinterpret_cast<double*>(block + kTem2Offset);
        vRhPtr[set] = reinterpret_cast<double*>(block + kRhOffset);
        vCO2Ptr[set] = arr_CO2value[set];
    }
    return 0;
}

void clearFile_InfoData(signed char set)
{
    if (set < 0 || set > 1)
        return;

    currDeviceId[set] = kDefaultDeviceId;
    std::memset(eId[set], 0, sizeof eId[set]);
    eSampleRate[set] = 0;
    eLength[set] = 0;
    eUnit[set] = 'C';
    loggedLength[set] = 0;

    for (int k = 0; k < kMaxReadings; ++k) {
        arr_CO2value[set][k] = kEmptyValue;
        xArrIdx[set][k] = k + 1;
    }

    // Without its block (allocation failed at start-up) a set has no value
    // arrays to clear; the fields above still describe it as empty.
    if (!ldPtr[set])
        return;
    for (int k = 0; k < kMaxReadings; ++k)
        rtcPtr[set][k] = 0;
    fillValues(vTemPtr[set], kMaxPoints);
    fillValues(vTem2Ptr[set], kMaxPoints);
    fillValues(vRhPtr[set], kRhSlots);
}

void resetRecordStore()
{
    clearFile_InfoData(0);
    clearFile_InfoData(1);
    fileFirst = 0;
    fileSecond = 0;
    fileName[0] = '\0';
}
