/*
 * Fills one alarm setting from an ini section. Init stores the file and section names that ReadKey
 * uses, so it has to come before the other Init calls; each of those then reads only its own
 * values, and a triple goes through ReadTriple.
 */
#include "Viewer/framework/clsAlarmSetting.h"

#include "common/funlib/Ini.h"
#include "common/vb/Convert.h"

void clsAlarmSetting::Init(const QString& sIniFilename, const QString& sIniSection) {
    m_sFile = sIniFilename;
    m_sSection = sIniSection;
}

// The default travels as text and comes back through the same number conversion as a stored value.
int32_t clsAlarmSetting::ReadKey(const char* sKey, int32_t nDefault) const {
    return vb::ValLong(
        mdlFunLib::ReadIni(m_sFile, m_sSection, QString::fromLatin1(sKey), QString::number(nDefault)));
}

// Key names are a prefix plus sWhat: "Lower" reads nDefLower, nMinLower and nMaxLower, each with
// its own default.
void clsAlarmSetting::ReadTriple(clsBaseValue& v, const char* sWhat, int32_t nDef, int32_t nMin,
                                 int32_t nMax) const {
    v.nDef = ReadKey(QByteArray("nDef").append(sWhat).constData(), nDef);
    v.nMin = ReadKey(QByteArray("nMin").append(sWhat).constData(), nMin);
    v.nMax = ReadKey(QByteArray("nMax").append(sWhat).constData(), nMax);
}

void clsAlarmSetting::InitEnabled(int32_t nIniDefEnable) {
    nDefEnable = ReadKey("nDefEnable", nIniDefEnable);
}

void clsAlarmSetting::InitLower(int32_t nIniDefLower, int32_t nIniMinLower, int32_t nIniMaxLower) {
    ReadTriple(Lower, "Lower", nIniDefLower, nIniMinLower, nIniMaxLower);
}

void clsAlarmSetting::InitUpper(int32_t nIniDefUpper, int32_t nIniMinUpper, int32_t nIniMaxUpper) {
    ReadTriple(Upper, "Upper", nIniDefUpper, nIniMinUpper, nIniMaxUpper);
}

void clsAlarmSetting::InitLevel(int32_t nIniDefLevel, int32_t nIniMinLevel, int32_t nIniMaxLevel) {
    ReadTriple(Level, "Level", nIniDefLevel, nIniMinLevel, nIniMaxLevel);
}

void clsAlarmSetting::InitKeep(int32_t nIniDefKeep, int32_t nIniMinKeep, int32_t nIniMaxKeep) {
    ReadTriple(Keep, "Keep", nIniDefKeep, nIniMinKeep, nIniMaxKeep);
}
