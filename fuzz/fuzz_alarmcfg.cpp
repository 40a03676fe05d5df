// The alarm-settings file alarm.cfg: the twenty settings are built from any file and released.
#include "Viewer/framework/AlarmSettings.h"
#include "Viewer/framework/clsAlarmSetting.h"
#include "fuzz/FuzzEnv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::Env& env = fuzz::Env::Get();
    env.Write(QStringLiteral("prog/alarm.cfg"), data, size);
    mdlDefine::LoadAlarmSetting();
    for (clsAlarmSetting** s : mdlDefine::AlarmSettingGlobals()) FUZZ_CHECK(s && *s);
    mdlDefine::FreeAlarmSetting();
    return 0;
}
