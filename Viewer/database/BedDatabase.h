#pragma once
// The database as the beds reach it (their archive and auto-archive): the start-up registers one
// over gDB with bed::SetDatabasePort.
#include "Viewer/bed/BedPorts.h"

class clsDB;

namespace db {

class BedDatabase final : public bed::DatabasePort {
public:
    explicit BedDatabase(clsDB& database) : m_db(database) {}

    [[nodiscard]] bool bInitOK() const override;
    bool PrepareAgain() override;
    [[nodiscard]] int32_t nAutoArchiveTimer() const override;
    [[nodiscard]] QString sDBPath() const override;
    int32_t Exam_Add(clsExamInfo& ExamInfo, bool bNewExamID) override;
    [[nodiscard]] bool NoNumberLeft() const override;
    int32_t Exam_Update(const clsExamInfo& ExamInfo) override;
    int32_t Exam_Del(int32_t nExamID) override;
    int32_t Exam_DelRow(int32_t nExamID) override;
    void SetQuiet(bool bQuiet) override;
    [[nodiscard]] QString QuietFailure() const override;

private:
    clsDB& m_db;
};

}  // namespace db
