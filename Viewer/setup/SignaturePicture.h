#pragma once
// Signature pictures: one bitmap per user in the database's signature folder, always of the same
// size whatever picture it was made from. Reading a picture chosen by the user is bounded before
// anything is decoded (file size, then pixel count), so a huge or broken file gives a refusal, never
// a stall or an allocation the machine cannot serve.
#include <QImage>
#include <QSize>
#include <QString>
#include <cstdint>

namespace signature {

// The largest picture file taken (exactly this many bytes is accepted).
inline constexpr int64_t kMaxFileBytes = 1048576;
// The largest picture decoded, in pixels (width times height).
inline constexpr int64_t kMaxPixels = 4096LL * 4096LL;

// The picture of a file, refused (null image) when it is larger than kMaxFileBytes or
// kMaxPixels, or no readable picture. sWhy names the refusal for the log. A file of the program's
// own folders (bOwnFolder: the signature folder, the program folder) is read only as the regular
// file at its name, never through a link; a picture the user chose anywhere is read as it is.
[[nodiscard]] QImage ReadBounded(const QString& sFile, QString* sWhy = nullptr, bool bOwnFolder = true);

// The source picture stretched over a white image of the given size (the aspect ratio is not
// kept); null, logged under sLogSource, when the source is refused or the size is empty.
[[nodiscard]] QImage Make(const QString& sSource, QSize size, const QString& sLogSource);

// Stores the picture as a Windows bitmap at sTarget, owner-only, replacing a file or link there whole
// (never written through). False, logged under sLogSource, when the target is empty or cannot be
// written; an old target then stays as it was.
bool Store(const QImage& picture, const QString& sTarget, const QString& sLogSource);

// Make, then Store.
bool Convert(const QString& sSource, const QString& sTarget, QSize size, const QString& sLogSource);

// Moves the picture at sFrom to sTo, replacing what is there; with no picture at sFrom, a picture
// left at sTo is removed, so a renamed account never shows another's signature; with an empty sTo
// the picture at sFrom is removed. False when something stays that should have gone.
bool Move(const QString& sFrom, const QString& sTo);

// What the user editor's OK asks of the account's signature file.
struct Edit {
    enum Kind { kKeep, kStore, kDrop };
    Kind kind = kKeep;
    QImage picture;   // for kStore, already at the signature size
    QString sSource;  // the chosen file, for messages
};

}  // namespace signature
