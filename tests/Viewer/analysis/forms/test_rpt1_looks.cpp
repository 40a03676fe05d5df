// Both windows on a real recording, for the eye: the scoring report over a section in which the
// analysis finds accelerations and decelerations, and the diagnosis dialog over the same exam. The
// pictures go to $CALVORA_RENDER_DIR (the temporary folder by default).
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>

#include "Viewer/analysis/forms/frmDiagnose.h"
#include "Viewer/panes/PaneWidgets.h"
#include "Viewer/panes/clsDrawCTG.h"
#include "tests/Viewer/analysis/forms/Rpt1World.h"
#include "tests/support/RealCtg.h"
#include "tests/support/TraceBuilders.h"

namespace {

class Rpt1Looks : public rpt1test::Rpt1World {};

TEST_F(Rpt1Looks, BothWindowsOnARealRecording) {
    const int32_t dpm = conCTGDotPerMinute;
    // Every further value shown.
    gRpt1Attr->nCervix = gRpt1Attr->nSTV = gRpt1Attr->nDecStyle = gRpt1Attr->nUC = -1;
    const int32_t nLen = 20 * dpm;
    bool found = false;
    for (const char* name : {"train01", "train02", "train03", "train04", "train05", "train06"}) {
        const testsupport::RealCtg rec = testsupport::ReadRealCtg(QString::fromLatin1(name));
        if (rec.Empty()) GTEST_SKIP() << "the real recordings are missing (" << name << ")";
        ASSERT_TRUE(testsupport::WriteFile(Stem(QString::fromLatin1(name)) + ".trc",
                                           testsupport::RealCtgTrace(rec, vb::MakeDate(2026, 3, 14, 8, 0, 0))));
        clsDevice& b = Bed(QString::fromLatin1(name));
        b.ExamInfo.sName = QStringLiteral("Real ") + QString::fromLatin1(name);
        for (int32_t start = 0; !found && start + nLen <= b.CTG.Count(); start += 10 * dpm) {
            Open(start, nLen);
            form->cmdCTGExpert_Click();
            const clsCTGExpInfo& info = gCTGExpert->CTGExpInfo;
            found = gCTGExpert->bAnalyseOK && info.nAccCount > 0 && info.nDecCount > 0;
        }
        if (found) break;
    }
    ASSERT_TRUE(found) << "no section with accelerations and decelerations";
    form->resize(1280, 800);
    Refresh();
    // The FHR baseline is drawn over the chart in red, across the section.
    const QImage& chart = form->picCTG->Image();
    const int y = form->Renderer().FHRToY(gCTGExpert->CTGExpInfo.nFHRBaseline);
    ASSERT_GT(y, 0);
    EXPECT_EQ(QColor(chart.pixel(chart.width() / 2, y)), QColor(255, 0, 0));
    const QString out = qEnvironmentVariable("CALVORA_RENDER_DIR", QDir::tempPath());
    EXPECT_TRUE(form->grab().save(out + "/frmRpt1.png"));

    bed->ExamInfo.sDiagnose = QStringLiteral("Suspicious CTG: late decelerations");
    bed->ExamInfo.sDoctor = QStringLiteral("Dr Adler");
    bed->ExamInfo.tDoctorSignature = vb::MakeDate(2026, 3, 14);
    frmDiagnose d;
    d.Form_ShowEx(bed->ExamInfo, QStringLiteral("Real train"), true, false);
    d.cboTech->setEditText(QStringLiteral("Tom"));
    EXPECT_EQ(d.txtSignatureTime[1]->text(), "2026-03-14");
    EXPECT_TRUE(d.grab().save(out + "/frmDiagnose.png"));
}

}  // namespace
