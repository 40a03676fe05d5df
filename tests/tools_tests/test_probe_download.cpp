// The download probes as a service technician runs them: order bytes and a monitor's file list.
#include <gtest/gtest.h>

#include <QJsonArray>

#include "tests/support/DownFrameBuilder.h"
#include "tests/support/ProbeRun.h"

namespace {

TEST(ProbeDownload, OrderBytes) {
    testsupport::TestEnv env;
    // Each expected output is quoted because the probe prints the order as a JSON string. The last
    // byte is the low byte of the sum of the four before it: for "file 16", FF + FF + F2 + 10 =
    // 300 hex, so 00.
    const struct {
        QStringList args;
        QByteArray out;
    } cases[] = {
        {{"down-order", "exit", "0"}, "\"FFFFF101F0\""}, {{"down-order", "go", "0"}, "\"FFFFF102F1\""},
        {{"down-order", "list", "0"}, "\"FFFFF200F0\""}, {{"down-order", "file", "16"}, "\"FFFFF21000\""},
        {{"down-order", "ack", "3"}, "\"FFFFF303F4\""},  {{"down-order", "resend", "255"}, "\"FFFFF4FFF1\""},
    };
    for (const auto& c : cases) {
        const testsupport::ProbeRun r = testsupport::RunProbe(c.args, env.ProgramDir());
        EXPECT_EQ(r.exitCode, 0) << r.err.constData();
        EXPECT_EQ(r.out, c.out) << c.args.join(' ').toStdString();
    }
    // Bad arguments must end with exit code 2: 256 is one more than a byte can hold, "ring" is not
    // an order the probe accepts, and "0x" carries no hex digits.
    for (const QStringList& args : {QStringList{"down-order", "resend", "256"},
                                    QStringList{"down-order", "ring", "1"}, QStringList{"down-list", "0x"}}) {
        EXPECT_EQ(testsupport::RunProbe(args, env.ProgramDir()).exitCode, 2) << args.join(' ').toStdString();
    }
}

TEST(ProbeDownload, FileListOfTwoFramesOneSplitOverTwoReads) {
    testsupport::TestEnv env;
    std::vector<testsupport::DownEntry> entries;
    for (int i = 1; i <= 12; ++i)
        entries.push_back(testsupport::Entry(i, QStringLiteral("ID%1").arg(i), 100 * i));
    // Midnight on 1950-01-01 stands for no start time; the probe must report it as a null tStart.
    entries[0].nYear = 1950, entries[0].nMonth = 1, entries[0].nDay = 1, entries[0].nHour = 0;
    entries[0].nMinute = 0, entries[0].nSecond = 0;
    // The flag is inverted on the way out: nNotNew 1 becomes bNew false.
    entries[1].nNotNew = 1;
    const auto frames = testsupport::DownListFrames(entries);
    // Stops here on any other count, since frames[1] is indexed below.
    ASSERT_EQ(frames.size(), 2u);
    // Each argument after "down-list" acts as one read, so the second frame arrives as its first
    // 100 bytes and then the rest.
    const testsupport::ProbeRun r = testsupport::RunProbe(
        {"down-list", QString::fromLatin1(frames[0].toHex()),
         QString::fromLatin1(frames[1].left(100).toHex()), QString::fromLatin1(frames[1].mid(100).toHex())},
        env.ProgramDir());
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    const QJsonObject o = r.Json();
    EXPECT_TRUE(o["complete"].toBool());
    const QJsonArray answers = o["answers"].toArray();
    // One answer per read: an acknowledging order (F3 with number 2), "waiting" for the half
    // frame, then completion.
    ASSERT_EQ(answers.size(), 3);
    EXPECT_EQ(answers[0]["order"].toString(), "FFFFF302F3");
    EXPECT_EQ(answers[1]["kind"].toString(), "waiting");
    EXPECT_EQ(answers[2]["kind"].toString(), "list-complete");
    const QJsonArray files = o["files"].toArray();
    ASSERT_EQ(files.size(), 12);
    EXPECT_TRUE(files[0]["tStart"].isNull());
    // Entry 3 was left unchanged, so it shows the builder's default time.
    EXPECT_EQ(files[2]["tStart"].toString(), "2024-03-05 14:07:09");
    EXPECT_FALSE(files[1]["bNew"].toBool());
    EXPECT_EQ(files[11]["sID"].toString(), "ID12");
    EXPECT_EQ(files[11]["nFileSize"].toInt(), 1200);
}

}  // namespace
