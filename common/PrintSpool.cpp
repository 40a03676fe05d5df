#include "common/PrintSpool.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QtEndian>
#include <algorithm>
#include <atomic>
#include <cctype>

#include "common/funlib/Files.h"
#include "common/funlib/OwnerOnly.h"
#include "common/platform/Instance.h"

namespace spool {

namespace {

constexpr char kMagic[] = "CVSPOOL3";
// The counts of the head, which the seal covers after the PDF.
constexpr qsizetype kCountedHead = 24;
constexpr char kKeyFile[] = "spool.key";
constexpr qint64 kKeyBytes = 32;
constexpr qint64 kSealPiece = 64 * 1024;
constexpr qsizetype kMagicLen = 8;
constexpr char kSuffix[] = ".cvspool";
// A PDF begins with its version line and ends with its end-of-file marker, perhaps followed by a
// line end: enough of both ends is read to see them.
constexpr char kPdfStart[] = "%PDF-";
constexpr char kPdfEnd[] = "%%EOF";
constexpr qint64 kTailBytes = 32;

void PutU32(QByteArray& out, quint32 v) {
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

void PutU64(QByteArray& out, quint64 v) {
    char b[8];
    qToLittleEndian(v, b);
    out.append(b, 8);
}

bool Fail(QString* sError, const QString& sWhy) {
    if (sError) *sError = sWhy;
    return false;
}

// Exactly n bytes at pos (n is small and fixed by the caller, never by the file).
QByteArray ReadAt(QIODevice& dev, qint64 pos, qint64 n) {
    if (!dev.seek(pos)) return {};
    return dev.read(n);
}

}  // namespace

QByteArray EncodeHead(const JobHead& head) {
    QByteArray out(kMagic, kMagicLen);
    PutU32(out, head.nPages);
    PutU32(out, 0);
    PutU64(out, static_cast<quint64>(head.nPdfBytes));
    out.append(head.seal.left(kSealBytes));
    out.append(kSealBytes - std::min<qsizetype>(head.seal.size(), kSealBytes), '\0');
    return out;
}

bool OpenOwnFile(const QString& sPath, QFile& f, QString* sError) {
    const int fd =
        ::open(QFile::encodeName(sPath).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return Fail(sError, QStringLiteral("it cannot be opened (a link, or missing)"));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        ::close(fd);
        return Fail(sError, QStringLiteral("it is not a file of this user"));
    }
    // Reads of a regular file never wait; the flag only kept open() from waiting.
    (void)::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    f.setFileName(sPath);
    if (!f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return Fail(sError, QStringLiteral("it cannot be read"));
    }
    return true;
}

namespace {

QByteArray ReadKey(const QString& sPath) {
    QFile f;
    if (!OpenOwnFile(sPath, f)) return {};
    // The file that was opened, not whatever its name leads to now: no one but this user may read it.
    struct stat st {};
    if (::fstat(f.handle(), &st) != 0 || (st.st_mode & 077) != 0 || st.st_size != kKeyBytes) return {};
    const QByteArray key = f.read(kKeyBytes);
    return key.size() == kKeyBytes ? key : QByteArray();
}

// Makes the key file whole and puts it in place only where none stands yet, so a reader never
// meets half a key and two programs starting at once agree on one.
void MakeKey(const QString& sPath) {
    mdlFunLib::WholeFile f(sPath);
    if (!f.Open(0600)) return;
    quint32 words[kKeyBytes / 4];
    QRandomGenerator::system()->fillRange(words);
    if (mdlFunLib::WriteAll(f.Handle(), reinterpret_cast<const char*>(words), sizeof words, nullptr))
        (void)f.Commit(true);
}

}  // namespace

QByteArray JobKey() {
    const QString sDir = platform::RuntimeFolder();
    if (sDir.isEmpty()) return {};
    const QString sPath = sDir + u'/' + QLatin1String(kKeyFile);
    QByteArray key = ReadKey(sPath);
    if (key.isEmpty() && !mdlFunLib::EntryExists(sPath)) {
        MakeKey(sPath);
        key = ReadKey(sPath);
    }
    return key;
}

Sealer::Sealer(const QByteArray& key) : m_mac(QCryptographicHash::Sha256, key) {}

QByteArray Sealer::Finish(const JobHead& head) {
    m_mac.addData(EncodeHead(head).left(kCountedHead));
    return m_mac.result();
}

bool CheckSeal(QIODevice& pdf, const JobHead& head, const QByteArray& key, QString* sError) {
    if (key.size() != kKeyBytes) return Fail(sError, QStringLiteral("the user's spool key cannot be read"));
    if (head.seal.size() != kSealBytes || !pdf.seek(0))
        return Fail(sError, QStringLiteral("the job is not sealed"));
    Sealer sealer(key);
    qint64 nRead = 0;
    while (nRead < head.nPdfBytes) {
        const QByteArray piece = pdf.read(std::min(kSealPiece, head.nPdfBytes - nRead));
        if (piece.isEmpty()) return Fail(sError, QStringLiteral("the job's PDF cannot be read"));
        sealer.Add(piece);
        nRead += piece.size();
    }
    (void)pdf.seek(0);
    const QByteArray seal = sealer.Finish(head);
    // The comparison takes the same time whatever the first differing byte.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < kSealBytes; ++i) diff |= static_cast<unsigned char>(seal[i] ^ head.seal[i]);
    if (diff != 0)
        return Fail(sError, QStringLiteral("the job's seal does not match: it is not this user's print job"));
    return true;
}

void SealingDevice::Start(const QByteArray& key, QIODevice& file) {
    m_file = &file;
    m_sealer.emplace(key);
    if (isOpen()) close();
    (void)open(QIODevice::WriteOnly);
}

QByteArray SealingDevice::Finish(const JobHead& head) {
    if (isOpen()) close();
    if (!m_sealer) return {};
    const QByteArray seal = m_sealer->Finish(head);
    m_sealer.reset();
    return seal;
}

qint64 SealingDevice::writeData(const char* data, qint64 maxSize) {
    if (!m_sealer || m_file == nullptr || !m_file->isOpen()) return -1;
    const qint64 n = m_file->write(data, maxSize);
    if (n > 0) m_sealer->Add(data, n);
    return n;
}

std::optional<JobHead> ReadHead(QIODevice& job, QString* sError) {
    if (!job.isOpen() || job.isSequential()) {
        Fail(sError, QStringLiteral("the print job cannot be read"));
        return std::nullopt;
    }
    const qint64 nSize = job.size();
    const QByteArray head = ReadAt(job, 0, kHeadBytes);
    if (head.size() != kHeadBytes || !head.startsWith(QByteArray(kMagic, kMagicLen))) {
        Fail(sError, QStringLiteral("not a spooled print job"));
        return std::nullopt;
    }
    JobHead h;
    h.nPages = qFromLittleEndian<quint32>(head.constData() + 8);
    const auto nZero = qFromLittleEndian<quint32>(head.constData() + 12);
    const auto nPdf = qFromLittleEndian<quint64>(head.constData() + 16);
    if (nZero != 0) {
        Fail(sError, QStringLiteral("not a spooled print job"));
        return std::nullopt;
    }
    if (h.nPages == 0 || h.nPages > kMaxPages) {
        Fail(sError, QStringLiteral("the job holds %1 pages").arg(h.nPages));
        return std::nullopt;
    }
    if (nPdf > static_cast<quint64>(kMaxPdfBytes)) {
        Fail(sError, QStringLiteral("the job's PDF is larger than %1 bytes").arg(kMaxPdfBytes));
        return std::nullopt;
    }
    h.nPdfBytes = static_cast<qint64>(nPdf);
    h.seal = head.mid(kCountedHead, kSealBytes);
    const qint64 nRest = nSize - kHeadBytes;
    if (nRest < h.nPdfBytes) {
        Fail(sError, QStringLiteral("the job's PDF is cut short"));
        return std::nullopt;
    }
    if (nRest > h.nPdfBytes) {
        Fail(sError, QStringLiteral("bytes follow the job's PDF"));
        return std::nullopt;
    }
    if (ReadAt(job, kHeadBytes, 5) != kPdfStart) {
        Fail(sError, QStringLiteral("the job holds no PDF"));
        return std::nullopt;
    }
    const qint64 nTail = std::min(kTailBytes, h.nPdfBytes);
    if (!ReadAt(job, nSize - nTail, nTail).trimmed().endsWith(kPdfEnd)) {
        Fail(sError, QStringLiteral("the job's PDF has no end"));
        return std::nullopt;
    }
    (void)job.seek(0);
    return h;
}

namespace {

// The longest object read: a page node of kMaxPages kids ("nnnnn 0 R" each) with room.
constexpr qint64 kMaxObjectBytes = 32 * 1024;
constexpr qint64 kXrefEntryBytes = 20;

bool IsSpace(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// A whole number of at most ten digits at pos (after blanks); pos moves past it.
std::optional<qint64> NumberAt(const QByteArray& s, qsizetype& pos) {
    while (pos < s.size() && IsSpace(s[pos])) ++pos;
    qint64 v = 0;
    qsizetype n = 0;
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9' && n < 10) {
        v = v * 10 + (s[pos] - '0');
        ++pos;
        ++n;
    }
    if (n == 0 || (pos < s.size() && s[pos] >= '0' && s[pos] <= '9')) return std::nullopt;
    return v;
}

// An object reference "n 0 R" at pos; pos moves past it.
std::optional<qint64> RefAt(const QByteArray& s, qsizetype& pos) {
    const auto n = NumberAt(s, pos);
    const auto g = NumberAt(s, pos);
    while (pos < s.size() && IsSpace(s[pos])) ++pos;
    if (!n || !g || *g != 0 || pos >= s.size() || s[pos] != 'R') return std::nullopt;
    ++pos;
    return n;
}

// The one place of key in an object; nothing when it is missing or there twice (a nested
// dictionary could say otherwise than the object: "<< /X << /Type /Page >> /Type /Pages ...").
std::optional<qsizetype> OnlyKey(const QByteArray& s, const char* key) {
    const qsizetype pos = s.indexOf(key);
    if (pos < 0 || s.indexOf(key, pos + 1) >= 0) return std::nullopt;
    return pos + qstrlen(key);
}

std::optional<qint64> RefAfter(const QByteArray& s, const char* key) {
    const auto at = OnlyKey(s, key);
    if (!at) return std::nullopt;
    qsizetype pos = *at;
    return RefAt(s, pos);
}

// "/Type /Page" and not "/Type /Pages", the object's only type and no dictionary inside it.
bool HasType(const QByteArray& s, const char* type) {
    if (s.count("<<") != 1) return false;
    auto pos = OnlyKey(s, "/Type");
    const QByteArray value = QByteArray(" /") + type;
    if (!pos || s.mid(*pos, value.size()) != value) return false;
    const qsizetype end = *pos + value.size();
    return end >= s.size() || !std::isalpha(static_cast<unsigned char>(s[end]));
}

// The objects of a PDF through its cross-reference table, each read as a bounded piece.
class PdfObjects {
public:
    PdfObjects(QIODevice& pdf, QString* sError) : m_pdf(pdf), m_sError(sError) {}

