#pragma once
// The rules of opening trace files and archive exams as beds, apart from the window: the name
// test, the file bed's number, the batch under the limit on bed views, and the path checks that
// keep one file from being opened twice and an exam's files inside the archive folder.
#include <QString>
#include <cstdint>
#include <functional>

namespace bedopen {

// The name ends in ".trc" in any letter case.
[[nodiscard]] bool IsTraceName(const QString& sFileName);

// The first number from the tick up (not wrapped at 65536) that no file bed has.
[[nodiscard]] int32_t NextFileNo(int32_t nTick, const std::function<bool(int32_t)>& bTaken);

// Opens nItems items in order. Before each, when nViews() visible bed views reach nMaxWin, text
// 272 is shown once and the batch stops. An item that fails does not stop it. The items tried.
int RunBatch(int nItems, int32_t nMaxWin, const std::function<int32_t()>& nViews,
             const std::function<void(int)>& open);

// Both names lead to one existing file (through a relative path or a link).
[[nodiscard]] bool SameFile(const QString& a, const QString& b);

// The file as a path under sDBPath when it lies inside that folder (also when reached through
// another path to it); empty when it lies outside or sDBPath is empty.
[[nodiscard]] QString ArchiveName(const QString& sFileName, const QString& sDBPath);

// sPath (a stored, relative archive path joined to sDBPath) stays inside sDBPath: no climbing
// out with "..", no absolute part, and no link that leads outside.
[[nodiscard]] bool InsideFolder(const QString& sPath, const QString& sDBPath);

}  // namespace bedopen
