// The constants file const.cfg (and the monitor names of DevName.cfg, read by the same call): every
// constant that sizes a buffer or divides stays usable whatever the file says.
#include "common/mdlDefine.h"
#include "fuzz/FuzzEnv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::Env& env = fuzz::Env::Get();
    env.Write(QStringLiteral("prog/const.cfg"), data, size);
    env.Write(QStringLiteral("prog/DevName.cfg"), data, size);
    mdlDefine::LoadConst();
    FUZZ_CHECK(conCTGDotPerSecond >= 1 && conMaxCTGDot >= 1 && conMaxCTGDot <= 10 * 7 * 86400);
    FUZZ_CHECK(conCTGDotPerHour == conCTGDotPerSecond * 3600);
    FUZZ_CHECK(gLangStr.size() >= 1000 && conAutoSaveTimer >= 1 && conMaxFrameLen >= 5);
    return 0;
}
