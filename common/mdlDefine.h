#pragma once
// Constants read once from const.cfg before anything else, the language string table and the
// monitor names. Process-wide; only LoadConst and the language loading change them.
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

// X(section, name, default) for numbers, T(section, name, default) for texts, in reading order.
#define CALVORA_CONSTANTS(X, T)                                                                         \
    X(FM, conSamPerSec, 500) X(FM, conMaxFHR, 240) X(FM, conMinFHR, 30) X(FM, conMaxJumpFHR, 32)        \
    X(FM, conMaxSafeFHR, 160) X(FM, conMinSafeFHR, 120) X(FM, conBPMPerCmUSA, 30)                       \
    X(FM, conBPMPerCmEurope, 20) X(FM, conMaxUA, 100) X(FM, conMinUA, 0) X(FM, conMaxAFM, 100)          \
    X(FM, conMinAFM, 0) X(FM, conSOVLimit, 2) X(FM, conSOVCount, 30)                                    \
    X(MOM, conMaxHR, 240) X(MOM, conMinHR, 30) X(MOM, conMaxSpO2, 100) X(MOM, conMinSpO2, 0)            \
    X(MOM, conMaxSYS, 240) X(MOM, conMinSYS, 50) X(MOM, conMaxDIA, 180) X(MOM, conMinDIA, 15)           \
    X(MOM, conMaxMAP, 200) X(MOM, conMinMAP, 25) X(MOM, conMaxRR, 60) X(MOM, conMinRR, 0)               \
    X(MOM, conMaxTemp, 240) X(MOM, conMinTemp, 10) X(MOM, conMaxECG, 254) X(MOM, conMinECG, 1)          \
    X(MOM, conBaseECG, 128) X(MOM, conMaxResp, 254) X(MOM, conMinResp, 0) X(MOM, conBaseResp, 0)       \
    X(MOM, conMaxPleth, 100) X(MOM, conMinPleth, 0) X(MOM, conBasePleth, 0) X(MOM, conNIBPLife, 3600)  \
    X(MOM, conECGRate, 125) X(MOM, conRESPRate, 60) X(MOM, conPlethRate, 60)                            \
    X(Trend, conMaxCTGTime, 86400) X(Trend, conCTGDotPerSecond, 1) X(Trend, conMaxWaveTime, 30)        \
    X(Trend, conMaxMVSCount, 1440) X(Trend, conMaxNIBPCount, 200) X(Trend, conMaxEventCount, 1024)     \
    X(Trend, conMaxAlarmCount, 240) X(Trend, conMaxPartogramCount, 20)                                  \
    X(System, conMaxDeviceCount, 32) X(System, conMaxWinCount, 8) X(System, conMaxLoadStr, 1000)       \
    X(System, conMaxUserCount, 100) X(System, conAutoRememberCount, 10) X(System, conMaxReturnRec, 100) \
    X(System, conMaxStrLen, 512) X(System, conMaxWordLen, 20) X(System, conAutoSaveTimer, 60)          \
    X(System, conMaxFrameLen, 10240) X(System, conSplashDelay, 8000) X(System, conShutDownDelay, 1000) \
    X(System, conHelpKeyDelay, 3000)                                                                    \
    X(Display, conMinMDIWidth, 900) X(Display, conMinMDIHeight, 600) X(Display, conMinMDIChildWidth, 200) \
    X(Display, conMinMDIChildHeight, 120) X(Display, conMinViewBedWidth, 900)                           \
    X(Display, conMinViewBedHeight, 450) T(Display, conFontName, "Tahoma") X(Display, conFontSize, 9)   \
    X(Print, conPaperLeftMarginmm, 5) X(Print, conPaperTopMarginmm, 5) X(Print, conPaperRightMarginmm, 5) \
    X(Print, conPaperBottomMarginmm, 5)                                                                 \
    T(Other, conVersion, "1.0") X(Other, conForUS, 0) T(Other, conSetupPassword, "6925")                \
    T(Other, conSpecialPassword, "6817") T(Other, conArchivePassword, "8361") T(Other, conWinHelpCaption, "Viewer Help")                     \
    T(Other, conDisabledChar, "\"'%_[]\\/:*?<>|")

#define CALVORA_DECLARE_INT(section, name, def) extern int32_t name;
#define CALVORA_DECLARE_TEXT(section, name, def) extern QString name;
CALVORA_CONSTANTS(CALVORA_DECLARE_INT, CALVORA_DECLARE_TEXT)
#undef CALVORA_DECLARE_INT
#undef CALVORA_DECLARE_TEXT

// Derived right after their inputs are read.
extern int32_t conCTGDotPerMinute;
extern int32_t conCTGDotPerHour;
extern int32_t conMaxCTGDot;

// The language string table indexed by text number: conMaxLoadStr entries, more when the language
// file holds higher numbers (up to kMaxLangTable).
inline constexpr int32_t kMaxLangTable = 100000;
extern std::vector<QString> gLangStr;
// The 256 monitor display names, indexed by the monitor type byte.
extern std::array<QString, 256> gDevName;

// Text n of the language table; empty for a number outside the table.
[[nodiscard]] QString LangStr(int n);

// A text number written in a table whose text is taken later (captions, list entries). Only a
// number written in the source makes one, so the checks of the language file, which read the
// written numbers, see every text a table asks for. The default is no text.
class TextNo {
public:
    constexpr TextNo() = default;
    consteval explicit TextNo(int n) : m_n(n) {
        // Not a constant expression, so a number that names no text does not compile.
        if (n <= 0) throw "a text number is positive";
    }
    [[nodiscard]] constexpr bool IsSet() const { return m_n != 0; }
    [[nodiscard]] constexpr int Number() const { return m_n; }

private:
    int m_n = 0;
};

// The text of a table's text number; empty for no text.
[[nodiscard]] QString LangText(TextNo text);

namespace mdlDefine {

// Reads const.cfg and DevName.cfg of the program folder, derives the products, sizes gLangStr.
void LoadConst();

// One constant as loaded, for listings and the probe.
struct ConstInfo {
    const char* section;
    const char* name;
    const int32_t* number;  // null for a text
    const QString* text;    // null for a number
};
[[nodiscard]] const std::vector<ConstInfo>& ConstTable();

}  // namespace mdlDefine
