#pragma once
// The rules of opening trace files and archive exams as beds, apart from the window: the name
// test, the file bed's number, the batch under the limit on bed views, and the path check that
// keeps one file from being opened twice (what lies inside the archive folder is
// db::InsideArchive's to say).
#include <QString>
#include <cstdint>
#include <functional>

namespace bedopen {

// The name ends in ".trc" in any letter case.
// The file a link at sPath leads to, resolved; sPath itself when it is no link (or leads nowhere).
[[nodiscard]] QString LinkedFile(const QString& sPath);
[[nodiscard]] bool IsTraceName(const QString& sFileName);

// The first number from the tick up (not wrapped at 65536) that no file bed has.
[[nodiscard]] int32_t NextFileNo(int32_t nTick, const std::function<bool(int32_t)>& bTaken);

// Opens nItems items in order. Before each, when nViews() visible bed views reach nMaxWin, text
// 272 is shown once and the batch stops. An item that fails does not stop it. The items tried.
int RunBatch(int nItems, int32_t nMaxWin, const std::function<int32_t()>& nViews,
             const std::function<void(int)>& open);

// Both names lead to one existing file (through a relative path or a link).
[[nodiscard]] bool SameFile(const QString& a, const QString& b);

}  // namespace bedopen
