#include "Viewer/recording/clsTrc.h"

#include <QFile>
#include <algorithm>
#include <cstring>

#include "Viewer/recording/RecordingFile.h"
#include "Viewer/recording/RecordingIO.h"
#include "Viewer/recording/TrcHead.h"
#include "Viewer/recording/TrcRead.h"
#include "Viewer/recording/clsCTG.h"
#include "Viewer/recording/clsEventList.h"
#include "Viewer/recording/clsExamInfo.h"
#include "common/funlib/ErrorLog.h"
#include "common/funlib/Files.h"
#include "common/funlib/FolderWalk.h"
#include "common/mdlDefine.h"
#include "common/vb/CodePage.h"

namespace {

// Enough for every layout at the largest capacity with room to spare; a longer file is read only
// this far, and a reader that needs bytes beyond it refuses the file like a truncated one.
int64_t ReadLimit() {
    return 16LL * 1024 * 1024 + 12LL * conMaxCTGDot +
           trc::kEvent23Len * static_cast<int64_t>(conMaxEventCount);
}

}  // namespace

clsTrc::clsTrc() : m_head(trc::DefaultHead()) {}

void clsTrc::ResetInfo() {
    m_head = trc::DefaultHead();
    m_sID23.clear();
    m_sName23.clear();
}

void clsTrc::SetFileInfo() {
    if (m_ExamInfo) trc::SetFileInfo(m_head, *m_ExamInfo);
}

void clsTrc::GetFileInfo(int32_t nVer) {
    if (!m_ExamInfo) return;
    trc::GetFileInfo(m_head, nVer, *m_ExamInfo);
    if (nVer == 23) {
        m_ExamInfo->sID = m_sID23;
        m_ExamInfo->sName = m_sName23;
    }
}

bool clsTrc::ReadFail(const QString& sSource) const {
    mdlFunLib::LogError(sSource, mdlFunLib::ReadablePath(sFileName) + QStringLiteral(" : read fail!"), 0);
    return false;
}

int64_t clsTrc::DotCap() const {
    return std::min<int64_t>(conMaxCTGDot, m_CTG ? m_CTG->Capacity() : conMaxCTGDot);
}

int64_t clsTrc::EventCap() const {
    return std::min<int64_t>(conMaxEventCount, m_EventList ? m_EventList->Capacity() : conMaxEventCount);
}

// ---- writing ----

QByteArray clsTrc::Encode() {
    SetFileInfo();
    // The bytes below are the version 3.0 layout at one dot a second, whatever head the object last
    // read (a head-only read keeps the file's own length, version and rate).
    m_head.SetText(trc::kMagic, 4, QStringLiteral("trc "));
    m_head.SetLong(trc::kHeadLenAt, static_cast<int32_t>(trc::kHeadLen));
    m_head.SetLong(trc::kVerMajor, 3);
    m_head.SetLong(trc::kVerMinor, 0);
    m_head.SetLong(trc::kDotPerSecond, 1);
    const int32_t n = m_CTG ? m_CTG->Count() : 0;
    const int32_t m = m_EventList ? m_EventList->Count() : 0;
    m_head.SetLong(trc::kDotCount, n);
    m_head.SetLong(trc::kEventCount, m);

    int present = 0;
    for (int i = 0; i < trc::kChannels; ++i) present += m_head.Long(trc::FlagAt(i)) != 0 ? 1 : 0;
    const qsizetype blocks = static_cast<qsizetype>(n) * present;
    // Built in place: the blocks are copied out of the store straight into the file's bytes.
    QByteArray out(trc::kHeadLen + blocks + trc::kEventLen * m, Qt::Uninitialized);
    std::memcpy(out.data(), m_head.Bytes().constData(), trc::kHeadLen);
    if (n > 0) {
        std::vector<uint8_t> absent;  // where the channels that are not written go
        std::array<uint8_t*, trc::kChannels> dst{};
        auto* at = reinterpret_cast<uint8_t*>(out.data()) + trc::kHeadLen;
        for (int i = 0; i < trc::kChannels; ++i) {
            if (m_head.Long(trc::FlagAt(i)) != 0) {
                dst[static_cast<size_t>(i)] = at;
                at += n;
            } else {
                if (absent.empty()) absent.resize(static_cast<size_t>(n));
                dst[static_cast<size_t>(i)] = absent.data();
            }
        }
        m_CTG->GetBuf(dst[0], dst[1], dst[2], dst[3], dst[4], dst[5], n, 0);
    }
    if (m > 0) {
        std::vector<EventRecord> ev(static_cast<size_t>(m));
        m_EventList->GetBuf(ev.data(), m, 0);
        recording::FixedRecord r(trc::kEventLen);
        qsizetype at = trc::kHeadLen + blocks;
        for (const EventRecord& e : ev) {
            r.SetLong(0, e.nID);
            r.SetDate(4, e.tTime);
            r.SetLong(12, e.nDotPtr);
            r.SetText(16, EventRecord::kTextLen, e.Text());
            out.replace(at, trc::kEventLen, r.Bytes());
            at += trc::kEventLen;
        }
    }
    return out;
}

