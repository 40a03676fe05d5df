/*
 * Decoding tests the byte-order marks first and uses the caller's choice only for unmarked bytes.
 * Encoding puts the mark in front, so its output decodes back the same whatever that choice is.
 */
#include "common/funlib/UnicodeText.h"

#include <QStringDecoder>

#include "common/vb/CodePage.h"

namespace mdlFunLib {

namespace {

QString Utf16(const QByteArray& b, qsizetype from, bool bLittle) {
    QString s;
    s.reserve((b.size() - from) / 2);
    for (qsizetype i = from; i + 1 < b.size(); i += 2) {
        const auto first = static_cast<uint8_t>(b[i]);
        const auto second = static_cast<uint8_t>(b[i + 1]);
        // Bytes 41 00 give U+0041 when bLittle, U+4100 otherwise. Surrogate halves are copied as
        // separate units, not checked for pairing.
        s += QChar(static_cast<char16_t>(bLittle ? (first | (second << 8)) : ((first << 8) | second)));
    }
    return s;
}

}  // namespace

QString DecodeUnicodeText(const QByteArray& bytes, Unmarked unmarked) {
    if (bytes.startsWith("\xFF\xFE")) return Utf16(bytes, 2, true);
    if (bytes.startsWith("\xFE\xFF")) return Utf16(bytes, 2, false);
    if (bytes.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(bytes.mid(3));
    if (unmarked == Unmarked::Ansi) return vb::FromAnsi(bytes);
    // An editor that saved the file without a mark may have chosen UTF-8: then no byte is NUL.
    if (!bytes.contains('\0')) {
        // Latin text in UTF-16LE has NUL high bytes and never gets here; NUL-free bytes that fail
        // as UTF-8 are read as UTF-16LE below.
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString s = utf8.decode(bytes);
        if (!utf8.hasError()) return s;
    }
    return Utf16(bytes, 0, true);
}

QByteArray EncodeUtf16Le(const QString& text) {
    QByteArray out("\xFF\xFE", 2);
    out.reserve(2 + text.size() * 2);
    for (const QChar c : text) {
        // Low byte first: U+20AC is written as AC 20.
        out.append(static_cast<char>(c.unicode() & 0xFF));
        out.append(static_cast<char>(c.unicode() >> 8));
    }
    return out;
}

}  // namespace mdlFunLib
