#pragma once
// Text in the system's ANSI code page: windows-1252 unless $CALVORA_CODEPAGE names another
// (any name iconv knows, e.g. CP1251 or GBK). Characters the code page lacks become "?". The
// bytes 0x80..0x9F that a single-byte code page leaves without a character read as the C1 controls
// U+0080..U+009F and write back as the same bytes, as on Windows, so no byte of a file is lost.
#include <QByteArray>
#include <QString>

namespace vb {

[[nodiscard]] QByteArray ToAnsi(const QString& s);
// As ToAnsi, but a character the code page lacks is written as "<U+XXXX>" instead of "?", so a log
// still names a file whose name the code page cannot hold (a CJK or Cyrillic name on a Western PC).
[[nodiscard]] QByteArray ToAnsiReadable(const QString& s);
[[nodiscard]] QString FromAnsi(const QByteArray& bytes);
[[nodiscard]] QString FromAnsi(const char* data, qsizetype size);

// The code page in use reads bytes 0..127 as the same ASCII characters (a reader of many short
// fields may then widen ASCII bytes itself).
[[nodiscard]] bool AsciiIsSame();
// Every one of the bytes is below 0x80.
[[nodiscard]] bool AllAscii(const char* data, qsizetype size);

// The code page in use (read once from the environment; tests may switch it).
[[nodiscard]] QByteArray CodePageName();
void SetCodePage(const QByteArray& name);

}  // namespace vb