    bool ReadTable() {
        const qint64 nSize = m_pdf.size();
        const qint64 nTail = std::min<qint64>(64, nSize);
        const QByteArray tail = ReadAt(m_pdf, nSize - nTail, nTail);
        qsizetype pos = tail.lastIndexOf("startxref");
        if (pos < 0) return Fail(m_sError, QStringLiteral("the job's PDF has no cross-reference table"));
        pos += 9;
        const auto xref = NumberAt(tail, pos);
        if (!xref || *xref >= nSize)
            return Fail(m_sError, QStringLiteral("the job's PDF has no cross-reference table"));
        const QByteArray head = ReadAt(m_pdf, *xref, 64);
        qsizetype at = 0;
        if (!head.startsWith("xref"))
            return Fail(m_sError, QStringLiteral("the job's PDF has no cross-reference table"));
        at = 4;
        const auto first = NumberAt(head, at);
        const auto count = NumberAt(head, at);
        // The entries start on the next line.
        while (at < head.size() && (head[at] == ' ' || head[at] == '\r')) ++at;
        if (!first || *first != 0 || !count || at >= head.size() || head[at] != '\n')
            return Fail(m_sError, QStringLiteral("the job's PDF has no cross-reference table"));
        m_nObjects = *count;
        m_entriesAt = *xref + at + 1;
        if (m_entriesAt + m_nObjects * kXrefEntryBytes > nSize)
            return Fail(m_sError, QStringLiteral("the job's PDF's cross-reference table is cut short"));
        if (!CheckEntries(*xref)) return false;
        const QByteArray trailer = ReadAt(m_pdf, m_entriesAt + m_nObjects * kXrefEntryBytes, 512);
        if (!trailer.startsWith("trailer") || !(m_root = RefAfter(trailer, "/Root")))
            return Fail(m_sError, QStringLiteral("the job's PDF names no catalog"));
        return true;
    }

