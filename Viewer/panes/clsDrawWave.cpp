/*
 * Draws the samples of one ring that have come due as a sweep over a pane's image. Init binds the
 * ring and the value range, DrawInit the picture and the scale; DrawInit ends in Reset, which uses
 * both, so Init comes first. Each DrawWave weighs the backlog against a clock of its own, reads
 * the due samples, draws one column per step, and moves clock, column and read index on together.
 * Row 0 means no point, both from ValueToY and in m_nPrevY.
 */
#include "Viewer/panes/clsDrawWave.h"

#include <QFontMetrics>
#include <QPainter>
#include <QRegion>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Viewer/framework/mdlApp.h"
#include "Viewer/panes/PaneWidgets.h"
#include "Viewer/recording/clsWave.h"
#include "common/forms/TextDraw.h"
#include "common/funlib/Tick.h"
#include "common/platform/Ports.h"

namespace {
// Halves to even, as every pixel position of the screen.
int32_t Whole(double v) {
    return static_cast<int32_t>(std::nearbyint(v));
}
}  // namespace

void clsDrawWave::Init(clsWave* MyNewWave, uint8_t nNewMinWave, uint8_t nNewMaxWave, uint8_t nNewBaseWave,
                       const QString& sNewCaption) {
    m_wave = MyNewWave;
    m_nMin = nNewMinWave;
    m_nMax = nNewMaxWave;
    m_nBase = nNewBaseWave;
    m_sCaption = sNewCaption;
    m_nRate = m_wave ? m_wave->nDataRate : 0;
    m_fMsPerSample = m_nRate > 0 ? 1000.0f / static_cast<float>(m_nRate) : 0.0f;
}

void clsDrawWave::DrawInit(PanePicture* picNewWav, int32_t nNewForeColor, int32_t nNewBackColor,
                           bool bNewFill, double fTopMarginPercent, double fBottomMarginPercent,
                           int32_t nNewStep) {
    m_pic = picNewWav;
    m_nFore = nNewForeColor;
    m_nBack = nNewBackColor;
    m_bFill = bNewFill;
    m_nStep = std::max(1, nNewStep);
    const double h = m_pic ? m_pic->Image().height() : 0;
    const int32_t nRange = std::max(1, m_nMax - m_nMin);
    // A height of 100, margins of 0.1 each and a range of 0 to 200 give 80 / 200 = 0.4 pixels per
    // unit: 200 lies on row 10 and 0 on row 90.
    m_fPixelsPerUnit = (1.0 - fTopMarginPercent - fBottomMarginPercent) * h / nRange;
    m_fTop = fTopMarginPercent * h;
    m_fBottom = h - fBottomMarginPercent * h;
    nLeadName = -1;
    Reset();
}

void clsDrawWave::Reset() {
    m_x = 0;
    m_nPrevY = 0;
    m_bCaptionStale = true;
    if (m_pic) {
        m_pic->Image().fill(mdlFunLib::ColorOf(m_nBack));
        m_pic->update();
    }
    if (m_wave) {
        m_wave->Reset();
        // Reading starts where writing stands, so nothing is pending until new samples arrive.
        m_nRP = m_wave->nWP;
    }
    m_fClock = static_cast<float>(mdlFunLib::TickCount());
    m_nDebugMin = m_nDebugMax = 2 * m_nRate;
}

int32_t clsDrawWave::ValueToY(int32_t v) const {
    if (v < m_nMin || v > m_nMax) return 0;
    return Whole(m_fPixelsPerUnit * (m_nMax - v) + m_fTop);
}

// Needs at least one sample. With base 128 the samples 120, 136 give 120, and 120, 136, 100 give
// 100.
uint8_t clsDrawWave::Peak(const uint8_t* buf, int32_t n, uint8_t base) {
    uint8_t best = buf[0];
    for (int32_t i = 1; i < n; ++i)
        if (std::abs(buf[i] - base) > std::abs(best - base)) best = buf[i];
    return best;
}

