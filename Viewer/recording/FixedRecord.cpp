/*
 * Moves fields between the record's bytes and typed values, testing the range before any byte is
 * copied. Getters read through a ByteReader over the whole record and turn a failed read into zero
 * or an empty value. The number and text setters first encode into a temporary array and hand it
 * to Put, so a field is written whole or not at all.
 */
#include "Viewer/recording/FixedRecord.h"

#include <cstring>

namespace recording {

bool FixedRecord::Load(vb::ByteSpan data, int64_t nOffset) {
    return LoadPart(data, nOffset, 0, m_bytes.size());
}

bool FixedRecord::LoadPart(vb::ByteSpan data, int64_t nOffset, qsizetype nAt, qsizetype nLen) {
    const auto src = vb::ByteReader(data).Bytes(nOffset, nLen);
    // Put drops a block that does not fit without telling, so the target range is tested here to
    // return false.
    if (!src || !Fits(nAt, nLen)) return false;
    Put(nAt, src->data(), nLen);
    return true;
}

int32_t FixedRecord::Long(qsizetype nAt) const {
    return vb::ByteReader(m_bytes).I32(nAt).value_or(0);
}

float FixedRecord::Real(qsizetype nAt) const {
    return vb::ByteReader(m_bytes).F32(nAt).value_or(0.0F);
}

vb::Date FixedRecord::Date(qsizetype nAt) const {
    return vb::ByteReader(m_bytes).F64(nAt).value_or(0.0);
}

QString FixedRecord::Text(qsizetype nAt, qsizetype nWidth) const {
    return vb::ByteReader(m_bytes).FixedText(nAt, nWidth).value_or(QString());
}

QByteArray FixedRecord::Raw(qsizetype nAt, qsizetype nWidth) const {
    return Fits(nAt, nWidth) ? m_bytes.mid(nAt, nWidth) : QByteArray();
}

void FixedRecord::Put(qsizetype nAt, const void* src, qsizetype n) {
    // In a record of 8 bytes a four-byte field at 5 is dropped, since 5 > 8 - 4.
    if (!Fits(nAt, n) || n == 0) return;
    std::memcpy(m_bytes.data() + nAt, src, static_cast<size_t>(n));
}

void FixedRecord::SetLong(qsizetype nAt, int32_t v) {
    QByteArray b;
    vb::ByteWriter(b).I32(v);
    Put(nAt, b.constData(), b.size());
}

void FixedRecord::SetReal(qsizetype nAt, float v) {
    QByteArray b;
    vb::ByteWriter(b).F32(v);
    Put(nAt, b.constData(), b.size());
}

void FixedRecord::SetDate(qsizetype nAt, vb::Date v) {
    QByteArray b;
    vb::ByteWriter(b).F64(v);
    Put(nAt, b.constData(), b.size());
}

void FixedRecord::SetText(qsizetype nAt, qsizetype nWidth, const QString& s) {
    const QByteArray b = vb::FixedTextBytes(s, nWidth);
    Put(nAt, b.constData(), b.size());
}

void FixedRecord::SetBlanks(qsizetype nAt, qsizetype nWidth) {
    if (!Fits(nAt, nWidth)) return;
    std::memset(m_bytes.data() + nAt, ' ', static_cast<size_t>(nWidth));
}

}  // namespace recording