    [[nodiscard]] std::optional<qint64> Root() const { return m_root; }

    // The text of object n between "n 0 obj" and "endobj"; nothing when the table or the file
    // does not hold it whole.
    std::optional<QByteArray> Object(qint64 n) {
        if (n <= 0 || n >= m_nObjects) return std::nullopt;
        const QByteArray entry = ReadAt(m_pdf, m_entriesAt + n * kXrefEntryBytes, kXrefEntryBytes);
        qsizetype pos = 0;
        const auto offset = NumberAt(entry, pos);
        if (entry.size() != kXrefEntryBytes || !offset || entry[17] != 'n') return std::nullopt;
        const QByteArray obj = ReadAt(m_pdf, *offset, kMaxObjectBytes);
        const QByteArray start = QByteArray::number(n) + " 0 obj";
        const qsizetype end = obj.indexOf("endobj");
        if (!obj.startsWith(start) || end < 0) return std::nullopt;
        return obj.mid(start.size(), end - start.size());
    }

private:
    // Every entry of the table has its form, the first is free and every other one in use starts
    // its own object before the table; a reader that trusts the table meets no surprise there.
    bool CheckEntries(qint64 nTableAt) {
        constexpr qint64 kBlock = 4096;
        for (qint64 first = 0; first < m_nObjects; first += kBlock) {
            const qint64 n = std::min(kBlock, m_nObjects - first);
            const QByteArray block =
                ReadAt(m_pdf, m_entriesAt + first * kXrefEntryBytes, n * kXrefEntryBytes);
            if (block.size() != n * kXrefEntryBytes) return BadTable();
            for (qint64 i = 0; i < n; ++i) {
                const QByteArray e = block.mid(i * kXrefEntryBytes, kXrefEntryBytes);
                qsizetype pos = 0;
                const auto offset = NumberAt(e, pos);
                const auto gen = NumberAt(e, pos);
                const bool bEnd = (e[18] == ' ' || e[18] == '\r') && (e[19] == '\n' || e[19] == '\r');
                if (!offset || !gen || pos != 16 || e[10] != ' ' || e[16] != ' ' || !bEnd) return BadTable();
                const qint64 nObject = first + i;
                if (nObject == 0) {
                    if (e.left(18) != "0000000000 65535 f") return BadTable();
                    continue;
                }
                if (e[17] == 'f') continue;
                if (e[17] != 'n' || *gen != 0 || *offset >= nTableAt) return BadTable();
                const QByteArray start = QByteArray::number(nObject) + " 0 obj";
                if (ReadAt(m_pdf, *offset, start.size()) != start) return BadTable();
            }
        }
        return true;
    }

