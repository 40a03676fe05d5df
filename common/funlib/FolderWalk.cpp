/*
 * Turns path bytes into QString text and back without loss, and reads folders through system calls
 * that take those bytes. ListFolder decodes each entry name with PathText, while it and IdOf
 * encode the path they are given with PathBytes. PathText, PathBytes and ReadablePath rest on one
 * mapping, kHeldByte plus the byte, so a change to it must reach them together. No state is kept
 * between calls.
 */
#include "common/funlib/FolderWalk.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "common/funlib/WholeFile.h"

namespace mdlFunLib {

namespace {

constexpr char16_t kHeldByte = 0xDC00;  // + the byte (0x80..0xFF)

bool IsHeldByte(char16_t c) {
    return c >= 0xDC80 && c <= 0xDCFF;
}

// The length of the valid UTF-8 sequence at p (at most n bytes there), 0 when there is none:
// overlong forms, encoded surrogates and code points past U+10FFFF are not valid.
int ValidSequence(const unsigned char* p, qsizetype n, char32_t& cp) {
    const unsigned char b = p[0];
    int len = 0;
    char32_t min = 0;
    if (b < 0x80) {
        cp = b;
        return 1;
    }
    // 0xC0 and 0xC1 could start only overlong forms, and 0x80..0xBF is a continuation byte, so
    // both end in the 0 below.
    if (b >= 0xC2 && b <= 0xDF) {
        len = 2, cp = b & 0x1F, min = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
        len = 3, cp = b & 0x0F, min = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
        len = 4, cp = b & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (n < len) return 0;
    for (int i = 1; i < len; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    // C3 A9 gives 3, then (3 << 6) | 0x29 = 0xE9, which is kept. E0 80 80 gives 0, below min
    // 0x800, and is refused: encoding it again would yield other bytes.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

}  // namespace

QString PathText(const QByteArray& bytes) {
    QString out;
    out.reserve(bytes.size());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    for (qsizetype i = 0, n = bytes.size(); i < n;) {
        char32_t cp = 0;
        const int len = ValidSequence(p + i, n - i, cp);
        if (len == 0) {
            out += QChar(static_cast<char16_t>(kHeldByte + p[i]));
            // One byte is given up and decoding starts afresh at the next. In "Ren\xe9e" 0xE9 asks
            // for three bytes, two are left, so it becomes U+DCE9 and the last "e" still reads as
            // text.
            ++i;
            continue;
        }
        if (cp >= 0x10000) {
            out += QChar(QChar::highSurrogate(cp));
            out += QChar(QChar::lowSurrogate(cp));
        } else {
            out += QChar(static_cast<char16_t>(cp));
        }
        i += len;
    }
    return out;
}

QByteArray PathBytes(const QString& sPath) {
    if (std::none_of(sPath.cbegin(), sPath.cend(), [](QChar c) { return IsHeldByte(c.unicode()); }))
        return sPath.toUtf8();
    QByteArray out;
    out.reserve(sPath.size() * 3);
    qsizetype from = 0;
    // A proper pair can end in the held range too: U+1F4DC is D83D DCDC. Hence the look at the
    // unit before, and the encoding in whole runs, which never cuts a pair.
    for (qsizetype i = 0; i < sPath.size(); ++i) {
        const char16_t c = sPath.at(i).unicode();
        // A held byte is a low surrogate standing alone (not the second half of a pair).
        if (!IsHeldByte(c) || (i > 0 && QChar::isHighSurrogate(sPath.at(i - 1).unicode()))) continue;
        out += QStringView(sPath).mid(from, i - from).toUtf8();
        out += static_cast<char>(c - kHeldByte);
        from = i + 1;
    }
    out += QStringView(sPath).mid(from).toUtf8();
    return out;
}

QString ReadablePath(const QString& sPath) {
    QString out;
    out.reserve(sPath.size());
    for (qsizetype i = 0; i < sPath.size(); ++i) {
        const char16_t c = sPath.at(i).unicode();
        if (IsHeldByte(c) && !(i > 0 && QChar::isHighSurrogate(sPath.at(i - 1).unicode())))
            out += QStringLiteral("\\x") +
                   QString::number(static_cast<int>(c - kHeldByte), 16).toUpper().rightJustified(2, u'0');
        else
            out += sPath.at(i);
    }
    return out;
}

std::optional<FolderId> IdOf(const QString& sPath, bool bFollow) {
    struct stat st {};
    const QByteArray path = PathBytes(sPath);
    if ((bFollow ? ::stat(path.constData(), &st) : ::lstat(path.constData(), &st)) != 0) return std::nullopt;
    return IdOf(st);
}

bool ListFolder(const QString& sFolder, std::vector<FolderEntry>& entries, QString* sWhy) {
    entries.clear();
    const int fd = ::open(PathBytes(sFolder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (sWhy) *sWhy = SystemReason(errno);
        return false;
    }
    // From here the stream owns fd and closedir closes it; fd stays usable for fstatat until then.
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        if (sWhy) *sWhy = SystemReason(errno);
        ::close(fd);
        return false;
    }
    std::vector<std::pair<QByteArray, FolderEntry>> found;
    for (;;) {
        // readdir returns null both at the end and on an error; only an errno cleared beforehand
        // tells them apart.
        errno = 0;
        const dirent* d = ::readdir(dir);
        if (d == nullptr) break;
        const QByteArray name(d->d_name);
        if (name == "." || name == "..") continue;
        FolderEntry e;
        // An entry removed meanwhile is gone; one that cannot be described is kept as neither file
        // nor folder, so that it is not taken for either.
        if (::fstatat(fd, d->d_name, &e.st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT) continue;
            e.st = {};
        }
        e.sName = PathText(name);
        found.emplace_back(name, std::move(e));
    }
    const int nErr = errno;
    ::closedir(dir);
    if (nErr != 0) {
        if (sWhy) *sWhy = SystemReason(nErr);
        return false;
    }
    // Sorted by the raw bytes, as UTF-16 order differs: byte FF is held as U+DCFF, which sorts
    // before U+E000, though that one's bytes start with EE.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    entries.reserve(found.size());
    for (auto& f : found) entries.push_back(std::move(f.second));
    return true;
}

}  // namespace mdlFunLib
