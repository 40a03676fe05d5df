/*
 * Keeps rows of texts together with the column geometry, and paints them as a grid with all
 * coordinates counted from the table's own origin. Init has to come first, because SetGrid fills,
 * and Hit and Paint read, the edge array that it sizes. Hit only changes the selection numbers,
 * and the next Paint turns the row number into the inverted band.
 */
#include "Viewer/panes/clsTableView.h"

#include <QPainter>

#include "Viewer/panes/ChartPicture.h"
#include "common/forms/TextDraw.h"

void clsTableView::Init(int32_t nCols) {
    nColCount = nCols < 0 ? 0 : nCols;
    m_widths.assign(static_cast<size_t>(nColCount), 0);
    // One edge more than there are columns: edge 0 stays 0 and the last edge is the table's right
    // side.
    m_edges.assign(static_cast<size_t>(nColCount) + 1, 0);
    m_nTotalWidth = 0;
}

void clsTableView::SetGrid(int32_t nNewRowHeight, const std::vector<int32_t>& widths) {
    m_nRowHeight = nNewRowHeight;
    m_nTotalWidth = 0;
    for (int32_t i = 0; i < nColCount; ++i) {
        const auto k = static_cast<size_t>(i);
        m_widths[k] = k < widths.size() ? widths[k] : 0;
        // Running sum of the widths: 50 and 80 given for three columns make the edges 0, 50, 130,
        // 130.
        m_edges[k + 1] = m_edges[k] + m_widths[k];
    }
    m_nTotalWidth = m_edges.back();
}

void clsTableView::AddRow(const std::vector<QString>& texts) {
    ++nRowCount;
    m_cells.resize(static_cast<size_t>(nRowCount));
    SetRow(nRowCount - 1, texts);
}

void clsTableView::SetRow(int32_t nRow, const std::vector<QString>& texts) {
    if (nRow < 0 || nRow > nRowCount - 1) return;
    auto& row = m_cells[static_cast<size_t>(nRow)];
    // Every stored row has exactly nColCount cells, which Item relies on. Missing texts become
    // empty and surplus ones are dropped.
    row.assign(static_cast<size_t>(nColCount), QString());
    for (size_t i = 0; i < row.size() && i < texts.size(); ++i) row[i] = texts[i];
}

QString clsTableView::Item(int32_t nRow, int32_t nCol) const {
    if (nRow < 0 || nRow >= nRowCount || nCol < 0 || nCol >= nColCount) return {};
    return m_cells[static_cast<size_t>(nRow)][static_cast<size_t>(nCol)];
}

void clsTableView::Hit(int32_t x, int32_t y) {
    if (nRowCount < 2) {
        nSelRow = -1;
    } else if (m_nRowHeight > 0) {
        // With rows 16 high, y = 20 gives row 1, while y = 10 gives the header and keeps the
        // earlier selection, as does a click below the last row.
        const int32_t r = y / m_nRowHeight;
        if (r >= 1 && r <= nRowCount - 1) nSelRow = r;
    }
    for (int32_t i = 0; i < nColCount; ++i) {
        const auto k = static_cast<size_t>(i);
        // Both edges count as inside, so a click on a shared rule goes to the column on its left.
        if (m_edges[k] <= x && x <= m_edges[k + 1]) {
            nSelCol = i;
            break;
        }
    }
}

void clsTableView::Paint(ChartPicture& pic) const {
    QPainter& p = pic.Painter();
    for (int32_t i = 0; i <= nRowCount; ++i)
        mdlFunLib::DrawLine(p, 0, i * m_nRowHeight, m_nTotalWidth, i * m_nRowHeight);
    for (int32_t i = 0; i <= nColCount; ++i) {
        const int32_t x = m_edges[static_cast<size_t>(i)];
        mdlFunLib::DrawLine(p, x, 0, x, nRowCount * m_nRowHeight);
    }
    for (int32_t i = 0; i < nColCount; ++i) {
        if (m_widths[static_cast<size_t>(i)] <= 0) continue;
        for (int32_t j = 0; j < nRowCount; ++j)
            mdlFunLib::PrintTextAt(p, Item(j, i), m_edges[static_cast<size_t>(i)] + 8, j * m_nRowHeight + 1,
                                   0, 0);
    }
    // The selected row is inverted as a whole, rules and texts included.
    p.save();
    p.setCompositionMode(QPainter::RasterOp_NotDestination);
    // With nothing selected (-1) the band falls one row above the origin, outside the grid.
    p.fillRect(QRect(0, nSelRow * m_nRowHeight, m_nTotalWidth, m_nRowHeight), Qt::black);
    p.restore();
}
