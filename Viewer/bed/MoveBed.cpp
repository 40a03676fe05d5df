#include "Viewer/bed/MoveBed.h"

#include <QFile>
#include <QFileInfo>
#include <array>
#include <cmath>
#include <optional>

#include "Viewer/bed/clsDevice.h"
#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsAppAttr.h"
#include "Viewer/recording/RecordingFile.h"
#include "common/funlib/ErrorLog.h"
#include "common/funlib/Files.h"
#include "common/funlib/PlainFile.h"
#include "common/funlib/Tick.h"
#include "common/mdlDefine.h"

namespace movebed {

namespace {

const QString kCRLF = QStringLiteral("\r\n");

// The files of the target that a move may rewrite, and the companions that follow the source.
const std::array<const char*, 4> kTargetFiles{".trc", ".rpt1", ".rpt12", ".ptg"};
const std::array<const char*, 3> kCompanions{".rpt1", ".rpt12", ".ptg"};

void Refuse(const QString& sName, const QString& sWhy) {
    (void)mdlFunLib::MyMsgBox(sName + kCRLF + sWhy + kCRLF + LangStr(155), msgbox::kCritical);
}

// The counts of both beds together fit each store; the CTG keeps two minutes free, and the event
// list room for the move mark, so no join can be refused for lack of room.
bool Fits(const clsDevice& S, const clsDevice& T) {
    struct Row {
        int64_t nTotal;
        int64_t nMax;
        QString sName;
    };
    const int64_t nMark = S.CTG.Count() > 0 ? 1 : 0;
    const std::array<Row, 4> rows{
        Row{int64_t{T.CTG.Count()} + S.CTG.Count(), int64_t{conMaxCTGDot} - 2LL * conCTGDotPerMinute,
            LangStr(356)},
        Row{int64_t{T.EventList.Count()} + S.EventList.Count() + nMark, conMaxEventCount, LangStr(129)},
        Row{int64_t{T.MVSTrend.Count()} + S.MVSTrend.Count(), conMaxMVSCount, LangStr(377)},
        Row{int64_t{T.NIBPList.Count()} + S.NIBPList.Count(), conMaxNIBPCount, LangStr(365)}};
    for (const Row& r : rows) {
        if (r.nTotal > r.nMax) {
            Refuse(r.sName, LangStr(153));
            return false;
        }
    }
    return true;
}

// The source ends after the target begins (equal times are no conflict).
bool Later(vb::Date tEnd, vb::Date tStart) {
    return std::llround((tEnd - tStart) * 86400.0) > 0;
}

// A conflict is refused when the setting forbids it, else the user decides.
bool ConflictAccepted(const QString& sName) {
    if (gAppAttr != nullptr && gAppAttr->nTimeConflictEn == 0) {
        Refuse(sName, LangStr(154));
        return false;
    }
    return mdlFunLib::MyMsgBox(sName + kCRLF + LangStr(154) + kCRLF + LangStr(156), msgbox::kYesNoQuestion) ==
           msgbox::kYes;
}

bool TimesAccepted(const clsDevice& S, const clsDevice& T) {
    if (S.CTG.Count() > 0 && T.CTG.Count() > 0 &&
        Later(S.EventList.GetRealTime(S.CTG.Count(), 0), T.EventList.GetStartTime()) &&
        !ConflictAccepted(LangStr(356)))
        return false;
    if (S.MVSTrend.Count() > 0 && T.MVSTrend.Count() > 0 &&
        Later(S.MVSTrend.GetEndTime(), T.MVSTrend.GetStartTime()) && !ConflictAccepted(LangStr(377)))
        return false;
    if (S.NIBPList.Count() > 0 && T.NIBPList.Count() > 0 &&
        Later(S.NIBPList.GetEndTime(), T.NIBPList.GetStartTime()) && !ConflictAccepted(LangStr(365)))
        return false;
    return true;
}

// What the move changes on both beds, kept to put back after a failure.
class Undo {
public:
    Undo(clsDevice& S, clsDevice& T)
        : m_S(S),
          m_T(T),
          m_nSourceDots(S.CTG.Count()),
          m_nSourceMarks(S.EventList.Count()),
          m_bSourceCTGFlag(S.CTG.bSaveFlag),
          m_bSourceEventFlag(S.EventList.bSaveFlag),
          m_sourceExam(S.ExamInfo),
          m_CTG(T.CTG),
          m_EventList(T.EventList),
          m_ExamInfo(T.ExamInfo),
          m_MVSTrend(T.MVSTrend),
          m_NIBPList(T.NIBPList),
          m_AlmMsgList(T.AlmMsgList) {
        for (size_t i = 0; i < kTargetFiles.size(); ++i) {
            QFile f;
            if (mdlFunLib::OpenPlainFile(T.sFileName + QLatin1String(kTargetFiles[i]), f))
                m_files[i] = f.readAll();
        }
    }

