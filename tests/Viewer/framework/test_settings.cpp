// The settings classes: clamping and step tables, what loading and saving write, defaults, the
// date formats and the backup time of the application settings.
#include <gtest/gtest.h>

#include <QLocale>

#include "Viewer/framework/Globals.h"
#include "Viewer/framework/Screen.h"
#include "Viewer/framework/clsAppAttr.h"
#include "Viewer/framework/clsCTGAttr.h"
#include "Viewer/framework/clsExamInfoAttr.h"
#include "Viewer/framework/clsGUIAttr.h"
#include "Viewer/framework/clsMOMAttr.h"
#include "Viewer/framework/clsRpt1Attr.h"
#include "common/funlib/CommPorts.h"
#include "common/funlib/Settings.h"
#include "common/vb/Format.h"
#include "tests/support/FakeClock.h"
#include "tests/support/ScopedGlobal.h"
#include "tests/support/ScopedLocale.h"
#include "tests/support/SettingsDump.h"
#include "tests/support/TestEnv.h"

namespace {

// Checks the settings classes against the real store: a test writes texts, builds an object that
// loads and clamps them, changes it, saves it and reads the store again. Clamping happens on
// loading, so a field or setter can hold a value that the next object will load differently.
// Loading writes nothing back except the ScreenWidth of clsGUIAttr, and changes reach the store
// through SaveAttr. The date tests also depend on the default locale, which LocaleTest saves and
// restores. The last test follows the settings object through the global gAppAttr into the port
// test.
const QString kApp = QStringLiteral("Calvora");

class SettingsTest : public ::testing::Test {
protected:
    // Needed here because building a clsGUIAttr writes a ScreenWidth taken from this value.
    void SetUp() override { screen::SetWidthPixels(1920); }
    void TearDown() override { screen::SetWidthPixels(0); }

    // Objects read the store when they are built, so this has to be called before the object under
    // test exists.
    static void Store(const QString& section, const QString& key, const QString& value) {
        mdlFunLib::MySaveSetting(kApp, section, key, value);
    }
    // Returns a marker for an absent key, so that a key saved with an empty text can be told from
    // one that was not saved.
    [[nodiscard]] static QString Stored(const QString& section, const QString& key) {
        return mdlFunLib::MyGetSetting(kApp, section, key, "<missing>");
    }

