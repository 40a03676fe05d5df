/*
 * Copies exam data between the record and the trace file head, and works out a file's version and
 * the length it should have. SetFileInfo and GetFileInfo walk the same table, kFields, so both
 * directions share one set of offsets. The number VersionOf returns selects the fields GetFileInfo
 * takes and the channels and event size ExpectedLength counts. ConvertHead23 instead moves a few
 * values into a head of the current layout.
 */
#include "Viewer/recording/TrcHead.h"

#include <algorithm>

#include "Viewer/framework/mdlApp.h"
#include "Viewer/recording/clsExamInfo.h"
#include "common/vb/Date.h"

namespace trc {

namespace {

// One exam field of head part 1 or 2. minVer: the first version whose head holds it (for reading);
// write: whether the version 3.0 writer fills it from the record.
struct Field {
    int32_t minVer;
    qsizetype at;
    qsizetype width;  // text fields; 0 for numbers and dates
    // Exactly one of the three member pointers is set in an entry; both copies test text, then
    // number, and take the date otherwise.
    QString clsExamInfo::*text;
    int32_t clsExamInfo::*number;
    vb::Date clsExamInfo::*date;
    bool write;
};

constexpr Field Text(int32_t v, qsizetype at, qsizetype w, QString clsExamInfo::*m, bool write = true) {
    return {v, at, w, m, nullptr, nullptr, write};
}
constexpr Field Long(int32_t v, qsizetype at, int32_t clsExamInfo::*m, bool write = true) {
    return {v, at, 0, nullptr, m, nullptr, write};
}
constexpr Field Date(int32_t v, qsizetype at, vb::Date clsExamInfo::*m, bool write = true) {
    return {v, at, 0, nullptr, nullptr, m, write};
}

// VersionOf returns at most 99, so no file reaches this minimum.
constexpr int32_t kNever = 1000;  // written by the 3.0 writer, never read back from this field

// In the order of the copy into the record: a later entry for the same member replaces an earlier
// one (the 3.0 bed number and diagnosis replace those of older versions).
constexpr Field kFields[] = {
    Text(10, 16, 60, &clsExamInfo::sOrganize),
    Text(10, 76, 20, &clsExamInfo::sSerialNumber),
    Text(10, 96, 40, &clsExamInfo::sID),
    Text(10, 136, 60, &clsExamInfo::sName),
    Long(10, 196, &clsExamInfo::nAge),
    Long(10, 200, &clsExamInfo::nFetationTimes),
    Long(10, 204, &clsExamInfo::nLaborTimes),
    Text(10, 208, 60, &clsExamInfo::sDoctor),
    Text(10, 268, 40, &clsExamInfo::sStyle),
    Date(kNever, 308, &clsExamInfo::tStart),
    Date(10, kStart2, &clsExamInfo::tStart),
    Long(10, 324, &clsExamInfo::nTimeLen),
    Long(10, 328, &clsExamInfo::nGesWeek),
    Long(10, 332, &clsExamInfo::nGesDay),
    Long(10, 336, &clsExamInfo::nFHR),
    Long(10, 340, &clsExamInfo::nFMTimes),
    Text(10, 344, 100, &clsExamInfo::sDiagnose, false),
    Text(22, 452, 10, &clsExamInfo::sBedNo, false),
    Text(22, 462, 20, &clsExamInfo::sClinicID),
    Text(22, 482, 20, &clsExamInfo::sInHospID),
    Text(26, 506, 100, &clsExamInfo::sMemo),
    Text(26, 606, 40, &clsExamInfo::sDevName),
    Long(26, 646, &clsExamInfo::nDevNo),
    Text(26, 666, 40, &clsExamInfo::sStation),
    Text(30, 706, 60, &clsExamInfo::sTechnologist),
    Text(30, 766, 20, &clsExamInfo::sBedNo),
    Date(30, 794, &clsExamInfo::tEDC),
    Date(30, 802, &clsExamInfo::tBirthday),
    Date(30, 810, &clsExamInfo::tDoctorSignature),
    Date(30, 818, &clsExamInfo::tTechSignature),
    Text(30, 826, 100, &clsExamInfo::sReason),
    Long(0, FlagAt(0), &clsExamInfo::nFHR1Exist),
    Long(0, FlagAt(1), &clsExamInfo::nFHR2Exist),
    Long(0, FlagAt(2), &clsExamInfo::nUAExist),
    Long(0, FlagAt(3), &clsExamInfo::nAFMExist),
    Long(0, FlagAt(4), &clsExamInfo::nMHRExist),
    Long(0, FlagAt(5), &clsExamInfo::nMSpO2Exist),
    Text(30, 1024, 800, &clsExamInfo::sDiagnose),
};

}  // namespace

recording::FixedRecord DefaultHead() {
    recording::FixedRecord h(kHeadLen);
    // Every byte that is not a number or a date belongs to a text field or a reserved area.
    h.SetBlanks(0, kHeadLen);
    h.SetText(kMagic, 4, QStringLiteral("trc "));
    h.SetLong(kHeadLenAt, static_cast<int32_t>(kHeadLen));
    h.SetLong(kVerMajor, 3);
    h.SetLong(kVerMinor, 0);
    // Numbers and dates need values of their own here, since the blanks laid over the whole head
    // would otherwise read back as meaningless numbers.
    for (const qsizetype at : {196, 200, 204, 328, 332, 336, 340, 646}) h.SetLong(at, -1);
    for (const qsizetype at : {324, 444, 448}) h.SetLong(at, 0);
    for (const qsizetype at : {308, 316, 794, 802, 810, 818}) h.SetDate(at, vb::kNullDate);
    h.SetLong(kDotPerSecond, 1);
    for (int i = 0; i < kChannels; ++i) h.SetLong(FlagAt(i), 0);
    return h;
}

void SetFileInfo(recording::FixedRecord& head, const clsExamInfo& r) {
    for (const Field& f : kFields) {
        // Skipped fields keep what the head already holds; in a default head the old diagnosis and
        // bed number stay blank.
        if (!f.write) continue;
        if (f.text)
            head.SetText(f.at, f.width, r.*f.text);
        else if (f.number)
            head.SetLong(f.at, r.*f.number);
        else
            head.SetDate(f.at, r.*f.date);
    }
}

void GetFileInfo(recording::FixedRecord& head, int32_t nVer, clsExamInfo& r) {
    // After the reset, only the flag entries have a minimum version of 0, so they alone reach the
    // record and its other members keep their values. The caller's head is replaced as well.
    if (nVer == 0) {
        recording::FixedRecord fresh = DefaultHead();
        for (int i = 0; i < kChannels; ++i) fresh.SetLong(FlagAt(i), head.Long(FlagAt(i)));
        head = fresh;
    }
    for (const Field& f : kFields) {
        // Table order matters here: for version 30 the bed number is read at 452 and then again at
        // 766, and the later value stays; version 26 stops at the first. A version of -1 copies
        // nothing.
        if (nVer < f.minVer) continue;
        if (f.text)
            r.*f.text = head.Text(f.at, f.width);
        else if (f.number)
            r.*f.number = head.Long(f.at);
        else
            r.*f.date = head.Date(f.at);
    }
}

bool ConvertHead23(vb::ByteSpan data, recording::FixedRecord& head, QString* sID, QString* sName) {
    const vb::ByteReader in(data);
    // This one test covers the I32 reads below, which is why their optional results are taken
    // without a check each. On false, head and both texts are untouched.
    if (!in.Has(0, kHead1Len)) return false;
    head.SetLong(kHeadLenAt, *in.I32(4));
    *sID = mdlApp::ByteToUnicodeStr(data, 40, 96, true);
    *sName = mdlApp::ByteToUnicodeStr(data, 60, 136, true);
    head.SetText(96, 40, *sID);
    head.SetText(136, 60, *sName);
    const vb::Date tStart = mdlApp::ByteToDate(data, 316);
    head.SetDate(308, tStart);
    head.SetDate(kStart2, tStart);
    head.SetLong(324, *in.I32(324));
    head.SetLong(kDotCount, *in.I32(444));
    head.SetLong(kEventCount, *in.I32(448));
    return true;
}

int32_t VersionOf(vb::ByteSpan data, int64_t nLength) {
    if (nLength < kHead1Len) return 0;
    const vb::ByteReader in(data);
    const auto magic = in.Bytes(0, 4);
    const auto major = in.I32(kVerMajor), minor = in.I32(kVerMinor);
    if (!magic || !major || !minor) return -1;
    if (std::equal(magic->begin(), magic->end(), "trc ")) {
        // One digit each keeps the result unique: 2.6 gives 26, while a minor of 10 would make
        // 2.10 equal to 3.0.
        if (*major >= 0 && *major <= 9 && *minor >= 0 && *minor <= 9) return *major * 10 + *minor;
        return -1;
    }
    return nLength <= 518400 ? 0 : -1;
}

int64_t ExpectedLength(const recording::FixedRecord& head, int32_t nVer) {
    int64_t c = 0;
    // Before version 3.0 only the first four flags count, whatever the bytes of the last two hold.
    // Example for version 30: head length 4096, 3600 dots, two channels and 10 events give 4096 +
    // 7200 + 760 = 12056.
    for (int i = 0; i < (nVer >= 30 ? 6 : 4); ++i) c += head.Long(FlagAt(i)) != 0 ? 1 : 0;
    const int64_t e = nVer > 26 ? kEventLen : kOldEventLen;
    return static_cast<int64_t>(head.Long(kHeadLenAt)) + static_cast<int64_t>(head.Long(kDotCount)) * c +
           static_cast<int64_t>(head.Long(kEventCount)) * e;
}

}  // namespace trc
