#pragma once
// The one way every program here replaces a file: the new content goes to a file of its own beside
// the target (made exclusively, never through whatever stands there), is flushed to the disk and
// renamed over the target's entry itself. A link standing at the target (symbolic, dangling or
// hard) is replaced, never written through, so nothing outside the folder changes and no target
// is created; a kill at any moment leaves the old or the new file whole, never a part.
#include <sys/types.h>

#include <QByteArray>
#include <QFile>
#include <QString>

namespace mdlFunLib {

class WholeFile {
public:
    // sTempPath: a fixed temporary name that a reader looks for (a recording's save); whatever
    // stands under it is removed as an entry first. Empty: a new short name of its own beside the
    // target (IsLeftoverName), so that the target's name may be as long as the system allows.
    explicit WholeFile(QString sFile, QString sTempPath = {});
    ~WholeFile();  // a file not committed is removed
    WholeFile(const WholeFile&) = delete;
    WholeFile& operator=(const WholeFile&) = delete;

    // Makes the temporary file. The new file's mode: the one given, else that of the regular file
    // now at the target, else what a new file in its folder gets (NewModeIn: 0666 less the umask, no more
    // open than the folder).
    bool Open(int nMode = -1);
    // The content is written here (or through Handle, or by path through TempPath).
    [[nodiscard]] QIODevice& Device() { return m_file; }
    [[nodiscard]] int Handle() const { return m_fd; }
    [[nodiscard]] QString TempPath() const { return m_sTemp; }
    [[nodiscard]] QString FileName() const { return m_sFile; }
    // Gives the new file these access and modification times.
    void KeepTimes(const struct timespec& tAccess, const struct timespec& tModify);
    // Flushes, sets mode and times, and renames the temporary file over the target's entry. With
    // bOnlyNew the file is put in place only where nothing stands yet (two programs making one
    // file at once agree on the first one's); otherwise it fails with EEXIST.
    bool Commit(bool bOnlyNew = false);
    // The system's reason of the first failure.
    [[nodiscard]] QString ErrorString() const { return m_sWhy; }

private:
    bool Fail(int nErr);

    QString m_sFile;
    QString m_sTemp;
    bool m_bFixedTemp = false;
    int m_fd = -1;
    QFile m_file;
    int m_nMode = 0;
    bool m_bTimes = false;
    struct timespec m_times[2]{};
    bool m_bDone = false;
    QString m_sWhy;
};

// Replaces sFile whole with bytes (nMode and sTempPath as for WholeFile). False with the reason in
// *sWhy (may be null).
bool WriteWhole(const QString& sFile, const QByteArray& bytes, QString* sWhy = nullptr, int nMode = -1,
                const QString& sTempPath = {});

// Adds bytes at the end of sFile by replacing it whole: the content of the regular file standing
// there (never read through a link), then bytes.
bool AppendWhole(const QString& sFile, const QByteArray& bytes, QString* sWhy = nullptr, int nMode = -1);

// Appends bytes to a log that other processes may append to at the same time (one write with
// O_APPEND), never through a link: a symbolic or dangling link standing there, or a file with other
// names, is replaced whole by the log (AppendWhole) instead. nMode, when given, is the log's mode.
bool AppendToLog(const QString& sFile, const QByteArray& bytes, int nMode = -1);

// Whether a file name is one WholeFile makes for its temporary files: ".calvora-" and six letters or
// digits and ".part" (and "-journal" after it, which a database filling the file makes); no user's
// file has such a name.
[[nodiscard]] bool IsLeftoverName(const QString& sName);
// Removes the temporary files that killed writers left directly in sFolder (only those no running
// writer holds). Returns how many were removed.
int RemoveLeftovers(const QString& sFolder);

// Removes or renames entries the way WholeFile writes them: the entry itself, never through a link.
// The folder each entry lies in is opened without following a link, so a folder that is a link (a
// signature folder planted to point elsewhere) is refused and nothing in its target changes. A
// missing entry is no failure for RemoveEntry. False with the system's reason in *sWhy.
bool RemoveEntry(const QString& sPath, QString* sWhy = nullptr);
bool RenameEntry(const QString& sFrom, const QString& sTo, QString* sWhy = nullptr);

// Makes a rename in the folder survive a power cut; a file system that cannot do it is left as it is.
void SyncFolder(const QString& sFolder);

// The system's own words for an error number ("No space left on device").
[[nodiscard]] QString SystemReason(int nErr);
// Every byte into the open descriptor fd (a write the disk cut short counts as a full disk); false
// with the reason in *sWhy (may be null).
bool WriteAll(int fd, const char* p, size_t n, QString* sWhy);
// Every byte of the open descriptor in into out; false with the reason in *sWhy (may be null).
bool CopyBytes(int in, int out, QString* sWhy);

}  // namespace mdlFunLib
