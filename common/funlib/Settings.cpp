#include "common/funlib/Settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QSettings>

#include "common/funlib/ErrorLog.h"
#include "common/funlib/Files.h"
#include "common/funlib/FolderWalk.h"
#include "common/funlib/PlainFile.h"
#include "common/funlib/WholeFile.h"
#include "common/platform/Paths.h"
#include "common/platform/Ports.h"

namespace mdlFunLib {

namespace {

// The ini reader writes its file through whatever stands at the name (a symbolic link's target
// is rewritten, one that points nowhere is made). A link standing at the settings file is first
// replaced by the store's own regular file holding what the link showed, so that nothing outside
// the settings folder is ever written; a file that is the store's own already is left alone.
QString OwnFileAt(const QString& sFile) {
    const QByteArray path = PathBytes(sFile);
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0) return sFile;
    if (!S_ISLNK(st.st_mode) && !S_ISREG(st.st_mode)) {
        // A named pipe there would hold the first read of a setting for good, and a folder takes
        // no write: it goes aside whole, and the store starts a file of its own under the name.
        const QString sKind = NotAFile(sFile);
        QString sWhy;
        const QString sAside = MoveAside(sFile, QStringLiteral("not-a-file"), &sWhy);
        LogError(QStringLiteral("SettingsStore"),
                 ReadablePath(sFile) + QStringLiteral(" is ") + sKind + QStringLiteral(", not a file"), 0,
                 {0, sAside.isEmpty() ? QStringLiteral("it could not be moved aside (") + sWhy +
                                            QStringLiteral("); the settings are not read")
                                      : QStringLiteral("moved aside unchanged to ") + ReadablePath(sAside)});
        // Left standing, it is never opened: the store then reads and keeps nothing.
        return sAside.isEmpty() ? QStringLiteral("/dev/null") : sFile;
    }
    if (!S_ISLNK(st.st_mode) && !(S_ISREG(st.st_mode) && st.st_nlink > 1)) return sFile;
    QByteArray bytes;
    // Read through the link (reading changes nothing there); only a regular file is read.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        struct stat target {};
        QFile in;
        if (::fstat(fd, &target) == 0 && S_ISREG(target.st_mode) &&
            in.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
            bytes = in.readAll();
        else
            ::close(fd);
    }
    (void)WriteWhole(sFile, bytes);
    return sFile;
}

void LogStoreError(const char* source, int status) {
    platform::AppPort* app = platform::GetAppPort();
    if (!app || app->DebugLevel() == 0) return;
    const QString desc =
        status == QSettings::AccessError ? QStringLiteral("Access error") : QStringLiteral("Format error");
    app->LogEvent(QStringLiteral("Error"), QString::fromLatin1(source),
                  QStringLiteral("Error %1, %2").arg(status).arg(desc));
}

// --- The text of a value as the file holds it -------------------------------------------------
// The ini reader behind the store splits a value at every unquoted comma into a list, which reads
// back as an empty text. A value someone typed into the file ("Ward 3, east") is one text: it is
// taken again from the file, with the same quotes and escapes but commas kept.

// Section and key names in the file: %XX and %UXXXX stand for other characters, "\" for "/".
QString UnescapeName(QStringView s) {
    QString out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == u'\\') {
            out += u'/';
        } else if (c == u'%' && i + 5 < s.size() && s[i + 1] == u'U') {
            bool ok = false;
            const uint v = s.mid(i + 2, 4).toUInt(&ok, 16);
            if (!ok) return QString();
            out += QChar(static_cast<char16_t>(v));
            i += 5;
        } else if (c == u'%' && i + 2 < s.size()) {
            bool ok = false;
            const uint v = s.mid(i + 1, 2).toUInt(&ok, 16);
            if (!ok) return QString();
            out += QChar(static_cast<char16_t>(v));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

int HexDigit(QChar c) {
    if (c >= u'0' && c <= u'9') return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f') return c.unicode() - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c.unicode() - u'A' + 10;
    return -1;
}

// A value as one text: quotes group and are dropped, escapes as the store writes them, spaces
// around an unquoted value dropped, a ";" outside quotes begins a comment.
QString UnescapeValue(QStringView s) {
    static const char16_t kCodes[][2] = {{u'a', u'\a'}, {u'b', u'\b'},  {u'f', u'\f'}, {u'n', u'\n'},
                                         {u'r', u'\r'}, {u't', u'\t'},  {u'v', u'\v'}, {u'"', u'"'},
                                         {u'?', u'?'},  {u'\'', u'\''}, {u'\\', u'\\'}};
    QString out;
    qsizetype keep = 0;  // text up to here is quoted or followed by text, so not trimmed
    bool quoted = false;
    qsizetype i = 0;
    while (i < s.size() && (s[i] == u' ' || s[i] == u'\t')) ++i;
    while (i < s.size()) {
        const QChar c = s[i++];
        if (c == u'"') {
            quoted = !quoted;
            keep = out.size();
        } else if (c == u';' && !quoted) {
            break;
        } else if (c == u'\\' && i < s.size()) {
            const QChar e = s[i++];
            if (e == u'x') {
                uint v = 0;
                while (i < s.size() && HexDigit(s[i]) >= 0) v = v * 16 + static_cast<uint>(HexDigit(s[i++]));
                out += QChar(static_cast<char16_t>(v));
            } else if (e >= u'0' && e <= u'7') {
                uint v = e.unicode() - u'0';
                while (i < s.size() && s[i] >= u'0' && s[i] <= u'7') v = v * 8 + (s[i++].unicode() - u'0');
                out += QChar(static_cast<char16_t>(v));
            } else {
                for (const auto& code : kCodes)
                    if (e == code[0]) out += QChar(code[1]);
            }
            keep = out.size();
        } else {
            out += c;
            if (quoted || (c != u' ' && c != u'\t')) keep = out.size();
        }
    }
    out.truncate(keep);
    return out;
}

// Every "key=value" line of a settings file's text, with the section it stands in (names
// unescaped, the value's text as written).
template <typename Fn>
void ForEachEntry(const QByteArray& bytes, Fn&& fn) {
    // A line ends at "\n", "\r" or both; a "\" at its end goes on with the next line, unless it is
    // the second of an escaped "\\".
    const QString text = QString::fromUtf8(bytes);
    QStringList lines(1);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const QChar next = i + 1 < text.size() ? text[i + 1] : QChar();
        if (c == u'\\' && (next == u'\n' || next == u'\r')) {
            ++i;
            if (i + 1 < text.size() && (text[i + 1] == u'\n' || text[i + 1] == u'\r') && text[i + 1] != next)
                ++i;
        } else if (c == u'\\' && !next.isNull()) {
            lines.back() += c;
            lines.back() += next;
            ++i;
        } else if (c == u'\n' || c == u'\r') {
            if (!(c == u'\n' && i > 0 && text[i - 1] == u'\r')) lines.append(QString());
        } else {
            lines.back() += c;
        }
    }
    QString section;
    for (const QString& raw : lines) {
        const QStringView line = QStringView(raw).trimmed();
        if (line.startsWith(u'[')) {
            // "[General]" holds the keys outside every section; a section of that name is "[%General]".
            const QStringView name = line.mid(1, line.lastIndexOf(u']') - 1);
            section = name == u"General"    ? QString()
                      : name == u"%General" ? name.mid(1).toString()
                                            : UnescapeName(name);
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (eq > 0 && !fn(section, UnescapeName(line.left(eq).trimmed()), line.mid(eq + 1))) return;
    }
}

// The value of section/key as written in the file, or a null text when it is not found.
QString FileText(const QString& sFile, const QString& sSection, const QString& sKey) {
    const std::optional<QByteArray> bytes = ReadPlainFile(sFile);
    if (!bytes) return QString();
    QString value;
    ForEachEntry(*bytes, [&](const QString& section, const QString& key, QStringView text) {
        if (section != sSection || key != sKey) return true;
        value = UnescapeValue(text);
        return false;
    });
    return value;
}

// A value as one read of the file's bytes holds it, found by name as SettingsStore::StoredPath
// finds it: the exact name, else the first spelling of the section in the ini class's order and the
// first spelling of the key within it. The ini class keeps what it read once per process and takes
// the file as unchanged while its size and its time in milliseconds stay: a file another program
// replaced while it was being read, or twice within a millisecond at one size, would go on showing
// the older values for good. Null when the value is one of the ini class's typed forms ("@..."),
// which only the ini class reads.
std::optional<std::optional<QString>> SnapshotValue(const QByteArray& bytes, const QString& sSection,
                                                    const QString& sKey) {
    std::map<QString, QString> entries;  // "section/key" -> the text of its last line
    ForEachEntry(bytes, [&](const QString& section, const QString& key, QStringView text) {
        if (!section.isEmpty() && !key.isNull()) entries[section + u'/' + key] = text.toString();
        return true;
    });
    auto found = entries.find(sSection + u'/' + sKey);
    if (found == entries.end()) {
        QString sName;
        for (const auto& entry : entries) {
            const QString section = entry.first.left(entry.first.indexOf(u'/'));
            if (section.toLower() == sSection.toLower()) {
                sName = section;
                break;
            }
        }
        for (auto it = entries.begin(); !sName.isNull() && it != entries.end(); ++it) {
            const qsizetype slash = it->first.indexOf(u'/');
            if (it->first.left(slash) == sName && it->first.mid(slash + 1).toLower() == sKey.toLower()) {
                found = it;
                break;
            }
        }
    }
    if (found == entries.end()) return std::optional<QString>();
    QString value = UnescapeValue(found->second);
    if (value.startsWith(u'@')) return std::nullopt;
    return std::optional<QString>(std::move(value));
}

// --- Values read while the file stays the same -------------------------------------------------
// The gateway asks for the same few values many times a second. Every program replaces the file
// whole when it writes (a new file in its place), so its time, size and inode tell whether it may
// have changed: while they stay, a value read before is the value the file holds.

struct FileStamp {
    int64_t nModifiedNs = -1, nSize = -1, nInode = -1;
    bool operator==(const FileStamp&) const = default;
};

FileStamp StampOf(const QString& sFile) {
    struct stat st {};
    if (::stat(QFile::encodeName(sFile).constData(), &st) != 0) return {};
    return {static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
            static_cast<int64_t>(st.st_size), static_cast<int64_t>(st.st_ino)};
}

struct ReadValues {
    FileStamp stamp;
    std::map<QString, std::optional<QString>> values;  // "section/key" in lower case -> stored text
    std::optional<QByteArray> bytes;                   // the file as it was read at that stamp
};

std::map<QString, ReadValues>& ReadCache() {
    static std::map<QString, ReadValues> cache;  // by file
    return cache;
}

QString CacheKey(const QString& sSection, const QString& sKey) {
    return sSection.toLower() + u'/' + sKey.toLower();
}

// The stored value (or nothing for a missing key) when it was read since the file last changed.
const std::optional<QString>* CachedValue(const QString& sFile, const FileStamp& stamp, const QString& sKey) {
    if (stamp.nModifiedNs == -1) return nullptr;
    const auto file = ReadCache().find(sFile);
    if (file == ReadCache().end() || !(file->second.stamp == stamp)) return nullptr;
    const auto it = file->second.values.find(sKey);
    return it == file->second.values.end() ? nullptr : &it->second;
}

// The file's bytes when they were read since it last changed: every value of that file is then
// taken from the same read, as the ini class takes all of them from one.
std::optional<QByteArray> KeptBytes(const QString& sFile, const FileStamp& stamp) {
    if (stamp.nModifiedNs == -1) return std::nullopt;
    const auto file = ReadCache().find(sFile);
    if (file == ReadCache().end() || !(file->second.stamp == stamp)) return std::nullopt;
    return file->second.bytes;
}

void RememberValue(const QString& sFile, const FileStamp& stamp, const QString& sKey,
                   const std::optional<QString>& value, const std::optional<QByteArray>& bytes) {
    if (stamp.nModifiedNs == -1) return;
    ReadValues& r = ReadCache()[sFile];
    if (!(r.stamp == stamp)) r = ReadValues{stamp, {}, {}};
    r.values[sKey] = value;
    if (bytes) r.bytes = bytes;
}

// The file's bytes as they stand now, kept for the values read until it changes.
void KeepBytesNow(const QString& sFile) {
    const FileStamp stamp = StampOf(sFile);
    if (stamp.nModifiedNs == -1) return;
    std::optional<QByteArray> bytes = ReadPlainFile(sFile);
    if (!bytes || !(StampOf(sFile) == stamp)) return;
    ReadValues& r = ReadCache()[sFile];
    if (!(r.stamp == stamp)) r = ReadValues{stamp, {}, {}};
    r.bytes = std::move(bytes);
}

// The stored value through the cache; false when the store cannot be read.
bool ReadValue(const QString& sApp, const QString& sSection, const QString& sKey, std::optional<QString>* out,
               const char* sSource) {
    const QString file = SettingsFile(sApp);
    const QString key = CacheKey(sSection, sKey);
    const FileStamp stamp = StampOf(file);
    if (const std::optional<QString>* cached = CachedValue(file, stamp, key)) {
        *out = *cached;
        return true;
    }
    SettingsStore store(sApp);
    if (!store.Ok()) {
        LogStoreError(sSource, store.Status());
        return false;
    }
    // One read of the bytes, not the ini class's view of the file (see SnapshotValue).
    std::optional<QByteArray> bytes = KeptBytes(file, stamp);
    if (!bytes) bytes = ReadPlainFile(file);
    std::optional<std::optional<QString>> value;
    if (bytes) value = SnapshotValue(*bytes, sSection, sKey);
    *out = value ? *value : store.Value(sSection, sKey);
    // Taken as the file's value only when the file did not change while it was read.
    if (StampOf(file) == stamp) RememberValue(file, stamp, key, *out, bytes);
    return true;
}

}  // namespace

// --- SettingsStore --------------------------------------------------------------------------------

SettingsStore::SettingsStore(const QString& sApp)
    : m_sFile(SettingsFile(sApp)),
      m_s(std::make_unique<QSettings>(OwnFileAt(m_sFile), QSettings::IniFormat)) {
    m_s->sync();  // take up what another program wrote
}

SettingsStore::~SettingsStore() {
    Sync();
}

bool SettingsStore::Ok() const {
    return m_s->status() == QSettings::NoError;
}

int SettingsStore::Status() const {
    return static_cast<int>(m_s->status());
}

bool SettingsStore::Sync() {
    (void)OwnFileAt(m_sFile);  // a link planted since the store was opened
    // A write takes the ini class's lock file beside the settings file, waiting for good while
    // anything there is not a lock it can judge: that goes aside first. While it cannot, nothing
    // is written (the values stay in this store), rather than the program hanging in the write.
    if (!ClearLockName(m_sFile + QStringLiteral(".lock"), QStringLiteral("SettingsStore"))) return false;
    m_s->sync();
    if (m_bFolderMade) {
        // The file the store wrote is no more open than its folder, whatever the umask; the mode is
        // set on the entry itself, never through a link planted there meanwhile.
        const mode_t cap = static_cast<mode_t>(NewModeIn(platform::ConfigFolder(), 0666)) | 0600;
        const int fd = ::open(PathBytes(m_sFile).constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        struct stat st {};
        if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0777 & ~cap) != 0)
            (void)::chmod(QByteArray("/proc/self/fd/" + QByteArray::number(fd)).constData(),
                          st.st_mode & cap & 0777);
        if (fd >= 0) ::close(fd);
    }
    return Ok();
}

