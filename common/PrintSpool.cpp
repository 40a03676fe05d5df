#include "common/PrintSpool.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>
#include <atomic>
#include <cmath>

#include "common/platform/Instance.h"

namespace spool {

namespace {

constexpr char kMagic[] = "CVSPOOL1";
constexpr qsizetype kMagicLen = 8;
constexpr char kSuffix[] = ".cvspool";

void PutU32(QByteArray& out, quint32 v) {
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

// Reads a u32 at pos when four bytes are there.
bool GetU32(const QByteArray& in, qsizetype& pos, quint32& v) {
    if (pos < 0 || in.size() - pos < 4) return false;
    v = qFromLittleEndian<quint32>(in.constData() + pos);
    pos += 4;
    return true;
}

quint32 Mm100(double mm) {
    const double v = std::nearbyint(mm * 100.0);
    if (!(v > 0)) return 0;
    return v > kMaxPaperMm100 ? kMaxPaperMm100 : static_cast<quint32>(v);
}

bool Fail(QString* sError, const QString& sWhy) {
    if (sError) *sError = sWhy;
    return false;
}

}  // namespace

QByteArray Encode(const std::vector<Page>& pages) {
    QByteArray out(kMagic, kMagicLen);
    PutU32(out, static_cast<quint32>(pages.size()));
    for (const Page& p : pages) {
        QByteArray png;
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        (void)p.picture.save(&buf, "PNG");
        PutU32(out, Mm100(p.fWidthMm));
        PutU32(out, Mm100(p.fHeightMm));
        PutU32(out, static_cast<quint32>(png.size()));
        out.append(png);
    }
    return out;
}

std::optional<std::vector<Page>> Decode(const QByteArray& bytes, QString* sError) {
    if (bytes.size() < kMagicLen + 4 || !bytes.startsWith(QByteArray(kMagic, kMagicLen))) {
        Fail(sError, QStringLiteral("not a spooled print job"));
        return std::nullopt;
    }
    qsizetype pos = kMagicLen;
    quint32 nPages = 0;
    (void)GetU32(bytes, pos, nPages);
    if (nPages == 0 || nPages > kMaxPages) {
        Fail(sError, QStringLiteral("the job holds %1 pages").arg(nPages));
        return std::nullopt;
    }
    std::vector<Page> pages;
    for (quint32 i = 0; i < nPages; ++i) {
        quint32 w = 0, h = 0, len = 0;
        if (!GetU32(bytes, pos, w) || !GetU32(bytes, pos, h) || !GetU32(bytes, pos, len)) {
            Fail(sError, QStringLiteral("page %1 is cut short").arg(i + 1));
            return std::nullopt;
        }
        if (w == 0 || h == 0 || w > kMaxPaperMm100 || h > kMaxPaperMm100) {
            Fail(sError, QStringLiteral("page %1 has no usable paper size").arg(i + 1));
            return std::nullopt;
        }
        if (len > kMaxPictureBytes || bytes.size() - pos < static_cast<qsizetype>(len)) {
            Fail(sError, QStringLiteral("page %1 is cut short").arg(i + 1));
            return std::nullopt;
        }
        Page p;
        p.fWidthMm = w / 100.0;
        p.fHeightMm = h / 100.0;
        const QByteArray png = bytes.mid(pos, len);
        pos += len;
        QImage img;
        if (!img.loadFromData(png, "PNG") || img.isNull()) {
            Fail(sError, QStringLiteral("page %1 has no readable picture").arg(i + 1));
            return std::nullopt;
        }
        // A picture larger than its paper at twice the spool resolution is not one this printer made.
        const double maxW = p.fWidthMm / 25.4 * kDpi * 2 + 16, maxH = p.fHeightMm / 25.4 * kDpi * 2 + 16;
        if (img.width() > maxW || img.height() > maxH) {
            Fail(sError, QStringLiteral("page %1's picture is larger than its paper").arg(i + 1));
            return std::nullopt;
        }
        p.picture = std::move(img);
        pages.push_back(std::move(p));
    }
    if (pos != bytes.size()) {
        Fail(sError, QStringLiteral("bytes follow the last page"));
        return std::nullopt;
    }
    return pages;
}

QString Folder() {
    const QString sDir = platform::RuntimeFolder() + QStringLiteral("/pdfspool");
    QDir().mkpath(sDir);
    QFile::setPermissions(sDir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return sDir;
}

QString WriteJob(const std::vector<Page>& pages) {
    static std::atomic<int> nSerial{0};
    // Names sort by time of writing: the oldest job comes first.
    const QString sName = QStringLiteral("job-%1-%2-%3%4")
                              .arg(QDateTime::currentMSecsSinceEpoch(), 15, 10, QLatin1Char('0'))
                              .arg(QCoreApplication::applicationPid(), 0, 10)
                              .arg(nSerial++, 4, 10, QLatin1Char('0'))
                              .arg(QLatin1String(kSuffix));
    const QString sPath = Folder() + u'/' + sName;
    QSaveFile f(sPath);
    if (!f.open(QIODevice::WriteOnly)) return {};
    const QByteArray bytes = Encode(pages);
    if (f.write(bytes) != bytes.size() || !f.commit()) return {};
    return sPath;
}

QStringList Jobs() {
    const QDir dir(Folder());
    QStringList out;
    for (const QString& s :
         dir.entryList({QStringLiteral("*") + QLatin1String(kSuffix)}, QDir::Files, QDir::Name))
        out << dir.filePath(s);
    return out;
}

QString SafeExportName(const QString& sName) {
    QString out;
    for (const QChar c : sName) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) continue;
        if (QStringLiteral("/\\:*?\"<>|").contains(c)) continue;
        out += c;
    }
    while (out.contains(QStringLiteral(".."))) out.replace(QStringLiteral(".."), QStringLiteral("."));
    // A leading dot hides the file, and a name of dots alone would name the folder itself.
    qsizetype nLead = 0;
    while (nLead < out.size() && (out[nLead] == u'.' || out[nLead].isSpace())) ++nLead;
    return out.mid(nLead).trimmed();
}

QString ExportExtension(int nFormat) {
    switch (nFormat) {
        case kPdf:
            return QStringLiteral(".pdf");
        case kJpeg:
            return QStringLiteral(".jpg");
        case kTiff:
            return QStringLiteral(".tif");
        default:
            return {};
    }
}

QStringList ExportFiles(const QString& sFolder, const QString& sName, int nFormat, bool bPagePerFile,
                        int nPages) {
    const QDir dir(sFolder);
    const QString sExt = ExportExtension(nFormat);
    if (!bPagePerFile) return {dir.filePath(sName + sExt)};
    QStringList out;
    for (int i = 1; i <= nPages; ++i) out << dir.filePath(sName + u'-' + QString::number(i) + sExt);
    return out;
}

bool IsSafeExportName(const QString& sName) {
    return !sName.isEmpty() && SafeExportName(sName) == sName;
}

bool IsSafeExportFolder(const QString& sFolder) {
    if (sFolder.isEmpty() || !QDir::isAbsolutePath(sFolder)) return false;
    for (const QString& part : sFolder.split(u'/', Qt::SkipEmptyParts))
        if (part == u'.' || part == QStringLiteral("..")) return false;
    return QFileInfo(sFolder).isDir();
}

}  // namespace spool
