/*
 * Runs a scrolling table over one store of the bed, with the subclasses giving the count, columns,
 * headings and row texts. Changes of size, count or scroll position only set bRepaint; TaskRun,
 * called on every tick, later turns the flag into a single Draw. The scroll value is the index of
 * the first entry shown, which ties AdjustScroll, Draw and the row texts together.
 */
#include "Viewer/panes/ListPane.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsGUIAttr.h"
#include "Viewer/panes/ChartPicture.h"
#include "Viewer/panes/PaneWidgets.h"
#include "common/forms/TextDraw.h"
#include "common/funlib/Tick.h"
#include "common/funlib/Values.h"
#include "common/vb/Format.h"

ListPane::ListPane(QWidget* back)
    : picBack(back), picList(new PanePicture(back)), vsb(new QScrollBar(Qt::Vertical, back)) {
    // Only a finished change repaints: dragging the thumb changes the value at its release.
    vsb->setTracking(false);
    QObject::connect(vsb, &QScrollBar::valueChanged, vsb, [this] { ScrollChanged(); });
    picList->show();
    vsb->show();
}

void ListPane::Init(int32_t nNow) {
    vsb->setSingleStep(1);
    vsb->setPageStep(3);
    vsb->setRange(0, 0);
    nClock = nNow;
    bRepaint = false;
}

void ListPane::Resize() {
    // At least one pixel each way, so a collapsed pane never asks for an empty or negative size.
    const int32_t w = std::max(1, picBack->width() - vsb->width());
    const int32_t h = std::max(1, picBack->height());
    picList->setGeometry(0, 0, w, h);
    vsb->setGeometry(w, 0, vsb->width(), h);
    AdjustScroll();
}

int32_t ListPane::VisibleRows() const {
    // The header takes one row height: 200 pixels leave 184, which hold 11 whole rows. A pane
    // lower than the header gives 0, not a negative count.
    return std::max(0, picList->height() - kRowHeight) / kRowHeight;
}
int32_t ListPane::Value() const {
    return vsb->value();
}
int32_t ListPane::Max() const {
    return vsb->maximum();
}
void ListPane::SetValue(int32_t n) {
    vsb->setValue(n);
}

void ListPane::AdjustScroll() {
    // Read before setRange, which may clamp the value. With a maximum of 40, a list at 40 moves to
    // 45 when five entries arrive, and one at 30 moves to 35.
    const int32_t nDist = vsb->maximum() - vsb->value();
    const int32_t nRows = VisibleRows();
    const int32_t nCount = StoreCount();
    const int32_t nMax = nRows < nCount ? nCount - nRows : 0;
    // Keeps the two changes below from signalling as if the user had scrolled; the repaint is
    // flagged once at the end instead.
    const QSignalBlocker quiet(vsb);
    vsb->setRange(0, nMax);
    vsb->setValue(mdlFunLib::LimitVar(nMax - nDist, 0, nMax));
    bRepaint = true;
}

void ListPane::TaskRun(int32_t nTick) {
    // A hidden list does not even follow the count; it catches up on its first tick after being
    // shown.
    if (!picBack->isVisible()) return;
    const int32_t nCount = StoreCount();
    if (nCount != nLastCount) {
        nLastCount = nCount;
        AdjustScroll();
    }
    if (mdlFunLib::TickDiff(nTick, nClock) < 500) return;
    // The clock moves on even when nothing is flagged, so a change waits for the end of the
    // running 500 ms interval.
    nClock = nTick;
    if (!bRepaint) return;
    bRepaint = false;
    Draw();
}

QString ListPane::FittedDateTime(vb::Date t, int32_t nColumnWidth) const {
    const QString full = vb::GeneralDate(t);
    // The text starts 8 pixels into its column and keeps a pixel from the next separator.
    const QFontMetricsF fm(picList->font());
    // The 9 pixels are the 8 before the text and the 1 after it: a column of 120 takes a text up
    // to 111 wide.
    if (fm.horizontalAdvance(full) <= nColumnWidth - 9) return full;
    return vb::FormatDate(t, QStringLiteral("ttttt"));
}

std::vector<ListPane::Column> ListPane::EqualColumns(int32_t nWidth, int32_t n) {
    // Six columns in 480 pixels would be 80 wide and become 96, so the last ones run past the
    // right edge; four in 1200 are 300 each.
    const int32_t w = std::max<int32_t>(96, nWidth / n);
    std::vector<Column> cols;
    for (int32_t i = 0; i < n; ++i) cols.push_back({w * i, w, true});
    return cols;
}

void ListPane::Draw() {
    ++nDrawCount;
    QImage& img = picList->Image();
    const int32_t nBack = gGUIAttr ? gGUIAttr->nBackColor : 0xFFFFFF;
    // Only pure white counts as a light background; every other colour gets white text and the
    // dark band.
    const bool bWhite = (nBack & 0xFFFFFF) == 0xFFFFFF;
    const QColor fore = bWhite ? QColor(0, 0, 0) : QColor(255, 255, 255);
    const QColor band = bWhite ? QColor(232, 232, 232) : QColor(96, 96, 96);
    img.fill(mdlFunLib::ColorOf(nBack));
    {
        // The painter lives only in this block, so it has finished with the image before update()
        // asks for it to be shown.
        QPainter p(&img);
        p.setFont(picList->font());
        p.setPen(fore);
        const int32_t w = img.width();
        const std::vector<Column> cols = Columns(w);
        const QStringList heads = Headers();
        for (size_t c = 0; c < cols.size() && c < static_cast<size_t>(heads.size()); ++c)
            mdlFunLib::PrintTextAt(p, heads[static_cast<int>(c)], cols[c].nLeft + cols[c].nWidth / 2.0, 1, 2,
                                   0);
        const int32_t nFirst = Value();
        // Stops at the last entry when fewer remain than fit; a zero or negative result simply
        // draws no rows.
        const int32_t n = std::min(VisibleRows(), StoreCount() - nFirst);
        for (int32_t i = 0; i < n; ++i) {
            const int32_t y = kRowHeight + kRowHeight * i;
            // The bands follow the place on screen, not the entry, so they stay still while the
            // list scrolls.
            if (i % 2 == 0) p.fillRect(QRect(0, y, w, kRowHeight), band);
            const QStringList texts = RowTexts(nFirst, i);
            for (size_t c = 0; c < cols.size() && c < static_cast<size_t>(texts.size()); ++c) {
                const QString& s = texts[static_cast<int>(c)];
                // A text stays inside its column (the last one runs on to the picture's edge):
                // a long date would otherwise run into the next column's text.
                p.save();
                if (c + 1 < cols.size()) p.setClipRect(QRect(cols[c].nLeft, y, cols[c].nWidth, kRowHeight));
                if (cols[c].bCentred)
                    mdlFunLib::PrintTextAt(p, s, cols[c].nLeft + cols[c].nWidth / 2.0, y + 1, 2, 0);
                else
                    mdlFunLib::PrintTextAt(p, s, cols[c].nLeft + 8, y + 1, 0, 0);
                p.restore();
            }
        }
        for (size_t c = 1; c < cols.size(); ++c)
            mdlFunLib::DrawLine(p, cols[c].nLeft, 0, cols[c].nLeft, img.height());
    }
    picList->update();
}
