// The application object from outside: a second Calvora refuses to run, and the probes of the
// language table, the .reg files and the language-file editor.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>

#include "common/LangFile.h"
#include "common/clsAppEx.h"
#include "common/funlib/Settings.h"
#include "tests/common/AppTestEnv.h"
#include "tests/tools_tests/CalvoraRun.h"

namespace {

// What is kept of a child process once it has ended, so a test can check its exit code and both of
// its output streams after the QProcess itself is gone.
struct ProcessRun {
    // -1 stands for a child that crashed, which keeps a crash apart from the codes 0 and 2 the
    // tests expect.
    int exitCode;
    QByteArray out, err;
};

ProcessRun Start(const QString& program, const QStringList& args,
                 const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    // Blocks for at most two minutes. QProcess keeps collecting both streams during the wait, so a
    // child that writes a lot does not stall on a full pipe.
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

ProcessRun Probe(const QStringList& args) {
    return Start(testsupport::ProbePath(), args);
}

// Takes the expected text from the source tree's language file, so the tests follow that file
// instead of repeating its wording. EXPECT is used because gtest's ASSERT cannot return from a
// function that has a result.
QString EnglishText(int n) {
    QFile f(testsupport::SourceDir() + "/data/oeminfo/English(US).lan");
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return mdlLang::ReadLangEntries(f.readAll())[n];
}

// Polls the settings store until the key holds a value other than sNot (at most a minute).
bool WaitForSetting(const char* sSection, const char* sKey, const QString& sNot) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 60000) {
        // sNot is also the default, so a missing key counts as still waiting: with "0" for hWnd,
        // neither no entry nor "0" ends the wait, but "4711" does.
        if (mdlFunLib::MyGetSetting("Calvora", sSection, sKey, sNot) != sNot) return true;
        QThread::msleep(100);
    }
    return false;
}

TEST(SecondCalvora, EndsWithText52WhileOneRuns) {
    apptest::AppTestEnv t;
    // Taken before any program runs, for the comparison at the end of the test.
    const QByteArray builtCfg = toolstest::BuiltDbCfg();
    const QString calvora = toolstest::ProgramCopy(t.env, "Calvora");
    ASSERT_TRUE(QFile::exists(calvora));
    // The gateway Calvora starts gets a serial port that does not exist.
    mdlFunLib::MySaveSetting("Calvora", "CommPorts", "COM1", t.env.Root() + "/no-port");
    mdlFunLib::MySaveSetting("Calvora", "AppAttr", "nCommPort", "1");
    {
        // This test stands in for the Calvora already running with the same settings store.
        platform::SetExeName("Calvora");
        // Lives only to the end of this block: the second start has to happen inside it, the
        // successful one after it.
        clsAppEx running;
        ASSERT_TRUE(running.Init(false, false));
        // Nobody is at the screen: the program's box goes to the standard error.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("CALVORA_MSGBOX_STDERR", "1");
        const ProcessRun second = Start(calvora, {}, env);
        EXPECT_NE(second.exitCode, 0);
        EXPECT_TRUE(QString::fromUtf8(second.err).contains(EnglishText(52))) << second.err.constData();
        // The default comes back, so the refused start has not recorded a version.
        EXPECT_EQ(mdlFunLib::MyGetSetting("Calvora", "AppEx", "sVersion", "none"), "none");
    }
    // Once the first has ended, Calvora starts (records its first run, starts the gateway, opens its
    // main window) and, asked to close, closes the gateway and ends cleanly.
    mdlFunLib::MyDeleteSetting("Calvora", "AppAttr", "tFirstRun");
    toolstest::EndsItsGateway endsItsGateway;
    QProcess alone;
    alone.start(calvora, {});
    ASSERT_TRUE(alone.waitForStarted());
    EXPECT_TRUE(WaitForSetting("AppAttr", "tFirstRun", ""));
    // A window handle other than 0 shows that the main window is up, so the close request has
    // something to reach.
    EXPECT_TRUE(WaitForSetting("Vido", "hWnd", "0"));
    endsItsGateway.Note();
    ASSERT_TRUE(toolstest::AskCalvoraToClose(alone));
    ASSERT_TRUE(alone.waitForFinished(60000));
    EXPECT_EQ(alone.exitStatus(), QProcess::NormalExit);
    // The message after << is evaluated only on failure, so in a passing run the standard error is
    // still unread for the next check.
    EXPECT_EQ(alone.exitCode(), 0) << alone.readAllStandardError().constData();
    EXPECT_FALSE(QString::fromUtf8(alone.readAllStandardError()).contains(EnglishText(52)));
    // The default is empty here, so a missing key fails: the closing program must have left "0" in
    // place of its handle.
    EXPECT_EQ(mdlFunLib::MyGetSetting("Calvora", "Vido", "hWnd", ""), "0");
    EXPECT_EQ(toolstest::BuiltDbCfg(), builtCfg) << "the build's program folder is left as it was";
}

