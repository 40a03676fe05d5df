// The scoring report's work: the analysis, save and print, the redraws of the chart and the scoring
// table, and what closing puts back.
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QResizeEvent>
#include <QTimer>
#include <exception>
#include <vector>

#include "Viewer/analysis/clsCTGExpert.h"
#include "Viewer/analysis/forms/Rpt1Logic.h"
#include "Viewer/analysis/forms/frmRpt1.h"
#include "Viewer/bed/clsDevice.h"
#include "Viewer/framework/forms/ValidateOnLeave.h"
#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsCTGAttr.h"
#include "Viewer/panes/PaneWidgets.h"
#include "Viewer/panes/clsDrawCTG.h"
#include "Viewer/recording/clsRpt1.h"
#include "common/forms/FormHelpers.h"
#include "common/funlib/ErrorLog.h"
#include "common/funlib/Tick.h"
#include "common/mdlDefine.h"

namespace {

constexpr int kCritical = 16;

// The text of what() is decoded in the system's local 8-bit encoding, and the error number is 0
// because a std::exception carries none.
mdlFunLib::ErrInfo ErrOf(const std::exception& e) {
    return {0, QString::fromLocal8Bit(e.what())};
}

}  // namespace

// Copies the section's channels out of the recording, runs the global analyser on one FHR trace
// and lets ShowResult fill the boxes from it. An exception on the way is logged here and does not
// leave the handler.
void frmRpt1::cmdCTGExpert_Click() {
    if (!gCTGExpert || !m_bed) return;
    try {
        const rpt1::AnalysisSpan s =
            rpt1::SpanOf(m_draw->nShowPtr, m_draw->nEndPtr, m_bed->CTG.Count(), conCTGDotPerMinute);
        if (!s.bEnough) {
            (void)mdlFunLib::MyMsgBox(LangStr(200), kCritical);
            return;
        }
        // The buffers, the copy and the analysis all use this one length, so it has to change in
        // all of them together.
        const int32_t nLen = s.n + 1;
        std::array<std::vector<uint8_t>, clsCTG::kChannels> buf;
        // GetBuf receives bare pointers, so each channel needs its full nLen bytes beforehand,
        // including the three that the analysis below does not read.
        for (auto& b : buf) b.assign(static_cast<size_t>(nLen), 255);
        // A zero return ends the click without a message and before the analyser is called, so the
        // earlier analysis and the boxes stay as they were.
        if (m_bed->CTG.GetBuf(buf[0].data(), buf[1].data(), buf[2].data(), buf[3].data(), buf[4].data(),
                              buf[5].data(), nLen, s.nFrom) == 0)
            return;
        (void)gCTGExpert->GetFMovInfo(m_bed->EventList, s.nFrom, s.nTo);
        // The choice of FHR only switches the first argument between channel 0 and channel 1;
        // channel 2 goes in either way.
        const int32_t r = gCTGExpert->Analyse(optFHR[0]->isChecked() ? buf[0] : buf[1], buf[2], nLen);
        // Success is read from the analyser's flag; the return value only decides whether a failed
        // run shows a message.
        if (gCTGExpert->bAnalyseOK) {
            ShowResult();
            // The chart is only flagged here, and Refresh_TaskRun draws it on a later timer tick.
            m_bChartRedraw = true;
        } else if (r == -1) {
            (void)mdlFunLib::MyMsgBox(LangStr(201) + QStringLiteral("\n") + LangStr(203), kCritical);
        }
    } catch (const std::exception& e) {
        mdlFunLib::LogError(QStringLiteral("frmRpt1.cmdCTGExpert_Click"), QStringLiteral("Analyse Fail!"), 1,
                            ErrOf(e));
    }
}

