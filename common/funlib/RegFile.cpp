/*
 * Converts between an application's settings store and registry .reg text. Export builds the whole
 * text in memory from the store's sections and keys and writes it in one go. Import decodes the
 * file, joins continued lines into logical ones, demands a known header first and then hands each
 * remaining line to an Importer. Order matters there: a key line sets the section that the value
 * lines after it go to, and lines that cannot be applied are counted and passed over, not treated
 * as a failure of the file.
 */
#include "common/funlib/RegFile.h"

#include <QFile>
#include <QStringList>
#include <optional>

#include "common/funlib/PlainFile.h"
#include "common/funlib/Settings.h"
#include "common/funlib/UnicodeText.h"
#include "common/funlib/WholeFile.h"

namespace mdlFunLib {

namespace {

const QString kHeader5 = QStringLiteral("Windows Registry Editor Version 5.00");
const QString kHeader4 = QStringLiteral("REGEDIT4");
const QString kRoot = QStringLiteral("HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\");
const QString kCrLf = QStringLiteral("\r\n");
// Bounds what import loads into memory, since the file is read whole; a larger one is refused
// before any of it is read.
constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;

// Escapes only backslash and quote, so C:\a becomes "C:\\a". A line break would pass through raw
// and split the line, which is why export sends such values to HexText.
QString Quote(const QString& s) {
    QString out = QStringLiteral("\"");
    for (const QChar c : s) {
        if (c == u'\\' || c == u'"') out += u'\\';
        out += c;
    }
    return out + u'"';
}

// hex(1): the text as UTF-16LE bytes with its terminating NUL.
QString HexText(const QString& s) {
    // Drops the two-byte order mark the encoder puts in front, which belongs at a file's start and
    // not in a value. "A" and a line feed give hex(1):41,00,0a,00,00,00.
    QByteArray bytes = EncodeUtf16Le(s).mid(2);
    bytes.append(2, '\0');
    return QStringLiteral("hex(1):") + QString::fromLatin1(bytes.toHex(','));
}

// A quoted text at pos (just after the opening quote); pos ends after the closing quote.
std::optional<QString> ReadQuoted(const QString& line, qsizetype& pos) {
    QString out;
    while (pos < line.size()) {
        const QChar c = line[pos++];
        if (c == u'"') return out;
        // Whatever follows a backslash is taken literally, undoing Quote; there are no letter
        // escapes, so \n yields a plain n.
        if (c == u'\\') {
            if (pos >= line.size()) return std::nullopt;
            out += line[pos++];
        } else {
            out += c;
        }
    }
    return std::nullopt;
}

// One bad byte (not hexadecimal, or above FF) rejects the whole value; empty parts, as after a
// trailing comma, are ignored.
std::optional<QString> HexToText(const QString& hex) {
    QByteArray bytes;
    for (const QString& part : hex.split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const uint v = part.trimmed().toUInt(&ok, 16);
        if (!ok || v > 0xFF) return std::nullopt;
        bytes.append(static_cast<char>(v));
    }
    // The mark put in front makes the decoder read the bytes as little-endian UTF-16.
    QString s = DecodeUnicodeText(QByteArray("\xFF\xFE", 2) + bytes, Unmarked::Utf16);
    // Only the terminator goes: a NUL the value itself ends in stays.
    if (s.endsWith(QChar(0))) s.chop(1);
    return s;
}

// Logical lines: hexadecimal values may go on over lines ending in "\". Each physical line is
// appended once, so a long value costs its length, not its length times its line count.
QStringList LogicalLines(const QString& text) {
    QString t = text;
    // The pair goes first; replacing lone carriage returns before it would turn each CRLF into two
    // line ends.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    QStringList out;
    QString pending;
    bool bHex = false;  // the pending line is a hexadecimal value, which may go on
    for (const QString& raw : t.split(u'\n')) {
        const QStringView part = QStringView(raw).trimmed();
        // Decided on the first physical line only, because continuation lines hold bare bytes.
        // Without this test a comment ending in a backslash would swallow the line after it.
        if (pending.isEmpty()) bHex = part.contains(QStringLiteral("=hex"), Qt::CaseInsensitive);
        pending += part;
        if (bHex && pending.endsWith(u'\\')) {
            pending.chop(1);
            continue;
        }
        out << pending;
        pending.clear();
    }
    // Reached when the text ends in a continued line: what was gathered so far still counts as a
    // line.
    if (!pending.isEmpty()) out << pending;
    return out;
}

struct Importer {
    QString sApp;
    SettingsStore& store;
    RegFileResult r;
    bool bInApp = false;  // the current key is a section of the application
    QString sSection;

    void Key(const QString& line) {
        // Cleared first, so after a skipped or removed key the values below it are skipped instead
        // of landing in the previous section.
        bInApp = false;
        QString path = line.mid(1, line.size() - 2).trimmed();
        const bool bRemove = path.startsWith(u'-');
        if (bRemove) path = path.mid(1);
        if (!path.startsWith(kRoot, Qt::CaseInsensitive)) return Skip();
        // The root ends in a backslash, so the first part is the application and the second, if
        // present, its section.
        const QStringList parts = path.mid(kRoot.size()).split(u'\\');
        if (parts.first().compare(sApp, Qt::CaseInsensitive) != 0 || parts.size() > 2) return Skip();
        if (parts.size() == 1) {
            if (bRemove)
                for (const QString& s : store.Sections()) store.Delete(s);
            return;
        }
        // The store's sections are one level deep; a "/" would open a deeper one.
        if (parts[1].isEmpty() || parts[1].contains(u'/')) return Skip();
        // The section name is not empty here, which matters: QSettings clears everything when
        // asked to remove an empty key.
        if (bRemove) {
            store.Delete(parts[1]);
            return;
        }
        bInApp = true;
        sSection = parts[1];
    }

    void Value(const QString& line) {
        if (!bInApp) return Skip();
        if (!line.startsWith(u'"')) return Skip();  // "@" default values have no setting
        qsizetype pos = 1;
        const auto name = ReadQuoted(line, pos);
        // An empty name must stop here, since the store's Delete takes an empty key as the whole
        // section: a line ""=- would remove all its values.
        if (!name || name->isEmpty() || name->contains(u'/')) return Skip();
        while (pos < line.size() && line[pos].isSpace()) ++pos;
        if (pos >= line.size() || line[pos] != u'=') return Skip();
        const QString data = line.mid(pos + 1).trimmed();
        std::optional<QString> value;
        // Only the bare dash removes; a quoted "-" is stored as text. Removals are not counted in
        // nValues.
        if (data == QStringLiteral("-")) {
            store.Delete(sSection, *name);
            return;
        }
        if (data.startsWith(u'"')) {
            qsizetype p = 1;
            value = ReadQuoted(data, p);
            // Text after the closing quote makes the line faulty, so nothing of it is stored.
            if (value && !data.mid(p).trimmed().isEmpty()) value.reset();
        } else if (data.startsWith(QStringLiteral("dword:"), Qt::CaseInsensitive)) {
            bool ok = false;
            // Read as unsigned: dword:0000001f is stored as "31", dword:ffffffff as "4294967295".
            const uint v = data.mid(6).trimmed().toUInt(&ok, 16);
            if (ok) value = QString::number(v);
        } else if (data.startsWith(QStringLiteral("hex(1):"), Qt::CaseInsensitive) ||
                   data.startsWith(QStringLiteral("hex(2):"), Qt::CaseInsensitive)) {
            // Both prefixes are seven characters long; variables in a hex(2) text are kept as
            // written, not expanded.
            value = HexToText(data.mid(7));
        }
        if (!value) return Skip();
        store.Save(sSection, *name, *value);
        ++r.nValues;
    }

    void Skip() { ++r.nSkipped; }
};

}  // namespace

QString RegKeyOfApp(const QString& sApp) {
    return kRoot + sApp;
}

RegFileResult ExportRegFile(const QString& sFile, const QString& sApp) {
    RegFileResult r;
    QString text = kHeader5 + kCrLf + kCrLf + u'[' + RegKeyOfApp(sApp) + u']' + kCrLf + kCrLf;
    SettingsStore store(sApp);
    for (const QString& section : store.Sections()) {
        text += u'[' + RegKeyOfApp(sApp) + u'\\' + section + u']' + kCrLf;
        for (const QString& key : store.Keys(section)) {
            const QString value = store.Value(section, key).value_or(QString());
            const bool bPlain = !value.contains(u'\r') && !value.contains(u'\n') && !value.contains(QChar(0));
            text += Quote(key) + u'=' + (bPlain ? Quote(value) : HexText(value)) + kCrLf;
            ++r.nValues;
        }
        text += kCrLf;
    }
    const QByteArray bytes = EncodeUtf16Le(text);
    // A failed write returns a fresh result, so the values counted so far are not reported as
    // written.
    if (!mdlFunLib::WriteWhole(sFile, bytes)) return {};
    r.bOK = true;
    return r;
}

RegFileResult ImportRegFile(const QString& sFile, const QString& sApp) {
    QFile f;
    if (!mdlFunLib::OpenPlainFile(sFile, f) || f.size() > kMaxFileBytes) return {};
    const QStringList lines = LogicalLines(DecodeUnicodeText(f.readAll(), Unmarked::Ansi));
    f.close();
    SettingsStore store(sApp);
    Importer imp{sApp, store, {}, false, {}};
    bool bHeader = false;
    for (const QString& line : lines) {
        if (line.isEmpty() || line.startsWith(u';')) continue;
        if (!bHeader) {
            // The registry editor refuses a file that does not begin with its header.
            if (line != kHeader5 && line != kHeader4) return {};
            bHeader = true;
            continue;
        }
        if (line.startsWith(u'[') && line.endsWith(u']'))
            imp.Key(line);
        else
            imp.Value(line);
    }
    // An empty file, or one with nothing but comments, never showed a header and is not accepted.
    if (!bHeader) return {};
    store.Sync();
    imp.r.bOK = true;
    return imp.r;
}

}  // namespace mdlFunLib
