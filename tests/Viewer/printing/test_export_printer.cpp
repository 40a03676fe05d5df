// The export printer "PDFCreator": a job is the document as drawn (lines and text), a PDF in the
// spool behind the job's head; an aborted or unwritable job leaves nothing in the spool.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "Viewer/printing/ExportPrinter.h"
#include "common/PrintSpool.h"
#include "common/platform/Instance.h"
#include "tests/support/TestEnv.h"

namespace {

// Draws a page with a title line and a rule, as the documents do.
void DrawPage(prn::PrintTarget& t, int nPage) {
    t.SetFont({QStringLiteral("DejaVu Sans"), 12, true});
    t.Text(20 * prn::kTwipsPerMm, 20 * prn::kTwipsPerMm,
           QStringLiteral("Ward - CTG Report, page %1").arg(nPage));
    t.SetPen(2, 0);
    t.Line(20 * prn::kTwipsPerMm, 40 * prn::kTwipsPerMm, 180 * prn::kTwipsPerMm, 40 * prn::kTwipsPerMm, 0);
}

QByteArray ReadAll(const QString& s) {
    QFile f(s);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST(SpoolPrinter, AJobIsTheDrawnPdfOfItsPagesBehindItsHead) {
    testsupport::TestEnv env;
    prn::SpoolPrinter printer;
    printer.SetOrientation(2);
    EXPECT_NEAR(printer.PaperTwips().width(), 297 * prn::kTwipsPerMm, 20);
    EXPECT_EQ(printer.PaperSizeCode(), 9);
    for (int p = 1; p <= 3; ++p) {
        if (p > 1) printer.NewPage();
        prn::PrintTarget* t = printer.Target();
        ASSERT_NE(t, nullptr);
        DrawPage(*t, p);
    }
    EXPECT_TRUE(spool::Jobs().isEmpty());  // nothing is a job before the document ends
    printer.EndDoc();
    EXPECT_FALSE(printer.Printing());
    ASSERT_EQ(spool::Jobs(), QStringList{printer.LastJob()});

    QFile f(printer.LastJob());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const auto head = spool::ReadHead(f);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->nPages, 3U);
    const QByteArray pdf = ReadAll(printer.LastJob()).mid(spool::kHeadBytes);
    EXPECT_EQ(pdf.count("/Type /Page\n"), 3);
    EXPECT_EQ(pdf.count("/MediaBox [0 0 842"), 3);  // landscape A4
    // The text stays text: its font is in the file, not a picture of it.
    EXPECT_TRUE(pdf.contains("/FontFile2")) << pdf.left(2000).toStdString();
    EXPECT_FALSE(pdf.contains("/Subtype /Image"));
    EXPECT_LT(pdf.size(), 100 * 1024);
}

TEST(SpoolPrinter, AnAbortedOrUnwritableJobLeavesNothingInTheSpool) {
    testsupport::TestEnv env;
    prn::SpoolPrinter printer;
    prn::PrintTarget* t = printer.Target();
    ASSERT_NE(t, nullptr);
    DrawPage(*t, 1);
    printer.NewPage();
    DrawPage(*printer.Target(), 2);
    printer.AbortDoc();
    EXPECT_FALSE(printer.Printing());
    EXPECT_TRUE(spool::Jobs().isEmpty());
    EXPECT_TRUE(QDir(spool::Folder()).entryList(QDir::Files | QDir::Hidden).isEmpty());

    // A spool folder that cannot be made: no page opens, so printing fails at once rather than
    // ending in a job that never reaches Tessaro.
    ASSERT_TRUE(QDir(spool::Folder()).removeRecursively());
    QFile block(platform::RuntimeFolder() + QStringLiteral("/pdfspool"));
    ASSERT_TRUE(block.open(QIODevice::WriteOnly));
    block.close();
    EXPECT_EQ(printer.Target(), nullptr);
    EXPECT_FALSE(printer.Printing());
    printer.EndDoc();
    EXPECT_TRUE(printer.LastJob().isEmpty());
}
