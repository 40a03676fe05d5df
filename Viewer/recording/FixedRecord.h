#pragma once
// A fixed-size binary record of the recording files (a file head, an event record) held as its
// bytes, with little-endian fields read and written at their offsets. Fields no code looks at are
// carried through a load and a save untouched, so a rewritten file keeps them byte for byte.
// Every access is checked against the record's size: a field that does not fit reads as zero or
// an empty text and is not written.
#include <QByteArray>
#include <QString>
#include <cstdint>

#include "common/vb/Bytes.h"
#include "common/vb/Date.h"

namespace recording {

class FixedRecord {
public:
    // nSize bytes of 0.
    explicit FixedRecord(qsizetype nSize = 0) : m_bytes(nSize, '\0') {}

    [[nodiscard]] qsizetype Size() const { return m_bytes.size(); }
    [[nodiscard]] const QByteArray& Bytes() const { return m_bytes; }
    // Replaces the content with the first Size() bytes at nOffset of data; false (nothing
    // changed) when data does not hold them.
    bool Load(vb::ByteSpan data, int64_t nOffset);
    // Copies bytes from data into the record at nAt; false (nothing changed) when they do not fit.
    bool LoadPart(vb::ByteSpan data, int64_t nOffset, qsizetype nAt, qsizetype nLen);

    [[nodiscard]] int32_t Long(qsizetype nAt) const;
    [[nodiscard]] float Real(qsizetype nAt) const;
    [[nodiscard]] vb::Date Date(qsizetype nAt) const;
    // The text field converted from the ANSI code page, without leading and trailing blanks and NULs.
    [[nodiscard]] QString Text(qsizetype nAt, qsizetype nWidth) const;
    // The field's raw bytes.
    [[nodiscard]] QByteArray Raw(qsizetype nAt, qsizetype nWidth) const;

    void SetLong(qsizetype nAt, int32_t v);
    void SetReal(qsizetype nAt, float v);
    void SetDate(qsizetype nAt, vb::Date v);
    // Left-aligned in the code page, filled with blanks to nWidth bytes and cut at it.
    void SetText(qsizetype nAt, qsizetype nWidth, const QString& s);
    // nWidth blanks.
    void SetBlanks(qsizetype nAt, qsizetype nWidth);

private:
    [[nodiscard]] bool Fits(qsizetype nAt, qsizetype nWidth) const {
        return nAt >= 0 && nWidth >= 0 && nAt <= m_bytes.size() - nWidth;
    }
    void Put(qsizetype nAt, const void* src, qsizetype n);

    QByteArray m_bytes;
};

}  // namespace recording