    bool BadTable() {
        return Fail(m_sError, QStringLiteral("the job's PDF's cross-reference table is damaged"));
    }

    QIODevice& m_pdf;
    QString* m_sError;
    qint64 m_nObjects = 0;
    qint64 m_entriesAt = 0;
    std::optional<qint64> m_root;
};

}  // namespace

bool CheckPageTree(QIODevice& pdf, quint32 nPages, QString* sError) {
    PdfObjects objects(pdf, sError);
    if (!objects.ReadTable()) return false;
    const auto catalog = objects.Object(*objects.Root());
    const auto nodeNo = catalog && HasType(*catalog, "Catalog") ? RefAfter(*catalog, "/Pages") : std::nullopt;
    const auto node = nodeNo ? objects.Object(*nodeNo) : std::nullopt;
    if (!node || !HasType(*node, "Pages"))
        return Fail(sError, QStringLiteral("the job's PDF has no page tree"));
    const auto countAt = OnlyKey(*node, "/Count");
    if (!countAt) return Fail(sError, QStringLiteral("the job's PDF does not count its pages"));
    qsizetype pos = *countAt;
    const auto nCount = NumberAt(*node, pos);
    if (!nCount || *nCount != nPages)
        return Fail(sError, QStringLiteral("the job's PDF counts %1 pages, its head %2")
                                .arg(nCount.value_or(-1))
                                .arg(nPages));
    const auto kidsAt = OnlyKey(*node, "/Kids");
    if (!kidsAt) return Fail(sError, QStringLiteral("the job's PDF lists no pages"));
    pos = *kidsAt;
    while (pos < node->size() && IsSpace((*node)[pos])) ++pos;
    if (pos >= node->size() || (*node)[pos] != '[')
        return Fail(sError, QStringLiteral("the job's PDF lists no pages"));
    ++pos;
    for (quint32 i = 0; i < nPages; ++i) {
        const auto kidNo = RefAt(*node, pos);
        const auto kid = kidNo && *kidNo != *nodeNo ? objects.Object(*kidNo) : std::nullopt;
        if (!kid || !HasType(*kid, "Page") || RefAfter(*kid, "/Parent") != nodeNo)
            return Fail(sError,
                        QStringLiteral("page %1 of the job's PDF is not a page of its page tree").arg(i + 1));
    }
    while (pos < node->size() && IsSpace((*node)[pos])) ++pos;
    if (pos >= node->size() || (*node)[pos] != ']')
        return Fail(sError, QStringLiteral("the job's PDF lists more pages than it counts"));
    return true;
}

PdfPart::PdfPart(QIODevice& job, const JobHead& head) : m_job(job), m_nBytes(head.nPdfBytes) {
    (void)open(QIODevice::ReadOnly);
}

qint64 PdfPart::readData(char* data, qint64 maxSize) {
    const qint64 p = pos();
    if (p >= m_nBytes) return 0;
    if (!m_job.seek(kHeadBytes + p)) return -1;
    return m_job.read(data, std::min(maxSize, m_nBytes - p));
}

qint64 PdfPart::writeData(const char*, qint64) {
    return -1;
}

JobFile::~JobFile() {
    Discard();
}

bool JobFile::Begin() {
    Discard();
    static std::atomic<int> nSerial{0};
    // Names sort by time of writing: the oldest job comes first.
    const QString sName = QStringLiteral("job-%1-%2-%3%4")
                              .arg(QDateTime::currentMSecsSinceEpoch(), 15, 10, QLatin1Char('0'))
                              .arg(QCoreApplication::applicationPid(), 0, 10)
                              .arg(nSerial++, 4, 10, QLatin1Char('0'))
                              .arg(QLatin1String(kSuffix));
    const QString sFolder = Folder();
    const QByteArray key = JobKey();
    if (sFolder.isEmpty() || key.isEmpty()) return false;
    // Written aside and renamed into place whole: a reader never meets half a job, and nothing
    // standing at the name (a link) is written through.
    m_file = std::make_unique<mdlFunLib::WholeFile>(sFolder + u'/' + sName);
    if (!m_file->Open(0600)) {
        m_file.reset();
        return false;
    }
    // The head's room: its values are known only at the end.
    if (m_file->Device().write(EncodeHead({})) != kHeadBytes) {
        Discard();
        return false;
    }
    m_sealing.Start(key, m_file->Device());
    return true;
}

QString JobFile::Commit(quint32 nPages) {
    if (!m_file) return {};
    QIODevice& file = m_file->Device();
    JobHead head{nPages, file.size() - kHeadBytes, {}};
    head.seal = m_sealing.Finish(head);
    const QByteArray bytes = EncodeHead(head);
    if (nPages == 0 || head.nPdfBytes <= 0 || !file.seek(0) || file.write(bytes) != bytes.size() ||
        !m_file->Commit()) {
        Discard();
        return {};
    }
    const QString sPath = m_file->FileName();
    m_file.reset();
    return sPath;
}

void JobFile::Discard() {
    (void)m_sealing.Finish({});
    m_file.reset();  // a file not committed is removed
}

QString Folder() {
    const QString sRuntime = platform::RuntimeFolder();
    if (sRuntime.isEmpty()) return {};
    const QString sDir = sRuntime + QStringLiteral("/pdfspool");
    (void)mdlFunLib::MakeDirEx(sDir);
    // The mode is set on the folder entry itself: a link standing at the name is not the spool.
    return mdlFunLib::SetFolderMode(sDir, 0700) ? sDir : QString();
}

QStringList Jobs() {
    const QString sFolder = Folder();
    if (sFolder.isEmpty()) return {};
    const QDir dir(sFolder);
    QStringList out;
    // Whatever lies there under a job's name, a FIFO or a link too: the reader refuses (and so
    // clears) what is not a regular file, rather than passing it over for ever.
    for (const QString& s : dir.entryList({QStringLiteral("*") + QLatin1String(kSuffix)},
                                          QDir::Files | QDir::System, QDir::Name))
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

NameBytes ExportNameBytes(const QString& sFolder, const QString& sName, int nFormat, int nPages) {
    NameBytes out;
    const bool bPerPage = nFormat == kJpeg && nPages > 1;
    const QString sLongest =
        sName + (bPerPage ? u'-' + QString::number(nPages) : QString()) + ExportExtension(nFormat);
    out.nBytes = QFile::encodeName(sLongest).size();
    // The folder may not exist yet (the dialog's write test makes it): its nearest existing parent
    // lies on the same file system as far as anyone can tell now.
    QString sAsk = sFolder;
    while (!sAsk.isEmpty() && !QFileInfo(sAsk).isDir()) {
        const QString sUp = QFileInfo(sAsk).path();
        if (sUp == sAsk) break;
        sAsk = sUp;
    }
    if (!sAsk.isEmpty()) {
        const long n = ::pathconf(QFile::encodeName(sAsk).constData(), _PC_NAME_MAX);
        if (n > 0) out.nLimit = n;
    }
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
