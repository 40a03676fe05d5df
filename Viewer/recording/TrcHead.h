#pragma once
// The head of the trace file: 1024 bytes of exam fields (part 1) and 3072 bytes holding the long
// diagnosis (part 2), with the offsets of every field, the defaults of a new head and the copies
// between head and exam record. Versions before 3.0 share part 1; version 2.3 has a head of its own.
#include <QString>
#include <cstdint>

#include "Viewer/recording/FixedRecord.h"
#include "common/vb/Bytes.h"

class clsExamInfo;

namespace trc {

inline constexpr qsizetype kHead1Len = 1024;
inline constexpr qsizetype kHeadLen = 4096;
inline constexpr qsizetype kEventLen = 76;     // versions 2.7 and 3.0
inline constexpr qsizetype kOldEventLen = 36;  // versions 1.0 to 2.6
inline constexpr qsizetype kEvent23Len = 116;  // version 2.3

// Offsets of the fields the code reads or writes by name.
inline constexpr qsizetype kMagic = 0, kHeadLenAt = 4, kVerMajor = 8, kVerMinor = 12, kStart2 = 316,
                           kDotCount = 444, kEventCount = 448, kDotPerSecond = 502, kFHR1Exist = 650,
                           kMHRExist = 786;

inline constexpr int kChannels = 6;
// Offset of the presence flag of channel i (FHR1, FHR2, UA, AFM, MHR, MSpO2).
[[nodiscard]] constexpr qsizetype FlagAt(int i) {
    return i < 4 ? kFHR1Exist + 4 * i : kMHRExist + 4 * (i - 4);
}

// The head of a new object: magic "trc ", head length 4096, version 3.0, texts and reserved areas
// blank, the unknown numbers -1, counts 0, dates the null date, one dot per second, no channels.
[[nodiscard]] recording::FixedRecord DefaultHead();

// The exam record into the head: every field this version writes (not the magic, head length,
// version, counts, rate, the old diagnosis and bed number, or the reserved areas).
void SetFileInfo(recording::FixedRecord& head, const clsExamInfo& r);
// The head into the exam record, as far as version nVer (major x 10 + minor) holds the fields;
// for nVer 0 the head is first reset except for its channel flags.
void GetFileInfo(recording::FixedRecord& head, int32_t nVer, clsExamInfo& r);

// The version 2.3 head at the start of data into the fields of a default head: head length, ID
// and name, start time, length, counts. False when data holds less than 1024 bytes. The ID and the
// name are big-endian 16-bit texts (without the forbidden characters): they are also handed back
// as they are, since the head's code-page fields cannot hold every character they may carry.
bool ConvertHead23(vb::ByteSpan data, recording::FixedRecord& head, QString* sID, QString* sName);

// major x 10 + minor of a file of nLength bytes whose first bytes are data: 0 for a file below 1024
// bytes or a headerless one of at most 518,400 bytes, -1 for a version outside 0.0..9.9 or a longer
// file without the magic.
[[nodiscard]] int32_t VersionOf(vb::ByteSpan data, int64_t nLength);

// The length a file of version nVer with this head part 1 must have (versions 2.6 and later):
// head length + dots x channels + events x record size, in 64 bits.
[[nodiscard]] int64_t ExpectedLength(const recording::FixedRecord& head, int32_t nVer);

}  // namespace trc
