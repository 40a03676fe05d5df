#pragma once
// The numeric area of a bed view: the bed's current values as caption and value pairs, the fetal
// group before the maternal one, or, for a live bed with something to report, that message alone.
// What to show is a pure table (Items), drawn as a band (docked top or bottom) or a column (left
// or right).
#include <QString>
#include <cstdint>
#include <vector>

class QImage;
class clsDevice;

namespace numarea {

struct Item {
    QString sName;  // the formatter's key, for the tests
    QString sCaption;
    QString sValue;
    int32_t nColor = 0;
    int32_t nSize = 24;
    bool bSeparatorBefore = false;  // the line between the fetal and the maternal group
    QString sMapLine;               // NIBP in a column: "  (MAP)" printed under the pair
};

struct Content {
    QString sInfoMsg;  // not empty: only this message, centred
    std::vector<Item> items;
};

// What the area shows for this bed now; bColumn for a column (docked left or right).
[[nodiscard]] Content Items(const clsDevice& bed, bool bColumn);

// Whether nNumAreaAlign docks the area as a column.
[[nodiscard]] inline bool IsColumn(int32_t nNumAreaAlign) {
    return nNumAreaAlign == 0 || nNumAreaAlign == 2;
}

// Repaints the whole area on img, starting the text at (x0, y0), in the base font size nFontSize
// of the font family sFamily.
void Draw(QImage& img, const Content& content, bool bColumn, int32_t x0, int32_t y0, const QString& sFamily,
          int32_t nFontSize);

}  // namespace numarea
