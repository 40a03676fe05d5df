#pragma once
// What the gateway's logs and statistics files share: the debug switch and the form of their lines.
#include <QString>
#include <QStringList>
#include <cstdint>

namespace vido {

// True while the debug switch (AppEx/nDEBUG) is on: statistics and message-log files are written.
[[nodiscard]] bool Debugging();

// A number as the statistics files have always shown it: a blank (or the minus sign) before it and
// a blank after it.
[[nodiscard]] QString StatNum(int64_t n);

// Overwrites the file with the lines, each ended by CR LF, in the ANSI code page; errors ignored.
void WriteStatLines(const QString& sFile, const QStringList& lines);

}  // namespace vido
