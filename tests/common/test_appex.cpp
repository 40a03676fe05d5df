// The application object: start, single instance, first-run stamp, settings, exit, event log, help.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QHostInfo>
#include <QLockFile>
#include <QProcess>
#include <QSysInfo>

#include "common/clsAppEx.h"
#include "common/funlib/ErrorLog.h"
#include "common/funlib/Settings.h"
#include "common/funlib/Tick.h"
#include "common/platform/Desktop.h"
#include "common/platform/Instance.h"
#include "common/platform/WindowTitles.h"
#include "tests/common/AppTestEnv.h"
#include "tests/support/FakeClock.h"
#include "tests/support/ScopedLocale.h"

using mdlFunLib::MyGetSetting;
using mdlFunLib::MySaveSetting;

namespace {

// Runs the application object through start, settings, log, help and exit inside a test
// environment that records exit codes, power requests and message boxes instead of carrying them
// out. Stored settings have to be written before Init or LoadAttr, since those calls read them.
// Init also takes the instance lock and registers the object as the application port, so several
// objects in one test behave like several programs. Time comes from a fake clock wherever a stamp
// or a delay is checked.
const QString kApp = QStringLiteral("Calvora");

TEST(AppExInit, LoadsTextsIdentityAndRegistersItself) {
    apptest::AppTestEnv t;
    MySaveSetting(kApp, "AppEx", "sOrganize", "City Hospital");
    MySaveSetting(kApp, "AppEx", "nDEBUG", "2");
    clsAppEx app;
    // The first argument allows a second instance to run, the second one lets a refused instance
    // show its box.
    ASSERT_TRUE(app.Init(false, true));
    EXPECT_FALSE(LangStr(52).isEmpty());
    EXPECT_EQ(app.sLangName, "English(US)");
    EXPECT_EQ(app.sOrganize, "City Hospital");
    EXPECT_EQ(app.DebugLevel(), 2);
    EXPECT_EQ(platform::GetAppPort(), &app);
    EXPECT_EQ(app.sComputerName, QSysInfo::machineHostName().trimmed().toLower());
    EXPECT_TRUE(app.PrjName.startsWith(platform::ExeName() + " V"));
    EXPECT_EQ(app.nRunMode, 0);
    EXPECT_FALSE(app.bEnsureExit);
    EXPECT_FALSE(app.sOSVer.isEmpty());
    EXPECT_TRUE(t.power.exitCodes.empty());
}

// The version text is the build's own, whatever the run time was told.
TEST(AppExInit, TheVersionTextIsTheProjectVersionOfTheBuild) {
    apptest::AppTestEnv t;
    const QString saved = QCoreApplication::applicationVersion();
    // A value unlike the build's, so a version text taken from QCoreApplication would be noticed.
    QCoreApplication::setApplicationVersion(QStringLiteral("0.0.1-other"));
    clsAppEx app;
    ASSERT_TRUE(app.Init(false, true));
    QCoreApplication::setApplicationVersion(saved);
    EXPECT_EQ(app.VersionText(), CALVORA_PROJECT_VERSION);
    EXPECT_EQ(app.PrjName, platform::ExeName() + " V" + CALVORA_PROJECT_VERSION);
}

TEST(AppExInit, GivesThePortBackWhenItGoes) {
    apptest::AppTestEnv t;
    {
        // The inner scope destroys the object while the environment lives on. The port must then
        // point to the environment's own application again, neither to the dead object nor to
        // nothing.
        clsAppEx app;
        ASSERT_TRUE(app.Init(false, false));
        EXPECT_EQ(platform::GetAppPort(), &app);
    }
    EXPECT_EQ(platform::GetAppPort(), &t.env.app);
}

struct FirstRunCase {
    const char* stored;  // nullptr: missing
    // True when the stored text must survive Init, false when the clock's time must replace it.
    bool kept;
};

class AppExFirstRun : public ::testing::TestWithParam<FirstRunCase> {};

TEST_P(AppExFirstRun, AValidStampStaysAnythingElseBecomesNow) {
    apptest::AppTestEnv t;
    testsupport::FakeClock clock(QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9)));
    // A null pointer leaves the setting out altogether, which is a different case from a text that
    // cannot be read.
    if (GetParam().stored) MySaveSetting(kApp, "AppAttr", "tFirstRun", GetParam().stored);
    clsAppEx app;
    ASSERT_TRUE(app.Init(false, false));
    const QString expect = GetParam().kept ? QString::fromLatin1(GetParam().stored) : "2024-03-05 07:08:09";
    EXPECT_EQ(MyGetSetting(kApp, "AppAttr", "tFirstRun", ""), expect);
    EXPECT_EQ(mdlFunLib::DateTimeToStr(app.tFirstRun), expect);
    // The start time is the clock's in every case, also when an older first-run stamp is kept.
    EXPECT_EQ(mdlFunLib::DateTimeToStr(app.tStart), "2024-03-05 07:08:09");
}

