/*
 * Maps the named blood-pressure values onto the byte columns of ListStore<3>, with SYS as 0, DIA
 * as 1 and MAP as 2. Writing and reading both rely on this order, so a change in one method must
 * be made in the others too.
 */
#include "Viewer/recording/clsNIBPList.h"

#include "common/mdlDefine.h"

clsNIBPList::clsNIBPList() : clsNIBPList(conMaxNIBPCount) {}

clsNIBPList::clsNIBPList(int32_t nCapacity) : ListStore<3>(nCapacity, "clsNIBPList") {}

int32_t clsNIBPList::SetBuf(const vb::Date* NewCheckBuf, const uint8_t* NewSYSBuf, const uint8_t* NewDIABuf,
                            const uint8_t* NewMAPBuf, int32_t nLen, int32_t nFrom) {
    return SetCols(NewCheckBuf, {NewSYSBuf, NewDIABuf, NewMAPBuf}, nLen, nFrom);
}

int32_t clsNIBPList::GetBuf(vb::Date* NewCheckBuf, uint8_t* NewSYSBuf, uint8_t* NewDIABuf, uint8_t* NewMAPBuf,
                            int32_t nLen, int32_t nFrom) const {
    return GetCols(NewCheckBuf, {NewSYSBuf, NewDIABuf, NewMAPBuf}, nLen, nFrom);
}

int32_t clsNIBPList::AddData(vb::Date tNewCheck, uint8_t nNewSYS, uint8_t nNewDIA, uint8_t nNewMAP) {
    return AddEntry(tNewCheck, {nNewSYS, nNewDIA, nNewMAP});
}

int32_t clsNIBPList::GetData(int32_t nIndex, vb::Date& tNewCheck, uint8_t& nNewSYS, uint8_t& nNewDIA,
                             uint8_t& nNewMAP) const {
    vb::Date t = 0;
    Values v{};
    // Leaving here keeps the caller's variables as they were, because only the locals were offered
    // to GetEntry.
    if (GetEntry(nIndex, t, v) == 0) return 0;
    tNewCheck = t;
    nNewSYS = v[0];
    nNewDIA = v[1];
    nNewMAP = v[2];
    return 1;
}
