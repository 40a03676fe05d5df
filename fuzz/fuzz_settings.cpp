// A settings file as someone else left it (another program, a hand edit). Every value the ini class
// lists reads, and a text the store then writes into that file reads back exactly, whatever else the
// file held: the store's reader of the file's bytes agrees with its writer.
#include <QFile>

#include "common/funlib/Settings.h"
#include "fuzz/FuzzEnv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::Env& env = fuzz::Env::Get();
    const QString app = QStringLiteral("FuzzIn");
    const QByteArray bytes = fuzz::Bytes(data, size);
    {
        QFile f(mdlFunLib::SettingsFile(app));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) return 0;
    }
    for (const QString& s : mdlFunLib::MySettingSections(app))
        for (const QString& k : mdlFunLib::MySettingKeys(app, s))
            (void)mdlFunLib::MyGetSetting(app, s, k, QString());
    // The text: the input's last bytes, whatever characters they make.
    const QString text = QString::fromUtf8(bytes.right(40));
    mdlFunLib::MySaveSetting(app, QStringLiteral("FuzzSection"), QStringLiteral("sFuzz"), text);
    FUZZ_CHECK(mdlFunLib::MyGetSetting(app, QStringLiteral("FuzzSection"), QStringLiteral("sFuzz"),
                                       QString()) == text);
    FUZZ_CHECK(mdlFunLib::MyGetSetting(app, QStringLiteral("fuzzsection"), QStringLiteral("SFUZZ"),
                                       QString()) == text);
    env.ClearLog();
    return 0;
}
