// The display settings: colour styles, user colours of style 4, the screen-split mode and the
// screen width dialogs centre on.
#include <gtest/gtest.h>

#include "Viewer/framework/Screen.h"
#include "Viewer/framework/clsGUIAttr.h"
#include "common/funlib/Settings.h"
#include "tests/support/TestEnv.h"

namespace {

// Drives clsGUIAttr from both ends: stored texts go into the GUIAttr section, an object is built
// from them, and its fields and the store are compared with what should follow. Construction reads
// the settings and also derives the split mode and ScreenWidth from the pixel width, so each test
// must set the store and the screen before it builds the object. The setters change a live object
// at once, while SaveAttr is what puts colours and style into the store. The fixture shares one
// store and one screen width between the test body and the helpers.
const QString kApp = QStringLiteral("Calvora");

// Red sits in the lowest byte and blue in the third, so Rgb(255, 192, 80) is 255 + 49152 + 5242880
// = 5292287.
constexpr int32_t Rgb(int r, int g, int b) {
    return r + 256 * g + 65536 * b;
}

class GUIAttrTest : public ::testing::Test {
protected:
    // The width outlives the fixture object, so TearDown sets it back to 0 for the tests that
    // follow.
    void SetUp() override { screen::SetWidthPixels(1920); }
    void TearDown() override { screen::SetWidthPixels(0); }
    static void Store(const QString& key, const QString& value) {
        mdlFunLib::MySaveSetting(kApp, QStringLiteral("GUIAttr"), key, value);
    }
    // The default text tells a key that was not written from one that holds an empty text.
    [[nodiscard]] static QString Stored(const QString& key) {
        return mdlFunLib::MyGetSetting(kApp, QStringLiteral("GUIAttr"), key, "<missing>");
    }
    // The order matters to callers: index 0 is nBackColor, which a later test reads as style1[0].
    static std::vector<int32_t> Colours(const clsGUIAttr& g) {
        return {g.nBackColor,  g.nNumAreaBackColor, g.nThinGridCol, g.nBoldGridCol, g.nScaleTextCol,
                g.nFHRSafeCol, g.nTimeTextCol,      g.nFHR1Col,     g.nFHR2Col,     g.nUACol,
                g.nAFMCol,     g.nMECGCol,          g.nSpO2Col,     g.nNIBPCol,     g.nRRCol,
                g.nTempCol};
    }

