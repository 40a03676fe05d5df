// The VB-style conversions every stored value passes through.
#include <gtest/gtest.h>

#include <cstring>

#include <QLocale>

#include "common/funlib/Tick.h"
#include "common/vb/Bytes.h"
#include "common/vb/CodePage.h"
#include "common/vb/Convert.h"
#include "common/vb/Date.h"
#include "common/vb/Format.h"
#include "common/vb/KeyedCollection.h"
#include "common/vb/Tick.h"
#include "tests/support/ScopedLocale.h"
#include "tests/support/ScopedTimeZone.h"

namespace {

// One row of the table below; text is decoded as Latin-1 before the call, and value is the number
// Val must read from it.
struct ValCase {
    const char* text;
    double value;
};

// Blanks inside a number are skipped, so "1 2 3" reads as 123, and an exponent letter without
// digits is dropped, so "2e" is 2. Four hex digits are read as a signed 16-bit value, which makes
// "&HFFFF" -1. A number too large for a double gives 0, not infinity.
TEST(Val, ReadsTheLeadingNumberOnly) {
    const ValCase cases[] = {
        {"250abc", 250}, {"abc", 0},    {"", 0},         {"  42", 42},  {"1 2 3", 123},
        {"-7.5x", -7.5}, {"+3", 3},     {"1.5.6", 1.5},  {"2e3", 2000}, {"2e", 2},
        {"1D2", 100},    {"&HFF", 255}, {"&HFFFF", -1},  {"&O17", 15},  {".5", 0.5},
        {"-", 0},        {"\t9\n", 9},  {"3300 ", 3300}, {"0.2", 0.2},  {"1e999", 0},
    };
    // Stored numbers read the same whatever the user's decimal mark.
    testsupport::UnderEveryLocale([&] {
        for (const auto& c : cases) EXPECT_DOUBLE_EQ(vb::Val(QString::fromLatin1(c.text)), c.value) << c.text;
    });
}

// A tie goes to the even side, so 1.5 and 2.5 both give 2 and -2.5 gives -2; any other fraction
// goes to the nearest whole number.
TEST(Rounding, HalvesGoToTheEvenNeighbour) {
    const double cases[][2] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {0.5, 0}, {1.5, 2}, {2.6, 3}, {-1.4, -1}};
    for (const auto& c : cases) EXPECT_EQ(vb::RoundHalfEven(c[0]), c[1]) << c[0];
    // Values beyond the target type stop at its limit instead of wrapping; 70000 cut down to 16
    // bits would come out as 4464.
    EXPECT_EQ(vb::CLng(4e12), INT32_MAX);
    EXPECT_EQ(vb::CLng(-4e12), INT32_MIN);
    EXPECT_EQ(vb::CInt(70000), INT16_MAX);
    // ValLong reads the text and then rounds ties to even. The two rows together rule out both
    // truncation, which would give 251 for the second, and rounding up, which would give 251 for
    // the first.
    EXPECT_EQ(vb::ValLong("250.5"), 250);
    EXPECT_EQ(vb::ValLong("251.5"), 252);
}

TEST(Hex, UpperCaseAndTwosComplement) {
    EXPECT_EQ(vb::Hex(53), "35");
    EXPECT_EQ(vb::Hex(0), "0");
    // A negative number prints as its unsigned 32-bit pattern: 4294967296 - 2147467259 =
    // 2147500037, which is 80004005.
    EXPECT_EQ(vb::Hex(-2147467259), "80004005");
    EXPECT_EQ(vb::Hex(-1), "FFFFFFFF");
}

