#pragma once
// Names as the system holds them, and a listing that never misses an entry.
//
// On Linux a file name is bytes, not text: an archive copied from an old station by a tool that
// kept its code page holds names such as "Ren\xe9e" that are no UTF-8. Qt's listings leave such
// entries out and its file calls cannot name them. Here a path is carried in a QString that holds
// every byte: valid UTF-8 reads as its text, and each byte that is not part of valid UTF-8 is held as
// one lone low surrogate U+DC80..U+DCFF (which no decoded name contains), so PathBytes(PathText(b))
// gives b back. Such a path must reach the system through PathBytes (never QFile::encodeName or
// Qt's file classes, which would turn the held bytes into other ones); ReadablePath shows it to a
// person with each such byte as "\xHH".
//
// ListFolder reads a folder with the system's own calls: every entry whatever its name, each
// described without following a link, the folder itself opened without following a link at its
// last part. Folders are told apart by device and inode (FolderId), never by path text: a share
// mounted twice or a bind mount reaches one folder by two texts.
#include <sys/stat.h>
#include <sys/types.h>

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace mdlFunLib {

// The bytes the system takes for the path (see above).
[[nodiscard]] QByteArray PathBytes(const QString& sPath);
// The path for these bytes, every byte kept (see above).
[[nodiscard]] QString PathText(const QByteArray& bytes);
// The path as a person reads it: text as it is, each byte that is no text as "\xHH".
[[nodiscard]] QString ReadablePath(const QString& sPath);

// A folder (or file) as the system knows it, whatever the path that reached it.
struct FolderId {
    dev_t dev = 0;
    ino_t ino = 0;
    friend bool operator==(const FolderId&, const FolderId&) = default;
};
[[nodiscard]] inline FolderId IdOf(const struct stat& st) {
    return FolderId{st.st_dev, st.st_ino};
}
// The folder's identity; the last part is followed when it is a link only with bFollow.
[[nodiscard]] std::optional<FolderId> IdOf(const QString& sPath, bool bFollow);

struct FolderEntry {
    QString sName;      // every byte kept (PathText)
    struct stat st {};  // the entry itself, a link not followed
    [[nodiscard]] bool IsFile() const { return S_ISREG(st.st_mode); }
    [[nodiscard]] bool IsFolder() const { return S_ISDIR(st.st_mode); }
    [[nodiscard]] bool IsLink() const { return S_ISLNK(st.st_mode); }
    [[nodiscard]] bool IsHidden() const { return sName.startsWith(u'.'); }
};

// Every entry of the folder but "." and "..", in byte order of their names. False, with the system's
// reason in *sWhy (may be null), when the folder cannot be opened or read, or is a link.
bool ListFolder(const QString& sFolder, std::vector<FolderEntry>& entries, QString* sWhy = nullptr);

}  // namespace mdlFunLib
