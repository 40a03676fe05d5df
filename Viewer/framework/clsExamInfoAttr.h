#pragma once
// Which optional fields of the exam record the patient dialog, the bed view and the archive list
// show (section ExamInfoAttr); a field whose switch is not 0 is shown and entered.
#include <cstdint>
#include <span>

#include "Viewer/framework/AttrTable.h"

class clsExamInfoAttr : public attr::Settings<clsExamInfoAttr> {
public:
    // Loads at once; LoadAttr, DefaultAttr and SaveAttr walk Keys().
    clsExamInfoAttr();

    [[nodiscard]] static std::span<const attr::Key<clsExamInfoAttr>> Keys();

    // Set by LoadAttr from the key table.
    int32_t nID = 0;
    int32_t nBirthday = 0;
    int32_t nAge = 0;
    int32_t nGP = 0;
    int32_t nEDC = 0;
    int32_t nGesWeek = 0;
    int32_t nInHospID = 0;
    int32_t nBedNo = 0;
    int32_t nClinicID = 0;
    int32_t nMemo = 0;
    int32_t nStyle = 0;
    int32_t nReason = 0;
};
