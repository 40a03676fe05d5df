// The launcher starts a real setup program from the medium: in its own folder, without a shell,
// and without waiting for it. The test ends the program it started.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <csignal>

#include "launcher/KovariLogic.h"
#include "tests/launcher/KovariMedium.h"
#include "tests/support/EventWait.h"
#include "tests/support/QStringPrint.h"

namespace {

// Ends a started program when the test goes, also when an assertion ended it early.
struct EndsProgram {
    qint64 nPid = 0;
    ~EndsProgram() {
        if (nPid > 0) ::kill(static_cast<pid_t>(nPid), SIGKILL);
    }
};

TEST(KovariStart, TheSetupRunsInItsFolderAndTheLauncherDoesNotWait) {
    kovaritest::Medium medium;
    const QString folder = medium.Folder("USB-COM");
    // The program notes where it runs and what it was given, then stays until it is ended.
    medium.Write("USB-COM/setup.sh",
                 "#!/bin/sh\necho \"$(pwd)|$#\" > ran.tmp && mv ran.tmp ran.txt\nexec sleep 600\n", true);
    EndsProgram program;
    kovari::Launcher launcher(medium.Base(), {});
    launcher.ports.start = [&](const QString& sProgram, const QString& sFolder) {
        return kovari::StartSetup(sProgram, sFolder, &program.nPid);
    };
    ASSERT_EQ(launcher.cmdSetup_Click(2), kovari::Outcome::Started);
    ASSERT_GT(program.nPid, 0);
    ASSERT_TRUE(testsupport::WaitFor([&] { return QFileInfo::exists(folder + "/ran.txt"); }, 30000));
    QFile ran(folder + "/ran.txt");
    ASSERT_TRUE(ran.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromLocal8Bit(ran.readAll()).trimmed(), QFileInfo(folder).canonicalFilePath() + "|0");
    // The press returned while the program still runs.
    EXPECT_EQ(::kill(static_cast<pid_t>(program.nPid), 0), 0);
}

}  // namespace
