#pragma once
// The virtual export printer's spool: a print job to the printer "PDFCreator" is kept as one file of
// page pictures in the spool folder, where Tessaro picks it up and writes the export file. A job
// file appears whole (written aside, then renamed), so a reader never meets half a job.
//
// Layout, little-endian: "CVSPOOL1", page count (u32); per page the paper width and height in
// hundredths of a millimetre (u32 each), the picture's length (u32) and the picture as PNG.
#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace spool {

// The printer name the print dialog and Tessaro agree on.
inline constexpr char kPrinterName[] = "PDFCreator";
// Tessaro's name (its window title and its application in the settings store) and the store's
// section of the export handshake.
inline constexpr char kTessaro[] = "Tessaro";
inline constexpr char kHandshakeSection[] = "PDFCreator";
// Resolution of the spooled pictures.
inline constexpr int kDpi = 200;
// Limits a reader holds every job to.
inline constexpr quint32 kMaxPages = 1000;
inline constexpr quint32 kMaxPictureBytes = 64U << 20;
inline constexpr quint32 kMaxPaperMm100 = 200000;  // two metres

struct Page {
    QImage picture;
    double fWidthMm = 210;
    double fHeightMm = 297;
};

[[nodiscard]] QByteArray Encode(const std::vector<Page>& pages);
// The pages of a job; nothing, with the reason in sError, when the bytes are not a whole job.
[[nodiscard]] std::optional<std::vector<Page>> Decode(const QByteArray& bytes, QString* sError = nullptr);

// The spool folder in the runtime folder (created owner-only when missing).
[[nodiscard]] QString Folder();
// Writes a job whole into the spool folder; the file's path, empty when it could not be written.
[[nodiscard]] QString WriteJob(const std::vector<Page>& pages);
// The finished jobs in the spool folder, oldest first.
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
// An existing absolute folder without "." or ".." parts.
[[nodiscard]] bool IsSafeExportFolder(const QString& sFolder);

}  // namespace spool
