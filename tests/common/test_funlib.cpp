// The utility module: ticks and waits, settings store, ini files, value helpers, text helpers.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <atomic>
#include <thread>

#include "common/funlib/UnicodeText.h"
#include "common/mdlFunLib.h"
#include "tests/support/FakeClock.h"
#include "tests/support/TestEnv.h"

using namespace mdlFunLib;

namespace {

// The clock is set to 196625 ms, three full turns of a 16-bit counter plus 17, so a tick count
// that kept higher bits would not give 17.
TEST(TickCount, IsTheLow16BitsOfTheClock) {
    testsupport::FakeClock clock;
    clock.SetMs(65536 * 3 + 17);
    EXPECT_EQ(TickCount(), 17);
}

TEST(Delay, ZeroReturnsAtOnceAndEventsRunWhileWaiting) {
    testsupport::FakeClock clock;
    // Nothing below moves the clock by hand, so this step is what lets a waiting Delay reach its
    // end. Delay(0) must leave the clock where it was, at 0.
    clock.SetStep(1);
    Delay(0, true);
    EXPECT_EQ(clock.Ms(), 0u);
    bool fired = false;
    // A zero timer fires only when events are processed, so `fired` shows that the wait itself ran
    // them; no other event loop runs in this test.
    QTimer::singleShot(0, [&] { fired = true; });
    Delay(10, true);
    EXPECT_TRUE(fired);
    EXPECT_GE(clock.Ms(), 10u);
}

TEST(Delay, LongWaitsEndInsteadOfSpinningForever) {
    testsupport::FakeClock clock;
    // The upper bound proves the clamp: 65535 + 2 * 997 is 67529, still short of the 70000 asked
    // for, so an unclamped wait would fail. The two steps of slack are there because the clock
    // moves in jumps of 997 and passes the limit instead of meeting it.
    clock.SetStep(997);
    Delay(70000, false);  // clamped to 65,535 ms
    EXPECT_GE(clock.Ms(), 65535u);
    EXPECT_LT(clock.Ms(), 65535u + 2 * 997u);
}

TEST(TimeHelpers, SecondsDatesAndTexts) {
    // Seconds count from day zero of the date type, 1899-12-30. 90061 is 86400 + 3600 + 60 + 1,
    // one day, one hour, one minute and one second, so it lands on the 31st at 01:01:01.
    EXPECT_EQ(SecToDate(60), vb::MakeDate(1899, 12, 30, 0, 1, 0));
    EXPECT_EQ(SecToDate(90061), vb::MakeDate(1899, 12, 31, 1, 1, 1));
    EXPECT_EQ(DateToSec(SecToDate(90061)), 90061);
    // The difference of two dates is a fraction of a day, and DateToSec turns it back into whole
    // seconds, here 30.
    EXPECT_EQ(DateToSec(vb::MakeDate(2024, 3, 5, 10, 0, 0) - vb::MakeDate(2024, 3, 5, 9, 59, 30)), 30);
    // Hours are neither wrapped into days nor held to two digits: 359999 s is one second short of
    // 100 hours, and 90061 s reads as 25 hours.
    const struct {
        int32_t secs;
        const char* text;
    } hms[] = {{0, "00:00:00"}, {359999, "99:59:59"}, {360000, "100:00:00"}, {90061, "25:01:01"}};
    for (const auto& c : hms) EXPECT_EQ(SecToHMS(c.secs), c.text);
    const vb::Date d = vb::MakeDate(2024, 3, 5, 7, 8, 9);
    EXPECT_EQ(DateToStr(d), "2024-03-05");
    EXPECT_EQ(TimeToStr(d), "07:08:09");
    EXPECT_EQ(DateTimeToStr(d), "2024-03-05 07:08:09");
    // A date counts in days, so x / 86400 adds x seconds. The texts round to the nearest second:
    // 9.6 s shows as 10, while 9.4 s goes back to 9.
    EXPECT_EQ(DateTimeToStr(d + 0.6 / 86400), "2024-03-05 07:08:10");
    EXPECT_EQ(RoundDate(d + 0.4 / 86400), d);
}

// The date and the time of one moment are one reading: just before midnight they must not show
// the time of one day with the date of the other.
TEST(TimeHelpers, DateAndTimeTextsAgreeAroundMidnight) {
    const vb::Date midnight = vb::MakeDate(2024, 4, 1);
    const struct {
        double msBefore;
        const char* date;
        const char* time;
    } cases[] = {
        {600, "2024-03-31", "23:59:59"}, {400, "2024-04-01", "00:00:00"}, {0, "2024-04-01", "00:00:00"}};
    // 600 ms before midnight is 23:59:59.4 and rounds down to the old day; 400 ms before is
    // 23:59:59.6 and rounds up, which must carry the date to April 1 as well. The joined text must
    // equal the two separate ones.
    for (const auto& c : cases) {
        const vb::Date d = midnight - c.msBefore / 86'400'000.0;
        EXPECT_EQ(DateToStr(d), c.date) << c.msBefore;
        EXPECT_EQ(TimeToStr(d), c.time) << c.msBefore;
        EXPECT_EQ(DateTimeToStr(d), DateToStr(d) + ' ' + TimeToStr(d)) << c.msBefore;
    }
}

TEST(Now, ComesFromTheClockInUse) {
    testsupport::FakeClock clock(QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5)));
    EXPECT_EQ(DateTimeToStr(Now()), "2025-01-02 03:04:05");
    // The second that has begun, never the next one.
    clock.SetNow(QDateTime(QDate(2024, 3, 31), QTime(23, 59, 59, 999)));
    EXPECT_EQ(DateTimeToStr(Now()), "2024-03-31 23:59:59");
    // Now has to drop the 999 ms itself. The text helpers round to the nearest second, so a
    // fraction left in the value would show as midnight of April 1.
    EXPECT_EQ(Now(), vb::MakeDate(2024, 3, 31, 23, 59, 59));
}

