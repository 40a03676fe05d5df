// The exam record: its empty state, Reset and Equal, and the display texts at their bounds.
#include <gtest/gtest.h>

#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsAppAttr.h"
#include "Viewer/recording/clsExamInfo.h"
#include "common/Globals.h"
#include "common/clsAppEx.h"
#include "common/mdlDefine.h"
#include "common/vb/Format.h"
#include "tests/support/ScopedGlobal.h"
#include "tests/support/TestEnv.h"

namespace {

// Fixture that replaces two process-wide things, the label table and the providers of
// organisation, station and date format. SetUp has to run before a record is built, because a new
// record takes its organisation and station from the providers at construction.
class ExamInfo : public ::testing::Test {
protected:
    void SetUp() override {
        m_oldLang = gLangStr;
        // Blank labels throughout, then text for just the indexes the expected lines use. A line
        // built from another index would show an empty label and fail its comparison. The texts
        // sit at fixed positions, so the table needs its full size before they are assigned.
        gLangStr.assign(1000, QString());
        gLangStr[249] = "Doctor";
        gLangStr[251] = "Technologist";
        gLangStr[307] = "Reason";
        gLangStr[308] = "EDC";
        gLangStr[309] = "Birthday";
        gLangStr[310] = "ID";
        gLangStr[311] = "Name";
        gLangStr[312] = "Gestation";
        gLangStr[316] = "Age";
        gLangStr[317] = "Clinic ID";
        gLangStr[318] = "Admission ID";
        gLangStr[319] = "Bed";
        gLangStr[327] = "Diagnosis";
        gLangStr[330] = "G/P";
        // The date provider reads the member when it is called, not when it is registered, so a
        // test can change m_dateFormat and see the next display text follow.
        SetExamInfoContext({[] { return QStringLiteral("St. Mary"); },
                            [] { return QStringLiteral("ward-pc"); }, [this] { return m_dateFormat; }});
    }
    // The date provider holds a pointer to this fixture, so the context must be cleared before the
    // fixture is destroyed; a later call would otherwise read a dead object.
    void TearDown() override {
        gLangStr = m_oldLang;
        SetExamInfoContext({});
    }
    // Here mm between year and day is the month, unlike in a Qt format string, where mm means
    // minutes.
    QString m_dateFormat = QStringLiteral("yyyy-mm-dd");

private:
    std::vector<QString> m_oldLang;
};

constexpr const char* kSep = "        ";  // eight blanks between entries

TEST_F(ExamInfo, NewRecordIsEmptyButForOrganisationAndStation) {
    const clsExamInfo r;
    EXPECT_EQ(r.nExamID, 0);
    EXPECT_EQ(r.nTimeLen, 0);
    // Unknown numbers are -1 rather than 0, since 0 can be a real value: a second count of 0 shows
    // as "2/0" and device number 0 as "0".
    for (int32_t n :
         {r.nAge, r.nFetationTimes, r.nLaborTimes, r.nGesWeek, r.nGesDay, r.nFHR, r.nFMTimes, r.nDevNo})
        EXPECT_EQ(n, -1);
    // 2.0 is 1900-01-01 at midnight, counted in days from 1899-12-30, and it stands for "no date".
    for (vb::Date t : {r.tBirthday, r.tEDC, r.tStart, r.tDoctorSignature, r.tTechSignature})
        EXPECT_EQ(t, 2.0);
    for (int32_t f : {r.nFHR1Exist, r.nFHR2Exist, r.nUAExist, r.nAFMExist, r.nMHRExist, r.nMSpO2Exist})
        EXPECT_EQ(f, 0);
    EXPECT_EQ(r.sOrganize, "St. Mary");
    EXPECT_EQ(r.sStation, "ward-pc");
    EXPECT_TRUE(r.sName.isEmpty() && r.sID.isEmpty() && r.sFilePath.isEmpty() && r.sDiagnose.isEmpty());
    // Unknown values must give empty text, not "-1" or a date in 1900, because the joined lines
    // leave out entries by this rule.
    for (const QString& s : {r.ShowBirthday(), r.ShowAge(), r.ShowFetationTimes_LaborTimes(), r.ShowEDC(),
                             r.ShowGesWeek(), r.ShowStartTime(), r.ShowDoctorSignatureTime(),
                             r.ShowTechSignatureTime(), r.ShowDevNo(), r.ShowMatInfo(), r.ShowDiagnoseInfo()})
        EXPECT_EQ(s, "");
    // The length has no unknown state: it starts at 0 seconds and is shown as such.
    EXPECT_EQ(r.ShowTimeLen(), "00:00");
}

TEST_F(ExamInfo, ResetKeepsChannelFlagsOnlyForTheSameMonitor) {
    clsExamInfo r;
    r.sName = "Ann";
    r.nUAExist = 1;
    // A flag may also be -1. It has to survive Reset(false) with that value, not be turned into 1.
    r.nMSpO2Exist = -1;
    r.Reset(false);
    EXPECT_EQ(r.sName, "");
    EXPECT_EQ(r.nUAExist, 1);
    EXPECT_EQ(r.nMSpO2Exist, -1);
    r.Reset(true);
    EXPECT_EQ(r.nUAExist, 0);
    EXPECT_EQ(r.nMSpO2Exist, 0);
}

// Flags are merged while the other fields are replaced: FHR1 has 1 in the target and 0 in the
// source and stays 1, UA goes from 0 to 1, and MHR is 0 on both sides and stays 0.
TEST_F(ExamInfo, EqualCopiesEverythingAndOrsTheChannelFlags) {
    clsExamInfo src;
    src.nExamID = 42;
    src.sFilePath = "2024/03/42_Ann_20240305";
    src.sName = "Ann";
    // The null date must overwrite the target's 1990 birthday; a copy that skipped empty fields
    // would leave the previous patient's date in the record.
    src.tBirthday = vb::kNullDate;
    src.tStart = vb::MakeDate(2024, 3, 5, 7, 8, 9) + 0.25 / 86400.0;  // a fraction of a second survives
    src.nFHR1Exist = 0;
    src.nUAExist = 1;
    src.sStation = "other-pc";
    clsExamInfo dst;
    dst.tBirthday = vb::MakeDate(1990, 1, 1);
    dst.nFHR1Exist = 1;
    dst.nExamID = 7;
    dst.Equal(src);
    EXPECT_EQ(dst.nExamID, 42);
    EXPECT_EQ(dst.sFilePath, src.sFilePath);
    EXPECT_EQ(dst.sName, "Ann");
    EXPECT_EQ(dst.tBirthday, vb::kNullDate);
    EXPECT_EQ(dst.tStart, src.tStart);
    EXPECT_EQ(dst.sStation, "other-pc");
    EXPECT_EQ(dst.nFHR1Exist, 1);
    EXPECT_EQ(dst.nUAExist, 1);
    EXPECT_EQ(dst.nMHRExist, 0);
}

// Input and expected text for one display. Displays of a single number use only a and leave b at
// 0.
struct NumberCase {
    int32_t a, b;
    const char* shown;
};

TEST_F(ExamInfo, NumberFormattersShowOnlyValuesInRange) {
    clsExamInfo r;
    // Ages 1 to 99 are shown; 0 counts as unknown here.
    for (const NumberCase& c :
         {NumberCase{0, 0, ""}, {1, 0, "1"}, {99, 0, "99"}, {100, 0, ""}, {-1, 0, ""}}) {
        r.nAge = c.a;
        EXPECT_EQ(r.ShowAge(), c.shown) << c.a;
    }
    // The first number must be 1 to 99 and the second 0 to 99. If either is out of range the whole
    // text is empty, so no half such as "2/" appears.
    for (const NumberCase& c :
         {NumberCase{2, 0, "2/0"}, {99, 99, "99/99"}, {0, 0, ""}, {2, -1, ""}, {100, 1, ""}, {2, 100, ""}}) {
        r.nFetationTimes = c.a;
        r.nLaborTimes = c.b;
        EXPECT_EQ(r.ShowFetationTimes_LaborTimes(), c.shown) << c.a << "/" << c.b;
    }
    // Weeks run from 1 to 50 and days from 0 to 6, since a seventh day would be another week.
    for (const NumberCase& c : {NumberCase{40, 0, "40+0"},
                                {1, 6, "1+6"},
                                {50, 6, "50+6"},
                                {51, 0, ""},
                                {40, 7, ""},
                                {0, 3, ""},
                                {40, -1, ""}}) {
        r.nGesWeek = c.a;
        r.nGesDay = c.b;
        EXPECT_EQ(r.ShowGesWeek(), c.shown) << c.a << "+" << c.b;
    }
    // The length is in seconds and the odd seconds are dropped: 5430 s is 1 h 30 min 30 s and
    // gives "01:30". 359999 s is the last value below 100 hours; at 360000 s the minutes appear as
    // a single 0.
    for (const NumberCase& c :
         {NumberCase{0, 0, "00:00"}, {5430, 0, "01:30"}, {359999, 0, "99:59"}, {360000, 0, "100:0"}}) {
        r.nTimeLen = c.a;
        EXPECT_EQ(r.ShowTimeLen(), c.shown) << c.a;
    }
    for (const NumberCase& c : {NumberCase{-1, 0, ""}, {0, 0, "0"}, {255, 0, "255"}}) {
        r.nDevNo = c.a;
        EXPECT_EQ(r.ShowDevNo(), c.shown);
    }
}

TEST_F(ExamInfo, DatesFollowTheUsersFormatAndOnlyTheNullDateIsHidden) {
    clsExamInfo r;
    // One second past the null date. It is shown as 1900-01-01, so the null test compares the
    // whole value and not just the day.
    const vb::Date justAfterNull = vb::MakeDate(1900, 1, 1, 0, 0, 1);
    r.tBirthday = justAfterNull;
    r.tEDC = vb::MakeDate(2024, 9, 30);
    r.tStart = vb::MakeDate(2024, 3, 5, 7, 8, 9);
    r.tDoctorSignature = vb::MakeDate(2024, 3, 6, 10, 11, 12);
    r.tTechSignature = vb::MakeDate(2024, 3, 7, 23, 59, 59);
    EXPECT_EQ(r.ShowBirthday(), "1900-01-01");
    EXPECT_EQ(r.ShowEDC(), "2024-09-30");
    // The start shows its time of day as well, while the signatures below show only their date
    // although they carry a time.
    EXPECT_EQ(r.ShowStartTime(), "2024-03-05 07:08:09");
    EXPECT_EQ(r.ShowDoctorSignatureTime(), "2024-03-06");
    EXPECT_EQ(r.ShowTechSignatureTime(), "2024-03-07");

    m_dateFormat = QStringLiteral("dd/mm/yyyy");
    // A slash in the format stands for the system's date separator, so the expected texts are
    // built from the separators and hold under other regional settings.
    const QString sep = vb::DateSeparator();
    EXPECT_EQ(r.ShowEDC(), "30" + sep + "09" + sep + "2024");
    EXPECT_EQ(r.ShowStartTime(),
              "05" + sep + "03" + sep + "2024 07" + vb::TimeSeparator() + "08" + vb::TimeSeparator() + "09");
    m_dateFormat.clear();  // nothing registered: the system's short date
    EXPECT_EQ(r.ShowEDC(), vb::FormatDate(r.tEDC, QStringLiteral("ddddd")));
}

TEST_F(ExamInfo, MaternalLineHoldsOnlyKnownEntriesInOrder) {
    clsExamInfo r;
    r.sName = "Ann";
    r.sID = "X1";
    r.nAge = 31;
    // The separator follows the last entry too, so the line ends in eight blanks.
    EXPECT_EQ(r.ShowMatInfo(), QString("Name : Ann") + kSep + "ID : X1" + kSep + "Age : 31" + kSep);
    r.nFetationTimes = 2;
    r.nLaborTimes = 1;
    r.nGesWeek = 39;
    r.nGesDay = 2;
    r.tEDC = vb::MakeDate(2024, 9, 30);
    // Reason is assigned before the bed, yet the line puts Bed first: the order is that of the
    // line, not of the assignments.
    r.sReason = "NST";
    r.sBedNo = "12";
    EXPECT_EQ(r.ShowMatInfo(), QString("Name : Ann") + kSep + "ID : X1" + kSep + "Age : 31" + kSep +
                                   "G/P : 2/1" + kSep + "EDC : 2024-09-30" + kSep + "Gestation : 39+2" +
                                   kSep + "Bed : 12" + kSep + "Reason : NST" + kSep);
}

TEST_F(ExamInfo, DiagnosisLineCutsLongTextsAndLeavesOutEmptySignatures) {
    clsExamInfo r;
    r.sDoctor = "Dr A";
    EXPECT_EQ(r.ShowDiagnoseInfo(), QString("Doctor : Dr A") + kSep);

    // 49 characters is the longest text shown without dots. At 50 the dots are already added, and
    // 80 characters are cut to the first 50 plus dots.
    r.sDiagnose = QString(49, u'x');
    r.tDoctorSignature = vb::MakeDate(2024, 3, 6, 10, 0, 0);
    r.sTechnologist = "T B";
    EXPECT_EQ(r.ShowDiagnoseInfo(), "Diagnosis : " + QString(49, u'x') + kSep + "Doctor : Dr A" + kSep +
                                        "2024-03-06" + kSep + "Technologist : T B" + kSep);

    r.sDiagnose = QString(50, u'y');
    // The doctor's signature date stays set while the name is cleared. The date must vanish with
    // the name, or it would stand in the line without an owner.
    r.sDoctor.clear();
    r.sTechnologist.clear();
    EXPECT_EQ(r.ShowDiagnoseInfo(), "Diagnosis : " + QString(50, u'y') + "..." + kSep);
    r.sDiagnose = QString(80, u'z');
    EXPECT_EQ(r.ShowDiagnoseInfo(), "Diagnosis : " + QString(50, u'z') + "..." + kSep);
}

// With no providers registered, a new record takes the names of the application object and the
// user's date format from the application settings, as soon as the start-up has created them.
TEST(ExamInfoDefaults, ComeFromTheApplicationObjectAndSettings) {
    testsupport::TestEnv env;
    // Removes the providers, which would otherwise take precedence over the application object and
    // settings.
    SetExamInfoContext({});
    clsAppEx app;
    app.sOrganize = QStringLiteral("City Hospital");
    app.sComputerName = QStringLiteral("station-3");
    clsAppAttr attr;
    attr.SetDateFormat(3);  // yyyy-mm-dd
    {
        // The guards put the global pointers back at the end of the block. The objects they point
        // to are declared outside it and so outlive them.
        const testsupport::ScopedGlobal setApp(gAppEx, &app);
        const testsupport::ScopedGlobal setAttr(gAppAttr, &attr);
        clsExamInfo r;
        r.tEDC = vb::MakeDate(2024, 9, 30);
        r.tStart = vb::MakeDate(2024, 3, 5, 7, 8, 9);
        EXPECT_EQ(r.sOrganize, "City Hospital");
        EXPECT_EQ(r.sStation, "station-3");
        EXPECT_EQ(r.ShowEDC(), "2024-09-30");
        EXPECT_EQ(r.ShowStartTime(), "2024-03-05 07:08:09");
    }

    const clsExamInfo none;  // neither object exists
    EXPECT_EQ(none.sOrganize, "");
    EXPECT_EQ(none.sStation, "");
}

}  // namespace
