#include "Viewer/database/ArchiveFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <limits>

#include "Viewer/bed/BedFiles.h"
#include "common/funlib/FolderWalk.h"
#include "common/funlib/WholeFile.h"
#include "common/mdlDefine.h"
#include "common/mdlFunLib.h"
#include "common/platform/Paths.h"

namespace db {

using mdlFunLib::PathBytes;
using mdlFunLib::ReadablePath;

namespace {

// The resolved path of an existing entry (every link followed); empty when it is not there.
QString RealPath(const QString& sPath) {
    char* real = ::realpath(PathBytes(sPath).constData(), nullptr);
    if (real == nullptr) return QString();
    const QString out = mdlFunLib::PathText(QByteArray(real));
    std::free(real);
    return out;
}

bool EntryThere(const QString& sPath) {
    struct stat st {};
    return ::lstat(PathBytes(sPath).constData(), &st) == 0;
}

// The value of an escape "\xHH" at sText[i] (upper-case hex, as RowStem writes it); -1 for none.
int EscapeAt(const QString& sText, qsizetype i) {
    if (i + 3 >= sText.size() || sText.at(i) != u'\\' || sText.at(i + 1) != u'x') return -1;
    int n = 0;
    for (qsizetype k = i + 2; k < i + 4; ++k) {
        const char16_t c = sText.at(k).unicode();
        if (c >= u'0' && c <= u'9')
            n = n * 16 + (c - u'0');
        else if (c >= u'A' && c <= u'F')
            n = n * 16 + (c - u'A' + 10);
        else
            return -1;
    }
    return n;
}

// Whether an escape of this value stands for something else than its characters: a byte that is
// no text, or the backslash RowStem escapes.
bool Decoded(int n) {
    return n >= 0x80 || n == 0x5C;
}

// The path a row's text stands for (RowStem's inverse): each "\xHH" of a byte that is no text held
// as that byte, each "\x5C" a backslash. Nothing when the text holds no such escape, or is not
// the form RowStem itself writes.
std::optional<QString> HeldForm(const QString& sText) {
    QString out;
    bool bAny = false;
    for (qsizetype i = 0; i < sText.size(); ++i) {
        const int n = EscapeAt(sText, i);
        if (Decoded(n)) {
            out += n == 0x5C ? QChar(u'\\') : QChar(static_cast<char16_t>(0xDC00 + n));
            bAny = true;
            i += 3;
        } else {
            out += sText.at(i);
        }
    }
    if (!bAny || RowStem(out) != sText) return std::nullopt;
    return out;
}

}  // namespace

const QStringList& ExamFileExtensions() {
    static const QStringList kExt{QStringLiteral(".trc"), QStringLiteral(".rpt1"), QStringLiteral(".rpt12"),
                                  QStringLiteral(".ptg"), QStringLiteral(".mvs"),  QStringLiteral(".nbp")};
    return kExt;
}

QString ResolvedPath(const QString& sPath) {
    if (sPath.isEmpty()) return QString();
    // Up from the name to the deepest part that exists; the missing rest is appended as written.
    // Not cleaned first: "link/.." is where the link's target's parent is, not where the link is.
    QString sHead = sPath.startsWith(u'/') ? sPath : QDir::currentPath() + u'/' + sPath;
    QStringList tail;
    while (true) {
        const QString sReal = RealPath(sHead);
        if (!sReal.isEmpty()) {
            if (tail.isEmpty()) return sReal;
            return (sReal == QStringLiteral("/") ? QString() : sReal) + u'/' + tail.join(u'/');
        }
        const int nSlash = sHead.lastIndexOf(u'/');
        if (nSlash < 0) return QString();
        const QString sPart = sHead.mid(nSlash + 1);
        if (sPart == QStringLiteral("..") || sPart == QStringLiteral(".")) return QString();
        if (!sPart.isEmpty()) tail.prepend(sPart);
        sHead = nSlash == 0 ? QStringLiteral("/") : sHead.left(nSlash);
    }
}

namespace {

// sPath strictly below sFolder, at a folder boundary.
bool Below(const QString& sPath, const QString& sFolder) {
    if (sPath.isEmpty() || sFolder.isEmpty()) return false;
    if (sFolder == QStringLiteral("/")) return sPath.size() > 1 && sPath.startsWith(u'/');
    return sPath.size() > sFolder.size() + 1 && sPath.startsWith(sFolder + u'/');
}

QString RelativeTo(const QString& sPath, const QString& sFolder) {
    return sPath.mid(sFolder == QStringLiteral("/") ? 1 : sFolder.size() + 1);
}

}  // namespace

std::optional<QString> PathInArchive(const QString& sPath, const QString& sDBPath) {
    if (sDBPath.isEmpty() || sPath.isEmpty()) return std::nullopt;
    const QString sFolder = ResolvedPath(sDBPath), sReal = ResolvedPath(sPath);
    if (!Below(sReal, sFolder)) return std::nullopt;
    // The written form keeps the name the exam's row stores when a link inside the folder was
    // followed on the way to the same place.
    const QString sWritten = QDir::cleanPath(QFileInfo(sPath).absoluteFilePath()),
                  sWrittenFolder = QDir::cleanPath(QFileInfo(sDBPath).absoluteFilePath());
    if (Below(sWritten, sWrittenFolder) && ResolvedPath(sWritten) == sReal)
        return RelativeTo(sWritten, sWrittenFolder);
    return RelativeTo(sReal, sFolder);
}

bool InsideArchive(const QString& sPath, const QString& sDBPath) {
    return PathInArchive(sPath, sDBPath).has_value();
}

namespace {

// Some file of an exam stands under this stem (an extension in any letter case: a trace copied
// from FAT media is "X.TRC").
bool AnyExamFile(const QString& sBase) {
    const QStringList& exts = ExamFileExtensions();
    return std::any_of(exts.begin(), exts.end(), [&](const QString& ext) {
        return EntryThere(mdlBedFiles::CompanionFile(sBase, ext));
    });
}

}  // namespace

QString RowStem(const QString& sRel) {
    // A backslash that would read as an escape is itself escaped; then every byte that is no text
    // is written as ReadablePath writes it.
    QString escaped;
    escaped.reserve(sRel.size());
    for (qsizetype i = 0; i < sRel.size(); ++i)
        escaped += Decoded(EscapeAt(sRel, i)) ? QStringLiteral("\\x5C") : QString(sRel.at(i));
    return ReadablePath(escaped);
}

namespace {

// The base path of a row's stem (see ExamBase), without looking for a trace's own name.
QString StemBase(const QString& sDBPath, const QString& sStem) {
    const QString sWritten = platform::JoinPath(sDBPath, sStem);
    const std::optional<QString> held = HeldForm(sStem);
    if (!held) return sWritten;
    const QString sHeld = platform::JoinPath(sDBPath, *held);
    // The row's own reading; a row an older rebuild wrote for a name holding these characters
    // themselves (no file under the bytes they stand for) still reaches its files.
    return AnyExamFile(sHeld) || !AnyExamFile(sWritten) ? sHeld : sWritten;
}

const QString kTrace = QStringLiteral(".trc");

// The trace a row names by its own file name (a case twin's row, "X.TRC"): a text ending in the
// trace's extension in another letter case than ".trc", a trace standing at that name and none
// under the text taken as a stem (an older row of "X.TRC.trc" keeps its reading).
std::optional<QString> OwnTrace(const QString& sDBPath, const QString& sStem) {
    if (sStem.size() <= kTrace.size() || !sStem.endsWith(kTrace, Qt::CaseInsensitive) ||
        sStem.endsWith(kTrace))
        return std::nullopt;
    if (EntryThere(mdlBedFiles::CompanionFile(StemBase(sDBPath, sStem), kTrace))) return std::nullopt;
    const QString sTrace = StemBase(sDBPath, sStem.chopped(kTrace.size())) + sStem.right(kTrace.size());
    if (!EntryThere(sTrace)) return std::nullopt;
    return sTrace;
}

}  // namespace

QString RowPath(const QString& sDBPath, const QString& sRel) {
    if (!sRel.endsWith(kTrace, Qt::CaseInsensitive)) return RowStem(sRel);
    const QString sTrace = platform::JoinPath(sDBPath, sRel);
    if (mdlBedFiles::CompanionFile(sTrace.chopped(kTrace.size()), kTrace) == sTrace)
        return RowStem(sRel.chopped(kTrace.size()));
    // A trace its stem does not open: its row names the file itself, unless a trace stands under
    // that name taken as a stem (whose row would read the same).
    if (EntryThere(mdlBedFiles::CompanionFile(sTrace, kTrace))) return QString();
    return RowStem(sRel);
}

QString ExamBase(const QString& sDBPath, const QString& sStem) {
    if (const std::optional<QString> own = OwnTrace(sDBPath, sStem)) return own->chopped(kTrace.size());
    return StemBase(sDBPath, sStem);
}

QString TraceSpelling(const QString& sDBPath, const QString& sStem) {
    if (const std::optional<QString> own = OwnTrace(sDBPath, sStem)) return own->right(kTrace.size());
    return QString();
}

std::optional<QString> OtherReading(const QString& sDBPath, const QString& sStem) {
    const std::optional<QString> held = HeldForm(sStem);
    if (!held) return std::nullopt;
    const QString sWritten = platform::JoinPath(sDBPath, sStem);
    if (AnyExamFile(platform::JoinPath(sDBPath, *held)) && AnyExamFile(sWritten)) return sWritten;
    return std::nullopt;
}

QString ExamTrace(const QString& sDBPath, const QString& sStem) {
    return mdlBedFiles::SpelledFile(ExamBase(sDBPath, sStem), kTrace, TraceSpelling(sDBPath, sStem));
}

std::optional<QStringList> ExamFilePaths(const QString& sDBPath, const QString& sStem) {
    // A "*" or "?" is a character a patient's name (and so the archive's own name) may hold: every
    // file is named exactly, never matched.
    if (sDBPath.isEmpty() || sStem.isEmpty() || sStem.startsWith(u'/')) return std::nullopt;
    const QString sBase = ExamBase(sDBPath, sStem);
    // A backslash is a character of a Linux name: a text without "/" that holds one is an exam at
    // the archive's top when its files stand there (a name with a backslash, or the readable form of
    // a name that is no text), else a Windows path another station wrote, which names no file here.
    if (!sStem.contains(u'/') && sStem.contains(u'\\') && !AnyExamFile(sBase)) return QStringList();
    // The files are entries of their folder, which lies in the archive: a link among them is that
    // entry, never the file it leads to.
    const QString sFolder = ResolvedPath(mdlFunLib::GetParentPath(sBase)), sArchive = ResolvedPath(sDBPath);
    if (sFolder.isEmpty() || (sFolder != sArchive && !Below(sFolder, sArchive))) return std::nullopt;
    QStringList out;
    // Each file as it stands, its extension in whatever letter case.
    const QString sSpelling = TraceSpelling(sDBPath, sStem);
    for (const QString& ext : ExamFileExtensions()) out << mdlBedFiles::SpelledFile(sBase, ext, sSpelling);
    return out;
}

int32_t NumberOfName(const QString& sName) {
    const qsizetype dash = sName.indexOf(u'-');
    if (dash < 1) return 0;
    int64_t n = 0;
    for (qsizetype i = 0; i < dash; ++i) {
        const char16_t c = sName.at(i).unicode();
        if (c < u'0' || c > u'9') return 0;
        n = n * 10 + (c - u'0');
        if (n > std::numeric_limits<int32_t>::max()) return 0;
    }
    return static_cast<int32_t>(n);
}

int CopyExamFiles(const QString& sDBPath, const QStringList& stems, const QString& sDest) {
    const QString sSource = QStringLiteral("frmArchive.mnuExamCopyTo_Click");
    // A folder of this copy's own (mode 0700): nothing left from another copy or another user
    // can join the files that go to the destination.
    QTemporaryDir staging(QDir::tempPath() + QStringLiteral("/calvora-copyto-XXXXXX"));
    if (!staging.isValid()) {
        mdlFunLib::LogError(sSource, QStringLiteral("Copy error."), 1, {0, staging.errorString()});
        return -1;
    }
    // Every name as the system has it: Qt's listings and file classes leave out a name that is no
    // text, so the files are copied by their bytes and named readably in the log.
    const QString sCopySource = QStringLiteral("mdlFunLib.CopyFileEx");
    QStringList staged;
    for (const QString& stem : stems) {
        const std::optional<QStringList> paths = ExamFilePaths(sDBPath, stem);
        int nOwn = 0;
        for (const QString& f : paths.value_or(QStringList())) {
            // Only a name that stands is copied; a link there is refused by the copy itself (and
            // logged), never followed to another patient's file.
            struct stat st {};
            if (::lstat(PathBytes(f).constData(), &st) != 0 || S_ISDIR(st.st_mode)) continue;
            const QString sTo = platform::JoinPath(staging.path(), f.mid(f.lastIndexOf(u'/') + 1));
            QString why;
            if (mdlFunLib::ReplaceWithCopy(f, sTo, false, &why)) {
                staged << sTo;
                ++nOwn;
            } else {
                mdlFunLib::LogError(QStringLiteral("mdlFunLib.CopyFile"),
                                    ReadablePath(f) + QStringLiteral(" Copy to ") + ReadablePath(sTo) +
                                        QStringLiteral(" Fail!"),
                                    0, {0, why});
            }
        }
        if (nOwn == 0)
            mdlFunLib::LogError(sCopySource,
                                ReadablePath(platform::JoinPath(sDBPath, stem)) +
                                    QStringLiteral(".* Copy to ") + staging.path() + QStringLiteral(" Fail!"),
                                0);
    }
    // The staged copies go whatever happens (Qt's removal of the folder cannot name them all).
    const auto clear = [&staged] {
        for (const QString& f : staged) ::unlink(PathBytes(f).constData());
    };
    if (staged.isEmpty()) return 0;
    const QString sFailText = platform::JoinPath(staging.path(), QStringLiteral("*.*")) +
                              QStringLiteral(" Copy to ") + ReadablePath(sDest) + QStringLiteral(" Fail!");
    if (!mdlFunLib::MakeDirEx(sDest)) {
        mdlFunLib::LogError(sCopySource, sFailText, 0);
        clear();
        return 0;
    }
    bool bFailed = false;
    int nPut = 0;
    for (const QString& f : staged) {
        const QString sTo = platform::JoinPath(sDest, f.mid(f.lastIndexOf(u'/') + 1));
        // An existing file there is replaced only after a Yes.
        if (mdlFunLib::EntryExists(sTo) &&
            mdlFunLib::MyMsgBox(ReadablePath(sTo) + QStringLiteral("\r\n") + LangStr(900),
                                msgbox::kYesNoQuestion, QString()) != msgbox::kYes) {
            bFailed = true;
            continue;
        }
        if (mdlFunLib::ReplaceWithCopy(f, sTo, false, nullptr))
            ++nPut;
        else
            bFailed = true;
    }
    if (bFailed) mdlFunLib::LogError(sCopySource, sFailText, 0);
    clear();
    return nPut;
}

}  // namespace db
