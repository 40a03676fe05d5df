#pragma once
// Text files that may come from either system: read by their byte-order mark, written as UTF-16LE
// with a byte-order mark (the form the language files and the registry editor's files have).
#include <QByteArray>
#include <QString>

namespace mdlFunLib {

// What a file without a byte-order mark is taken to be.
enum class Unmarked {
    Utf16,  // UTF-16LE, unless it has no NUL byte at all and reads as UTF-8
    Ansi,   // the system's ANSI code page
};

// Decodes by the byte-order mark: UTF-16LE, UTF-16BE or UTF-8; otherwise as `unmarked` says. An odd
// last byte of UTF-16 is dropped.
[[nodiscard]] QString DecodeUnicodeText(const QByteArray& bytes, Unmarked unmarked);

// UTF-16LE with its byte-order mark.
[[nodiscard]] QByteArray EncodeUtf16Le(const QString& text);

}  // namespace mdlFunLib