// A date is a double that counts days, with the time of day as the fraction.
TEST(OleDate, DayZeroNullDateAndRoundTrips) {
    EXPECT_EQ(vb::MakeDate(1899, 12, 30), 0.0);
    // The null date is the ordinary value 2.0, two days after day 0, so a real 1 January 1900
    // cannot be told from it.
    EXPECT_EQ(vb::MakeDate(1900, 1, 1), vb::kNullDate);
    // Month, day, hour, minute and second all differ, so an accessor that returns the wrong field
    // fails.
    const vb::Date d = vb::MakeDate(2024, 3, 5, 7, 8, 9);
    EXPECT_EQ(vb::Year(d), 2024);
    EXPECT_EQ(vb::Month(d), 3);
    EXPECT_EQ(vb::Day(d), 5);
    EXPECT_EQ(vb::Hour(d), 7);
    EXPECT_EQ(vb::Minute(d), 8);
    EXPECT_EQ(vb::Second(d), 9);
    // The comparison is exact, so the way back from QDateTime must produce the very same double as
    // MakeDate.
    EXPECT_EQ(vb::FromQDateTime(vb::ToQDateTime(d)), d);
    // Before day 0 the whole part counts back and the fraction forward.
    const QDateTime before = vb::ToQDateTime(-1.25);
    // The -1 leads to 29 December and the 0.25 to 06:00. Treating -1.25 as a plain offset would
    // give 28 December, 18:00.
    EXPECT_EQ(before, QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
    EXPECT_DOUBLE_EQ(vb::FromQDateTime(before), -1.25);
    EXPECT_EQ(vb::Weekday(vb::MakeDate(2024, 3, 3)), 1);  // a Sunday
}

TEST(OleDate, RoundsAndAddsWholeSeconds) {
    // The value lies 0.4 s past the last second of the day and rounds down; the 0.2 s added below
    // makes it 0.6 s, which rounds up and carries into the next day.
    const vb::Date d = vb::MakeDate(2024, 3, 5, 23, 59, 59) + 0.4 / 86400;
    EXPECT_EQ(vb::RoundToSecond(d), vb::MakeDate(2024, 3, 5, 23, 59, 59));
    EXPECT_EQ(vb::RoundToSecond(d + 0.2 / 86400), vb::MakeDate(2024, 3, 6));
    // 86401 seconds are one day and one second: 28 February 23:59:59 moves to the 29th in this
    // leap year, then over midnight to 1 March.
    EXPECT_EQ(vb::AddSeconds(vb::MakeDate(2024, 2, 28, 23, 59, 59), 86401),
              vb::MakeDate(2024, 3, 1, 0, 0, 0));
    vb::Date parsed = 0;
    // Month, day and hour may have a single digit, but a day the calendar lacks, such as 30
    // February, is refused and not carried into March.
    EXPECT_TRUE(vb::ParseIsoDate("2024-3-5 7:08:09", &parsed));
    EXPECT_EQ(parsed, vb::MakeDate(2024, 3, 5, 7, 8, 9));
    EXPECT_FALSE(vb::ParseIsoDate("2024-02-30 00:00:00", &parsed));
    EXPECT_FALSE(vb::ParseIsoDate("yesterday", &parsed));
}

// A stored date-time is a wall-clock reading without a zone: the hour a local clock skips when it
// springs forward (dots counted on from a start before it, a monitor's own clock) is an hour like
// any other and must neither vanish nor turn into day 0.
TEST(OleDate, TheHourALocalClockSkipsIsAnOrdinaryHour) {
    // The zone has to stay set for the whole loop, since a conversion that goes through local time
    // fails only while it is in force.
    const testsupport::ScopedTimeZone zone(testsupport::kSpringForwardZone);
    const struct {
        int h, m, s;
        const char* stamp;
    } cases[] = {{2, 0, 0, "2024-03-31 02:00:00"},
                 {2, 30, 15, "2024-03-31 02:30:15"},
                 {2, 59, 59, "2024-03-31 02:59:59"}};
    for (const auto& c : cases) {
        // The reference value is the day plus the time fraction; MakeDate and the parser must
        // match it bit for bit.
        const vb::Date d = vb::DateSerial(2024, 3, 31) + vb::TimeSerial(c.h, c.m, c.s);
        EXPECT_EQ(vb::MakeDate(2024, 3, 31, c.h, c.m, c.s), d) << c.stamp;
        // The three fields are packed into one number, so 02:30:15 compares as 23015 and a shift
        // in any of them shows.
        EXPECT_EQ(vb::Hour(d) * 10000 + vb::Minute(d) * 100 + vb::Second(d), c.h * 10000 + c.m * 100 + c.s)
            << c.stamp;
        EXPECT_EQ(vb::DatePart(d), vb::DateSerial(2024, 3, 31)) << c.stamp;
        EXPECT_EQ(vb::FromQDateTime(vb::ToQDateTime(d)), d) << c.stamp;
        vb::Date parsed = 0;
        EXPECT_TRUE(vb::ParseIsoDate(QString::fromLatin1(c.stamp), &parsed)) << c.stamp;
        EXPECT_EQ(parsed, d) << c.stamp;
        // Minutes are written nn here, and the expected text is the stamp without its dashes and
        // colons, as in 20240331 023015.
        EXPECT_EQ(vb::FormatDate(d, "yyyymmdd hhnnss"),
                  QString::fromLatin1(c.stamp).remove(u'-').remove(u':'))
            << c.stamp;
        EXPECT_EQ(mdlFunLib::DateTimeToStr(d), c.stamp);
        // Taking the day off leaves only the time, 9015 seconds for 02:30:15. The subtraction can
        // leave a value a hair below the whole second, so DateToSec must not simply cut off the
        // fraction.
        EXPECT_EQ(mdlFunLib::DateToSec(d - vb::DateSerial(2024, 3, 31)), c.h * 3600 + c.m * 60 + c.s)
            << c.stamp;
    }
}

// Formatting follows the default QLocale, which is state of the whole process. Each test starts
// with US English and ends with the C locale, so a test may change the default without restoring
// it.
class FormatTest : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

// Ties go away from zero here, unlike in RoundHalfEven: 2.5 gives 3 and -2.5 gives -3. A value
// that rounds to zero loses its minus, as -0.04 does. The decimal mark stays even when no digit
// follows it, so 5 with "0.#" is "5.".
TEST_F(FormatTest, NumberPatterns) {
    // Semicolons part the sections for positive, negative and zero values. A negative section
    // prints no minus of its own, so -3 with "0;(0)" is "(3)"; an empty one falls back to the
    // first section with a minus. Without a third section zero uses the first. A percent sign
    // multiplies by 100.
    struct {
        double v;
        const char* pattern;
        const char* text;
    } cases[] = {
        {5, "#0", "5"},
        {0, "#0", "0"},
        {2.5, "#0", "3"},
        {-2.5, "#0", "-3"},
        {37.45, "#0.0", "37.5"},
        {37.0, "0.0", "37.0"},
        {12345, "#,##0", "12,345"},
        {7, "00", "07"},
        {0.5, "#.0", ".5"},
        {-0.04, "0.0", "0.0"},
        {1234567.891, "#,##0.00", "1,234,567.89"},
        {-3, "0;(0)", "(3)"},
        {99.5, "0", "100"},
        {5, "0.#", "5."},
        {0, "0.0;(0.0);zero", "zero"},
        {2.5, "0.0;(0.0);zero", "2.5"},
        {-2.5, "0.0;(0.0);zero", "(2.5)"},
        {-2.5, "0.0;;zero", "-2.5"},
        {0, "0.0;(0.0)", "0.0"},
        {0.5, "0%", "50%"},
        {0.125, "0.0 %", "12.5 %"},
        {-0.25, "0%;(0%)", "(25%)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vb::FormatNumber(c.v, c.pattern), c.text) << c.pattern << " " << c.v;
}

// The point and comma in a pattern are placeholders for the decimal and group marks, not literal
// text.
TEST_F(FormatTest, NumberPatternsFollowTheUserLocale) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(vb::FormatNumber(37.45, "0.0"), "37,5");
    EXPECT_EQ(vb::FormatNumber(12345, "#,##0"), "12.345");
}

// Whether mm means month or minutes depends on its neighbours: after hours or before seconds it is
// minutes, so "mm:ss" gives 08:09 while "mm/dd" starts with 03. Upper case works like lower case,
// and a backslash or quotes make letters literal.
TEST_F(FormatTest, DatePatterns) {
    const vb::Date d = vb::MakeDate(2024, 3, 5, 7, 8, 9);
    struct {
        const char* pattern;
        const char* text;
    } cases[] = {
        {"yyyy-mm-dd hh:mm:ss", "2024-03-05 07:08:09"},
        {"mm/dd/yyyy", "03/05/2024"},
        {"dd/mm/yyyy hh:mm", "05/03/2024 07:08"},
        {"-yyyymm", "-202403"},
        {"-YYYYMMDD", "-20240305"},
        {"h:n:s", "7:8:9"},
        {"mm:ss", "08:09"},
        {"d mmm yy", "5 Mar 24"},
        {"hh\\h", "07h"},
        {"\"at\" hh", "at 07"},
        {"hh AM/PM", "07 AM"},
    };
    for (const auto& c : cases) EXPECT_EQ(vb::FormatDate(d, c.pattern), c.text) << c.pattern;
}

// With AM/PM or A/P anywhere in the pattern the hours run on the 12-hour clock.
TEST_F(FormatTest, AmPmPatternsShowTwelveHourClock) {
    // Hours 0 and 12 both show as 12. The marker may come before the hour, so the clock must be
    // known before the first hour is written. An escaped or quoted marker is plain text and leaves
    // 13 as 13.
    struct {
        int hour;
        const char* pattern;
        const char* text;
    } cases[] = {
        {13, "hh:mm AM/PM", "01:05 PM"}, {0, "h:mm am/pm", "12:05 am"},    {12, "h:mm A/P", "12:05 P"},
        {23, "AM/PM h", "PM 11"},        {13, "hh:mm \\a/p", "13:05 a/p"}, {13, "hh \"AM/PM\"", "13 AM/PM"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vb::FormatDate(vb::MakeDate(2024, 3, 5, c.hour, 5, 0), c.pattern), c.text) << c.pattern;
}

// Letters whose lower case is longer than themselves must not throw the scan off its pattern.
TEST_F(FormatTest, PatternsWithCharactersThatGrowInLowerCaseEnd) {
    const vb::Date d = vb::MakeDate(2024, 3, 5, 7, 8, 9);
    // U+0130 becomes two code units in lower case, so this four-unit pattern has a five-unit
    // lower-case copy. Positions found in the copy would miss the quotes in the pattern.
    EXPECT_EQ(vb::FormatDate(d, QString::fromUtf8("\u0130\"x\"")), QString::fromUtf8("\u0130x"));
    EXPECT_EQ(vb::FormatDate(d, QString::fromUtf8("\u0130\u0130 \"at\" hh")),
              QString::fromUtf8("\u0130\u0130 at 07"));
}

TEST_F(FormatTest, DateSeparatorsAreTheUsers) {
    // The slash in a pattern stands for the locale's date separator, which is a point in German.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(vb::FormatDate(vb::MakeDate(2024, 3, 5), "dd/mm/yyyy"), "05.03.2024");
}

// The short date is written as the locale writes it, with four year digits, whatever its order,
// separators, fixed texts or digits, and follows a change of the locale at once.
TEST_F(FormatTest, ShortDatesFollowEachLocale) {
    const QLocale locales[] = {
        QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German, QLocale::Germany),
        QLocale(QLocale::Hungarian, QLocale::Hungary),    QLocale(QLocale::Bulgarian, QLocale::Bulgaria),
        QLocale(QLocale::Chinese, QLocale::China),        QLocale(QLocale::Arabic, QLocale::Egypt),
        QLocale(QLocale::Persian, QLocale::Iran),         QLocale(QLocale::Korean, QLocale::SouthKorea),
        QLocale(QLocale::Dutch, QLocale::Netherlands),    QLocale::c()};
    // The days mix one-digit and two-digit fields, and year 100 lies before day 0, so its date
    // value is negative.
    const struct {
        int y, m, d;
    } days[] = {{2024, 3, 5}, {1999, 12, 31}, {100, 1, 1}, {2031, 10, 9}};
    for (const QLocale& loc : locales) {
        QLocale::setDefault(loc);
        QString pattern = loc.dateFormat(QLocale::ShortFormat);
        // A pattern such as "M/d/yy" gets a full year. The check is needed because replacing "yy"
        // inside "yyyy" would give eight letters.
        if (!pattern.contains("yyyy")) pattern.replace("yy", "yyyy");
        for (const auto& day : days) {
            const QString want = loc.toString(QDate(day.y, day.m, day.d), pattern);
            EXPECT_EQ(vb::FormatDate(vb::MakeDate(day.y, day.m, day.d), "ddddd"), want) << loc.name().toStdString();
            EXPECT_TRUE(vb::GeneralDate(vb::MakeDate(day.y, day.m, day.d, 7, 8, 9)).startsWith(want + u' '))
                << loc.name().toStdString();
        }
    }
}

// A time of midnight is left out, and so is the date when the whole part is 0, as in a value from
// TimeSerial alone.
TEST_F(FormatTest, GeneralDateLeavesOutWhatIsZero) {
    EXPECT_EQ(vb::GeneralDate(vb::MakeDate(2024, 3, 5, 7, 8, 9)), "3/5/2024 07:08:09");
    EXPECT_EQ(vb::GeneralDate(vb::MakeDate(2024, 3, 5)), "3/5/2024");
    EXPECT_EQ(vb::GeneralDate(vb::TimeSerial(7, 8, 9)), "07:08:09");
}

TEST(Tick, WrapsAt65536) {
    // 5 - 65530 is -65525, and one turn of 65536 added gives 11: the counter has wrapped once
    // since the earlier reading.
    EXPECT_EQ(vb::TickDiff(5, 65530), 11);
    EXPECT_EQ(vb::TickDiff(7, 7), 0);
    EXPECT_EQ(vb::TickDiff(0, 65535), 1);
    EXPECT_EQ(vb::TickAdd(65530, 10), 4);
    EXPECT_EQ(vb::TickAdd(0, 65536), 0);
    // Whatever a caller holds in its 32-bit integers, the answer is a tick and nothing overflows.
    EXPECT_EQ(vb::TickDiff(INT32_MAX, 0), 65535);
    // Negating INT32_MIN overflows 32 bits, so the difference needs wider or unsigned arithmetic.
    // 2147483648 is a multiple of 65536, hence 0.
    EXPECT_EQ(vb::TickDiff(0, INT32_MIN), 0);
    EXPECT_EQ(vb::TickAdd(INT32_MAX, 1), 0);
    EXPECT_EQ(vb::TickAdd(INT32_MIN, -1), 65535);
}

TEST(CodePage, AnsiRoundTripAndReplacement) {
    // The chosen code page holds for all later calls, so each block selects its own before
    // converting.
    vb::SetCodePage("WINDOWS-1252");
    EXPECT_EQ(vb::ToAnsi(QStringLiteral("Müller €")), QByteArray("M\xFCller \x80"));
    EXPECT_EQ(vb::FromAnsi(QByteArray("M\xFCller \x80")), QStringLiteral("Müller €"));
    // A character the code page lacks becomes one question mark, so four Cyrillic letters give
    // four.
    EXPECT_EQ(vb::ToAnsi(QStringLiteral("Иван")), QByteArray("????"));
    vb::SetCodePage("CP1251");
    EXPECT_EQ(vb::FromAnsi(vb::ToAnsi(QStringLiteral("Иван"))), QStringLiteral("Иван"));
    vb::SetCodePage("GBK");
    // One character takes two bytes here, so the byte length of a text can differ from its
    // character count.
    EXPECT_EQ(vb::ToAnsi(QStringLiteral("王")).size(), 2);
    // Plain letters are taken as they are only where the code page agrees: not in SHIFT_JIS.
    for (const char* page : {"WINDOWS-1252", "GBK", "SHIFT_JIS"}) {
        vb::SetCodePage(page);
        // An unknown name falls back to WINDOWS-1252; without this stop, a page that was not
        // available would be tested as that one.
        ASSERT_EQ(vb::CodePageName(), page);
        const bool bJis = std::strcmp(page, "SHIFT_JIS") == 0;
        // SHIFT_JIS reads byte 0x5C as the yen sign and 0x7E as an overline, so a shortcut for all
        // ASCII bytes would be wrong there.
        EXPECT_EQ(vb::FromAnsi(QByteArray("Bed 3\\~")),
                  bJis ? QStringLiteral("Bed 3¥‾") : QStringLiteral("Bed 3\\~"))
            << page;
        EXPECT_EQ(vb::ToAnsi(QStringLiteral("Bed 3")), QByteArray("Bed 3")) << page;
    }
    vb::SetCodePage("NO-SUCH-CODEPAGE");
    EXPECT_EQ(vb::CodePageName(), "WINDOWS-1252");
    vb::SetCodePage({});
}

TEST(CodePage, BytesWithoutACharacterSurviveARoundTrip) {
    // As on Windows, the holes of a single-byte code page read as the C1 control of the same
    // number and write back as the byte; a C1 control whose byte is a character stays unwritable.
    struct Case {
        const char* codePage;
        QByteArray bytes;
        QString text;
    };
    // Five bytes have no character in WINDOWS-1252 and one, 0x98, has none in CP1251. The letter
    // beside it shows that ordinary bytes still decode as usual.
    const Case cases[] = {
        {"WINDOWS-1252", QByteArray("a\x81\x8D\x8F\x90\x9Dz"),
         QStringLiteral("a\u0081\u008D\u008F\u0090\u009Dz")},
        {"CP1251", QByteArray("\x98\xC8"), QStringLiteral("\u0098\u0418")},
    };
    for (const Case& c : cases) {
        vb::SetCodePage(c.codePage);
        EXPECT_EQ(vb::FromAnsi(c.bytes), c.text) << c.codePage;
        EXPECT_EQ(vb::ToAnsi(c.text), c.bytes) << c.codePage;
    }
    vb::SetCodePage("CP1251");
    EXPECT_EQ(vb::ToAnsi(QStringLiteral("\u0081")), QByteArray("?"));  // 0x81 is a letter here
    vb::SetCodePage("GBK");
    EXPECT_EQ(vb::FromAnsi(QByteArray("\x81")), QStringLiteral("?"));  // a lone lead byte
    vb::SetCodePage({});
}

TEST(Bytes, ReadsRefusePastTheEnd) {
    const QByteArray data("\x01\x02\x03\x04\xFF", 5);
    const vb::ByteReader r(data);
    // Numbers are read with the low byte first, so 01 02 03 04 becomes 0x04030201.
    EXPECT_EQ(r.I32(0).value(), 0x04030201);
    EXPECT_EQ(r.U8(4).value(), 255);
    // Four bytes from offset 2 would need index 5, but the last one is 4.
    EXPECT_FALSE(r.I32(2).has_value());
    EXPECT_FALSE(r.U8(5).has_value());
    EXPECT_FALSE(r.U8(-1).has_value());
    // Offset plus width would overflow here, so the check has to compare the width with the bytes
    // that remain, which are 4.
    EXPECT_FALSE(r.Bytes(1, INT64_MAX).has_value());
    EXPECT_FALSE(r.F64(0).has_value());
    // A negative width would otherwise pass an end check and hand out a span of its own making.
    EXPECT_FALSE(r.Has(2, -1));
    EXPECT_FALSE(r.Bytes(2, -1).has_value());
    EXPECT_FALSE(r.Bytes(0, INT64_MIN).has_value());
    EXPECT_FALSE(r.FixedText(1, -2).has_value());
    // A width of zero exactly at the end is valid and gives an empty span, not a refusal.
    EXPECT_EQ(r.Bytes(5, 0)->size(), 0U);
}

TEST(Bytes, WriterAndReaderAgree) {
    QByteArray out;
    vb::ByteWriter w(out);
    w.I16(-2);
    w.I32(-123456);
    w.F32(0.25f);
    w.F64(45352.5);
    // Text shorter than its field is filled with blanks and longer text is cut, so a field takes
    // exactly its width and the offsets after it stay fixed.
    w.FixedText(QStringLiteral("Anna"), 8);
    w.FixedText(QStringLiteral("Longer than the field"), 6);
    ASSERT_EQ(out.size(), 2 + 4 + 4 + 8 + 8 + 6);
    EXPECT_EQ(out.mid(0, 2), QByteArray("\xFE\xFF", 2));
    const vb::ByteReader r(out);
    EXPECT_EQ(r.I16(0).value(), -2);
    EXPECT_EQ(r.I32(2).value(), -123456);
    // 0.25 and 45352.5 have exact binary forms, so they can be compared for equality.
    EXPECT_EQ(r.F32(6).value(), 0.25f);
    EXPECT_EQ(r.F64(10).value(), 45352.5);
    // The raw field keeps its padding; only FixedText of the reader strips it.
    EXPECT_EQ(out.mid(18, 8), QByteArray("Anna    "));
    EXPECT_EQ(r.FixedText(18, 8).value(), "Anna");
    EXPECT_EQ(r.FixedText(26, 6).value(), "Longer");
    // The length 7 is passed because the text holds NULs that would otherwise end it early. Only
    // the ends are trimmed, and the blank between the letters stays.
    EXPECT_EQ(vb::TrimBlanksAndNuls(QString::fromLatin1(" \0a b\0 ", 7)), "a b");
}

struct Named {
    int n = 0;
};

TEST(KeyedCollection, OneBasedCaseInsensitiveAndRefusesDuplicates) {
    vb::KeyedCollection<Named> c;
    EXPECT_EQ(c.Item(1), nullptr);
    // Add takes over the element and returns a plain pointer to it, which is valid only while the
    // collection holds the element.
    auto* a = c.Add(std::make_unique<Named>(Named{1}), "Dev255");
    auto* b = c.Add(std::make_unique<Named>(Named{2}), "Fil1");
    // An element without a key can be reached by position only.
    c.Add(std::make_unique<Named>(Named{3}));
    EXPECT_EQ(c.Count(), 3);
    EXPECT_EQ(c.Item(1), a);
    EXPECT_EQ(c.Item("DEV255"), a);
    EXPECT_EQ(c.Item(QStringLiteral("fil1")), b);
    // The key differs from "Dev255" only in case, so it counts as a duplicate; null is returned
    // and the collection stays as it was.
    EXPECT_EQ(c.Add(std::make_unique<Named>(Named{4}), "dev255"), nullptr);
    EXPECT_EQ(c.Count(), 3);
    EXPECT_EQ(c.Item(0), nullptr);
    EXPECT_EQ(c.Item(4), nullptr);
    // Removing the first element moves the others down one position and leaves the pointer a
    // dangling.
    EXPECT_TRUE(c.Remove("DEV255"));
    EXPECT_EQ(c.Item(1), b);
    EXPECT_EQ(c.IndexOf("fil1"), 1);
    EXPECT_FALSE(c.Remove(7));
    std::unique_ptr<Named> front = std::make_unique<Named>(Named{5});
    // Positions outside 1..Count + 1 are refused and the element stays with the caller.
    for (const int nPos : {0, -1, c.Count() + 2, 1000}) {
        EXPECT_EQ(c.Insert(front, QStringLiteral("Rec%1").arg(nPos), nPos), nullptr) << nPos;
        EXPECT_NE(front, nullptr);
    }
    EXPECT_EQ(c.Count(), 2);
    EXPECT_EQ(c.Insert(front, "Rec1", 1)->n, 5);
    int sum = 0;
    // Each step shifts the sum by one decimal digit, so 523 proves the order as well as the
    // content: the inserted 5, then 2 and 3.
    for (Named* n : c) sum = sum * 10 + n->n;
    EXPECT_EQ(sum, 523);
    // Keys stay with their elements when an insert shifts the positions.
    EXPECT_EQ(c.Item("fil1"), b);
}

TEST(KeyedCollection, ReleasesLastToFirst) {
    // The list is static because the destructor of a local struct cannot use an automatic variable
    // of the function around it.
    static std::vector<int> order;
    struct Tracked {
        int id;
        ~Tracked() { order.push_back(id); }
    };
    // A static list outlives the test, so a repeated run in the same process would start with old
    // entries.
    order.clear();
    {
        vb::KeyedCollection<Tracked> c;
        // Each object is built in place: passing a temporary to make_unique would run the
        // destructor once more and record an extra id.
        for (int i = 1; i <= 3; ++i) c.Add(std::unique_ptr<Tracked>(new Tracked{i}));
    }
    EXPECT_EQ(order, (std::vector<int>{3, 2, 1}));
}

}  // namespace
