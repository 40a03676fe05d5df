// The language file reader, the language list and current language, the string table and the OEM
// branding.
#include <gtest/gtest.h>

#include <QFile>
#include <QLocale>

#include "common/LangFile.h"
#include "common/clsAppEx.h"
#include "common/funlib/ErrorLog.h"
#include "common/funlib/Settings.h"
#include "common/funlib/UnicodeText.h"
#include "tests/common/AppTestEnv.h"
#include "tests/support/FakeClock.h"
#include "tests/support/ScopedGlobal.h"
#include "tests/support/ScopedLocale.h"

using mdlFunLib::MySaveSetting;

namespace {

// EncodeUtf16Le puts the two-byte mark in front, so dropping two bytes gives the same text without
// it.
QByteArray Utf16Le(const QString& s, bool bom = true) {
    const QByteArray b = mdlFunLib::EncodeUtf16Le(s);
    return bom ? b : b.mid(2);
}

// Writes each 16-bit unit high byte first, after the mark FE FF: "é", U+00E9, becomes 00 E9.
QByteArray Utf16Be(const QString& s) {
    QByteArray b("\xFE\xFF", 2);
    for (const QChar c : s) {
        b.append(static_cast<char>(c.unicode() >> 8));
        b.append(static_cast<char>(c.unicode() & 0xFF));
    }
    return b;
}

// One language file and the single entry looked up in it. The file may hold more lines, and none
// of them may be reported as malformed.
struct ParseCase {
    const char* what;
    QByteArray bytes;
    int index;
    QString expect;
};

class LangFileParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(LangFileParse, ReadsTheEntry) {
    // Runs the check under different locales, because an index such as "12.6" must be read with a
    // point even where the user's language writes a comma. The lambda needs no capture, as
    // GetParam is static.
    testsupport::UnderEveryLocale([] {
        const auto r = mdlLang::ParseLangFile(GetParam().bytes, 1000);
        // The table has the full size asked for however few lines the file has; the lookup below
        // relies on that.
        ASSERT_EQ(r.table.size(), 1000u);
        EXPECT_EQ(r.table[static_cast<size_t>(GetParam().index)], GetParam().expect) << GetParam().what;
        EXPECT_TRUE(r.badLines.empty()) << GetParam().what;
    });
}

// The text is taken by position: two characters after the comma are skipped, normally a blank and
// the opening quote, and the last character of the line is dropped. So "xtextx" gives "ext", and
// the three characters of an empty entry leave nothing, which is valid and not malformed.
INSTANTIATE_TEST_SUITE_P(
    Encodings, LangFileParse,
    ::testing::Values(
        ParseCase{"UTF-16LE with BOM", Utf16Le("52, \"Läuft schon\"\r\n"), 52,
                  QString::fromUtf8("Läuft schon")},
        ParseCase{"UTF-16LE without BOM", Utf16Le("52, \"x\"\r\n", false), 52, "x"},
        ParseCase{"UTF-16BE with BOM", Utf16Be("7, \"Été\"\n"), 7, QString::fromUtf8("Été")},
        ParseCase{"UTF-8 with BOM", QByteArray("\xEF\xBB\xBF") + QString::fromUtf8("3, \"Ω\"").toUtf8(), 3,
                  QString::fromUtf8("Ω")},
        ParseCase{"UTF-8 without BOM", QString::fromUtf8("3, \"Ω\"\n").toUtf8(), 3, QString::fromUtf8("Ω")},
        ParseCase{"only the first comma separates", Utf16Le("7, \"a, b, c\"\r\n"), 7, "a, b, c"},
        ParseCase{"the index is rounded", Utf16Le("12.6, \"x\"\r\n"), 13, "x"},
        ParseCase{"a later line replaces", Utf16Le("5, \"old\"\r\n5, \"new\"\r\n"), 5, "new"},
        ParseCase{"three characters after the comma give an empty text", Utf16Le("9, \"\"\r\n8, \"y\""), 8,
                  "y"},
        ParseCase{"the last line needs no line end", Utf16Le("1, \"a\"\r\n2, \"b\""), 2, "b"},
        ParseCase{"the quotes are not looked at", Utf16Le("4,xtextx\r\n"), 4, "ext"}));

TEST(LangFile, OutOfRangeIndicesAreIgnoredAndMalformedLinesSkipped) {
    const auto r = mdlLang::ParseLangFile(Utf16Le("1000, \"too high\"\r\n-1, \"neg\"\r\n\r\nno comma here\r\n"
                                                  "10, \"\r\n11, \"fine\"\r\n"),
                                          1000);
    EXPECT_EQ(r.table[999], "");
    EXPECT_EQ(r.table[0], "");
    EXPECT_EQ(r.table[11], "fine");
    EXPECT_EQ(r.badLines, (std::vector<int32_t>{4, 5}));
}

TEST(LangFile, TheLastEntryOfTheTableIsKeptAndTheOnePastItIsNot) {
    const testsupport::ScopedGlobal keepTable(gLangStr);
    const auto r = mdlLang::ParseLangFile(Utf16Le("999, \"last\"\r\n1000, \"past\"\r\n"), 1000);
    ASSERT_EQ(r.table.size(), 1000u);
    EXPECT_EQ(r.table[999], "last");
    EXPECT_TRUE(r.badLines.empty());
    // LangStr reads this global table, which ScopedGlobal puts back afterwards. An index on either
    // side of it gives an empty text.
    gLangStr = r.table;
    EXPECT_EQ(LangStr(999), "last");
    EXPECT_EQ(LangStr(1000), "");
    EXPECT_EQ(LangStr(-1), "");
}

TEST(LangFile, EncodeThenReadKeepsEveryEntry) {
    // Inner quotes need no escaping, since the reader cuts by position and does not look for them.
    // The empty text of 846 must come back as an entry and not vanish.
    const std::map<int32_t, QString> texts{
        {4, "A"}, {52, QString::fromUtf8("Ünïcode, \"quoted\"")}, {846, ""}};
    const QByteArray bytes = mdlLang::EncodeLangFile(texts);
    EXPECT_TRUE(bytes.startsWith("\xFF\xFE"));
    EXPECT_EQ(mdlLang::ReadLangEntries(bytes), texts);
}

TEST(LanguageNames, TheSeventeenLanguagesMapBothWays) {
    const std::pair<const char*, int> known[] = {{"English(US)", 1033},
                                                 {"Chinese(Simplified)", 2052},
                                                 {"Spanish(ModernSort)", 3082},
                                                 {"Russian", 1049},
                                                 {"Polish", 1045},
                                                 {"Italian(Standard)", 1040},
                                                 {"French(Standard)", 1036},
                                                 {"German(Standard)", 1031},
                                                 {"Portuguese(Standard)", 2070},
                                                 {"Turkish", 1055},
                                                 {"Ukrainian", 1058},
                                                 {"Greek", 1032},
                                                 {"Czech", 1029},
                                                 {"Arabic(SaudiArabia)", 1025},
                                                 {"Korean", 1042},
                                                 {"Chinese(Traditional)", 1028},
                                                 {"Swedish", 1053}};
    for (const auto& [name, id] : known) {
        EXPECT_EQ(clsAppEx::GetLangIDByName(name), id) << name;
        EXPECT_EQ(clsAppEx::GetLangNameByID(id), name) << id;
    }
    // Names are compared with their letter case; an unknown name gives 0 and an unknown number
    // gives "Other".
    EXPECT_EQ(clsAppEx::GetLangIDByName("english(us)"), 0);
    EXPECT_EQ(clsAppEx::GetLangNameByID(1041), "Other");
    EXPECT_EQ(clsAppEx::CharsetOfLang(1049), 204);
    EXPECT_EQ(clsAppEx::CharsetOfLang(1025), 178);
}

TEST(LanguageNames, TheDefaultLanguageFollowsTheUsersLanguage) {
    // The default locale belongs to the whole process, so it is kept here and put back at the end.
    // The checks are EXPECTs, which do not leave the test before that.
    const QLocale old;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Austria));
    // Austrian German falls to the one German the program has, 1031 or 0x407. For Chinese the
    // country does decide: Taiwan gives the traditional form, 1028, and not 2052.
    EXPECT_EQ(clsAppEx::GetDefaultLang(), "German(Standard), 0x407");
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::Taiwan));
    EXPECT_EQ(clsAppEx::DefaultLangID(), 1028);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(clsAppEx::GetDefaultLang(), "English(US), 0x409");
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    clsAppEx app;
    // Language 0 stands for following the user's system.
    app.SetLanguage(0);
    EXPECT_EQ(app.nLangID, 1033);  // a language without texts gives English
    QLocale::setDefault(old);
}

