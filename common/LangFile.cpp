#include "common/LangFile.h"

#include <QStringDecoder>
#include <QStringList>
#include <algorithm>

#include "common/vb/Convert.h"

namespace mdlLang {

namespace {

QString Utf16(const QByteArray& b, qsizetype from, bool bLittle) {
    QString s;
    s.reserve((b.size() - from) / 2);
    for (qsizetype i = from; i + 1 < b.size(); i += 2) {
        const auto first = static_cast<uint8_t>(b[i]);
        const auto second = static_cast<uint8_t>(b[i + 1]);
        s += QChar(static_cast<char16_t>(bLittle ? (first | (second << 8)) : ((first << 8) | second)));
    }
    return s;
}

QString Decode(const QByteArray& b) {
    if (b.startsWith("\xFF\xFE")) return Utf16(b, 2, true);
    if (b.startsWith("\xFE\xFF")) return Utf16(b, 2, false);
    if (b.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(b.mid(3));
    // Without a byte-order mark the file is UTF-16LE, unless it has no NUL byte at all and reads as
    // UTF-8: then it was saved by an editor that chose UTF-8.
    if (!b.contains('\0')) {
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString s = utf8.decode(b);
        if (!utf8.hasError()) return s;
    }
    return Utf16(b, 0, true);
}

QStringList Lines(const QString& text) {
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    QStringList lines = t.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

struct Entry {
    bool bOK = false;
    int32_t nIndex = 0;
    QString sText;
};

Entry ParseLine(const QString& line) {
    const qsizetype comma = line.indexOf(u',');
    if (comma < 0 || line.size() - (comma + 1) < 3) return {};
    const qsizetype from = comma + 3;
    return {true, vb::ValLong(line.left(comma)), line.mid(from, line.size() - from - 1)};
}

}  // namespace

LangFileResult ParseLangFile(const QByteArray& bytes, int32_t nMaxLoadStr) {
    LangFileResult r;
    r.table.assign(static_cast<size_t>(std::max(nMaxLoadStr, 0)), QString());
    const QStringList lines = Lines(Decode(bytes));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].isEmpty()) continue;
        const Entry e = ParseLine(lines[i]);
        if (!e.bOK) {
            r.badLines.push_back(static_cast<int32_t>(i + 1));
            continue;
        }
        if (e.nIndex < 0 || e.nIndex >= nMaxLoadStr) continue;
        r.table[static_cast<size_t>(e.nIndex)] = e.sText;
    }
    return r;
}

std::map<int32_t, QString> ReadLangEntries(const QByteArray& bytes) {
    std::map<int32_t, QString> out;
    for (const QString& line : Lines(Decode(bytes))) {
        const Entry e = ParseLine(line);
        if (e.bOK) out[e.nIndex] = e.sText;
    }
    return out;
}

QByteArray EncodeLangFile(const std::map<int32_t, QString>& texts) {
    QString text;
    for (const auto& [n, s] : texts)
        text += QString::number(n) + QStringLiteral(", \"") + s + QStringLiteral("\"\r\n");
    QByteArray out("\xFF\xFE", 2);
    out.reserve(2 + text.size() * 2);
    for (const QChar c : text) {
        out.append(static_cast<char>(c.unicode() & 0xFF));
        out.append(static_cast<char>(c.unicode() >> 8));
    }
    return out;
}

}  // namespace mdlLang
