#pragma once
// One run of the archive backup, without a window: walks the archive folder tree and copies every
// visible file whose copy in the backup folder is missing or has another modification time.
// Nothing is ever deleted from the backup folder. File names keep their letter case (on Linux
// another case is another file); each copy is written under a temporary name beside its place and
// renamed when whole, and then given the original's modification time, so that an unchanged file is
// not copied again by the next run and a stopped or killed run leaves no half file under a real name.
// Hidden files and folders (a leading ".") are counted for the progress but not copied.
#include <QString>
#include <cstdint>
#include <functional>

namespace db {

class BackupRun {
public:
    enum class Outcome { kDone, kStopped, kCopyFailed, kWalkFailed };

    BackupRun(QString sSourceRoot, QString sDestRoot);

    // Called after every file (hidden ones too) with the files done and the total counted at the
    // start; the window moves its bar there and lets pending events run (a click on Stop).
    std::function<void(int64_t nDone, int64_t nTotal)> progress;

    // Files in the source tree, hidden ones and those in hidden folders included.
    [[nodiscard]] int64_t CountTotal() const;

    // The walk. Stop (from the progress callback) ends it after the file in hand.
    Outcome Run();
    void Stop() { m_bStop = true; }

    [[nodiscard]] int64_t FilesDone() const { return m_nDone; }
    [[nodiscard]] int64_t FilesCopied() const { return m_nCopied; }
    [[nodiscard]] int64_t FilesTotal() const { return m_nTotal; }

    // Copies one file to sDst through a temporary name and gives it sSrc's modification time.
    static bool CopyWhole(const QString& sSrc, const QString& sDst);

private:
    bool SearchFiles(const QString& sFolder);
    [[nodiscard]] QString Counterpart(const QString& sPath) const;

    QString m_sSource;
    QString m_sDest;
    bool m_bStop = false;
    Outcome m_outcome = Outcome::kDone;
    int64_t m_nDone = 0;
    int64_t m_nCopied = 0;
    int64_t m_nTotal = 0;
};

}  // namespace db