// The two settings act apart: `select` decides which languages are offered, `language` which one
// is in use. 0 follows the system, which the test sets to English(US).
struct ListCase {
    const char* what;
    const char* select;  // AppEx/sSelectLang
    int language;        // AppEx/nLanguage
    QStringList files;   // .lan files besides English(US)
    QStringList list;
    const char* current;
};

class LanguageList : public ::testing::TestWithParam<ListCase> {};

TEST_P(LanguageList, BuildsTheListAndSettlesTheCurrentLanguage) {
    apptest::AppTestEnv t;
    const QLocale old;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The files and both settings must be in place before the object below loads them and builds
    // its list.
    for (const QString& f : GetParam().files)
        t.env.WriteProgramFile("oeminfo/" + f + ".lan", Utf16Le("1, \"x\""));
    MySaveSetting("Calvora", "AppEx", "sSelectLang", GetParam().select);
    MySaveSetting("Calvora", "AppEx", "nLanguage", QString::number(GetParam().language));
    clsAppEx app;
    app.LoadAttr();
    app.Language_Init();
    QLocale::setDefault(old);
    // Has more places than the list can fill in these cases; GetLangBuf reports in `n` how many it
    // used, and the rest are cut off before the comparison.
    std::vector<QString> names(20);
    int32_t n = 0;
    app.GetLangBuf(names, n);
    names.resize(static_cast<size_t>(n));
    EXPECT_EQ(QStringList(names.begin(), names.end()), GetParam().list) << GetParam().what;
    EXPECT_EQ(app.nLangCount, n);
    EXPECT_EQ(app.sLangName, GetParam().current) << GetParam().what;
    EXPECT_EQ(app.nLangID, clsAppEx::GetLangIDByName(GetParam().current));
}

