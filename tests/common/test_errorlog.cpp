// The error log: the block's layout, the monthly file, and what each mode shows or ends.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdio>

#include "common/mdlFunLib.h"
#include "common/platform/Paths.h"
#include "tests/support/FakeClock.h"
#include "tests/support/TestEnv.h"

namespace {

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class ErrorLogTest : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
    testsupport::TestEnv env;
    testsupport::FakeClock clock{QDateTime(QDate(2024, 3, 31), QTime(23, 59, 59))};
};

TEST_F(ErrorLogTest, EntryWithoutTextIsFourLinesAndASeparator) {
    mdlFunLib::LogError("clsDB.Exam_Add", "", 0);
    EXPECT_EQ(
        ReadAll(env.ProgramDir() + "/err-202403.log"),
        "Time : 3/31/2024 23:59:59\r\nSource : clsDB.Exam_Add\r\nNumber : 0(0x0)\r\nDescription : \r\n\r\n");
    EXPECT_TRUE(env.msgBox.shown.empty());
}

TEST_F(ErrorLogTest, NumbersTextsAndTheNextMonthsFile) {
    mdlFunLib::LogError("mdlFunLib.CopyFileEx", "a Copy to b Fail!", 0, {53, "File not found"});
    clock.AdvanceMs(1000);
    mdlFunLib::LogError("x", "", 0, {-2147467259, "Unspecified error"});
    EXPECT_EQ(ReadAll(env.ProgramDir() + "/err-202403.log"),
              "Time : 3/31/2024 23:59:59\r\nSource : mdlFunLib.CopyFileEx\r\nNumber : 53(0x35)\r\n"
              "Description : File not found\r\n\r\na Copy to b Fail!\r\n\r\n");
    EXPECT_TRUE(
        ReadAll(env.ProgramDir() + "/err-202404.log").contains("Number : -2147467259(0x80004005)\r\n"));
}

// The log is written in the code page; a name it cannot hold (an export named in CJK, a Cyrillic
// patient) is still told, each missing character by its number, never as a row of "?".
TEST_F(ErrorLogTest, NamesTheCodePageLacksStayReadable) {
    mdlFunLib::LogError("frmReport.Tessaro_End", QStringLiteral("/x/\u4E2D\u6587 M\u00FCller?\U0001F600.pdf"),
                        0);
    EXPECT_TRUE(ReadAll(env.ProgramDir() + "/err-202403.log")
                    .contains("\r\n/x/<U+4E2D><U+6587> M\xFCller?<U+1F600>.pdf\r\n"))
        << ReadAll(env.ProgramDir() + "/err-202403.log").toStdString();
}

TEST_F(ErrorLogTest, TheLastSecondOfAMonthStaysInThatMonthsFile) {
    clock.SetNow(QDateTime(QDate(2024, 3, 31), QTime(23, 59, 59, 600)));
    mdlFunLib::LogError("src", "", 0);
    EXPECT_TRUE(ReadAll(env.ProgramDir() + "/err-202403.log").startsWith("Time : 3/31/2024 23:59:59\r\n"));
    EXPECT_FALSE(QFile::exists(env.ProgramDir() + "/err-202404.log"));
}

TEST_F(ErrorLogTest, ModesChooseLogShowOrExit) {
    const struct {
        int mode;
        size_t shown;
        int overs;
    } cases[] = {{0, 0, 0}, {7, 0, 0}, {-1, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 1, 1}};
    for (const auto& c : cases) {
        env.msgBox.shown.clear();
        env.app.overCalls = 0;
        mdlFunLib::LogError("src", "text", c.mode);
        ASSERT_EQ(env.msgBox.shown.size(), c.shown) << c.mode;
        EXPECT_EQ(env.app.overCalls, c.overs) << c.mode;
        if (c.shown) {
            EXPECT_EQ(env.msgBox.shown[0].nStyle, 16);
            EXPECT_TRUE(env.msgBox.shown[0].sPrompt.startsWith("Time : "));
            EXPECT_TRUE(env.msgBox.shown[0].sPrompt.endsWith("\r\n\r\ntext\r\n"));
        }
    }
    // Every mode wrote its entry.
    EXPECT_EQ(ReadAll(env.ProgramDir() + "/err-202403.log").count("Source : src"), 6);
}