void SettingsStore::BuildIndex() {
    if (m_bIndexed) return;
    m_bIndexed = true;
    for (const QString& path : m_s->allKeys()) {
        const qsizetype slash = path.indexOf(u'/');
        if (slash < 0) continue;
        const QString section = path.left(slash);
        const QString key = path.mid(slash + 1);
        Section& s = m_index.try_emplace(section.toLower(), Section{section, {}}).first->second;
        if (s.sName == section) s.keys.try_emplace(key.toLower(), key);
    }
}

SettingsStore::Section* SettingsStore::FindSection(const QString& sSection) {
    BuildIndex();
    const auto it = m_index.find(sSection.toLower());
    return it == m_index.end() ? nullptr : &it->second;
}

QString SettingsStore::StoredPath(const QString& sSection, const QString& sKey) {
    const QString exact = sSection + u'/' + sKey;
    if (m_s->contains(exact)) return exact;
    const Section* s = FindSection(sSection);
    if (!s) return exact;
    const auto k = s->keys.find(sKey.toLower());
    return s->sName + u'/' + (k == s->keys.end() ? sKey : k->second);
}

std::optional<QString> SettingsStore::Value(const QString& sSection, const QString& sKey) {
    const QString path = StoredPath(sSection, sKey);
    if (!m_s->contains(path)) return std::nullopt;
    const QVariant v = m_s->value(path);
    if (v.typeId() != QMetaType::QStringList) return v.toString();
    const qsizetype slash = path.indexOf(u'/');
    QString text = FileText(m_sFile, path.left(slash), path.mid(slash + 1));
    return text.isNull() ? v.toStringList().join(QStringLiteral(", ")) : text;
}

