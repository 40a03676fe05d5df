// Validated input fields: number formats, ranges, empty entries, lengths, dates, locales.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QLocale>

#include "Viewer/framework/forms/clsVarCtrl.h"
#include "common/mdlDefine.h"
#include "common/vb/Date.h"
#include "common/vb/Format.h"
#include "tests/support/QStringPrint.h"
#include "tests/support/ScopedLang.h"
#include "tests/support/TestEnv.h"

namespace {

// Runs typed text through clsVarCtrl and compares what comes back. A test sets up one field with
// an Init call, then passes entries to CheckVar, which returns a verdict and rewrites the text in
// place. RunCases does this for a table of these rows, while SetVar, Value and ShowText cover
// storing and showing. Parsing and formatting follow the default QLocale, so a test that needs
// another locale switches it before using the field. The fixture's env records the message boxes
// and its lang supplies their texts.
struct CheckCase {
    const char* typed;
    bool ok;
    const char* after;    // sText after the check
    const char* message;  // the refusal shown, or "" for none
};

class VarCtrl : public ::testing::Test {
protected:
    // The default locale is shared by the whole process, so each test starts from US English, with
    // a decimal point and month-first dates, whatever the machine uses.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    // The message the last refusal showed; empty when none was shown since the last call.
    QString TakeMessage() {
        if (env.msgBox.shown.empty()) return QString();
        // A copy, because clear() below destroys the recorded entry while its prompt is still to
        // be returned. Just the last message is compared; earlier ones since the previous call are
        // dropped with it.
        const auto last = env.msgBox.shown.back();
        EXPECT_EQ(last.nStyle, 16);
        EXPECT_TRUE(last.sTitle.isEmpty());
        env.msgBox.shown.clear();
        return last.sPrompt;
    }

    // Each row gets its own string because CheckVar writes into it, and TakeMessage empties the
    // record after each row, so a message cannot be counted for the next entry.
    void RunCases(clsVarCtrl& var, const std::vector<CheckCase>& cases) {
        for (const auto& c : cases) {
            QString s = QString::fromUtf8(c.typed);
            EXPECT_EQ(var.CheckVar(s, true), c.ok) << c.typed;
            EXPECT_EQ(s, QString::fromUtf8(c.after)) << c.typed;
            EXPECT_EQ(TakeMessage(), QString::fromUtf8(c.message)) << c.typed;
        }
    }

