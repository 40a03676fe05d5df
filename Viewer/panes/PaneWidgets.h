#pragma once
// The picture boxes of the panes: a widget that shows a kept image (what the chart renderer drew)
// and, on top of it, the screen-only selection frame, and reports the mouse to its owner. The
// image is redrawn by the owner; a paint of the widget only copies it.
#include <QImage>
#include <QPoint>
#include <QWidget>
#include <functional>
#include <optional>

class PanePicture final : public QWidget {
public:
    explicit PanePicture(QWidget* parent = nullptr);

    // The kept image, always the widget's size (a resize starts a new, blank one).
    [[nodiscard]] QImage& Image() { return m_image; }
    [[nodiscard]] const QImage& Image() const { return m_image; }
    // Counts the images made for new sizes: a painter that keeps marks on the image sees by it
    // that they are gone.
    [[nodiscard]] int ImageNumber() const { return m_nImages; }

    // The inverted frame between columns xs and xe, drawn on the screen only; none when empty.
    void SetFrame(std::optional<std::pair<int, int>> frame);
    [[nodiscard]] std::optional<std::pair<int, int>> Frame() const { return m_frame; }

    // Where the mouse was last seen over the picture (its press, double click or move).
    [[nodiscard]] QPoint LastMousePos() const { return m_lastMouse; }

    std::function<void(Qt::MouseButton, QPoint)> onMouseDown;
    std::function<void(QPoint)> onDblClick;
    std::function<void()> onResized;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QImage m_image;
    int m_nImages = 0;
    std::optional<std::pair<int, int>> m_frame;
    QPoint m_lastMouse{-1000, -1000};
};
