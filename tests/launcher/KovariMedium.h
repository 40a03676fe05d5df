#pragma once
// An installation medium in a temporary folder: the three setup folders, their setup programs and
// the language list, written as real files.
#include <QDir>
#include <QFile>
#include <QString>

#include "launcher/KovariLogic.h"
#include "tests/support/TestEnv.h"

namespace kovaritest {

class Medium {
public:
    Medium() {
        for (const kovari::SetupButton& b : kovari::kSetupButtons) QDir().mkpath(Folder(b.sFolder));
    }
    [[nodiscard]] QString Base() const { return env.Root() + QStringLiteral("/medium"); }
    [[nodiscard]] QString Folder(const char* sFolder) const { return Base() + u'/' + QLatin1String(sFolder); }
    // Writes a file below the base folder; bExecutable makes it a program.
    QString Write(const QString& sPath, const QByteArray& content, bool bExecutable = false) const {
        const QString path = Base() + u'/' + sPath;
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) return QString();
        f.write(content);
        f.close();
        if (bExecutable) f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ReadOwner);
        return path;
    }
    QString LangFile(const QByteArray& content) const {
        return Write(QStringLiteral("Calvora/Lang.txt"), content);
    }

    testsupport::TestEnv env;
};

}  // namespace kovaritest
