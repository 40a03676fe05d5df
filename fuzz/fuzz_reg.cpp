// The .reg files of factory and user defaults. What an import puts into the store, exported and
// imported again into an empty store, gives the same sections, keys and values.
#include <QFile>

#include "common/funlib/RegFile.h"
#include "common/funlib/Settings.h"
#include "fuzz/FuzzEnv.h"

namespace {

struct Value {
    QString section, key, value;
    bool operator==(const Value&) const = default;
};

std::vector<Value> Store(const QString& app) {
    std::vector<Value> out;
    for (const QString& s : mdlFunLib::MySettingSections(app))
        for (const QString& k : mdlFunLib::MySettingKeys(app, s))
            out.push_back({s, k, mdlFunLib::MyGetSetting(app, s, k, QString())});
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::Env& env = fuzz::Env::Get();
    const QString in = env.Write(QStringLiteral("in.reg"), data, size);
    const QString app = QStringLiteral("FuzzIn");
    QFile::remove(mdlFunLib::SettingsFile(app));
    if (mdlFunLib::ImportRegFile(in, app).bOK) {
        const std::vector<Value> imported = Store(app);
        const QString out = env.Dir() + QStringLiteral("/out.reg");
        FUZZ_CHECK(mdlFunLib::ExportRegFile(out, app).bOK);
        QFile::remove(mdlFunLib::SettingsFile(app));
        FUZZ_CHECK(mdlFunLib::ImportRegFile(out, app).bOK);
        FUZZ_CHECK(Store(app) == imported);
    }
    env.ClearLog();
    return 0;
}
