// The four lists of a bed view: their columns, headers and row texts.
#include <QStringList>

#include "Viewer/bed/clsDevice.h"
#include "Viewer/framework/mdlApp.h"
#include "Viewer/panes/ListPane.h"
#include "Viewer/recording/ListTexts.h"
#include "common/funlib/Text.h"
#include "common/mdlDefine.h"
#include "common/platform/Ports.h"
#include "common/vb/Format.h"

// --- trend ---

int32_t MVSListPane::StoreCount() const {
    // Without a bed the count is 0, so a pane with no Device acts as an empty list; the other
    // three panes keep the same rule.
    return Device ? Device->MVSTrend.Count() : 0;
}

QStringList MVSListPane::Headers() const {
    return listtext::MVSHeaders();
}

QStringList MVSListPane::RowTexts(int32_t nFirst, int32_t i) const {
    // nFirst is the entry shown in the top row and i the row below it, so their sum is the entry
    // to format.
    return Device ? listtext::MVSRow(Device->MVSTrend, nFirst + i) : QStringList();
}

// --- NIBP ---

int32_t NIBPListPane::StoreCount() const {
    return Device ? Device->NIBPList.Count() : 0;
}

QStringList NIBPListPane::Headers() const {
    return listtext::NIBPHeaders();
}

QStringList NIBPListPane::RowTexts(int32_t nFirst, int32_t i) const {
    return Device ? listtext::NIBPRow(Device->NIBPList, nFirst + i) : QStringList();
}

// --- events ---

int32_t EventListPane::StoreCount() const {
    return Device ? Device->EventList.Count() : 0;
}

std::vector<ListPane::Column> EventListPane::Columns(int32_t) const {
    // Each left edge is the sum of the widths before it: 0 + 40 = 40, 40 + 130 = 170. Headers and
    // RowTexts must give their texts in this same order.
    return {{0, 40, false}, {40, 130, false}, {170, 130, false}};
}

QStringList EventListPane::Headers() const {
    return {LangStr(125), LangStr(128), LangStr(126)};
}

QString EventListPane::EventText(int32_t nID, const QString& sText, int32_t nDotPtr, bool bDebug) {
    // Outside debugging, an event shows its own text only for numbers below 12 other than 9; 9 or
    // 12 gives LangStr(134).
    QString s = bDebug || (nID < 12 && nID != 9) ? mdlFunLib::TrimEx(sText) : LangStr(134);
    if (bDebug) s += QStringLiteral("(%1,%2)").arg(nID).arg(nDotPtr);
    return s;
}

QStringList EventListPane::RowTexts(int32_t nFirst, int32_t i) const {
    int32_t nID = 0, nDot = 0;
    vb::Date t = 0;
    QString sText;
    const int32_t e = nFirst + i;
    // The entry may be gone by the time it is drawn; an empty list then stands for a blank row.
    if (!Device || Device->EventList.GetData(e, nID, t, nDot, sText) == 0) return {};
    return {QString::number(e), FittedDateTime(t, 130), EventText(nID, sText, nDot, platform::Debugging())};
}

int32_t EventListPane::EntryAt(int32_t y) const {
    // Without this test a y inside the header would truncate to 0 below and pick the first row.
    if (y < kRowHeight) return -1;
    // The header's height comes off first: two and a half row heights down with Value() at 10
    // gives 1 + 10 = entry 11.
    const int32_t e = (y - kRowHeight) / kRowHeight + Value();
    return e > StoreCount() - 1 ? -1 : e;
}

// --- alarm log ---

int32_t AlarmListPane::StoreCount() const {
    return Device ? Device->AlmMsgList.Count() : 0;
}

std::vector<ListPane::Column> AlarmListPane::Columns(int32_t nWidth) const {
    // The last column takes what is left: a width of 800 gives it 370.
    return {{0, 40, false}, {40, 130, false}, {170, 130, true}, {300, 130, true}, {430, nWidth - 430, false}};
}

QStringList AlarmListPane::Headers() const {
    return {LangStr(125), LangStr(128), LangStr(437), LangStr(133), LangStr(126)};
}

QStringList AlarmListPane::RowTexts(int32_t nFirst, int32_t i) const {
    // AlmMsgList is read from 1, unlike the event entries above, so the top row of an unscrolled
    // list is alarm 1.
    const int32_t k = nFirst + i + 1;
    const clsAlarmMsg* m = Device ? Device->AlmMsgList.Item(k) : nullptr;
    if (!m) return {};
    return {QString::number(k), FittedDateTime(m->tStart, 130), mdlApp::AlarmLevelText(m->nLevel),
            mdlApp::AlarmStyleText(m->nStyle), m->sMsg};
}
