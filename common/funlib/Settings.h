#pragma once
// The per-user settings store: application, section, key, text value. One ini file per application
// in the settings folder, shared by all four programs.
#include <QString>
#include <QStringList>
#include <cstdint>

namespace mdlFunLib {

// The stored text; the default as text when the key does not exist; empty when the store cannot be read.
[[nodiscard]] QString MyGetSetting(const QString& sApp, const QString& sSection, const QString& sKey,
                                   const QString& vDefault);
[[nodiscard]] QString MyGetSetting(const QString& sApp, const QString& sSection, const QString& sKey,
                                   const char* vDefault);
[[nodiscard]] QString MyGetSetting(const QString& sApp, const QString& sSection, const QString& sKey,
                                   int64_t vDefault);
[[nodiscard]] inline QString MyGetSetting(const QString& sApp, const QString& sSection, const QString& sKey,
                                          int vDefault) {
    return MyGetSetting(sApp, sSection, sKey, static_cast<int64_t>(vDefault));
}
// Writes the value; failures are not reported.
void MySaveSetting(const QString& sApp, const QString& sSection, const QString& sKey, const QString& sValue);

// Removes one key, or the whole section when sKey is empty.
void MyDeleteSetting(const QString& sApp, const QString& sSection, const QString& sKey = QString());
// Sections of an application and keys of a section, in stored order.
[[nodiscard]] QStringList MySettingSections(const QString& sApp);
[[nodiscard]] QStringList MySettingKeys(const QString& sApp, const QString& sSection);

// The file behind an application's settings.
[[nodiscard]] QString SettingsFile(const QString& sApp);

}  // namespace mdlFunLib