// With a language selected, the list holds it and English(US), and files of other languages are
// left out. With none selected it holds each known language that has a file, so "Klingon" is
// dropped. A current language that is unknown or has no file falls back to English(US).
INSTANTIATE_TEST_SUITE_P(
    Cases, LanguageList,
    ::testing::Values(
        ListCase{"selected and stored German",
                 "German(Standard)",
                 1031,
                 {"German(Standard)"},
                 {"German(Standard)", "English(US)"},
                 "German(Standard)"},
        ListCase{"selected German, following an English system",
                 "German(Standard)",
                 0,
                 {"German(Standard)"},
                 {"German(Standard)", "English(US)"},
                 "English(US)"},
        ListCase{"selected English", "English(US)", 0, {"German(Standard)"}, {"English(US)"}, "English(US)"},
        ListCase{"selected a language without a file", "Russian", 1049, {}, {"English(US)"}, "English(US)"},
        ListCase{"a language the program does not know", "", 1041, {}, {"English(US)"}, "English(US)"},
        ListCase{"every known file, in name order",
                 "",
                 1036,
                 {"German(Standard)", "French(Standard)", "Klingon"},
                 {"English(US)", "French(Standard)", "German(Standard)"},
                 "French(Standard)"},
        ListCase{"the stored language's file is missing", "", 1031, {}, {"English(US)"}, "English(US)"}));

TEST(LanguageBuf, GivesNoMoreNamesThanThereArePlaces) {
    apptest::AppTestEnv t;
    t.env.WriteProgramFile("oeminfo/German(Standard).lan", Utf16Le("1, \"x\""));
    clsAppEx app;
    app.Language_Init();
    std::vector<QString> names(1);
    // Starts at -1 so that the 1 checked below can only come from the call. There are two language
    // files but one place, and the names that do not fit must be left out.
    int32_t n = -1;
    app.GetLangBuf(names, n);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(names[0], "English(US)");
}