TEST(SettingsStore, DefaultsOnlyForMissingKeys) {
    testsupport::TestEnv env;
    EXPECT_EQ(MyGetSetting("Calvora", "AppAttr", "nTCPPort", 0), "0");
    EXPECT_EQ(MyGetSetting("Calvora", "AppAttr", "sBackupPath", "x"), "x");
    // An empty text is a stored value and not a missing key, so the read below must give "" and
    // not the default "x".
    MySaveSetting("Calvora", "AppAttr", "sBackupPath", "");
    EXPECT_EQ(MyGetSetting("Calvora", "AppAttr", "sBackupPath", "x"), "");
    // Backslash, semicolon, comma and quotes all have a meaning in ini text, so this value comes
    // back whole only if the store escapes it.
    MySaveSetting("Calvora", "AppAttr", "sPath", R"(d:\fm files;50%, "x")");
    EXPECT_EQ(MyGetSetting("Calvora", "AppAttr", "sPath", ""), R"(d:\fm files;50%, "x")");
    EXPECT_TRUE(MySettingSections("Calvora").contains("AppAttr"));
    // The two keys are sBackupPath and sPath. Asking for nTCPPort with a default has not created
    // it.
    EXPECT_EQ(MySettingKeys("Calvora", "AppAttr").size(), 2);
    MyDeleteSetting("Calvora", "AppAttr", "sPath");
    EXPECT_EQ(MyGetSetting("Calvora", "AppAttr", "sPath", "gone"), "gone");
    // Another application name is another store.
    EXPECT_EQ(MyGetSetting("Tessaro", "AppAttr", "sBackupPath", "other"), "other");
}

