/*
 * Hands each call a bed makes on its database port to the one clsDB object held by reference.
 * Nothing is stored or checked here, so results and failures are clsDB's own, and that object must
 * outlive this one.
 */
#include "Viewer/database/BedDatabase.h"

#include "Viewer/database/clsDB.h"

namespace db {

bool BedDatabase::bInitOK() const {
    return m_db.bInitOK;
}

bool BedDatabase::PrepareAgain() {
    // Automatic archiving resumes once the archive folder or the server is back.
    return m_db.PrepareAgain();
}

int32_t BedDatabase::nAutoArchiveTimer() const {
    return m_db.nAutoArchiveTimer;
}

QString BedDatabase::sDBPath() const {
    return m_db.sDBPath;
}

int32_t BedDatabase::Exam_Add(clsExamInfo& ExamInfo, bool bNewExamID) {
    return m_db.Exam_Add(ExamInfo, bNewExamID);
}

int32_t BedDatabase::Exam_Update(const clsExamInfo& ExamInfo) {
    return m_db.Exam_Update(ExamInfo);
}

bool BedDatabase::NoNumberLeft() const {
    return m_db.NoNumberLeft();
}

int32_t BedDatabase::Exam_Del(int32_t nExamID) {
    return m_db.Exam_Del(nExamID);
}

int32_t BedDatabase::Exam_DelRow(int32_t nExamID) {
    // The explicit false is the whole difference from Exam_Del, which leaves clsDB's second
    // argument at its default.
    return m_db.Exam_Del(nExamID, false);
}

void BedDatabase::SetQuiet(bool bQuiet) {
    m_db.SetQuiet(bQuiet);
}

QString BedDatabase::QuietFailure() const {
    return m_db.QuietFailure();
}

}  // namespace db
