#pragma once
// The database as the bed sees it, for tests of the bed tier alone: rows kept in memory, numbered
// 1, 2, ... like the real tables, with the archive folder on disk. The database tests run the same
// archive against real SQLite and MariaDB files.
#include <QString>
#include <map>

#include "Viewer/bed/BedPorts.h"
#include "Viewer/recording/clsExamInfo.h"

namespace bedtest {

struct FakeDatabase final : bed::DatabasePort {
    [[nodiscard]] bool bInitOK() const override { return bReady; }
    bool PrepareAgain() override {
        ++nPrepares;
        bReady = bReadyOnRetry;
        return bReady;
    }
    [[nodiscard]] int32_t nAutoArchiveTimer() const override { return nTimer; }
    [[nodiscard]] QString sDBPath() const override { return sArchive; }
    int32_t Exam_Add(clsExamInfo& e, bool bNewExamID) override {
        ++nAdds;
        if (bFailAdd) return 0;
        if (bNewExamID) {
            e.nExamID = nNext++;
            e.sFilePath += QStringLiteral("/%1-%2-20240506").arg(e.nExamID).arg(e.sName);
        }
        rows[e.nExamID] = e.sFilePath;
        return 1;
    }
    int32_t Exam_Update(const clsExamInfo& e) override {
        ++nUpdates;
        return rows.count(e.nExamID) != 0 ? 1 : 0;
    }
    int32_t Exam_Del(int32_t nExamID) override { return rows.erase(nExamID) != 0 ? 1 : 0; }

    int32_t nTimer = 10;
    QString sArchive;
    bool bFailAdd = false;
    bool bReady = true;         // set up (at start or by a retry)
    bool bReadyOnRetry = true;  // what the next retry finds
    int nPrepares = 0;
    int nAdds = 0;
    int nUpdates = 0;
    int32_t nNext = 1;
    std::map<int32_t, QString> rows;
};

}  // namespace bedtest
