// The scoring report, offscreen, over beds made by hand: which channels and modes it offers, the
// section the analysis takes, the grade boxes and their total, saving the result file, the
// diagnosis box, printing and what closing puts back.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "Viewer/framework/clsCTGAttr.h"
#include "Viewer/panes/clsDrawCTG.h"
#include "Viewer/recording/clsRpt1.h"
#include "tests/Viewer/analysis/forms/HelpKey.h"
#include "tests/Viewer/analysis/forms/Rpt1World.h"
#include "tests/support/QStringPrint.h"
#include "tests/support/TraceBuilders.h"

namespace {

using rpt1test::Rpt1World;

const int32_t dpm = conCTGDotPerMinute;

// Flat at 140 bpm with one acceleration to 165 for 40 seconds from dot nAcc.
void AddTrace(clsDevice& bed, int n, int nAcc = -1) {
    for (int i = 0; i < n; ++i) {
        const int fhr = nAcc >= 0 && i >= nAcc && i < nAcc + 40 ? 165 : 140 + (i % 4 == 0 ? 2 : 0);
        bed.CTG.AddData(static_cast<uint8_t>(fhr), static_cast<uint8_t>(fhr - 5), 20, 255, 255, 255);
    }
}

// A stored result of the bed's FHR1 with this cervix value and one peak.
void StoreResult(const QString& file, int32_t nCervix) {
    clsCTGExpInfo info;
    cltCTGPeak peaks;
    peaks.Add()->nStyle = clsCTGPeak::kAcceleration;
    info.nCervix = nCervix;
    clsRpt1 rpt;
    rpt.SetCTGExpInfo(info);
    rpt.SetCTGPeakList(peaks);
    ASSERT_TRUE(rpt.SaveAsFile(file));
}

// A result file read into a record and peak list of its own.
struct Stored {
    explicit Stored(const QString& file) {
        rpt.SetCTGExpInfo(info);
        rpt.SetCTGPeakList(peaks);
        rpt.Init(file);
        bLoaded = rpt.LoadFile();
    }
    clsCTGExpInfo info;
    cltCTGPeak peaks;
    clsRpt1 rpt;
    bool bLoaded = false;
};

class Rpt1Form : public Rpt1World {};

TEST_F(Rpt1Form, WithoutFHR2OrAStoredResultOnlyANewAnalysisOfFHR1) {
    clsDevice& b = Bed();
    AddTrace(b, 20 * dpm);
    frmRpt1& f = Open(0, 20 * dpm);
    EXPECT_EQ(f.windowTitle(), "Diagnose ( Bed 1 ) - automatic analysis");
    EXPECT_TRUE(f.optFHR[0]->isChecked());
    EXPECT_FALSE(f.optFHR[0]->isEnabled());
    EXPECT_FALSE(f.optFHR[1]->isEnabled());
    EXPECT_EQ(f.ResultFile().FileName(), Stem() + ".rpt1");
    EXPECT_TRUE(f.optNewOld[0]->isChecked());
    EXPECT_FALSE(f.optNewOld[0]->isEnabled());
    EXPECT_FALSE(f.optNewOld[1]->isEnabled());
    EXPECT_TRUE(f.cmdSave->isEnabled());
    EXPECT_TRUE(f.cmdCTGExpert->isEnabled());
    // The chart ends after the section's last dot.
    EXPECT_EQ(f.Renderer().nShowPtr, 0);
    EXPECT_EQ(f.Renderer().nEndPtr, 20 * dpm);
}

// A stored FHR1 result can be reopened read-only; choosing FHR2 starts a new analysis of its own
// file, which does not exist.
TEST_F(Rpt1Form, StoredResultAndChannelChoice) {
    clsDevice& b = Bed();
    AddTrace(b, 25 * dpm);
    b.ExamInfo.nFHR2Exist = 1;
    StoreResult(Stem() + ".rpt1", 7);
    frmRpt1& f = Open(2 * dpm, 20 * dpm);
    EXPECT_TRUE(f.optFHR[0]->isEnabled());
    EXPECT_TRUE(f.optFHR[1]->isEnabled());
    EXPECT_TRUE(f.optNewOld[1]->isEnabled());
    EXPECT_EQ(f.txtItem[1]->text(), "");  // new analysis: an empty record

    f.optNewOld[1]->setChecked(true);
    EXPECT_EQ(f.txtItem[1]->text(), "7");
    // Stored without a start: shown over the caller's section.
    EXPECT_EQ(f.Renderer().nShowPtr, 2 * dpm);
    EXPECT_EQ(f.Renderer().nEndPtr, 22 * dpm);
    for (QWidget* w :
         std::initializer_list<QWidget*>{f.txtItem[1], f.txtGrade[0], f.cboDoctor, f.cmdSave, f.cmdCTGExpert})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(f.cmdPrint->isEnabled());
    EXPECT_EQ(gCTGAttr->nShowFHR1, -1);
    EXPECT_EQ(gCTGAttr->nShowFHR2, 0);

    f.optFHR[1]->setChecked(true);
    EXPECT_EQ(f.ResultFile().FileName(), Stem() + ".rpt12");
    EXPECT_TRUE(f.optNewOld[0]->isChecked());
    EXPECT_FALSE(f.optNewOld[1]->isEnabled());
    EXPECT_EQ(f.txtItem[1]->text(), "");
    EXPECT_TRUE(f.txtItem[1]->isEnabled());
    EXPECT_EQ(gCTGAttr->nShowFHR1, 0);
    EXPECT_EQ(gCTGAttr->nShowFHR2, -1);
}

// n counts dot steps: five minutes of dots are refused, one dot more is analysed, and the analysis
// takes exactly the section's dots.
TEST_F(Rpt1Form, TheAnalysisNeedsMoreThanFiveMinutesOfDots) {
    clsDevice& b = Bed();
    AddTrace(b, 10 * dpm);
    for (const auto& [nLen, bTaken] : {std::pair{5 * dpm, false}, {5 * dpm + 1, true}, {10 * dpm, true}}) {
        SCOPED_TRACE(nLen);
        env.msgBox.shown.clear();
        frmRpt1& f = Open(0, nLen);
        f.cmdCTGExpert_Click();
        if (!bTaken) {
            ASSERT_EQ(env.msgBox.shown.size(), 1U);
            EXPECT_EQ(env.msgBox.shown[0].sPrompt, LangStr(200));
            EXPECT_FALSE(gCTGExpert->bAnalyseOK);
            continue;
        }
        EXPECT_TRUE(env.msgBox.shown.empty());
        ASSERT_TRUE(gCTGExpert->bAnalyseOK);
        EXPECT_EQ(gCTGExpert->CTGExpInfo.nTimeLen, nLen);
        EXPECT_EQ(f.txtTimeLen->text(), gCTGExpert->CTGExpInfo.ShowTimeLen());
        EXPECT_NE(f.txtTotalGrade->text(), "");
        EXPECT_NE(f.txtGradeTime->text(), "");
    }
    // The section running past the recording's end is analysed up to its last dot.
    env.msgBox.shown.clear();
    frmRpt1& f = Open(4 * dpm, 20 * dpm);
    f.cmdCTGExpert_Click();
    ASSERT_TRUE(gCTGExpert->bAnalyseOK);
    EXPECT_EQ(gCTGExpert->CTGExpInfo.nTimeLen, 6 * dpm);
}

TEST_F(Rpt1Form, GradeBoxesTakeWholePointsAndAddUpTheShownOnes) {
    clsDevice& b = Bed();
    AddTrace(b, 20 * dpm);
    frmRpt1& f = Open(0, 20 * dpm);
    f.cboGradeStdStyle->setCurrentIndex(0);  // six items
    EXPECT_FALSE(f.txtGrade[5]->isHidden());
    EXPECT_EQ(f.txtGradeTime->text(), "");  // showing the record stamps nothing
    const struct {
        int box;
        const char* typed;
        bool ok;
        const char* shown;
        const char* total;
    } cases[] = {
        {0, "1.7", true, "1", "1"}, {1, "3", false, "3", "1"}, {1, "", true, "", "1"},
        {5, "2", true, "2", "3"},   {2, "0", true, "0", "3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        env.msgBox.shown.clear();
        f.txtGrade[static_cast<size_t>(c.box)]->setText(QString::fromLatin1(c.typed));
        EXPECT_EQ(f.Validate(f.txtGrade[static_cast<size_t>(c.box)]), c.ok);
        EXPECT_EQ(f.txtGrade[static_cast<size_t>(c.box)]->text(), c.shown);
        EXPECT_EQ(env.msgBox.shown.size(), c.ok ? 0U : 1U);
        if (!c.ok) {
            EXPECT_EQ(env.msgBox.shown[0].sPrompt, "Allowed range (whole numbers): 0 - 2");
        } else {
            EXPECT_EQ(f.txtTotalGrade->text(), c.total);
        }
    }
    // Typing a grade stamped the grading time.
    EXPECT_EQ(f.txtGradeTime->text(), clsCTGExpInfo::ShowDate(vb::MakeDate(2026, 3, 14, 9, 30, 0)));
    // A five-item standard hides the sixth box, which no longer counts.
    f.cboGradeStdStyle->setCurrentIndex(3);
    EXPECT_TRUE(f.txtGrade[5]->isHidden());
    ASSERT_TRUE(f.Validate(f.txtGrade[0]));
    EXPECT_EQ(f.txtTotalGrade->text(), "1");
    f.cmdSave_Click();
    ASSERT_TRUE(f.bSave);
    Stored stored(Stem() + ".rpt1");
    ASSERT_TRUE(stored.bLoaded);
    const clsCTGExpInfo& info = stored.info;
    EXPECT_EQ(info.GetGrade(0), 1);
    EXPECT_EQ(info.GetGrade(1), -1);
    EXPECT_EQ(info.GetGrade(2), 0);
    EXPECT_EQ(info.nTotalGrade, 1);
    EXPECT_EQ(info.nGradeStandard, 3);
}

// The analysis with its peaks is saved and comes back as it was: the file reads back into the same
// record and peaks, and the form shows the stored result read-only.
TEST_F(Rpt1Form, SaveWritesAResultFileThatReadsBackEqual) {
    clsDevice& b = Bed();
    AddTrace(b, 20 * dpm, 8 * dpm);
    frmRpt1& f = Open(0, 20 * dpm);
    f.cmdCTGExpert_Click();
    ASSERT_TRUE(gCTGExpert->bAnalyseOK);
    ASSERT_GT(gCTGExpert->CTGPeakList.Count(), 0);
    f.txtItem[1]->setText(QStringLiteral("4"));
    f.cboExamStyle->setCurrentIndex(0);  // NST
    std::vector<clsCTGPeak> before;
    for (const clsCTGPeak* p : gCTGExpert->CTGPeakList) before.push_back(*p);
    f.cmdSave_Click();
    ASSERT_TRUE(f.bSave);
    EXPECT_TRUE(f.optNewOld[1]->isChecked());
    EXPECT_FALSE(f.cmdSave->isEnabled());

    Stored stored(Stem() + ".rpt1");
    ASSERT_TRUE(stored.bLoaded);
    const clsCTGExpInfo& info = stored.info;
    const cltCTGPeak& peaks = stored.peaks;
    clsRpt1& rpt = stored.rpt;
    EXPECT_EQ(rpt.Encode(), testsupport::ReadFile(Stem() + ".rpt1"));
    clsRpt1 shown;
    shown.SetCTGExpInfo(gCTGExpert->CTGExpInfo);
    shown.SetCTGPeakList(gCTGExpert->CTGPeakList);
    EXPECT_EQ(shown.Encode(), rpt.Encode());
    EXPECT_EQ(info.nCervix, 4);
    EXPECT_EQ(info.sExamStyle, "NST");
    EXPECT_EQ(info.sExamResult, LangStr(170));
    ASSERT_EQ(peaks.Count(), static_cast<int>(before.size()));
    for (int i = 1; i <= peaks.Count(); ++i) {
        EXPECT_EQ(peaks.Item(i)->nStart, before[static_cast<size_t>(i - 1)].nStart);
        EXPECT_EQ(peaks.Item(i)->nStyle, before[static_cast<size_t>(i - 1)].nStyle);
    }
    EXPECT_EQ(f.txtItem[1]->text(), "4");

    // Closing after a save keeps the chosen standard for the next report.
    f.reject();
    EXPECT_EQ(mdlFunLib::MyGetSetting("Calvora", "CTGExper", "nGradeStandard", "x"),
              QString::number(info.nGradeStandard));
}

// A result typed without an analysis has no peaks: it is still written and reopened.
TEST_F(Rpt1Form, AResultWithoutPeaksIsSavedToo) {
    clsDevice& b = Bed();
    AddTrace(b, 20 * dpm);
    frmRpt1& f = Open(0, 20 * dpm);
    f.txtItem[1]->setText(QStringLiteral("3"));
    f.cmdSave_Click();
    ASSERT_TRUE(f.bSave);
    EXPECT_EQ(QFileInfo(Stem() + ".rpt1").size(), clsRpt1::kHeadLen);
    EXPECT_TRUE(f.optNewOld[1]->isChecked());
    EXPECT_EQ(f.txtItem[1]->text(), "3");
}

// A result the file does not take is told and not reported as saved; the exam keeps its diagnosis.
TEST_F(Rpt1Form, AFailedSaveIsToldAndNotReportedAsSaved) {
    clsDevice& b = Bed(QStringLiteral("missing/bed"));
    AddTrace(b, 20 * dpm);
    b.ExamInfo.sDiagnose = QStringLiteral("Old");
    frmRpt1& f = Open(0, 20 * dpm);
    f.cboDiagnose->setEditText(QStringLiteral("New"));
    f.cmdSave_Click();
    EXPECT_FALSE(f.bSave);
    ASSERT_EQ(env.msgBox.shown.size(), 1U);
    EXPECT_TRUE(env.msgBox.shown[0].sPrompt.contains("write fail!"))
        << env.msgBox.shown[0].sPrompt.toStdString();
    EXPECT_TRUE(f.optNewOld[0]->isChecked());
    EXPECT_EQ(b.ExamInfo.sDiagnose, "Old");
}

// The box shows the exam's diagnosis, whole even beyond the box's 20 characters; only a save of
// an edited box writes it. Print writes the doctor and hands the section over.
TEST_F(Rpt1Form, TheDiagnosisBoxShowsTheExamsAndOnlyASaveWritesIt) {
    clsDevice& b = Bed();
    AddTrace(b, 20 * dpm);
    const QString sLong = QStringLiteral("Suspicious CTG, check again in one hour");
    b.ExamInfo.sDiagnose = sLong;
    frmRpt1& f = Open(dpm, 10 * dpm);
    EXPECT_EQ(f.cboDiagnose->currentText(), sLong);
    EXPECT_TRUE(f.Validate(f.cboDiagnose));
    struct Printed {
        int32_t nShowPtr = -1, nEndPtr = -1;
        QString sFile;
    } printed;
    f.Printer = [&](clsDevice&, int32_t nShowPtr, int32_t nEndPtr, const clsRpt1& rpt, const QString&) {
        printed = {nShowPtr, nEndPtr, rpt.FileName()};
    };
    f.cboDoctor->setEditText(QStringLiteral("Dr Adler"));
    f.cboDiagnose->setEditText(QStringLiteral("Normal"));
    f.cmdPrint_Click();
    EXPECT_EQ(printed.nShowPtr, dpm);
    EXPECT_EQ(printed.nEndPtr, 11 * dpm);
    EXPECT_EQ(printed.sFile, Stem() + ".rpt1");
    EXPECT_EQ(b.ExamInfo.sDoctor, "Dr Adler");
    EXPECT_EQ(b.ExamInfo.sDiagnose, sLong);
    EXPECT_EQ(mdlFunLib::MyGetSetting("Calvora", "Diagnose", "Diagnose0", "x"), "Normal");

    // An edit longer than the box is refused; saved unchanged, the long diagnosis stays whole.
    f.cboDiagnose->setEditText(sLong + QStringLiteral("!"));
    EXPECT_FALSE(f.Validate(f.cboDiagnose));
    f.cboDiagnose->setEditText(sLong);
    f.cmdSave_Click();
    ASSERT_TRUE(f.bSave);
    EXPECT_EQ(b.ExamInfo.sDiagnose, sLong);

    frmRpt1& g = Open(dpm, 10 * dpm);
    g.cboDiagnose->setEditText(QStringLiteral(" Normal CTG "));
    ASSERT_TRUE(g.Validate(g.cboDiagnose));
    g.cmdSave_Click();
    ASSERT_TRUE(g.bSave);
    EXPECT_EQ(b.ExamInfo.sDiagnose, "Normal CTG");
}

TEST_F(Rpt1Form, ClosingPutsTheChartSettingsBack) {
    gCTGAttr->nShowFHR1 = -1;
    gCTGAttr->nShowFHR2 = 0;  // the user had FHR2 off
    gCTGAttr->nFHR2Offset = 20;
    clsDevice& b = Bed();
    AddTrace(b, 20 * dpm);
    b.ExamInfo.nFHR2Exist = 1;
    frmRpt1& f = Open(0, 20 * dpm);
    EXPECT_EQ(gCTGAttr->nFHR2Offset, 0);
    f.optFHR[1]->setChecked(true);
    EXPECT_EQ(gCTGAttr->nShowFHR1, 0);
    EXPECT_EQ(gCTGAttr->nShowFHR2, -1);
    f.reject();
    EXPECT_EQ(gCTGAttr->nShowFHR1, -1);
    EXPECT_EQ(gCTGAttr->nShowFHR2, 0);
    EXPECT_EQ(gCTGAttr->nFHR2Offset, 20);
    EXPECT_FALSE(f.bSave);
}

TEST_F(Rpt1Form, ReadOnlyLeavesOnlyTheChoicesAndPrint) {
    clsDevice& b = Bed();
    AddTrace(b, 20 * dpm);
    frmRpt1& f = Open(0, 20 * dpm, false);
    for (QWidget* w :
         std::initializer_list<QWidget*>{f.txtResult[0], f.txtGrade[0], f.cboExamStyle, f.cboDoctor,
                                         f.cboDiagnose, f.txtItem[1], f.cmdSave, f.cmdCTGExpert})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(f.cmdPrint->isEnabled());
    EXPECT_TRUE(f.cmdCancel->isEnabled());
}

}  // namespace

namespace {

// F1 opens the help whichever control of the report has the focus: a box, a button or an option.
TEST_F(Rpt1Form, F1OpensTheHelpFromEveryControl) {
    clsDevice& b = Bed();
    AddTrace(b, 20 * dpm);
    frmRpt1& f = Open(0, 20 * dpm);
    const analysistest::HelpKeyResult r = analysistest::PressF1Everywhere(f);
    EXPECT_GT(r.nButtons, 2);
    EXPECT_TRUE(r.missed.isEmpty()) << r.missed.join(u',').toStdString() << " of " << r.nControls;
}

}  // namespace
