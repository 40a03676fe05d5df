/*
 * Implements one drawing interface twice: PainterTarget scales twips to device pixels and paints
 * them, while RecordingTarget stores each drawing call as an entry in millimetres for later
 * inspection. In both, pen and font are state that the following calls use, so they must be set
 * before the drawing they are meant for. Text measures come back in twips, the unit Text takes for
 * its position. Polygon is the exception to the scaling: its points pass through both targets
 * unchanged.
 */
#include "Viewer/printing/PrintTarget.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <algorithm>

namespace prn {

QColor RGBColor(int32_t nColor) {
    // Red sits in the lowest byte: 0xFF8000 gives red 0, green 128, blue 255. Bits above the lower
    // 24 are ignored.
    return QColor(nColor & 0xFF, (nColor >> 8) & 0xFF, (nColor >> 16) & 0xFF);
}

namespace {

Qt::PenStyle PenStyleOf(int nStyle) {
    switch (nStyle) {
        case 0:
            return Qt::SolidLine;
        case 2:
            return Qt::DotLine;
        case 3:
            return Qt::DashDotLine;
        case 4:
            return Qt::DashDotDotLine;
        case 5:
            return Qt::NoPen;
        default:
            // Style 1 and any unknown number end up dashed.
            return Qt::DashLine;
    }
}

// The fill styles of the drawing targets: 0 solid, 1 none, 2 to 7 hatched.
Qt::BrushStyle BrushStyleOf(int nFillStyle) {
    switch (nFillStyle) {
        case 0:
            return Qt::SolidPattern;
        case 2:
            return Qt::HorPattern;
        case 3:
            return Qt::VerPattern;
        case 4:
            return Qt::BDiagPattern;
        case 5:
            return Qt::FDiagPattern;
        case 6:
            return Qt::CrossPattern;
        case 7:
            return Qt::DiagCrossPattern;
        default:
            // Style 1 lands here together with unknown numbers, leaving the shape unfilled.
            return Qt::NoBrush;
    }
}

}  // namespace

// --- painter ---

PainterTarget::PainterTarget(QPainter& painter) : m_painter(painter) {
    const QPaintDevice* d = painter.device();
    // The vertical resolution serves both axes. Without a device, or with one that reports no
    // resolution, 96 dpi is assumed.
    m_fDpi = d != nullptr && d->logicalDpiY() > 0 ? d->logicalDpiY() : 96.0;
    // Puts the default font on the painter, so that text can be measured before the first SetFont.
    ApplyFont();
}

QPointF PainterTarget::Px(double x, double y) const {
    // At 96 dpi a pixel is 15 twips, so (300, 150) becomes (20, 10).
    return {x / TwipsPerPixel(), y / TwipsPerPixel()};
}

QRectF PainterTarget::PxRect(double x0, double y0, double x1, double y1) const {
    // Normalizing lets callers give the two corners in any order.
    return QRectF(Px(x0, y0), Px(x1, y1)).normalized();
}

QPen PainterTarget::Pen(int32_t nColor) const {
    // The width is in device pixels and at least 1. Flat caps make a line end exactly at its
    // coordinates instead of half a pen width beyond.
    QPen pen(RGBColor(nColor), std::max(1, m_nPenWidth), PenStyleOf(m_nPenStyle), Qt::FlatCap, Qt::MiterJoin);
    return pen;
}

void PainterTarget::ApplyFont() {
    QFont f(m_font.sName);
    // Qt accepts only point sizes above zero, hence the lower bound.
    f.setPointSizeF(std::max(0.5, m_font.fSize));
    f.setBold(m_font.bBold);
    f.setItalic(m_font.bItalic);
    f.setStrikeOut(m_font.bStrikethru);
    f.setUnderline(m_font.bUnderline);
    // Binding the font to the paint device makes its points follow that device's resolution, the
    // same one the metrics below are taken with.
    m_painter.setFont(QFont(f, m_painter.device()));
}

void PainterTarget::SetFont(const FontSpec& font) {
    m_font = font;
    ApplyFont();
}

void PainterTarget::SetFontSize(double fSize) {
    // Name, style and colour of the current font stay as they are.
    m_font.fSize = fSize;
    ApplyFont();
}

double PainterTarget::TextWidth(const QString& sText) const {
    // The painter's font measures in device pixels; the factor turns the result back into twips.
    return QFontMetricsF(m_painter.font(), m_painter.device()).horizontalAdvance(sText) * TwipsPerPixel();
}

// The text plays no part: the height is that of one line in the current font, even if the text
// holds line feeds.
double PainterTarget::TextHeight(const QString&) const {
    return QFontMetricsF(m_painter.font(), m_painter.device()).height() * TwipsPerPixel();
}

void PainterTarget::Text(double x, double y, const QString& sText) {
    const QFontMetricsF fm(m_painter.font(), m_painter.device());
    const QPointF p = Px(x, y);
    // Opaque text first blanks its own box in white, so that grid lines beneath do not run through
    // the letters.
    if (!m_font.bTransparent)
        m_painter.fillRect(QRectF(p, QSizeF(fm.horizontalAdvance(sText), fm.height())), Qt::white);
    m_painter.setPen(RGBColor(m_font.nColor));
    // drawText places the baseline, so the ascent is added to make y the top of the text.
    m_painter.drawText(QPointF(p.x(), p.y() + fm.ascent()), sText);
}

void PainterTarget::SetPen(int nWidth, int nStyle) {
    m_nPenWidth = nWidth;
    m_nPenStyle = nStyle;
}

void PainterTarget::Line(double x0, double y0, double x1, double y1, int32_t nColor) {
    const QPointF a = Px(x0, y0), b = Px(x1, y1);
    if (a == b) {
        // A line of no length is a lone value's dot: with the pen's flat ends it would leave no
        // ink at all (and a PDF draws no cap on it), so it is a filled square of the pen's width,
        // and at least 0.3 mm across, which a reader sees on paper as a line of that pen.
        const double w = std::max({1.0, static_cast<double>(m_nPenWidth), 0.3 * m_fDpi / 25.4});
        // The square is centred on the point. At 600 dpi, 0.3 mm is about 7.1 pixels and outweighs
        // a thin pen; at 96 dpi it is about 1.1.
        m_painter.fillRect(QRectF(a.x() - w / 2, a.y() - w / 2, w, w), RGBColor(nColor));
        return;
    }
    m_painter.setPen(Pen(nColor));
    m_painter.drawLine(a, b);
}

void PainterTarget::Polyline(const QPolygonF& points, int32_t nColor) {
    QPolygonF px;
    px.reserve(points.size());
    for (const QPointF& pt : points) px << Px(pt.x(), pt.y());
    m_painter.setPen(Pen(nColor));
    m_painter.drawPolyline(px);
}

void PainterTarget::FilledBox(double x0, double y0, double x1, double y1, int32_t nColor) {
    m_painter.fillRect(PxRect(x0, y0, x1, y1), RGBColor(nColor));
}

void PainterTarget::FillRect(double x0, double y0, double x1, double y1, int32_t nFillColor, int nFillStyle) {
    // The outline takes the fill colour and the current pen, so fill style 1 still leaves a frame.
    m_painter.setPen(Pen(nFillColor));
    m_painter.setBrush(QBrush(RGBColor(nFillColor), BrushStyleOf(nFillStyle)));
    m_painter.drawRect(PxRect(x0, y0, x1, y1));
    // The painter belongs to the caller, so no brush is left on it to fill later shapes.
    m_painter.setBrush(Qt::NoBrush);
}

void PainterTarget::Circle(double x, double y, double r, int32_t nLineColor, bool bFill, int32_t nFillColor) {
    m_painter.setPen(Pen(nLineColor));
    m_painter.setBrush(bFill ? QBrush(RGBColor(nFillColor)) : QBrush(Qt::NoBrush));
    // The radius is scaled by the same factor as the centre, which keeps the circle round.
    const double rp = r / TwipsPerPixel();
    m_painter.drawEllipse(Px(x, y), rp, rp);
    m_painter.setBrush(Qt::NoBrush);
}

int PainterTarget::Polygon(const QPolygonF& points, int32_t nLineColor, bool bFill, int32_t nFillColor) {
    m_painter.setPen(Pen(nLineColor));
    m_painter.setBrush(bFill ? QBrush(RGBColor(nFillColor)) : QBrush(Qt::NoBrush));
    // The points are taken as device pixels already and do not go through Px, unlike those of
    // Polyline.
    m_painter.drawPolygon(points);
    m_painter.setBrush(Qt::NoBrush);
    return static_cast<int>(points.size());
}

void PainterTarget::Picture(const QImage& picture, double x, double y, double w, double h) {
    // The picture is stretched to fill the box; its own proportions are not kept.
    m_painter.drawImage(PxRect(x, y, x + w, y + h), picture);
}

// --- recording ---

RecordingTarget::RecordingTarget()
    : RecordingTarget([](const QString& s, const FontSpec& f) { return s.size() * f.fSize * 0.5 * 20.0; }) {}

RecordingTarget::RecordingTarget(Measure width, Measure height)
    : m_width(std::move(width)), m_height(std::move(height)) {
    if (!m_height) m_height = [](const QString&, const FontSpec& f) { return f.fSize * 1.2 * 20.0; };
}

RecordingTarget::Prim& RecordingTarget::Add(const QString& sKind, std::vector<double> args) {
    // All arguments are lengths in twips, radii and sizes included, and become millimetres here.
    for (double& a : args) a /= kTwipsPerMm;
    Prim p;
    p.sKind = sKind;
    p.args = std::move(args);
    p.nPenWidth = m_nPenWidth;
    p.nPenStyle = m_nPenStyle;
    // Pen and font are copied into the entry, so later changes do not alter what was recorded.
    p.font = font;
    prims.push_back(std::move(p));
    // The drawing methods complete the entry through this reference before they add another.
    return prims.back();
}

void RecordingTarget::SetFont(const FontSpec& f) {
    // Set before Add, so that the entry already carries the new font.
    font = f;
    Add(QStringLiteral("font"), {}).sText = f.sName;
}

void RecordingTarget::SetFontSize(double fSize) {
    font.fSize = fSize;
    // The new size is found in the entry's font, as the entry has no arguments.
    Add(QStringLiteral("fontsize"), {});
}

double RecordingTarget::TextWidth(const QString& sText) const {
    return m_width(sText, font);
}

double RecordingTarget::TextHeight(const QString& sText) const {
    return m_height(sText, font);
}

void RecordingTarget::Text(double x, double y, const QString& sText) {
    Prim& p = Add(QStringLiteral("text"), {x, y});
    p.sText = sText;
    p.nColor = font.nColor;
}

void RecordingTarget::SetPen(int nWidth, int nStyle) {
    // A pen change makes no entry of its own; it shows in the pen fields of the entries that
    // follow.
    m_nPenWidth = nWidth;
    m_nPenStyle = nStyle;
}

void RecordingTarget::Line(double x0, double y0, double x1, double y1, int32_t nColor) {
    Add(QStringLiteral("line"), {x0, y0, x1, y1}).nColor = nColor;
}

void RecordingTarget::Polyline(const QPolygonF& points, int32_t nColor) {
    std::vector<double> args;
    args.reserve(static_cast<size_t>(points.size()) * 2);
    for (const QPointF& pt : points) {
        // Stored flat as x, y, x, y, so n points give 2n arguments.
        args.push_back(pt.x());
        args.push_back(pt.y());
    }
    Add(QStringLiteral("polyline"), std::move(args)).nColor = nColor;
}

void RecordingTarget::FilledBox(double x0, double y0, double x1, double y1, int32_t nColor) {
    Prim& p = Add(QStringLiteral("box"), {x0, y0, x1, y1});
    p.nColor = nColor;
    p.bFill = true;
}

void RecordingTarget::FillRect(double x0, double y0, double x1, double y1, int32_t nFillColor,
                               int nFillStyle) {
    Prim& p = Add(QStringLiteral("fillrect"), {x0, y0, x1, y1});
    p.nFillColor = nFillColor;
    // Any style but 1 counts as filled, and the style number itself is not kept.
    p.bFill = nFillStyle != 1;
}

void RecordingTarget::Circle(double x, double y, double r, int32_t nLineColor, bool bFill,
                             int32_t nFillColor) {
    Prim& p = Add(QStringLiteral("circle"), {x, y, r});
    p.nColor = nLineColor;
    p.bFill = bFill;
    p.nFillColor = nFillColor;
}

int RecordingTarget::Polygon(const QPolygonF& points, int32_t nLineColor, bool bFill, int32_t nFillColor) {
    std::vector<double> args;
    for (const QPointF& pt : points) {
        // Multiplied up front to cancel the division in Add, so a coordinate of 12.5 is recorded
        // as 12.5.
        args.push_back(pt.x() * kTwipsPerMm);
        args.push_back(pt.y() * kTwipsPerMm);
    }
    Prim& p = Add(QStringLiteral("polygon"), std::move(args));
    p.nColor = nLineColor;
    p.bFill = bFill;
    p.nFillColor = nFillColor;
    return static_cast<int>(points.size());
}

void RecordingTarget::Picture(const QImage&, double x, double y, double w, double h) {
    // Only the position and size are recorded; the image itself is dropped.
    Add(QStringLiteral("picture"), {x, y, w, h});
}

std::vector<RecordingTarget::Prim> RecordingTarget::Of(const QString& sKind) const {
    std::vector<Prim> out;
    // The result holds copies in drawing order and stays valid when more is recorded.
    std::copy_if(prims.begin(), prims.end(), std::back_inserter(out),
                 [&](const Prim& p) { return p.sKind == sKind; });
    return out;
}

std::vector<QString> RecordingTarget::Texts() const {
    std::vector<QString> out;
    // The kind has to be tested because font entries also use sText, for the font's name.
    for (const Prim& p : prims)
        if (p.sKind == u"text") out.push_back(p.sText);
    return out;
}

}  // namespace prn
