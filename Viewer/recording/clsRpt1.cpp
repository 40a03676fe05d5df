/*
 * Moves one channel's analysis result between the bound objects and its file, with m_head as the
 * stage in between. Saving copies the record into the head and appends the peaks; loading empties
 * the bound objects, picks a reader by the version numbers, and lets GetFileInfo fill the record
 * from the head that either reader prepared. The tables of offsets and member pointers drive both
 * directions, so an entry added there is both written and read. LoadFile needs both objects bound
 * and otherwise returns false.
 */
#include "Viewer/recording/clsRpt1.h"

#include <array>

#include "Viewer/recording/RecordingFile.h"
#include "Viewer/recording/RecordingIO.h"
#include "Viewer/recording/SequentialInput.h"
#include "Viewer/recording/clsCTGExpInfo.h"
#include "Viewer/recording/clsCTGPeak.h"
#include "common/funlib/ErrorLog.h"
#include "common/vb/CodePage.h"
#include "common/vb/Convert.h"

namespace {

// Head offsets of version 1.0.
constexpr qsizetype kMagic = 0, kHeadLenAt = 4, kVerMajor = 8, kVerMinor = 12;
// The room from 180 to 300 holds six texts of 20 bytes, and that from 300 to 324, where
// nTotalGrade lies, six 4-byte grades. A seventh item would write its text over the first grades.
constexpr qsizetype kResults = 180, kGrades = 300, kReserved = 340;
// 340 + 684 = 1024, the end of the head.
constexpr qsizetype kTextWidth = 20, kReservedWidth = 684;

// Pairs a head offset with the record member stored there, so that one loop can copy all fields of
// a type.
struct LongField {
    qsizetype at;
    int32_t clsCTGExpInfo::*member;
};
// The offsets are the file format. Each value takes four bytes, and the gaps belong to the other
// tables: 20 to 27, for example, is the 8-byte date tStart.
constexpr LongField kLongs[] = {
    {16, &clsCTGExpInfo::nStartDotPtr},    {28, &clsCTGExpInfo::nTimeLen},
    {40, &clsCTGExpInfo::nFMovCount},      {44, &clsCTGExpInfo::nFHRBaseline},
    {48, &clsCTGExpInfo::nAccCount},       {52, &clsCTGExpInfo::nAccKeepAvg},
    {56, &clsCTGExpInfo::nAccHeightAvg},   {60, &clsCTGExpInfo::nDecCount},
    {64, &clsCTGExpInfo::nDecKeepAvg},     {68, &clsCTGExpInfo::nDecHeightAvg},
    {72, &clsCTGExpInfo::nUABaseline},     {76, &clsCTGExpInfo::nUCCount},
    {80, &clsCTGExpInfo::nUCKeepAvg},      {84, &clsCTGExpInfo::nUCHeightAvg},
    {88, &clsCTGExpInfo::nUCInterval},     {92, &clsCTGExpInfo::nEDCount},
    {96, &clsCTGExpInfo::nLDCount},        {100, &clsCTGExpInfo::nVDCount},
    {104, &clsCTGExpInfo::nMVDCount},      {108, &clsCTGExpInfo::nSVDCount},
    {112, &clsCTGExpInfo::nPDCount},       {116, &clsCTGExpInfo::nVAStart},
    {120, &clsCTGExpInfo::nLTVRange},      {124, &clsCTGExpInfo::nLTVFreq},
    {136, &clsCTGExpInfo::nGradeStandard}, {324, &clsCTGExpInfo::nTotalGrade},
    {336, &clsCTGExpInfo::nCervix},
};
struct RealField {
    qsizetype at;
    float clsCTGExpInfo::*member;
};
constexpr RealField kReals[] = {{32, &clsCTGExpInfo::fFHRGoodRate},
                                {36, &clsCTGExpInfo::fUAGoodRate},
                                {128, &clsCTGExpInfo::fSTVms},
                                {132, &clsCTGExpInfo::fSTVbpm}};
struct DateField {
    qsizetype at;
    vb::Date clsCTGExpInfo::*member;
};
constexpr DateField kDates[] = {{20, &clsCTGExpInfo::tStart}, {328, &clsCTGExpInfo::tDoGrade}};
struct TextField {
    qsizetype at;
    QString clsCTGExpInfo::*member;
};
// Both texts are kTextWidth wide: 140 + 20 = 160, and 160 + 20 = 180, where the item results
// begin.
constexpr TextField kTexts[] = {{140, &clsCTGExpInfo::sExamStyle}, {160, &clsCTGExpInfo::sExamResult}};

// The seven peak fields in block order.
constexpr std::array<int32_t clsCTGPeak::*, 7> kPeakFields = {
    &clsCTGPeak::nStyle,  &clsCTGPeak::nStyleEx,   &clsCTGPeak::nStart, &clsCTGPeak::nKeep,
    &clsCTGPeak::nHeight, &clsCTGPeak::nMidValPtr, &clsCTGPeak::nMidVal};

// The old text format is a handful of short items; anything longer is not one.
constexpr int64_t kMaxTextFile = 64 * 1024;
// A version 1.0 file of the analysis holds a few hundred peaks at most.
constexpr int64_t kMaxFile = 16LL * 1024 * 1024;

}  // namespace

