/*
 * Builds the one environment a fuzz run works in: a temporary folder tree, variables that point
 * into it, a silent message box and default constants. The first Env::Get() sets all this up, so
 * it has to come before code that relies on those folders. Fail ends the process with abort, which
 * libFuzzer reports as a crash.
 */
#include "fuzz/FuzzEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

#include "common/funlib/ErrorLog.h"
#include "common/mdlDefine.h"
#include "common/platform/Paths.h"
#include "common/platform/Ports.h"

namespace fuzz {

namespace {

// Answers every box at once (OK, or No for a question) without showing anything.
class QuietMsgBox final : public platform::MsgBoxPort {
public:
    int MsgBoxEx(const QString& /*sPrompt*/, int nStyle, const QString& /*sTitle*/) override {
        // The mask keeps the button set and drops the icon bits: style 36 becomes 4, Yes/No, and
        // is answered 7; style 0 is answered 1.
        return (nStyle & 7) == 4 ? 7 : 1;
    }
};

}  // namespace

Env& Env::Get() {
    static Env env;
    return env;
}

Env::Env() {
    const QString base =
        QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    // Static because QTemporaryDir deletes its folder when destroyed, and the folder must outlast
    // this constructor.
    static QTemporaryDir root(base + QStringLiteral("/calvora-fuzz-XXXXXX"));
    m_dir = root.path();
    for (const char* sub : {"prog", "config", "data"}) QDir(m_dir).mkpath(QString::fromLatin1(sub));
    qputenv("CALVORA_CONFIG_DIR", (m_dir + QStringLiteral("/config")).toLocal8Bit());
    qputenv("CALVORA_DATA_DIR", (m_dir + QStringLiteral("/data")).toLocal8Bit());
    platform::SetProgramFolder(m_dir + QStringLiteral("/prog"));
    static QuietMsgBox box;
    platform::SetMsgBoxPort(&box);
    // The constants at their defaults (no const.cfg in the program folder) and a sized text table.
    mdlDefine::LoadConst();
}

QString Env::Write(const QString& name, const QByteArray& bytes) const {
    const QString path = m_dir + u'/' + name;
    QFile f(path);
    // Truncating keeps the tail of a longer earlier input out of the file.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        Fail("cannot write the input file", __FILE__, __LINE__);
    return path;
}

QString Env::Write(const QString& name, const uint8_t* data, size_t size) const {
    return Write(name, Bytes(data, size));
}

void Env::ClearLog() const {
    QFile::remove(mdlFunLib::ErrorLogFile());
}

void Env::NeedApp() const {
    if (QCoreApplication::instance()) return;
    // QCoreApplication holds on to argc and argv by reference, so they must live as long as it
    // does.
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

QByteArray Bytes(const uint8_t* data, size_t size) {
    return QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

void Fail(const char* what, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: property does not hold: %s\n", file, line, what);
    std::abort();
}

}  // namespace fuzz
