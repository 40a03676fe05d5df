// The spooled job, the export names and the files Tessaro writes from a job.
#include <gtest/gtest.h>
#include <cerrno>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "common/PrintSpool.h"
#include "common/funlib/WholeFile.h"
#include "pdfexport/ExportFile.h"
#include "pdfexport/SpooledJob.h"
#include "pdfexport/TiffWriter.h"
#include "tests/support/PlantedLink.h"
#include "tests/support/QStringPrint.h"
#include "tests/support/SpoolJobs.h"
#include "tests/support/TestEnv.h"

namespace {

using testsupport::SpoolPage;

// A file that cannot be opened reads as empty, so a comparison with the expected bytes fails
// instead of stopping the test.
QByteArray ReadAll(const QString& s) {
    QFile f(s);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A job of three pages, the second landscape.
const std::vector<SpoolPage> kThree = {{Qt::red}, {Qt::green, true}, {Qt::blue}};

// A4 at the spool's 200 dpi.
const QSize kA4Dots(1653, 2339);  // the PDF gives A4 as 595 x 842 points

}  // namespace

// Opens one intact job first, so that each refusal below can be put down to the one thing changed
// in it. The expected reasons also fix the order of the checks: where a job has two faults, the
// reason named is that of the earlier check.
TEST(PrintSpool, AJobReadsBackAndDamageIsRefusedWithItsReason) {
    testsupport::TestEnv env;
    const QByteArray pdf = testsupport::SpoolPdf(kThree);
    ASSERT_TRUE(pdf.startsWith("%PDF-"));
    const QByteArray job = testsupport::SpoolJobBytes(pdf, 3);
    {
        QBuffer buf;
        buf.setData(job);
        buf.open(QIODevice::ReadOnly);
        tessaro::SpooledJob back;
        QString sWhy;
        ASSERT_TRUE(back.Open(buf, &sWhy)) << sWhy.toStdString();
        ASSERT_EQ(back.Pages(), 3);
        // The width alone tells how the page lies: 210 mm upright, 297 mm for the landscape second
        // page. The PDF keeps whole points, so 595 points come back as 209.9 mm and need the
        // tolerance.
        EXPECT_NEAR(back.PaperMm(0).width(), 210, 0.5);
        EXPECT_NEAR(back.PaperMm(1).width(), 297, 0.5);
    }

    QByteArray noEnd = job;
    // The replacement has the same length, so the byte count in the head still holds. The seal no
    // longer fits either, yet the missing end is the reason expected, so that check has to come
    // before the seal's.
    noEnd.replace(noEnd.lastIndexOf("%%EOF"), 5, "%%EOX");
    // The page node among its own kids: a reader that walks the tree would never come back.
    QByteArray loop = pdf;
    {
        // Latin-1 turns each byte into one character, so a position found in the string is also an
        // offset into the bytes of loop.
        const QString sPdf = QString::fromLatin1(pdf);
        const auto node = QRegularExpression(QStringLiteral("/Pages (\\d+) 0 R")).match(sPdf);
        const auto kid = QRegularExpression(QStringLiteral("/Kids\\s*\\[\\s*(\\d+) 0 R")).match(sPdf);
        ASSERT_TRUE(node.hasMatch() && kid.hasMatch());
        // Numbers of equal length keep everything behind them at its offset. Otherwise the
        // cross-reference table would be wrong too, and the job could be refused for that instead
        // of for its page tree.
        ASSERT_EQ(node.capturedLength(1), kid.capturedLength(1));
        loop.replace(kid.capturedStart(1), kid.capturedLength(1), node.captured(1).toLatin1());
    }
    // A set reserved byte is refused as a foreign format, before the seal is looked at: the seal
    // was made with this byte as it stood.
    QByteArray reserved = job;
    reserved[12] = 1;
    // The seal is compared whole (a byte of its second half, or its second byte, changed), and it
    // covers the head's counts (the page count changed after sealing).
    const auto changed = [&job](qsizetype at, char to) {
        // Works on a copy, so each case differs from the intact job in a single byte.
        QByteArray b = job;
        b[at] = to;
        return b;
    };
    // The seal lies in the head from byte 24 on and is kSealBytes long. Flipping a bit with XOR
    // gives a different byte whatever the seal holds, where a fixed value might happen to equal
    // the old one.
    constexpr qsizetype kSealAt = 24;
    const QByteArray sealEnd =
        changed(kSealAt + spool::kSealBytes - 1, static_cast<char>(job[kSealAt + spool::kSealBytes - 1] ^ 1));
    const QByteArray sealSecond = changed(kSealAt + 1, static_cast<char>(job[kSealAt + 1] ^ 0x80));
    // Byte 8 follows the eight-byte mark and holds the low part of the page count. Turning 3 into
    // 2 leaves a count that is allowed, and the seal has to be what refuses it, before the pages
    // of the PDF are counted.
    const QByteArray pagesChanged = changed(8, 2);
    // Paper larger than any the printer has would make a page picture of any size.
    const QByteArray huge = [] {
        QByteArray b;
        QBuffer buf(&b);
        buf.open(QIODevice::WriteOnly);
        QPdfWriter w(&buf);
        (void)w.setPageSize(QPageSize(QSizeF(2000, 2000), QPageSize::Millimeter));
        QPainter p(&w);
        p.drawLine(0, 0, 100, 100);
        // Ending the painter finishes the PDF. The bytes are complete only after this, so sealing
        // has to come later.
        p.end();
        return testsupport::SpoolJobBytes(b, 1);
    }();
    // Real jobs of two pages that crashed Qt's reader (a damaged cross-reference entry) or kept it
    // busy for ever (a page tree looping through a second node): sealed, as if the viewer had
    // written them, the page-tree check refuses them; changed after sealing, the seal does.
    const QByteArray two = testsupport::SpoolPdf({{Qt::red}, {Qt::blue}}, false);
    const QByteArray damaged = testsupport::PdfWithDamagedTable(two);
    const QByteArray looping = testsupport::PdfWithLoopingPageTree(two);
    ASSERT_FALSE(damaged.isEmpty());
    ASSERT_FALSE(looping.isEmpty());
    // Head and seal are made for the intact PDF and the PDF is swapped afterwards, so this job
    // differs from the "damaged" one only in its stale seal.
    QByteArray damagedAfter = testsupport::SpoolJobBytes(two, 2);
    damagedAfter.replace(spool::kHeadBytes, two.size(), damaged);
    // The oversized job only claims its size in the head, with a small PDF behind it, and has to
    // be refused on the claim rather than as cut short. The looping PDF under another key must
    // fail at the seal, which shows that the seal is checked before the page tree is walked.
    struct Case {
        const char* what;
        QByteArray bytes;
        // Part of the reason, enough to tell one check from another without fixing the whole
        // sentence.
        const char* why;
    } cases[] = {
        {"empty", {}, "not a spooled print job"},
        {"the picture jobs of before", QByteArray("CVSPOOL1") + job.mid(8), "not a spooled print job"},
        {"the unsealed jobs of before", QByteArray("CVSPOOL2") + job.mid(8), "not a spooled print job"},
        {"reserved bytes set", reserved, "not a spooled print job"},
        {"no pages", testsupport::SpoolJobBytes(pdf, 0), "the job holds 0 pages"},
        {"too many pages", testsupport::SpoolJobBytes(pdf, 1001), "the job holds 1001 pages"},
        {"a PDF larger than a job may be", spool::EncodeHead({3, spool::kMaxPdfBytes + 1, {}}) + pdf,
         "larger than"},
        {"cut in the PDF", job.left(job.size() - 200), "cut short"},
        {"cut in the head", job.left(20), "not a spooled print job"},
        {"bytes after the PDF", job + "x", "bytes follow"},
        {"not a PDF", testsupport::SpoolJobBytes(QByteArray(300, 'x'), 1), "holds no PDF"},
        {"a PDF without its end", noEnd, "has no end"},
        {"fewer pages in the head than in the PDF", testsupport::SpoolJobBytes(pdf, 2),
         "counts 3 pages, its head 2"},
        {"a page tree holding itself", testsupport::SpoolJobBytes(loop, 3),
         "page 1 of the job's PDF is not a page"},
        {"paper of two metres", huge, "page 1 has no usable paper size"},
        {"a damaged cross-reference entry", testsupport::SpoolJobBytes(damaged, 2),
         "cross-reference table is damaged"},
        {"a page tree looping through a second node", testsupport::SpoolJobBytes(looping, 2),
         "page 1 of the job's PDF is not a page"},
        {"damaged after sealing", damagedAfter, "seal does not match"},
        {"looping, sealed under another key",
         testsupport::SpoolJobBytes(looping, 2, QByteArray(spool::kSealBytes, 'x')), "seal does not match"},
        {"not sealed", spool::EncodeHead({3, pdf.size(), {}}) + pdf, "seal does not match"},
        {"the seal's last byte changed", sealEnd, "seal does not match"},
        {"the seal's second byte changed", sealSecond, "seal does not match"},
        {"the head's page count changed after sealing", pagesChanged, "seal does not match"},
    };
    // Each case gets a new reader and a new reason text, so nothing carries over from the refusal
    // before it. EXPECT rather than ASSERT lets the remaining cases run after a failure.
    for (const Case& c : cases) {
        QBuffer buf;
        buf.setData(c.bytes);
        buf.open(QIODevice::ReadOnly);
        tessaro::SpooledJob back;
        QString sWhy;
        EXPECT_FALSE(back.Open(buf, &sWhy)) << c.what;
        EXPECT_TRUE(sWhy.contains(QLatin1String(c.why))) << c.what << ": " << sWhy.toStdString();
    }
}

TEST(PrintSpool, AJobFileAppearsOnlyWhenCommitted) {
    testsupport::TestEnv env;
    spool::JobFile job;
    ASSERT_TRUE(job.Begin());
    ASSERT_TRUE(testsupport::DrawSpoolPages(*job.Device(), kThree));
    // The pages are drawn in full by now; only the missing Commit keeps the job out of the list,
    // so a reader cannot pick up a half-written one.
    EXPECT_TRUE(spool::Jobs().isEmpty());
    const QString sPath = job.Commit(3);
    ASSERT_FALSE(sPath.isEmpty());
    EXPECT_EQ(spool::Jobs(), QStringList{sPath});
    QFile f(sPath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const auto head = spool::ReadHead(f);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->nPages, 3U);
    // Head and PDF make up the whole file, with nothing between or behind them.
    EXPECT_EQ(head->nPdfBytes, f.size() - spool::kHeadBytes);

    // A job thrown away leaves nothing.
    ASSERT_TRUE(job.Begin());
    ASSERT_TRUE(testsupport::DrawSpoolPages(*job.Device(), kThree));
    job.Discard();
    EXPECT_EQ(spool::Jobs(), QStringList{sPath});
}

// Separators, reserved characters and control characters are dropped, and dots and blanks go from
// the front: "../../etc/passwd" becomes "etcpasswd". A run of dots inside shrinks to one while a
// single trailing dot stays, so "a..b." becomes "a.b.".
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
        // A name passes only if cleaning leaves it unchanged and not empty. So ".." fails, as
        // nothing is left of it, and "a..b." fails because it would become another name.
        EXPECT_EQ(spool::IsSafeExportName(QString::fromUtf8(c.in)), QByteArray(c.in) == c.out && *c.out != 0)
            << c.in;
    }
    QTemporaryDir dir;
    EXPECT_TRUE(spool::IsSafeExportFolder(dir.path()));
    // This path leads back to the same existing folder and is refused for its ".." alone.
    EXPECT_FALSE(spool::IsSafeExportFolder(dir.path() + QStringLiteral("/../") + QDir(dir.path()).dirName()));
    EXPECT_FALSE(spool::IsSafeExportFolder(QStringLiteral("relative")));
    EXPECT_FALSE(spool::IsSafeExportFolder(dir.path() + QStringLiteral("/missing")));
}