clsRpt1::clsRpt1() {
    ResetInfo();
}

void clsRpt1::ResetInfo() {
    m_head.SetText(kMagic, 4, QStringLiteral("rpt1"));
    m_head.SetLong(kHeadLenAt, kHeadLen);
    m_head.SetLong(kVerMajor, 1);
    m_head.SetLong(kVerMinor, 0);
    m_head.SetBlanks(kReserved, kReservedWidth);
}

// An empty name, as after Reset, also gives 2.
int32_t clsRpt1::FHRChannel() const {
    return m_sFileName.endsWith(u'1') ? 1 : 2;
}

void clsRpt1::SetFileInfo() {
    // Without a bound record the result fields of the head keep their previous contents.
    if (!CTGExpInfo) return;
    const clsCTGExpInfo& r = *CTGExpInfo;
    for (const auto& f : kLongs) m_head.SetLong(f.at, r.*f.member);
    for (const auto& f : kReals) m_head.SetReal(f.at, r.*f.member);
    for (const auto& f : kDates) m_head.SetDate(f.at, r.*f.member);
    for (const auto& f : kTexts) m_head.SetText(f.at, kTextWidth, r.*f.member);
    // Item i has its text at 180 + 20 * i and its grade at 300 + 4 * i, so item 2 lies at 220 and
    // 308.
    for (int i = 0; i < clsCTGExpInfo::kItemCount; ++i) {
        m_head.SetText(kResults + kTextWidth * i, kTextWidth, r.GetResult(i));
        m_head.SetLong(kGrades + 4 * i, r.GetGrade(i));
    }
}

void clsRpt1::GetFileInfo(int32_t /*nVer*/) {
    if (!CTGExpInfo) return;
    clsCTGExpInfo& r = *CTGExpInfo;
    for (const auto& f : kLongs) r.*f.member = m_head.Long(f.at);
    for (const auto& f : kReals) r.*f.member = m_head.Real(f.at);
    for (const auto& f : kDates) r.*f.member = m_head.Date(f.at);
    for (const auto& f : kTexts) r.*f.member = m_head.Text(f.at, kTextWidth);
    for (int i = 0; i < clsCTGExpInfo::kItemCount; ++i) {
        r.SetResult(i, m_head.Text(kResults + kTextWidth * i, kTextWidth));
        r.SetGrade(i, m_head.Long(kGrades + 4 * i));
    }
}

QByteArray clsRpt1::Encode() {
    SetFileInfo();
    // The current layout whatever head was read: a reader counts the peaks from the head length,
    // so a head length other than 1024 kept from a file would lose peaks at every save.
    m_head.SetText(kMagic, 4, QStringLiteral("rpt1"));
    m_head.SetLong(kHeadLenAt, kHeadLen);
    m_head.SetLong(kVerMajor, 1);
    m_head.SetLong(kVerMinor, 0);
    QByteArray out = m_head.Bytes();
    // An unbound list counts as no peaks, which also keeps the loop below from touching the null
    // pointer.
    const int n = CTGPeakList ? CTGPeakList->Count() : 0;
    out.reserve(kHeadLen + static_cast<qsizetype>(kPeakBytes) * n);
    vb::ByteWriter w(out);
    // The outer loop runs over the fields, so the file holds all nStyle values, then all nStyleEx
    // values, and so on. With two peaks nStyle lies at 1024 and 1028, and nStyleEx starts at 1032.
    // The order of kPeakFields is therefore part of the format. Item counts from 1.
    for (const auto field : kPeakFields)
        for (int i = 1; i <= n; ++i) w.I32(CTGPeakList->Item(i)->*field);
    return out;
}

bool clsRpt1::SaveAsFile(const QString& sNewFileName) {
    // The new name is kept even when the write fails, so a later SaveFile goes there; SaveToFile
    // alone leaves the name unchanged.
    m_sFileName = sNewFileName;
    return SaveToFile(sNewFileName);
}

bool clsRpt1::SaveToFile(const QString& sNewFileName) {
    // A result without peaks still carries its scores: it is written as the head alone.
    return recording::RewriteFile(sNewFileName, Encode(), QStringLiteral("clsRpt1.SaveToFile"));
}

