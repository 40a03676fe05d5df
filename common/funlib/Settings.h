#pragma once
// The per-user settings store: application, section, key, text value. One ini file per application
// in the settings folder, shared by all four programs. Section and key names are found without
// letter case, as in the registry the store stands in for: a value written as "appex"/"NDEBUG" is
// the one read as "AppEx"/"nDEBUG", and a write to an existing key keeps the name it has.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>

class QSettings;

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
// Writes the value, unless the store holds that text already; failures are not reported.
void MySaveSetting(const QString& sApp, const QString& sSection, const QString& sKey, const QString& sValue);

// Removes one key, or the whole section when sKey is empty.
void MyDeleteSetting(const QString& sApp, const QString& sSection, const QString& sKey = QString());
// Sections of an application and keys of a section, in stored order.
[[nodiscard]] QStringList MySettingSections(const QString& sApp);
[[nodiscard]] QStringList MySettingKeys(const QString& sApp, const QString& sSection);

// The file behind an application's settings.
[[nodiscard]] QString SettingsFile(const QString& sApp);

// One application's store opened once for many reads and writes, written back once when it is
// closed (or by Sync). Whole-store work (the .reg import and export) goes through one of these, so
// that it costs one read and one write of the file however many values it touches. The single-value
// calls above are each one short-lived SettingsStore.
class SettingsStore {
public:
    explicit SettingsStore(const QString& sApp);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // False when the file could not be read (or, after Sync, written).
    [[nodiscard]] bool Ok() const;
    // The underlying QSettings::Status, for the debug log.
    [[nodiscard]] int Status() const;
    // The stored text; nothing when the key does not exist.
    [[nodiscard]] std::optional<QString> Value(const QString& sSection, const QString& sKey);
    void Save(const QString& sSection, const QString& sKey, const QString& sValue);
    void Delete(const QString& sSection, const QString& sKey = QString());
    [[nodiscard]] QStringList Sections();
    [[nodiscard]] QStringList Keys(const QString& sSection);
    // Writes pending changes now; false when that failed.
    bool Sync();

private:
    struct Section {
        QString sName;
        std::map<QString, QString> keys;  // lower-case name -> stored name
    };
    void BuildIndex();
    [[nodiscard]] Section* FindSection(const QString& sSection);
    // The stored section/key path of a name pair, or the pair as given when nothing matches.
    [[nodiscard]] QString StoredPath(const QString& sSection, const QString& sKey);

    QString m_sFile;
    std::unique_ptr<QSettings> m_s;
    bool m_bIndexed = false;
    bool m_bFolderMade = false;
    std::map<QString, Section> m_index;  // lower-case section name -> its names
};

}  // namespace mdlFunLib
