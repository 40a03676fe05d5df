#pragma once
// A mark one backup run leaves in a folder for as long as it runs: a small hidden file of its own
// whose name and content hold a random token. Device and inode cannot tell that two paths reach
// one folder when they cross different mounts of it (an overlay whose upper layer holds the
// archive, a share mounted by the kernel and again through FUSE, each reporting a device of its
// own); the mark is seen through every one of them. The file is made whole, held locked while the
// run lives (a killed run's mark is removed by the next one) and removed at the end; its leading
// "." keeps it out of every copy and listing of exams.
#include <QString>

namespace db {

class FolderMark {
public:
    // Makes the mark in sFolder (first removing the marks of runs that were killed). Made() tells
    // whether it stands; Why() the system's reason when not.
    explicit FolderMark(const QString& sFolder);
    ~FolderMark();
    FolderMark(const FolderMark&) = delete;
    FolderMark& operator=(const FolderMark&) = delete;

    [[nodiscard]] bool Made() const { return m_fd >= 0; }
    [[nodiscard]] QString Why() const { return m_sWhy; }
    // The mark's full path (its name is the run's own).
    [[nodiscard]] QString Path() const { return m_sPath; }
    [[nodiscard]] QString Name() const { return m_sName; }
    // Whether sFolder holds this mark: it is the marked folder, whatever path or mount reached it
    // (or a folder a copy of the mark was put in). Only a plain file is read, never through a link,
    // never waiting.
    [[nodiscard]] bool In(const QString& sFolder) const;

    // Whether sName is a mark's name (".calvora-mark-" and 32 hex digits).
    [[nodiscard]] static bool IsMarkName(const QString& sName);

private:
    QString m_sName;
    QString m_sPath;
    QByteArray m_content;
    int m_fd = -1;
    QString m_sWhy;
};

}  // namespace db
