#pragma once
// Pens, fonts, opaque labels and icons of the charts.
#include <QFont>
#include <QImage>
#include <QPen>
#include <QString>
#include <cstdint>

class QPainter;

namespace chart {

// The chart font: conFontName at the size in points (fractions allowed).
[[nodiscard]] QFont ChartFont(double fPointSize);

// One-pixel pens in a colour as the settings store it.
[[nodiscard]] QPen SolidPen(int32_t nColor, int nWidth = 1);
[[nodiscard]] QPen DottedPen(int32_t nColor);

// A label aligned at (x, y) as mdlFunLib::PrintTextAt aligns it, over a box of the back colour so
// that grid lines and traces do not run through it.
void PrintOpaque(QPainter& p, const QString& sText, double x, double y, int nHAlign, int nVAlign,
                 const QColor& back);

// The chart's picture resource of that number (event kinds 101 to 108, 110, 111; analysed peaks
// 120 to 122); a null image for any other number.
[[nodiscard]] QImage ChartIcon(int nNumber);

// The CTG pane's pictures by name: "303" and "304" (selection start and end marks), "b120",
// "b123", "b124", "b125" (the auto-play buttons); a null image for any other name.
[[nodiscard]] QImage PaneImage(const QString& sName);

// Paints icon nNumber scaled to w x h with its top-left corner at (x, y).
void PaintIcon(QPainter& p, int nNumber, int x, int y, int w, int h);

}  // namespace chart
