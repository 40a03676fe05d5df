#pragma once
// The virtual export printer's spool: a print job to the printer "PDFCreator" is kept as one file in
// the spool folder, where Tessaro picks it up and writes the export file. The job is the document
// as drawn (lines and text), a PDF written page by page, so neither side ever holds more than a
// page. A job file appears whole (written aside, then renamed), so a reader never meets half a job.
//
// Layout, little-endian: "CVSPOOL3", the page count (u32), four bytes of zero, the PDF's length in
// bytes (u64), the seal (32 bytes), then the PDF.
//
// The seal is an HMAC-SHA256 of the PDF and then the head's first 24 bytes under the user's spool
// key, a secret in an owner-only file of the owner-only runtime folder. Qt's PDF reader is not
// hardened against hostile files (a damaged cross-reference entry crashed it, a crafted page tree
// kept it busy for ever), so Tessaro hands it only a PDF this user's viewer wrote: another local
// user who drops a job into the spool cannot seal it, and a job damaged after writing no longer
// matches its seal. The page-tree check stays behind the seal as a second fence.
#include <QFile>
#include <QIODevice>
#include <QMessageAuthenticationCode>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "common/funlib/WholeFile.h"

namespace spool {

// The printer name the print dialog and Tessaro agree on.
inline constexpr char kPrinterName[] = "PDFCreator";
// Tessaro's name (its window title and its application in the settings store) and the store's
// section of the export handshake.
inline constexpr char kTessaro[] = "Tessaro";
inline constexpr char kHandshakeSection[] = "PDFCreator";
// Resolution of the page pictures made from a job (JPEG, TIFF).
inline constexpr int kDpi = 200;
// Limits a reader holds every job to. The paper bounds the picture of a page (A3 with room:
// 450 mm at 200 dpi are 3543 dots a side).
inline constexpr quint32 kMaxPages = 1000;
inline constexpr qint64 kMaxPdfBytes = qint64{1} << 30;
inline constexpr double kMaxPaperMm = 450;
inline constexpr qint64 kSealBytes = 32;
inline constexpr qint64 kHeadBytes = 24 + kSealBytes;

struct JobHead {
    quint32 nPages = 0;
    qint64 nPdfBytes = 0;
    QByteArray seal;  // kSealBytes, or empty (written as zeros)
};

[[nodiscard]] QByteArray EncodeHead(const JobHead& head);

// The user's spool key from the runtime folder, made there (owner-only) when missing; empty when
// the runtime folder is refused or the key file is not this user's own owner-only regular file.
[[nodiscard]] QByteArray JobKey();
// The seal of a job, built as its PDF goes by.
class Sealer {
public:
    explicit Sealer(const QByteArray& key);
    void Add(const char* data, qint64 n) { m_mac.addData(data, n); }
    void Add(const QByteArray& bytes) { m_mac.addData(bytes); }
    // The seal of a PDF that ended with what was added, for the head's counts.
    [[nodiscard]] QByteArray Finish(const JobHead& head);

private:
    QMessageAuthenticationCode m_mac;
};
// The PDF of a job read whole, a piece at a time, matches the seal in its head under key.
[[nodiscard]] bool CheckSeal(QIODevice& pdf, const JobHead& head, const QByteArray& key,
                             QString* sError = nullptr);
// Opens sPath for reading into f only when it is a regular file of this user, without following
// a link and without waiting (a FIFO would hold the reader in open() for ever).
[[nodiscard]] bool OpenOwnFile(const QString& sPath, QFile& f, QString* sError = nullptr);
// The head of the job on an open random-access device, after checking that a whole PDF of the
// length it gives follows and nothing after it. Nothing, with the reason in sError, when the bytes
// are not a whole job. Reads the head and a few bytes at each end of the PDF, whatever the sizes.
[[nodiscard]] std::optional<JobHead> ReadHead(QIODevice& job, QString* sError = nullptr);

// Checks the page tree of a job's PDF before a PDF reader walks it: one node holding the job's nPages
// pages, each of them a page naming that node as its parent, found through the file's cross-reference
// table, as the export printer writes it. A deeper tree, a node among the kids or a loop (which can
// keep a reader busy for ever) is refused with the reason. Reads a bounded piece per object.
[[nodiscard]] bool CheckPageTree(QIODevice& pdf, quint32 nPages, QString* sError = nullptr);

// The PDF of a job as a read-only device of its own over the job's device (which must outlive it),
// for a reader of PDF files.
class PdfPart final : public QIODevice {
public:
    PdfPart(QIODevice& job, const JobHead& head);
    [[nodiscard]] bool isSequential() const override { return false; }
    [[nodiscard]] qint64 size() const override { return m_nBytes; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 maxSize) override;

private:
    QIODevice& m_job;
    qint64 m_nBytes;
};

// The PDF's way into a job file: everything written goes on to the file and into the seal.
class SealingDevice final : public QIODevice {
public:
    SealingDevice() = default;
    // What follows goes to file (which must outlive the writing) and into the seal of key.
    void Start(const QByteArray& key, QIODevice& file);
    [[nodiscard]] QByteArray Finish(const JobHead& head);
    [[nodiscard]] bool isSequential() const override { return true; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 maxSize) override;

private:
    QIODevice* m_file = nullptr;
    std::optional<Sealer> m_sealer;
};

// A job being written: Begin opens a new file aside in the spool folder and leaves room for the
// head, the PDF is written into Device(), and Commit puts the head and its seal in and makes the
// file a job.
class JobFile {
public:
    JobFile() = default;
    ~JobFile();
    JobFile(const JobFile&) = delete;
    JobFile& operator=(const JobFile&) = delete;
    // The device the PDF goes to: the same object for every job of this writer.
    [[nodiscard]] QIODevice* Device() { return &m_sealing; }
    bool Begin();
    // The path of the finished job of nPages pages; empty when it could not be written (the file
    // is then discarded).
    [[nodiscard]] QString Commit(quint32 nPages);
    void Discard();
    [[nodiscard]] bool Open() const { return m_file != nullptr; }

private:
    std::unique_ptr<mdlFunLib::WholeFile> m_file;
    SealingDevice m_sealing;
};

// The spool folder in the runtime folder (created owner-only when missing); empty when the runtime
// folder is refused.
[[nodiscard]] QString Folder();
// The finished jobs in the spool folder, oldest first: every entry but a folder named as a job.
[[nodiscard]] QStringList Jobs();

// An export file name without folder and extension made safe to use: path separators, "..", the
// characters a file name cannot hold on the ward's systems (: * ? " < > | and control characters)
// and leading dots (a hidden file the user would not find) are left out, blanks at the ends trimmed.
[[nodiscard]] QString SafeExportName(const QString& sName);
// The name is one a file can carry as it stands (SafeExportName leaves it unchanged, not empty).
[[nodiscard]] bool IsSafeExportName(const QString& sName);
// The export format numbers the viewer sends and the file extension of each, with its dot; empty
// for an unknown format.
enum ExportFormat { kPdf = 0, kJpeg = 2, kTiff = 5 };
[[nodiscard]] QString ExportExtension(int nFormat);
// The files an export writes: one, or with bPagePerFile one per page named "<name>-<page>".
[[nodiscard]] QStringList ExportFiles(const QString& sFolder, const QString& sName, int nFormat,
                                      bool bPagePerFile, int nPages);
// The longest name of the files an export writes (a JPEG of nPages > 1 pages is a file a page,
// "<name>-<page>"), counted in bytes as the file system stores it, against the most the folder's
// file system allows (asked of its deepest existing folder; 255 when none answers).
struct NameBytes {
    qsizetype nBytes = 0;
    qsizetype nLimit = 255;
    [[nodiscard]] bool Fits() const { return nBytes <= nLimit; }
};
[[nodiscard]] NameBytes ExportNameBytes(const QString& sFolder, const QString& sName, int nFormat,
                                        int nPages);
// An existing absolute folder without "." or ".." parts.
[[nodiscard]] bool IsSafeExportFolder(const QString& sFolder);

}  // namespace spool
