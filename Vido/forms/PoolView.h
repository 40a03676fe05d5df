#pragma once
// The drawn parts of the gateway's window: where every control goes for a given inner size, the
// reply-time histogram of a bus monitor, and the two picture boxes that show them.
#include <QRectF>
#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <span>

class QPainter;

namespace vido {

// Places in twips, for an inner window size in twips.
struct PoolLayout {
    QRectF tab;        // the tab strip
    QRectF frame;      // every page (frame), in the window
    QRectF list;       // a full-page list, in its page
    QRectF rs485List;  // the bus list, in its page
    QRectF loopPic;    // the bus loop text, beside the bus list (when shown)
    QRectF histogram;  // the reply-time histogram, under the bus list
};
[[nodiscard]] PoolLayout LayoutPool(double SW, double SH, bool bShowLoop);
// A place in twips as whole pixels.
[[nodiscard]] QRect ToPixels(const QRectF& twips);

// The title over a monitor's histogram.
[[nodiscard]] QString HistogramTitle(int32_t nDeviceNo);
// Draws the 201 reply-time counters (counter n: replies that took n ms) on a picture of the
// given size: scale 0..200 across, 0..max(100, peak) down, a dashed grid every 20 counters and the
// curve in black, with the title centred at the top.
void DrawReceiveHistogram(QPainter& p, QSize size, std::span<const int32_t> counters, int32_t nDeviceNo);

// The bus loop text: printed from the top-left corner on white, cut at the edges.
class LoopTextPicture : public QWidget {
public:
    using QWidget::QWidget;
    void SetText(const QString& sText);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_sText;
};

// The histogram picture: paints what its source gives at the time of the paint.
class HistogramPicture : public QWidget {
public:
    struct Data {
        bool bValid = false;
        int32_t nDeviceNo = 0;
        std::array<int32_t, 201> counters{};
    };
    using Source = std::function<Data()>;
    HistogramPicture(Source source, QWidget* parent) : QWidget(parent), m_source(std::move(source)) {}

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Source m_source;
};

}  // namespace vido