bool clsTrc::SaveAsFile(const QString& sNewFileName) {
    sFileName = sNewFileName;
    return SaveToFile(sNewFileName);
}

bool clsTrc::SaveToFile(const QString& sNewFileName) {
    if (!m_CTG || !m_EventList || !m_ExamInfo) {
        mdlFunLib::LogError(QStringLiteral("clsTrc.SaveToFile"),
                            mdlFunLib::ReadablePath(sNewFileName) + QStringLiteral(" : write fail!"), 0);
        return false;
    }
    if (!recording::RewriteFile(sNewFileName, Encode(), QStringLiteral("clsTrc.SaveToFile"))) return false;
    m_CTG->bSaveFlag = false;
    m_EventList->bSaveFlag = false;
    return true;
}

// ---- version and length ----

int32_t clsTrc::GetFileVer() {
    QByteArray head;
    int64_t length = 0;
    if (!recording::ReadPrefix(sFileName, 16, &head, &length)) {
        ReadFail(QStringLiteral("clsTrc.GetFileVer"));
        return -1;
    }
    return trc::VersionOf(vb::AsSpan(head), length);
}

bool clsTrc::CheckFormatOf(vb::ByteSpan data, int64_t nLength, int32_t nVer) const {
    if (nVer < 26) return true;
    recording::FixedRecord scratch(trc::kHead1Len);
    if (!scratch.Load(data, 0)) return ReadFail(QStringLiteral("clsTrc.CheckFormat"));
    return trc::ExpectedLength(scratch, nVer) == nLength;
}

bool clsTrc::CheckFormat(int32_t nVer) {
    if (nVer < 26) return true;
    QByteArray head;
    int64_t length = 0;
    if (!recording::ReadPrefix(sFileName, trc::kHead1Len, &head, &length))
        return ReadFail(QStringLiteral("clsTrc.CheckFormat"));
    return CheckFormatOf(vb::AsSpan(head), length, nVer);
}

// ---- loading ----

void clsTrc::ClearStores() {
    if (m_CTG) m_CTG->Reset();
    if (m_EventList) m_EventList->Reset();
}

void clsTrc::Commit(trc::Scratch& in) {
    if (in.bInStores) {
        m_CTG->SetCount(in.nDots);
        m_EventList->Reset();
        m_EventList->SetCount(in.nEvents);
        return;
    }
    if (in.nDots > 0) {
        if (!m_CTG->TakeChannels(in.ch, in.nDots)) {
            auto p = [&](int i) { return in.ch[static_cast<size_t>(i)].data(); };
            m_CTG->SetBuf(p(0), p(1), p(2), p(3), p(4), p(5), in.nDots, 0);
            m_CTG->SetCount(in.nDots);
        }
    } else {
        m_CTG->SetCount(0);
    }
    m_EventList->Reset();
    const auto m = static_cast<int32_t>(in.oldEvents.empty() ? in.events.size() : in.oldEvents.size());
    if (m > 0) {
        if (!in.oldEvents.empty()) {
            m_EventList->LoadBuf10(in.oldEvents.data(), m);
            m_EventList->SetCount(m);
        } else if (!m_EventList->TakeRecords(in.events, m)) {
            m_EventList->SetBuf(in.events.data(), m, 0);
            m_EventList->SetCount(m);
        }
    }
}

