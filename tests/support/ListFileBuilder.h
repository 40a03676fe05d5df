#pragma once
// Bytes of a trend (.mvs) or NIBP (.nbp) file built straight from the layout, independent of the
// stores: N check times as little-endian doubles, then N bytes of each value column in turn.
#include <QByteArray>
#include <cstdint>
#include <vector>

#include "common/vb/Bytes.h"
#include "common/vb/Date.h"

namespace testsupport {

struct ListEntry {
    vb::Date tCheck;
    std::vector<uint8_t> values;  // 8 for a trend entry (HR ... Temp2), 3 for NIBP (SYS, DIA, MAP)
};

inline QByteArray BuildListFile(const std::vector<ListEntry>& entries) {
    QByteArray out;
    vb::ByteWriter w(out);
    for (const auto& e : entries) w.F64(e.tCheck);
    const size_t columns = entries.empty() ? 0 : entries.front().values.size();
    for (size_t c = 0; c < columns; ++c)
        for (const auto& e : entries) w.U8(e.values.at(c));
    return out;
}

}  // namespace testsupport
