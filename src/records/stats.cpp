#include "records/stats.h"

#include <algorithm>

#include "records/reading.h"
#include "records/store.h"

double lpMaxVal[2][3];
double lpMinVal[2][3];
double tmpMaxVal[3];
double tmpMinVal[3];
double coefA;
double coefB;

namespace {
// "No valid reading yet": no reading is below the error floor's negative, and
// every valid one is below the floor itself.
constexpr double kNoMax = -kErrorFloor;
constexpr double kNoMin = kErrorFloor;

constexpr int kTemp = 0;
constexpr int kCO2 = 1;
constexpr int kRh = 2;

void deriveMapping()
{
    coefA = (tmpMaxVal[kRh] - tmpMinVal[kRh]) / (tmpMaxVal[kCO2] - tmpMinVal[kCO2]);
    coefB = tmpMaxVal[kRh] - coefA * tmpMaxVal[kCO2];
}
} // namespace

void fileMinMax_Init(signed char set)
{
    for (int ch = 0; ch < 3; ++ch) {
        lpMaxVal[set][ch] = kNoMax;
        lpMinVal[set][ch] = kNoMin;
    }
}

void GetLogMaxMinVal(double t, double c, double h, signed char set)
{
    const double reading[3] = {t, c, h};
    for (int ch = 0; ch < 3; ++ch) {
        const double v = reading[ch];
        if (isErrorReading(v))
            continue;
        if (v > lpMaxVal[set][ch])
            lpMaxVal[set][ch] = v;
        if (v < lpMinVal[set][ch])
            lpMinVal[set][ch] = v;
    }
}

void allMinMax_Init()
{
    tmpMinVal[kTemp] = 0.0;
    tmpMaxVal[kTemp] = 50.0;
    tmpMinVal[kCO2] = 0.0;
    tmpMaxVal[kCO2] = 9999.0;
    tmpMinVal[kRh] = 0.0;
    tmpMaxVal[kRh] = 100.0;
    deriveMapping();
}

void allMinMax_process()
{
    const int sets = (fileFirst ? 1 : 0) + (fileSecond ? 1 : 0);
    if (sets == 0) {
        fileMinMax_Init(0);
        fileMinMax_Init(1);
        allMinMax_Init();
        return;
    }
    const int base = fileFirst ? 0 : 1;

    for (int ch = 0; ch < 3; ++ch) {
        tmpMinVal[ch] = lpMinVal[base][ch];
        tmpMaxVal[ch] = lpMaxVal[base][ch];
    }

    if (sets == 2) {
        // Set 1 widens the range only where it has valid readings of its own.
        for (int ch = 0; ch < 3; ++ch) {
            if (lpMinVal[1][ch] < kErrorFloor && lpMinVal[1][ch] < lpMinVal[0][ch])
                tmpMinVal[ch] = lpMinVal[1][ch];
            if (lpMaxVal[1][ch] < kErrorFloor && lpMaxVal[1][ch] > lpMaxVal[0][ch])
                tmpMaxVal[ch] = lpMaxVal[1][ch];
        }
    }

    for (int ch = 0; ch < 3; ++ch) {
        // A channel with nothing but error points still needs an axis.
        if (!(tmpMinVal[ch] < kErrorFloor)) {
            tmpMinVal[ch] = 0.0;
            tmpMaxVal[ch] = 1.0;
        }
        // A flat trace gets an axis one unit tall instead of an empty one,
        // which also keeps the CO2 map's divisor non-zero.
        if (tmpMinVal[ch] == tmpMaxVal[ch])
            tmpMaxVal[ch] += 1.0;
    }

    deriveMapping();
}

void resetStats()
{
    fileMinMax_Init(0);
    fileMinMax_Init(1);
    allMinMax_Init();
}

void CO2Value2Rh_yAxis()
{
    const unsigned char holdsData[2] = {fileFirst, fileSecond};
    for (int set = 0; set < 2; ++set) {
        if (!holdsData[set] || !vTem2Ptr[set])
            continue;
        // The value arrays end at kMaxPoints; never follow a larger count.
        const int points = std::clamp(loggedLength[set], 0, kMaxPoints);
        const double* co2 = vTem2Ptr[set];
        double* mapped = vCO2Ptr[set];
        for (int i = 0; i < points; ++i)
            mapped[i] = isErrorReading(co2[i]) ? co2[i] : coefA * co2[i] + coefB;
    }
}