bool clsTrc::LoadFile(bool bCheckFile) {
    bool ok = false;
    int32_t nVer = -1;
    trc::Scratch in;
    if (!m_CTG || !m_EventList || !m_ExamInfo) {
        ResetInfo();
        return false;
    }
    if (!bCheckFile || mdlFunLib::CheckFile(sFileName, true) == mdlFunLib::kFileOK) {
        ResetInfo();
        // The head tells the version; the current one is read piece by piece, the older ones whole.
        QFile f;
        QByteArray bytes;
        int64_t length = 0;
        bool bRead = recording::OpenForRead(sFileName, f);
        if (bRead) {
            length = f.size();
            const int64_t head = std::min<int64_t>({length, ReadLimit(), trc::kHeadLen});
            bytes = f.read(head);
            bRead = bytes.size() == head;
            nVer = bRead ? trc::VersionOf(vb::AsSpan(bytes), length) : -1;
            if (bRead && nVer != 30) {
                const int64_t whole = std::min(length, ReadLimit());
                bRead = f.seek(0);
                if (bRead) bytes = f.read(whole);
                bRead = bRead && bytes.size() == whole;
            }
        }
        if (bRead) {
            const vb::ByteSpan data = vb::AsSpan(bytes);
            const bool passes = nVer >= 10 ? CheckFormatOf(data, length, nVer) : nVer != -1;
            trc::FileBytes file(f, std::min(length, ReadLimit()));
            if (passes) {
                switch (nVer) {
                    case 30:
                        ok = LoadFile_Ver30(data, file, in);
                        break;
                    case 26:
                    case 27:
                        ok = LoadFile_Ver2627(data, nVer, in);
                        break;
                    case 24:
                        ok = LoadFile_Ver24(data, in);
                        break;
                    case 23:
                        ok = LoadFile_Ver23(data, in);
                        break;
                    case 22:
                        ok = LoadFile_Ver22(data, in);
                        break;
                    case 21:
                        ok = LoadFile_Ver21(data, in);
                        break;
                    case 20:
                        ok = LoadFile_Ver20(data, in);
                        break;
                    case 10:
                        ok = LoadFile_Ver10(data, in);
                        break;
                    case 9:
                        ok = LoadFile_Ver09(data, length, in);
                        break;
                    case 0:
                        ok = LoadFile_Ver00(data, length, in);
                        break;
                    default:
                        break;
                }
            }
        } else {
            ReadFail(QStringLiteral("clsTrc.GetFileVer"));
        }
    }
    if (ok) {
        Commit(in);
        if (nVer < 26)
            m_EventList->InsertEvent(clsEventList::kMarkRecordStart, m_head.Date(trc::kStart2), 0,
                                     LangStr(343));
        GetFileInfo(nVer);
        m_head.SetLong(trc::kHeadLenAt, static_cast<int32_t>(trc::kHeadLen));
        m_head.SetLong(trc::kVerMajor, 3);
        m_head.SetLong(trc::kVerMinor, 0);
        m_head.SetLong(trc::kDotPerSecond, 1);
    } else {
        // Nothing of a refused file stays in the stores.
        ResetInfo();
        ClearStores();
    }
    m_CTG->bSaveFlag = false;
    m_EventList->bSaveFlag = false;
    return ok;
}

bool clsTrc::IsCutHead(const QString& sFile) {
    QByteArray head;
    int64_t length = 0;
    if (!recording::ReadPrefix(sFile, 16, &head, &length) || !head.startsWith("trc ")) return false;
    // Every version's head is at least its first part; only a 3.0 head goes on to its second part.
    // A short recording of an older version (a 20-minute one is some 3 kB) is whole.
    if (length < trc::kHead1Len) return true;
    return trc::VersionOf(vb::AsSpan(head), length) == 30 && length < trc::kHeadLen;
}

QString clsTrc::LoadNewest(bool bOwnFile, bool* pFileRefused, const recording::FolderNames* pNames) {
    const QString own = sFileName;
    const QString from = recording::LoadNewestReadable(
        own,
        [this, bOwnFile](const QString& p) {
            sFileName = p;
            if (IsCutHead(p) || (bOwnFile && GetFileVer() != 30)) {
                ResetInfo();
                ClearStores();
                return false;
            }
            return LoadFile(false);
        },
        QStringLiteral("clsTrc.LoadFile"), pFileRefused, pNames);
    sFileName = own;
    if (from.isEmpty()) {
        ResetInfo();
        ClearStores();
    }
    return from;
}