    testsupport::TestEnv env;
    // Texts 26 to 29 end in a blank because the field appends its limits directly: text 27 plus "1
    // - 99" gives "Enter a whole number: 1 - 99".
    testsupport::ScopedLang lang{{25, "A value is required."},      {26, "Enter a number with decimals: "},
                                 {27, "Enter a whole number: "},    {28, "Enter a date: "},
                                 {29, "Most characters allowed: "}, {30, "Unknown kind of field."}};
};

TEST_F(VarCtrl, WholeNumberFieldThatMayBeEmpty) {
    clsVarCtrl var;
    // After the name, format and unit come the minimum, the maximum, the value that stands for
    // empty and whether an empty entry is allowed. The -1 lies outside 1 to 99, so it cannot clash
    // with a real entry.
    var.InitNumber(QStringLiteral("Age"), QStringLiteral("#0"), QStringLiteral("y"), 1, 99, -1, true);
    EXPECT_EQ(var.sTips, "Enter a whole number: 1 - 99");
    EXPECT_EQ(var.Value().toDouble(), -1);
    const char* tips = "Enter a whole number: 1 - 99";
    // Fractions are cut off, not rounded, and the range applies to the result: 99.9 becomes 99 and
    // passes, and 2.7 becomes 2. An accepted entry is rewritten in plain form, so "1e1" turns into
    // "10", while a refused one stays as typed for the user to correct.
    RunCases(var, {{"", true, "", ""},
                   {"0", false, "0", tips},
                   {"99.9", true, "99", ""},
                   {"2.7", true, "2", ""},
                   {"100", false, "100", tips},
                   {"-2.5", false, "-2.5", tips},
                   {"twelve", false, "twelve", tips},
                   {"1e1", true, "10", ""},
                   {"+5", true, "5", ""}});
    // An empty entry is stored as the null value -1, which ShowText turns back into an empty text.
    EXPECT_TRUE(var.SetVar(QString()));
    EXPECT_EQ(var.Value().toDouble(), -1);
    EXPECT_EQ(var.ShowText(), "");
    EXPECT_TRUE(var.SetVar(QStringLiteral("42")));
    EXPECT_EQ(var.ShowText(), "42");
    // A text that cannot be read must not disturb the stored value, so 42 is still there
    // afterwards.
    EXPECT_FALSE(var.SetVar(QStringLiteral("x")));
    EXPECT_EQ(var.Value().toDouble(), 42);
}

TEST_F(VarCtrl, DecimalFieldRoundsToItsFormatBeforeTheRangeCheck) {
    clsVarCtrl var;
    // The null value may arrive as text; its leading number counts, so "-1x" gives -1.
    var.InitNumber(QStringLiteral("Dose"), QStringLiteral("0.00"), QString(), 0, 99, QStringLiteral("-1x"),
                   false);
    EXPECT_EQ(var.sTips, "Enter a number with decimals: 0.00 - 99.00");
    EXPECT_EQ(var.NullValue().toDouble(), -1);
    const char* tips = "Enter a number with decimals: 0.00 - 99.00";
    // The two decimals of the format decide the rounding: 7.456 becomes 7.46 and 98.994 becomes
    // 98.99. 99.999 is above 99 with or without rounding, and being refused it keeps its typed
    // digits. The empty entry gets text 25 instead of the range tip, since this field must be
    // filled.
    RunCases(var, {{"7.456", true, "7.46", ""},
                   {"99.999", false, "99.999", tips},
                   {"98.994", true, "98.99", ""},
                   {"", false, "", "A value is required."}});
}

TEST_F(VarCtrl, NumbersReadUnderADecimalCommaLocale) {
    // Switched before InitNumber, so that the tip read right after it already shows its limits
    // with a comma.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    clsVarCtrl var;
    var.InitNumber(QStringLiteral("Dose"), QStringLiteral("0.00"), QString(), 0, 9999, -1, false);
    const char* tips = "Enter a number with decimals: 0,00 - 9999,00";
    EXPECT_EQ(var.sTips, tips);
    // In German the comma is the decimal sign and the dot groups thousands: "1.234,5" is 1234.5
    // and comes back as "1234,50", without the grouping dot.
    RunCases(var,
             {{"7,456", true, "7,46", ""}, {"1.234,5", true, "1234,50", ""}, {"7;5", false, "7;5", tips}});
    EXPECT_TRUE(var.SetVar(QStringLiteral("3,25")));
    EXPECT_EQ(var.Value().toDouble(), 3.25);
    EXPECT_EQ(var.ShowText(), "3,25");
}

TEST_F(VarCtrl, TextFieldLengthAndTheOverallCut) {
    clsVarCtrl var;
    var.InitString(QStringLiteral("Name"), 20, false);
    EXPECT_EQ(var.sTips, "Most characters allowed: 20");
    const QString twenty(20, u'a');
    QString s = twenty;
    EXPECT_TRUE(var.CheckVar(s, true));
    // One character over the limit of 20, so the longest accepted and the shortest refused text
    // are both covered.
    s = twenty + u'b';
    EXPECT_FALSE(var.CheckVar(s, true));
    EXPECT_EQ(TakeMessage(), "Most characters allowed: 20");
    // 600 characters are cut to conMaxStrLen first, written back even when refused.
    s = QString(600, u'x');
    EXPECT_FALSE(var.CheckVar(s, false));
    EXPECT_EQ(s.size(), conMaxStrLen);
    EXPECT_EQ(TakeMessage(), "");
    clsVarCtrl note;
    // The field itself would allow 600 characters, yet the overall cut comes first. The text
    // shrinks to 512, which is under 600, and is accepted in its shortened form.
    note.InitString(QStringLiteral("Note"), 600, true);
    s = QString(600, u'x');
    EXPECT_TRUE(note.CheckVar(s, true));
    EXPECT_EQ(s.size(), 512);
}

TEST_F(VarCtrl, DateFieldRangeFormatAndEmptyEntry) {
    clsVarCtrl var;
    // A fixed day in place of the clock keeps the upper limit, and so the expected tip, the same
    // on every run.
    const vb::Date today = vb::MakeDate(2024, 3, 5);
    var.InitDate(QStringLiteral("Birthday"), QStringLiteral("yyyy-mm-dd"), vb::MakeDate(2000, 1, 1), today,
                 false);
    const char* tips = "Enter a date: 2000-01-01 - 2024-03-05";
    EXPECT_EQ(var.sTips, tips);
    EXPECT_EQ(var.Value().toDouble(), vb::kNullDate);
    // Both limits are checked by whole days. "3/5/2024" is 5 March, the upper limit itself, and
    // passes; one day later is refused. A time of day is dropped, and 30 February is refused, not
    // carried over into March.
    RunCases(var, {{"1999-12-31", false, "1999-12-31", tips},
                   {"3/5/2024", true, "2024-03-05", ""},
                   {"2024-3-4 10:11:12", true, "2024-03-04", ""},
                   {"2024-02-30", false, "2024-02-30", tips},
                   {"3/6/2024", false, "3/6/2024", tips},
                   {"", false, "", "A value is required."},
                   {"soon", false, "soon", tips}});
    EXPECT_TRUE(var.SetVar(QStringLiteral("2010-06-07")));
    EXPECT_EQ(var.Value().toDouble(), vb::MakeDate(2010, 6, 7));
    EXPECT_EQ(var.ShowText(), "2010-06-07");
    // SetVar takes an empty text even though this field must be filled and CheckVar has just
    // refused one. A caller that has to enforce the entry needs CheckVar first.
    EXPECT_TRUE(var.SetVar(QString()));
    EXPECT_EQ(var.ShowText(), "");
}

TEST_F(VarCtrl, DateShownInTheUsersOrderReadsBackInThatOrder) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    clsVarCtrl var;
    var.InitDate(QString(), QStringLiteral("dd/mm/yyyy"), vb::MakeDate(2000, 1, 1), vb::MakeDate(2030, 1, 1),
                 true);
    // The slashes in the field's format stand for the locale's own date separator, so the German
    // text comes back with dots, padded to two digits.
    QString s = QStringLiteral("5.3.2024");
    EXPECT_TRUE(var.CheckVar(s, true));
    EXPECT_EQ(s, "05.03.2024");
    // The same date under a month-first locale, in a day-first field, still means 5 March.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    s = QStringLiteral("05/03/2024");
    EXPECT_TRUE(var.CheckVar(s, true));
    EXPECT_EQ(s, "05/03/2024");
    // Read month first, the text would be 3 May 2024, which also lies within the range, so the
    // range check alone would not notice a swap. The stored value settles which day was meant.
    EXPECT_TRUE(var.SetVar(s));
    EXPECT_EQ(var.Value().toDouble(), vb::MakeDate(2024, 3, 5));
}

