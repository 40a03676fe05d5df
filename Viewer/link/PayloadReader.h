#pragma once
// What the monitor decoders share: a payload reader whose every index is checked (a read beyond
// the payload ends the decode with a described failure instead of touching memory), the debug
// switch, and the bed's debug key list.
#include <QString>
#include <cstdint>
#include <initializer_list>
#include <utility>

#include "common/vb/Bytes.h"

class clsDevice;

namespace linkdec {

// A read beyond the payload; caught by the decoder that made it.
class OutOfRange {
public:
    OutOfRange(int64_t nIndex, size_t nSize) : m_nIndex(nIndex), m_nSize(nSize) {}
    [[nodiscard]] QString Description() const {
        return QStringLiteral("Subscript out of range (byte %1 of a payload of %2)")
            .arg(m_nIndex)
            .arg(m_nSize);
    }

private:
    int64_t m_nIndex;
    size_t m_nSize;
};

class PayloadReader {
public:
    explicit PayloadReader(vb::ByteSpan buf) : m_buf(buf) {}
    [[nodiscard]] uint8_t operator[](int64_t i) const {
        if (i < 0 || static_cast<uint64_t>(i) >= m_buf.size()) throw OutOfRange(i, m_buf.size());
        return m_buf[static_cast<size_t>(i)];
    }
    // Unsigned 16-bit little-endian at i, i + 1.
    [[nodiscard]] uint16_t U16(int64_t i) const {
        return static_cast<uint16_t>((*this)[i] | ((*this)[i + 1] << 8));
    }
    // nCount bytes from i.
    [[nodiscard]] vb::ByteSpan Span(int64_t i, int64_t nCount) const {
        if (nCount < 0 || i < 0 || static_cast<uint64_t>(i) + static_cast<uint64_t>(nCount) > m_buf.size())
            throw OutOfRange(i + (nCount > 0 ? nCount - 1 : 0), m_buf.size());
        return m_buf.subspan(static_cast<size_t>(i), static_cast<size_t>(nCount));
    }
    [[nodiscard]] int64_t size() const { return static_cast<int64_t>(m_buf.size()); }
    [[nodiscard]] vb::ByteSpan Bytes() const { return m_buf; }

private:
    vb::ByteSpan m_buf;
};

// Sets a debug key of the bed to its value's decimal text (an existing key is updated).
void Key(clsDevice& Device, const QString& sKey, int64_t nValue);
void Key(clsDevice& Device, const QString& sKey, const QString& sValue);
// The keys every decoder lists first: device number, decode time, host address, protocol version.
void IdentityKeys(clsDevice& Device);
// A package's debug keys with their values, in order.
void Keys(clsDevice& Device, std::initializer_list<std::pair<const char*, int64_t>> keys);

}  // namespace linkdec