TEST_F(ErrorLogTest, AnUnwritableFileStillShowsTheBox) {
    platform::SetProgramFolder(env.ProgramDir() + "/missing/folder");
    mdlFunLib::LogError("src", "text", 1);
    EXPECT_EQ(env.msgBox.shown.size(), 1u);
}

// Names on the standard error which box a call reached, where a death test can see it.
class NamingBox final : public platform::MsgBoxPort {
public:
    int MsgBoxEx(const QString& sPrompt, int, const QString&) override {
        std::fprintf(stderr, "own box: %s\n", qPrintable(sPrompt));
        return 1;
    }
    void StandardBox(const QString& sPrompt, const QString&) override {
        std::fprintf(stderr, "standard box: %s\n", qPrintable(sPrompt));
    }
};

// Inside a step that must not wait for a person, an OK box is shown once the outermost such step
// has returned, from the event loop; a question gets the safe answer No at once and its text goes
// to the log; a box that ends the program is shown at once. Outside such a step boxes show at once.
TEST_F(ErrorLogTest, BoxesAskedForInsideAStepAreShownAfterIt) {
    {
        const mdlFunLib::BoxesAfterStep outer;
        {
            const mdlFunLib::BoxesAfterStep inner;
            mdlFunLib::LogError("clsDevice.SaveTempFile", "dev255.trc", 1);
            EXPECT_EQ(mdlFunLib::MyMsgBox("Delete it?", msgbox::kYesNoQuestion), msgbox::kNo);
        }
        QCoreApplication::processEvents();
        EXPECT_TRUE(env.msgBox.shown.empty()) << "shown inside the step";
        mdlFunLib::LogError("cltDevice.Init", "DeviceLists Init Fail!", 3);
        EXPECT_EQ(env.msgBox.shown.size(), 1U);
        EXPECT_EQ(env.app.overCalls, 1);
    }
    EXPECT_EQ(env.msgBox.shown.size(), 1U) << "shown before the event loop ran";
    QCoreApplication::processEvents();
    ASSERT_EQ(env.msgBox.shown.size(), 2U);
    EXPECT_TRUE(env.msgBox.shown[1].sPrompt.contains("dev255.trc"));
    EXPECT_EQ(env.msgBox.shown[1].nStyle, msgbox::kCritical);
    const QString log = QString::fromLatin1(ReadAll(mdlFunLib::ErrorLogFile()));
    EXPECT_TRUE(log.contains("Delete it?"));
    EXPECT_FALSE(mdlFunLib::BoxesAfterStep::Held());
    EXPECT_EQ(mdlFunLib::MyMsgBox("Delete it?", msgbox::kYesNoQuestion), msgbox::kNo);
    EXPECT_EQ(env.msgBox.shown.size(), 3U);
}

TEST(FatalErrorDeathTest, ShowsTheStandardBoxWhichNeedsNoLanguageText) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            NamingBox box;
            platform::SetMsgBoxPort(&box);
            mdlFunLib::FatalError("clsAppEx.LoadAllStr", "English(US).lan\r\nFile not found!");
        },
        ::testing::ExitedWithCode(1), "standard box: Time : .*Number : 0x0.*File not found!");
}

TEST(MsgBoxWithoutWindows, GivesTheSafeAnswer) {
    platform::SetMsgBoxPort(nullptr);
    EXPECT_EQ(mdlFunLib::MyMsgBox("q", 36, "t"), 7);
    EXPECT_EQ(mdlFunLib::MyMsgBox("i", 64, "t"), 1);
}

}  // namespace
