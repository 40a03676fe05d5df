/*
 * Turns an inner window size into control places and paints the window's two pictures. LayoutPool
 * works in twips, with the list and picture places relative to their page, and ToPixels rounds
 * them as the last step. LoopTextPicture keeps the text it was last given and paints from that,
 * while HistogramPicture stores no counters and asks its source at each paint.
 */
#include "Vido/forms/PoolView.h"

#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>

#include "Vido/mdlApp.h"
#include "common/forms/FormHelpers.h"

namespace vido {

namespace {

constexpr double kGap = 120;
constexpr double kTabHead = 360;
constexpr double kFrameTop = 240;
constexpr int kScaleX = 200;
constexpr int kGridStep = 20;
constexpr int kMinScaleY = 100;

}  // namespace

// For 12000 by 9000 twips the page is 11520 by 8280. The bus list then runs from 240 to 6210 and
// the histogram from 6330 to 8160, which is also where a full-page list ends.
PoolLayout LayoutPool(double SW, double SH, bool bShowLoop) {
    PoolLayout l;
    l.tab = QRectF(kGap, kGap, SW - 2 * kGap, SH - 2 * kGap);
    l.frame = QRectF(l.tab.left() + kGap, l.tab.top() + kTabHead, l.tab.width() - 2 * kGap,
                     l.tab.height() - 4 * kGap);
    const double W = l.frame.width();
    const double H = l.frame.height();
    l.list = QRectF(kGap, kFrameTop, W - 2 * kGap, H - 3 * kGap);
    // The bus list and its loop text share the upper three quarters of the page.
    const double upper = 3 * H / 4 - kFrameTop;
    if (bShowLoop) {
        const double half = (W - 2 * kGap) / 2;
        l.rs485List = QRectF(kGap, kFrameTop, half, upper);
        l.loopPic = QRectF(half + kGap, kFrameTop, half, upper);
    } else {
        l.rs485List = QRectF(kGap, kFrameTop, W - 2 * kGap, upper);
    }
    l.histogram = QRectF(kGap, 3 * H / 4 + kGap, W - 2 * kGap, H / 4 - 2 * kGap);
    return l;
}

// A window smaller than the margins gives negative widths or heights; these become 0, while
// positions may stay negative.
QRect ToPixels(const QRectF& t) {
    const auto px = [](double tw) {
        return static_cast<int>(std::nearbyint(tw / mdlFunLib::kTwipsPerPixel));
    };
    return QRect(px(t.left()), px(t.top()), std::max(0, px(t.width())), std::max(0, px(t.height())));
}

QString HistogramTitle(int32_t nDeviceNo) {
    return QStringLiteral("Receive Time, Device%1, Scale = 20ms").arg(nDeviceNo);
}

void DrawReceiveHistogram(QPainter& p, QSize size, std::span<const int32_t> counters, int32_t nDeviceNo) {
    if (size.width() <= 0 || size.height() <= 0) return;
    // The floor of 100 keeps a few replies from filling the whole height; a peak of 250 stretches
    // the scale to 250.
    const double height = std::max(kMinScaleY, mdlApp::MaxValue(counters));
    const double sx = size.width() / static_cast<double>(kScaleX);
    const double sy = size.height() / height;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    QPen grid(QColor(192, 192, 192));
    grid.setStyle(Qt::DashLine);
    p.setPen(grid);
    for (int x = kGridStep; x <= kScaleX; x += kGridStep) {
        // The last line lies on the right edge, inside the picture.
        const double px = std::min(x * sx, size.width() - 1.0);
        p.drawLine(QPointF(px, 0), QPointF(px, size.height()));
    }
    p.setPen(QPen(Qt::black));
    QPolygonF curve;
    // Counter n lies at n * sx, so in a picture 400 pixels wide counter 50 is drawn at x = 100. A
    // zero counter lies on the bottom edge. Entries past index 200 are ignored and a shorter span
    // ends the curve early.
    for (size_t n = 0; n < counters.size() && n <= static_cast<size_t>(kScaleX); ++n)
        curve << QPointF(static_cast<double>(n) * sx, (height - counters[n]) * sy);
    p.drawPolyline(curve);
    const QString title = HistogramTitle(nDeviceNo);
    const QRectF box = p.fontMetrics().boundingRect(title);
    // drawText takes the baseline, so the font's ascent puts the top of the title at the picture's
    // edge.
    p.drawText(QPointF(kScaleX / 2.0 * sx - box.width() / 2, p.fontMetrics().ascent()), title);
    p.restore();
}

void LoopTextPicture::SetText(const QString& sText) {
    m_sText = sText;
    update();
}

void LoopTextPicture::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(Qt::black);
    p.drawText(rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, m_sText);
}

void HistogramPicture::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    // With no source the default Data is not valid, and only the background is painted.
    const Data d = m_source ? m_source() : Data{};
    if (d.bValid) DrawReceiveHistogram(p, size(), d.counters, d.nDeviceNo);
}

}  // namespace vido
