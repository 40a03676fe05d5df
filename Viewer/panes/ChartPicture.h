#pragma once
// The picture a chart is drawn on: a painter and the picture's size in pixels (its ScaleWidth and
// ScaleHeight). Any paint device will do: the pane's image, an image of the probe, a report page.
#include <QPainter>

class ChartPicture {
public:
    // The painter's whole device.
    explicit ChartPicture(QPainter& p)
        : m_p(p),
          m_fWidth(p.device() ? p.device()->width() : 0),
          m_fHeight(p.device() ? p.device()->height() : 0) {}
    // A picture of w x h pixels with its top-left corner at the painter's origin.
    ChartPicture(QPainter& p, double w, double h) : m_p(p), m_fWidth(w), m_fHeight(h) {}

    [[nodiscard]] QPainter& Painter() const { return m_p; }
    [[nodiscard]] double ScaleWidth() const { return m_fWidth; }
    [[nodiscard]] double ScaleHeight() const { return m_fHeight; }

private:
    QPainter& m_p;
    double m_fWidth;
    double m_fHeight;
};
