#pragma once
// Runs the built probe as a script would and keeps what it printed.
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include "tests/support/TestEnv.h"

namespace testsupport {

struct ProbeRun {
    int exitCode = -1;
    QByteArray out, err;
    [[nodiscard]] QJsonObject Json() const { return QJsonDocument::fromJson(out).object(); }
};

// With a program folder, the error-log entries of whatever the probe refuses go there instead of
// beside the probe.
inline ProbeRun RunProbe(const QStringList& args, const QString& programDir = QString()) {
    QProcess p;
    if (!programDir.isEmpty()) {
        QProcessEnvironment pe = QProcessEnvironment::systemEnvironment();
        pe.insert(QStringLiteral("CALVORA_PROGRAM_DIR"), programDir);
        p.setProcessEnvironment(pe);
    }
    p.start(ProbePath(), args);
    p.waitForFinished(60000);
    return {p.exitCode(), p.readAllStandardOutput().trimmed(), p.readAllStandardError()};
}

}  // namespace testsupport
