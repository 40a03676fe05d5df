#pragma once
// What the fetal-monitor protocol versions share: the package loop with its module and length rules,
// the writers of each package's values, limits and debug keys, the 0x11 head, and the ending of a
// decode with its message. Versions 0x10 and 0x12 differ from 0x11 in the head and in where some
// package fields lie; they reuse these with their own offsets.
#include <QString>
#include <array>
#include <cstdint>
#include <span>

#include "Viewer/link/PayloadReader.h"
#include "Viewer/link/clsRS485.h"

class clsDevice;
class clsWave;

namespace fetalpkg {

// A package failure: its message ends the payload.
struct PackageError {
    QString sMsg;
};

using Scratch = std::array<uint8_t, clsRS485::kScratchLen>;

// One payload being decoded.
struct Payload {
    clsDevice& d;
    const linkdec::PayloadReader& in;
    bool bDebug;
    Scratch& scratch;
};

// A package kind of a version: its style, name, module flag (none: always allowed), length in bytes
// (a half-rate wave makes it fractional with an odd rate) and the writer of its values at p.
struct Package {
    uint8_t nStyle;
    const char* sName;
    bool clsDevice::*bHave;
    double fLen;
    void (*Write)(const Payload& c, int64_t p);
};

// Packages from p while p < n - 1: an unknown style, a module missing on the bed or a package that
// runs past the payload throws its PackageError; the packages before it stay written.
void PackageLoop(const Payload& c, int64_t p, std::span<const Package> packages);

// The 7-byte head of versions 0x11 and 0x12: checked against the identified monitor (nothing
// written when it differs), then bed number, status and event bits, and the head's debug keys.
void Head(const Payload& c);

// Stages one second of samples; a wave whose rate the samples do not cover is an out-of-range error.
void StageWave(clsWave& wave, vb::ByteSpan samples, const linkdec::PayloadReader& in);

// Package writers with the fields at their offsets. FMAP: US1, US2, TOCO from iUS1 on, the flags at
// iFlags, AFM at iAFM (below 0: the version sends none, AFM has no value).
void FMAPFields(const Payload& c, int64_t iUS1, int64_t iAFM, int64_t iFlags);
// ECG values from h: heart rate, respiration rate, two temperatures, flags; then the limits.
void ECGValues(const Payload& c, int64_t h);
// SpO2 values from i: SpO2, pulse rate, flags; then the limits.
void SpO2Values(const Payload& c, int64_t i);
// The 0x11 layouts of the FMAP, ECG (both waves then the values) and MSpO2 packages whose style byte is at p.
void FMAP11(const Payload& c, int64_t p);
void ECG11(const Payload& c, int64_t p);
void MSpO211(const Payload& c, int64_t p);
void NIBP11(const Payload& c, int64_t p);
void FMIP11(const Payload& c, int64_t p);

// Bit n of b as 0 or 1.
[[nodiscard]] int32_t Bit(uint8_t b, int n);
// The status byte into the bed: print status, print error, alarm status.
void Status(clsDevice& d, uint8_t nStatus);

// Logs a decode's message in the bed's ring under "Device<n>:clsRS485.<sDecoder>".
void Log(clsDevice& d, const char* sDecoder, const QString& sMsg);

// Runs a decode and ends it: the message of a failure (a package's, or an out-of-range read's
// description) is logged and gives false; true without one.
template <typename Fn>
bool Run(clsDevice& d, const char* sDecoder, Fn&& fn) {
    QString sMsg;
    try {
        fn();
    } catch (const PackageError& e) {
        sMsg = e.sMsg;
    } catch (const linkdec::OutOfRange& e) {
        sMsg = e.Description();
    }
    if (sMsg.isEmpty()) return true;
    Log(d, sDecoder, sMsg);
    return false;
}

}  // namespace fetalpkg
