/*
 * Creates, replaces and frees the global alarm settings, all driven by one table. Each row of
 * kSources ties a global pointer to its section in alarm.cfg and to its defaults and ranges.
 * LoadAlarmSetting builds an object per row, FreeAlarmSetting removes them, and
 * AlarmSettingGlobals gives other code the same pointers in table order.
 */
#include "Viewer/framework/AlarmSettings.h"

#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsAlarmSetting.h"
#include "common/platform/Paths.h"

namespace mdlDefine {

namespace {

// The rows are filled by position, so the order counts: {110, 60, 209} means a default of 110
// within 60 to 209.
struct Triple {
    int32_t def, min, max;
};

// A row holds the address of the global pointer, not the object, so loading and freeing can change
// what the global points to.
struct Source {
    clsAlarmSetting** global;
    const char* section;
    bool bLimits;  // physiological alarms have limits; technical ones read neither triple
    // In the rows with limits, the lower range starts and ends one below the upper range: for FHR
    // 60 to 209 against 61 to 210. Where all three numbers are equal, as in {2, 2, 2}, the range
    // holds a single value. Only FHR has a keep range, 0 to 300 with a default of 10.
    Triple lower, upper, level, keep;
};

// clang-format off
const Source kSources[] = {
    {&gAlarmSetting_FHR,            "FHR",            true,  {110, 60, 209}, {170, 61, 210}, {2, 2, 2}, {10, 0, 300}},
    {&gAlarmSetting_USCable,        "USCable",        false, {},             {},             {1, 1, 1}, {0, 0, 0}},
    {&gAlarmSetting_USQuality,      "USQuality",      false, {},             {},             {1, 1, 1}, {0, 0, 0}},
    {&gAlarmSetting_TOCOCable,      "TOCOCable",      false, {},             {},             {1, 1, 1}, {0, 0, 0}},
    {&gAlarmSetting_DECGCable,      "DECGCable",      false, {},             {},             {1, 1, 1}, {0, 0, 0}},
    {&gAlarmSetting_DECGLeadStatus, "DECGLeadStatus", false, {},             {},             {1, 1, 1}, {0, 0, 0}},
    {&gAlarmSetting_DECGQuality,    "DECGQuality",    false, {},             {},             {1, 1, 1}, {0, 0, 0}},
    {&gAlarmSetting_IUPCable,       "IUPCable",       false, {},             {},             {1, 1, 1}, {0, 0, 0}},
    {&gAlarmSetting_MHR,            "MHR",            true,  {50, 30, 239},  {120, 31, 240}, {2, 2, 2}, {0, 0, 0}},
    {&gAlarmSetting_MSpO2,          "MSpO2",          true,  {90, 0, 99},    {100, 1, 100},  {2, 2, 2}, {0, 0, 0}},
    {&gAlarmSetting_RR,             "RR",             true,  {8, 6, 59},     {30, 7, 60},    {2, 2, 2}, {0, 0, 0}},
    {&gAlarmSetting_Temp1,          "Temp1",          true,  {160, 80, 239}, {190, 81, 240}, {2, 2, 2}, {0, 0, 0}},
    {&gAlarmSetting_Temp2,          "Temp2",          true,  {160, 80, 239}, {190, 81, 240}, {2, 2, 2}, {0, 0, 0}},
    {&gAlarmSetting_MECGLeadStatus, "MECGLeadStatus", false, {},             {},             {1, 1, 1}, {0, 0, 0}},
    {&gAlarmSetting_SpO2Sensor,     "SpO2Sensor",     false, {},             {},             {1, 1, 1}, {0, 0, 0}},
    {&gAlarmSetting_TempSensor,     "TempSensor",     false, {},             {},             {1, 1, 1}, {0, 0, 0}},
    {&gAlarmSetting_SYS,            "SYS",            true,  {90, 50, 239},  {160, 51, 240}, {2, 2, 2}, {0, 0, 0}},
    {&gAlarmSetting_DIA,            "DIA",            true,  {50, 15, 179},  {90, 16, 180},  {2, 2, 2}, {0, 0, 0}},
    {&gAlarmSetting_MAP,            "MAP",            true,  {60, 25, 199},  {110, 26, 200}, {2, 2, 2}, {0, 0, 0}},
    {&gAlarmSetting_SOV,            "SOV",            false, {},             {},             {1, 1, 1}, {0, 0, 0}},
};
// clang-format on
static_assert(std::size(kSources) == 20);

}  // namespace

// Init comes first because it gives the object its file and section. Rows without limits skip
// InitLower and InitUpper, so their empty triples are never passed on.
void LoadAlarmSetting() {
    const QString file = platform::JoinPath(platform::ProgramFolder(), QStringLiteral("alarm.cfg"));
    for (const Source& s : kSources) {
        auto* a = new clsAlarmSetting();
        a->Init(file, QString::fromLatin1(s.section));
        a->InitEnabled(-1);
        if (s.bLimits) {
            a->InitLower(s.lower.def, s.lower.min, s.lower.max);
            a->InitUpper(s.upper.def, s.upper.min, s.upper.max);
        }
        a->InitLevel(s.level.def, s.level.min, s.level.max);
        a->InitKeep(s.keep.def, s.keep.min, s.keep.max);
        // The new object is complete before the old one goes. A pointer copied from the global
        // before a reload dangles afterwards, so users should go through the global each time. On
        // the first load the global must be null, which delete accepts.
        delete *s.global;  // a second load replaces the first
        *s.global = a;
    }
}

// Setting each global to null allows a second call, or a later load, without deleting an object
// twice.
void FreeAlarmSetting() {
    for (const Source& s : kSources) {
        delete *s.global;
        *s.global = nullptr;
    }
}

// Built from the table on the first call and then kept. Since the entries are addresses of the
// globals, the array stays valid across a reload, but an entry leads to a null pointer before the
// first load and after FreeAlarmSetting. Index i matches row i of kSources, so reordering the
// table also changes the order callers see.
const std::array<clsAlarmSetting**, 20>& AlarmSettingGlobals() {
    static const std::array<clsAlarmSetting**, 20> globals = [] {
        std::array<clsAlarmSetting**, 20> a{};
        for (size_t i = 0; i < a.size(); ++i) a[i] = kSources[i].global;
        return a;
    }();
    return globals;
}

}  // namespace mdlDefine
