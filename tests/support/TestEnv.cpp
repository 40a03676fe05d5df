/*
 * Points the program under test at folders below one temporary root. It does so through state the
 * whole process shares: environment variables, the program folder and two ports. The constructor
 * sets these and the destructor undoes them, but it clears the ports and program folder instead of
 * returning to earlier values, so TestEnv objects must not overlap.
 */
#include "tests/support/TestEnv.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include "common/platform/Paths.h"

namespace testsupport {

int FakeMsgBox::MsgBoxEx(const QString& sPrompt, int nStyle, const QString& sTitle) {
    shown.push_back({sPrompt, nStyle, sTitle});
    if (answer != 0) return answer;
    // The low four bits select the button set: style 0x24 gives 4 and so answers 7, while 0x21
    // gives 1 and answers 1.
    return (nStyle & 0xF) == 4 ? 7 : 1;
}

namespace {

void CopyTree(const QString& from, const QString& to) {
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString src = it.next();
        // The part after from keeps its leading slash: /s/data/a/b.txt copied from /s/data lands
        // at to + /a/b.txt.
        const QString dst = to + src.mid(from.size());
        QDir().mkpath(QFileInfo(dst).path());
        QFile::copy(src, dst);
    }
}

// A variable that was not set before is not left set, even empty.
void Restore(const char* sName, const QByteArray& old) {
    if (old.isNull())
        qunsetenv(sName);
    else
        qputenv(sName, old);
}

}  // namespace

TestEnv::TestEnv(bool withData) {
    QDir().mkpath(ProgramDir());
    QDir().mkpath(ConfigDir());
    QDir().mkpath(DataDir());
    m_oldConfig = qgetenv("CALVORA_CONFIG_DIR");
    m_oldData = qgetenv("CALVORA_DATA_DIR");
    m_oldRuntime = qgetenv("CALVORA_RUNTIME_DIR");
    qputenv("CALVORA_CONFIG_DIR", ConfigDir().toLocal8Bit());
    qputenv("CALVORA_DATA_DIR", DataDir().toLocal8Bit());
    qputenv("CALVORA_RUNTIME_DIR", RuntimeDir().toLocal8Bit());
    platform::SetProgramFolder(ProgramDir());
    platform::SetMsgBoxPort(&msgBox);
    platform::SetAppPort(&app);
    if (withData) CopyTree(SourceDir() + QStringLiteral("/data"), ProgramDir());
}

TestEnv::~TestEnv() {
    // The ports hold addresses of members, which are destroyed right after this body, so they must
    // be cleared here.
    platform::SetMsgBoxPort(nullptr);
    platform::SetAppPort(nullptr);
    platform::SetProgramFolder(QString());
    Restore("CALVORA_CONFIG_DIR", m_oldConfig);
    Restore("CALVORA_DATA_DIR", m_oldData);
    Restore("CALVORA_RUNTIME_DIR", m_oldRuntime);
}

QString TestEnv::WriteProgramFile(const QString& name, const QByteArray& content) const {
    // The path comes back even when the file could not be opened or written.
    const QString path = ProgramDir() + u'/' + name;
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(content);
    return path;
}

QString SourceDir() {
    const QString env = qEnvironmentVariable("CALVORA_SOURCE_DIR");
    return env.isEmpty() ? QStringLiteral(CALVORA_SOURCE_DIR_DEFAULT) : env;
}

QString ProbePath() {
    const QString env = qEnvironmentVariable("CALVORA_PROBE");
    return env.isEmpty() ? QStringLiteral(CALVORA_BINARY_DIR_DEFAULT "/tests/probe") : env;
}

QString SharedDataDir() {
    return SourceDir() + QStringLiteral("/../shared/data");
}

QString BuiltProgramDir() {
    const QString env = qEnvironmentVariable("CALVORA_BUILT_PROGRAM_DIR");
    return env.isEmpty() ? QStringLiteral(CALVORA_BINARY_DIR_DEFAULT "/bin") : env;
}

}  // namespace testsupport
