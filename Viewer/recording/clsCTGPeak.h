#pragma once
// One acceleration, deceleration or contraction found by the analysis, and the list of them in
// the order the analysis added them (accelerations, then decelerations, then contractions).
#include <QString>
#include <cstdint>

#include "common/vb/KeyedCollection.h"

class clsCTGPeak {
public:
    int32_t nStyle = 0;      // 1 acceleration, 2 deceleration, 4 contraction
    int32_t nStyleEx = 0;    // class bit: 16, 32 accelerations; 64, 128, 512, 1024 decelerations
    int32_t nStart = 0;      // first dot within the analysed span
    int32_t nKeep = 0;       // duration in seconds
    int32_t nHeight = 0;     // distance of the extreme from the baseline
    int32_t nMidValPtr = 0;  // dot of the extreme within the span
    int32_t nMidVal = 0;     // the extreme value

    // The label of charts and prints, e.g. "<late deceleration> : 25bpmX40s".
    [[nodiscard]] QString ShowInfo() const;
};

class cltCTGPeak {
public:
    // A new peak with every member 0, appended; under sKey only when it is not empty. nullptr
    // (list unchanged) when the key is already present.
    clsCTGPeak* Add(const QString& sKey = QString());
    // 1-based position or key; nullptr when there is no such peak.
    [[nodiscard]] clsCTGPeak* Item(int nIndex) const { return m_col.Item(nIndex); }
    [[nodiscard]] clsCTGPeak* Item(const QString& sKey) const { return m_col.Item(sKey); }
    [[nodiscard]] int Count() const { return m_col.Count(); }
    bool Remove(int nIndex) { return m_col.Remove(nIndex); }
    bool Remove(const QString& sKey) { return m_col.Remove(sKey); }
    // Removes every peak, the last first.
    void Clear() { m_col.Clear(); }
    [[nodiscard]] auto begin() const { return m_col.begin(); }
    [[nodiscard]] auto end() const { return m_col.end(); }

private:
    vb::KeyedCollection<clsCTGPeak> m_col;
};
