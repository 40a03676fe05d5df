/*
 * Keeps the observations of a partogram as a list and converts it to the bytes of its file and
 * back. Encode puts the current count into m_head, which lives on between calls, and appends one
 * fixed-length record per entry. LoadFile empties the list, checks the version and lets
 * LoadFile_Ver10 rebuild the entries. Both directions share the offset constants below, so
 * changing one changes the file format.
 */
#include "Viewer/recording/clsPTG.h"

#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsAppAttr.h"
#include "Viewer/recording/RecordingFile.h"
#include "Viewer/recording/RecordingIO.h"
#include "common/funlib/ErrorLog.h"
#include "common/vb/Format.h"

namespace {

// Head offsets.
constexpr qsizetype kMagic = 0, kHeadLenAt = 4, kVerMajor = 8, kVerMinor = 12, kCount = 16, kReserved = 20;
// 20 + 1004 = 1024, so the blanks reach exactly to the end of the head.
constexpr qsizetype kReservedWidth = 1004;
// Record offsets and text widths.
constexpr qsizetype kTime = 0, kDilatation = 8, kStation = 12, kBP = 16, kFHR = 36, kContraction = 40,
                    kRemarks = 60, kDoctor = 100;

// Files written by the system hold at most a few dozen entries.
constexpr int64_t kMaxFile = 16LL * 1024 * 1024;

}  // namespace

QString clsPTG::ShowTime() const {
    // The system's short date until the application settings exist.
    return vb::FormatDate(tTime, gAppAttr ? gAppAttr->sDateFormat_hhmm : QStringLiteral("ddddd hh:mm"));
}

cltPTG::cltPTG() {
    ResetInfo();
}

clsPTG* cltPTG::Add(const QString& sKey) {
    return Base::Add(std::make_unique<clsPTG>(), sKey);
}

void cltPTG::ResetInfo() {
    m_head.SetText(kMagic, 4, QStringLiteral("ptg "));
    m_head.SetLong(kHeadLenAt, kHeadLen);
    m_head.SetLong(kVerMajor, 1);
    m_head.SetLong(kVerMinor, 0);
    m_head.SetLong(kCount, 0);
    m_head.SetBlanks(kReserved, kReservedWidth);
}

// Only the count is renewed in the head; its other fields stay as ResetInfo or the last load left
// them. Three entries give 1024 + 3 * 120 = 1384 bytes.
QByteArray cltPTG::Encode() {
    m_head.SetLong(kCount, Count());
    QByteArray out = m_head.Bytes();
    out.reserve(kHeadLen + static_cast<qsizetype>(kRecordLen) * Count());
    for (const clsPTG* p : *this) {
        recording::FixedRecord r(kRecordLen);
        r.SetDate(kTime, p->tTime);
        r.SetReal(kDilatation, p->fDilatation);
        r.SetReal(kStation, p->fStation);
        r.SetText(kBP, 20, p->sBP);
        r.SetLong(kFHR, p->nFHR);
        r.SetText(kContraction, 20, p->sContraction);
        r.SetText(kRemarks, 40, p->sRemarks);
        r.SetText(kDoctor, 20, p->sDoctor);
        out.append(r.Bytes());
    }
    return out;
}

bool cltPTG::SaveFile() {
    // An empty partogram leaves no file.
    if (Count() == 0) return recording::DeleteRecordingFile(sFileName, QStringLiteral("cltPTG.SaveFile"));
    return recording::RewriteFile(sFileName, Encode(), QStringLiteral("cltPTG.SaveFile"));
}

QString cltPTG::GetFileVer(vb::ByteSpan data) const {
    const vb::ByteReader r(data);
    // A file shorter than a whole head gets an empty version, which LoadFile refuses. The check
    // also guarantees that the two values dereferenced below exist.
    if (!r.Has(0, kHeadLen)) return QString();
    return QString::number(*r.I32(kVerMajor)) + u'.' + QString::number(*r.I32(kVerMinor));
}

bool cltPTG::LoadFile_Ver10(vb::ByteSpan data) {
    recording::FixedRecord head(kHeadLen);
    if (!head.Load(data, 0)) return recording::PastEnd(QStringLiteral("cltPTG.LoadFile_Ver10"));
    m_head = head;
    // Held in 64 bits so that n * kRecordLen cannot overflow, whatever 32-bit count the head
    // announces.
    const int64_t n = m_head.Long(kCount);
    // A head that announces no entries is a successful load of an empty list.
    if (n <= 0) return true;
    // The count comes from the head: every record it announces must be in the file.
    if (!vb::ByteReader(data).Has(kHeadLen, n * kRecordLen))
        return recording::PastEnd(QStringLiteral("cltPTG.LoadFile_Ver10"));
    for (int64_t i = 0; i < n; ++i) {
        recording::FixedRecord r(kRecordLen);
        // The range check above covers every record, so the result of Load needs no test. Record i
        // starts at 1024 + 120 * i, the third one (i = 2) at 1264.
        r.Load(data, kHeadLen + i * kRecordLen);
        clsPTG* p = Add();
        p->tTime = r.Date(kTime);
        p->fDilatation = r.Real(kDilatation);
        p->fStation = r.Real(kStation);
        p->sBP = r.Text(kBP, 20);
        p->nFHR = r.Long(kFHR);
        p->sContraction = r.Text(kContraction, 20);
        p->sRemarks = r.Text(kRemarks, 40);
        p->sDoctor = r.Text(kDoctor, 20);
    }
    return true;
}

bool cltPTG::LoadFile() {
    Clear();
    bool ok = false;
    QByteArray data;
    if (recording::ReadUsableFile(sFileName, kMaxFile, &data, QStringLiteral("cltPTG.GetFileVer")) &&
        GetFileVer(vb::AsSpan(data)) == QLatin1String("1.0"))
        ok = LoadFile_Ver10(vb::AsSpan(data));
    if (ok) {
        m_head.SetLong(kVerMajor, 1);
        m_head.SetLong(kVerMinor, 0);
    } else {
        // LoadFile_Ver10 takes over the file's head before it checks the records, so a refused
        // file's head has to be replaced here.
        ResetInfo();
        Clear();
    }
    return ok;
}
