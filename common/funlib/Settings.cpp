#include "common/funlib/Settings.h"

#include <QDir>
#include <QSettings>

#include "common/platform/Paths.h"
#include "common/platform/Ports.h"

namespace mdlFunLib {

namespace {

void LogStoreError(const char* source, QSettings::Status status) {
    platform::AppPort* app = platform::GetAppPort();
    if (!app || app->DebugLevel() == 0) return;
    const QString desc =
        status == QSettings::AccessError ? QStringLiteral("Access error") : QStringLiteral("Format error");
    app->LogEvent(QStringLiteral("Error"), QString::fromLatin1(source),
                  QStringLiteral("Error %1, %2").arg(static_cast<int>(status)).arg(desc));
}

}  // namespace

QString SettingsFile(const QString& sApp) {
    return platform::JoinPath(platform::ConfigFolder(), sApp + QStringLiteral(".ini"));
}

QString MyGetSetting(const QString& sApp, const QString& sSection, const QString& sKey,
                     const QString& vDefault) {
    QSettings s(SettingsFile(sApp), QSettings::IniFormat);
    s.sync();  // take up what another program wrote
    if (s.status() != QSettings::NoError) {
        LogStoreError("mdlFunLib.MyGetSetting", s.status());
        return QString();
    }
    const QString path = sSection + u'/' + sKey;
    if (!s.contains(path)) return vDefault;
    return s.value(path).toString();
}

QString MyGetSetting(const QString& sApp, const QString& sSection, const QString& sKey,
                     const char* vDefault) {
    return MyGetSetting(sApp, sSection, sKey, QString::fromUtf8(vDefault));
}

QString MyGetSetting(const QString& sApp, const QString& sSection, const QString& sKey, int64_t vDefault) {
    return MyGetSetting(sApp, sSection, sKey, QString::number(vDefault));
}

void MySaveSetting(const QString& sApp, const QString& sSection, const QString& sKey, const QString& sValue) {
    QDir().mkpath(platform::ConfigFolder());
    QSettings s(SettingsFile(sApp), QSettings::IniFormat);
    s.setValue(sSection + u'/' + sKey, sValue);
    s.sync();
    if (s.status() != QSettings::NoError) LogStoreError("mdlFunLib.MySaveSetting", s.status());
}

void MyDeleteSetting(const QString& sApp, const QString& sSection, const QString& sKey) {
    QSettings s(SettingsFile(sApp), QSettings::IniFormat);
    s.remove(sKey.isEmpty() ? sSection : sSection + u'/' + sKey);
    s.sync();
}

QStringList MySettingSections(const QString& sApp) {
    QSettings s(SettingsFile(sApp), QSettings::IniFormat);
    s.sync();
    return s.childGroups();
}

QStringList MySettingKeys(const QString& sApp, const QString& sSection) {
    QSettings s(SettingsFile(sApp), QSettings::IniFormat);
    s.sync();
    s.beginGroup(sSection);
    return s.childKeys();
}

}  // namespace mdlFunLib
