#pragma once
// Small file helpers of the recording-file tests: write bytes, read a file back, read the error log.
#include <QByteArray>
#include <QFile>
#include <QString>

#include "common/funlib/ErrorLog.h"

namespace recordingtest {

inline bool WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The file's bytes, or "<missing>" when it cannot be read.
inline QByteArray Content(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

inline QString ErrorLogText() {
    QFile f(mdlFunLib::ErrorLogFile());
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

}  // namespace recordingtest
