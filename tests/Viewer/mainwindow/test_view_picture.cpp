// A bed view showing a real recording, rendered offscreen: the CTG pane scrolled to the end of the
// trace, and the overview above the CTG pane. The pictures are written beside the test program
// (bedview-monitor.png, bedview-overview.png) to be looked at.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QScrollBar>

#include "Viewer/panes/PaneWidgets.h"
#include "Viewer/panes/clsFullCTG.h"
#include "common/vb/Date.h"
#include "tests/Viewer/mainwindow/ViewWorld.h"
#include "tests/Viewer/mainwindow/ViewControls.h"
#include "tests/support/RealCtg.h"

namespace {

using viewtest::ViewWorld;

// Columns of the image's band of rows [y0, y1) holding a pixel unlike the column's top pixel.
int DrawnColumns(const QImage& img, int y0, int y1) {
    int n = 0;
    for (int x = 0; x < img.width(); ++x)
        for (int y = y0; y < y1; ++y)
            if (img.pixel(x, y) != img.pixel(x, y0)) {
                ++n;
                break;
            }
    return n;
}

TEST_F(ViewWorld, ABedViewShowsARealRecording) {
    const testsupport::RealCtg rec = testsupport::ReadRealCtg(QStringLiteral("train01"));
    if (rec.Empty()) GTEST_SKIP() << testsupport::RealCtgMissing();
    const double t0 = vb::MakeDate(2026, 3, 14, 8, 0, 0);
    const QByteArray trace = testsupport::RealCtgTrace(
        rec, t0,
        {{3, t0 + 25 / 1440.0, 25 * 60, QByteArray("Position change")}, {4, t0 + 28 / 1440.0, 28 * 60, {}}});
    QFile f(env.DataDir() + QStringLiteral("/train01.trc"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(trace);
    f.close();
    clsDevice* bed = Bed(clsDevice::kFile, 1, QStringLiteral("train01"));
    ASSERT_EQ(bed->CTG.Count(), rec.fhr1.size());
    bed->ExamInfo.sName = QStringLiteral("Anna Berg");

    frmView* v = View(bed, 1200, 720);
    v->SetViewBed(1);
    for (int i = 0; i < 12; ++i) Tick(v);
    const QImage monitor = v->grab().toImage();
    ASSERT_TRUE(monitor.save(QStringLiteral("bedview-monitor.png")));
    EXPECT_EQ(v->windowTitle(), "Trace file - Anna Berg , " + bed->MyTrc.sFileName);
    // The chart is drawn across the pane, at the end of the recording.
    EXPECT_EQ(Ctl(v).CTGPic->ShowPtr(), Ctl(v).hsbCTG->maximum() * 10);
    EXPECT_GT(DrawnColumns(Ctl(v).picCTG->Image(), 0, Ctl(v).picCTG->height()), Ctl(v).picCTG->width() * 9 / 10);

    // The overview above the CTG pane; a click in it moves the pane.
    v->optViewType_Click(1);
    for (int i = 0; i < 12; ++i) Tick(v);
    const QImage overview = v->grab().toImage();
    ASSERT_TRUE(overview.save(QStringLiteral("bedview-overview.png")));
    EXPECT_TRUE(Ctl(v).pane[viewlayout::picFullCTG]->isVisible());
    EXPECT_GT(DrawnColumns(Ctl(v).picFullCTGSect[0]->Image(), 0, Ctl(v).picFullCTGSect[0]->height()), 100);
    v->picFullCTGSect_MouseDown(0, Qt::LeftButton, QPoint(10, 10));
    EXPECT_LT(Ctl(v).CTGPic->ShowPtr(), 600);
}

}  // namespace
