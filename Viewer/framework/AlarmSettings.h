#pragma once
// Builds and releases the twenty alarm settings (gAlarmSetting_FHR ... gAlarmSetting_SOV) from
// alarm.cfg in the program folder, with built-in defaults for every missing key.
#include <array>

class clsAlarmSetting;

namespace mdlDefine {

// Run once right after the constants are read, before any other global object exists.
void LoadAlarmSetting();
// Deletes the twenty settings in creation order and sets them back to null.
void FreeAlarmSetting();

// The twenty globals in creation order.
[[nodiscard]] const std::array<clsAlarmSetting**, 20>& AlarmSettingGlobals();

}  // namespace mdlDefine
