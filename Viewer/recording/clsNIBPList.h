#pragma once
// The NIBP measurements of one bed or opened record and its .nbp file: per entry the check time
// and SYS, DIA and MAP as bytes (255 meaning no value), in ascending check time.
#include "Viewer/recording/ListStore.h"

class clsNIBPList : public ListStore<3> {
public:
    // Room for conMaxNIBPCount entries, or nCapacity.
    clsNIBPList();
    explicit clsNIBPList(int32_t nCapacity);

    int32_t SetBuf(const vb::Date* NewCheckBuf, const uint8_t* NewSYSBuf, const uint8_t* NewDIABuf,
                   const uint8_t* NewMAPBuf, int32_t nLen, int32_t nFrom);
    int32_t GetBuf(vb::Date* NewCheckBuf, uint8_t* NewSYSBuf, uint8_t* NewDIABuf, uint8_t* NewMAPBuf,
                   int32_t nLen, int32_t nFrom) const;
    // Appends without a time-order check; 1, or 0 when the list is full.
    int32_t AddData(vb::Date tNewCheck, uint8_t nNewSYS, uint8_t nNewDIA, uint8_t nNewMAP);
    // The entry's values and 1; 0 and the outputs untouched for an index outside the entries.
    int32_t GetData(int32_t nIndex, vb::Date& tNewCheck, uint8_t& nNewSYS, uint8_t& nNewDIA,
                    uint8_t& nNewMAP) const;
};