    void Restore() {
        m_S.CTG.SetCount(m_nSourceDots);
        m_S.EventList.SetCount(m_nSourceMarks);
        m_S.CTG.bSaveFlag = m_bSourceCTGFlag;
        m_S.EventList.bSaveFlag = m_bSourceEventFlag;
        m_S.ExamInfo = m_sourceExam;
        m_T.CTG = m_CTG;
        m_T.EventList = m_EventList;
        m_T.ExamInfo = m_ExamInfo;
        m_T.MVSTrend = m_MVSTrend;
        m_T.NIBPList = m_NIBPList;
        m_T.AlmMsgList = m_AlmMsgList;
        for (size_t i = 0; i < kTargetFiles.size(); ++i) {
            const QString sFile = m_T.sFileName + QLatin1String(kTargetFiles[i]);
            if (m_files[i]) {
                (void)recording::RewriteFile(sFile, *m_files[i], QStringLiteral("frmMoveBed.MoveBed"));
            } else if (QFileInfo(sFile).isFile() && !QFile::remove(sFile)) {
                mdlFunLib::LogError(QStringLiteral("frmMoveBed.MoveBed"),
                                    sFile + QStringLiteral(" cannot be deleted"), 0);
            }
        }
    }

private:
    clsDevice& m_S;
    clsDevice& m_T;
    int32_t m_nSourceDots;
    int32_t m_nSourceMarks;
    bool m_bSourceCTGFlag;
    bool m_bSourceEventFlag;
    clsExamInfo m_sourceExam;
    clsCTG m_CTG;
    clsEventList m_EventList;
    clsExamInfo m_ExamInfo;
    clsMVSTrend m_MVSTrend;
    clsNIBPList m_NIBPList;
    cltAlarmMsg m_AlmMsgList;
    std::array<std::optional<QByteArray>, kTargetFiles.size()> m_files;
};

// The source's CTG and marks in front of the target's, after the move mark and a minute of gap.
bool JoinCTG(clsDevice& S, clsDevice& T) {
    const int32_t nDots = S.CTG.Count();
    const QString sText = LangStr(63) + u':' + QString::number(S.nDeviceNo) + QStringLiteral("->") +
                          QString::number(T.nDeviceNo);
    if (S.EventList.AddData(clsEventList::kMarkBedMove, mdlFunLib::Now(), nDots, sText) != 1) return false;
    const int32_t nGap = (conCTGDotPerSecond > 0 ? conCTGDotPerSecond : 1) * 60;
    S.CTG.AddNullData(nGap);
    if (S.CTG.Count() != nDots + nGap) return false;
    if (!T.CTG.JoinBuf(S.CTG, false)) return false;
    T.EventList.MoveDotPtr(S.CTG.Count());
    return T.EventList.JoinBuf(S.EventList, false);
}

bool JoinLists(clsDevice& S, clsDevice& T) {
    if (S.MVSTrend.Count() > 0 && !T.MVSTrend.JoinBuf(S.MVSTrend, false)) return false;
    if (S.NIBPList.Count() > 0 && !T.NIBPList.JoinBuf(S.NIBPList, false)) return false;
    // The join trims the other log when the two do not fit: a copy, so the source stays whole
    // until the move has succeeded.
    cltAlarmMsg alarms = S.AlmMsgList;
    return alarms.Count() == 0 || T.AlmMsgList.JoinBuf(alarms, false);
}

// Afterwards the target has exactly the source's analysis and partogram files.
bool CopyCompanions(const clsDevice& S, const clsDevice& T) {
    for (const char* ext : kCompanions) {
        const QString sFrom = S.OwnFile(QLatin1String(ext));
        const QString sTo = T.sFileName + QLatin1String(ext);
        if (QFileInfo(sFrom).isFile()) {
            if (!mdlFunLib::CopyFile(sFrom, sTo, true)) return false;
        } else if (QFileInfo::exists(sTo) && !QFile::remove(sTo)) {
            mdlFunLib::LogError(QStringLiteral("frmMoveBed.MoveBed"),
                                sTo + QStringLiteral(" cannot be deleted"), 0);
            return false;
        }
    }
    return true;
}

// The move tells its own failure once and puts the target back: a failed save here is no outage
// of the target's periodic save, so it raises no save fault of the bed.
bool SaveTarget(clsDevice& T) {
    if (!T.MyTrc.SaveFile()) return false;
    T.bNotify = true;
    return true;
}

}  // namespace

bool MoveBed(clsDevice& S, clsDevice& T) {
    if (&S == &T) return false;
    if (S.CTG.Count() == 0 && S.MVSTrend.Count() == 0 && S.NIBPList.Count() == 0) {
        (void)mdlFunLib::MyMsgBox(LangStr(152), msgbox::kCritical);
        return false;
    }
    if (!Fits(S, T) || !TimesAccepted(S, T)) return false;
    // The beds go on recording while a question is open: the room is checked again, now that
    // nothing runs between here and the end of the move.
    if (!Fits(S, T)) return false;

    Undo undo(S, T);
    S.GetExamInfo(QString());
    T.ExamInfo.Equal(S.ExamInfo);
    const bool ok =
        (S.CTG.Count() == 0 || JoinCTG(S, T)) && JoinLists(S, T) && CopyCompanions(S, T) && SaveTarget(T);
    if (!ok) {
        undo.Restore();
        mdlFunLib::LogError(QStringLiteral("frmMoveBed.MoveBed"), QStringLiteral("MoveBed Fail!"), 1);
        return false;
    }
    // The target's saved trace holds everything now: only then does the source let go.
    S.Clear(true, true);
    return true;
}

}  // namespace movebed