void SettingsStore::Save(const QString& sSection, const QString& sKey, const QString& sValue) {
    if (!m_bFolderMade) m_bFolderMade = MakeDirEx(platform::ConfigFolder());
    const QString path = StoredPath(sSection, sKey);
    m_s->setValue(path, sValue);
    if (!m_bIndexed) return;
    const qsizetype slash = path.indexOf(u'/');
    const QString section = path.left(slash);
    const QString key = path.mid(slash + 1);
    Section& s = m_index.try_emplace(section.toLower(), Section{section, {}}).first->second;
    s.keys.try_emplace(key.toLower(), key);
}

void SettingsStore::Delete(const QString& sSection, const QString& sKey) {
    if (!sKey.isEmpty()) {
        const QString path = StoredPath(sSection, sKey);
        m_s->remove(path);
        if (Section* s = FindSection(path.left(path.indexOf(u'/')))) s->keys.erase(sKey.toLower());
        return;
    }
    const Section* s = FindSection(sSection);
    m_s->remove(s ? s->sName : sSection);
    if (s) m_index.erase(sSection.toLower());
}

QStringList SettingsStore::Sections() {
    return m_s->childGroups();
}

QStringList SettingsStore::Keys(const QString& sSection) {
    const Section* s = FindSection(sSection);
    if (!s) return {};
    m_s->beginGroup(s->sName);
    QStringList keys = m_s->childKeys();
    m_s->endGroup();
    return keys;
}

