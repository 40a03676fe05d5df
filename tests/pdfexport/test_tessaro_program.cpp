// Tessaro as its own process against a viewer played by the test: the handshake values in the
// settings store, a job spooled to the virtual printer, and the close by title.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>

#include "common/PrintSpool.h"
#include "common/funlib/Settings.h"
#include "common/platform/Instance.h"
#include "common/platform/WindowTitles.h"
#include "pdfexport/TiffWriter.h"
#include "tests/support/EventWait.h"
#include "tests/support/QStringPrint.h"
#include "tests/support/SpoolJobs.h"
#include "tests/support/TestEnv.h"

namespace {

using testsupport::WaitFor;

// How long Tessaro may take to answer: a bound for a sanitized build on a machine whose every core
// is busy with other tests, not a measure of its speed (the benchmarks measure that).
constexpr int kAnswerMs = 60000;

// A key that is missing and one that holds an empty text both read as an empty string, so the
// checks after a close cannot tell cleared values from removed ones.
QString Get(const char* key) {
    return mdlFunLib::MyGetSetting(QStringLiteral("Tessaro"), QStringLiteral("PDFCreator"),
                                   QString::fromLatin1(key), QString());
}
void Set(const char* key, const QString& v) {
    mdlFunLib::MySaveSetting(QStringLiteral("Tessaro"), QStringLiteral("PDFCreator"),
                             QString::fromLatin1(key), v);
}

using testsupport::SpoolJob;

// One Tessaro process, ended when the test ends (also when it fails).
class Tessaro {
public:
    // Returns without waiting for the program to come up, so a test has to wait for "Ready" before
    // it spools a job. Forwarded channels put Tessaro's own messages into the test's output.
    Tessaro() {
        p.setProgram(testsupport::BuiltProgramDir() + QStringLiteral("/Tessaro"));
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start();
    }
    // A failed ASSERT leaves the test without closing Tessaro. One left running would make the
    // next test's Tessaro quit as a second instance, so it is killed here.
    ~Tessaro() {
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished(5000);
        }
    }
    Tessaro(const Tessaro&) = delete;
    Tessaro& operator=(const Tessaro&) = delete;
    // The state is asked first because waitForFinished returns false for a process that has
    // already ended.
    bool Ended(int ms = kAnswerMs) { return p.state() == QProcess::NotRunning || p.waitForFinished(ms); }
    QProcess p;
};

class TessaroProgram : public ::testing::Test {
protected:
    // Set before any Tessaro starts. A test that needs another name or format overwrites the value
    // before it starts its own.
    void SetUp() override {
        Set("sExportPath", out.path());
        Set("sFileName", QStringLiteral("Doe#17#20240305"));
        Set("nExportFormat", QStringLiteral("0"));
        Set("nCLoseDelay", QStringLiteral("50"));
    }
    [[nodiscard]] QStringList Written() const { return QDir(out.path()).entryList(QDir::Files); }

    testsupport::TestEnv env;
    QTemporaryDir out;
};

}  // namespace