TEST(ExportFile, EachFormatWritesOneFileOfTheJobsPages) {
    testsupport::TestEnv env;
    QTemporaryDir dir;
    const QByteArray pdf = testsupport::SpoolPdf(kThree);
    // The same open buffer serves the PDF and the TIFF export with no rewind between them, so
    // WriteExport must not rely on where the caller left the device.
    QBuffer three;
    three.setData(testsupport::SpoolJobBytes(pdf, 3));
    three.open(QIODevice::ReadOnly);

    // The PDF is the job's own, lines and text as drawn.
    const auto res = tessaro::WriteExport(three, dir.path(), QStringLiteral("report"), tessaro::kPdf);
    ASSERT_EQ(res.nError, tessaro::kOk) << res.sDescription.toStdString();
    EXPECT_EQ(res.sFile, dir.filePath(QStringLiteral("report.pdf")));
    // Compared byte by byte: the PDF is taken out of the job, not drawn anew.
    EXPECT_EQ(ReadAll(res.sFile), pdf);

    // TIFF: every page at 200 dpi, the landscape one lying.
    const auto tif = tessaro::WriteExport(three, dir.path(), QStringLiteral("report"), tessaro::kTiff);
    ASSERT_EQ(tif.nError, tessaro::kOk) << tif.sDescription.toStdString();
    const auto sizes = tessaro::TiffPageSizes(ReadAll(tif.sFile));
    ASSERT_EQ(sizes.size(), 3U);
    // 595 points at 72 to the inch are 1652.8 dots at 200 dpi, and 842 points are 2338.9, so the
    // pages round up to 1653 x 2339.
    EXPECT_EQ(sizes[0], kA4Dots);
    EXPECT_EQ(sizes[1], kA4Dots.transposed());
    EXPECT_EQ(sizes[2], kA4Dots);

    // JPEG: a job of one page, on white paper, the block where it was drawn.
    QBuffer one;
    one.setData(testsupport::SpoolJobBytes(testsupport::SpoolPdf({{Qt::green}}), 1));
    one.open(QIODevice::ReadOnly);
    const auto jpg = tessaro::WriteExport(one, dir.path(), QStringLiteral("report-1"), tessaro::kJpeg);
    ASSERT_EQ(jpg.nError, tessaro::kOk) << jpg.sDescription.toStdString();
    QImage back(jpg.sFile);
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.size(), kA4Dots);
    // 200 dots in 25.4 mm are 7874 dots in a metre, the unit QImage keeps its resolution in.
    EXPECT_NEAR(back.dotsPerMeterX(), 7874, 2);
    // Millimetres on the page to dots at 200 dpi, rounded down: 40 mm is dot 314 and 250 mm is dot
    // 1968.
    const auto mm = [](double v) { return static_cast<int>(v / 25.4 * 200); };
    const QColor block = back.pixelColor(mm(40), mm(35)), paper = back.pixelColor(mm(150), mm(250));
    // The limits are wide because JPEG does not keep colours exactly.
    EXPECT_GT(block.green(), 100);
    EXPECT_LT(block.red(), 80);
    EXPECT_GT(paper.lightness(), 245) << paper.name().toStdString();
    // One file for each of the three exports and no leftover beside them.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 3);
}

