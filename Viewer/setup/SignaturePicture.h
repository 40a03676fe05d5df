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
// kMaxPixels, or no readable picture. sWhy names the refusal for the log.
[[nodiscard]] QImage ReadBounded(const QString& sFile, QString* sWhy = nullptr);

// Draws the source picture stretched over a white image of the given size (the aspect ratio is
// not kept) and stores it as a Windows bitmap at sTarget, replacing a file there whole. False,
// logged under sLogSource, when the source is refused or the target is empty or cannot be written;
// an old target then stays as it was.
bool Convert(const QString& sSource, const QString& sTarget, QSize size, const QString& sLogSource);

}  // namespace signature