TEST_F(TessaroProgram, GoHeldForManyTicksMakesOneFileAndOneSuccessThenCloseEmptiesTheValues) {
    Set("nExportFormat", QStringLiteral("5"));
    // A job left from an earlier run is not this run's.
    ASSERT_FALSE(SpoolJob({{Qt::yellow}}).isEmpty());
    Tessaro t;
    ASSERT_TRUE(WaitFor([] { return Get("Info") == u"Ready"; }, kAnswerMs)) << Get("Info").toStdString();
    // Old jobs are gone by the time "Ready" shows, so a viewer may spool as soon as it reads that
    // word and not lose its job to the clean-up.
    EXPECT_TRUE(spool::Jobs().isEmpty());
    EXPECT_FALSE(platform::FindWindowByTitle(QStringLiteral("PDFCreator")).isEmpty());
    // The two jobs differ in their page count, so the three pages found in the TIFF below prove
    // that the earlier one was taken.
    ASSERT_FALSE(SpoolJob({{Qt::red}, {Qt::green}, {Qt::blue}}).isEmpty());
    ASSERT_FALSE(SpoolJob({{Qt::black}}).isEmpty());
    Set("Info", QStringLiteral("Go"));
    ASSERT_TRUE(WaitFor([] { return Get("Info") == u"Success"; }, kAnswerMs))
        << Get("Info").toStdString() << Get("Error").toStdString();
    testsupport::Settle(600);  // several of Tessaro's ticks
    // A second export in the meantime would have used up the waiting job and replaced the file
    // with one of a single page. The unchanged state, the three pages and the one job left rule
    // that out.
    EXPECT_EQ(Get("Info"), QStringLiteral("Success"));
    ASSERT_EQ(Written(), QStringList{QStringLiteral("Doe#17#20240305.tif")});
    QFile f(out.filePath(Written().front()));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(tessaro::TiffPageSizes(f.readAll()).size(), 3U);
    EXPECT_EQ(spool::Jobs().size(), 1);  // the second job waits for the next release

    // The window title is the only way the viewer asks Tessaro to end. It has to leave by itself
    // with code 0, clearing its values and taking the printer window with it.
    platform::CloseWindowByTitle(QStringLiteral("Tessaro"));
    ASSERT_TRUE(t.Ended());
    EXPECT_EQ(t.p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(t.p.exitCode(), 0);
    EXPECT_EQ(Get("Info"), QString());
    EXPECT_EQ(Get("Error"), QString());
    EXPECT_TRUE(platform::FindWindowByTitle(QStringLiteral("PDFCreator")).isEmpty());
}

TEST_F(TessaroProgram, AnErrorIsWrittenBeforeFailAndNamesItsNumber) {
    Set("sFileName", QStringLiteral("../escape"));
    Tessaro t;
    ASSERT_TRUE(WaitFor([] { return Get("Info") == u"Ready"; }, kAnswerMs));
    ASSERT_FALSE(SpoolJob({{Qt::red}}).isEmpty());
    Set("Info", QStringLiteral("Go"));
    ASSERT_TRUE(WaitFor([] { return Get("Info") == u"Fail"; }, kAnswerMs)) << Get("Info").toStdString();
    // Read without another wait: the viewer looks at Error as soon as it sees "Fail", so the text
    // must be in the store before that word. The number in brackets is the kind of error, here 2
    // for a refused name.
    EXPECT_TRUE(Get("Error").startsWith(QStringLiteral("Error[2]: "))) << Get("Error").toStdString();
    EXPECT_TRUE(Written().isEmpty());
    // Where the file would land if the name were joined to the folder as it stands.
    EXPECT_FALSE(QFile::exists(out.path() + QStringLiteral("/../escape.pdf")));
}

TEST_F(TessaroProgram, ASecondInstanceWritesNothingAndARunningPrinterIsReportedAndLeftAlone) {
    Tessaro first;
    ASSERT_TRUE(WaitFor([] { return Get("Info") == u"Ready"; }, kAnswerMs));
    // Written after "Ready", so the first instance has finished its start. A second one that reset
    // or cleared the values, at its start or its end, would wipe this text.
    Set("Error", QStringLiteral("marker"));
    {
        Tessaro second;
        // The second instance ends without being asked to, and with code 0: finding another one is
        // not an error.
        ASSERT_TRUE(second.Ended());
        EXPECT_EQ(second.p.exitCode(), 0);
    }
    EXPECT_EQ(Get("Info"), QStringLiteral("Ready"));
    EXPECT_EQ(Get("Error"), QStringLiteral("marker"));
    platform::CloseWindowByTitle(QStringLiteral("Tessaro"));
    // The first has to be gone before the next part: while it runs, the third Tessaro would only
    // quit as the second did.
    ASSERT_TRUE(first.Ended());

    // The printer program held by someone else: Fail with ProgramIsRunning, and its lock survives
    // Tessaro's close.
    platform::InstanceLock printer(QString::fromLatin1(spool::kPrinterName));
    ASSERT_EQ(printer.TryLock(), platform::InstanceLock::Result::Acquired);
    Tessaro third;
    ASSERT_TRUE(WaitFor([] { return Get("Info") == u"Fail"; }, kAnswerMs)) << Get("Info").toStdString();
    EXPECT_EQ(Get("Error"), QStringLiteral("ProgramIsRunning"));
    platform::CloseWindowByTitle(QStringLiteral("Tessaro"));
    ASSERT_TRUE(third.Ended());
    // A new lock object asks from outside whether the printer's lock still stands. "Acquired" here
    // would mean that the third Tessaro had removed a lock it never held.
    platform::InstanceLock again(QString::fromLatin1(spool::kPrinterName));
    EXPECT_EQ(again.TryLock(), platform::InstanceLock::Result::HeldByOther);
}

TEST_F(TessaroProgram, APdfKeepsTheDrawnTextAndADamagedJobIsRefusedWithItsReason) {
    {
        // The block ends this Tessaro before the second part starts its own, as two cannot run
        // side by side.
        Tessaro t;
        ASSERT_TRUE(WaitFor([] { return Get("Info") == u"Ready"; }, kAnswerMs)) << Get("Info").toStdString();
        ASSERT_FALSE(SpoolJob({{Qt::red}, {Qt::green}, {Qt::blue}}).isEmpty());
        Set("Info", QStringLiteral("Go"));
        ASSERT_TRUE(WaitFor([] { return Get("Info") == u"Success"; }, kAnswerMs))
            << Get("Info").toStdString() << Get("Error").toStdString();
        platform::CloseWindowByTitle(QStringLiteral("Tessaro"));
        ASSERT_TRUE(t.Ended());
    }
    ASSERT_EQ(Written(), QStringList{QStringLiteral("Doe#17#20240305.pdf")});
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {out.filePath(Written().front()), QStringLiteral("-")});
    // Also false when pdftotext cannot be started, so a machine without it fails here and not with
    // an empty text below.
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString sText = QString::fromUtf8(text.readAllStandardOutput());
    for (int p = 1; p <= 3; ++p)
        EXPECT_TRUE(sText.contains(QStringLiteral("Spooled page %1 of 3").arg(p))) << sText.toStdString();
    EXPECT_EQ(sText.count(u'\f'), 3);  // pdftotext ends each page with a form feed

    // A job cut short: the reason reaches the viewer, nothing is written.
    const QByteArray whole = testsupport::SpoolJobBytes(testsupport::SpoolPdf({{Qt::red}}), 1);
    // Another name than the first export's, so that a file written from the cut job would show up
    // beside it instead of replacing it unseen.
    Set("sFileName", QStringLiteral("cut"));
    Tessaro t;
    ASSERT_TRUE(WaitFor([] { return Get("Info") == u"Ready"; }, kAnswerMs)) << Get("Info").toStdString();
    ASSERT_FALSE(testsupport::SpoolJobOfBytes(whole.left(whole.size() - 100)).isEmpty());
    Set("Info", QStringLiteral("Go"));
    ASSERT_TRUE(WaitFor([] { return Get("Info") == u"Fail"; }, kAnswerMs)) << Get("Info").toStdString();
    EXPECT_EQ(Get("Error"),
              QStringLiteral("Error[6]: The print job cannot be read: the job's PDF is cut short."));
    EXPECT_EQ(Written(), QStringList{QStringLiteral("Doe#17#20240305.pdf")});
    // The refused job leaves the spool as well; otherwise the next release would meet it again.
    EXPECT_TRUE(spool::Jobs().isEmpty());
    platform::CloseWindowByTitle(QStringLiteral("Tessaro"));
    ASSERT_TRUE(t.Ended());
}

