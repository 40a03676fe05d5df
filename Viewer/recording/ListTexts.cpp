/*
 * Turns trend and NIBP entries into display cells, with header and row builders that must keep the
 * same column order. A row builder fetches one entry by index, then passes its bytes through the
 * descriptors found by key in the global list, which also give the captions.
 */
#include "Viewer/recording/ListTexts.h"

#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsAppAttr.h"
#include "Viewer/framework/clsBioValue.h"
#include "Viewer/recording/clsMVSTrend.h"
#include "Viewer/recording/clsNIBPList.h"
#include "common/mdlDefine.h"
#include "common/vb/Format.h"

namespace listtext {

namespace {

const clsBioValue* Bio(const char* sKey) {
    // Null when there is no descriptor list; Caption and ValueText turn a null into an empty text.
    return gBioValueList ? gBioValueList->Item(sKey) : nullptr;
}
QString Caption(const char* sKey, bool bUnit) {
    const clsBioValue* b = Bio(sKey);
    return b ? b->ShowCaption(bUnit) : QString();
}
QString ValueText(const char* sKey, int32_t v) {
    const clsBioValue* b = Bio(sKey);
    return b ? b->ShowText(v, false, false) : QString();
}
QString CheckTime(vb::Date t) {
    return vb::FormatDate(t, gAppAttr ? gAppAttr->sDateFormat_hhmm : QStringLiteral("ddddd hh:mm"));
}

}  // namespace

QStringList MVSHeaders() {
    return {LangStr(128),          Caption("MHR", false), Caption("MSpO2", false),
            Caption("NIBP", true), Caption("RR", false),  Caption("Temp", true)};
}

QStringList MVSRow(const clsMVSTrend& trend, int32_t nIndex) {
    vb::Date t = 0;
    uint8_t hr = 255, spo2 = 255, sys = 255, dia = 255, map = 255, rr = 255, t1 = 255, t2 = 255;
    if (trend.GetData(nIndex, t, hr, spo2, sys, dia, map, rr, t1, t2) == 0) return {};
    QString sTemp = ValueText("Temp1", t1);
    // 255 is the no-value byte: a second temperature without a reading adds neither slash nor
    // text.
    if (t2 != 255) sTemp += QLatin1Char('/') + ValueText("Temp2", t2);
    // With the texts 120, 80 and 93 the cell reads 120/80(93); the separators stay when the texts
    // are empty, giving /().
    const QString sNIBP = ValueText("SYS", sys) + QLatin1Char('/') + ValueText("DIA", dia) +
                          QLatin1Char('(') + ValueText("MAP", map) + QLatin1Char(')');
    return {CheckTime(t), ValueText("MHR", hr), ValueText("MSpO2", spo2), sNIBP, ValueText("RR", rr), sTemp};
}

QStringList NIBPHeaders() {
    return {LangStr(128), Caption("SYS", true), Caption("DIA", true), Caption("MAP", true)};
}

QStringList NIBPRow(const clsNIBPList& list, int32_t nIndex) {
    vb::Date t = 0;
    uint8_t sys = 255, dia = 255, map = 255;
    if (list.GetData(nIndex, t, sys, dia, map) == 0) return {};
    return {CheckTime(t), ValueText("SYS", sys), ValueText("DIA", dia), ValueText("MAP", map)};
}

}  // namespace listtext
