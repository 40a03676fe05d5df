#pragma once
// A link planted where a program writes, in a folder other accounts may write: a symbolic link to a
// file outside, a hard link to it, or a symbolic link to a name where nothing is. Changed() tells
// whether the outside file was written, had its mode changed, or was made.
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QString>

#include "tests/support/FileMode.h"

namespace testsupport {

enum class LinkKind { kSymbolic, kHard, kDangling };

inline const char* LinkKindName(LinkKind k) {
    return k == LinkKind::kSymbolic ? "symbolic" : k == LinkKind::kHard ? "hard" : "dangling";
}

struct PlantedLink {
    LinkKind kind = LinkKind::kSymbolic;
    QString at, target;
    QByteArray bytes;
    int mode = -1;

    // Whatever stands at `at` is removed; the target is made with bytes and mode 0644 (not for a
    // dangling link), then the link.
    static PlantedLink Plant(LinkKind kind, const QString& at, const QString& target,
                             const QByteArray& bytes = "outside, not the program's\n") {
        PlantedLink p{kind, at, target, bytes, 0644};
        ::unlink(QFile::encodeName(at).constData());
        ::unlink(QFile::encodeName(target).constData());
        if (kind != LinkKind::kDangling) {
            QFile f(target);
            if (f.open(QIODevice::WriteOnly)) f.write(bytes);
            f.close();
            ::chmod(QFile::encodeName(target).constData(), 0644);
        } else {
            p.mode = -1;
        }
        const QByteArray t = QFile::encodeName(target), a = QFile::encodeName(at);
        if (kind == LinkKind::kHard)
            (void)::link(t.constData(), a.constData());
        else
            (void)::symlink(t.constData(), a.constData());
        return p;
    }

    // Empty when the outside file is as it was (a dangling link's target still missing).
    [[nodiscard]] QString Changed() const {
        const QString what = QStringLiteral("%1 link at %2: ").arg(QLatin1String(LinkKindName(kind)), at);
        if (kind == LinkKind::kDangling)
            return FileMode(target) == -1 ? QString() : what + QStringLiteral("its target was made");
        if (FileMode(target) != mode) return what + QStringLiteral("the mode of its target changed");
        QFile f(target);
        if (!f.open(QIODevice::ReadOnly) || f.readAll() != bytes)
            return what + QStringLiteral("its target was written");
        return {};
    }
};

}  // namespace testsupport
