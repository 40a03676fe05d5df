#pragma once
// The maternal vital-sign trend of one bed or opened record and its .mvs file: per entry the check
// time and HR, SpO2, SYS, DIA, MAP, RR, Temp1 and Temp2 as bytes (255 meaning no value), in
// ascending check time.
#include "Viewer/recording/ListStore.h"

class clsMVSTrend : public ListStore<8> {
public:
    // Room for conMaxMVSCount entries, or nCapacity.
    clsMVSTrend();
    explicit clsMVSTrend(int32_t nCapacity);

    int32_t SetBuf(const vb::Date* NewCheckBuf, const uint8_t* NewHRBuf, const uint8_t* NewSpO2Buf,
                   const uint8_t* NewSYSBuf, const uint8_t* NewDIABuf, const uint8_t* NewMAPBuf,
                   const uint8_t* NewRRBuf, const uint8_t* NewTemp1Buf, const uint8_t* NewTemp2Buf,
                   int32_t nLen, int32_t nFrom);
    int32_t GetBuf(vb::Date* NewCheckBuf, uint8_t* NewHRBuf, uint8_t* NewSpO2Buf, uint8_t* NewSYSBuf,
                   uint8_t* NewDIABuf, uint8_t* NewMAPBuf, uint8_t* NewRRBuf, uint8_t* NewTemp1Buf,
                   uint8_t* NewTemp2Buf, int32_t nLen, int32_t nFrom) const;
    // Appends without a time-order check; 1, or 0 when the trend is full.
    int32_t AddData(vb::Date tNewCheck, uint8_t nNewHR, uint8_t nNewSpO2, uint8_t nNewSYS, uint8_t nNewDIA,
                    uint8_t nNewMAP, uint8_t nNewRR, uint8_t nNewTemp1, uint8_t nNewTemp2);
    // The entry's values and 1; 0 and the outputs untouched for an index outside the entries.
    int32_t GetData(int32_t nIndex, vb::Date& tNewCheck, uint8_t& nNewHR, uint8_t& nNewSpO2, uint8_t& nNewSYS,
                    uint8_t& nNewDIA, uint8_t& nNewMAP, uint8_t& nNewRR, uint8_t& nNewTemp1,
                    uint8_t& nNewTemp2) const;
};
