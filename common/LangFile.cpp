/*
 * Turns language-file bytes into numbered texts and back. Both readers decode the bytes, split
 * them with Lines and pass single lines to ParseLine; ParseLangFile fills a fixed-size table and
 * notes bad lines, while ReadLangEntries drops bad lines silently and keeps even negative numbers.
 * TableSizeFor takes the highest key of that map.
 */
#include "common/LangFile.h"

#include <QStringList>
#include <algorithm>

#include "common/funlib/UnicodeText.h"
#include "common/vb/Convert.h"

namespace mdlLang {

namespace {

QStringList Lines(const QString& text) {
    QString t = text;
    // CR LF must be folded before lone CR, or it would count as two line ends.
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
    // Skips comma, blank and opening quote by position: in 52, "Hi" the comma is at 2, so the text
    // starts at 5 and runs 8 - 5 - 1 = 2 characters.
    const qsizetype from = comma + 3;
    return {true, vb::ValLong(line.left(comma)), line.mid(from, line.size() - from - 1)};
}

}  // namespace

LangFileResult ParseLangFile(const QByteArray& bytes, int32_t nMaxLoadStr) {
    LangFileResult r;
    r.table.assign(static_cast<size_t>(std::max(nMaxLoadStr, 0)), QString());
    const QStringList lines = Lines(mdlFunLib::DecodeUnicodeText(bytes, mdlFunLib::Unmarked::Utf16));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Empty lines are not reported, but still count in the numbers of later bad lines.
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

int32_t TableSizeFor(const QByteArray& bytes, int32_t nLeast, int32_t nMost) {
    const std::map<int32_t, QString> entries = ReadLangEntries(bytes);
    if (entries.empty() || entries.rbegin()->first < nLeast) return nLeast;
    // Capping before adding one keeps the sum from overflowing; a highest number of 600 with
    // limits 500 and 1000 gives 601.
    return std::max(nLeast, std::min(entries.rbegin()->first, nMost - 1) + 1);
}

std::map<int32_t, QString> ReadLangEntries(const QByteArray& bytes) {
    std::map<int32_t, QString> out;
    for (const QString& line : Lines(mdlFunLib::DecodeUnicodeText(bytes, mdlFunLib::Unmarked::Utf16))) {
        const Entry e = ParseLine(line);
        if (e.bOK) out[e.nIndex] = e.sText;
    }
    return out;
}

QByteArray EncodeLangFile(const std::map<int32_t, QString>& texts) {
    QString text;
    for (const auto& [n, s] : texts)
        text += QString::number(n) + QStringLiteral(", \"") + s + QStringLiteral("\"\r\n");
    return mdlFunLib::EncodeUtf16Le(text);
}

}  // namespace mdlLang
