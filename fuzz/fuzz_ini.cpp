// The private-profile ini files (const.cfg, alarm.cfg, dev<n>.cfg, db.cfg, the branding file). A value
// written is read back as written, and writing it leaves a value elsewhere in a code-page file as it
// was.
#include "common/funlib/Ini.h"
#include "fuzz/FuzzEnv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::Env& env = fuzz::Env::Get();
    const QString file = env.Write(QStringLiteral("in.cfg"), data, size);
    const QString fm = QStringLiteral("FM"), key = QStringLiteral("conMaxFHR"),
                  def = QStringLiteral("<none>");
    const QString before = mdlFunLib::ReadIni(file, fm, key, def);
    FUZZ_CHECK(before.size() <= 255);
    const QString value = QStringLiteral("fuzz 1");
    FUZZ_CHECK(mdlFunLib::WriteIni(file, QStringLiteral("Fuzz"), QStringLiteral("Key"), value));
    FUZZ_CHECK(mdlFunLib::ReadIni(file, QStringLiteral("fuzz"), QStringLiteral("KEY"), def) == value);
    const bool unicode =
        size >= 2 && ((data[0] == 0xFF && data[1] == 0xFE) || (data[0] == 0xEF && data[1] == 0xBB));
    if (!unicode) FUZZ_CHECK(mdlFunLib::ReadIni(file, fm, key, def) == before);
    return 0;
}