TEST(LoadAllStr, AMalformedLineCostsOnlyItsOwnTextAndIsLogged) {
    apptest::AppTestEnv t;
    testsupport::FakeClock clock;
    // Replaces the English file with one whose second line has no comma. Texts 1 and 3 on either
    // side of it must still load.
    t.env.WriteProgramFile("oeminfo/English(US).lan", Utf16Le("1, \"one\"\r\nbroken\r\n3, \"three\"\r\n"));
    clsAppEx app;
    app.LoadAllStr();
    EXPECT_EQ(LangStr(1), "one");
    EXPECT_EQ(LangStr(3), "three");
    // The table is filled up to its full size whatever the file holds.
    EXPECT_EQ(gLangStr.size(), static_cast<size_t>(conMaxLoadStr));
    QFile log(mdlFunLib::ErrorLogFile());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    EXPECT_TRUE(text.contains("Source : clsAppEx.LoadAllStr"));
    // The 2 is the number of the bad line, not a count. The user is not bothered with it: the
    // message box stays unused.
    EXPECT_TRUE(text.contains("malformed lines skipped: 2"));
    EXPECT_TRUE(t.env.msgBox.shown.empty());
}

TEST(LoadAllStrDeathTest, WithoutTheLanguageFileTheProgramEnds) {
    // In this style the child process runs the test from its start instead of going on from a
    // fork, so it does not depend on threads the parent may have.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            apptest::AppTestEnv t(false);
            platform::SetMsgBoxPort(nullptr);
            clsAppEx app;
            app.LoadAllStr();
        },
        ::testing::ExitedWithCode(1), "English\\(US\\)\\.lan\r?\nFile not found!");
}

TEST(OEMInfo, TheShippedBrandingIsReadFromTheLanguagesSection) {
    apptest::AppTestEnv t;
    platform::SetExeName("Calvora");
    clsAppEx app;
    ASSERT_TRUE(app.Init(false, false));
    app.LoadOEMInfo();
    EXPECT_EQ(app.sProductName, "Calvora");
    EXPECT_FALSE(app.sCompanyName.isEmpty());
    EXPECT_TRUE(QFile::exists(app.sLogoFile)) << app.sLogoFile.toStdString();
    EXPECT_TRUE(QFile::exists(app.HelpFile())) << app.HelpFile().toStdString();
    EXPECT_EQ(app.sCopyright, LangStr(42));
    EXPECT_EQ(app.sWarning, LangStr(53));
    // Two empty texts would also pass the comparison above, so this shows that text 53 was really
    // loaded.
    EXPECT_FALSE(app.sWarning.isEmpty());
}

TEST(OEMInfo, MissingKeysAndSectionsGiveTheDefaults) {
    apptest::AppTestEnv t;
    platform::SetExeName("Calvora");
    // "&HFF" is hexadecimal in Basic notation and gives 255. BackColor=0 is a given value and must
    // stay 0, while a missing one gives 0xFFFFFF.
    t.env.WriteProgramFile("oeminfo/Calvora.ini",
                           "[English(US)]\r\nProductName=Ward\r\nForeColor=&HFF\r\n"
                           "BackColor=0\r\nLogoFile=\r\n[German(Standard)]\r\n");
    clsAppEx app;
    app.LoadOEMInfo();
    EXPECT_EQ(app.sProductName, "Ward");
    EXPECT_EQ(app.nForeColor, 255);
    EXPECT_EQ(app.nBackColor, 0);
    EXPECT_EQ(app.sLogoFile, "");
    EXPECT_EQ(app.HelpFile(), "");
    // The language name picks the section. The German one exists but is empty, and the same object
    // is loaded again, so the values read from the English section must be reset and not left
    // standing.
    app.sLangName = "German(Standard)";
    app.LoadOEMInfo();
    EXPECT_EQ(app.sProductName, "");
    EXPECT_EQ(app.nForeColor, 0);
    EXPECT_EQ(app.nBackColor, 0xFFFFFF);
    // Without the file each value falls back to the same defaults as with an empty section.
    QFile::remove(t.OemDir() + "/Calvora.ini");
    app.LoadOEMInfo();
    EXPECT_EQ(app.sCompanyName, "");
    EXPECT_EQ(app.nBackColor, 0xFFFFFF);
}

}  // namespace