QString clsRpt1::GetFileVer(vb::ByteSpan data) const {
    const vb::ByteReader r(data);
    const auto major = r.I32(kVerMajor), minor = r.I32(kVerMinor);
    // Data too short to hold both numbers gets an empty version, and LoadFile then tries it as the
    // old text format.
    if (!major || !minor) return QString();
    return QString::number(*major) + u'.' + QString::number(*minor);
}

bool clsRpt1::LoadFile_Ver10(vb::ByteSpan data) {
    recording::FixedRecord head(kHeadLen);
    if (!head.Load(data, 0)) return recording::PastEnd(QStringLiteral("clsRpt1.LoadFile_Ver10"));
    m_head = head;
    // The number of peaks is not stored but follows from the file size: 1108 bytes with a head
    // length of 1024 give 84 / 28 = 3. A remainder below 28 bytes is ignored.
    const int64_t n = (static_cast<int64_t>(data.size()) - m_head.Long(kHeadLenAt)) / kPeakBytes;
    if (n <= 0) return true;
    // The blocks follow the 1024-byte head whatever the head length says: they must lie in the file.
    const vb::ByteReader r(data);
    if (!r.Has(kHeadLen, n * kPeakBytes)) return recording::PastEnd(QStringLiteral("clsRpt1.LoadFile_Ver10"));
    for (int64_t i = 0; i < n; ++i) {
        clsCTGPeak* p = CTGPeakList->Add();
        // Field k of peak i is value n * k + i after the head. With three peaks, nStart (k = 2) of
        // the second peak (i = 1) is value 7, at 1024 + 28 = 1052.
        for (size_t k = 0; k < kPeakFields.size(); ++k)
            p->*kPeakFields[k] = r.I32(kHeadLen + 4 * (n * static_cast<int64_t>(k) + i)).value_or(0);
    }
    return true;
}

// Translates the text items into version 1.0 head fields, so that GetFileInfo can serve both
// formats. The format has no peaks, and the list stays empty.
bool clsRpt1::LoadFile_Ver00(const QByteArray& data) {
    m_head.SetLong(kVerMajor, 0);
    m_head.SetLong(kVerMinor, 0);
    m_head.SetLong(136, 1);  // the old format was always scored by Fischer
    recording::SequentialInput in(vb::FromAnsi(data));
    std::array<QString, 13> item;
    for (auto& s : item) {
        if (!in.Next(&s)) return recording::PastEnd(QStringLiteral("clsRpt1.LoadFile_Ver00"));
    }
    vb::Date tDoGrade = vb::kNullDate;
    if (!recording::TextToDate(item[12], &tDoGrade)) {
        mdlFunLib::LogError(QStringLiteral("clsRpt1.LoadFile_Ver00"), QString(), 0,
                            {13, QStringLiteral("Type mismatch")});
        return false;
    }
    // Items 0 to 4 are the result texts and 5 to 9 their grades, so text 2 belongs with item 7.
    for (int i = 0; i < 5; ++i) {
        m_head.SetText(kResults + kTextWidth * i, kTextWidth, item[static_cast<size_t>(i)]);
        m_head.SetLong(kGrades + 4 * i, vb::ValLong(item[static_cast<size_t>(5 + i)]));
    }
    // 336, 324 and 328 are the offsets of nCervix, nTotalGrade and tDoGrade in the tables above
    // and must change together with them.
    m_head.SetLong(336, vb::ValLong(item[10]));
    m_head.SetLong(324, vb::ValLong(item[11]));
    m_head.SetDate(328, tDoGrade);
    return true;
}

bool clsRpt1::LoadFile() {
    if (!CTGExpInfo || !CTGPeakList) return false;
    CTGExpInfo->Reset();
    CTGPeakList->Clear();
    bool ok = false;
    QByteArray data;
    if (recording::ReadUsableFile(m_sFileName, kMaxFile, &data, QStringLiteral("clsRpt1.GetFileVer"))) {
        const QString ver = GetFileVer(vb::AsSpan(data));
        // Only an exact "1.0" selects the binary reader; any other content is tried as text if it
        // is small enough.
        if (ver == QLatin1String("1.0")) {
            ok = LoadFile_Ver10(vb::AsSpan(data));
        } else if (data.size() <= kMaxTextFile) {
            ok = LoadFile_Ver00(data);
        } else {
            mdlFunLib::LogError(QStringLiteral("clsRpt1.LoadFile_Ver00"), QString(), 0,
                                {13, QStringLiteral("Type mismatch")});
        }
    }
    if (ok) {
        GetFileInfo(1);
        // The text reader has set the version to 0.0; from here on the head states the layout that
        // Encode writes.
        m_head.SetLong(kVerMajor, 1);
        m_head.SetLong(kVerMinor, 0);
    } else {
        // Nothing of a damaged file stays behind in the bound objects.
        ResetInfo();
        CTGExpInfo->Reset();
        CTGPeakList->Clear();
    }
    return ok;
}
