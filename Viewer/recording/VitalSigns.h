#pragma once
// The maternal vital signs that monitors and trace files carry as texts of event marks: a fixed
// row of ten bytes in hexadecimal, or a list of coded items ("e064g0785064": heart rate 100, blood
// pressure 120/80 (100)). The texts come from outside, so every read is bounded: a digit that is
// missing or not hexadecimal reads as 255, the no-value byte, and is shown as no value.
#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>
#include <cstdint>
#include <vector>

namespace chart {

// The byte written as two hexadecimal digits at 0-based position p; 255 when either digit is
// missing or is not a hexadecimal digit.
[[nodiscard]] int32_t HexByteAt(QStringView s, qsizetype p);

// The ten bytes of a value row: MHR, MSpO2, SYS, DIA, MAP, RR, Temp1, then three unused.
[[nodiscard]] std::array<int32_t, 10> ParseVitalValues(QStringView sText);

// One coded item that shows a text: its letter (e heart rate, f SpO2, g blood pressure with
// SYS, DIA, MAP, h respiration, i and j the temperatures, k both temperatures) and its values.
struct VitalCodeItem {
    char cCode = 0;
    std::array<int32_t, 3> v{255, 255, 255};
};

// The items of a code text, without its leading and trailing blanks and NULs: each a lower-case
// letter, one character that is skipped and two hexadecimal digits per value. Letters a to d
// carry one skipped character and no value; any other character is skipped alone.
[[nodiscard]] std::vector<VitalCodeItem> ParseVitalCode(const QString& sText);

// The lines a chart prints for a value row (five lines) and for a code text (one per item), in the
// units and names of the value descriptors gBioValueList; no lines without it.
[[nodiscard]] QStringList VitalValueLines(QStringView sText);
[[nodiscard]] QStringList VitalCodeLines(const QString& sText);

}  // namespace chart