TEST(ProbeLang, GivesTheTextOfTheLanguageOrOfEnglish) {
    apptest::AppTestEnv t;
    const QString prog = testsupport::BuiltProgramDir();
    // All three ids must give the English text here; 1031 gives a German one only below, where the
    // program folder holds a German file.
    for (const char* id : {"1033", "1031", "0"}) {
        const ProcessRun r = Probe({"lang", prog, id, "52"});
        ASSERT_EQ(r.exitCode, 0) << r.err.constData();
        // The probe prints a bare JSON string, while QJsonDocument holds an array or an object:
        // the brackets turn "text" into ["text"], read back as element 0.
        EXPECT_EQ(QJsonDocument::fromJson("[" + r.out + "]")[0].toString(), EnglishText(52)) << id;
    }
    t.env.WriteProgramFile("oeminfo/German(Standard).lan", mdlLang::EncodeLangFile({{52, "Läuft bereits."}}));
    const ProcessRun german = Probe({"lang", t.env.ProgramDir(), "1031", "52"});
    ASSERT_EQ(german.exitCode, 0) << german.err.constData();
    EXPECT_EQ(QJsonDocument::fromJson("[" + german.out + "]")[0].toString(), "Läuft bereits.");

    const ProcessRun none = Probe({"lang", t.env.Root() + "/empty", "1033", "52"});
    EXPECT_EQ(none.exitCode, 2);
    EXPECT_TRUE(none.err.contains("File not found!"));
}

TEST(ProbeReg, ExportThenImportIntoAnEmptyStoreRestoresTheStore) {
    apptest::AppTestEnv t;
    // Quotes and a comma inside the value check that the export escapes them and the import undoes
    // it.
    mdlFunLib::MySaveSetting("Calvora", "AppEx", "sOrganize", "Ward \"B\", 2nd floor");
    mdlFunLib::MySaveSetting("Calvora", "RS485", "fmsPerByte", "0.2");
    const QString file = t.env.Root() + "/saved.reg";
    const ProcessRun out = Probe({"regexport", file});
    ASSERT_EQ(out.exitCode, 0) << out.err.constData();
    EXPECT_EQ(QJsonDocument::fromJson(out.out).object()["values"].toInt(), 2);
    // The store is emptied first, so the values read back below can only come from the file. The
    // list of sections is fetched once, before the first deletion.
    for (const QString& s : mdlFunLib::MySettingSections("Calvora")) mdlFunLib::MyDeleteSetting("Calvora", s);
    const ProcessRun in = Probe({"regimport", file});
    ASSERT_EQ(in.exitCode, 0) << in.err.constData();
    EXPECT_EQ(QJsonDocument::fromJson(in.out).object()["values"].toInt(), 2);
    EXPECT_EQ(mdlFunLib::MyGetSetting("Calvora", "AppEx", "sOrganize", ""), "Ward \"B\", 2nd floor");
    EXPECT_EQ(mdlFunLib::MyGetSetting("Calvora", "RS485", "fmsPerByte", ""), "0.2");
    EXPECT_EQ(Probe({"regimport", t.env.Root() + "/none.reg"}).exitCode, 2);
}

TEST(ProbeLanSet, AddsAndReplacesTextsKeepingTheFileForm) {
    apptest::AppTestEnv t;
    const QString file = t.env.Root() + "/Test.lan";
    ASSERT_EQ(Probe({"lan-set", file, "52", "First"}).exitCode, 0);
    ASSERT_EQ(Probe({"lan-set", file, "7", "Seven, with a comma"}).exitCode, 0);
    const ProcessRun r = Probe({"lan-set", file, "52", "Second"});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    // Three calls leave two entries: 52 added, 7 added, then 52 replaced.
    EXPECT_EQ(QJsonDocument::fromJson(r.out).object()["entries"].toInt(), 2);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // Comparing whole files also covers the encoding and the order: 7 stands before 52 although it
    // was added later.
    EXPECT_EQ(bytes, mdlLang::EncodeLangFile({{7, "Seven, with a comma"}, {52, "Second"}}));
}

}  // namespace