void frmRpt1::cmdSave_Click() {
    // The boxes are checked before GetResult, so a rejected entry leaves both the record and the
    // file untouched.
    if (!gCTGExpert || !m_bed || !m_guard->CheckAll()) return;
    try {
        GetResult();
        // A result the file did not take is not reported as saved, nor is the diagnosis written.
        if (!m_rpt->SaveFile()) {
            mdlFunLib::LogError(QStringLiteral("frmRpt1.cmdSave_Click"),
                                m_rpt->FileName() + QStringLiteral(" : write fail!"), 1);
            return;
        }
        WriteDiagnosis();
        // Besides informing the caller, this makes done() store the analyser's settings on
        // closing.
        bSave = true;
        for (QRadioButton* o : optNewOld) o->setEnabled(true);
        optNewOld[1]->setChecked(true);
    } catch (const std::exception& e) {
        mdlFunLib::LogError(QStringLiteral("frmRpt1.cmdSave_Click"), QString(), 1, ErrOf(e));
    }
}

// Takes the boxes into the record as a save does, but neither writes the result file nor calls
// WriteDiagnosis. With no Printer set, GetResult still runs.
void frmRpt1::cmdPrint_Click() {
    if (!m_bed) return;
    if (m_bed->CTG.Count() <= conCTGDotPerMinute) {
        (void)mdlFunLib::MyMsgBox(LangStr(111), kCritical);
        return;
    }
    if (!m_guard->CheckAll()) return;
    try {
        GetResult();
        if (Printer) Printer(*m_bed, m_draw->nShowPtr, m_draw->nEndPtr, *m_rpt, m_sCaption);
    } catch (const std::exception& e) {
        mdlFunLib::LogError(QStringLiteral("frmRpt1.CmdPrint_Click"), QStringLiteral("Print Fail!"), 1, ErrOf(e));
    }
}

void frmRpt1::done(int r) {
    if (m_bShown) {
        // Cleared at once so that a second call cannot restore the settings again, over changes
        // made since the first.
        m_bShown = false;
        tmrRefresh->stop();
        // Every chart of the program shows again what it showed before the report was opened.
        if (gCTGAttr) {
            gCTGAttr->nShowFHR1 = m_nSavedShowFHR1;
            gCTGAttr->nShowFHR2 = m_nSavedShowFHR2;
            gCTGAttr->nFHR2Offset = m_nSavedFHR2Offset;
        }
        // The standard last used is the next report's.
        if (bSave && gCTGExpert) gCTGExpert->SaveAttr();
    }
    QDialog::done(r);
}

void frmRpt1::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // QRect::bottom() is the last row inside the frame (top + height - 1), hence the + 1 before
    // the gap is added.
    const int top = fraDiagnose->geometry().bottom() + 1 + mdlFunLib::TwipsToPixels(120);
    const int margin = mdlFunLib::TwipsToPixels(120);
    // The chart takes all the space left under the frame. If the margin comes to 8 pixels, a form
    // 1000 wide gives a chart of 984; a form too small gives 0 instead of a negative size.
    picCTGBack->setGeometry(margin, top, std::max(0, width() - 2 * margin), std::max(0, height() - top - margin));
    picCTG->setGeometry(0, 0, picCTGBack->width(), picCTGBack->height());
}

void frmRpt1::paintEvent(QPaintEvent* event) {
    m_bChartRedraw = true;
    m_bTableRedraw = true;
    QDialog::paintEvent(event);
}

// A call that comes too early leaves the flags set, so a request is delayed but not lost. After a
// pass at tick 1000, a call at 1250 returns and one at 1500 draws.
void frmRpt1::Refresh_TaskRun() {
    const int32_t now = mdlFunLib::TickCount();
    if (mdlFunLib::TickDiff(now, m_nLastRefresh) < 500) return;
    m_nLastRefresh = now;
    if (m_bChartRedraw) {
        // Cleared before drawing, so a request raised while the chart is being drawn survives for
        // the next pass.
        m_bChartRedraw = false;
        Chart_Draw();
    }
    if (m_bTableRedraw) {
        m_bTableRedraw = false;
        GradeTable_Draw();
    }
}

