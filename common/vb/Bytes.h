#pragma once
// Little-endian packing of the binary files and frames, with bounds checks: a read past the end
// fails instead of touching memory it does not own.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <span>

namespace vb {

using ByteSpan = std::span<const uint8_t>;

[[nodiscard]] inline ByteSpan AsSpan(const QByteArray& a) {
    return {reinterpret_cast<const uint8_t*>(a.constData()), static_cast<size_t>(a.size())};
}

// Reads at absolute offsets of a span. Every read checks offset and width against the size.
class ByteReader {
public:
    explicit ByteReader(ByteSpan data) : m_data(data) {}
    explicit ByteReader(const QByteArray& a) : m_data(AsSpan(a)) {}

    [[nodiscard]] size_t size() const { return m_data.size(); }
    [[nodiscard]] bool Has(int64_t offset, int64_t width) const {
        return offset >= 0 && width >= 0 &&
               static_cast<uint64_t>(offset) + static_cast<uint64_t>(width) <= m_data.size();
    }
    [[nodiscard]] std::optional<uint8_t> U8(int64_t offset) const;
    [[nodiscard]] std::optional<int16_t> I16(int64_t offset) const;
    [[nodiscard]] std::optional<uint16_t> U16(int64_t offset) const;
    [[nodiscard]] std::optional<int32_t> I32(int64_t offset) const;
    [[nodiscard]] std::optional<uint32_t> U32(int64_t offset) const;
    [[nodiscard]] std::optional<float> F32(int64_t offset) const;
    [[nodiscard]] std::optional<double> F64(int64_t offset) const;
    // Raw bytes; empty optional when out of range.
    [[nodiscard]] std::optional<ByteSpan> Bytes(int64_t offset, int64_t width) const;
    // A fixed-width ANSI text field, trimmed of blanks and NULs.
    [[nodiscard]] std::optional<QString> FixedText(int64_t offset, int64_t width) const;

private:
    ByteSpan m_data;
};

// Appends little-endian values to a byte array.
class ByteWriter {
public:
    explicit ByteWriter(QByteArray& out) : m_out(out) {}
    void U8(uint8_t v) { m_out.append(static_cast<char>(v)); }
    void I16(int16_t v) { U16(static_cast<uint16_t>(v)); }
    void U16(uint16_t v);
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void U32(uint32_t v);
    void F32(float v);
    void F64(double v);
    void Bytes(const void* data, qsizetype n) { m_out.append(static_cast<const char*>(data), n); }
    void Zeros(qsizetype n) { m_out.append(n, '\0'); }
    // A fixed-width ANSI text field: left-aligned, filled with blanks to the width, cut at it.
    void FixedText(const QString& s, qsizetype width);

private:
    QByteArray& m_out;
};

// The field bytes alone, for writers that place fields at fixed offsets.
[[nodiscard]] QByteArray FixedTextBytes(const QString& s, qsizetype width);
// A text cut to at most width UTF-16 units (a column's width), never between the two halves of a
// surrogate pair: a character that does not fit whole is left out.
[[nodiscard]] QString LeftText(const QString& s, qsizetype width);
// Removes leading and trailing blanks and NUL characters.
[[nodiscard]] QString TrimBlanksAndNuls(const QString& s);

}  // namespace vb
