#pragma once
// Value descriptors: for one measured parameter its valid raw range, the no-value code, the
// optional linear conversion to the shown unit, the display format, the unit and the name.
// cltBioValue holds one descriptor per parameter under the parameter's key name.
#include <QString>
#include <cstdint>
#include <memory>

#include "common/vb/KeyedCollection.h"

class clsBioValue {
public:
    // Sets name, range, format, unit and no-value code and switches the conversion off; the factor
    // and offset keep their values.
    void Init(const QString& sNewName, int32_t nNewMin, int32_t nNewMax, const QString& sNewFormat,
              const QString& sNewUnit, int32_t nNewNull);
    // Shown value = fNewA x raw + fNewB from now on, in the new format and unit.
    void SetFun(float fNewA, float fNewB, const QString& sNewFormat, const QString& sNewUnit);

    // nValue when it lies in nMin..nMax, else nNull.
    [[nodiscard]] int32_t FixValue(int32_t nValue) const;
    // The number shown for a raw value, in single precision as the display computes it.
    [[nodiscard]] float ShowValue(int32_t nValue) const;
    // "[name : ]value[ unit]"; a value outside the range shows as "- - -".
    [[nodiscard]] QString ShowText(int32_t nValue, bool bShowName, bool bShowUnit) const;
    // The name, followed by "(unit)" only when bShowUnit is exactly -1 (true): other non-zero
    // numbers give the name alone, as the stored switches always did.
    [[nodiscard]] QString ShowCaption(int32_t bShowUnit) const;
    [[nodiscard]] QString ShowCaption(bool bShowUnit) const { return ShowCaption(bShowUnit ? -1 : 0); }
    // The raw value of a shown number, halves to even; no range check.
    [[nodiscard]] int32_t GetOriginalValue(double vShowNum) const;

    int32_t nMax = 0;
    int32_t nMin = 0;
    int32_t nNull = 255;
    QString sFormat;
    QString sUnit;

private:
    QString m_sName;
    bool m_bFun = false;
    float m_fA = 0.0f;
    float m_fB = 0.0f;
};

class cltBioValue {
public:
    // Builds the fourteen descriptors from the constants and the language table.
    cltBioValue();

    // A new descriptor under sKey (without a key when empty), for the caller to Init; nullptr
    // when the key is taken.
    clsBioValue* Add(const QString& sKey);
    // nullptr for an absent key or an index out of range.
    [[nodiscard]] clsBioValue* Item(int nIndex) const { return m_col.Item(nIndex); }
    [[nodiscard]] clsBioValue* Item(const QString& sKey) const { return m_col.Item(sKey); }
    [[nodiscard]] clsBioValue* Item(const char* sKey) const { return m_col.Item(sKey); }
    [[nodiscard]] int Count() const { return m_col.Count(); }
    bool Remove(int nIndex) { return m_col.Remove(nIndex); }
    bool Remove(const QString& sKey) { return m_col.Remove(sKey); }
    [[nodiscard]] QString KeyAt(int nIndex) const { return m_col.KeyAt(nIndex); }

    [[nodiscard]] auto begin() const { return m_col.begin(); }
    [[nodiscard]] auto end() const { return m_col.end(); }

private:
    vb::KeyedCollection<clsBioValue> m_col;
};
