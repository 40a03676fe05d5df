#pragma once
// The partogram chart: cervical dilatation (0 to 10 cm, red "O") and the station of the head (-5 to
// +5, blue "X") against the hours since the first record on a 24-hour grid, with the alert and
// action lines that start at the first record of 3 cm. Pure drawing on a painter, so the window and
// the printed partogram share the geometry and the lines; nothing is clipped, points outside the
// grid are drawn where they fall.
#include <QColor>
#include <QLineF>
#include <QRectF>
#include <QString>
#include <optional>

#include "common/vb/Date.h"

class QPainter;
class QRect;
class clsPTG;
class cltPTG;

namespace partogram {

// Hours the grid spans, centimetres of dilatation (rows), the window's margin around the grid.
inline constexpr int kHours = 24;
inline constexpr int kRows = 10;
inline constexpr int kMargin = 32;

// Hours from tFirst to t: the difference at the whole second, as whole days x 24 + hours +
// (minutes x 60 + seconds) / 3600, held in single precision (negative before tFirst).
[[nodiscard]] float HoursBetween(vb::Date tFirst, vb::Date t);

// The grid of one chart in the painter's units (pixels on screen, millimetres in print) and the
// first record's time, hour 0 on its left edge.
struct ChartGrid {
    QRectF rect;  // x0, y0, W, H
    vb::Date tFirst = vb::kNullDate;

    [[nodiscard]] double RowHeight() const { return rect.height() / kRows; }
    [[nodiscard]] double HourWidth() const { return rect.width() / kHours; }
    [[nodiscard]] double TimeToX(vb::Date t) const;
    // 10 cm on the top line, 0 on the bottom one.
    [[nodiscard]] double DilatationToY(double fDilatation) const;
    // +5 on the top line, -5 on the bottom one.
    [[nodiscard]] double StationToY(double fStation) const;
};

// The record the alert and action lines start from: the first in list order whose dilatation
// differs from 3 by less than 0.1 (single precision: 2.9, 3.0 and 3.1 qualify), provided it lies
// less than 16 hours after the first record, so that both lines stay inside the 24-hour grid.
// nullptr when there is none (later records of 3 cm are not looked at).
[[nodiscard]] const clsPTG* ReferenceRecord(const cltPTG& list);

// Both lines rise from the reference record's dilatation to 10 cm within 4 hours: the alert line
// from the record's time, the action line 4 hours later.
struct ReferenceLines {
    QLineF alert;
    QLineF action;
};
[[nodiscard]] std::optional<ReferenceLines> AlertActionLines(const cltPTG& list, const ChartGrid& grid);

// The grid of the window's chart: a margin of kMargin on every side of the picture.
[[nodiscard]] ChartGrid WindowGrid(const QRect& picture, const cltPTG& list);

// The window's whole chart on a picture of that rectangle, in the painter's font: background,
// grid, hour and scale labels, the two legends (sDilatation & " : O" in red, sStation & " : X" in
// blue), the two curves and the reference lines.
void DrawPartogram(QPainter& p, const QRect& picture, const cltPTG& list, const QString& sDilatation,
                   const QString& sStation, const QColor& background = QColor(Qt::white));

}  // namespace partogram