    testsupport::TestEnv env;
};

// A stored text and what the owning class loads from it.
struct ClampCase {
    const char* section;
    const char* key;
    const char* stored;
    const char* loaded;
};

// Takes the store and the screen width from SettingsTest and the table row from the parameter
// interface; each row runs with a fixture of its own.
class ClampTest : public SettingsTest, public ::testing::WithParamInterface<ClampCase> {};

TEST_P(ClampTest, LoadsTheClampedValue) {
    const ClampCase& c = GetParam();
    Store(c.section, c.key, c.stored);
    // The text is stored once and loaded again under each locale, since a decimal comma or another
    // digit grouping must not change how a number is read.
    testsupport::UnderEveryLocale(
        [&] { EXPECT_EQ(testsupport::LoadedSetting(c.section, c.key), QString::fromLatin1(c.loaded)); });
}

// Two examples of the step rule: nFHR2Offset 35 is first limited to 20, and 19 lies in range but
// is cut to 0. Cutting goes toward zero, so -15 gives 0 and not -20. For nNSTTimer 47 gives 40,
// while 5 is raised to the lower limit 10. Text without a leading number loads nTCPPort as its
// lower limit, 1000.
INSTANTIATE_TEST_SUITE_P(
    Ranges, ClampTest,
    ::testing::Values(
        // Ports: the viewer's TCP port and Vido's Ethernet server.
        ClampCase{"AppAttr", "nTCPPort", "80", "1000"}, ClampCase{"AppAttr", "nTCPPort", "12000", "9900"},
        ClampCase{"AppAttr", "nTCPPort", "no number", "1000"},
        ClampCase{"AppAttr", "nTCPPort", "4000.5", "4000"},
        ClampCase{"Ethernet", "nListenPort", "6000", "5519"},
        ClampCase{"Ethernet", "nListenPort", "", "5510"}, ClampCase{"AppAttr", "nCommPort", "20", "16"},
        ClampCase{"AppAttr", "nCommProtocol", "-1", "0"}, ClampCase{"AppAttr", "nDownLoadFileType", "5", "1"},
        // Date formats.
        ClampCase{"AppAttr", "nDateFormat", "7", "3"}, ClampCase{"AppAttr", "nDateFormat", "-1", "0"},
        // Unranged switches keep any value; texts are taken as stored.
        ClampCase{"AppAttr", "nDisableOS", "1", "1"}, ClampCase{"AppAttr", "sExportPath", "/srv/x", "/srv/x"},
        // The leading number stops at a decimal comma.
        ClampCase{"RS485", "fmsPerByte", "0,5", "0"}, ClampCase{"RS485", "fmsPerByte", "0.35", "0.35"},
        // Paper speed and style.
        ClampCase{"CTGAttr", "nCmPerMin", "5", "3"}, ClampCase{"CTGAttr", "nCmPerMin", "0", "1"},
        ClampCase{"CTGAttr", "nPaperStyle", "3", "2"},
        // Steps: clamped, then cut toward zero to the step.
        ClampCase{"CTGAttr", "nFHR2Offset", "-15", "0"}, ClampCase{"CTGAttr", "nFHR2Offset", "35", "20"},
        ClampCase{"CTGAttr", "nFHR2Offset", "-40", "-20"}, ClampCase{"CTGAttr", "nFHR2Offset", "19", "0"},
        ClampCase{"CTGAttr", "nSelectTimeLen", "25", "20"},
        ClampCase{"CTGAttr", "nSelectTimeLen", "45", "30"}, ClampCase{"CTGAttr", "nNSTTimer", "5", "10"},
        ClampCase{"CTGAttr", "nNSTTimer", "35", "30"}, ClampCase{"CTGAttr", "nNSTTimer", "75", "60"},
        ClampCase{"CTGAttr", "nNSTTimer", "47", "40"}, ClampCase{"CTGAttr", "nTimeScaleStyle", "7", "7"},
        // Display settings.
        ClampCase{"GUIAttr", "nColorStyle", "9", "4"}, ClampCase{"GUIAttr", "nNumAreaAlign", "-3", "0"},
        // Maternal units are not ranged: any non-zero counts.
        ClampCase{"MOM", "nNIBPUnit", "2", "2"},
        // An exam-field switch stored as 1 stays 1, which counts as shown.
        ClampCase{"ExamInfoAttr", "nID", "1", "1"}, ClampCase{"Rpt1Attr", "nSTV", "-1", "-1"}));

TEST_F(SettingsTest, LoadingWritesNothingEvenWhenItClamps) {
    // Both values break their rule, so a class that wrote its corrected value back on loading
    // would be noticed below.
    Store("AppAttr", "nTCPPort", "80");
    Store("CTGAttr", "nNSTTimer", "47");
    const clsAppAttr app;
    const clsCTGAttr ctg;
    const clsExamInfoAttr exam;
    const clsRpt1Attr rpt;
    const clsMOMAttr mom;
    EXPECT_EQ(app.nTCPPort, 1000);
    EXPECT_EQ(Stored("AppAttr", "nTCPPort"), "80");
    EXPECT_EQ(Stored("CTGAttr", "nNSTTimer"), "47");
    // The one key in the section is the one this test stored itself; the other fields took their
    // defaults without writing them.
    EXPECT_EQ(mdlFunLib::MySettingKeys(kApp, "AppAttr"), QStringList{"nTCPPort"});
    EXPECT_EQ(mdlFunLib::MySettingKeys(kApp, "CTGAttr"), QStringList{"nNSTTimer"});
    for (const char* section : {"Ethernet", "RS485", "ExamInfoAttr", "Rpt1Attr", "MOM"})
        EXPECT_TRUE(mdlFunLib::MySettingKeys(kApp, section).isEmpty()) << section;
    // The palette writes only the screen width its split mode needs.
    const clsGUIAttr gui;
    EXPECT_EQ(mdlFunLib::MySettingKeys(kApp, "GUIAttr"), QStringList{"ScreenWidth"});

    // The clamped value reaches the store with the next save.
    app.SaveAttr();
    // The same object that loaded 80 as 1000 now replaces the 80.
    EXPECT_EQ(Stored("AppAttr", "nTCPPort"), "1000");
}

// SaveAttr writes every key of the class's table, and a new object loads the same values back.
template <class C>
void ExpectSaveWritesEveryKey(C& obj) {
    obj.SaveAttr();
    // Must be built after SaveAttr, because the constructor reads the store.
    const C loaded;
    // The table gives section and key for each setting, so a key added to it is checked here
    // without a change to the test.
    for (const auto& k : C::Keys()) {
        EXPECT_NE(mdlFunLib::MyGetSetting(kApp, k.section, k.key, "<missing>"), "<missing>") << k.key;
        // Values are compared as texts, which lets numbers, fractions and strings go through one
        // comparison.
        EXPECT_EQ(attr::Text(loaded, k), attr::Text(obj, k)) << k.key;
    }
}

TEST_F(SettingsTest, SaveAttrWritesEveryKeyAndLoadsBack) {
    clsAppAttr app;
    // Differs from the default 3300; with a default value a key that is not loaded back would go
    // unnoticed. The other changed fields serve the same end.
    app.nTCPPort = 4100;
    app.fmsPerByte = 0.25f;
    app.sBackupPath = QStringLiteral("/srv/backup");
    app.SetDateFormat(2);
    app.SetBackupTime(QStringLiteral("2024-03-05 14:07:09"));
    ExpectSaveWritesEveryKey(app);
    // 0.25 is exact in binary, so the saved text has no rounding digits, and it is written with a
    // point.
    EXPECT_EQ(Stored("RS485", "fmsPerByte"), "0.25");
    // The stored form has year, month, day and seconds, although date format 2 shows the day first
    // and BackupTime leaves the seconds out.
    EXPECT_EQ(Stored("AppAttr", "sBackupTime"), "2024-03-05 14:07:09");
    EXPECT_EQ(Stored("Ethernet", "nListenPort"), "5510");

    clsCTGAttr ctg;
    ctg.nFHR2Offset = 20;
    ExpectSaveWritesEveryKey(ctg);
    clsExamInfoAttr exam;
    exam.nReason = -1;
    ExpectSaveWritesEveryKey(exam);
    clsRpt1Attr rpt;
    rpt.nUC = -1;
    ExpectSaveWritesEveryKey(rpt);
    clsMOMAttr mom;
    mom.SetTempUnit(1);
    ExpectSaveWritesEveryKey(mom);
    clsGUIAttr gui;
    gui.SetColorStyle(3);
    ExpectSaveWritesEveryKey(gui);
    // The 22 are sixteen colours and six other settings; ScreenWidth comes from the split mode and
    // is not in the key table.
    EXPECT_EQ(mdlFunLib::MySettingKeys(kApp, "GUIAttr").size(), 23);  // 22 keys and ScreenWidth
}

// The names under which the settings live, written out: another program (Vido, an older version,
// a .reg file made by hand) finds them only under exactly these names.
TEST_F(SettingsTest, EachClassWritesItsKeysUnderTheirKnownNames) {
    // Kept as literal text and not taken from Keys(), since a renamed key would change both sides
    // of such a comparison and pass.
    const std::pair<const char*, QStringList> expected[] = {
        {"AppAttr",
         {"nDisableOS",      "nProtectSetup",     "nProtectArchive",   "nChalkboardEn",    "nPartogramEn",
          "nMoveBedEn",      "nTimeConflictEn",   "nRemoveSelectedEn", "nClassifiedUser",  "nTovraAlarmSelf",
          "nRemoteWritable", "nModifyArchive",    "sBackupPath",       "nBackupRemind",    "sBackupTime",
          "sExportPath",     "nExportFormat",     "sCopyTo",           "nOpenFileArchive", "nAutoStart",
          "nDateFormat",     "nDownLoadFileType", "sDownloadPath",     "nTCPPort",         "nCommProtocol",
          "nCommPort",       "nOpenCOMDelay",     "nCloseCOMDelay"}},
        {"Ethernet", {"nListenPort"}},
        {"RS485",
         {"nBaseDelay", "fmsPerByte", "nRequireInterval", "nTavolinBWaitForCloseRTS", "nTavolinBAddBaseDelay",
          "nMaxDeviceNo"}},
        {"GUIAttr", {"nBackColor",   "nNumAreaBackColor", "nThinGridCol",  "nBoldGridCol", "nScaleTextCol",
                     "nFHRSafeCol",  "nTimeTextCol",      "nFHR1Col",      "nFHR2Col",     "nUACol",
                     "nAFMCol",      "nMECGCol",          "nSpO2Col",      "nNIBPCol",     "nRRCol",
                     "nTempCol",     "nColorStyle",       "nNumAreaAlign", "nCloseWinEn",  "nSmartShow",
                     "nWinAlarmLED", "nScreenSplit",      "ScreenWidth"}},
        {"CTGAttr",
         {"nCmPerMin", "nShowFHR1", "nShowFHR2", "nShowUA", "nShowAFM", "nShowSafeFHR", "nShowGrid",
          "nShowUAArea", "nFHR2Offset", "nPaperStyle", "nTimeScaleStyle", "nSelectTimeLen", "nSelectPos",
          "nGridStyle", "nNSTTimer", "nShowName", "nFixTimeLen"}},
        {"MOM", {"nNIBPUnit", "nTempUnit", "nHRSource", "nFillWave", "nShowMHR", "nShowMSpO2"}},
        {"ExamInfoAttr",
         {"nID", "nBirthday", "nAge", "nGP", "nEDC", "nGesWeek", "nInHospID", "nBedNo", "nClinicID", "nMemo",
          "nStyle", "nReason"}},
        {"Rpt1Attr", {"nCervix", "nSTV", "nDecStyle", "nUC", "nAutoFillDiagnose"}}};
    clsAppAttr app;
    app.SetBackupTime(QStringLiteral("2024-03-05 14:07:09"));
    app.SaveAttr();
    // A temporary object is enough: it loads the defaults from the empty section and writes them
    // out in one statement.
    clsGUIAttr().SaveAttr();
    clsCTGAttr().SaveAttr();
    clsMOMAttr().SaveAttr();
    clsExamInfoAttr().SaveAttr();
    clsRpt1Attr().SaveAttr();
    // Together with the loop below this shows that the sections are exactly these eight: the
    // number is equal and each expected one is found with its keys.
    EXPECT_EQ(mdlFunLib::MySettingSections(kApp).size(), std::size(expected));
    for (const auto& [section, keys] : expected) {
        QStringList stored = mdlFunLib::MySettingKeys(kApp, section);
        QStringList want = keys;
        // The order in which the store lists its keys carries no meaning here, so both lists are
        // sorted before they are compared.
        stored.sort();
        want.sort();
        EXPECT_EQ(stored, want) << section;
    }
}

TEST_F(SettingsTest, DefaultAttrKeepsRemoveSelectedAndBackupTimeAndWritesNothing) {
    // The stored values differ from the defaults, so each field that DefaultAttr resets visibly
    // changes.
    Store("AppAttr", "nTCPPort", "4000");
    Store("AppAttr", "nRemoveSelectedEn", "-1");
    Store("AppAttr", "sBackupTime", "2023-01-02 03:04:05");
    Store("AppAttr", "nDateFormat", "2");
    Store("RS485", "fmsPerByte", "0.7");
    clsAppAttr app;
    app.DefaultAttr();
    EXPECT_EQ(app.nTCPPort, 3300);
    EXPECT_EQ(app.DateFormat(), 0);
    EXPECT_EQ(app.sDateFormat, "ddddd");
    EXPECT_FLOAT_EQ(app.fmsPerByte, 0.2f);
    EXPECT_EQ(app.sBackupPath, "D:\\fmBackup");
    // Together with the backup time this survives the reset; both still have what was loaded from
    // the store.
    EXPECT_EQ(app.nRemoveSelectedEn, -1);
    // Format 0 follows the system's short date, so a fixed format is set before the text is
    // compared. BackupTime gives the stored 03:04:05 as 03:04.
    app.SetDateFormat(3);
    EXPECT_EQ(app.BackupTime(), "2023-01-02 03:04");
    // The object now has 3300, but the store keeps 4000 until someone calls SaveAttr.
    EXPECT_EQ(Stored("AppAttr", "nTCPPort"), "4000");

    clsCTGAttr ctg;
    ctg.nNSTTimer = 60;
    ctg.nShowFHR1 = 0;
    ctg.DefaultAttr();
    EXPECT_EQ(ctg.nNSTTimer, 20);
    EXPECT_EQ(ctg.nShowFHR1, -1);
    // The default offset is the lower limit of the range, not 0.
    EXPECT_EQ(ctg.nFHR2Offset, -20);
}

struct DateFormatCase {
    int32_t n;
    const char* format;
};

class DateFormatTest : public SettingsTest, public ::testing::WithParamInterface<DateFormatCase> {};

TEST_P(DateFormatTest, SetsTheDerivedFormats) {
    clsAppAttr app;
    app.SetDateFormat(GetParam().n);
    const QString f = QString::fromLatin1(GetParam().format);
    // The number is kept as given, even -1 or 9; only the format texts fall back.
    EXPECT_EQ(app.DateFormat(), GetParam().n);
    EXPECT_EQ(app.sDateFormat, f);
    // The two longer formats are built from the short one, so SetDateFormat has to set all three
    // together.
    EXPECT_EQ(app.sDateFormat_hhmm, f + " hh:mm");
    EXPECT_EQ(app.sDateFormat_hhmmss, f + " hh:mm:ss");
}

// Numbers outside 0 to 3 get the texts of format 3: both -1 and 9 give yyyy-mm-dd.
INSTANTIATE_TEST_SUITE_P(AllNumbers, DateFormatTest,
                         ::testing::Values(DateFormatCase{0, "ddddd"}, DateFormatCase{1, "mm/dd/yyyy"},
                                           DateFormatCase{2, "dd/mm/yyyy"}, DateFormatCase{3, "yyyy-mm-dd"},
                                           DateFormatCase{-1, "yyyy-mm-dd"},
                                           DateFormatCase{9, "yyyy-mm-dd"}));

TEST_F(SettingsTest, AnOutOfRangeDateFormatIsSavedAndClampedAtTheNextLoad) {
    clsAppAttr app;
    app.SetDateFormat(-1);
    app.SaveAttr();
    // Saving writes the number as it stands, without a range check.
    EXPECT_EQ(Stored("AppAttr", "nDateFormat"), "-1");
    const clsAppAttr next;
    // Loading clamps -1 to 0. The running object used yyyy-mm-dd for it, while the next one uses
    // the system's short date.
    EXPECT_EQ(next.DateFormat(), 0);
}

// For tests that change the default locale, which is shared by the whole process and would
// otherwise leak into later tests.
class LocaleTest : public SettingsTest {
protected:
    void UseLocale(const QLocale& l) { QLocale::setDefault(l); }
    // Hides the base version, so it has to call SettingsTest::TearDown itself or the screen width
    // would stay at 1920.
    void TearDown() override {
        QLocale::setDefault(m_saved);
        SettingsTest::TearDown();
    }

private:
    // A default-constructed QLocale takes the default locale of that moment. The member is built
    // with the fixture, before a test can call UseLocale, so it holds the original.
    QLocale m_saved;
};

TEST_F(LocaleTest, DateFormatIndicationFollowsTheUsersSeparators) {
    UseLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    clsAppAttr app;
    app.SetDateFormat(1);
    // In format 1 the slash stands for the user's date separator: it stays a slash in the United
    // States and becomes a dot in Germany.
    EXPECT_EQ(app.sDateFormatIndication, "mm/dd/yyyy");
    app.SetDateFormat(3);
    // Format 3 has no indication, and setting it also clears the one left by format 1.
    EXPECT_EQ(app.sDateFormatIndication, "");

    UseLocale(QLocale(QLocale::German, QLocale::Germany));
    app.SetDateFormat(1);
    EXPECT_EQ(app.sDateFormatIndication, "mm.dd.yyyy");
    app.SetDateFormat(2);
    EXPECT_EQ(app.sDateFormatIndication, "dd.mm.yyyy");
    // The system short date of this locale, shown with four year digits.
    app.SetDateFormat(0);
    // Format 0 takes the order from the locale: the German short date begins with the day, so the
    // result equals that of format 2.
    EXPECT_EQ(app.sDateFormatIndication, "dd.mm.yyyy");
    UseLocale(QLocale(QLocale::Japanese, QLocale::Japan));  // yyyy/MM/dd: does not end in the year
    EXPECT_EQ(app.sDateFormatIndication, "dd.mm.yyyy");     // kept until the format is set again
    app.SetDateFormat(0);
    // The Japanese short date begins with the year and therefore gets no indication, like format
    // 3.
    EXPECT_EQ(app.sDateFormatIndication, "");
}

TEST_F(SettingsTest, BackupTimeKeepsOnlyDates) {
    Store("AppAttr", "sBackupTime", "2024-03-05 14:07:09");
    clsAppAttr app;
    app.SetDateFormat(3);
    // The property gives hours and minutes; the seconds 09 of the stored text are left out.
    EXPECT_EQ(app.BackupTime(), "2024-03-05 14:07");

    Store("AppAttr", "sBackupTime", "not a date");
    clsAppAttr bad;
    EXPECT_EQ(bad.BackupTime(), "");
    bad.SaveAttr();
    // A text that is no date loads as no backup time, and saving then replaces the bad text with
    // an empty one.
    EXPECT_EQ(Stored("AppAttr", "sBackupTime"), "");

    app.SetBackupTime(QString());
    EXPECT_EQ(app.BackupTime(), "");
    // The text has the right shape but February has no day 30, so it is refused and not moved to 1
    // March.
    app.SetBackupTime(QStringLiteral("2024-02-30 10:00:00"));
    EXPECT_EQ(app.BackupTime(), "");
}

// The backup window shows the last backup time as the property gives it and sets the property from
// that text when it closes: in every date format and locale the same time comes back, with day and
// month in the format's own order.
TEST_F(LocaleTest, BackupTimeShownInTheUsersFormatReadsBackUnchanged) {
    // Seconds are 0 because the hh:mm form would lose them. Day 5 and month 3 are both possible
    // months, so a swap would give a valid but different date, 3 May, which the stored text
    // reveals.
    const vb::Date t = vb::MakeDate(2024, 3, 5, 14, 7, 0);
    // These locales put day, month and year in different orders and use different separators.
    for (const QLocale& loc :
         {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::English, QLocale::UnitedKingdom),
          QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::Chinese, QLocale::China)}) {
        UseLocale(loc);
        for (int32_t n = 0; n <= 3; ++n) {
            clsAppAttr app;
            // Has to come after UseLocale and before the text is made: it derives
            // sDateFormat_hhmm, and SetBackupTime reads the text in the current format.
            app.SetDateFormat(n);
            app.SetBackupTime(vb::FormatDate(t, app.sDateFormat_hhmm));
            app.SaveAttr();
            // The stored form is the same in each format and locale, so a later change of either
            // does not affect a saved time.
            EXPECT_EQ(Stored("AppAttr", "sBackupTime"), "2024-03-05 14:07:00")
                << loc.name().toStdString() << " format " << n;
            // Seconds and the date alone read the same way.
            app.SetBackupTime(vb::FormatDate(t + 9.0 / 86400.0, app.sDateFormat_hhmmss));
            // Nine seconds were added as a fraction of a day, 9 / 86400. They are read with the
            // text but are not shown, so the result equals the text for 14:07.
            EXPECT_EQ(app.BackupTime(), vb::FormatDate(t, app.sDateFormat_hhmm));
            app.SetBackupTime(vb::FormatDate(t, app.sDateFormat));
            // A text without a time means midnight, so the property shows 00:00.
            EXPECT_EQ(app.BackupTime(), vb::FormatDate(vb::MakeDate(2024, 3, 5), app.sDateFormat_hhmm));
        }
    }
}

