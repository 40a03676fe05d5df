#pragma once
// The bed view's alarm line, the line the user sees (the title bar that holds the Parts' own alarm
// line stays hidden): the newest active alarm of the bed in the colour of its top alarm level, or,
// while no alarm is active, what else the bed has to report (a recording it could not save); empty
// when there is nothing, and then the line is not shown. Pure: entries in, text and colours out.
#include <QColor>
#include <QString>
#include <cstdint>
#include <vector>

#include "common/vb/Date.h"

class clsDevice;

namespace alarmline {

// An entry of the bed's alarm log, oldest first, and whether the alarm that logged it is active.
struct Entry {
    vb::Date tStart = 0.0;
    QString sText;
    bool bActive = false;
};

struct Line {
    QString sText;  // empty: nothing to show
    QColor back, fore;
    [[nodiscard]] bool Visible() const { return !sText.isEmpty(); }
    friend bool operator==(const Line&, const Line&) = default;
};

// The line for the log, the bed's top alarm level (0 none, 1 to 3) with its alarm's message (for an
// active alarm whose entry left the log), and the lower-priority text sOther; the text on one row.
[[nodiscard]] Line Pick(const std::vector<Entry>& log, int32_t nTopLevel, const QString& sTopMsg,
                        const QString& sOther);

// The text on the line's single row: its lines (a fault names its file on a line of its own) joined
// by a blank, so no part falls below the bar's height.
[[nodiscard]] QString OneLine(const QString& sText);

// The bed's alarm log with each entry marked active when an alarm of the bed that is active now
// logged it (the entry's text begins with that alarm's message).
[[nodiscard]] std::vector<Entry> Entries(const clsDevice& bed);

// The colours of the bed indicator's picture (501 red, 502 yellow, 503 green, 504 unlinked, 505
// its off phase), as the line's indicator shows them.
[[nodiscard]] QColor IndicatorColor(int32_t nAlarmPicID);

}  // namespace alarmline