TEST_F(TessaroProgram, ADamagedJobALoopingPageTreeAndAFifoAreRefusedWithinSeconds) {
    const QByteArray two = testsupport::SpoolPdf({{Qt::red}, {Qt::blue}}, false);
    QByteArray damaged = testsupport::SpoolJobBytes(two, 2);
    // The PDF is swapped under a finished seal. The size check below makes sure that the swap kept
    // the length, so that the job is not refused merely for that.
    damaged.replace(spool::kHeadBytes, two.size(), testsupport::PdfWithDamagedTable(two));
    const QByteArray looping = testsupport::SpoolJobBytes(testsupport::PdfWithLoopingPageTree(two), 2);
    ASSERT_EQ(damaged.size(), spool::kHeadBytes + two.size());
    // Named to come before every job the printer writes.
    const QString sFirst = spool::Folder() + QStringLiteral("/job-000000000000000-0-0000.cvspool");
    QTemporaryDir elsewhere;
    struct Case {
        const char* what;
        // A function and not a ready file, because Tessaro empties the spool at its start: the job
        // has to be planted after "Ready".
        std::function<bool()> spool;
        const char* error;
    } cases[] = {
        {"a job damaged after it was sealed",
         [&] { return !testsupport::SpoolJobOfBytes(damaged).isEmpty(); }, "Error[6]: "},
        {"a page tree looping through a second node",
         [&] { return !testsupport::SpoolJobOfBytes(looping).isEmpty(); }, "Error[6]: "},
        {"a FIFO", [&] { return ::mkfifo(QFile::encodeName(sFirst), 0600) == 0; }, "Error[7]: "},
        {"a link to a FIFO",
         [&] {
             // The FIFO itself lies outside the spool and only the link stands in it. Opening a
             // FIFO for reading waits until someone opens it for writing, which nobody does here,
             // so a plain open would hang.
             const QString sFifo = elsewhere.filePath(QStringLiteral("fifo"));
             return ::mkfifo(QFile::encodeName(sFifo), 0600) == 0 && QFile::link(sFifo, sFirst);
         },
         "Error[7]: "},
    };
    for (const Case& c : cases) {
        // A name for each case, such as "a_FIFO", so a file written against expectation tells
        // which case made it.
        Set("sFileName", QString::fromLatin1(c.what).replace(u' ', u'_'));
        Tessaro t;
        ASSERT_TRUE(WaitFor([] { return Get("Info") == u"Ready"; }, kAnswerMs)) << c.what;
        ASSERT_TRUE(c.spool()) << c.what;
        Set("Info", QStringLiteral("Go"));
        // Shorter than kAnswerMs on purpose: the test is about not hanging, so a late answer
        // counts as a failure.
        EXPECT_TRUE(WaitFor([] { return Get("Info") == u"Fail"; }, 10000))
            << c.what << ": " << Get("Info").toStdString();
        EXPECT_TRUE(Get("Error").startsWith(QLatin1String(c.error)))
            << c.what << ": " << Get("Error").toStdString();
        platform::CloseWindowByTitle(QStringLiteral("Tessaro"));
        // Also bounded, since a reader still stuck on the job could keep the process from ending
        // after it has reported.
        EXPECT_TRUE(t.Ended(10000)) << c.what << ": Tessaro does not end";
        // Clears the FIFO or the link for the next case; the link goes, not what it points at.
        // After the first two cases nothing has this name and the call does nothing.
        QFile::remove(sFirst);
    }
    EXPECT_TRUE(Written().isEmpty());
}
