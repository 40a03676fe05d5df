#pragma once
// Small helpers that know the viewer's own texts: decoders of fields in monitor and trace-file
// buffers, the ECG lead names and the alarm texts.
#include <QString>
#include <cstdint>

#include "common/vb/Bytes.h"
#include "common/vb/Date.h"

namespace mdlApp {

// A UTF-16 text field stored high byte first, nLen bytes from nStart; stops at the code 0; with
// bFilter the characters of conDisabledChar are dropped. A field beyond the buffer logs
// "Buf Overflow." and gives the empty text.
[[nodiscard]] QString ByteToUnicodeStr(vb::ByteSpan buf, int32_t nLen, int32_t nStart, bool bFilter);
// An 8-byte date field at n (second, minute, hour, day, month, 16-bit year from n + 1); the null
// date when out of the buffer, invalid, or not strictly between 1950 and 2100.
[[nodiscard]] vb::Date ByteToDate(vb::ByteSpan buf, int32_t n);
// A signed 32-bit little-endian number at n; 0 when out of the buffer.
[[nodiscard]] int32_t ByteToLong(vb::ByteSpan buf, int32_t n);

[[nodiscard]] QString ECGLeadName(int32_t n);
[[nodiscard]] QString AlarmLevelText(int32_t nLevel);
[[nodiscard]] QString AlarmStyleText(int32_t nStyle);

}  // namespace mdlApp
