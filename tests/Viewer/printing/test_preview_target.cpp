// The preview: the same document drawn through a painter on a picture of 96 dpi (15 twips a pixel)
// at 100 % and 50 %, as the print dialog shows it. With CALVORA_KEEP_PRINTS=<folder> the pictures are
// kept there for looking.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>

#include "Viewer/printing/clsPrnPTG.h"
#include "Viewer/recording/clsPTG.h"
#include "tests/Viewer/printing/PrintWorld.h"

namespace printtest {
namespace {

class Preview : public PrintWorld {
protected:
    // The page drawn at the zoom on a white picture of the paper's size at that zoom.
    QImage Draw(float fRatio) {
        prn::RecordingTarget none;
        Surface(none);
        QImage img(qRound(210 / 25.4 * 96 * fRatio), qRound(297 / 25.4 * 96 * fRatio), QImage::Format_RGB32);
        img.setDotsPerMeterX(3780);
        img.setDotsPerMeterY(3780);
        img.fill(Qt::white);
        QPainter painter(&img);
        prn::PainterTarget target(painter);
        gPrnRpt->SetPrnCtrl(&target, true);
        gPrnRpt->fRatio = fRatio;
        QStringList names;
        doc.InitPageList(names);
        gPrnRpt->CurrentPage = 1;
        doc.PrintMain("1");
        painter.end();
        const QString keep = qEnvironmentVariable("CALVORA_KEEP_PRINTS");
        if (!keep.isEmpty()) {
            QDir().mkpath(keep);
            img.save(keep + QStringLiteral("/preview-partogram-%1.png").arg(qRound(fRatio * 100)));
        }
        return img;
    }
    static bool Dark(const QImage& img, int x, int y) { return qGray(img.pixel(x, y)) < 128; }

    cltPTG list;
    clsPrnPTG doc;
};

// The chart's outer frame lies at the same millimetres at both zooms: left edge at 10 mm (the
// preview's origin is the paper's corner), top at 5 + 30 + 16 mm.
TEST_F(Preview, SamePageAtEveryZoom) {
    for (int i = 0; i < 3; ++i) {
        clsPTG* r = list.Add();
        r->tTime = vb::FromQDateTime(QDateTime(QDate(2026, 3, 14), QTime(6 + i, 0)));
        r->fDilatation = static_cast<float>(3 + i);
        r->fStation = static_cast<float>(-2 + i);
    }
    doc.SetPTGList(list, exam);
    for (const float fRatio : {1.0F, 0.5F}) {
        const QImage img = Draw(fRatio);
        const double px = 96 / 25.4 * fRatio;  // pixels a millimetre
        const int left = qRound(10 * px), top = qRound(51 * px), mid = qRound(100 * px);
        bool frameLeft = false, frameTop = false;
        for (int d = -1; d <= 1; ++d) {
            frameLeft = frameLeft || Dark(img, left + d, qRound(80 * px));
            frameTop = frameTop || Dark(img, mid, top + d);
        }
        EXPECT_TRUE(frameLeft) << fRatio;
        EXPECT_TRUE(frameTop) << fRatio;
        EXPECT_FALSE(Dark(img, left - qRound(4 * px), qRound(80 * px))) << fRatio;
    }
}

}  // namespace
}  // namespace printtest
