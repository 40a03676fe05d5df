#pragma once
// The exam record: everything known about one monitoring apart from its samples. One type for
// the bed, the database row, the trace-file head, the dialogs and the reports.
#include <QString>
#include <cstdint>
#include <functional>

#include "common/vb/Date.h"

// What a record takes from the application: a new record's organisation and station names
// (the application object) and the user's date format for the formatters (the application
// settings). Without providers a record reads gAppEx and gAppAttr, and while those do not exist
// it gets empty names and the system's short date ("ddddd").
struct ExamInfoContext {
    std::function<QString()> organize;    // the organisation name of the application object
    std::function<QString()> station;     // the computer name of the application object
    std::function<QString()> dateFormat;  // "ddddd", "mm/dd/yyyy", "dd/mm/yyyy" or "yyyy-mm-dd"
};
// Replaces the providers; an empty function falls back to the defaults above.
void SetExamInfoContext(ExamInfoContext context);

class clsExamInfo {
public:
    clsExamInfo() { Reset(true); }

    int32_t nExamID = 0;
    QString sOrganize;
    QString sSerialNumber;
    QString sID;
    QString sName;
    vb::Date tBirthday = vb::kNullDate;
    int32_t nAge = -1;
    int32_t nFetationTimes = -1;
    int32_t nLaborTimes = -1;
    vb::Date tEDC = vb::kNullDate;
    int32_t nGesWeek = -1;
    int32_t nGesDay = -1;
    QString sInHospID;
    QString sBedNo;
    QString sClinicID;
    QString sReason;
    QString sStyle;
    vb::Date tStart = vb::kNullDate;
    int32_t nTimeLen = 0;
    int32_t nFHR = -1;
    int32_t nFMTimes = -1;
    QString sMemo;
    QString sFilePath;
    QString sDiagnose;
    QString sDoctor;
    vb::Date tDoctorSignature = vb::kNullDate;
    QString sTechnologist;
    vb::Date tTechSignature = vb::kNullDate;
    QString sDevName;
    int32_t nDevNo = -1;
    QString sStation;
    int32_t nFHR1Exist = 0;
    int32_t nFHR2Exist = 0;
    int32_t nUAExist = 0;
    int32_t nAFMExist = 0;
    int32_t nMHRExist = 0;
    int32_t nMSpO2Exist = 0;

    // Every member to its empty value; the six channel flags only when bNewMonitor, so that a
    // live bed's channels stay known into its next exam.
    void Reset(bool bNewMonitor);
    // Assignment from another record, except that each channel flag becomes its own value OR the
    // other's: a channel once present stays present.
    void Equal(const clsExamInfo& NewExamInfo);

    // Display texts; empty for a missing or out-of-range value.
    [[nodiscard]] QString ShowBirthday() const;
    [[nodiscard]] QString ShowAge() const;
    [[nodiscard]] QString ShowFetationTimes_LaborTimes() const;
    [[nodiscard]] QString ShowEDC() const;
    [[nodiscard]] QString ShowGesWeek() const;
    [[nodiscard]] QString ShowStartTime() const;
    [[nodiscard]] QString ShowDoctorSignatureTime() const;
    [[nodiscard]] QString ShowTechSignatureTime() const;
    [[nodiscard]] QString ShowTimeLen() const;
    [[nodiscard]] QString ShowDevNo() const;
    // One line of "label : value" entries separated by eight blanks, known values only.
    [[nodiscard]] QString ShowMatInfo() const;
    [[nodiscard]] QString ShowDiagnoseInfo() const;
};
