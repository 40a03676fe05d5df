/*
 * Reads and changes single values in [section] files. Both routines take the whole file through
 * ReadLines, which settles encoding and line ends, and find the place with SectionOf and
 * KeyMatches, so they agree on which line holds a key. WriteIni changes or adds one entry in the
 * list of lines and hands the whole text, in the encoding found, to WriteWhole. Nothing is cached:
 * each call reads the file again.
 */
#include "common/funlib/Ini.h"

#include <QFile>
#include <QStringList>

#include "common/funlib/PlainFile.h"
#include "common/funlib/UnicodeText.h"
#include "common/funlib/WholeFile.h"
#include "common/vb/CodePage.h"

namespace mdlFunLib {

namespace {

constexpr qsizetype kMaxValue = 255;

// How a file's text was stored, so that a rewrite keeps it.
enum class IniEncoding { Ansi, Utf16Le, Utf8Bom };

QStringList ReadLines(const QString& path, bool* exists, IniEncoding* encoding = nullptr) {
    QFile f;
    // A named pipe planted under the name would hold the program for good, a link would bring in
    // another file's settings: neither is read, and the first time is logged.
    *exists = OpenPlainFile(path, f);
    if (!*exists) {
        TellNotAFileOnce(QStringLiteral("mdlFunLib.ReadIni"), path, NotAFile(path));
        return {};
    }
    const QByteArray raw = f.readAll();
    QString text;
    IniEncoding enc = IniEncoding::Ansi;
    if (raw.startsWith("\xFF\xFE")) {
        enc = IniEncoding::Utf16Le;
        // The two mark bytes are skipped and the rest counted in 16-bit units; an odd last byte is
        // dropped.
        text = QString(reinterpret_cast<const QChar*>(raw.constData() + 2), (raw.size() - 2) / 2);
    } else if (raw.startsWith("\xEF\xBB\xBF")) {
        enc = IniEncoding::Utf8Bom;
        text = QString::fromUtf8(raw.mid(3));
    } else {
        text = vb::FromAnsi(raw);
    }
    if (encoding) *encoding = enc;
    // CR LF goes first; the other way round each such pair would become two line ends and leave an
    // empty line between.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text.split(u'\n');
}

QByteArray Encode(const QString& text, IniEncoding enc) {
    switch (enc) {
        case IniEncoding::Utf16Le:
            return EncodeUtf16Le(text);
        case IniEncoding::Utf8Bom:
            return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
        case IniEncoding::Ansi:
            break;
    }
    return vb::ToAnsi(text);
}

// The section name of a "[name]" line, or a null text for any other line.
QString SectionOf(const QString& line) {
    const QString t = line.trimmed();
    if (!t.startsWith(u'[')) return QString();
    const qsizetype close = t.indexOf(u']');
    // A missing "]" is tolerated: "[Net" names the section "Net" just as "[ Net ] text" does.
    return (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
}

bool KeyMatches(const QString& line, const QString& key, QString* value) {
    // The first "=" splits the line, so "Path = a=b" has the key "Path" and the value "a=b". A
    // line ";Host=x" has the key ";Host" and does not match "Host".
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0) return false;
    if (line.left(eq).trimmed().compare(key.trimmed(), Qt::CaseInsensitive) != 0) return false;
    if (value) *value = line.mid(eq + 1).trimmed();
    return true;
}

}  // namespace

QString ReadIni(const QString& sFile, const QString& sSection, const QString& sKey, const QString& sDefault) {
    bool exists = false;
    const QStringList lines = ReadLines(sFile, &exists);
    bool inSection = false;
    for (const QString& line : lines) {
        const QString sec = SectionOf(line);
        if (!sec.isNull()) {
            // Only the first section of that name is searched, as the platform did.
            if (inSection) break;
            inSection = sec.compare(sSection.trimmed(), Qt::CaseInsensitive) == 0;
            continue;
        }
        QString value;
        if (inSection && KeyMatches(line, sKey, &value)) {
            // Trimming came before this, so blanks inside the quotes survive. The size test keeps
            // a value that is a single quote character, and the cut to 255 counts the text without
            // its quotes.
            if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
                value.back() == value.front())
                value = value.mid(1, value.size() - 2);
            value.truncate(kMaxValue);
            // An empty value ends the search with the default; a later line with the same key is
            // not tried.
            return value.isEmpty() ? sDefault : value;
        }
    }
    return sDefault;
}

bool WriteIni(const QString& sFile, const QString& sSection, const QString& sKey, const QString& sValue,
              int nMode) {
    bool exists = false;
    IniEncoding enc = IniEncoding::Ansi;
    QStringList lines = ReadLines(sFile, &exists, &enc);
    // Text ending in a line break splits into a last empty piece. Kept, it would add one blank
    // line at each write, since the join below ends with a break again.
    if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
    const QString entry = sKey.trimmed() + u'=' + sValue;
    qsizetype sectionAt = -1, lastOfSection = -1;
    bool written = false;
    for (qsizetype i = 0; i < lines.size() && !written; ++i) {
        const QString sec = SectionOf(lines[i]);
        if (!sec.isNull()) {
            if (sectionAt >= 0) break;
            if (sec.compare(sSection.trimmed(), Qt::CaseInsensitive) == 0) sectionAt = lastOfSection = i;
            continue;
        }
        if (sectionAt < 0) continue;
        // Blank lines do not move the insertion point, so a new key joins its section's last text:
        // with "[A]", "x=1", "", "[B]" it goes in at index 2, before the blank line.
        if (!lines[i].trimmed().isEmpty()) lastOfSection = i;
        if (KeyMatches(lines[i], sKey, nullptr)) {
            // The key stays as the file has it; only the value changes.
            lines[i] = lines[i].left(lines[i].indexOf(u'=')) + u'=' + sValue;
            written = true;
        }
    }
    if (!written) {
        if (sectionAt >= 0) {
            lines.insert(lastOfSection + 1, entry);
        } else {
            lines << u'[' + sSection.trimmed() + u']' << entry;
        }
    }
    // Every line is joined with CR LF, whatever break it had before. A new file is written as
    // Ansi, the value enc starts with.
    return WriteWhole(sFile, Encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"), enc),
                      nullptr, nMode);
}

}  // namespace mdlFunLib