// 30 February has the right form but is no calendar date, so it is replaced just like plain text.
INSTANTIATE_TEST_SUITE_P(Stamps, AppExFirstRun,
                         ::testing::Values(FirstRunCase{nullptr, false}, FirstRunCase{"not a date", false},
                                           FirstRunCase{"2023-02-30 10:00:00", false},
                                           FirstRunCase{"2020-01-02 03:04:05", true}));

TEST(AppExSingleInstance, ASecondInstanceShowsText52AndEndsWithoutWritingAnything) {
    apptest::AppTestEnv t;
    clsAppEx first;
    // Holds the lock until the end of the test, and the instances below meet it.
    ASSERT_TRUE(first.Init(false, true));
    // The first start has written the stamp. It is deleted so that a write by the refused instance
    // would show in the last check on it.
    mdlFunLib::MyDeleteSetting(kApp, "AppAttr", "tFirstRun");

    clsAppEx second;
    EXPECT_FALSE(second.Init(false, true));
    ASSERT_EQ(t.power.exitCodes.size(), 1u);
    // A refused start ends with a code other than 0, so whoever started the program can tell it
    // from a normal end.
    EXPECT_NE(t.power.exitCodes[0], 0);
    ASSERT_EQ(t.env.msgBox.shown.size(), 1u);
    EXPECT_EQ(t.env.msgBox.shown[0].sPrompt, LangStr(52));
    EXPECT_EQ(t.env.msgBox.shown[0].nStyle, 16);
    EXPECT_EQ(t.env.msgBox.shown[0].sTitle, "");
    EXPECT_EQ(MyGetSetting(kApp, "AppAttr", "tFirstRun", "missing"), "missing");

    // Vido's second instance ends silently; with re-entry allowed a second one runs.
    clsAppEx quiet;
    EXPECT_FALSE(quiet.Init(false, false));
    EXPECT_EQ(t.env.msgBox.shown.size(), 1u);
    clsAppEx reentrant;
    EXPECT_TRUE(reentrant.Init(true, true));
    // The two codes belong to the refused instances, the one with the box and the silent one. The
    // instance started with re-entry allowed adds none.
    EXPECT_EQ(t.power.exitCodes.size(), 2u);
}

// The box that tells why the program ends is shown before it ends, also when a step that may not
// wait for a person (the start) keeps its boxes for later: later never comes.
TEST(AppExSingleInstance, TheBoxThatTellsWhyIsShownBeforeTheEndAlsoInsideTheStart) {
    apptest::AppTestEnv t;
    clsAppEx first;
    ASSERT_TRUE(first.Init(false, true));
    {
        // While this object lives, boxes are put off until the step is over. The refusal has to
        // get past it, as the checks inside the scope show.
        const mdlFunLib::BoxesAfterStep start;
        clsAppEx second;
        EXPECT_FALSE(second.Init(false, true));
        ASSERT_EQ(t.power.exitCodes.size(), 1u);
        ASSERT_EQ(t.env.msgBox.shown.size(), 1u) << "the program ended without telling why";
        EXPECT_EQ(t.env.msgBox.shown[0].sPrompt, LangStr(52));
    }
    // Nothing is left to show afterwards.
    QCoreApplication::processEvents();
    EXPECT_EQ(t.env.msgBox.shown.size(), 1u);
}

