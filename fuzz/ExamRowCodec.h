#pragma once
// The values of one exam row as the fuzz input carries them, so that libFuzzer varies the type of
// every column as well as its value: per column a kind byte (0 null, 1 whole number, 2 real
// number, 3 text, 4 bytes; taken modulo 5), then 8 little-endian bytes for a number or a length
// byte and that many bytes (UTF-8 for a text). Missing bytes read as zero.
#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <cstdint>
#include <cstring>

namespace fuzz {

inline constexpr int kExamColumns = 24;

class ExamRowReader {
public:
    explicit ExamRowReader(const QByteArray& bytes) : m_bytes(bytes) {}

    [[nodiscard]] QVariantList Row() {
        QVariantList row;
        for (int i = 0; i < kExamColumns; ++i) row << Value();
        return row;
    }

private:
    uint8_t Byte() { return m_at < m_bytes.size() ? static_cast<uint8_t>(m_bytes[m_at++]) : 0; }
    uint64_t Bits() {
        uint64_t v = 0;
        for (int k = 0; k < 8; ++k) v |= static_cast<uint64_t>(Byte()) << (8 * k);
        return v;
    }
    QByteArray Chunk() {
        const qsizetype n = std::min<qsizetype>(Byte(), m_bytes.size() - m_at);
        const QByteArray out = m_bytes.mid(m_at, n);
        m_at += n;
        return out;
    }
    QVariant Value() {
        switch (Byte() % 5) {
            case 1:
                return QVariant::fromValue(static_cast<qint64>(Bits()));
            case 2: {
                const uint64_t b = Bits();
                double d = 0.0;
                std::memcpy(&d, &b, sizeof d);
                return d;
            }
            case 3:
                return QString::fromUtf8(Chunk());
            case 4:
                return Chunk();
            default:
                return QVariant();
        }
    }

    QByteArray m_bytes;
    qsizetype m_at = 0;
};

// The input form of a row (the seeds): whole numbers and texts; anything else is a null.
inline QByteArray EncodeExamRow(const QVariantList& row) {
    QByteArray out;
    for (const QVariant& v : row) {
        if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) {
            out += char(1);
            const auto n = static_cast<uint64_t>(v.toLongLong());
            for (int k = 0; k < 8; ++k) out += static_cast<char>((n >> (8 * k)) & 0xFF);
        } else if (v.typeId() == QMetaType::QString) {
            const QByteArray t = v.toString().toUtf8().left(255);
            out += char(3);
            out += static_cast<char>(t.size());
            out += t;
        } else {
            out += char(0);
        }
    }
    return out;
}

}  // namespace fuzz
