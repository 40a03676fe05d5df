#pragma once
// The default configuration files: the whole settings store saved to a file and loaded back, and
// the factory configuration ManufacturerDefault.reg of the program folder applied when the
// installed version is new to this user.
#include <QString>

class clsConfig {
public:
    // Applies the factory file when AppEx/sVersion differs from conVersion. The import finishes
    // before the constructor returns, so every setting read afterwards sees it, and sVersion is set
    // to conVersion once the file has been applied: the next start leaves the user's settings alone.
    clsConfig();

    // Saves every section and key of the application to sFile. False when the file cannot be written.
    bool SaveAsUserDefault(const QString& sFile);
    // Merges sFile into the settings store. False when it cannot be read as a settings file.
    bool LoadUserDefault(const QString& sFile);
    // Merges the factory file into the settings store.
    bool LoadManufacturerDefault();

    [[nodiscard]] QString FactoryFile() const { return m_sFactoryFile; }

private:
    QString m_sFactoryFile;
};
