// The message ring and its debug log file.
#include <gtest/gtest.h>

#include <QFile>

#include "common/clsMsg.h"
#include "tests/support/FakeClock.h"
#include "tests/support/TestEnv.h"

namespace {

// Checks the message ring of clsMsg and the text file it writes in debug mode, under a US locale
// and a clock set to 07:08:09. The reader splits a file at line feeds and drops the empty piece
// after the last one, so each line keeps its carriage return. A file that can't be opened gives an
// empty list.
QList<QByteArray> Lines(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QList<QByteArray> l = f.readAll().split('\n');
    if (!l.isEmpty() && l.back().isEmpty()) l.removeLast();
    return l;
}

class MsgTest : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
    testsupport::TestEnv env;
    testsupport::FakeClock clock{QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9))};
};

TEST_F(MsgTest, TheRingKeepsTheLast256) {
    clsMsg msg;
    msg.Init(env.ProgramDir() + "/viewer-dev255.log");
    for (int i = 1; i <= 300; ++i) msg.Add("Decode", QString::number(i));
    EXPECT_EQ(msg.Count, 256);
    // Message i lands in slot (i - 1) mod 256: 300 goes to slot 43, so slot 44 is written next and
    // still holds the oldest, 45.
    EXPECT_EQ(msg.nWP(), 44);
    EXPECT_EQ(msg.Entry(44).sNote, "45");
    EXPECT_EQ(msg.Entry(43).sNote, "300");
    msg.Init(msg.sFileName());
    EXPECT_EQ(msg.Count, 0);
}

TEST_F(MsgTest, TheFileIsWrittenOnlyInDebugModeWithOneOpeningLine) {
    const QString path = env.ProgramDir() + "/viewer-dev1.log";
    clsMsg msg;  // created at 07:08:09
    msg.Init(path);
    msg.Add("Link", "quiet");
    EXPECT_FALSE(QFile::exists(path));
    clock.AdvanceMs(2000);
    env.app.debug = 1;
    msg.Add("Link", "");
    env.app.debug = 0;
    msg.Add("Link", "quiet again");
    env.app.debug = 1;
    msg.Add("Decode", "Checksum invaild");
    // The opening line carries the creation time, not that of the first write two seconds later,
    // and comes only once.
    EXPECT_EQ(Lines(path), (QList<QByteArray>{"3/5/2024 07:08:09, Begin, \r", "3/5/2024 07:08:11, Link, \r",
                                              "3/5/2024 07:08:11, Decode, Checksum invaild\r"}));
}

TEST_F(MsgTest, AMissingFolderLosesTheLineButNotTheMessage) {
    env.app.debug = 1;
    clsMsg msg;
    msg.Init(env.ProgramDir() + "/no/such/dir/x.log");
    msg.Add("a", "b");
    EXPECT_EQ(msg.Count, 1);
}

}  // namespace