bool clsTrc::LoadFile_Ver30(vb::ByteSpan head, trc::FileBytes& file, trc::Scratch& out) {
    const QString source = QStringLiteral("clsTrc.LoadFile_Ver30");
    if (!m_head.Load(head, 0)) return ReadFail(source);
    const int64_t dotCount = m_head.Long(trc::kDotCount);
    const int64_t dps = m_head.Long(trc::kDotPerSecond);
    const int64_t n = std::min<int64_t>(dotCount, dps * conMaxCTGDot);
    int64_t pos = m_head.Long(trc::kHeadLenAt);
    // A head length inside the head, or a negative dot count, can balance the length check while
    // putting the blocks or the marks where the head lies: no file has either.
    if (pos < trc::kHeadLen || dotCount < 0) return ReadFail(source);
    // The marks follow every present block, also when no dot is taken from the blocks.
    int64_t eventsAt = pos;
    if (dotCount > 0)
        for (int i = 0; i < trc::kChannels; ++i) eventsAt += m_head.Long(trc::FlagAt(i)) != 0 ? dotCount : 0;
    // Every range is checked before it is read. A recording at one dot a second (the rate this
    // program writes) is read straight into the stores: a load either replaces what they hold or,
    // failing, empties them, and a day read into the room the stores already have stays in the
    // memory one day takes. One at two dots a second holds twice the room before it is halved, and
    // goes through the reader's own buffers.
    const bool bHalve = dps == 2;
    out.bInStores = !bHalve;
    const int64_t nTake = n > 0 ? std::min(n, DotCap()) : 0;
    if (n > 0) {
        for (int i = 0; i < trc::kChannels; ++i) {
            if (m_head.Long(trc::FlagAt(i)) == 0) {
                if (out.bInStores && nTake > 0)
                    std::memset(m_CTG->Channel(i), 255, static_cast<size_t>(nTake));
                continue;
            }
            // Checked before the room is made: a damaged head may announce any number of dots.
            if (!file.Has(pos, n)) return ReadFail(source);
            if (out.bInStores) {
                // A rate above two dots a second is cut at the store's capacity: dot i is byte i.
                if (!file.Read(pos, nTake, m_CTG->Channel(i))) return ReadFail(source);
            } else {
                clsCTG::Dots& ch = out.ch[static_cast<size_t>(i)];
                ch.resize(static_cast<size_t>(n));
                if (!file.Read(pos, n, ch.data())) return ReadFail(source);
            }
            pos += dotCount;
        }
    }
    if (out.bInStores)
        out.nDots = static_cast<int32_t>(nTake);
    else
        trc::Settle(out, n, bHalve, DotCap());
    m_head.SetLong(trc::kDotCount, out.nDots);
    const int64_t m = std::min<int64_t>(m_head.Long(trc::kEventCount), EventCap());
    if (m > 0) {
        const int64_t bytes = m * trc::kEventLen;
        if (!file.Has(eventsAt, bytes)) return ReadFail(source);
        QByteArray marks(bytes, Qt::Uninitialized);
        if (!file.Read(eventsAt, bytes, reinterpret_cast<uint8_t*>(marks.data()))) return ReadFail(source);
        const bool ok = out.bInStores ? trc::ReadEventsInto(vb::AsSpan(marks), 0, m, m_EventList->Records())
                                      : trc::ReadEvents(vb::AsSpan(marks), 0, m, out.events);
        if (!ok) return ReadFail(source);
        out.nEvents = static_cast<int32_t>(m);
    }
    if (bHalve) trc::HalveMarks(out);
    return true;
}

bool clsTrc::LoadFileHeadInfo() {
    ResetInfo();
    const QString source = QStringLiteral("clsTrc.LoadFileHeadInfo");
    const auto fail = [&] {
        mdlFunLib::LogError(source, mdlFunLib::ReadablePath(sFileName) + QStringLiteral(" : read fail!"), 1);
        ResetInfo();
        return false;
    };
    QByteArray bytes;
    int64_t length = 0;
    if (!recording::ReadPrefix(sFileName, trc::kHeadLen, &bytes, &length)) return fail();
    const vb::ByteSpan data = vb::AsSpan(bytes);
    if (length < trc::kHead1Len || !m_ExamInfo) return false;
    if (!m_head.LoadPart(data, 0, 0, trc::kHead1Len)) return fail();
    const int32_t major = m_head.Long(trc::kVerMajor), minor = m_head.Long(trc::kVerMinor);
    // Only a trace file has a head to take: anything else (a stray file in the archive) is refused.
    const bool isTrace = bytes.startsWith("trc ");
    const bool known = major >= 0 && major <= 9 && minor >= 0 && minor <= 9 && major * 10 + minor != 23;
    if (!isTrace || !known) {
        ResetInfo();
        return false;
    }
    if (major >= 3 && !m_head.LoadPart(data, trc::kHead1Len, trc::kHead1Len, trc::kHeadLen - trc::kHead1Len))
        return fail();
    GetFileInfo(major * 10 + minor);
    return true;
}
