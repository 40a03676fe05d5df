/*
 * Maps section ExamInfoAttr to the switches of the optional exam fields and fills them on
 * construction.
 */
#include "Viewer/framework/clsExamInfoAttr.h"

clsExamInfoAttr::clsExamInfoAttr() {
    LoadAttr();
}

std::span<const attr::Key<clsExamInfoAttr>> clsExamInfoAttr::Keys() {
    using C = clsExamInfoAttr;
    // The defaults show the first six fields ("-1") and hide the last six ("0"). The array is
    // static so that the span stays valid after the return.
    static const attr::Key<C> keys[] = {
        {"ExamInfoAttr", "nID", "-1", &C::nID},
        {"ExamInfoAttr", "nBirthday", "-1", &C::nBirthday},
        {"ExamInfoAttr", "nAge", "-1", &C::nAge},
        {"ExamInfoAttr", "nGP", "-1", &C::nGP},
        {"ExamInfoAttr", "nEDC", "-1", &C::nEDC},
        {"ExamInfoAttr", "nGesWeek", "-1", &C::nGesWeek},
        {"ExamInfoAttr", "nInHospID", "0", &C::nInHospID},
        {"ExamInfoAttr", "nBedNo", "0", &C::nBedNo},
        {"ExamInfoAttr", "nClinicID", "0", &C::nClinicID},
        {"ExamInfoAttr", "nMemo", "0", &C::nMemo},
        {"ExamInfoAttr", "nStyle", "0", &C::nStyle},
        {"ExamInfoAttr", "nReason", "0", &C::nReason},
    };
    return keys;
}
