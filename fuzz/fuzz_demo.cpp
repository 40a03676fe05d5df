// The demo waveform files of the folder demo: each of the seven files is the input, and the waveforms
// are then played round their loops from any position.
#include <QDir>
#include <array>

#include "Viewer/framework/mdlDemo.h"
#include "fuzz/FuzzEnv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::Env& env = fuzz::Env::Get();
    QDir().mkpath(env.Dir() + QStringLiteral("/prog/demo"));
    for (const char* name : {"FHR1Demo.dat", "FHR2Demo.dat", "UADemo.dat", "AFMDemo.dat", "ECGDemo.dat",
                             "RespDemo.dat", "PlethDemo.dat"})
        env.Write(QStringLiteral("prog/demo/") + QLatin1String(name), data, size);
    mdlDemo::LoadDemoData();
    // A file's start fills the buffer, the rest of a short file's buffer is zero.
    for (size_t i = 0; size > 0 && i < mdlDemo::PlethDemo.size(); ++i)
        FUZZ_CHECK(mdlDemo::PlethDemo[i] == (i < size ? data[i] : 0));
    std::array<uint8_t, 4096> buf{};
    int32_t pos = size > 0 ? static_cast<int32_t>(data[0]) * 17 - 100 : 0;
    for (int i = 0; i < 3; ++i) {
        mdlDemo::GetDemoECG(buf, pos);
        mdlDemo::GetDemoResp(buf, pos);
        mdlDemo::GetDemoPleth(buf, pos);
    }
    env.ClearLog();
    return 0;
}
