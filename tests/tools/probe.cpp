// probe: small checks from outside. Usage: probe [--progdir DIR] SUBCOMMAND ARGS...
#include "tests/tools/probe.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>

#include "common/Globals.h"
#include "common/clsAppEx.h"
#include "common/mdlDefine.h"
#include "common/platform/Paths.h"

namespace probe {

namespace {

struct Command {
    int nArgs;
    const char* usage;
    Handler fn;
    Options options;
};

std::map<QString, Command>& Commands() {
    static std::map<QString, Command> c;
    return c;
}

void PrintUsage() {
    std::fprintf(stderr, "usage: probe [--progdir DIR] SUBCOMMAND ARGS...\n");
    std::fprintf(stderr, "  DIR: the program folder (default $CALVORA_PROGRAM_DIR, else the build's)\n");
    for (const auto& [name, c] : Commands())
        std::fprintf(stderr, "  probe %s %s\n", qPrintable(name), c.usage);
}

}  // namespace

// The program's environment for one subcommand: the program folder (where the error log goes too),
// the constants, the application object with its settings and language table, and a private copy of
// the settings store for everything that does not work on the store itself.
class ProgramEnvironment {
public:
    ProgramEnvironment(const QString& sProgDir, bool bRealStore) {
        platform::SetExeName(QStringLiteral("Calvora"));
        if (!sProgDir.isEmpty()) {
            platform::SetProgramFolder(sProgDir);
        } else if (qEnvironmentVariableIsEmpty("CALVORA_PROGRAM_DIR")) {
            platform::SetProgramFolder(QStringLiteral(CALVORA_PROBE_PROGRAM_DIR));
        }
        m_sRealStore = platform::ConfigFolder();
        const QDir real(m_sRealStore);
        for (const QString& f : real.entryList({QStringLiteral("*.ini")}, QDir::Files))
            QFile::copy(real.filePath(f), m_copy.filePath(f));
        qputenv("CALVORA_CONFIG_DIR", m_copy.path().toLocal8Bit());

        mdlDefine::LoadConst();
        m_app = std::make_unique<clsAppEx>();
        gAppEx = m_app.get();
        m_app->LoadAttr();
        m_app->Language_Init();
        const QString lan =
            platform::JoinPath(platform::ProgramFolder(),
                               QStringLiteral("oeminfo/") + m_app->sLangName + QStringLiteral(".lan"));
        // A folder without language files (a bare test folder) runs without texts rather than not at all.
        if (QFileInfo(lan).isFile())
            m_app->Init(true, false);
        else
            platform::SetAppPort(m_app.get());
        if (bRealStore) qputenv("CALVORA_CONFIG_DIR", m_sRealStore.toLocal8Bit());
    }
    ~ProgramEnvironment() {
        gAppEx = nullptr;
        if (platform::GetAppPort() == m_app.get()) platform::SetAppPort(nullptr);
    }
    ProgramEnvironment(const ProgramEnvironment&) = delete;
    ProgramEnvironment& operator=(const ProgramEnvironment&) = delete;

private:
    QTemporaryDir m_copy;
    QString m_sRealStore;
    std::unique_ptr<clsAppEx> m_app;
};

Registrar::Registrar(const char* name, int nArgs, const char* usage, Handler fn, Options options) {
    Commands()[QString::fromLatin1(name)] = Command{nArgs, usage, std::move(fn), options};
}

QJsonValue Number(double v) {
    if (std::isfinite(v) && std::trunc(v) == v && std::fabs(v) < 9.0e15)
        return QJsonValue(static_cast<qint64>(v));
    return QJsonValue(v);
}

double ParseNumber(const QString& s) {
    bool ok = false;
    const double v = s.trimmed().toDouble(&ok);
    if (!ok) throw Error("not a number: " + s.toStdString());
    return v;
}

int32_t ParseInt32(const QString& s) {
    const double v = ParseNumber(s);
    if (std::trunc(v) != v || v < INT32_MIN || v > INT32_MAX)
        throw Error("not a whole 32-bit number: " + s.toStdString());
    return static_cast<int32_t>(v);
}

}  // namespace probe

namespace {

// The options of the subcommand named by the arguments (the defaults when there is none).
probe::Options OptionsOf(const QStringList& args) {
    const qsizetype at = args.size() >= 2 && args.first() == QLatin1String("--progdir") ? 2 : 0;
    if (at >= args.size()) return {};
    const auto it = probe::Commands().find(args[at]);
    return it == probe::Commands().end() ? probe::Options{} : it->second.options;
}

}  // namespace

int main(int argc, char* argv[]) {
    // Taken before the application object, which would take options of its own ("--style") away.
    QStringList args;
    for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    // Drawing needs fonts, which only a GUI application provides; headless unless told otherwise.
    const probe::Options opts = OptionsOf(args);
    const bool bGui = opts.bGui || opts.bWidgets;
    if (bGui && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::unique_ptr<QCoreApplication> app =
        opts.bWidgets ? std::make_unique<QApplication>(argc, argv)
        : bGui        ? std::make_unique<QGuiApplication>(argc, argv)
                      : std::make_unique<QCoreApplication>(argc, argv);
    if (args.isEmpty()) {
        probe::PrintUsage();
        return 2;
    }
    QString sProgDir;
    if (args.size() >= 2 && args.first() == QLatin1String("--progdir")) {
        args.removeFirst();
        sProgDir = args.takeFirst();
    }
    if (args.isEmpty()) {
        probe::PrintUsage();
        return 2;
    }
    const QString name = args.takeFirst();
    const auto it = probe::Commands().find(name);
    if (it == probe::Commands().end() || (it->second.nArgs >= 0 && args.size() != it->second.nArgs)) {
        probe::PrintUsage();
        return 2;
    }
    const probe::Options& opt = it->second.options;
    if (opt.nProgDirArg >= 0 && opt.nProgDirArg < args.size()) sProgDir = args[opt.nProgDirArg];
    const probe::ProgramEnvironment env(sProgDir, opt.bRealStore);
    try {
        const QJsonValue v = it->second.fn(args);
        QJsonDocument doc = v.isArray()    ? QJsonDocument(v.toArray())
                            : v.isObject() ? QJsonDocument(v.toObject())
                                           : QJsonDocument(QJsonArray{v});
        QByteArray out = doc.toJson(QJsonDocument::Compact);
        // A single value is printed bare, not as the one-element array it had to travel in.
        if (!v.isArray() && !v.isObject()) out = out.mid(1, out.size() - 2);
        std::fwrite(out.constData(), 1, static_cast<size_t>(out.size()), stdout);
        std::fputc('\n', stdout);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "probe %s: %s\n", qPrintable(name), e.what());
        return 2;
    }
}
