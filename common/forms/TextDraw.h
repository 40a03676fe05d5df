#pragma once
// Aligned text and lines on a painter, as the charts, panes and tables place their labels.
// Coordinates are the painter's logical units.
#include <QColor>
#include <QPointF>
#include <QString>
#include <cstdint>

class QPainter;

namespace mdlFunLib {

// A colour as the settings store it: red + 256 x green + 65536 x blue.
[[nodiscard]] inline QColor ColorOf(int32_t nColor) {
    return QColor(nColor & 0xFF, (nColor >> 8) & 0xFF, (nColor >> 16) & 0xFF);
}

// Where a text of width w and height h starts for the alignment codes: horizontal 0 starts at x,
// 1 ends at x, 2 is centred on x; vertical 0 starts at y, 1 is centred on y, 2 ends at y. Any other
// code gives 0 on that axis.
[[nodiscard]] QPointF AlignedTextOrigin(double w, double h, double x, double y, int nHAlign, int nVAlign);

// Top of a block of nLines lines of height h for the vertical code (0 y, 1 y - h*n/2, 2 y - h*n,
// any other 0).
[[nodiscard]] double TextBlockTop(double y, int h, int nLines, int nVAlign);

// Prints sText aligned at (x, y) in the painter's font; returns its top-left corner.
QPointF PrintTextAt(QPainter& pic, const QString& sText, double x, double y, int nHAlign, int nVAlign);

// Prints the parts of sText between the separator characters as lines, the block aligned as a
// whole (a text ending in the separator has an empty last line). Each line is aligned
// horizontally on its own. The line height is the text height of the last line, rounded.
void PrintTextLines(QPainter& pic, const QString& sText, QChar sSep, double x, double y, int nHAlign,
                    int nVAlign);

// A line from (x1, y1) to (x2, y2) in device pixels with the painter's pen. As the charts were
// drawn, the last pixel is not drawn, so that joined segments do not paint their joints twice and
// a line to the same point draws nothing. Meant for the usual pen with the square cap.
void DrawLine(QPainter& pic, int x1, int y1, int x2, int y2);

}  // namespace mdlFunLib