void frmRpt1::Chart_Init() {
    QImage& img = picCTG->Image();
    if (img.isNull() || !gCTGAttr || !gGUIAttr) return;
    QPainter p(&img);
    const ChartPicture pic(p);
    // The chart's width spans the length of a selection.
    m_draw->DrawCTGInit(pic, gCTGAttr->nSelectTimeLen * 60);
}

// Paints the trace first, then the baselines and the peaks over it. Without the analyser the trace
// appears alone.
void frmRpt1::Chart_Draw() {
    QImage& img = picCTG->Image();
    if (img.isNull() || !gCTGAttr || !gGUIAttr || !m_bed) return;
    {
        // The inner block ends the painter before update() asks for the image to be shown.
        QPainter p(&img);
        const ChartPicture pic(p);
        m_draw->DrawCTG(pic, true);
        if (gCTGExpert) {
            m_draw->DrawBaseline(pic, gCTGExpert->CTGExpInfo.nFHRBaseline, gCTGExpert->CTGExpInfo.nUABaseline);
            m_draw->DrawCTGPeakList(pic, gCTGExpert->CTGPeakList);
        }
    }
    picCTG->update();
}

void frmRpt1::GradeBoxes_Show(int n) {
    for (size_t r = 0; r < txtResult.size(); ++r) {
        // Rows 0 to 4 are shown for every standard; the sixth pair appears only when the standard
        // has six items.
        const bool shown = static_cast<int>(r) < 5 || n == 6;
        txtResult[r]->setVisible(shown);
        txtGrade[r]->setVisible(shown);
    }
}

// Paints the grid, heads and conditions into the picture's image, then lays the entry boxes over
// their rows, so boxes and table follow the same layout.
void frmRpt1::GradeTable_Draw() {
    QImage& img = picGrade->Image();
    if (img.isNull() || !gCTGExpert) return;
    const int n = gCTGExpert->nGradeItemCount;
    const double w = img.width(), h = img.height();
    const rpt1::GradeLayout g = rpt1::GradeTableLayout(w, h, n, txtResult[0]->height());
    {
        QPainter p(&img);
        p.fillRect(img.rect(), palette().color(QPalette::Window));
        p.setPen(Qt::black);
        p.setFont(font());
        // The head row and n item rows need n separating lines: five items give six rows and five
        // lines.
        for (int i = 1; i <= n; ++i) p.drawLine(QPointF(0, g.fRowHeight * i), QPointF(w, g.fRowHeight * i));
        for (size_t c = 1; c < g.colLeft.size(); ++c) p.drawLine(QPointF(g.colLeft[c], 0), QPointF(g.colLeft[c], h));
        for (int c = 0; c < 6; ++c) {
            const QRectF head(g.colLeft[static_cast<size_t>(c)], 0, g.colWidth[static_cast<size_t>(c)], g.fRowHeight);
            p.drawText(head, Qt::AlignCenter | Qt::TextWordWrap, gCTGExpert->GetGradeHead(c));
        }
        // Each condition is a block of lines split at "@", centred in its cell.
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < 4; ++c) {
                // Row 0 is the head, so item r starts at r + 1 row heights.
                const QRectF cell(g.colLeft[static_cast<size_t>(c)], g.fRowHeight * (r + 1),
                                  g.colWidth[static_cast<size_t>(c)], g.fRowHeight);
                p.drawText(cell, Qt::AlignCenter | Qt::TextWordWrap,
                           gCTGExpert->GetGradeItem(c, r).split(QLatin1Char('@')).join(QLatin1Char('\n')));
            }
    }
    // The second bound keeps r inside the six boxes if a standard has more items.
    for (int r = 0; r < n && r < static_cast<int>(txtResult.size()); ++r) {
        txtResult[static_cast<size_t>(r)]->setGeometry(g.resultBox[static_cast<size_t>(r)].toRect());
        txtGrade[static_cast<size_t>(r)]->setGeometry(g.gradeBox[static_cast<size_t>(r)].toRect());
    }
    GradeBoxes_Show(n);
    picGrade->update();
}
