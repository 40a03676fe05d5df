/*
 * Stateless helpers: a checksum over a byte range, and blank trimming and extension lookup on
 * text.
 */
#include "common/funlib/Text.h"

namespace mdlFunLib {

int32_t ByteSum(vb::ByteSpan buf, int64_t nFirst, int64_t nLast) {
    if (nFirst > nLast) return 0;
    // nLast is at least nFirst here, so once nFirst is known not to be negative the cast keeps its
    // value.
    if (nFirst < 0 || static_cast<uint64_t>(nLast) >= buf.size()) return -1;
    uint32_t sum = 0;
    for (int64_t i = nFirst; i <= nLast; ++i) sum += buf[static_cast<size_t>(i)];
    return static_cast<int32_t>(sum & 0xFF);
}

QString TrimEx(const QString& s) {
    return vb::TrimBlanksAndNuls(s);
}

QString GetFileExt(const QString& sName) {
    const qsizetype dot = sName.lastIndexOf(u'.');
    return dot < 0 ? sName : sName.mid(dot + 1);
}

}  // namespace mdlFunLib
