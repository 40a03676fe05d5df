#pragma once
// A benchmark's own program folder, settings and data root under a temporary folder, with a db.cfg
// that names the embedded database file.
#include <QDir>
#include <QFile>
#include <QString>

#include "common/platform/Paths.h"

namespace bench {

inline void UseEmbeddedDatabaseWorld(const QString& root) {
    QDir(root).mkpath("prog");
    qputenv("CALVORA_CONFIG_DIR", (root + "/config").toLocal8Bit());
    qputenv("CALVORA_DATA_DIR", (root + "/data").toLocal8Bit());
    platform::SetProgramFolder(root + "/prog");
    QFile cfg(root + "/prog/db.cfg");
    (void)cfg.open(QIODevice::WriteOnly);
    cfg.write("[Access]\nInit=Provider=QSQLITE;Data Source=exam.sqlite\n");
}

}  // namespace bench