TEST(SettingsStore, ValuesWrittenByAnotherProgramAreSeen) {
    testsupport::TestEnv env;
    MySaveSetting("Calvora", "Vido", "hWnd", "0");
    // The file is rewritten past the store's own functions, after the store has already written
    // "0". A value remembered from that write would hide the 4242.
    QFile f(SettingsFile("Calvora"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("[Vido]\nhWnd=4242\n");
    f.close();
    EXPECT_EQ(MyGetSetting("Calvora", "Vido", "hWnd", "0"), "4242");
}

TEST(SettingsStore, AValueAnotherProgramWritesWhileItIsReadIsSeen) {
    // The other program replaces the file whole (a new file renamed over it) twice in quick
    // succession, as Tessaro writes its error and then "Fail": the last value must be seen, however
    // the replacements fall against the reads.
    testsupport::TestEnv env;
    MySaveSetting("Tessaro", "PDFCreator", "Info", "");
    const QByteArray file = QFile::encodeName(SettingsFile("Tessaro"));
    const QByteArray temp = file + ".other";
    // Writes the whole text to a second file and renames it over the first. The rename is atomic
    // and both names are in one folder, so a reader meets either the old file or the new one and
    // never half a text. Gives false as soon as one step fails.
    const auto replace = [&](const QByteArray& text) {
        const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const bool ok =
            fd >= 0 && ::write(fd, text.constData(), static_cast<size_t>(text.size())) == text.size();
        if (fd >= 0) ::close(fd);
        return ok && ::rename(temp.constData(), file.constData()) == 0;
    };
    constexpr int kRounds = 1000;
    // The last round the reader has seen. It starts at -1 so that the writer also waits after
    // round 0.
    std::atomic<int> seen{-1};
    std::atomic<bool> stop{false};
    std::thread other([&] {
        for (int i = 0; i < kRounds && !stop; ++i) {
            const QByteArray n = QByteArray::number(i);
            // "Go" is followed at once by "Fail" and the round number. If the reader takes in the
            // first file and misses that it was replaced again, it stays on "Go" for good, because
            // the writer makes no further change until the round is seen.
            if (!replace("[PDFCreator]\nError=Error[" + n + "]: x\nInfo=Go\n") ||
                !replace("[PDFCreator]\nError=Error[" + n + "]: x\nInfo=Fail" + n + "\n"))
                break;
            // The next round once the reader has seen this one (or given up).
            while (seen.load() < i && !stop) std::this_thread::yield();
        }
    });
    QElapsedTimer wait;
    int nLost = -1;
    // `i` moves on only when its own value has been read. The timer starts at the first read that
    // misses and is dropped at a match, so the 2000 ms limit holds for one round and not for the
    // whole run.
    for (int i = 0; i < kRounds && nLost < 0;) {
        if (MyGetSetting("Tessaro", "PDFCreator", "Info", "") == QStringLiteral("Fail%1").arg(i)) {
            seen = i++;
            wait.invalidate();
        } else if (!wait.isValid()) {
            wait.start();
        } else if (wait.elapsed() > 2000) {
            nLost = i;
        }
    }
    // Must come before the join: after a lost round the writer is still waiting for `seen` to
    // reach it, and only `stop` ends that wait.
    stop = true;
    other.join();
    EXPECT_EQ(nLost, -1) << "round " << nLost << " reads "
                         << MyGetSetting("Tessaro", "PDFCreator", "Info", "").toStdString()
                         << " while the file holds Fail" << nLost;
}

TEST(SettingsStore, EveryTextTheStoreWritesReadsBackTheSame) {
    testsupport::TestEnv env;
    // Each text holds something an ini file could read otherwise: outer blanks, separators,
    // quotes, line ends, control characters, a section header, a closing backslash. In the
    // QSettings format a leading "@" marks an encoded type and "@@" a plain one, so both are
    // tried.
    const QString texts[] = {QString(),
                             QStringLiteral(" lead and trail "),
                             QStringLiteral("a;b=c, d # e"),
                             QStringLiteral("\"quoted\" and \\back\\"),
                             QStringLiteral("tab\tline\nreturn\r"),
                             QStringLiteral("@at"),
                             QStringLiteral("@@two"),
                             QStringLiteral("Gr\u00fc\u00dfe \u65e5\u672c"),
                             QString(QChar(1)) + QStringLiteral("0x1f ") + QChar(0x7f),
                             QStringLiteral("[Section]"),
                             QStringLiteral("C:\\fm files\\")};
    int n = 0;
    for (const QString& text : texts) {
        const QString key = QStringLiteral("s%1").arg(n++);
        MySaveSetting("Calvora", "AppAttr", key, text);
        EXPECT_EQ(MyGetSetting("Calvora", "AppAttr", key, "?"), text) << key.toStdString();
        // The same entry is asked for again in capitals, since a value must be found whatever the
        // letter case of its section and key.
        EXPECT_EQ(MyGetSetting("Calvora", "APPATTR", key.toUpper(), "?"), text) << key.toStdString();
    }
    // The ini class writes a section of this name as "[%General]".
    MySaveSetting("Calvora", "General", "sWard", "3");
    EXPECT_EQ(MyGetSetting("Calvora", "General", "sWard", "?"), "3");
}

TEST(SettingsStore, OnlyAChangedValueRewritesTheFile) {
    testsupport::TestEnv env;
    MySaveSetting("Calvora", "AppAttr", "nCommPortUsing", "3");
    MySaveSetting("Calvora", "AppEx", "sOrganize", "Ward 3, east");
    // Every write replaces the file, so its inode tells whether it was written.
    const auto inode = [] {
        struct stat st {};
        return ::stat(QFile::encodeName(SettingsFile("Calvora")).constData(), &st) == 0 ? st.st_ino : 0;
    };
    const ino_t before = inode();
    // The lambda gives 0 when the file cannot be read. Without this check two failed calls would
    // compare equal and pass as "not rewritten".
    ASSERT_NE(before, 0u);
    MySaveSetting("Calvora", "AppAttr", "nCommPortUsing", "3");
    // Other letter case, same entry, same value: this too must leave the file alone.
    MySaveSetting("Calvora", "appattr", "NCOMMPORTUSING", "3");
    MySaveSetting("Calvora", "AppEx", "sOrganize", "Ward 3, east");
    EXPECT_EQ(inode(), before);
    // The second change stores an empty text under a new key. It must still be written, because a
    // missing key and an empty value are different things to a reader.
    const struct {
        const char *section, *key, *value;
    } changes[] = {
        {"AppAttr", "nCommPortUsing", "4"}, {"AppAttr", "nNew", ""}, {"AppEx", "sOrganize", "Ward 3"}};
    for (const auto& c : changes) {
        // Taken anew for each change, as a freed inode number may be given out again later; only
        // the files just before and just after one write can be compared.
        const ino_t was = inode();
        MySaveSetting("Calvora", c.section, c.key, c.value);
        EXPECT_NE(inode(), was) << c.key;
        EXPECT_EQ(MyGetSetting("Calvora", c.section, c.key, "?"), c.value) << c.key;
    }
}

TEST(SettingsStore, AHandEditedValueWithCommasIsOneText) {
    testsupport::TestEnv env;
    QFile f(SettingsFile("Calvora"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // An ini reader such as QSettings takes an unquoted comma for a list separator, so the pieces
    // have to be joined again. In sQuoted the quotes go but the comma inside them stays; in
    // sEscaped the file holds a backslash and a "t", which read as one tab before "here".
    f.write(
        "[AppEx]\r\nsOrganize=Ward 3, east wing\r\nsSpaced=  a ,b  ; typed by hand\r\n"
        "sQuoted=\"x, y\", z\r\nsEscaped=tab\\there, then\r\n");
    f.close();
    const struct {
        const char *key, *value;
    } cases[] = {{"sOrganize", "Ward 3, east wing"},
                 {"sSpaced", "a ,b"},  // outer blanks and the comment go, as for any value
                 {"sQuoted", "x, y, z"},
                 {"sEscaped", "tab\there, then"}};
    for (const auto& c : cases) EXPECT_EQ(MyGetSetting("Calvora", "AppEx", c.key, "?"), c.value) << c.key;
}

TEST(SettingsStore, NamesAreFoundWithoutLetterCaseAndKeepTheirStoredCase) {
    testsupport::TestEnv env;
    MySaveSetting("Calvora", "appex", "NDEBUG", "1");
    EXPECT_EQ(MyGetSetting("Calvora", "AppEx", "nDEBUG", "0"), "1");
    // This changes the entry made above instead of adding a second one, and the names listed below
    // keep the spelling of the first write, "appex" and "NDEBUG".
    MySaveSetting("Calvora", "AppEx", "nDebug", "2");
    EXPECT_EQ(MyGetSetting("Calvora", "APPEX", "ndebug", "0"), "2");
    EXPECT_EQ(MySettingSections("Calvora"), QStringList{"appex"});
    EXPECT_EQ(MySettingKeys("Calvora", "AppEx"), QStringList{"NDEBUG"});
    MyDeleteSetting("Calvora", "AppEx", "nDEBUG");
    EXPECT_EQ(MyGetSetting("Calvora", "appex", "NDEBUG", "gone"), "gone");
    // Puts a key back first, so that the call without a key name has a section with content to
    // remove.
    MySaveSetting("Calvora", "AppEx", "sVersion", "1.0");
    MyDeleteSetting("Calvora", "APPEX");
    EXPECT_TRUE(MySettingSections("Calvora").isEmpty());
}

TEST(SettingsStore, NumericSettingsAreClampedLeadingNumbers) {
    testsupport::TestEnv env;
    EXPECT_EQ(GetSettingLong("AppAttr", "nTCPPort", 3300, 1000, 9900), 3300);
    // The default 3300 serves only a missing key. A stored text counts by its leading number, and
    // one without a number counts as 0, so both "" and "junk" are lifted to the lower limit 1000.
    const struct {
        const char* stored;
        int32_t value;
    } cases[] = {{"5", 1000}, {"12000", 9900}, {"4000abc", 4000}, {"", 1000}, {"junk", 1000}};
    for (const auto& c : cases) {
        MySaveSetting("Calvora", "AppAttr", "nTCPPort", c.stored);
        EXPECT_EQ(GetSettingLong("AppAttr", "nTCPPort", 3300, 1000, 9900), c.value) << c.stored;
    }
}

// Gives every ini test its own program folder and a file named test.cfg in it; Write returns the
// path that ReadIni and WriteIni take.
class IniTest : public ::testing::Test {
protected:
    testsupport::TestEnv env;
    QString Write(const QByteArray& text) { return env.WriteProgramFile("test.cfg", text); }
};

TEST_F(IniTest, PrivateProfileRules) {
    const QString f = Write(
        "; comment\r\n[FM]\r\n conMaxFHR = 250abc \r\nconMinFHR=\r\nconMaxFHR=999\r\nQuoted=\"a b\"\r\n"
        "Half=\"abc\r\nLone=\"\r\nTail=abc\"\r\nMixed='abc\"\r\nDisabled=\"'%_[]\\/"
        ":*?<>|\r\n[fm]\r\nconSOVLimit=7\r\n[Other]\r\nName=M\xFCller\r\n");
    // Quotes are removed only as an equal pair around the value. A lone quote is first and last
    // character at once and must not count as a pair, and an apostrophe does not pair with a
    // double quote.
    const struct {
        const char *section, *key, *def, *value;
    } cases[] = {
        {"FM", "conMaxFHR", "240", "250abc"},  // trimmed, first match wins
        {"fm", "CONMAXFHR", "240", "250abc"},  // no letter case
        {"FM", "conMinFHR", "30", "30"},       // empty value gives the default
        {"FM", "missing", "d", "d"},
        {"Nope", "conMaxFHR", "d", "d"},
        {"FM", "Quoted", "", "a b"},  // one pair of enclosing quotes removed
        {"FM", "Half", "", "\"abc"},
        {"FM", "Lone", "", "\""},
        {"FM", "Tail", "", "abc\""},
        {"FM", "Mixed", "", "'abc\""},
        {"FM", "Disabled", "", "\"'%_[]\\/:*?<>|"},
        {"FM", "conSOVLimit", "2", "2"},  // only the first section of a name counts
        {"Other", "Name", "", "Müller"},  // ANSI code page
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadIni(f, c.section, c.key, c.def), QString::fromUtf8(c.value))
            << c.section << "/" << c.key;
    EXPECT_EQ(ReadIni(env.ProgramDir() + "/none.cfg", "FM", "conMaxFHR", "240"), "240");
}

TEST_F(IniTest, ValuesAreCutAt255Characters) {
    // The file holds 300 characters, and the reader gets the first 255 without any sign of the
    // cut.
    const QString f = Write("[S]\nK=" + QByteArray(300, 'x') + "\n");
    EXPECT_EQ(ReadIni(f, "S", "K", ""), QString(255, u'x'));
}

TEST_F(IniTest, WriteReplacesAppendsAndKeepsTheRest) {
    const QString f = Write("; keep me\r\n[A]\r\nk1=1\r\n\r\n[B]\r\nk=2\r\n");
    // Section and key are found as "A" and "k1" although asked for as "a" and "K1". The next call
    // adds k2 straight after k1, ahead of the blank line that closes the section, and the third
    // creates [C].
    EXPECT_TRUE(WriteIni(f, "a", "K1", "10"));
    EXPECT_TRUE(WriteIni(f, "A", "k2", "20"));
    EXPECT_TRUE(WriteIni(f, "C", "k", "M\xC3\xBCller"));
    EXPECT_EQ(ReadIni(f, "A", "k1", ""), "10");
    EXPECT_EQ(ReadIni(f, "A", "k2", ""), "20");
    EXPECT_EQ(ReadIni(f, "B", "k", ""), "2");
    EXPECT_EQ(ReadIni(f, "C", "k", ""), "Müller");
    // Reads the raw bytes, since ReadIni would hide the letter case, the place of a new key and
    // the encoding. The file has no byte-order mark, so the ü given as UTF-8 must be stored as the
    // single byte FC.
    QFile file(f);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // The key keeps the letter case the file has, whatever case the caller asked with.
    EXPECT_TRUE(text.startsWith("; keep me\r\n[A]\r\nk1=10\r\nk2=20\r\n"));
    EXPECT_TRUE(text.contains("[C]\r\nk=M\xFCller\r\n"));
    EXPECT_FALSE(WriteIni(env.ProgramDir() + "/no/such/folder/x.cfg", "A", "k", "v"));
}

TEST_F(IniTest, WriteKeepsTheFilesEncoding) {
    const QString text = QStringLiteral("[Dev1]\r\nsName=Zoë 王\r\n");
    // 王 has no place in a Western ANSI code page, so a rewrite in that encoding would lose the
    // name even though only nPort was written.
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {{"UTF-16LE", EncodeUtf16Le(text)},
                 {"UTF-8 with BOM", QByteArray("\xEF\xBB\xBF") + text.toUtf8()}};
    for (const auto& c : cases) {
        const QString f = Write(c.bytes);
        ASSERT_TRUE(WriteIni(f, "Dev1", "nPort", "3")) << c.what;
        EXPECT_EQ(ReadIni(f, "Dev1", "sName", ""), "Zoë 王") << c.what;
        EXPECT_EQ(ReadIni(f, "Dev1", "nPort", ""), "3") << c.what;
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Three bytes are the whole UTF-8 mark; for UTF-16LE they are its two-byte mark and the
        // first byte of "[".
        EXPECT_TRUE(file.readAll().startsWith(c.bytes.left(3))) << c.what;
    }
}

TEST(ValueHelpers, CompareClampAndRound) {
    EXPECT_EQ(LimitVar(5, 1000, 9900), 1000);
    EXPECT_EQ(LimitVar(12000, 1000, 9900), 9900);
    EXPECT_EQ(LimitVar(3300, 1000, 9900), 3300);
    // With the bounds the wrong way round the lower one wins: 7 is below 10 and gives 10, where
    // testing the upper bound first would give 1.
    EXPECT_EQ(LimitVar(5, 10, 1), 10);  // lower bound tested first
    EXPECT_EQ(LimitVar(7, 10, 1), 10);
    EXPECT_EQ(MinVar(255, 256), 255);
    EXPECT_EQ(MaxVar(2.0, 2.0), 2.0);
    EXPECT_TRUE(InRange(16, 1, 16));
    EXPECT_FALSE(InRange(0, 1, 16));
    // CeilEx lets a small excess pass before it rounds up: 0.005 over is ignored, 0.02 over goes
    // to the next whole number.
    EXPECT_EQ(CeilEx(3.005), 3);
    EXPECT_EQ(CeilEx(3.02), 4);
    EXPECT_EQ(CeilEx(3), 3);
    // 0.2f widened to a double is about 0.200000003, so the text has to be made with the precision
    // of a single.
    EXPECT_EQ(SingleToStr(0.2f), "0.2");
    EXPECT_EQ(SingleToStr(12.0f), "12");
}

TEST(TextHelpers, ByteSumTrimAndExtension) {
    const uint8_t bytes[] = {0x80, 0x80, 0x05};
    // The sum keeps its low byte: 0x80 + 0x80 + 0x05 is 0x105 and gives 0x05. The bounds are first
    // and last index, both included; a last before the first sums nothing and gives 0, and an
    // index outside the array gives -1.
    EXPECT_EQ(ByteSum(bytes, 0, 2), 0x05);
    EXPECT_EQ(ByteSum(bytes, 2, 1), 0);
    EXPECT_EQ(ByteSum(bytes, 1, 3), -1);
    EXPECT_EQ(ByteSum(bytes, -1, 1), -1);
    // The length is passed because the texts hold NUL characters, which would otherwise end them.
    // TrimEx takes blanks and NULs off both ends but leaves a tab and the inner blanks.
    EXPECT_EQ(TrimEx(QString::fromLatin1(" \0 \0", 4)), "");
    EXPECT_EQ(TrimEx(QString::fromLatin1("\0 a  b\t \0", 9)), "a  b\t");
    EXPECT_EQ(GetFileExt("192.168.0.17"), "17");
    EXPECT_EQ(GetFileExt("a.b.trc"), "trc");
}

}  // namespace
