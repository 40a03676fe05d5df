#include "Viewer/panes/PaneWidgets.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <algorithm>

PanePicture::PanePicture(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    m_image = QImage(1, 1, QImage::Format_RGB32);
    m_image.fill(Qt::white);
}

void PanePicture::SetFrame(std::optional<std::pair<int, int>> frame) {
    if (frame == m_frame) return;
    m_frame = frame;
    update();
}

void PanePicture::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    // Only the part asked for: a wave pane asks for a few columns many times a second.
    for (const QRect& r : event->region()) p.drawImage(r, m_image, r);
    if (m_frame) {
        // Inverted, so the frame shows on any colour of the chart and is never part of the image.
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p.setPen(QPen(Qt::white, 3));
        p.setBrush(Qt::NoBrush);
        const int x0 = std::min(m_frame->first, m_frame->second);
        const int x1 = std::max(m_frame->first, m_frame->second);
        p.drawRect(QRect(QPoint(x0, 0), QPoint(x1, height() - 1)));
    }
}

void PanePicture::resizeEvent(QResizeEvent* event) {
    const QSize s = event->size().expandedTo(QSize(1, 1));
    if (s != m_image.size()) {
        m_image = QImage(s, QImage::Format_RGB32);
        m_image.fill(Qt::white);
        ++m_nImages;
    }
    if (onResized) onResized();
}

void PanePicture::mousePressEvent(QMouseEvent* event) {
    m_lastMouse = event->position().toPoint();
    if (onMouseDown) onMouseDown(event->button(), m_lastMouse);
}

void PanePicture::mouseDoubleClickEvent(QMouseEvent* event) {
    m_lastMouse = event->position().toPoint();
    if (onDblClick) onDblClick(m_lastMouse);
}

void PanePicture::mouseMoveEvent(QMouseEvent* event) {
    m_lastMouse = event->position().toPoint();
}