    testsupport::TestEnv env;
};

TEST_F(GUIAttrTest, BuiltInStylesPackRedGreenBlue) {
    clsGUIAttr g;
    EXPECT_EQ(g.ColorStyle(), 1);  // the default
    EXPECT_EQ(g.nThinGridCol, Rgb(96, 192, 96));
    g.SetColorStyle(0);
    EXPECT_EQ(g.nThinGridCol, Rgb(255, 192, 80));
    EXPECT_EQ(g.nSpO2Col, Rgb(192, 128, 0));
    g.SetColorStyle(2);
    EXPECT_EQ(g.nBackColor, Rgb(0, 0, 192));
    EXPECT_EQ(g.nScaleTextCol, Rgb(0, 255, 255));
    g.SetColorStyle(3);
    EXPECT_EQ(g.nBackColor, 0);
    EXPECT_EQ(g.nTempCol, Rgb(255, 192, 64));
    EXPECT_EQ(g.nMECGCol, Rgb(128, 255, 0));
}

TEST_F(GUIAttrTest, StyleFourWithoutSavedColoursIsBlack) {
    Store("nColorStyle", "9");  // clamped to 4
    const clsGUIAttr g;
    EXPECT_EQ(g.ColorStyle(), 4);
    // Style 4 takes its sixteen colours from the store, and with none saved each one loads as 0.
    EXPECT_EQ(Colours(g), std::vector<int32_t>(16, 0));
}

TEST_F(GUIAttrTest, StyleFourReadsTheColoursSavedLast) {
    clsGUIAttr g;
    g.SetColorStyle(1);
    g.SaveAttr();
    const auto style1 = Colours(g);
    // Style 3 changes the object in memory but is not saved, so the switch to style 4 must bring
    // back the colours of style 1.
    g.SetColorStyle(3);
    g.SetColorStyle(4);
    EXPECT_EQ(Colours(g), style1);

    // A single user colour changed and saved comes back with style 4.
    g.nFHR1Col = Rgb(1, 2, 3);
    g.SaveAttr();
    Store("nColorStyle", "4");
    const clsGUIAttr again;
    EXPECT_EQ(again.nFHR1Col, Rgb(1, 2, 3));
    // The background was not edited, so it still has the value of style 1 after both saves.
    EXPECT_EQ(again.nBackColor, style1[0]);
}

struct SplitCase {
    int32_t nPixels;
    const char* stored;
    int32_t nMode;
    const char* screenWidthKey;
    int32_t nScreenWidth;
};

class ScreenSplitTest : public GUIAttrTest, public ::testing::WithParamInterface<SplitCase> {};

TEST_P(ScreenSplitTest, FallsBackOnNarrowScreensAndWritesTheWidth) {
    const SplitCase& c = GetParam();
    // The width has to be in place before the object is built, because the constructor settles
    // mode and width.
    screen::SetWidthPixels(c.nPixels);
    Store("nScreenSplit", c.stored);
    const clsGUIAttr g;
    EXPECT_EQ(g.ScreenSplit(), c.nMode);
    EXPECT_EQ(Stored("ScreenWidth"), c.screenWidthKey);
    EXPECT_EQ(g.ScreenWidth(), c.nScreenWidth);
}

// Each pixel counts 15 units. Mode 3 halves the width: 2560 / 2 * 15 = 19200. Below 2048 pixels
// mode 3 falls back to 0 and the full width counts: 2047 * 15 = 30705. Mode 1 keeps the full width
// too, 1280 * 15 = 19200.
INSTANTIATE_TEST_SUITE_P(
    Screens, ScreenSplitTest,
    ::testing::Values(SplitCase{1920, "3", 0, "28800", 28800}, SplitCase{2560, "3", 3, "19200", 19200},
                      SplitCase{2048, "3", 3, "15360", 15360}, SplitCase{2047, "3", 0, "30705", 30705},
                      SplitCase{1280, "1", 1, "19200", 19200}, SplitCase{1280, "7", 0, "19200", 19200}));

TEST_F(GUIAttrTest, AnySplitModeSwitchesTheCloseButtonOff) {
    Store("nCloseWinEn", "-1");
    Store("nScreenSplit", "0");
    EXPECT_EQ(clsGUIAttr().nCloseWinEn, -1);
    for (const char* mode : {"1", "2"}) {
        // The stored -1 stays in place; the split mode overrides it while the object loads, so a
        // fresh object is built for each mode.
        Store("nScreenSplit", mode);
        EXPECT_EQ(clsGUIAttr().nCloseWinEn, 0) << mode;
    }
}

TEST_F(GUIAttrTest, DefaultAttrRestoresStyleOneAndWritesTheScreenWidth) {
    screen::SetWidthPixels(2560);
    clsGUIAttr g;
    g.SetColorStyle(3);
    g.SetScreenSplit(3);
    // SetScreenSplit writes the width at once, without SaveAttr.
    EXPECT_EQ(Stored("ScreenWidth"), "19200");
    g.nSmartShow = 0;
    g.DefaultAttr();
    EXPECT_EQ(g.ColorStyle(), 1);
    EXPECT_EQ(g.nThinGridCol, Rgb(96, 192, 96));
    EXPECT_EQ(g.nSmartShow, -1);
    EXPECT_EQ(g.ScreenSplit(), 0);
    // Leaving mode 3 doubles the width again: 2560 * 15 = 38400. This key is written although
    // DefaultAttr leaves the style unsaved.
    EXPECT_EQ(Stored("ScreenWidth"), "38400");
    EXPECT_EQ(Stored("nColorStyle"), "<missing>");
}

}  // namespace
