// The partogram file (.ptg). A file that loads is saved and loaded again: the same entries, and the
// same bytes when saved once more.
#include "Viewer/recording/clsPTG.h"
#include "fuzz/FuzzEnv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::Env& env = fuzz::Env::Get();
    cltPTG first;
    first.sFileName = env.Write(QStringLiteral("in.ptg"), data, size);
    if (first.LoadFile() && first.Count() > 0) {
        first.sFileName = env.Dir() + QStringLiteral("/out.ptg");
        FUZZ_CHECK(first.SaveFile());
        cltPTG second;
        second.sFileName = first.sFileName;
        FUZZ_CHECK(second.LoadFile());
        FUZZ_CHECK(second.Count() == first.Count());
        FUZZ_CHECK(second.Encode() == first.Encode());
    }
    env.ClearLog();
    return 0;
}
