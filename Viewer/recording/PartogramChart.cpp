#include "Viewer/recording/PartogramChart.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRect>
#include <cmath>

#include "Viewer/recording/clsPTG.h"

namespace partogram {

namespace {

constexpr int64_t kSecondsPerDay = 86400;
// The 3-cm record counts only this long after the first, so the action line ends inside the grid.
constexpr int64_t kReferenceBound = 16LL * 3600;
constexpr int kLineHours = 4;

const QColor kGrid(192, 192, 192);
const QColor kDilatation(255, 0, 0);
const QColor kStation(0, 0, 255);

// The difference of two date-times in whole seconds.
int64_t SecondsBetween(vb::Date tFrom, vb::Date tTo) {
    return std::llround((tTo - tFrom) * static_cast<double>(kSecondsPerDay));
}

enum class HAlign { kLeft, kRight, kCentre };
enum class VAlign { kTop, kMiddle };

// A text placed by one point: x is its left edge, right edge or centre, y its top or middle.
void TextAt(QPainter& p, double x, double y, const QString& s, HAlign h, VAlign v) {
    const QFontMetricsF fm(p.font());
    const double w = fm.horizontalAdvance(s);
    const double left = h == HAlign::kLeft ? x : h == HAlign::kRight ? x - w : x - w / 2;
    const double top = v == VAlign::kTop ? y : y - fm.height() / 2;
    p.drawText(QPointF(left, top + fm.ascent()), s);
}

// One curve: the first point at hour 0, every further record joined to the one before; each point's
// mark is drawn after the line that reaches it.
template <class ToY>
void DrawCurve(QPainter& p, const cltPTG& list, const ChartGrid& g, const QColor& colour,
               const QString& sMark, ToY toY) {
    p.setPen(QPen(colour, 1));
    QPointF prev;
    int i = 0;
    for (const clsPTG* r : list) {
        const QPointF pt(i == 0 ? g.rect.left() : g.TimeToX(r->tTime), toY(*r));
        if (i > 0) p.drawLine(prev, pt);
        TextAt(p, pt.x(), pt.y(), sMark, HAlign::kCentre, VAlign::kMiddle);
        prev = pt;
        ++i;
    }
}

}  // namespace

float HoursBetween(vb::Date tFirst, vb::Date t) {
    const int64_t s = SecondsBetween(tFirst, t);
    const int64_t days = s / kSecondsPerDay;
    const int64_t rest = s % kSecondsPerDay;
    return static_cast<float>(days * 24 + rest / 3600) + static_cast<float>(rest % 3600) / 3600.0F;
}

double ChartGrid::TimeToX(vb::Date t) const {
    return rect.left() + static_cast<double>(HoursBetween(tFirst, t)) * HourWidth();
}

double ChartGrid::DilatationToY(double fDilatation) const {
    return rect.top() + (10.0 - fDilatation) * RowHeight();
}

double ChartGrid::StationToY(double fStation) const {
    return rect.top() + (5.0 - fStation) * RowHeight();
}

const clsPTG* ReferenceRecord(const cltPTG& list) {
    if (list.Count() == 0) return nullptr;
    const vb::Date tFirst = list.Item(1)->tTime;
    for (const clsPTG* r : list) {
        if (std::fabs(r->fDilatation - 3.0F) >= 0.1F) continue;
        // Only the first 3-cm record counts, also when it lies too late for the lines.
        return SecondsBetween(tFirst, r->tTime) < kReferenceBound ? r : nullptr;
    }
    return nullptr;
}

std::optional<ReferenceLines> AlertActionLines(const cltPTG& list, const ChartGrid& grid) {
    const clsPTG* r = ReferenceRecord(list);
    if (r == nullptr) return std::nullopt;
    const vb::Date t4 = vb::AddSeconds(r->tTime, kLineHours * 3600LL);
    const vb::Date t8 = vb::AddSeconds(r->tTime, 2 * kLineHours * 3600LL);
    const double y3 = grid.DilatationToY(r->fDilatation);
    const double yTop = grid.rect.top();
    return ReferenceLines{QLineF(grid.TimeToX(r->tTime), y3, grid.TimeToX(t4), yTop),
                          QLineF(grid.TimeToX(t4), y3, grid.TimeToX(t8), yTop)};
}

ChartGrid WindowGrid(const QRect& picture, const cltPTG& list) {
    ChartGrid g;
    g.rect = QRectF(picture.left() + kMargin, picture.top() + kMargin, picture.width() - 2 * kMargin,
                    picture.height() - 2 * kMargin);
    if (list.Count() > 0) g.tFirst = list.Item(1)->tTime;
    return g;
}

void DrawPartogram(QPainter& p, const QRect& picture, const cltPTG& list, const QString& sDilatation,
                   const QString& sStation, const QColor& background) {
    p.save();
    p.fillRect(picture, background);
    p.setBackgroundMode(Qt::TransparentMode);
    const ChartGrid g = WindowGrid(picture, list);
    const QRectF& r = g.rect;

    p.setPen(QPen(kGrid, 1));
    for (int k = 0; k <= kRows; ++k) {
        const double y = r.top() + k * g.RowHeight();
        p.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
    }
    for (int k = 0; k <= kHours; ++k) {
        const double x = r.left() + k * g.HourWidth();
        p.drawLine(QPointF(x, r.top()), QPointF(x, r.bottom()));
    }

    p.setPen(QPen(Qt::black, 1));
    // Hours since the first record, not clock hours; none at the right edge.
    for (int k = 0; k < kHours; k += 2)
        TextAt(p, r.left() + k * g.HourWidth(), r.bottom(), QString::number(k) + QStringLiteral(":00"),
               HAlign::kLeft, VAlign::kTop);
    // The bottom line (0 cm, station -5) has no label. The first record's marks stand centred on
    // the grid's left edge (one at hour 24 on its right edge): the labels keep clear of half a mark.
    const double fGap = 4 + QFontMetricsF(p.font()).horizontalAdvance(QStringLiteral("O")) / 2;
    for (int v = kRows; v >= 1; --v) {
        const double y = g.DilatationToY(v);
        TextAt(p, r.left() - fGap, y, QString::number(v), HAlign::kRight, VAlign::kMiddle);
        TextAt(p, r.right() + fGap, y, QString::number(v - 5), HAlign::kLeft, VAlign::kMiddle);
    }
    const double yLegend = picture.top() + kMargin / 2.0;
    p.setPen(kDilatation);
    TextAt(p, r.left(), yLegend, sDilatation + QStringLiteral(" : O"), HAlign::kLeft, VAlign::kMiddle);
    p.setPen(kStation);
    TextAt(p, r.right(), yLegend, sStation + QStringLiteral(" : X"), HAlign::kRight, VAlign::kMiddle);

    if (list.Count() > 0) {
        DrawCurve(p, list, g, kDilatation, QStringLiteral("O"),
                  [&g](const clsPTG& rec) { return g.DilatationToY(rec.fDilatation); });
        DrawCurve(p, list, g, kStation, QStringLiteral("X"),
                  [&g](const clsPTG& rec) { return g.StationToY(rec.fStation); });
        if (const auto lines = AlertActionLines(list, g)) {
            p.setPen(QPen(Qt::black, 1));
            p.drawLine(lines->alert);
            p.drawLine(lines->action);
        }
    }
    p.restore();
}

}  // namespace partogram
