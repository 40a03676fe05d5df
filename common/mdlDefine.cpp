/*
 * Turns the single list CALVORA_CONSTANTS into variables, table rows and reading statements by
 * expanding it with different macros, so a constant added to the list appears in all three.
 * LoadConst overwrites the defaults from the settings file, passes the numbers through Clamped,
 * then computes the derived products and sizes the language table. Text lookups go through
 * TableText and give an empty text until that table has been sized and filled.
 */
#include "common/mdlDefine.h"

#include "common/funlib/Ini.h"
#include "common/funlib/Values.h"
#include "common/platform/Paths.h"
#include "common/vb/Convert.h"

#define CALVORA_DEFINE_INT(section, name, def) int32_t name = def;
#define CALVORA_DEFINE_TEXT(section, name, def) QString name = QStringLiteral(def);
CALVORA_CONSTANTS(CALVORA_DEFINE_INT, CALVORA_DEFINE_TEXT)
#undef CALVORA_DEFINE_INT
#undef CALVORA_DEFINE_TEXT

int32_t conCTGDotPerMinute = 60;
// These starting values agree with the defaults of 1 dot per second and 86400 seconds, so they
// hold even before LoadConst runs.
int32_t conCTGDotPerHour = 3600;
int32_t conMaxCTGDot = 86400;

std::vector<QString> gLangStr;
std::array<QString, 256> gDevName;

namespace {

QString TableText(int n) {
    if (n < 0 || static_cast<size_t>(n) >= gLangStr.size()) return QString();
    return gLangStr[static_cast<size_t>(n)];
}

}  // namespace

QString LangStr(int n) {
    return TableText(n);
}

QString LangText(TextNo text) {
    return text.IsSet() ? TableText(text.Number()) : QString();
}

namespace mdlDefine {

namespace {

// A row is tied to its constant by address, so each target must be the global variable itself, not
// a copy.
struct Limit {
    const int32_t* target;
    int32_t lo, hi;
};

// Values that size buffers or divide must stay usable whatever the file says; everything else is
// taken as written. The defaults all lie inside these ranges.
const Limit kLimits[] = {
    {&conCTGDotPerSecond, 1, 10},      {&conMaxCTGTime, 60, 7 * 86400},  {&conMaxLoadStr, 1000, kMaxLangTable},
    {&conMaxWaveTime, 1, 600},         {&conMaxMVSCount, 1, 100000},     {&conMaxNIBPCount, 1, 100000},
    {&conMaxEventCount, 1, 100000},    {&conMaxAlarmCount, 1, 100000},   {&conMaxPartogramCount, 1, 1000},
    {&conMaxDeviceCount, 1, 255},      {&conMaxWinCount, 1, 64},         {&conMaxUserCount, 1, 10000},
    {&conAutoRememberCount, 1, 100},   {&conMaxReturnRec, 1, 100000},    {&conMaxStrLen, 1, 65535},
    {&conMaxWordLen, 1, 1000},         {&conAutoSaveTimer, 1, 3600},     {&conMaxFrameLen, 5, 65535},
    {&conECGRate, 1, 2000},            {&conRESPRate, 1, 2000},          {&conPlethRate, 1, 2000},
    {&conSplashDelay, 0, 65535},       {&conShutDownDelay, 0, 65535},    {&conHelpKeyDelay, 0, 65535},
    {&conFontSize, 1, 72},
};

// Finds the row by comparing addresses; a constant without one, such as conMaxFHR, comes back
// exactly as read.
int32_t Clamped(const int32_t* target, int32_t v) {
    for (const Limit& l : kLimits)
        if (l.target == target) return mdlFunLib::LimitVar(v, l.lo, l.hi);
    return v;
}

}  // namespace

const std::vector<ConstInfo>& ConstTable() {
    // Rows hold pointers, not values, so the table is built once and still shows what a later
    // LoadConst stores.
    static const std::vector<ConstInfo> table = {
#define CALVORA_ROW_INT(section, name, def) {#section, #name, &name, nullptr},
#define CALVORA_ROW_TEXT(section, name, def) {#section, #name, nullptr, &name},
        CALVORA_CONSTANTS(CALVORA_ROW_INT, CALVORA_ROW_TEXT)
#undef CALVORA_ROW_INT
#undef CALVORA_ROW_TEXT
    };
    return table;
}

void LoadConst() {
    const QString file = platform::JoinPath(platform::ProgramFolder(), QStringLiteral("const.cfg"));
// The default goes in as text and takes the same conversion and limits as a value from the file.
#define CALVORA_READ_INT(section, name, def)                                                                \
    name = Clamped(&name, vb::ValLong(mdlFunLib::ReadIni(file, QStringLiteral(#section), QStringLiteral(#name), \
                                                         QString::number(def))));
    // Texts are kept as written, trimmed; the passwords too, so that "0123" or "a1b2" stay what they are.
#define CALVORA_READ_TEXT(section, name, def) \
    name = mdlFunLib::ReadIni(file, QStringLiteral(#section), QStringLiteral(#name), QStringLiteral(def));
    CALVORA_CONSTANTS(CALVORA_READ_INT, CALVORA_READ_TEXT)
#undef CALVORA_READ_INT
#undef CALVORA_READ_TEXT

    conCTGDotPerMinute = conCTGDotPerSecond * 60;
    conCTGDotPerHour = conCTGDotPerSecond * 3600;
    // Needs the limited inputs: at their upper bounds 10 * 604800 gives 6048000, which still fits
    // in 32 bits.
    conMaxCTGDot = conCTGDotPerSecond * conMaxCTGTime;

    // Drops all texts held before, so language texts must be loaded after this. The lower limit of
    // 1000 keeps the cast from seeing a negative size.
    gLangStr.assign(static_cast<size_t>(conMaxLoadStr), QString());

    const QString devFile = platform::JoinPath(platform::ProgramFolder(), QStringLiteral("DevName.cfg"));
    // The number is its own fallback: without a Dev7 entry, type 7 is named "7".
    for (int n = 0; n < 256; ++n)
        gDevName[static_cast<size_t>(n)] = mdlFunLib::ReadIni(devFile, QStringLiteral("DevName"),
                                                              QStringLiteral("Dev%1").arg(n), QString::number(n));
}

}  // namespace mdlDefine