TEST(AppExSingleInstance, ALockLeftByAnEndedProgramIsTakenOver) {
    apptest::AppTestEnv t;
    QProcess gone;
    gone.start("true", {});
    ASSERT_TRUE(gone.waitForStarted());
    // Read while the process is still known to QProcess, which reports 0 once it has ended.
    // Waiting for the end then makes sure that the number belongs to no running program.
    const qint64 deadPid = gone.processId();
    ASSERT_TRUE(gone.waitForFinished());
    {
        // The path must be the one the instance lock uses, or Init would take a fresh lock and the
        // test would prove nothing. The inner scope closes the file, so its content is written out
        // before Init reads it.
        QFile f(platform::RuntimeFolder() + "/" + platform::ExeName() + ".lock");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The lock file's own layout: process id, program, host.
        f.write(QByteArray::number(deadPid) + "\n" + QCoreApplication::applicationFilePath().toUtf8() + "\n" +
                QSysInfo::machineHostName().toUtf8() + "\n");
    }
    clsAppEx app;
    EXPECT_TRUE(app.Init(false, true));
    EXPECT_TRUE(t.power.exitCodes.empty());
}

TEST(AppExSingleInstance, ProgramsWithSeparateSettingsStoresDoNotMeet) {
    apptest::AppTestEnv t;
    // Without this variable the runtime folder follows the settings folder, and that link is what
    // the test is about.
    qunsetenv("CALVORA_RUNTIME_DIR");
    const QString firstRuntime = platform::RuntimeFolder();
    platform::InstanceLock first(platform::ExeName());
    ASSERT_EQ(first.TryLock(), platform::InstanceLock::Result::Acquired);
    const QByteArray oldConfig = qgetenv("CALVORA_CONFIG_DIR");
    qputenv("CALVORA_CONFIG_DIR", (t.env.Root() + "/other-config").toLocal8Bit());
    const QString otherRuntime = platform::RuntimeFolder();
    EXPECT_NE(otherRuntime, firstRuntime);
    platform::InstanceLock other(platform::ExeName());
    EXPECT_EQ(other.TryLock(), platform::InstanceLock::Result::Acquired);
    // Back to the first settings folder, hence to the first lock. It is reported as held although
    // the same process owns it, so the lock counts per object and not per process.
    qputenv("CALVORA_CONFIG_DIR", oldConfig);
    platform::InstanceLock same(platform::ExeName());
    EXPECT_EQ(same.TryLock(), platform::InstanceLock::Result::HeldByOther);
    other.Unlock();
    first.Unlock();
    // These folders lie where the program would put them by itself, so the test clears them away,
    // after the locks are released.
    QDir(firstRuntime).removeRecursively();
    QDir(otherRuntime).removeRecursively();
}

struct OverCase {
    int nShutDownEnd;
    bool bReboot;
    // Expected number of shutdown or restart requests. Whatever it is, the program itself must end
    // once, with code 0.
    int shutDowns;  // requests expected
};

class AppExOver : public ::testing::TestWithParam<OverCase> {};

