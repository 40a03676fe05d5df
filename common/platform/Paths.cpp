/*
 * Resolves the program, settings and data folders and translates drive-letter paths into the data
 * root. An explicit override or environment variable wins over the location Qt reports. The
 * environment is read on each call, while the program folder and name overrides live in globals
 * here.
 */
#include "common/platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace platform {

namespace {
QString g_programFolder;
QString g_exeName;
}  // namespace

// Always absolute: a program started from the folder, with the folder as its working directory,
// would otherwise resolve a relative path a second time inside it.
QString ProgramFolder() {
    if (!g_programFolder.isEmpty()) return g_programFolder;
    const QString env = qEnvironmentVariable("CALVORA_PROGRAM_DIR");
    if (!env.isEmpty()) return QDir(env).absolutePath();
    // Qt knows the executable's folder only once the application object exists; before that the
    // working directory stands in.
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

void SetProgramFolder(const QString& dir) {
    // Made absolute now, so a later change of working directory does not move it.
    g_programFolder = dir.isEmpty() ? QString() : QDir(dir).absolutePath();
}

QString ExeName() {
    if (!g_exeName.isEmpty()) return g_exeName;
    if (QCoreApplication::instance()) {
        const QString base = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        // Cuts at the first dot, so "vade.1.exe" gives "vade".
        return base.section(u'.', 0, 0);
    }
    return QStringLiteral("Calvora");
}

void SetExeName(const QString& name) {
    g_exeName = name;
}

QString ConfigFolder() {
    const QString env = qEnvironmentVariable("CALVORA_CONFIG_DIR");
    if (!env.isEmpty()) return env;
    return JoinPath(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
                    QStringLiteral("Calvora"));
}

QString DataRoot() {
    const QString env = qEnvironmentVariable("CALVORA_DATA_DIR");
    if (!env.isEmpty()) return env;
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return JoinPath(base, QStringLiteral("Calvora"));
}

QString MapWindowsPath(const QString& path) {
    // The slash after the colon is optional, so "d:fmfiles" maps like "d:\fmfiles". The drive
    // letter itself is dropped, so the same folder on C: and D: lands in one place.
    static const QRegularExpression drive(QStringLiteral(R"(^[A-Za-z]:[\\/]?)"));
    QString p = path;
    const auto m = drive.match(p);
    if (m.hasMatch()) {
        p = p.mid(m.capturedLength());
        p.replace(u'\\', u'/');
        return JoinPath(DataRoot(), p);
    }
    p.replace(u'\\', u'/');
    return p;
}

QString FolderSettingText(const QString& sStored, const QString& sShown) {
    // Trailing slashes do not count as a difference, but a lone "/" is kept so the root does not
    // become empty.
    const auto bare = [](QString s) {
        while (s.size() > 1 && s.endsWith(u'/')) s.chop(1);
        return s;
    };
    return bare(sShown) == bare(MapWindowsPath(sStored)) ? sStored : sShown;
}

QString JoinPath(const QString& dir, const QString& name) {
    if (dir.isEmpty()) return name;
    if (name.isEmpty()) return dir;
    const bool a = dir.endsWith(u'/');
    const bool b = name.startsWith(u'/');
    // Both sides bring a slash, so one is dropped: "a/" and "/b" give "a/b".
    if (a && b) return dir + name.mid(1);
    if (a || b) return dir + name;
    return dir + u'/' + name;
}

}  // namespace platform
