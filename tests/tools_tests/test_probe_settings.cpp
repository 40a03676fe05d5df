// The settings and value-descriptor probes, run from outside over a settings folder of their own.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include "common/funlib/Settings.h"
#include "tests/support/TestEnv.h"

namespace {

struct SettingsRun {
    int exitCode;
    QJsonObject out;
    QByteArray err;
};

// The probe inherits the test's settings folder through $CALVORA_CONFIG_DIR. It shows values as a
// user under the English (US) locale sees them, whatever the machine's own locale.
SettingsRun ProbeSettings(const QStringList& args) {
    QProcess p;
    QProcessEnvironment pe = QProcessEnvironment::systemEnvironment();
    pe.insert(QStringLiteral("LC_ALL"), QStringLiteral("en_US.UTF-8"));
    p.setProcessEnvironment(pe);
    p.start(testsupport::ProbePath(), args);
    p.waitForFinished(60000);
    return {p.exitCode(), QJsonDocument::fromJson(p.readAllStandardOutput()).object(),
            p.readAllStandardError()};
}

TEST(ProbeSettings, ShowsASectionAsLoadedAfterClamping) {
    testsupport::TestEnv env;
    mdlFunLib::MySaveSetting("Calvora", "CTGAttr", "nNSTTimer", "47");
    mdlFunLib::MySaveSetting("Calvora", "CTGAttr", "nFHR2Offset", "-15");
    const SettingsRun r = ProbeSettings({"settings", "CTGAttr"});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_EQ(r.out.size(), 17);
    EXPECT_EQ(r.out["nNSTTimer"].toString(), "40");
    EXPECT_EQ(r.out["nFHR2Offset"].toString(), "0");
    EXPECT_EQ(r.out["nCmPerMin"].toString(), "2");

    const SettingsRun none = ProbeSettings({"settings", "NoSuchSection"});
    EXPECT_EQ(none.exitCode, 2);
    EXPECT_FALSE(none.err.isEmpty());
}

TEST(ProbeSettings, BioFollowsTheStoredUnits) {
    testsupport::TestEnv env;
    SettingsRun r = ProbeSettings({"bio", "SYS", "90"});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_EQ(r.out["ShowText"].toString(), "90 mmHg");

    mdlFunLib::MySaveSetting("Calvora", "MOM", "nNIBPUnit", "1");
    r = ProbeSettings({"bio", "SYS", "90"});
    EXPECT_EQ(r.out["ShowText"].toString(), "12.0 kPa");
    EXPECT_EQ(r.out["FixValue"].toInt(), 90);
    EXPECT_EQ(r.out["GetOriginalValue"].toInt(), 90);

    r = ProbeSettings({"bio", "fhr1", "20"});
    EXPECT_EQ(r.out["ShowText"].toString(), "- - - bpm");
    EXPECT_EQ(r.out["FixValue"].toInt(), 255);

    EXPECT_EQ(ProbeSettings({"bio", "Nothing", "1"}).exitCode, 2);
}

TEST(ProbeSettings, RunsWithTheProgramsLanguageTableAndWritesNothingIntoTheStore) {
    testsupport::TestEnv env;
    mdlFunLib::MySaveSetting("Calvora", "MOM", "nTempUnit", "0");
    QFile store(mdlFunLib::SettingsFile("Calvora"));
    ASSERT_TRUE(store.open(QIODevice::ReadOnly));
    const QByteArray before = store.readAll();
    store.close();

    const SettingsRun bio = ProbeSettings({"bio", "Temp1", "175"});
    ASSERT_EQ(bio.exitCode, 0) << bio.err.constData();
    // The number is shown in the user's own format; the unit comes from the language table.
    const QString shown = bio.out["ShowText"].toString();
    EXPECT_TRUE(shown.startsWith("37") && shown.endsWith(QString::fromUtf8(" \u00b0C")))
        << shown.toStdString();
    // Creating the palette writes a screen width; looking at it through the probe must not.
    const SettingsRun gui = ProbeSettings({"settings", "GUIAttr"});
    ASSERT_EQ(gui.exitCode, 0) << gui.err.constData();
    EXPECT_FALSE(gui.out.isEmpty());
    ASSERT_TRUE(store.open(QIODevice::ReadOnly));
    EXPECT_EQ(store.readAll(), before);
}

}  // namespace