TEST_P(AppExOver, EndsTheProgramAfterAnyPowerRequest) {
    apptest::AppTestEnv t;
    testsupport::FakeClock clock;
    // The test does not set the clock again, so it relies on this step to carry the clock past the
    // delay that Over waits for.
    clock.SetStep(50);
    clsAppEx app;
    ASSERT_TRUE(app.Init(false, false));
    app.nShutDownEnd = GetParam().nShutDownEnd;
    app.bReboot = GetParam().bReboot;
    const uint32_t before = clock.Ms();
    app.Over();
    ASSERT_EQ(t.power.shutDowns.size(), static_cast<size_t>(GetParam().shutDowns));
    if (GetParam().shutDowns) {
        // The recorded value is the restart flag: true for a restart, false for switching off.
        EXPECT_EQ(t.power.shutDowns[0], GetParam().bReboot);
        EXPECT_GE(clock.Ms() - before, static_cast<uint32_t>(conShutDownDelay));
    }
    ASSERT_EQ(t.power.exitCodes.size(), 1u);
    EXPECT_EQ(t.power.exitCodes[0], 0);
}

// Any nShutDownEnd other than 0 asks for the power request, -1 included. bReboot only chooses its
// kind, so with 0 it has no effect.
INSTANTIATE_TEST_SUITE_P(Modes, AppExOver,
                         ::testing::Values(OverCase{0, false, 0}, OverCase{0, true, 0}, OverCase{1, false, 1},
                                           OverCase{1, true, 1}, OverCase{-1, false, 1}));

TEST(AppExAttr, SaveThenLoadRestoresAndDefaultsAreInMemoryOnly) {
    apptest::AppTestEnv t;
    clsAppEx app;
    // Only the leading number counts, so "1x" is read as 1 instead of being rejected.
    MySaveSetting(kApp, "AppEx", "nShutDownEnd", "1x");
    MySaveSetting(kApp, "AppEx", "nLanguage", "1031");
    app.LoadAttr();
    EXPECT_EQ(app.nShutDownEnd, 1);
    EXPECT_EQ(app.Language(), 1031);
    EXPECT_EQ(app.nLangID, 1031);
    EXPECT_EQ(app.sLangName, "German(Standard)");
    EXPECT_EQ(app.nChartset, 0);
    // A comma and quotes inside the value check that the settings store brings such text back
    // unchanged.
    app.sOrganize = "Ward 3, \"East\"";
    app.nDEBUG = 5;
    app.bReboot = true;
    app.SaveAttr();
    // Resets the object only. The stored 5 is still there two lines later, so defaults become
    // lasting only through another SaveAttr.
    app.DefaultAttr();
    EXPECT_EQ(app.Language(), 0);
    EXPECT_EQ(app.nDEBUG, 0);
    EXPECT_EQ(MyGetSetting(kApp, "AppEx", "nDEBUG", ""), "5");
    // A fresh object, so its values can only come from the store. bReboot was true when saving and
    // comes back false, as it is not among the saved values.
    clsAppEx again;
    again.LoadAttr();
    EXPECT_EQ(again.sOrganize, "Ward 3, \"East\"");
    EXPECT_EQ(again.nDEBUG, 5);
    EXPECT_EQ(again.nShutDownEnd, 1);
    EXPECT_EQ(again.Language(), 1031);
    EXPECT_FALSE(again.bReboot);
}

TEST(AppExLogEvent, AppendsOneLinePerEventAndIgnoresAnUnwritableFile) {
    apptest::AppTestEnv t;
    const testsupport::ScopedLocale english("en_US.UTF-8");  // the line starts with the general date
    testsupport::FakeClock clock(QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9)));
    clsAppEx app;
    ASSERT_TRUE(app.Init(false, false));
    app.LogEvent("Event", "mdlFunLib.DelFileEx", "Delete: a.trc");
    app.LogEvent("Lag", "nNow=5", "nStartTime=1");
    QFile f(app.EventLogFile());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    // Two lines ending in CR LF, split at the line feed, give three parts, the last one empty. The
    // carriage return stays at the end of each line.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], "3/5/2024 07:08:09, Event, mdlFunLib.DelFileEx, Delete: a.trc\r");
    EXPECT_TRUE(lines[1].endsWith(", Lag, nNow=5, nStartTime=1\r"));
    f.close();
    QFile::remove(app.EventLogFile());
    // A folder of the same name makes opening the log fail. The old file has to be removed first,
    // or the folder could not be created.
    QDir().mkpath(app.EventLogFile());  // a folder where the file should be
    app.LogEvent("Event", "x", "y");    // no failure reaches the caller
}

