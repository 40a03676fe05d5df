/*
 * Holds recorded sample loops in memory and plays the ECG, respiration and pleth ones piece by
 * piece. LoadDemoData fills the arrays from the demo folder; before that they hold zeros. The
 * playing functions keep no position themselves: the caller passes the same nPos to each call to
 * continue where the last one ended.
 */
#include "Viewer/framework/mdlDemo.h"

#include <QFile>
#include <algorithm>

#include "common/funlib/ErrorLog.h"
#include "common/funlib/Files.h"
#include "common/funlib/PlainFile.h"
#include "common/funlib/Text.h"
#include "common/funlib/WholeFile.h"
#include "common/mdlDefine.h"
#include "common/platform/Paths.h"

namespace mdlDemo {

std::array<uint8_t, kFetalCount> FHR1Demo{};
std::array<uint8_t, kFetalCount> FHR2Demo{};
std::array<uint8_t, kFetalCount> UADemo{};
std::array<uint8_t, kFetalCount> AFMDemo{};
std::array<uint8_t, kECGCount> ECGDemo{};
std::array<uint8_t, kRespCount> RespDemo{};
std::array<uint8_t, kPlethCount> PlethDemo{};

namespace {

// Plays nCount samples from the loop, nStep entries apart.
void Play(std::span<const uint8_t> loop, int32_t nStep, int32_t nCount, std::span<uint8_t> buf,
          int32_t& nPos) {
    const auto size = static_cast<int32_t>(loop.size());
    // A position handed in from elsewhere may lie outside the loop; reading there would run off it.
    if (nPos < 0 || nPos >= size) nPos = 0;
    // Writes no more than the buffer holds; entries of buf beyond nCount keep their values.
    const int32_t n = std::min(nCount, static_cast<int32_t>(buf.size()));
    for (int32_t i = 0; i < n; ++i) {
        buf[static_cast<size_t>(i)] = loop[static_cast<size_t>(nPos)];
        nPos += nStep;
        // Restarts at 0 without carrying the overshoot: in a loop of 10 with step 2, a start at 1
        // plays 1, 3, 5, 7, 9 and then 0, 2, 4.
        if (nPos >= size) nPos = 0;
    }
}

}  // namespace

bool LoadFileToBuf(const QString& sFile, std::span<uint8_t> buf) {
    // The check has already told the user about a missing or empty file; the buffer keeps its values.
    if (mdlFunLib::CheckFile(sFile, true) != 0) return true;
    const QString source = QStringLiteral("mdlDemo.LoadFileToBuf");
    QFile f;
    if (!mdlFunLib::OpenPlainFile(mdlFunLib::TrimEx(sFile), f)) {
        mdlFunLib::LogError(source, QString(), 1, {75, mdlFunLib::SystemReason(errno)});
        return false;
    }
    // Reads at most the buffer's size, so the rest of a longer file is ignored.
    const QByteArray bytes = f.read(static_cast<qint64>(buf.size()));
    if (bytes.isEmpty() && f.error() != QFileDevice::NoError) {
        mdlFunLib::LogError(source, QString(), 1, {57, f.errorString()});
        return false;
    }
    // Cleared only after the read, so a failed one leaves the old samples. A shorter file ends in
    // zeros: 3 bytes in a buffer of 5 leave 2.
    std::fill(buf.begin(), buf.end(), uint8_t{0});
    std::copy(bytes.cbegin(), bytes.cend(), buf.begin());
    return true;
}

void LoadDemoData() {
    const QString dir = platform::JoinPath(platform::ProgramFolder(), QStringLiteral("demo"));
    // Results are dropped on purpose: one file that fails does not keep the others from loading.
    auto load = [&](const char* name, std::span<uint8_t> buf) {
        (void)LoadFileToBuf(platform::JoinPath(dir, QString::fromLatin1(name)), buf);
    };
    load("FHR1Demo.dat", FHR1Demo);
    load("FHR2Demo.dat", FHR2Demo);
    load("UADemo.dat", UADemo);
    load("AFMDemo.dat", AFMDemo);
    load("ECGDemo.dat", ECGDemo);
    load("RespDemo.dat", RespDemo);
    load("PlethDemo.dat", PlethDemo);
}

void GetDemoECG(std::span<uint8_t> buf, int32_t& nPos) {
    // Step 2 plays every second entry, so a full call moves 2 x conECGRate entries through the
    // loop.
    Play(ECGDemo, 2, conECGRate, buf, nPos);
}

void GetDemoResp(std::span<uint8_t> buf, int32_t& nPos) {
    Play(RespDemo, 1, conRESPRate, buf, nPos);
}

void GetDemoPleth(std::span<uint8_t> buf, int32_t& nPos) {
    Play(PlethDemo, 1, conPlethRate, buf, nPos);
}

}  // namespace mdlDemo
