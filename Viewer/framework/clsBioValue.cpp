/*
 * Describes each measured value by name, raw range, text format, unit and no-value number, and
 * converts between raw and shown numbers. The cltBioValue constructor fills the collection from
 * one table, adding each entry under its key and then calling Init on it. Range checks work on raw
 * numbers; SetFun adds a linear conversion for display.
 */
#include "Viewer/framework/clsBioValue.h"

#include <algorithm>

#include "common/mdlDefine.h"
#include "common/vb/Convert.h"
#include "common/vb/Format.h"

// Switches off a conversion set earlier, so SetFun has to come after Init.
void clsBioValue::Init(const QString& sNewName, int32_t nNewMin, int32_t nNewMax, const QString& sNewFormat,
                       const QString& sNewUnit, int32_t nNewNull) {
    m_sName = sNewName;
    nMin = nNewMin;
    nMax = nNewMax;
    sFormat = sNewFormat;
    sUnit = sNewUnit;
    nNull = nNewNull;
    m_bFun = false;
}

// Replaces format and unit but leaves nMin, nMax and nNull in raw numbers.
void clsBioValue::SetFun(float fNewA, float fNewB, const QString& sNewFormat, const QString& sNewUnit) {
    m_fA = fNewA;
    m_fB = fNewB;
    m_bFun = true;
    sFormat = sNewFormat;
    sUnit = sNewUnit;
}

int32_t clsBioValue::FixValue(int32_t nValue) const {
    return nValue >= nMin && nValue <= nMax ? nValue : nNull;
}

float clsBioValue::ShowValue(int32_t nValue) const {
    // With a factor of 0.1 and an offset of 0, raw 365 is shown as 36.5, and GetOriginalValue
    // turns 36.5 back into 365.
    return m_bFun ? m_fA * static_cast<float>(nValue) + m_fB : static_cast<float>(nValue);
}

QString clsBioValue::ShowText(int32_t nValue, bool bShowName, bool bShowUnit) const {
    QString s = bShowName ? m_sName + QStringLiteral(" : ") : QString();
    // The raw number is tested before conversion, so the no-value number 255 shows as dashes, with
    // the unit still added if asked for.
    if (nValue < nMin || nValue > nMax) {
        s += QStringLiteral("- - -");
    } else {
        s += vb::FormatNumber(static_cast<double>(ShowValue(nValue)), sFormat);
    }
    if (bShowUnit) s += u' ' + sUnit;
    return s;
}

QString clsBioValue::ShowCaption(int32_t bShowUnit) const {
    // Only -1 counts as true here; 1 gives the bare name.
    return bShowUnit == -1 ? m_sName + u'(' + sUnit + u')' : m_sName;
}

int32_t clsBioValue::GetOriginalValue(double vShowNum) const {
    const double v = m_bFun ? (vShowNum - static_cast<double>(m_fB)) / static_cast<double>(m_fA) : vShowNum;
    return vb::CLng(v);
}

cltBioValue::cltBioValue() {
    struct Row {
        const char* key;
        QString name;
        int32_t min;
        int32_t max;
        const char* format;
        QString unit;
    };
    const QString bpm = QStringLiteral("bpm"), pct = QStringLiteral("%"), mmHg = QStringLiteral("mmHg");
    const QString celsius = LangStr(545);
    // The names are looked up once, here, so existing entries keep their texts if the language
    // changes later.
    const Row rows[] = {
        {"FHR1", LangStr(360), conMinFHR, conMaxFHR, "#0", bpm},
        {"FHR2", LangStr(361), conMinFHR, conMaxFHR, "#0", bpm},
        {"UA", LangStr(362), conMinUA, conMaxUA, "#0", pct},
        {"AFM", LangStr(376), conMinAFM, conMaxAFM, "#0", pct},
        {"MHR", LangStr(363), conMinHR, conMaxHR, "#0", bpm},
        {"MSpO2", LangStr(364), conMinSpO2, conMaxSpO2, "#0", pct},
        {"NIBP", LangStr(365), conMinSYS, conMaxSYS, "#0", mmHg},
        {"SYS", LangStr(366), conMinSYS, conMaxSYS, "#0", mmHg},
        {"DIA", LangStr(367), conMinDIA, conMaxDIA, "#0", mmHg},
        {"MAP", LangStr(368), conMinMAP, conMaxMAP, "#0", mmHg},
        {"RR", LangStr(369), conMinRR, conMaxRR, "#0", QStringLiteral("rpm")},
        {"Temp", LangStr(372), conMinTemp, conMaxTemp, "0.0", celsius},
        {"Temp1", LangStr(370), conMinTemp, conMaxTemp, "0.0", celsius},
        {"Temp2", LangStr(371), conMinTemp, conMaxTemp, "0.0", celsius},
    };
    // 255 is the no-value byte of every channel: a maximum of 255 or more in const.cfg must not turn
    // it into a measured value.
    for (const Row& r : rows)
        Add(QString::fromLatin1(r.key))
            ->Init(r.name, r.min, std::min(r.max, 254), QString::fromLatin1(r.format), r.unit, 255);
}

// Ownership of the new entry passes to the collection; the returned pointer lets the caller run
// Init.
clsBioValue* cltBioValue::Add(const QString& sKey) {
    return m_col.Add(std::make_unique<clsBioValue>(), sKey);
}
