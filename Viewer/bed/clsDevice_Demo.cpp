// Demo mode: the bed makes its own data seconds from the stored demo curves and small random
// variations and feeds them through the same data check as a monitor's seconds.
#include <array>
#include <random>

#include "Viewer/bed/DemoRandom.h"
#include "Viewer/bed/clsDevice.h"
#include "Viewer/framework/mdlDemo.h"
#include "common/vb/Convert.h"

namespace {

std::mt19937& Generator() {
    static std::mt19937 gen{std::random_device{}()};
    return gen;
}

bed::RandomSource& Source() {
    static bed::RandomSource source;
    return source;
}

// A value from a random expression, taken to the nearest whole number (halves to even).
int32_t Whole(double v) {
    return vb::CLng(v);
}

}  // namespace

namespace bed {

void SeedDemoRandom(uint32_t nSeed) {
    Generator().seed(nSeed);
}

void SetDemoRandom(RandomSource source) {
    Source() = std::move(source);
}

double DemoRnd() {
    if (Source()) return Source()();
    return std::uniform_real_distribution<double>(0.0, 1.0)(Generator());
}

}  // namespace bed

void clsDevice::SetWorkMode(int32_t nNewWorkMode) {
    if (nNewWorkMode == nWorkMode) return;
    nWorkMode = nNewWorkMode;
    if (nNewWorkMode != 1) return;
    SetLinked(true);
    InitDemo();
}

void clsDevice::InitDemo() {
    if (!bInitDevice) {
        // A bed that already knows its monitor keeps that configuration and name.
        sName = QStringLiteral("Demo");
        bHaveFMAP = true;
        bHaveECG = bHaveSpO2 = bHaveNIBP = nDeviceNo % 4 == 3;
        bHaveFMIP = false;
        RTNum.bIPExist = false;
        bInitDevice = true;
        AlarmInit();
    }
    if (bHaveFMAP || bHaveFMIP) {
        // The demo's fetal channels are ultrasound and TOCO.
        RTNum.nDECGCable = 0;
        RTNum.nIUPTOCOCable = 0;
    }
}

void clsDevice::GenerateDemoData() {
    clsRTNum& r = RTNum;
    if (bHaveFMAP || bHaveFMIP) {
        const auto p = static_cast<size_t>(nCounter[3]);
        r.nUS1 = mdlDemo::FHR1Demo[p];
        r.nUS2 = mdlDemo::FHR2Demo[p];
        r.nTOCO = mdlDemo::UADemo[p];
        r.nAFM = mdlDemo::AFMDemo[p];
        r.nUS1Quality = r.nUS2Quality = 1;
        r.nUS1Cable = r.nUS2Cable = r.nTOCOCable = 1;
        nCounter[3] = nCounter[3] + 1 >= mdlDemo::kFetalCount ? 0 : nCounter[3] + 1;
    }
    // One second of waveform; the rates of const.cfg are at most this many samples.
    std::array<uint8_t, 1024> buf{};
    if (bHaveECG) {
        r.nECGHR = Whole(75 + bed::DemoRnd() * 3);
        r.nRR = Whole(25 + bed::DemoRnd() * 3);
        r.nTemp1 = Whole(175 + bed::DemoRnd() * 3);
        r.nTemp2 = 255;
        r.nLeadName = 1;
        r.nLeadStatus = 1;
        r.nTemp1Sensor = 1;
        r.nTemp2Sensor = 0;
        mdlDemo::GetDemoECG(buf, nCounter[4]);
        (void)ECGWave.SetNewBuf(buf.data());
        mdlDemo::GetDemoResp(buf, nCounter[5]);
        (void)RespWave.SetNewBuf(buf.data());
    }
    if (bHaveSpO2) {
        r.nSpO2 = Whole(97 + bed::DemoRnd() * 3);
        r.nPR = Whole(75 + bed::DemoRnd() * 3);
        r.nSpO2Sensor = 1;
        mdlDemo::GetDemoPleth(buf, nCounter[6]);
        (void)PlethWave.SetNewBuf(buf.data());
    }
    if (bHaveNIBP) {
        if (nCounter[7] % 600 == 0) {
            nCounter[7] = 0;
            r.nNewSYS = Whole(116 + bed::DemoRnd() * 8);
            r.nNewDIA = Whole(76 + bed::DemoRnd() * 8);
            r.nNewMAP = Whole((2.0 * r.nNewDIA + r.nNewSYS) / 3.0);
        }
        ++nCounter[7];
    }
    CheckData(true);
}
