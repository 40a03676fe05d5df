#pragma once
// Maternal monitoring settings (section MOM): blood-pressure and temperature units, heart-rate
// source, wave layout and the maternal traces of the chart. Setting a unit re-scales the value
// descriptors of gBioValueList at once, so every later display follows it.
#include <cstdint>
#include <span>

#include "Viewer/framework/AttrTable.h"

class clsMOMAttr : public attr::Settings<clsMOMAttr> {
public:
    // Loads at once, and needs gBioValueList to apply the stored units (without it the units are only
    // kept). LoadAttr, DefaultAttr and SaveAttr walk Keys().
    clsMOMAttr();

    // 0 mmHg, any other value kPa.
    [[nodiscard]] int32_t NIBPUnit() const { return m_nNIBPUnit; }
    void SetNIBPUnit(int32_t n);
    // 0 degrees Celsius, any other value degrees Fahrenheit.
    [[nodiscard]] int32_t TempUnit() const { return m_nTempUnit; }
    void SetTempUnit(int32_t n);

    [[nodiscard]] static std::span<const attr::Key<clsMOMAttr>> Keys();

    // Set by LoadAttr from the key table.
    int32_t nHRSource = 0;  // 0 ECG first, else pulse first
    int32_t nFillWave = 0;
    int32_t nShowMHR = 0;
    int32_t nShowMSpO2 = 0;

private:
    int32_t m_nNIBPUnit = 0;
    int32_t m_nTempUnit = 0;
};
