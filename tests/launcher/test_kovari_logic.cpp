// The launcher's decisions without its windows: the system language's name, the language list, the
// entry offered first, the font settings, and what each setup button does on a real medium.
#include <gtest/gtest.h>

#include <QFile>
#include <QLocale>

#include "launcher/KovariLogic.h"
#include "tests/launcher/KovariMedium.h"
#include "tests/support/QStringPrint.h"

namespace {

// The lookup compares the whole number and does not cut it down first. 0x10407 has 0x0407, which
// is 1031, in its low 16 bits and still gives "Other", as do zero and negative values.
TEST(KovariLanguage, IdentifiersNameTheViewersLanguageFiles) {
    const struct {
        int32_t nID;
        const char* sName;
    } cases[] = {
        {1031, "German(Standard)"},
        {1033, "English(US)"},
        {2052, "Chinese(Simplified)"},
        {2070, "Portuguese(Standard)"},
        {3082, "Spanish(ModernSort)"},
        {1025, "Arabic(SaudiArabia)"},
        {1058, "Ukrainian"},
        // The full identifier counts: another country's form of a listed language is "Other".
        {2057, "Other"},
        {1046, "Other"},
        {1034, "Other"},
        {3079, "Other"},
        {0, "Other"},
        {-1, "Other"},
        {0x10407, "Other"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kovari::GetLangNameByID(c.nID), QString::fromLatin1(c.sName)) << c.nID;
}

// Follows the path from a locale to its identifier and on to the list name. "Other" comes about in
// two ways: zh_TW has an identifier, 1028, but no name, while "C" and sw_KE have no identifier
// here and give 0.
TEST(KovariLanguage, LocalesGiveTheirFullIdentifier) {
    const struct {
        const char* sLocale;
        int32_t nID;
        const char* sName;
    } cases[] = {
        {"de_DE", 1031, "German(Standard)"},
        {"en_GB", 2057, "Other"},
        {"en_US", 1033, "English(US)"},
        {"de_AT", 3079, "Other"},
        {"zh_CN", 2052, "Chinese(Simplified)"},
        {"zh_TW", 1028, "Other"},
        {"pt_PT", 2070, "Portuguese(Standard)"},
        {"pt_BR", 1046, "Other"},
        {"es_ES", 3082, "Spanish(ModernSort)"},
        {"cs_CZ", 1029, "Czech"},
        {"tr_TR", 1055, "Turkish"},
        {"ar_SA", 1025, "Arabic(SaudiArabia)"},
        {"C", 0, "Other"},
        {"sw_KE", 0, "Other"},
    };
    for (const auto& c : cases) {
        const int32_t nID = kovari::LangIDOfLocale(QLocale(QString::fromLatin1(c.sLocale)));
        EXPECT_EQ(nID, c.nID) << c.sLocale;
        EXPECT_EQ(kovari::GetLangNameByID(nID), QString::fromLatin1(c.sName)) << c.sLocale;
    }
}

// CR LF, LF and a lone CR each end a line, and a last line without an end still counts. Without
// the UTF-8 mark, the byte E7 is read as the ANSI code page's ç; with the mark, C3 A7 gives the
// same letter.
TEST(KovariLanguage, ListLinesAreTakenWhole) {
    const struct {
        // Some texts in the rows are split after a hex escape. The letter a that follows is itself
        // a hex digit and would otherwise be drawn into the escape.
        QByteArray bytes;
        QStringList entries;
    } cases[] = {
        {"Russian\r\nEnglish(US)\r\nGerman(Standard)\r\n", {"Russian", "English(US)", "German(Standard)"}},
        {"Russian\nEnglish(US)", {"Russian", "English(US)"}},
        {"Russian\rEnglish(US)\r", {"Russian", "English(US)"}},
        // Blanks belong to the name; empty lines name nothing.
        {" Greek \r\n\r\n\n\tCzech", {" Greek ", "\tCzech"}},
        {"", {}},
        {"\r\n\r\n", {}},
        // Windows text in the ANSI code page, or UTF-8 with its mark.
        {"Fran\xE7"
         "ais",
         {QString::fromUtf8("Français")}},
        {"\xEF\xBB\xBF"
         "Fran\xC3\xA7"
         "ais\r\nCzech",
         {QString::fromUtf8("Français"), "Czech"}},
        // Only one mark is the file's; written back with a mark, the list reads the same.
        {"\xEF\xBB\xBF\xEF\xBB\xBFx", {QChar(0xFEFF) + QStringLiteral("x")}},
    };
    for (const auto& c : cases) EXPECT_EQ(kovari::ParseLangList(c.bytes), c.entries) << c.bytes.toStdString();
}

// Reading never fails loudly: a missing file or a folder gives an empty list, and a huge file
// gives the entries from its first part.
TEST(KovariLanguage, ListFileIsReadBoundedAndAMissingOneIsEmpty) {
    kovaritest::Medium medium;
    EXPECT_TRUE(kovari::ReadLangList(medium.Base() + "/Calvora/Lang.txt").isEmpty());
    EXPECT_TRUE(kovari::ReadLangList(medium.Base() + "/Calvora").isEmpty());  // a folder reads as nothing
    // A huge file: only its first part is read, and its lines are still whole names.
    QByteArray big;
    while (big.size() < 4 * kovari::kMaxLangFileBytes) big += "English(US)\r\n";
    const QStringList entries = kovari::ReadLangList(medium.LangFile(big));
    ASSERT_FALSE(entries.isEmpty());
    // One line, "English(US)" with CR LF, takes 13 bytes, so the byte limit allows limit / 13
    // whole lines. The added 1 leaves room for a last line cut off by the limit.
    EXPECT_LE(entries.size(), kovari::kMaxLangFileBytes / 13 + 1);
    EXPECT_EQ(entries.front(), "English(US)");
}

// The choice falls in three steps: the exact system name, else the exact "English(US)", else entry
// 0 of the sorted list. For 2057 and Russian, German(Standard), Czech the first two steps fail,
// and sorting puts Czech at 0.
TEST(KovariLanguage, TheSystemLanguageIsOfferedFirstElseEnglishElseTheFirst) {
    const QStringList file{"Russian", "English(US)", "German(Standard)"};
    const struct {
        QStringList entries;
        int32_t nSystemID;
        const char* sPicked;
    } cases[] = {
        {file, 1031, "German(Standard)"},
        {file, 2057, "English(US)"},
        {{"Russian", "German(Standard)", "Czech"}, 2057, "Czech"},
        // Exact text: a differently written name is not the system's.
        {{"german(standard)", "Russian"}, 1031, "german(standard)"},
        {{"Russian", "english(US)", "Polish", "Arabic(SaudiArabia)"}, 0, "Arabic(SaudiArabia)"},
        {{"Russian", "English(US) ", "Polish", "Arabic(SaudiArabia)"}, 1033, "Arabic(SaudiArabia)"},
        {{"Russian", "Polish", "English(US)"}, 1033, "English(US)"},
    };
    for (const auto& c : cases) {
        // The picked index belongs to the sorted list and not to the file's order, so the same
        // sorted list must be used to look it up.
        const QStringList sorted = kovari::SortLangList(c.entries);
        const int i = kovari::PickEntry(sorted, kovari::GetLangNameByID(c.nSystemID));
        // Stops the test here on -1, which would be no valid index in the line below.
        ASSERT_GE(i, 0);
        EXPECT_EQ(sorted[i], QString::fromLatin1(c.sPicked)) << c.entries.join('|').toStdString();
    }
    // An empty list has no entry to offer, and -1 says so.
    EXPECT_EQ(kovari::PickEntry({}, "English(US)"), -1);
    // Alphabetical without regard to letter case, as the list box sorts.
    EXPECT_EQ(kovari::SortLangList({"russian", "Arabic", "English(US)", "arabic"}),
              (QStringList{"Arabic", "arabic", "English(US)", "russian"}));
}

// Each stored text is judged by itself: a bad size keeps the design's 8 points while the name and
// boldness beside it still apply. Sizes 0 and 5000 are refused although they are whole numbers,
// blanks around 14 are ignored, and "-1" counts as true.
TEST(KovariFont, StoredTextsGiveTheLaunchersFont) {
    const struct {
        const char *sName, *sCharSet, *sSize, *sBold;
        const char* sFamily;  // nullptr: the font stays as designed
        int nSize;
        bool bBold;
    } cases[] = {
        {"Times New Roman", "0", "12", "True", "Times New Roman", 12, true},
        {"DejaVu Sans", "238", "9", "False", "DejaVu Sans", 9, false},
        {"DejaVu Sans", "0", "10", "-1", "DejaVu Sans", 10, true},
        {"DejaVu Sans", "0", "10", "0", "DejaVu Sans", 10, false},
        // What is not a whole number or a truth value keeps the design's value.
        {"DejaVu Sans", "x", "big", "perhaps", "DejaVu Sans", 8, false},
        {"DejaVu Sans", "0", "0", "True", "DejaVu Sans", 8, true},
        {"DejaVu Sans", "0", "5000", "True", "DejaVu Sans", 8, true},
        {"DejaVu Sans", "0", " 14 ", "true", "DejaVu Sans", 14, true},
        // An empty name leaves every font as designed.
        {"", "0", "20", "True", nullptr, 8, false},
    };
    // Eight points and not bold is the design, so a result of 8 or not bold in a row with an
    // unusable text shows that the design's value was kept.
    QFont designed(QStringLiteral("Designed"), 8);
    designed.setBold(false);
    for (const auto& c : cases) {
        const QFont f = kovari::ApplyFontSettings(
            designed, kovari::ParseFontSettings(c.sName, c.sCharSet, c.sSize, c.sBold));
        EXPECT_EQ(f.family(), c.sFamily ? QString::fromLatin1(c.sFamily) : designed.family()) << c.sName;
        EXPECT_EQ(f.pointSize(), c.nSize) << c.sSize;
        EXPECT_EQ(f.bold(), c.bBold) << c.sBold;
    }
}

// A store without font settings is not the same as a stored empty name: the defaults then replace
// the design, whereas an empty name would have left it alone.
TEST(KovariFont, NothingStoredGivesTwelvePointBoldTimes) {
    // Has to exist before ReadFontSettings() runs, so that the settings come from the test's own
    // store.
    testsupport::TestEnv env;
    const QFont f =
        kovari::ApplyFontSettings(QFont(QStringLiteral("Designed"), 8), kovari::ReadFontSettings());
    EXPECT_EQ(f.family(), "Times New Roman");
    EXPECT_EQ(f.pointSize(), 12);
    EXPECT_TRUE(f.bold());
}

// What a press of each button does on a medium, with the dialog's answer and the start recorded.
TEST(KovariLauncher, ButtonsOnAMedium) {
    // Which setup files are written into each of the three folders. kNotExecutable writes "setup"
    // without the execute permission, which must count as no program.
    enum Program { kNone, kSetup, kSetupSh, kBoth, kNotExecutable };
    const struct {
        const char* sWhat;
        // The valid buttons are 0 to 2; the rows with 3 and -1 must be turned away before anything
        // is asked or started.
        int nIndex;
        Program program;
        bool bLangFile;
        // Matters only when the dialog is asked. Rows that must not ask set it to false where they
        // can, so a wrongly asked question would change the outcome.
        bool bAnswerOK;
        kovari::Outcome outcome;
        bool bAsked;
        const char* sStarted;  // the program's name, nullptr: nothing started
    } cases[] = {
        {"no list: the setup starts at once", 0, kSetup, false, false, kovari::Outcome::Started, false,
         "setup"},
        {"list and OK", 0, kSetup, true, true, kovari::Outcome::Started, true, "setup"},
        {"list and Cancel stops", 0, kSetup, true, false, kovari::Outcome::Cancelled, true, nullptr},
        {"the script form", 0, kSetupSh, false, false, kovari::Outcome::Started, false, "setup.sh"},
        {"the program before the script", 0, kBoth, false, false, kovari::Outcome::Started, false, "setup"},
        {"no program does nothing", 0, kNone, false, false, kovari::Outcome::NoProgram, false, nullptr},
        {"no program after OK", 0, kNone, true, true, kovari::Outcome::NoProgram, true, nullptr},
        {"a file that is no program", 0, kNotExecutable, false, false, kovari::Outcome::NoProgram, false,
         nullptr},
        {"PDF printer, never asks", 1, kSetup, true, false, kovari::Outcome::Started, false, "setup"},
        {"adapter", 2, kSetupSh, true, false, kovari::Outcome::Started, false, "setup.sh"},
        {"no such button", 3, kSetup, true, true, kovari::Outcome::NoButton, false, nullptr},
        {"no such button", -1, kSetup, true, true, kovari::Outcome::NoButton, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sWhat);
        // A new medium for each row, so that files of an earlier row cannot help a later one.
        kovaritest::Medium medium;
        for (const kovari::SetupButton& b : kovari::kSetupButtons) {
            const QString folder = QLatin1String(b.sFolder) + u'/';
            if (c.program == kSetup || c.program == kBoth)
                medium.Write(folder + "setup", "#!/bin/sh\n", true);
            if (c.program == kSetupSh || c.program == kBoth)
                medium.Write(folder + "setup.sh", "#!/bin/sh\n", true);
            if (c.program == kNotExecutable) medium.Write(folder + "setup", "#!/bin/sh\n", false);
            // Every folder holds a list: only the viewer's setup reads it.
            if (c.bLangFile) medium.Write(folder + "Lang.txt", "English(US)\r\n");
        }
        QStringList asked, started;
        // The launcher begins with empty ports; both are set below, before the press that may call
        // them.
        kovari::Launcher launcher(medium.Base(), {});
        launcher.ports.askLanguage = [&](const QString& sFile) {
            asked << sFile;
            return c.bAnswerOK;
        };
        launcher.ports.start = [&](const QString& sProgram, const QString& sFolder) {
            // Records two entries for a start, the program and its working folder, so a second
            // start would make the list too long to match.
            started << sProgram << sFolder;
            return true;
        };
        EXPECT_EQ(launcher.cmdSetup_Click(c.nIndex), c.outcome);
        // Compares the whole record: one question with the viewer's list file, or none. The row
        // "no program after OK" shows that the question comes before the search for a program.
        EXPECT_EQ(asked, c.bAsked ? QStringList{medium.Base() + "/Calvora/Lang.txt"} : QStringList{});
        if (c.sStarted) {
            // Reached only in rows that start something, where the index names a real button.
            const QString folder = kovari::SetupFolder(medium.Base(), c.nIndex);
            EXPECT_EQ(started, (QStringList{folder + u'/' + QLatin1String(c.sStarted), folder}));
        } else {
            EXPECT_TRUE(started.isEmpty());
        }
    }
}

// Tells NotStarted from NoProgram: the program is there and executable, but the start port reports
// failure. The language port can stay empty because button 2 never asks.
TEST(KovariLauncher, AProgramThatWillNotStartIsNoStart) {
    kovaritest::Medium medium;
    medium.Write("USB-COM/setup", "#!/bin/sh\n", true);
    kovari::Launcher launcher(medium.Base(), {});
    launcher.ports.start = [](const QString&, const QString&) { return false; };
    EXPECT_EQ(launcher.cmdSetup_Click(2), kovari::Outcome::NotStarted);
}

}  // namespace