// What a user types under a locale into a date field, and the date it must be (empty: refused).
struct TypedDateCase {
    QLocale::Language language;
    QLocale::Territory territory;
    // The format given to InitDate. Its order of day and month also decides how an all-number
    // entry is read: "05/03/24" in a day-first field is 5 March even under a US locale.
    const char* field;
    // UTF-8, because "März" is outside ASCII.
    const char* typed;
    const char* date;
};

TEST_F(VarCtrl, DatesInTheLocalesOwnFormsReadAsTheLocaleReadsThem) {
    using L = QLocale;
    // 5 March 2024 was a Tuesday, so the row with Monday is refused although its date exists. The
    // other refusals are a day that does not exist, a misspelt month, a missing day and leftover
    // words after a complete date. A time such as "10:15 PM" is no leftover and is dropped.
    const TypedDateCase cases[] = {
        // The locale's short date with its two-digit year, in a field that shows the year first.
        {L::English, L::UnitedStates, "yyyy-mm-dd", "3/5/24", "2024-03-05"},
        {L::German, L::Germany, "yyyy-mm-dd", "05.03.24", "2024-03-05"},
        {L::German, L::Germany, "yyyy-mm-dd", "5.3.24", "2024-03-05"},
        {L::English, L::UnitedStates, "yyyy-mm-dd", "2024-3-5", "2024-03-05"},
        {L::English, L::UnitedStates, "dd/mm/yyyy", "05/03/24", "2024-03-05"},
        // Month names, long or short, the user's or English, with a weekday that must fit.
        {L::English, L::UnitedStates, "yyyy-mm-dd", "March 5, 2024", "2024-03-05"},
        {L::English, L::UnitedStates, "yyyy-mm-dd", "5 mar 24", "2024-03-05"},
        {L::English, L::UnitedStates, "yyyy-mm-dd", "Tuesday, March 5, 2024", "2024-03-05"},
        {L::English, L::UnitedStates, "yyyy-mm-dd", "2024 Mar. 5 10:15 PM", "2024-03-05"},
        {L::German, L::Germany, "dd/mm/yyyy", "5. März 2024", "2024-03-05"},
        {L::German, L::Germany, "dd/mm/yyyy", "Dienstag, 5. März 2024", "2024-03-05"},
        {L::German, L::Germany, "dd/mm/yyyy", "5 March 2024", "2024-03-05"},
        {L::English, L::UnitedStates, "yyyy-mm-dd", "Monday, March 5, 2024", ""},
        {L::English, L::UnitedStates, "yyyy-mm-dd", "February 30, 2024", ""},
        {L::English, L::UnitedStates, "yyyy-mm-dd", "5 Marchy 2024", ""},
        {L::English, L::UnitedStates, "yyyy-mm-dd", "March 2024", ""},
        {L::English, L::UnitedStates, "yyyy-mm-dd", "March 5 2024 and more", ""},
    };
    for (const auto& c : cases) {
        // Set before the field is built, so that both InitDate and the reading of the entry see
        // the row's locale.
        QLocale::setDefault(QLocale(c.language, c.territory));
        clsVarCtrl var;
        // The range is wide enough for the text alone to decide a refusal, but it still catches a
        // wrong century: "24" taken as 1924 would fall below 1950.
        var.InitDate(QString(), QString::fromLatin1(c.field), vb::MakeDate(1950, 1, 1),
                     vb::MakeDate(2100, 1, 1), false);
        QString s = QString::fromUtf8(c.typed);
        const bool expected = *c.date != 0;
        EXPECT_EQ(var.CheckVar(s, false), expected) << c.typed;
        if (!expected) continue;
        // CheckVar has already rewritten s in the field's format, so SetVar reads the shown form.
        // This proves that the shown text leads back to the same date.
        EXPECT_TRUE(var.SetVar(s)) << c.typed;
        EXPECT_EQ(vb::FormatDate(var.Value().toDouble(), "yyyy-mm-dd"), c.date) << c.typed;
    }
}

