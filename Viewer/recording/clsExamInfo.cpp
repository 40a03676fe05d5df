/*
 * Resets, merges and formats the data of one examination for display. Organisation, station and
 * date format come from a context shared by the whole process, with the application objects as
 * fallback. The first two are copied into the record by Reset, whereas the date format is fetched
 * anew at each display. The Show functions return an empty text for unset values, and the two info
 * texts depend on that to leave such entries out.
 */
#include "Viewer/recording/clsExamInfo.h"

#include <utility>

#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsAppAttr.h"
#include "common/Globals.h"
#include "common/clsAppEx.h"
#include "common/mdlDefine.h"
#include "common/mdlFunLib.h"
#include "common/vb/Format.h"

namespace {

// A local static is created on first use, so the context is ready even when a record is reset
// during static initialisation.
ExamInfoContext& Context() {
    static ExamInfoContext c;
    return c;
}

// Without a registered provider the application object and the application settings answer,
// once the start-up has created them.
QString Organize() {
    // A registered provider has the last word: if it returns an empty text, the application object
    // is not asked. Station follows the same rule.
    if (Context().organize) return Context().organize();
    return gAppEx ? gAppEx->sOrganize : QString();
}
QString Station() {
    if (Context().station) return Context().station();
    return gAppEx ? gAppEx->sComputerName : QString();
}
QString DateFormat() {
    QString f;
    if (Context().dateFormat)
        f = Context().dateFormat();
    else if (gAppAttr)
        f = gAppAttr->sDateFormat;
    // Applies to both sources. ShowStartTime appends a time to this pattern, so an empty one would
    // lose the date there; "ddddd" is the system's short date.
    return f.isEmpty() ? QStringLiteral("ddddd") : f;
}

// Empty for the null date, else the date in the given pattern.
QString ShowDate(vb::Date t, const QString& sFormat) {
    if (t == vb::kNullDate) return {};
    return vb::FormatDate(t, sFormat);
}

// Appends "label : value" and the eight-blank separator; nothing for an empty value.
void AddInfoLine(QString& sText, const QString& vLabel, const QString& sValue) {
    if (sValue.isEmpty()) return;
    // An empty label also drops the colon, which lets a signature date follow directly after the
    // name it belongs to.
    if (!vLabel.isEmpty()) sText += vLabel + QStringLiteral(" : ");
    sText += sValue;
    sText += QStringLiteral("        ");
}

}  // namespace

// Replaces all providers at once: one left empty in the new context returns to the application
// fallback. Records already reset keep the organisation and station they copied.
void SetExamInfoContext(ExamInfoContext context) {
    Context() = std::move(context);
}

// -1 marks an unset number, as 0 can be a real value, for instance for nLaborTimes or nGesDay. A
// new member has to be added both here and in Equal, which lists the fields by hand.
void clsExamInfo::Reset(bool bNewMonitor) {
    nExamID = 0;
    sOrganize = Organize();
    sSerialNumber.clear();
    sID.clear();
    sName.clear();
    tBirthday = vb::kNullDate;
    nAge = -1;
    nFetationTimes = -1;
    nLaborTimes = -1;
    tEDC = vb::kNullDate;
    nGesWeek = -1;
    nGesDay = -1;
    sInHospID.clear();
    sBedNo.clear();
    sClinicID.clear();
    sReason.clear();
    sStyle.clear();
    tStart = vb::kNullDate;
    nTimeLen = 0;
    nFHR = -1;
    nFMTimes = -1;
    sMemo.clear();
    sFilePath.clear();
    sDiagnose.clear();
    sDoctor.clear();
    tDoctorSignature = vb::kNullDate;
    sTechnologist.clear();
    tTechSignature = vb::kNullDate;
    sDevName.clear();
    nDevNo = -1;
    sStation = Station();
    // Equal only ever adds to these flags, so they keep accumulating over resets until one is made
    // with bNewMonitor.
    if (bNewMonitor) {
        nFHR1Exist = 0;
        nFHR2Exist = 0;
        nUAExist = 0;
        nAFMExist = 0;
        nMHRExist = 0;
        nMSpO2Exist = 0;
    }
}

