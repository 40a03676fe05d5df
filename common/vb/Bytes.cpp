/*
 * Turns numbers and fixed-width text into little-endian bytes and back. Numeric reads pass the
 * result of Has to ReadLE, which returns an empty optional before touching the data when the field
 * does not fit. Writes split larger values into smaller ones, low part first, and append them.
 * Text fields pass through the code page, so their widths count bytes.
 */
#include "common/vb/Bytes.h"

#include <cstring>

#include "common/vb/CodePage.h"

namespace vb {

namespace {

template <typename T>
std::optional<T> ReadLE(ByteSpan d, int64_t offset, bool ok) {
    if (!ok) return std::nullopt;
    uint64_t v = 0;
    // Byte i lands at bit 8 * i whatever the host's byte order: FE FF gives 0xFFFE, which the
    // final cast makes -2 for int16_t.
    for (size_t i = 0; i < sizeof(T); ++i)
        v |= static_cast<uint64_t>(d[static_cast<size_t>(offset) + i]) << (8 * i);
    if constexpr (std::is_floating_point_v<T>) {
        T out;
        if constexpr (sizeof(T) == 4) {
            // Narrowed first, so that memcpy takes the four bytes that hold the value on a
            // big-endian host too.
            const auto u = static_cast<uint32_t>(v);
            std::memcpy(&out, &u, 4);
        } else {
            std::memcpy(&out, &v, 8);
        }
        return out;
    } else {
        return static_cast<T>(v);
    }
}

}  // namespace

std::optional<uint8_t> ByteReader::U8(int64_t o) const {
    return ReadLE<uint8_t>(m_data, o, Has(o, 1));
}
std::optional<int16_t> ByteReader::I16(int64_t o) const {
    return ReadLE<int16_t>(m_data, o, Has(o, 2));
}
std::optional<uint16_t> ByteReader::U16(int64_t o) const {
    return ReadLE<uint16_t>(m_data, o, Has(o, 2));
}
std::optional<int32_t> ByteReader::I32(int64_t o) const {
    return ReadLE<int32_t>(m_data, o, Has(o, 4));
}
std::optional<uint32_t> ByteReader::U32(int64_t o) const {
    return ReadLE<uint32_t>(m_data, o, Has(o, 4));
}
std::optional<float> ByteReader::F32(int64_t o) const {
    return ReadLE<float>(m_data, o, Has(o, 4));
}
std::optional<double> ByteReader::F64(int64_t o) const {
    return ReadLE<double>(m_data, o, Has(o, 8));
}

// The result is a view into the reader's data, not a copy, so it lasts only as long as those bytes
// do.
std::optional<ByteSpan> ByteReader::Bytes(int64_t o, int64_t w) const {
    if (!Has(o, w)) return std::nullopt;
    return m_data.subspan(static_cast<size_t>(o), static_cast<size_t>(w));
}

std::optional<QString> ByteReader::FixedText(int64_t o, int64_t w) const {
    const auto b = Bytes(o, w);
    if (!b) return std::nullopt;
    return TrimBlanksAndNuls(
        FromAnsi(reinterpret_cast<const char*>(b->data()), static_cast<qsizetype>(b->size())));
}

void ByteWriter::U16(uint16_t v) {
    U8(static_cast<uint8_t>(v & 0xFF));
    U8(static_cast<uint8_t>(v >> 8));
}

void ByteWriter::U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) U8(static_cast<uint8_t>((v >> (8 * i)) & 0xFF));
}

void ByteWriter::F32(float v) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    U32(u);
}

void ByteWriter::F64(double v) {
    uint64_t u;
    std::memcpy(&u, &v, 8);
    U32(static_cast<uint32_t>(u & 0xFFFFFFFFu));
    U32(static_cast<uint32_t>(u >> 32));
}

void ByteWriter::FixedText(const QString& s, qsizetype width) {
    m_out.append(FixedTextBytes(s, width));
}

QByteArray FixedTextBytes(const QString& s, qsizetype width) {
    // Encoded before it is cut, because the width counts bytes of the code page, not UTF-16 units.
    QByteArray b = ToAnsi(s).left(width);
    if (b.size() < width) b.append(width - b.size(), ' ');
    return b;
}

QString LeftText(const QString& s, qsizetype width) {
    if (width <= 0) return s.isNull() ? QString() : QStringLiteral("");
    if (s.size() <= width) return s;
    // s is longer than width here, so s[n] exists. With width 3 and two letters before a surrogate
    // pair, n drops to 2 and both halves are left out.
    qsizetype n = width;
    if (s[n - 1].isHighSurrogate() && s[n].isLowSurrogate()) --n;
    return s.left(n);
}

QString TrimBlanksAndNuls(const QString& s) {
    qsizetype a = 0, e = s.size();
    while (a < e && (s[a] == u' ' || s[a] == QChar(0))) ++a;
    while (e > a && (s[e - 1] == u' ' || s[e - 1] == QChar(0))) --e;
    return s.mid(a, e - a);
}

}  // namespace vb
