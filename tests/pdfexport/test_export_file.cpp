// The spooled job, the export names and the files Tessaro writes from a job.
#include <gtest/gtest.h>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>

#include "common/PrintSpool.h"
#include "pdfexport/ExportFile.h"
#include "pdfexport/TiffWriter.h"
#include "tests/support/QStringPrint.h"

namespace {

spool::Page PageOf(QColor colour, int w = 165, int h = 234) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    for (int y = 10; y < 40; ++y)
        for (int x = 10; x < 60; ++x) img.setPixelColor(x, y, colour);
    return {img, 210, 297};
}

QByteArray ReadAll(const QString& s) {
    QFile f(s);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST(PrintSpool, AJobReadsBackPageForPageAndDamageIsRefused) {
    const std::vector<spool::Page> pages = {PageOf(Qt::red), PageOf(Qt::blue, 234, 165)};
    const QByteArray bytes = spool::Encode(pages);
    const auto back = spool::Decode(bytes);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->size(), 2U);
    EXPECT_EQ((*back)[1].picture.size(), QSize(234, 165));
    EXPECT_EQ((*back)[0].picture.pixelColor(20, 20), QColor(Qt::red));
    EXPECT_DOUBLE_EQ((*back)[0].fHeightMm, 297);

    struct Case {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"empty", {}},
        {"other magic", QByteArray("CVSPOOL2") + bytes.mid(8)},
        {"cut in a picture", bytes.left(bytes.size() - 10)},
        {"cut in a header", bytes.left(14)},
        {"bytes after the last page", bytes + "x"},
        {"no pages", QByteArray("CVSPOOL1\0\0\0\0", 12)},
    };
    for (const Case& c : cases) {
        QString sWhy;
        EXPECT_FALSE(spool::Decode(c.bytes, &sWhy)) << c.what;
        EXPECT_FALSE(sWhy.isEmpty()) << c.what;
    }
}

TEST(PrintSpool, ExportNamesLoseWhatCouldLeaveTheFolder) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"Doe, Jane#123#20240305070809", "Doe, Jane#123#20240305070809"},
        {"../../etc/passwd", "etcpasswd"},
        {"../x", "x"},
        {". .hidden", "hidden"},
        {"a..b.", "a.b."},
        {"a/b\\c", "abc"},
        {"  name  ", "name"},
        {"x:*?\"<>|y", "xy"},
        {"..", ""},
        {"tab\there", "tabhere"},
    };
    for (const Case& c : cases) {
        const QString s = spool::SafeExportName(QString::fromUtf8(c.in));
        EXPECT_EQ(s, QString::fromUtf8(c.out)) << c.in;
        EXPECT_EQ(spool::IsSafeExportName(QString::fromUtf8(c.in)), QByteArray(c.in) == c.out && *c.out != 0)
            << c.in;
    }
    QTemporaryDir dir;
    EXPECT_TRUE(spool::IsSafeExportFolder(dir.path()));
    EXPECT_FALSE(spool::IsSafeExportFolder(dir.path() + QStringLiteral("/../") + QDir(dir.path()).dirName()));
    EXPECT_FALSE(spool::IsSafeExportFolder(QStringLiteral("relative")));
    EXPECT_FALSE(spool::IsSafeExportFolder(dir.path() + QStringLiteral("/missing")));
}

TEST(ExportFile, EachFormatWritesOneFileOfTheJobsPages) {
    QTemporaryDir dir;
    const std::vector<spool::Page> three = {PageOf(Qt::red), PageOf(Qt::green), PageOf(Qt::blue)};

    const auto pdf = tessaro::WriteExport(three, dir.path(), QStringLiteral("report"), tessaro::kPdf);
    ASSERT_EQ(pdf.nError, tessaro::kOk) << pdf.sDescription.toStdString();
    EXPECT_EQ(pdf.sFile, dir.filePath(QStringLiteral("report.pdf")));
    const QByteArray pdfBytes = ReadAll(pdf.sFile);
    EXPECT_TRUE(pdfBytes.startsWith("%PDF"));
    EXPECT_EQ(pdfBytes.count("/Type /Page\n") + pdfBytes.count("/Type /Page\r"), 3);

    const auto tif = tessaro::WriteExport(three, dir.path(), QStringLiteral("report"), tessaro::kTiff);
    ASSERT_EQ(tif.nError, tessaro::kOk) << tif.sDescription.toStdString();
    const auto sizes = tessaro::TiffPageSizes(ReadAll(tif.sFile));
    ASSERT_EQ(sizes.size(), 3U);
    EXPECT_EQ(sizes[2], QSize(165, 234));

    const auto jpg = tessaro::WriteExport({three[1]}, dir.path(), QStringLiteral("report-1"), tessaro::kJpeg);
    ASSERT_EQ(jpg.nError, tessaro::kOk) << jpg.sDescription.toStdString();
    QImage back(jpg.sFile);
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.size(), QSize(165, 234));
    EXPECT_GT(back.pixelColor(30, 20).green(), 100);
    EXPECT_LT(back.pixelColor(30, 20).red(), 80);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 3);
}

TEST(ExportFile, RefusedExportsWriteNothingAndSayWhy) {
    QTemporaryDir dir;
    const std::vector<spool::Page> one = {PageOf(Qt::red)};
    const std::vector<spool::Page> two = {PageOf(Qt::red), PageOf(Qt::blue)};
    struct Case {
        const char* what;
        std::vector<spool::Page> pages;
        QString sFolder, sName;
        int nFormat;
        int nError;
    } cases[] = {
        {"missing folder", one, dir.path() + QStringLiteral("/gone"), QStringLiteral("a"), 0,
         tessaro::kBadFolder},
        {"relative folder", one, QStringLiteral("out"), QStringLiteral("a"), 0, tessaro::kBadFolder},
        {"name climbing out", one, dir.path(), QStringLiteral("../a"), 0, tessaro::kBadName},
        {"empty name", one, dir.path(), QString(), 0, tessaro::kBadName},
        {"unknown format", one, dir.path(), QStringLiteral("a"), 1, tessaro::kBadFormat},
        {"JPEG of two pages", two, dir.path(), QStringLiteral("a"), 2, tessaro::kJpegPages},
        {"no pages", {}, dir.path(), QStringLiteral("a"), 0, tessaro::kNoJob},
    };
    for (const Case& c : cases) {
        const auto r = tessaro::WriteExport(c.pages, c.sFolder, c.sName, c.nFormat);
        EXPECT_EQ(r.nError, c.nError) << c.what;
        EXPECT_FALSE(r.sDescription.isEmpty()) << c.what;
    }
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());
}
