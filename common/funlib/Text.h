#pragma once
// Small text and byte helpers shared by the viewer and the gateway.
#include <QString>
#include <cstdint>

#include "common/vb/Bytes.h"

namespace mdlFunLib {

// Low 8 bits of the sum of buf[nFirst..nLast], both ends included; 0 when nFirst > nLast.
// A range outside the buffer gives -1, which never equals a sum byte.
[[nodiscard]] int32_t ByteSum(vb::ByteSpan buf, int64_t nFirst, int64_t nLast);

// Without leading and trailing blanks (32) and NULs (0); tabs and line breaks stay.
[[nodiscard]] QString TrimEx(const QString& s);

// The text after the last "." (the whole text when it has none).
[[nodiscard]] QString GetFileExt(const QString& sName);

}  // namespace mdlFunLib
