#pragma once
// A small table of texts painted as a ruled grid, one selected row shown inverted. Row 0 holds the
// column headers by convention, so a click never selects it. The alarm-setting and device
// tables of the bed view each own one.
#include <QString>
#include <cstdint>
#include <vector>

class ChartPicture;

class clsTableView {
public:
    int32_t nRowCount = 0;  // the header row included
    int32_t nColCount = 0;
    int32_t nSelRow = -1;  // -1: none
    int32_t nSelCol = -1;

    void Init(int32_t nCols);
    // Row height and the widths of columns 0 .. nColCount - 1 (missing ones are 0).
    void SetGrid(int32_t nNewRowHeight, const std::vector<int32_t>& widths);
    void AddRow(const std::vector<QString>& texts);
    // Replaces the texts of an existing row; a row outside the table changes nothing.
    void SetRow(int32_t nRow, const std::vector<QString>& texts);
    // Drops the rows; the selection and the columns stay.
    void Clear() {
        nRowCount = 0;
        m_cells.clear();
    }
    // The cell's text; empty outside the rows and columns held.
    [[nodiscard]] QString Item(int32_t nRow, int32_t nCol) const;
    // Selects the data row and the column under (x, y) of the table's origin.
    void Hit(int32_t x, int32_t y);
    // Rules, texts and the inverted selected row, in the painter's pen and font.
    void Paint(ChartPicture& pic) const;

    [[nodiscard]] int32_t ColEdge(int32_t i) const { return m_edges.at(static_cast<size_t>(i)); }
    [[nodiscard]] int32_t TotalWidth() const { return m_nTotalWidth; }
    [[nodiscard]] int32_t RowHeight() const { return m_nRowHeight; }

private:
    std::vector<std::vector<QString>> m_cells;
    std::vector<int32_t> m_widths;
    std::vector<int32_t> m_edges;
    int32_t m_nRowHeight = 16;
    int32_t m_nTotalWidth = 0;
};
