#pragma once
// Builders of recording files of every layout, written byte by byte from the file descriptions
// without the production code, so that the readers are checked against independent bytes.
#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace testsupport {

// Little-endian fields at an offset; the array grows with zeros when too short.
void PutLong(QByteArray& b, int64_t at, int32_t v);
void PutReal(QByteArray& b, int64_t at, float v);
void PutDate(QByteArray& b, int64_t at, double v);
// Latin-1 text, blank-filled to the width and cut at it.
void PutText(QByteArray& b, int64_t at, int64_t width, const QByteArray& text);
void PutBytes(QByteArray& b, int64_t at, const QByteArray& bytes);
[[nodiscard]] int32_t GetLong(const QByteArray& b, int64_t at);
[[nodiscard]] double GetDate(const QByteArray& b, int64_t at);

// n bytes of a recognisable pattern: seed, seed + 1, ... (mod 251, so never 255).
[[nodiscard]] QByteArray Pattern(int64_t n, int seed);

// One event mark as the file stores it.
struct TrcEvent {
    int32_t nID = 3;
    double tTime = 2.0;
    int32_t nDotPtr = 0;
    QByteArray text;  // code-page bytes, cut to the record's text width
};

// What goes into a trace file. Channels in the order FHR1, FHR2, UA, AFM, MHR, MSpO2; a channel
// is written when its flag is non-zero (3.0, 2.6, 2.7) or when the version always has it.
struct TrcContent {
    std::array<int32_t, 6> flags{};
    std::array<QByteArray, 6> channels;
    std::vector<TrcEvent> events;
    int32_t nDotPerSecond = 1;
    std::optional<int32_t> nHeadLen;  // the version's usual head length when not given
    int64_t nDotCount = -1;           // -1: the length of the channel data
    int64_t nEventCount = -1;         // -1: the number of events
    // Further head fields, written after the builder's own.
    std::function<void(QByteArray& file)> editHead;
};

// Head part 1 of versions 0.9 to 3.0: magic, head length, version; everything else blank or 0.
[[nodiscard]] QByteArray TrcHead1(const QByteArray& magic, int32_t nHeadLen, int32_t nMajor, int32_t nMinor);
// A version 3.0 file: 4096-byte head, the flagged blocks, 76-byte events.
[[nodiscard]] QByteArray BuildTrc30(const TrcContent& c);
// Versions 2.7 and 2.6: 1024-byte head, flagged FHR1..AFM blocks one after another, events after
// them (76 bytes in 2.7, 36 in 2.6).
[[nodiscard]] QByteArray BuildTrc2627(int nVerMinor, const TrcContent& c);
// Versions 2.4, 2.2 (four blocks), 2.1 (three), 2.0 and 1.0 (FHR1 and UA): first block at 1024,
// block k at nHeadLen + k * n, 36-byte events after the last block.
[[nodiscard]] QByteArray BuildTrcBlocks(int nVer, const TrcContent& c);

// Version 2.3: its own head (big-endian UTF-16 texts, packed dates), four blocks, 116-byte events.
struct Trc23Event {
    int32_t nID = 3;
    QByteArray packedTime;  // 8 bytes, PackedDate
    int32_t nDotPtr = 0;
    QString text;
};
[[nodiscard]] QByteArray PackedDate(int year, int month, int day, int hour, int minute, int second);
[[nodiscard]] QByteArray BigEndianText(const QString& s, int width);
[[nodiscard]] QByteArray BuildTrc23(const QString& sID, const QString& sName, const QByteArray& packedStart,
                                    int32_t nTimeLen, const std::array<QByteArray, 4>& channels,
                                    const std::vector<Trc23Event>& events, int32_t nHeadLen = 1024);

// Version 0.9: head part 1, then FHR1 and UA interleaved by dot.
[[nodiscard]] QByteArray BuildTrc09(const QByteArray& fhr1, const QByteArray& ua);
// A headerless recording: FHR1, FHR2 and UA interleaved by dot.
[[nodiscard]] QByteArray BuildTrc00(const QByteArray& fhr1, const QByteArray& fhr2, const QByteArray& ua);

// The versions a trace file has had (major x 10 + minor), oldest first; version 0 has no head.
inline constexpr std::array<int, 10> kTrcVersions{9, 10, 20, 21, 22, 23, 24, 26, 27, 30};
// A recording of version nVer (one of kTrcVersions) holding nDots dots of FHR1 and UA, patterns
// from nSeed, without marks: the plainest file each version's reader takes.
[[nodiscard]] QByteArray BuildTrcOfVersion(int nVer, int64_t nDots, int nSeed);
// The dots a reader takes from such a file: versions 0.9 and 1.0 were written at two a second.
[[nodiscard]] constexpr int64_t DotsRead(int nVer, int64_t nDots) {
    return nVer <= 10 ? nDots / 2 : nDots;
}

// Head offsets of the trace file used by the tests.
namespace trcoff {
inline constexpr int kOrganize = 16, kID = 96, kName = 136, kAge = 196, kDoctor = 208, kStyle = 268,
                     kStart1 = 308, kStart2 = 316, kTimeLen = 324, kDiagnoseOld = 344, kDotCount = 444,
                     kEventCount = 448, kBedNoOld = 452, kClinicID = 462, kInHospID = 482,
                     kDotPerSecond = 502, kMemo = 506, kDevName = 606, kDevNo = 646, kFHR1Exist = 650,
                     kStation = 666, kTechnologist = 706, kBedNo = 766, kMHRExist = 786, kEDC = 794,
                     kReason = 826, kReserved1 = 926, kDiagnose = 1024, kReserved2 = 1824;
// Flag of channel i (0..5).
[[nodiscard]] constexpr int Flag(int i) {
    return i < 4 ? kFHR1Exist + 4 * i : kMHRExist + 4 * (i - 4);
}
}  // namespace trcoff

// The 1024-byte head of a result file and its peaks as seven blocks.
struct Rpt1Peak {
    std::array<int32_t, 7> v{};  // nStyle, nStyleEx, nStart, nKeep, nHeight, nMidValPtr, nMidVal
};
[[nodiscard]] QByteArray BuildRpt1(int32_t nMajor, int32_t nMinor, const std::vector<Rpt1Peak>& peaks,
                                   const std::function<void(QByteArray& head)>& editHead = {});

// A partogram file: head with the count, then 120-byte records.
struct PtgRecord {
    double tTime = 2.0;
    float fDilatation = -99, fStation = -99;
    QByteArray sBP;
    int32_t nFHR = 255;
    QByteArray sContraction, sRemarks, sDoctor;
};
// The head's count is the number of records unless nCount is given.
[[nodiscard]] QByteArray BuildPtg(const std::vector<PtgRecord>& records, int32_t nMajor = 1,
                                  int32_t nMinor = 0, std::optional<int32_t> nCount = std::nullopt);

// Writes bytes to a file; false when it cannot.
bool WriteFile(const QString& path, const QByteArray& bytes);
[[nodiscard]] QByteArray ReadFile(const QString& path);

}  // namespace testsupport
