// The print dialog's window over its logic: the lists it shows and forwards, the preview picture
// of the visible part only, the close refused during an export, and a look at it.
#include <gtest/gtest.h>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include "Viewer/printing/forms/frmReport.h"
#include "tests/Viewer/printing/ReportWorld.h"
#include "tests/support/QStringPrint.h"

namespace printtest {
namespace {

class ReportWindow : public ReportWorld {
protected:
    std::unique_ptr<frmReport> Window(bool bFixContents = false) {
        report::Ports p;
        p.askExport = [this](const QString&, int) { return exportAnswer; };
        p.startTessaro = [this] { return tessaro.Start(); };
        p.windowExists = [this](const QString& t) { return t == u"Tessaro" && tessaro.bRunning; };
        p.closeWindow = [this](const QString& t) {
            if (t == u"Tessaro") tessaro.Close();
        };
        auto w = std::make_unique<frmReport>(p);
        w->resize(900, 640);
        w->Prepare(QStringLiteral("Bed 3"), nullptr, bFixContents);
        w->show();
        return w;
    }
    static int PaperPixels(const QImage& img) {
        int n = 0;
        for (int y = 0; y < img.height(); y += 4)
            for (int x = 0; x < img.width(); x += 4) n += img.pixel(x, y) == qRgb(255, 255, 255);
        return n;
    }
};

TEST_F(ReportWindow, ShowsTheListsAndForwardsChoices) {
    auto w = Window();
    EXPECT_EQ(w->windowTitle(), LangStr(65) + QStringLiteral(" ( Bed 3 )"));
    EXPECT_EQ(w->cboPrinter->count(), 3);
    EXPECT_EQ(w->cboPrinter->itemText(2), QStringLiteral("PDFCreator"));
    EXPECT_EQ(w->cboPage->count(), 3);
    EXPECT_EQ(w->cboRatio->currentText(), QStringLiteral("75%"));
    EXPECT_EQ(w->cboCTGWidthPerSect->itemText(0), QStringLiteral("20cm"));
    EXPECT_EQ(w->cboCTGWidthPerSect->itemData(4).toInt(), 60);
    EXPECT_TRUE(w->cmdExport->isEnabled());
    EXPECT_TRUE(w->tmrRefresh->isActive());
    EXPECT_TRUE(w->fraCTGOptions->isVisibleTo(w.get()));

    w->cboPage->setCurrentIndex(2);
    EXPECT_EQ(gPrnRpt->CurrentPage, 3);
    w->cboContents->setCurrentIndex(0);  // the selection: one page, shown from page 1
    EXPECT_EQ(w->cboPage->count(), 1);
    EXPECT_EQ(gPrnRpt->CurrentPage, 1);
    w->cboRatio->setCurrentIndex(5);
    EXPECT_GT(w->VScroll->maximum(), 0);

    auto fixed = Window(true);
    EXPECT_FALSE(fixed->fraCTGOptions->isVisibleTo(fixed.get()));
    // The command frame moves up under the print options.
    EXPECT_LT(fixed->fraCommand->y(), w->fraCommand->y());
    fixed->tmrRefresh_Timer();
    const QString out = qEnvironmentVariable("CALVORA_RENDER_DIR", QDir::tempPath());
    EXPECT_TRUE(fixed->grab().save(out + QStringLiteral("/frmReport-fixed.png")));
}

TEST_F(ReportWindow, ThePreviewPictureIsTheVisiblePartOnly) {
    auto w = Window();
    w->cboRatio->setCurrentIndex(5);  // 200 %: the paper is far larger than the view
    w->tmrRefresh_Timer();
    const QImage top = w->PreviewPicture();
    EXPECT_EQ(top.size(), w->picPaper->size());
    EXPECT_GT(PaperPixels(top), 0);
    // The last step down shows another part of the paper in the same small picture.
    w->VScroll->setValue(w->VScroll->maximum());
    w->tmrRefresh_Timer();
    EXPECT_EQ(w->PreviewPicture().size(), w->picPaper->size());
    EXPECT_NE(w->PreviewPicture(), top);
}

TEST_F(ReportWindow, StaysOpenWhileAnExportRunsAndLooksRight) {
    auto w = Window();
    w->cboRatio->setCurrentIndex(1);
    w->tmrRefresh_Timer();
    const QString out = qEnvironmentVariable("CALVORA_RENDER_DIR", QDir::tempPath());
    EXPECT_TRUE(w->grab().save(out + QStringLiteral("/frmReport.png")));
    const QImage shown = w->PreviewPicture();
    ASSERT_GT(PaperPixels(shown), 0);

    w->cmdExport->click();
    ASSERT_TRUE(w->Logic().bExporting);
    EXPECT_FALSE(w->fraPrintOptions->isEnabled());
    EXPECT_TRUE(w->tmrTessaroInit->isActive());
    w->close();
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(tessaro.bRunning);
    dlg.reset();
    // ReportWorld's timers are the logic's; the window's run the same procedures.
    // The job went to the export printer and back: the preview redraws the same page where it was.
    bool bPrinted = false;
    for (int i = 0; i < 400 && w->Logic().bExporting; ++i) {
        clock.AdvanceMs(100);
        tessaro.Step();
        if (w->tmrTessaroInit->isActive()) w->tmrTessaroInit_Timer();
        if (w->tmrTessaroTimeOut->isActive() && clock.Ms() % 1000 == 0) w->tmrTessaroTimeOut_Timer();
        if (!bPrinted && w->Logic().bExporting && !w->tmrTessaroInit->isActive()) {
            bPrinted = true;
            w->tmrRefresh_Timer();
            EXPECT_EQ(w->PreviewPicture(), shown) << "the preview during the export";
        }
    }
    EXPECT_TRUE(bPrinted);
    EXPECT_FALSE(w->Logic().bExporting);
    w->tmrRefresh_Timer();
    EXPECT_EQ(w->PreviewPicture(), shown) << "the preview after the export";
    EXPECT_TRUE(w->fraPrintOptions->isEnabled());
    EXPECT_EQ(Messages(), std::vector<QString>{LangStr(855)});
    w->close();
    EXPECT_FALSE(w->isVisible());
}

}  // namespace
}  // namespace printtest
