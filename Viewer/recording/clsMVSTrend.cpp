/*
 * Gives the eight byte columns of ListStore<8> their names: each access method packs its arguments
 * in the order HR, SpO2, SYS, DIA, MAP, RR, Temp1, Temp2 and leaves storage and bounds to the base
 * class. The place in that list is the column number, so SetBuf, GetBuf, AddData and GetData must
 * all keep the same order. Since every value is a byte, two swapped arguments would still compile
 * and would silently exchange two vital signs.
 */
#include "Viewer/recording/clsMVSTrend.h"

#include "common/mdlDefine.h"

clsMVSTrend::clsMVSTrend() : clsMVSTrend(conMaxMVSCount) {}

clsMVSTrend::clsMVSTrend(int32_t nCapacity) : ListStore<8>(nCapacity, "clsMVSTrend") {}

int32_t clsMVSTrend::SetBuf(const vb::Date* NewCheckBuf, const uint8_t* NewHRBuf, const uint8_t* NewSpO2Buf,
                            const uint8_t* NewSYSBuf, const uint8_t* NewDIABuf, const uint8_t* NewMAPBuf,
                            const uint8_t* NewRRBuf, const uint8_t* NewTemp1Buf, const uint8_t* NewTemp2Buf,
                            int32_t nLen, int32_t nFrom) {
    return SetCols(
        NewCheckBuf,
        {NewHRBuf, NewSpO2Buf, NewSYSBuf, NewDIABuf, NewMAPBuf, NewRRBuf, NewTemp1Buf, NewTemp2Buf}, nLen,
        nFrom);
}

int32_t clsMVSTrend::GetBuf(vb::Date* NewCheckBuf, uint8_t* NewHRBuf, uint8_t* NewSpO2Buf, uint8_t* NewSYSBuf,
                            uint8_t* NewDIABuf, uint8_t* NewMAPBuf, uint8_t* NewRRBuf, uint8_t* NewTemp1Buf,
                            uint8_t* NewTemp2Buf, int32_t nLen, int32_t nFrom) const {
    return GetCols(
        NewCheckBuf,
        {NewHRBuf, NewSpO2Buf, NewSYSBuf, NewDIABuf, NewMAPBuf, NewRRBuf, NewTemp1Buf, NewTemp2Buf}, nLen,
        nFrom);
}

int32_t clsMVSTrend::AddData(vb::Date tNewCheck, uint8_t nNewHR, uint8_t nNewSpO2, uint8_t nNewSYS,
                             uint8_t nNewDIA, uint8_t nNewMAP, uint8_t nNewRR, uint8_t nNewTemp1,
                             uint8_t nNewTemp2) {
    return AddEntry(tNewCheck, {nNewHR, nNewSpO2, nNewSYS, nNewDIA, nNewMAP, nNewRR, nNewTemp1, nNewTemp2});
}

int32_t clsMVSTrend::GetData(int32_t nIndex, vb::Date& tNewCheck, uint8_t& nNewHR, uint8_t& nNewSpO2,
                             uint8_t& nNewSYS, uint8_t& nNewDIA, uint8_t& nNewMAP, uint8_t& nNewRR,
                             uint8_t& nNewTemp1, uint8_t& nNewTemp2) const {
    vb::Date t = 0;
    Values v{};
    // The entry is fetched into locals first, so an index that GetEntry refuses returns before any
    // of the caller's references is written.
    if (GetEntry(nIndex, t, v) == 0) return 0;
    tNewCheck = t;
    nNewHR = v[0];
    nNewSpO2 = v[1];
    nNewSYS = v[2];
    nNewDIA = v[3];
    nNewMAP = v[4];
    nNewRR = v[5];
    nNewTemp1 = v[6];
    nNewTemp2 = v[7];
    return 1;
}