TEST_F(VarCtrl, CheckFieldShowsItsThreeStates) {
    clsVarCtrl var;
    var.InitCheck(QStringLiteral("Done"), true);
    // Nothing has been set yet, which is the third state beside 1 and 0 and shows as an empty
    // text.
    EXPECT_EQ(var.ShowText(), "");
    var.SetValue(1);
    EXPECT_EQ(var.ShowText(), "\u221A");
    var.SetValue(0);
    EXPECT_EQ(var.ShowText(), "X");
    // Typed text has no meaning for a check field, so CheckVar lets it through.
    QString s = QStringLiteral("anything");
    EXPECT_TRUE(var.CheckVar(s, true));
    EXPECT_EQ(var.TextWidth(), 40);
}

TEST_F(VarCtrl, ValueOutsideTheRangeShowsEmpty) {
    clsVarCtrl var;
    // The null value 255 lies above the maximum of 240. A new field starts with it, so IsNullVar
    // holds until SetValue brings in 140.
    var.InitNumber(QStringLiteral("FHR"), QStringLiteral("#0"), QStringLiteral("bpm"), 30, 240, 255, true);
    EXPECT_TRUE(var.IsNullVar());
    EXPECT_EQ(var.ShowText(), "");
    var.SetValue(140.0);
    EXPECT_FALSE(var.IsNullVar());
    EXPECT_EQ(var.ShowText(), "140");
}

