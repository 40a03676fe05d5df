#pragma once
// Language files: UTF-16 text, one entry per line: the text's number, a comma, one blank, and the
// text in double quotes ( 52, "The program is already running." ). Only the first comma of a line
// separates; the blank and the two quotes are dropped without being looked at.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <map>
#include <vector>

namespace mdlLang {

struct LangFileResult {
    std::vector<QString> table;     // nMaxLoadStr entries; an entry no line sets is empty
    std::vector<int32_t> badLines;  // 1-based numbers of malformed lines, which were skipped
};

// Decodes the bytes (UTF-16LE or UTF-16BE with byte-order mark, UTF-8 with or without one, else
// UTF-16LE) and reads the lines. An index below 0 or not below nMaxLoadStr is ignored; a later line
// with the same index replaces an earlier one; the index is the leading number of the text before
// the comma, rounded.
[[nodiscard]] LangFileResult ParseLangFile(const QByteArray& bytes, int32_t nMaxLoadStr);

// The table size that holds every number of the file: its highest number plus one, at least nLeast
// and at most nMost.
[[nodiscard]] int32_t TableSizeFor(const QByteArray& bytes, int32_t nLeast, int32_t nMost);

// The lines of a language file (number to text, in number order) as UTF-16LE with byte-order mark
// and CR LF line ends: the form the shipped files have.
[[nodiscard]] QByteArray EncodeLangFile(const std::map<int32_t, QString>& texts);
// Every well-formed line of a file as number to text (for editing a file).
[[nodiscard]] std::map<int32_t, QString> ReadLangEntries(const QByteArray& bytes);

}  // namespace mdlLang