void clsExamInfo::Equal(const clsExamInfo& NewExamInfo) {
    if (&NewExamInfo == this) return;
    const clsExamInfo& o = NewExamInfo;
    nExamID = o.nExamID;
    sOrganize = o.sOrganize;
    sSerialNumber = o.sSerialNumber;
    sID = o.sID;
    sName = o.sName;
    tBirthday = o.tBirthday;
    nAge = o.nAge;
    nFetationTimes = o.nFetationTimes;
    nLaborTimes = o.nLaborTimes;
    tEDC = o.tEDC;
    nGesWeek = o.nGesWeek;
    nGesDay = o.nGesDay;
    sInHospID = o.sInHospID;
    sBedNo = o.sBedNo;
    sClinicID = o.sClinicID;
    sReason = o.sReason;
    sStyle = o.sStyle;
    tStart = o.tStart;
    nTimeLen = o.nTimeLen;
    nFHR = o.nFHR;
    nFMTimes = o.nFMTimes;
    sMemo = o.sMemo;
    sFilePath = o.sFilePath;
    sDiagnose = o.sDiagnose;
    sDoctor = o.sDoctor;
    tDoctorSignature = o.tDoctorSignature;
    sTechnologist = o.sTechnologist;
    tTechSignature = o.tTechSignature;
    sDevName = o.sDevName;
    nDevNo = o.nDevNo;
    sStation = o.sStation;
    // The flags are merged, not copied: 1 here and 0 there stays 1. A plain assignment of the
    // whole record would lose what this one has already noted.
    nFHR1Exist |= o.nFHR1Exist;
    nFHR2Exist |= o.nFHR2Exist;
    nUAExist |= o.nUAExist;
    nAFMExist |= o.nAFMExist;
    nMHRExist |= o.nMHRExist;
    nMSpO2Exist |= o.nMSpO2Exist;
}

QString clsExamInfo::ShowBirthday() const {
    return ShowDate(tBirthday, DateFormat());
}

QString clsExamInfo::ShowAge() const {
    return mdlFunLib::InRange(nAge, 1, 99) ? QString::number(nAge) : QString();
}

// Both numbers must be valid or nothing is shown. A second number of 0 is allowed, so 1 and 0 give
// "1/0".
QString clsExamInfo::ShowFetationTimes_LaborTimes() const {
    if (!mdlFunLib::InRange(nFetationTimes, 1, 99) || !mdlFunLib::InRange(nLaborTimes, 0, 99)) return {};
    return QString::number(nFetationTimes) + u'/' + QString::number(nLaborTimes);
}

QString clsExamInfo::ShowEDC() const {
    return ShowDate(tEDC, DateFormat());
}

// Week 39 and day 2 give "39+2". An unset day of -1 hides the week as well.
QString clsExamInfo::ShowGesWeek() const {
    if (!mdlFunLib::InRange(nGesWeek, 1, 50) || !mdlFunLib::InRange(nGesDay, 0, 6)) return {};
    return QString::number(nGesWeek) + u'+' + QString::number(nGesDay);
}

QString clsExamInfo::ShowStartTime() const {
    return ShowDate(tStart, DateFormat() + QStringLiteral(" hh:mm:ss"));
}

QString clsExamInfo::ShowDoctorSignatureTime() const {
    return ShowDate(tDoctorSignature, DateFormat());
}

QString clsExamInfo::ShowTechSignatureTime() const {
    return ShowDate(tTechSignature, DateFormat());
}

QString clsExamInfo::ShowTimeLen() const {
    return mdlFunLib::SecToHMS(nTimeLen).left(5);
}

// Only -1 counts as unset; device number 0 is shown as "0".
QString clsExamInfo::ShowDevNo() const {
    return nDevNo == -1 ? QString() : QString::number(nDevNo);
}

// The order of the calls is the order in the text. Unset values leave neither label nor gap, and a
// text that is not empty ends with the separator.
QString clsExamInfo::ShowMatInfo() const {
    QString s;
    AddInfoLine(s, LangStr(311), sName);
    AddInfoLine(s, LangStr(310), sID);
    AddInfoLine(s, LangStr(309), ShowBirthday());
    AddInfoLine(s, LangStr(316), ShowAge());
    AddInfoLine(s, LangStr(330), ShowFetationTimes_LaborTimes());
    AddInfoLine(s, LangStr(308), ShowEDC());
    AddInfoLine(s, LangStr(312), ShowGesWeek());
    AddInfoLine(s, LangStr(318), sInHospID);
    AddInfoLine(s, LangStr(319), sBedNo);
    AddInfoLine(s, LangStr(317), sClinicID);
    AddInfoLine(s, LangStr(307), sReason);
    return s;
}

QString clsExamInfo::ShowDiagnoseInfo() const {
    constexpr qsizetype kShown = 50;
    const QString d = sDiagnose.size() < kShown ? sDiagnose : sDiagnose.left(kShown) + QStringLiteral("...");
    QString s;
    AddInfoLine(s, LangStr(327), d);
    AddInfoLine(s, LangStr(249), sDoctor);
    // The date has no label of its own. Without a name before it, it would appear to belong to the
    // entry ahead of it, so it is left out even when a signature time is stored.
    if (!sDoctor.isEmpty()) AddInfoLine(s, QString(), ShowDoctorSignatureTime());
    AddInfoLine(s, LangStr(251), sTechnologist);
    if (!sTechnologist.isEmpty()) AddInfoLine(s, QString(), ShowTechSignatureTime());
    return s;
}