TEST_F(VarCtrl, CheckVarExOnABox) {
    clsVarCtrl var;
    var.InitNumber(QStringLiteral("Dose"), QStringLiteral("0.00"), QString(), 0, 99, -1, false);
    QWidget frm;
    // The form owns the box as its parent and deletes it at the end of the test.
    auto* box = new QLineEdit(&frm);
    frm.show();
    // The blanks around the number are ignored, and the rounded text is written back to the box.
    box->setText(QStringLiteral("  7.456 "));
    EXPECT_TRUE(var.CheckVarEx(box, true));
    EXPECT_EQ(box->text(), "7.46");
    box->setText(QStringLiteral("500"));
    EXPECT_FALSE(var.CheckVarEx(box, true));
    // A refused entry is selected as a whole and gets the focus, so the user's next key replaces
    // it.
    EXPECT_EQ(box->selectedText(), "500");
    // focusWidget() names the child that holds the focus inside this form, so the window need not
    // be the active one.
    EXPECT_EQ(frm.focusWidget(), box);
    // This call also clears the record, so the empty message expected at the end speaks for the
    // disabled box alone.
    EXPECT_FALSE(TakeMessage().isEmpty());
    // A disabled box is valid and left alone.
    box->setText(QStringLiteral("junk"));
    box->setEnabled(false);
    EXPECT_TRUE(var.CheckVarEx(box, true));
    EXPECT_EQ(box->text(), "junk");
    EXPECT_EQ(TakeMessage(), "");
}

TEST_F(VarCtrl, ValueListMarksTheMatchingEntry) {
    clsVarCtrl var;
    var.InitString(QString(), 10, true);
    var.InitValueList({QStringLiteral("01 Yes"), QStringLiteral("02 No")});
    var.SetValue(QStringLiteral("02 No"));
    // The entry equal to the value gets the tick and the other one the empty box; three blanks
    // follow each entry, the last included.
    EXPECT_EQ(var.ShowList(), "\u25A101 Yes   \u221A02 No   ");
    // ListIndex counts from 0 and gives -1 when no entry fits, unlike the positions in cltVarCtrl
    // below, which start at 1.
    EXPECT_EQ(var.ListIndex(), 1);
    var.SetValue(QStringLiteral("03"));
    EXPECT_EQ(var.ListIndex(), -1);
    // The value is still "03", which matched nothing before; an empty entry accepts it, so the
    // first position is reported.
    var.InitValueList({QString(), QStringLiteral("01")});
    EXPECT_EQ(var.ListIndex(), 0);
}

TEST(cltVarCtrl, KeyedAndUnkeyedFieldsInOrder) {
    cltVarCtrl list;
    clsVarCtrl* name = list.Add(QStringLiteral("sName"));
    ASSERT_NE(name, nullptr);
    name->InitString(QStringLiteral("Name"), 20, false);
    clsVarCtrl* loose = list.Add(QString());
    ASSERT_NE(loose, nullptr);
    // Keys are compared without regard to case, so "SNAME" is a duplicate. Add answers with
    // nullptr and leaves the list at two fields. An empty key is allowed and gives a field that is
    // reached by its position.
    EXPECT_EQ(list.Add(QStringLiteral("SNAME")), nullptr);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Item(QStringLiteral("sname")), name);
    EXPECT_EQ(list.Item(2), loose);
    // A field that has had no Init call counts as a number.
    EXPECT_EQ(list.Item(2)->GetDataType(), clsVarCtrl::kNumber);
    // Removing a field closes the gap: the unkeyed one moves from position 2 to 1 and keeps its
    // address.
    EXPECT_TRUE(list.Remove(QStringLiteral("sName")));
    EXPECT_EQ(list.Item(1), loose);
}

}  // namespace