class AppExHelp : public ::testing::Test {
protected:
    void SetUp() override {
        // Fixed because the help tests depend on the name: the OEM file is Calvora.ini and the
        // help window is looked for by its title.
        platform::SetExeName("Calvora");
        // Records the path and reports success, so no viewer is started.
        platform::SetDocumentOpener([this](const QString& p) {
            opened << p;
            return true;
        });
    }
    // The opener holds a pointer to this fixture, so it is taken out before the fixture is
    // destroyed.
    void TearDown() override { platform::SetDocumentOpener({}); }
    apptest::AppTestEnv t;
    testsupport::FakeClock clock;
    QStringList opened;
};

TEST_F(AppExHelp, RepeatedRequestsWithinTheDelayAreIgnored) {
    clsAppEx app;
    ASSERT_TRUE(app.Init(false, false));
    app.LoadOEMInfo();
    ASSERT_FALSE(app.HelpFile().isEmpty());
    clock.SetMs(0);  // a tick of 0 still counts as a request made (kept as 1)
    app.ShowHelp();
    clock.SetMs(1000);
    app.ShowHelp();
    clock.SetMs(3000);
    // The first request was kept as 1, so only 2999 ms have passed and it is ignored. At 3001 the
    // full 3000 are reached and help opens, which also shows that ignored requests do not restart
    // the delay.
    app.ShowHelp();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], app.HelpFile());
    clock.SetMs(3001);
    app.ShowHelp();
    EXPECT_EQ(opened.size(), 2);
    clock.SetMs(6000);
    app.ShowHelp();
    EXPECT_EQ(opened.size(), 2);
    clock.SetMs(65000);
    app.ShowHelp();
    EXPECT_EQ(opened.size(), 3);
    // The tick reads 1000 after 65000, so a plain difference would be negative. Counted across the
    // wrap it is 65536 - 65000 + 1000 = 1536 ms, still within the delay.
    clock.SetMs(65536 + 1000);  // across the wrap of the 16-bit tick: 1.5 s after the last one
    app.ShowHelp();
    EXPECT_EQ(opened.size(), 3);
}

TEST_F(AppExHelp, AnOpenHelpWindowIsRaisedInsteadAndClosedAtTheEnd) {
    clsAppEx app;
    ASSERT_TRUE(app.Init(false, false));
    app.LoadOEMInfo();
    // The title differs from the program name in letter case and has more text after it, so the
    // search must accept both.
    platform::TitledWindow help("calvora VIEWER help - index");
    ASSERT_TRUE(help.IsRegistered());
    // Both counters are connected before the calls, since a signal sent earlier would be missed.
    apptest::SignalCount shown(&help, &platform::TitledWindow::showRequested);
    apptest::SignalCount closed(&help, &platform::TitledWindow::closeRequested);
    app.ShowHelp();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(shown.Wait());
    // Ending the program also asks the help window to close. The request arrives as a signal, so
    // the test waits for it.
    app.Over();
    EXPECT_TRUE(closed.Wait());
}

TEST_F(AppExHelp, WithoutAHelpFileNothingHappens) {
    // The help file's name comes from this OEM file, so removing it leaves ShowHelp with nothing
    // to open.
    QFile::remove(t.OemDir() + "/Calvora.ini");
    clsAppEx app;
    ASSERT_TRUE(app.Init(false, false));
    app.LoadOEMInfo();
    app.ShowHelp();
    EXPECT_TRUE(opened.isEmpty());
}

}  // namespace