// The export folder may be written by others: a link planted under the export's name is replaced by
// the export, never written through, and no target is made.
TEST(ExportFile, ALinkPlantedAtTheExportsNameIsReplaced) {
    QTemporaryDir dir, elsewhere;
    const QByteArray pdf = testsupport::SpoolPdf({{Qt::red}});
    for (const auto kind :
         {testsupport::LinkKind::kSymbolic, testsupport::LinkKind::kHard, testsupport::LinkKind::kDangling}) {
        SCOPED_TRACE(testsupport::LinkKindName(kind));
        // From the second round on, the export of the round before already stands at report.pdf
        // when the link is planted.
        const testsupport::PlantedLink l =
            testsupport::PlantedLink::Plant(kind, dir.filePath("report.pdf"), elsewhere.filePath("victim"));
        QBuffer job;
        job.setData(testsupport::SpoolJobBytes(pdf, 1));
        job.open(QIODevice::ReadOnly);
        const auto res = tessaro::WriteExport(job, dir.path(), QStringLiteral("report"), tessaro::kPdf);
        ASSERT_EQ(res.nError, tessaro::kOk) << res.sDescription.toStdString();
        // Three things have to hold together: the target is as it was, the name is no longer a
        // link, and the file there has the job's bytes. The first alone would also hold if nothing
        // had been written.
        EXPECT_EQ(l.Changed(), QString());
        EXPECT_FALSE(QFileInfo(res.sFile).isSymLink());
        EXPECT_EQ(ReadAll(res.sFile), pdf);
    }
}