// --- The single-value calls -----------------------------------------------------------------------

QString SettingsFile(const QString& sApp) {
    return platform::JoinPath(platform::ConfigFolder(), sApp + QStringLiteral(".ini"));
}

QString MyGetSetting(const QString& sApp, const QString& sSection, const QString& sKey,
                     const QString& vDefault) {
    std::optional<QString> value;
    if (!ReadValue(sApp, sSection, sKey, &value, "mdlFunLib.MyGetSetting")) return QString();
    return value.value_or(vDefault);
}

QString MyGetSetting(const QString& sApp, const QString& sSection, const QString& sKey,
                     const char* vDefault) {
    return MyGetSetting(sApp, sSection, sKey, QString::fromUtf8(vDefault));
}

QString MyGetSetting(const QString& sApp, const QString& sSection, const QString& sKey, int64_t vDefault) {
    return MyGetSetting(sApp, sSection, sKey, QString::number(vDefault));
}

void MySaveSetting(const QString& sApp, const QString& sSection, const QString& sKey, const QString& sValue) {
    // A value the store already holds is not written again: the gateway stores the same few values
    // many times a second, and each write replaces the whole file with a flush to disk (and makes
    // every program that watches the file read it again).
    std::optional<QString> stored;
    if (ReadValue(sApp, sSection, sKey, &stored, "mdlFunLib.MySaveSetting") && stored == sValue) return;
    SettingsStore store(sApp);
    store.Save(sSection, sKey, sValue);
    if (!store.Sync()) LogStoreError("mdlFunLib.MySaveSetting", store.Status());
    // What this program wrote is what it reads until the file changes again.
    KeepBytesNow(SettingsFile(sApp));
}

void MyDeleteSetting(const QString& sApp, const QString& sSection, const QString& sKey) {
    SettingsStore(sApp).Delete(sSection, sKey);
}

QStringList MySettingSections(const QString& sApp) {
    return SettingsStore(sApp).Sections();
}

QStringList MySettingKeys(const QString& sApp, const QString& sSection) {
    return SettingsStore(sApp).Keys(sSection);
}

}  // namespace mdlFunLib
