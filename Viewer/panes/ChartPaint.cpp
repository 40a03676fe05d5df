/*
 * Supplies what the charts draw with: fonts, pens, labels on a filled box, and pictures from the
 * compiled-in resource. The numbered icons sit in a static cache that the first request fills
 * after registering the resource; the named pane pictures go through that same step, then load
 * afresh on each call. A picture that cannot be found comes back as a null image, which PaintIcon
 * skips.
 */
#include "Viewer/panes/ChartPaint.h"

#include <QFontMetricsF>
#include <QPainter>
#include <map>

#include "common/forms/TextDraw.h"
#include "common/mdlDefine.h"

// Resources of a static library are registered by name, outside any namespace.
static void InitChartIcons() {
    Q_INIT_RESOURCE(ChartIcons);
}

namespace chart {

QFont ChartFont(double fPointSize) {
    QFont f(conFontName);
    // Qt rejects a point size of zero or less, so such a size becomes 1.
    f.setPointSizeF(fPointSize > 0 ? fPointSize : 1);
    return f;
}

QPen SolidPen(int32_t nColor, int nWidth) {
    QPen pen(mdlFunLib::ColorOf(nColor), nWidth, Qt::SolidLine, Qt::SquareCap);
    return pen;
}

QPen DottedPen(int32_t nColor) {
    QPen pen = SolidPen(nColor);
    pen.setDashPattern({1, 1});
    return pen;
}

void PrintOpaque(QPainter& p, const QString& sText, double x, double y, int nHAlign, int nVAlign,
                 const QColor& back) {
    // Measured for the painter's own device, so the box fits the text at that device's resolution,
    // on screen or on a report page.
    const QFontMetricsF fm(p.font(), p.device());
    const double w = fm.horizontalAdvance(sText);
    const QPointF at = mdlFunLib::AlignedTextOrigin(w, fm.height(), x, y, nHAlign, nVAlign);
    p.fillRect(QRectF(at, QSizeF(w, fm.height())), back);
    mdlFunLib::PrintTextAt(p, sText, x, y, nHAlign, nVAlign);
}

QImage ChartIcon(int nNumber) {
    static std::map<int, QImage> cache;
    if (cache.empty()) {
        InitChartIcons();
        for (const int n : {101, 102, 103, 104, 105, 106, 107, 108, 110, 111})
            cache[n] = QImage(QStringLiteral(":/chart/%1.xpm").arg(n))
                           .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    const auto it = cache.find(nNumber);
    return it == cache.end() ? QImage() : it->second;
}

QImage PaneImage(const QString& sName) {
    (void)ChartIcon(0);  // makes sure the resource is registered
    const QImage img(QStringLiteral(":/pane/%1.xpm").arg(sName));
    return img.isNull() ? img : img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void PaintIcon(QPainter& p, int nNumber, int x, int y, int w, int h) {
    const QImage icon = ChartIcon(nNumber);
    if (!icon.isNull()) p.drawImage(QRect(x, y, w, h), icon);
}

}  // namespace chart
