/*
 * Turns a bed's alarm log into the single line of text and colours shown for it. Entries copies
 * the log and marks what is still active, Pick chooses the text by priority, and OneLine flattens
 * it to one row. No state is kept between calls.
 */
#include "Viewer/mainwindow/AlarmLine.h"

#include <QRegularExpression>
#include <QStringList>

#include "Viewer/bed/clsDevice.h"
#include "common/vb/Format.h"

namespace alarmline {

namespace {

// The indicator's colours: a high alarm red, a medium or low one yellow.
const QColor kRed(255, 0, 0), kYellow(255, 255, 0), kGreen(0, 255, 0), kBlack(0, 0, 0), kWhite(255, 255, 255);
// What is not an alarm but must be seen: orange, apart from either.
const QColor kOrange(255, 140, 0);

QString Shown(vb::Date tStart, const QString& sText) {
    return vb::FormatDate(tStart, QStringLiteral("hh:mm:ss")) + QStringLiteral("  ") + sText;
}

}  // namespace

QString OneLine(const QString& sText) {
    QStringList parts = sText.split(QRegularExpression(QStringLiteral("[\\r\\n]+")), Qt::SkipEmptyParts);
    // Trimming can leave a part of blanks empty, so those parts are removed before joining: "A\r\n
    // \n B" becomes "A B".
    for (QString& part : parts) part = part.trimmed();
    parts.removeAll(QString());
    return parts.join(u' ');
}

Line Pick(const std::vector<Entry>& log, int32_t nTopLevel, const QString& sTopMsg, const QString& sOther) {
    if (nTopLevel > 0) {
        Line line;
        line.back = nTopLevel >= 3 ? kRed : kYellow;
        line.fore = nTopLevel >= 3 ? kWhite : kBlack;
        // The log runs oldest first, so walking it backwards finds the newest active entry.
        for (auto it = log.rbegin(); it != log.rend(); ++it)
            if (it->bActive) {
                line.sText = OneLine(Shown(it->tStart, it->sText));
                return line;
            }
        line.sText = OneLine(sTopMsg);
        if (!line.sText.isEmpty()) return line;
    }
    if (!OneLine(sOther).isEmpty()) return {OneLine(sOther), kOrange, kBlack};
    return {};
}

std::vector<Entry> Entries(const clsDevice& bed) {
    std::vector<Entry> out;
    const cltAlarmMsg& log = bed.AlmMsgList;
    out.reserve(static_cast<size_t>(log.Count()));
    // The log's items are numbered from 1.
    for (int i = 1; i <= log.Count(); ++i) {
        const clsAlarmMsg* m = log.Item(i);
        if (m == nullptr) continue;
        bool bActive = false;
        // An entry matches on the whole message or on the message followed by ", ". "HR" matches
        // "HR, 180" but not "HRV".
        for (const clsAlarm* a : bed.AlarmList)
            if (a->bActive && !a->Msg.isEmpty() &&
                (m->sMsg == a->Msg || m->sMsg.startsWith(a->Msg + QStringLiteral(", ")))) {
                bActive = true;
                break;
            }
        out.push_back({m->tStart, m->sMsg, bActive});
    }
    return out;
}

QColor IndicatorColor(int32_t nAlarmPicID) {
    switch (nAlarmPicID) {
        case 501:
            return kRed;
        case 502:
            return kYellow;
        case 503:
            return kGreen;
        default:
            return kBlack;
    }
}

}  // namespace alarmline