TEST(ExportFile, RefusedExportsWriteNothingAndSayWhy) {
    testsupport::TestEnv env;
    QTemporaryDir dir;
    const QByteArray one = testsupport::SpoolJobBytes(testsupport::SpoolPdf({{Qt::red}}, false), 1);
    const QByteArray two =
        testsupport::SpoolJobBytes(testsupport::SpoolPdf({{Qt::red}, {Qt::blue}}, false), 2);
    // The formats are given as the plain numbers that come from the settings: 0 is PDF, 2 is JPEG,
    // 5 is TIFF, and 1 belongs to no format. The cut job is tried as PDF and as TIFF because the
    // first copies the job's PDF while the second has to render it.
    struct Case {
        const char* what;
        QByteArray job;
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
        {"a job cut short", one.left(one.size() - 10), dir.path(), QStringLiteral("a"), 0, tessaro::kBadJob},
        {"a job cut short as TIFF", one.left(one.size() - 10), dir.path(), QStringLiteral("a"), 5,
         tessaro::kBadJob},
    };
    for (const Case& c : cases) {
        QBuffer buf;
        buf.setData(c.job);
        buf.open(QIODevice::ReadOnly);
        const auto r = tessaro::WriteExport(buf, c.sFolder, c.sName, c.nFormat);
        EXPECT_EQ(r.nError, c.nError) << c.what;
        EXPECT_FALSE(r.sDescription.isEmpty()) << c.what;
    }
    // A name the file system cannot hold (95 CJK characters are 285 bytes) fails with the system's
    // own reason, which the viewer's error log then shows.
    QBuffer buf;
    // The job is intact and the folder exists, so the name is all that can make this export fail.
    buf.setData(one);
    buf.open(QIODevice::ReadOnly);
    const auto r = tessaro::WriteExport(buf, dir.path(), QStringLiteral("\u4E2D").repeated(95), 0);
    // The usual limit for a file name is 255 bytes, not characters: 95 characters would fit if
    // they were counted as such. The name has no forbidden character, so it passes the name check
    // and fails only on writing.
    EXPECT_EQ(r.nError, tessaro::kWriteFailed);
    EXPECT_TRUE(r.sDescription.endsWith(": " + mdlFunLib::SystemReason(ENAMETOOLONG) + "."))
        << r.sDescription.toStdString();
    // One look at the end covers all the refusals above. Hidden files are listed too, so a
    // temporary file with a leading dot would show as well.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}
