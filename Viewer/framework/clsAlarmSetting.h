#pragma once
// The factory behaviour of one alarm source, read from one section of alarm.cfg with a built-in
// default for every missing key: on or off by default, default limits with the ranges a user may
// move them in, default level and delay with their ranges. Values are taken as they come: nothing
// forces a default into its range.
#include <QString>
#include <cstdint>

// A default with its allowed range; a triple its setting never reads stays 0, 0, 0.
class clsBaseValue {
public:
    int32_t nDef = 0;
    int32_t nMin = 0;
    int32_t nMax = 0;
};

class clsAlarmSetting {
public:
    void Init(const QString& sIniFilename, const QString& sIniSection);
    void InitEnabled(int32_t nIniDefEnable);
    void InitLower(int32_t nIniDefLower, int32_t nIniMinLower, int32_t nIniMaxLower);
    void InitUpper(int32_t nIniDefUpper, int32_t nIniMinUpper, int32_t nIniMaxUpper);
    void InitLevel(int32_t nIniDefLevel, int32_t nIniMinLevel, int32_t nIniMaxLevel);
    void InitKeep(int32_t nIniDefKeep, int32_t nIniMinKeep, int32_t nIniMaxKeep);

    int32_t nDefEnable = 0;
    clsBaseValue Lower;  // raw values of the parameter
    clsBaseValue Upper;
    clsBaseValue Level;  // 1..3, 3 the most urgent
    clsBaseValue Keep;   // seconds

    [[nodiscard]] const QString& sSection() const { return m_sSection; }

private:
    [[nodiscard]] int32_t ReadKey(const char* sKey, int32_t nDefault) const;
    void ReadTriple(clsBaseValue& v, const char* sWhat, int32_t nDef, int32_t nMin, int32_t nMax) const;

    QString m_sFile;
    QString m_sSection;
};
