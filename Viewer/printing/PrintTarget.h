#pragma once
// What the print surface draws on. Coordinates and sizes reach a target in twips (1 mm = 56.7
// twips, already multiplied by the zoom), font sizes in points (already zoomed), pen widths in the
// target's device pixels. Three kinds: a painter over any paint device (the preview picture, a
// printer's or a PDF writer's page, an image), and a recording target that keeps every primitive
// with its arguments in millimetres for the tests and the probe.
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace prn {

// Twips per millimetre on every target.
inline constexpr double kTwipsPerMm = 56.7;

// A colour as the documents write it: 0x00BBGGRR.
[[nodiscard]] QColor RGBColor(int32_t nColor);
[[nodiscard]] constexpr int32_t RGB(int r, int g, int b) {
    return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16);
}

struct FontSpec {
    QString sName;
    double fSize = 9;  // points, after the zoom
    bool bBold = false;
    bool bItalic = false;
    bool bStrikethru = false;
    bool bUnderline = false;
    bool bTransparent = true;
    int32_t nColor = 0;
    int32_t nCharset = 0;
};

class PrintTarget {
public:
    virtual ~PrintTarget() = default;

    virtual void SetFont(const FontSpec& font) = 0;
    // Only the size of the current font.
    virtual void SetFontSize(double fSize) = 0;
    // The measured width and height of a text in the current font, in twips.
    [[nodiscard]] virtual double TextWidth(const QString& sText) const = 0;
    [[nodiscard]] virtual double TextHeight(const QString& sText) const = 0;
    // A text with its top-left corner at (x, y).
    virtual void Text(double x, double y, const QString& sText) = 0;

    // Pen for lines and outlines: a width in device pixels, style 0 solid, any other dashed.
    virtual void SetPen(int nWidth, int nStyle) = 0;
    virtual void Line(double x0, double y0, double x1, double y1, int32_t nColor) = 0;
    // Lines through two or more points (twips) in the current pen, joined at the corners; one
    // path for the device instead of a line per pair.
    virtual void Polyline(const QPolygonF& points, int32_t nColor) {
        for (qsizetype i = 1; i < points.size(); ++i)
            Line(points[i - 1].x(), points[i - 1].y(), points[i].x(), points[i].y(), nColor);
    }
    // A box from corner to corner filled with its colour.
    virtual void FilledBox(double x0, double y0, double x1, double y1, int32_t nColor) = 0;
    // A box outlined in its fill colour, the inside painted in the fill style (0 solid, 1 none,
    // others hatched).
    virtual void FillRect(double x0, double y0, double x1, double y1, int32_t nFillColor, int nFillStyle) = 0;
    virtual void Circle(double x, double y, double r, int32_t nLineColor, bool bFill, int32_t nFillColor) = 0;
    // A polygon whose points are in device pixels; the number of points drawn.
    virtual int Polygon(const QPolygonF& points, int32_t nLineColor, bool bFill, int32_t nFillColor) = 0;
    virtual void Picture(const QImage& picture, double x, double y, double w, double h) = 0;

    // Twips per device pixel and the scale origin in twips (where twip 0 of the target lies).
    [[nodiscard]] virtual double TwipsPerPixel() const = 0;
    [[nodiscard]] virtual QPointF ScaleOrigin() const { return {}; }
};

// Draws through a painter at its device's resolution; twip (0, 0) is the painter's origin. The
// preview picture is a painter on a widget or image of 96 dpi, 15 twips per pixel.
class PainterTarget : public PrintTarget {
public:
    explicit PainterTarget(QPainter& painter);

    void SetFont(const FontSpec& font) override;
    void SetFontSize(double fSize) override;
    [[nodiscard]] double TextWidth(const QString& sText) const override;
    [[nodiscard]] double TextHeight(const QString& sText) const override;
    void Text(double x, double y, const QString& sText) override;
    void SetPen(int nWidth, int nStyle) override;
    void Line(double x0, double y0, double x1, double y1, int32_t nColor) override;
    void Polyline(const QPolygonF& points, int32_t nColor) override;
    void FilledBox(double x0, double y0, double x1, double y1, int32_t nColor) override;
    void FillRect(double x0, double y0, double x1, double y1, int32_t nFillColor, int nFillStyle) override;
    void Circle(double x, double y, double r, int32_t nLineColor, bool bFill, int32_t nFillColor) override;
    int Polygon(const QPolygonF& points, int32_t nLineColor, bool bFill, int32_t nFillColor) override;
    void Picture(const QImage& picture, double x, double y, double w, double h) override;
    [[nodiscard]] double TwipsPerPixel() const override { return 1440.0 / m_fDpi; }

private:
    [[nodiscard]] QPointF Px(double x, double y) const;
    [[nodiscard]] QRectF PxRect(double x0, double y0, double x1, double y1) const;
    [[nodiscard]] QPen Pen(int32_t nColor) const;
    void ApplyFont();

    QPainter& m_painter;
    double m_fDpi;
    FontSpec m_font;
    int m_nPenWidth = 1;
    int m_nPenStyle = 0;
};

// Keeps what is drawn. Every coordinate is kept in millimetres (twips / 56.7); texts are measured
// by a function of the text and the font (twips), by default a fixed width per character.
class RecordingTarget : public PrintTarget {
public:
    struct Prim {
        QString sKind;  // font, fontsize, text, pen, line, polyline, box, fillrect, circle, polygon, picture
        std::vector<double> args;
        QString sText;
        int32_t nColor = 0;
        int32_t nFillColor = 0;
        bool bFill = false;
        int nPenWidth = 0;  // the pen in force when the primitive was drawn
        int nPenStyle = 0;
        FontSpec font;  // the font in force
    };
    using Measure = std::function<double(const QString& sText, const FontSpec& font)>;

    // Fixed width: every character 0.5 x the font size wide (points to twips), 1.2 x the size high.
    RecordingTarget();
    explicit RecordingTarget(Measure width, Measure height = {});

    void SetFont(const FontSpec& font) override;
    void SetFontSize(double fSize) override;
    [[nodiscard]] double TextWidth(const QString& sText) const override;
    [[nodiscard]] double TextHeight(const QString& sText) const override;
    void Text(double x, double y, const QString& sText) override;
    void SetPen(int nWidth, int nStyle) override;
    void Line(double x0, double y0, double x1, double y1, int32_t nColor) override;
    // Kept as "polyline" with x0, y0, x1, y1, ... in mm.
    void Polyline(const QPolygonF& points, int32_t nColor) override;
    void FilledBox(double x0, double y0, double x1, double y1, int32_t nColor) override;
    void FillRect(double x0, double y0, double x1, double y1, int32_t nFillColor, int nFillStyle) override;
    void Circle(double x, double y, double r, int32_t nLineColor, bool bFill, int32_t nFillColor) override;
    int Polygon(const QPolygonF& points, int32_t nLineColor, bool bFill, int32_t nFillColor) override;
    void Picture(const QImage& picture, double x, double y, double w, double h) override;
    // One device pixel is one millimetre, so polygon points are kept in millimetres too.
    [[nodiscard]] double TwipsPerPixel() const override { return kTwipsPerMm; }

    // The primitives of a kind, in drawing order.
    [[nodiscard]] std::vector<Prim> Of(const QString& sKind) const;
    [[nodiscard]] std::vector<QString> Texts() const;
    void Clear() { prims.clear(); }

    std::vector<Prim> prims;
    FontSpec font;

private:
    Prim& Add(const QString& sKind, std::vector<double> args);

    Measure m_width, m_height;
    int m_nPenWidth = 1;
    int m_nPenStyle = 0;
};

}  // namespace prn
