/*
 * Fills a bed's alarm collection from a table with one row per alarm. Rows lists the alarms of
 * both temperature layouts together, and BuildAlarms walks it from top to bottom, drops the rows
 * of the other layout, adds the rest by key and initialises each from its texts and its setting.
 * The table's order is therefore the order in which alarms are added.
 */
#include "Viewer/bed/BedAlarmTable.h"

#include "Viewer/bed/clsAlarm.h"
#include "Viewer/framework/Globals.h"
#include "common/mdlDefine.h"

#include <vector>

namespace mdlBedAlarm {
namespace {

// Any rows go to every bed; Dual rows need two temperature channels, and Single rows replace them
// on a bed without.
enum class Temp { Any, Dual, Single };

struct Row {
    const char* sKey;
    bool bPhysiological;
    QString sText;  // the high text of a physiological alarm
    // Empty in the technical rows, which have one text only, held in sText.
    QString sLowText;
    // The address of the global pointer, not of the setting: the global may still be null, which
    // BuildAlarms checks. Rows may share one setting, as FHR1 and FHR2 do.
    clsAlarmSetting** setting;
    Temp temp;
};

// Built at each call: the texts follow the language in use.
std::vector<Row> Rows() {
    return {
        {"FHR1", true, LangStr(390), LangStr(391), &gAlarmSetting_FHR, Temp::Any},
        {"FHR2", true, LangStr(392), LangStr(393), &gAlarmSetting_FHR, Temp::Any},
        {"US1Cable", false, LangStr(412), QString(), &gAlarmSetting_USCable, Temp::Any},
        {"US1Quality", false, LangStr(413), QString(), &gAlarmSetting_USQuality, Temp::Any},
        {"US2Cable", false, LangStr(414), QString(), &gAlarmSetting_USCable, Temp::Any},
        {"US2Quality", false, LangStr(415), QString(), &gAlarmSetting_USQuality, Temp::Any},
        {"TOCOCable", false, LangStr(416), QString(), &gAlarmSetting_TOCOCable, Temp::Any},
        {"DECGCable", false, LangStr(417), QString(), &gAlarmSetting_DECGCable, Temp::Any},
        {"DECGLeadStatus", false, LangStr(418), QString(), &gAlarmSetting_DECGLeadStatus, Temp::Any},
        {"DECGQuality", false, LangStr(419), QString(), &gAlarmSetting_DECGQuality, Temp::Any},
        {"IUPCable", false, LangStr(420), QString(), &gAlarmSetting_IUPCable, Temp::Any},
        {"MHR", true, LangStr(394), LangStr(395), &gAlarmSetting_MHR, Temp::Any},
        {"MSpO2", true, LangStr(398), LangStr(399), &gAlarmSetting_MSpO2, Temp::Any},
        {"RR", true, LangStr(396), LangStr(397), &gAlarmSetting_RR, Temp::Any},
        {"MECGLeadStatus", false, LangStr(421), QString(), &gAlarmSetting_MECGLeadStatus, Temp::Any},
        {"SpO2Sensor", false, LangStr(422), QString(), &gAlarmSetting_SpO2Sensor, Temp::Any},
        {"Temp1", true, LangStr(408), LangStr(409), &gAlarmSetting_Temp1, Temp::Dual},
        {"Temp2", true, LangStr(410), LangStr(411), &gAlarmSetting_Temp2, Temp::Dual},
        {"Temp1Sensor", false, LangStr(423), QString(), &gAlarmSetting_TempSensor, Temp::Dual},
        {"Temp2Sensor", false, LangStr(424), QString(), &gAlarmSetting_TempSensor, Temp::Dual},
        {"Temp", true, LangStr(406), LangStr(407), &gAlarmSetting_Temp1, Temp::Single},
        {"TempSensor", false, LangStr(425), QString(), &gAlarmSetting_TempSensor, Temp::Single},
        {"SYS", true, LangStr(400), LangStr(401), &gAlarmSetting_SYS, Temp::Any},
        {"DIA", true, LangStr(402), LangStr(403), &gAlarmSetting_DIA, Temp::Any},
        {"MAP", true, LangStr(404), LangStr(405), &gAlarmSetting_MAP, Temp::Any},
        {"SOVFHR1FHR2", false, LangStr(426), QString(), &gAlarmSetting_SOV, Temp::Any},
        {"SOVFHR1MHR", false, LangStr(427), QString(), &gAlarmSetting_SOV, Temp::Any},
        {"SOVFHR2MHR", false, LangStr(428), QString(), &gAlarmSetting_SOV, Temp::Any},
    };
}

}  // namespace

// The list must come in empty, since nothing is cleared here. Of the 28 rows 22 are Any, 4 Dual
// and 2 Single, which gives 22 + 4 = 26 alarms with bDualTemp and 22 + 2 = 24 without.
void BuildAlarms(cltAlarm& list, bool bDualTemp) {
    // Without the settings loaded (a bare test) an alarm starts switched off with zero limits.
    static const clsAlarmSetting kNone;
    for (const Row& r : Rows()) {
        if ((r.temp == Temp::Dual && !bDualTemp) || (r.temp == Temp::Single && bDualTemp)) continue;
        // The key serves twice: to add the alarm to the collection and, below, to initialise it.
        // Where Add returns null, only this row is lost and the walk goes on.
        clsAlarm* a = list.Add(QString::fromLatin1(r.sKey));
        if (a == nullptr) continue;
        const clsAlarmSetting& s = *r.setting != nullptr ? **r.setting : kNone;
        // Only physiological alarms take a high and a low text; the technical ones all get the
        // same two closing arguments.
        if (r.bPhysiological)
            a->InitPhysiological(QString::fromLatin1(r.sKey), r.sText, r.sLowText, s);
        else
            a->InitTechnical(QString::fromLatin1(r.sKey), r.sText, s, 1, -1);
    }
}

}  // namespace mdlBedAlarm
