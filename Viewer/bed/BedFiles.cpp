#include "Viewer/bed/BedFiles.h"

#include <sys/stat.h>

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include "common/Globals.h"
#include "common/clsAppEx.h"
#include "common/funlib/Files.h"
#include "common/funlib/FolderWalk.h"

namespace mdlBedFiles {

const QStringList& CompanionExtensions() {
    static const QStringList kExt{QStringLiteral(".trc"),  QStringLiteral(".mvs"),   QStringLiteral(".nbp"),
                                  QStringLiteral(".rpt1"), QStringLiteral(".rpt12"), QStringLiteral(".ptg"),
                                  QStringLiteral(".lock")};
    return kExt;
}

QString CompanionFile(const QString& sStem, const QString& sExt) {
    const QString sExact = sStem + sExt;
    // By the names' bytes: an archived exam's name may be no text, or hold a backslash, which Qt's
    // listings leave out or take for a pattern.
    if (mdlFunLib::EntryExists(sExact)) return sExact;
    const qsizetype nSlash = sStem.lastIndexOf(u'/');
    const QString sBase = sStem.mid(nSlash + 1);
    const QString sFolder = nSlash < 0    ? QStringLiteral(".")
                            : nSlash == 0 ? QStringLiteral("/")
                                          : sStem.left(nSlash);
    std::vector<mdlFunLib::FolderEntry> entries;
    if (!mdlFunLib::ListFolder(sFolder, entries)) return sExact;
    // Only the extension's case may differ: the stem names the bed's files exactly.
    const auto spelled = [&](const QString& ext) {
        QStringList found;
        for (const mdlFunLib::FolderEntry& e : entries) {
            const QString& name = e.sName;
            if ((e.IsFile() || e.IsLink()) && name.size() == sBase.size() + ext.size() &&
                name.startsWith(sBase) && name.mid(sBase.size()).compare(ext, Qt::CaseInsensitive) == 0)
                found << name.mid(sBase.size());
        }
        return found;
    };
    const QStringList own = spelled(sExt);
    if (own.isEmpty()) return sExact;
    QString sTaken = own.front();
    // Two traces whose names differ only there (a copy from media that keep no case beside the
    // file) are two recordings: a companion in another case than the trace the stem opens (".trc",
    // else the first by name) may be the other's, so only the one spelled in that trace's case is
    // taken.
    if (const QStringList traces = spelled(QStringLiteral(".trc")); traces.size() > 1) {
        const QString trace =
            traces.contains(QStringLiteral(".trc")) ? QStringLiteral(".trc") : traces.front();
        const QString sWanted = trace == trace.toLower()   ? sExt.toLower()
                                : trace == trace.toUpper() ? sExt.toUpper()
                                                           : QString();
        sTaken = own.contains(sWanted) ? sWanted : QString();
    }
    if (sTaken.isEmpty()) return sExact;
    return nSlash < 0 ? sBase + sTaken : sStem.left(nSlash + 1) + sBase + sTaken;
}

QString SpelledFile(const QString& sStem, const QString& sExt, const QString& sTraceExt) {
    if (sTraceExt.isEmpty()) return CompanionFile(sStem, sExt);
    // Letter by letter in the case of the trace's extension at that place; past its end, as its last.
    QString ext = sExt;
    for (qsizetype i = 0; i < ext.size(); ++i) {
        const QChar c = sTraceExt.at(std::min(i, sTraceExt.size() - 1));
        ext[i] = c.isUpper() ? ext.at(i).toUpper() : ext.at(i).toLower();
    }
    return sStem + ext;
}

bool IsFileNameControl(QChar c) {
    const char16_t u = c.unicode();
    const bool bBidi = u == 0x061C || u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E) ||
                       (u >= 0x2066 && u <= 0x2069);
    return bBidi || c.category() == QChar::Other_Control;
}

QString SafeFilePart(const QString& s) {
    QString out;
    out.reserve(s.size());
    for (const QChar c : s) {
        if (c == u'/' || c == u'\\' || IsFileNameControl(c)) continue;
        out += c;
    }
    while (out.contains(QStringLiteral(".."))) out.remove(QStringLiteral(".."));
    return out;
}

QString ComputerName() {
    if (gAppEx != nullptr && !gAppEx->sComputerName.isEmpty()) return gAppEx->sComputerName;
    return QSysInfo::machineHostName().trimmed().toLower();
}

bool IsOwnLock(const QString& sFirstLine) {
    return sFirstLine.trimmed().compare(ComputerName(), Qt::CaseInsensitive) == 0;
}

}  // namespace mdlBedFiles