int32_t clsDrawWave::DrawWave() {
    if (!m_wave || !m_pic || m_nRate <= 0) return 0;
    const int32_t nNow = mdlFunLib::TickCount();
    const int32_t P = m_wave->FixNum(m_wave->nWP - m_nRP);
    // Up to half a second of backlog the clock is held at now and nothing is drawn, which builds
    // the reserve. From 3.5 seconds on it is set back 100 ms, so the call draws that much extra:
    // at 250 samples per second, 25 more from a backlog of 875.
    if (P <= m_nRate / 2)
        m_fClock = static_cast<float>(nNow);
    else if (P >= 3.5 * m_nRate)
        m_fClock = static_cast<float>(mdlFunLib::TickDiff(Whole(m_fClock), 100));
    int32_t D = static_cast<int32_t>(std::floor(mdlFunLib::TickDiff(nNow, Whole(m_fClock)) / m_fMsPerSample));
    if (D > P) {
        if (platform::AppPort* app = platform::GetAppPort())
            app->LogEvent(
                QStringLiteral("Error"), QStringLiteral("clsDrawWave.DrawWave"),
                QStringLiteral("OverDraw, nDataRate=%1, Len=%2, nDrawCount=%3").arg(m_nRate).arg(P).arg(D));
        D = P;
    }
    // Only whole columns: D = 10 and a step of 4 draw 8. The clock moves by those 8 samples, not
    // to now, so the other 2 and any fraction of a sample stay due.
    const int32_t n = m_nStep * (D / m_nStep);
    if (n <= 0) return 0;
    m_fClock += m_fMsPerSample * static_cast<float>(n);
    // Ticks are 16 bits wide, so the clock wraps with them.
    if (m_fClock >= 65536.0f) m_fClock -= 65536.0f;
    m_buf.assign(static_cast<size_t>(n), 255);
    m_wave->GetBuf(m_buf.data(), n, m_nRP);

    QImage& img = m_pic->Image();
    // Only what changed goes to the screen: the columns from the one before the first drawn (the
    // joining line starts there) to the erased one after the last, and the caption when it was
    // painted. A whole pane a tick, three panes a bed, costs the viewer more than the rest of a
    // live bed together; a region of one rectangle is also copied without per-line clipping.
    QRegion dirty;
    const int32_t xFirst = m_x;
    bool bWrapped = false;
    {
        QPainter p(&img);
        p.setFont(m_pic->font());
        if (platform::Debugging()) PaintDebug(p, P);
        const QPen back(mdlFunLib::ColorOf(m_nBack));
        const QPen fore(mdlFunLib::ColorOf(m_nFore));
        const int32_t nTop = Whole(m_fTop), nBottom = Whole(m_fBottom);
        const int32_t nWidth = img.width();
        for (int32_t r = 0; r < n; r += m_nStep) {
            p.setPen(back);
            // Erases the column ahead first, so the old trace gives way before the new one reaches
            // it.
            mdlFunLib::DrawLine(p, m_x + 1, nTop, m_x + 1, nBottom);
            const uint8_t s = m_nStep < 2
                                  ? m_buf[static_cast<size_t>(r)]
                                  : Peak(&m_buf[static_cast<size_t>(r)], std::min(m_nStep, n - r), m_nBase);
            if (s >= m_nMin && s <= m_nMax) {
                const int32_t y = ValueToY(s);
                p.setPen(fore);
                if (m_bFill)
                    mdlFunLib::DrawLine(p, m_x, nBottom, m_x, y);
                else if (m_nPrevY > 0)
                    mdlFunLib::DrawLine(p, m_x - 1, m_nPrevY, m_x, y);
                else
                    mdlFunLib::DrawLine(p, m_x, y, m_x, y);
                m_nPrevY = y;
            } else {
                // Breaks the line: the next value in range starts as a single point.
                m_nPrevY = 0;
            }
            ++m_x;
            // Column 0 is cleared here because the erasing at m_x + 1 never reaches it. A picture
            // 300 wide draws last in column 298, as 299 is the erased one.
            if (m_x >= nWidth - 1) {
                bWrapped = true;
                m_x = 0;
                p.setPen(back);
                mdlFunLib::DrawLine(p, 0, 0, 0, img.height());
            }
        }
        // The caption is painted again only when its text changed, the picture was blanked, or the
        // sweep drew over its columns: shaping its text every tick was most of a bed's drawing.
        const QString sCaption = CaptionText();
        const bool bSwept = bWrapped || (xFirst - 1 <= m_captionRect.right() && m_x + 1 >= m_captionRect.left());
        // A resized picture is a new, blank image.
        const bool bNewImage = m_pic->ImageNumber() != m_nCaptionImage;
        // In debug mode the bar of PaintDebug overlaps the top of the caption, so the caption is
        // repainted every time.
        if (m_bCaptionStale || bNewImage || bSwept || sCaption != m_sCaptionShown || platform::Debugging()) {
            m_captionRect = PaintCaption(p, sCaption);
            m_sCaptionShown = sCaption;
            m_bCaptionStale = false;
            dirty = m_captionRect;
        }
    }
    if (bWrapped || platform::Debugging())
        dirty = img.rect();
    else
        dirty += QRect(xFirst - 1, 0, m_x - xFirst + 3, img.height());
    m_pic->update(dirty);
    // Noted after the drawing, so that a different number next time means the image was replaced
    // in between.
    m_nCaptionImage = m_pic->ImageNumber();
    m_nRP = m_wave->FixNum(m_nRP + n);
    return n;
}

QString clsDrawWave::CaptionText() const {
    return nLeadName >= 0 ? m_sCaption + QStringLiteral("    ") + mdlApp::ECGLeadName(nLeadName) : m_sCaption;
}

QRect clsDrawWave::PaintCaption(QPainter& p, const QString& s) const {
    const QFontMetrics fm(p.font());
    const QRect blank(QPoint(4, 4), QPoint(4 + 10 * fm.horizontalAdvance(QLatin1Char('A')), 4 + fm.height()));
    p.fillRect(blank, mdlFunLib::ColorOf(m_nBack));
    p.setPen(mdlFunLib::ColorOf(m_nFore));
    mdlFunLib::PrintTextAt(p, s, 4, 4, 0, 0);
    return blank | QRect(4, 4, fm.horizontalAdvance(s) + 2, fm.height() + 1);
}

// A second of backlog is 25 pixels wide: 500 samples at 250 per second fill 50 of them. The red
// marks are the lowest and highest backlog since Reset. The division needs a positive rate, which
// DrawWave has checked.
void clsDrawWave::PaintDebug(QPainter& p, int32_t nBacklog) {
    m_nDebugMin = std::min(m_nDebugMin, nBacklog);
    m_nDebugMax = std::max(m_nDebugMax, nBacklog);
    const int32_t w = p.device()->width();
    p.fillRect(QRect(0, 0, w, 8), mdlFunLib::ColorOf(m_nBack));
    p.fillRect(QRect(0, 0, nBacklog * 25 / m_nRate, 8), QColor(0, 255, 0));
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 8; ++i) p.drawRect(QRect(i * 25, 0, 24, 7));
    p.fillRect(QRect(m_nDebugMin * 25 / m_nRate, 0, 1, 8), QColor(255, 0, 0));
    p.fillRect(QRect(m_nDebugMax * 25 / m_nRate, 0, 1, 8), QColor(255, 0, 0));
}
