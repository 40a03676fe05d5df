/*
 * Turns a reference point and alignment codes into a top-left corner and draws text there.
 * PrintTextLines places the block vertically through TextBlockTop and leaves the horizontal
 * alignment to PrintTextAt. DrawLine stands apart and ends one pixel short. Nothing is kept
 * between calls: font and pen come from the painter, so the caller sets them first.
 */
#include "common/forms/TextDraw.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStringList>
#include <cmath>
#include <cstdlib>

#include "common/vb/Convert.h"

namespace mdlFunLib {

QPointF AlignedTextOrigin(double w, double h, double x, double y, int nHAlign, int nVAlign) {
    double left = 0;
    switch (nHAlign) {
        case 0:
            left = x;
            break;
        case 1:
            left = x - w;
            break;
        case 2:
            left = x - w / 2;
            break;
        default:
            break;
    }
    double top = 0;
    switch (nVAlign) {
        case 0:
            top = y;
            break;
        case 1:
            top = y - h / 2;
            break;
        case 2:
            top = y - h;
            break;
        default:
            break;
    }
    return {left, top};
}

double TextBlockTop(double y, int h, int nLines, int nVAlign) {
    switch (nVAlign) {
        case 0:
            return y;
        case 1:
            return y - static_cast<double>(h) * nLines / 2;
        case 2:
            return y - static_cast<double>(h) * nLines;
        default:
            return 0;
    }
}

QPointF PrintTextAt(QPainter& pic, const QString& sText, double x, double y, int nHAlign, int nVAlign) {
    // Measured for the painter's own device, so that widths and heights fit its resolution.
    const QFontMetricsF fm(pic.font(), pic.device());
    const QPointF at = AlignedTextOrigin(fm.horizontalAdvance(sText), fm.height(), x, y, nHAlign, nVAlign);
    // drawText takes the baseline, not the top, hence the ascent.
    pic.drawText(QPointF(at.x(), at.y() + fm.ascent()), sText);
    return at;
}

void PrintTextLines(QPainter& pic, const QString& sText, QChar sSep, double x, double y, int nHAlign,
                    int nVAlign) {
    if (!sText.contains(sSep)) {
        PrintTextAt(pic, sText, x, y, nHAlign, nVAlign);
        return;
    }
    const QStringList lines = sText.split(sSep);
    const QFontMetricsF fm(pic.font(), pic.device());
    const int h = vb::CLng(fm.height());
    const auto n = static_cast<int>(lines.size());
    const double top = TextBlockTop(y, h, n, nVAlign);
    // The block is already aligned, so each line is printed with vertical code 0. Three lines of
    // height 15 centred on y = 100 start at 77.5, 92.5 and 107.5.
    for (int j = 0; j < n; ++j) PrintTextAt(pic, lines[j], x, top + static_cast<double>(h) * j, nHAlign, 0);
}

void DrawLine(QPainter& pic, int x1, int y1, int x2, int y2) {
    // Also keeps the divisions below from dividing by zero: with distinct points the longer axis
    // has a non-zero length.
    if (x1 == x2 && y1 == y2) return;
    const int dx = x2 - x1;
    const int dy = y2 - y1;
    // The pixel before the end point on the line's major axis.
    int ex = x2;
    int ey = y2;
    if (std::abs(dx) >= std::abs(dy)) {
        ex = x2 - (dx > 0 ? 1 : -1);
        // From (0, 0) to (10, 4), ex is 9 and ey is 3.6 rounded to 4.
        ey = y1 + static_cast<int>(std::lround(static_cast<double>(dy) * (ex - x1) / dx));
    } else {
        ey = y2 - (dy > 0 ? 1 : -1);
        ex = x1 + static_cast<int>(std::lround(static_cast<double>(dx) * (ey - y1) / dy));
    }
    if (ex == x1 && ey == y1)
        pic.drawPoint(x1, y1);
    else
        pic.drawLine(x1, y1, ex, ey);
}

}  // namespace mdlFunLib
