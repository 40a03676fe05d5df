#pragma once
// One acceleration, deceleration or contraction found by the analysis, and the list of them in
// the order the analysis added them (accelerations, then decelerations, then contractions).
#include <QString>
#include <cstdint>

#include "common/vb/KeyedCollection.h"

class clsCTGPeak {
public:
    // The kinds of peak (nStyle), as stored in analysis files.
    enum : int32_t { kAcceleration = 1, kDeceleration = 2, kContraction = 4 };

    int32_t nStyle = 0;      // kAcceleration, kDeceleration or kContraction
    int32_t nStyleEx = 0;    // class bit: 16, 32 accelerations; 64, 128, 512, 1024 decelerations
    int32_t nStart = 0;      // first dot within the analysed span
    int32_t nKeep = 0;       // duration in seconds
    int32_t nHeight = 0;     // distance of the extreme from the baseline
    int32_t nMidValPtr = 0;  // dot of the extreme within the span
    int32_t nMidVal = 0;     // the extreme value

    // The label of charts and prints, e.g. "<late deceleration> : 25bpmX40s".
    [[nodiscard]] QString ShowInfo() const;
};

// The keyed collection of the system, with a peak made by Add itself.
class cltCTGPeak : private vb::KeyedCollection<clsCTGPeak> {
    using Base = vb::KeyedCollection<clsCTGPeak>;

public:
    // A new peak with every member 0, appended; under sKey only when it is not empty. nullptr
    // (list unchanged) when the key is already present.
    clsCTGPeak* Add(const QString& sKey = QString());
    // By 1-based position or key (nullptr when there is no such peak); Clear removes the last first.
    using Base::begin;
    using Base::Clear;
    using Base::Count;
    using Base::end;
    using Base::Item;
    using Base::Remove;
};
