// The print settings: each key's load with its default and clamp, the body font size by language,
// and the factory values as written.
#include <gtest/gtest.h>

#include "Viewer/printing/clsPrnAttr.h"
#include "common/Globals.h"
#include "common/clsAppEx.h"
#include "common/funlib/Settings.h"
#include "tests/support/TestEnv.h"

namespace {

// Checks how clsPrnAttr turns stored text into settings and back. Tests put raw text under the
// PrnAttr section, construct a clsPrnAttr, which loads the values, and compare its members or what
// SaveAttr writes back. The body font size also depends on the language in the fixture's app,
// reached through gAppEx.
class PrintSettings : public ::testing::Test {
protected:
    PrintSettings() { gAppEx = &app; }
    // Runs before the member app is destroyed, so gAppEx does not outlive the object it points to.
    ~PrintSettings() override { gAppEx = nullptr; }
    static void Store(const char* key, const char* value) {
        mdlFunLib::MySaveSetting("Calvora", "PrnAttr", key, value);
    }
    // The fallback text tells a missing key from one stored empty, as sPageFoot is after the
    // factory values are saved.
    static QString Stored(const char* key) {
        return mdlFunLib::MyGetSetting("Calvora", "PrnAttr", key, "<none>");
    }

    testsupport::TestEnv env;
    clsAppEx app;
};

// (key, stored text or null for missing) -> loaded value.
TEST_F(PrintSettings, LoadClampsEachKey) {
    // Widths go down to a whole ten and are held within 20 to 60: 59 gives 50, 100 gives 60.
    // nPrnColor is not clamped, so 5 and -1 come through.
    const struct {
        const char* key;
        const char* stored;
        int32_t clsPrnAttr::*member;
        int32_t want;
    } cases[] = {
        {"nCTGWidthPerSect", "100", &clsPrnAttr::nCTGWidthPerSect, 60},
        {"nCTGWidthPerSect", "25", &clsPrnAttr::nCTGWidthPerSect, 20},
        {"nCTGWidthPerSect", "59", &clsPrnAttr::nCTGWidthPerSect, 50},
        {"nCTGWidthPerSect", "45", &clsPrnAttr::nCTGWidthPerSect, 40},
        {"nCTGWidthPerSect", nullptr, &clsPrnAttr::nCTGWidthPerSect, 20},  // default "10" raised to 20
        {"nCTGWidthPerSect", "wide", &clsPrnAttr::nCTGWidthPerSect, 20},   // 0 raised to the limit
        {"nPrnColor", "5", &clsPrnAttr::nPrnColor, 5},
        {"nPrnColor", "garbage", &clsPrnAttr::nPrnColor, 0},
        {"nPrnColor", "-1", &clsPrnAttr::nPrnColor, -1},
        {"nPrnDiagnose", "7", &clsPrnAttr::nPrnDiagnose, 3},
        {"nPrnDiagnose", "-2", &clsPrnAttr::nPrnDiagnose, 0},
        {"nPrnDiagnose", nullptr, &clsPrnAttr::nPrnDiagnose, 1},
        {"nBWThickness", nullptr, &clsPrnAttr::nBWThickness, 1},
        {"nBWThickness", "9", &clsPrnAttr::nBWThickness, 2},
        {"nCTGDirection", "3x", &clsPrnAttr::nCTGDirection, 1},
        {"nFitTrendForOnePage", "-1", &clsPrnAttr::nFitTrendForOnePage, -1},
    };
    // Stored values stay from row to row, so a row for a missing key must delete what earlier rows
    // left there.
    for (const auto& c : cases) {
        if (c.stored != nullptr)
            Store(c.key, c.stored);
        else
            mdlFunLib::MyDeleteSetting("Calvora", "PrnAttr", c.key);
        const clsPrnAttr a;
        EXPECT_EQ(a.*c.member, c.want) << c.key << " " << (c.stored ? c.stored : "(missing)");
    }
}

// The body font size is kept as stored and used only in Simplified Chinese.
TEST_F(PrintSettings, FontSizeByLanguage) {
    Store("nPrnFontSize", "12");
    clsPrnAttr a;
    app.nLangID = 2052;
    EXPECT_EQ(a.PrnFontSize(), 12);
    // The same object now answers 9 instead of 12: the language is looked up at each call, not at
    // load.
    app.nLangID = 1033;
    EXPECT_EQ(a.PrnFontSize(), 9);
    // Saving writes the size in effect for the current language, so the 12 in storage is replaced.
    a.SaveAttr();
    EXPECT_EQ(Stored("nPrnFontSize"), "9");
    Store("nPrnFontSize", "20");
    app.nLangID = 2052;
    EXPECT_EQ(clsPrnAttr().PrnFontSize(), 12);
}

TEST_F(PrintSettings, FactoryValuesAsWritten) {
    // Differs from the factory value 0, so the checks can tell whether DefaultAttr or SaveAttr did
    // the writing.
    Store("nContents", "1");
    Store("sPageFoot", "Ward 3, St. Mary");
    Store("sPrinterName", "Ward Printer");
    clsPrnAttr a;
    EXPECT_EQ(a.sPageFoot, "Ward 3, St. Mary");
    a.DefaultAttr();
    EXPECT_EQ(Stored("nContents"), "1");  // nothing written yet
    a.SaveAttr();
    const char* keys[] = {"nCTGDirection", "nCTGWidthPerSect", "nContents", "nRange",
                          "nBWThickness",  "nPrnFontSize",     "nPrnColor", "nFitTrendForOnePage",
                          "nPrnDiagnose",  "nPrnCTGExpInfo",   "sPageFoot"};
    // Paired with keys by position; the loop counts by keys, so both arrays must grow together.
    const char* want[] = {"0", "20", "0", "0", "1", "9", "0", "0", "1", "0", ""};
    for (size_t i = 0; i < std::size(keys); ++i) EXPECT_EQ(Stored(keys[i]), want[i]) << keys[i];
    EXPECT_EQ(Stored("sPrinterName"), "Ward Printer");  // not the settings object's key
}

}  // namespace