// A port that opens and closes at once and notes the clock at each call.
class ClockedComm final : public mdlFunLib::CommControl {
public:
    // Keeps a reference to the clock, so the clock must outlive this object.
    explicit ClockedComm(testsupport::FakeClock& c) : clock(c) {}
    [[nodiscard]] int32_t CommPort() const override { return 1; }
    void SetCommPort(int32_t) override {}
    // Called both to open and to close. Each call adds one clock reading, and 0 reports success,
    // so the port test goes on to its waits.
    int32_t SetPortOpen(bool) override {
        at.push_back(clock.Ms());
        return 0;
    }
    [[nodiscard]] QString LastErrorText() const override { return {}; }
    testsupport::FakeClock& clock;
    std::vector<uint32_t> at;
};

TEST_F(SettingsTest, ThePortTestWaitsAsTheApplicationSettingsObjectSays) {
    // The stored delays are far from the ones in memory, which shows where the waiting time comes
    // from: with 2000 the upper limits below would fail.
    Store("AppAttr", "nOpenCOMDelay", "2000");
    Store("AppAttr", "nCloseCOMDelay", "2000");
    clsAppAttr app;
    app.nOpenCOMDelay = 300;  // changed in the setup, not saved yet
    app.nCloseCOMDelay = 40;
    // Comm_Useable gets no settings object and reaches the delays through this global. Declared
    // after app, the guard ends first, so the pointer is not left on a destroyed object.
    const testsupport::ScopedGlobal setAttr(gAppAttr, &app);
    testsupport::FakeClock clock;
    clock.SetStep(1);
    ClockedComm comm(clock);
    const bool ok = mdlFunLib::Comm_Useable(comm, false);
    // Read right after the call, since this is the one mark for the end of the wait that follows
    // closing.
    const uint32_t end = clock.Ms();
    EXPECT_TRUE(ok);
    // One opening and one closing are expected; the check also guards the two index accesses
    // below.
    ASSERT_EQ(comm.at.size(), 2u);
    // The wait after opening is at[1] - at[0]. It may not be shorter than 300 ms, and the 20 ms on
    // top leave room for the clock's own steps.
    EXPECT_GE(comm.at[1] - comm.at[0], 300u);
    EXPECT_LT(comm.at[1] - comm.at[0], 320u);
    // The wait after closing follows the second delay, 40 ms, with the same room of 20 ms.
    EXPECT_GE(end - comm.at[1], 40u);
    EXPECT_LT(end - comm.at[1], 60u);
}

}  // namespace
