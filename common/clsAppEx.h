#pragma once
// The application object: one instance (gAppEx), created and initialised first by the viewer and
// by Vido. It keeps one instance of the program running, holds the program's identity, the debug
// switch and debug event log, the help, the AppEx settings, the language list and string table, the
// OEM branding, and the final exit with the optional power-off or restart of the machine.
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "common/platform/Ports.h"
#include "common/vb/Date.h"

namespace platform {
class InstanceLock;
}

class clsAppEx final : public platform::AppPort {
public:
    clsAppEx();
    ~clsAppEx() override;
    clsAppEx(const clsAppEx&) = delete;
    clsAppEx& operator=(const clsAppEx&) = delete;

    // Settings, language list and table, then the single-instance check: with another instance
    // running and bReEnterEn false the program ends (text 52 first when bShowMsg). Returns false
    // only where ending the program returned (under a test's power port).
    bool Init(bool bReEnterEn, bool bShowMsg);

    // --- language and branding ---
    void LoadOEMInfo();
    void Language_Init();
    // sNames gets the first nCount listed languages, nCount the smaller of the list's length and
    // the places in sNames.
    void GetLangBuf(std::vector<QString>& sNames, int32_t& nCount) const;
    [[nodiscard]] static int32_t GetLangIDByName(const QString& sName);
    [[nodiscard]] static QString GetLangNameByID(int32_t nID);
    // "English(US), 0x409": the default language's name and id.
    [[nodiscard]] static QString GetDefaultLang();
    // The default language's id (0 when it has none in the table of languages).
    [[nodiscard]] static int32_t DefaultLangID();
    [[nodiscard]] static int32_t CharsetOfLang(int32_t nID);
    // The stored setting AppEx/nLanguage (0 = follow the system).
    [[nodiscard]] int32_t Language() const { return m_nLanguage; }
    // Stores the setting and settles nLangID and sLangName; the table and branding stay until the
    // next start.
    void SetLanguage(int32_t nValue);
    void LoadAllStr();

    // --- exit, logs, help ---
    void Over() override;
    void LogEvent(const QString& sType, const QString& sSource, const QString& sMsg) override;
    [[nodiscard]] int DebugLevel() const override { return nDEBUG; }
    void ShowHelp();

    void LoadAttr();
    void DefaultAttr();
    void SaveAttr();

    [[nodiscard]] QString HelpFile() const { return m_sHelpFile; }
    [[nodiscard]] QString EventLogFile() const { return m_sEventLog; }
    [[nodiscard]] QString VersionText() const { return m_sVersion; }
    [[nodiscard]] const std::vector<QString>& LangList() const { return m_langList; }

    // --- members the other parts read (and some write) ---
    int32_t nLangID = 1033;
    QString sLangName = QStringLiteral("English(US)");
    int32_t nLangCount = 0;
    int32_t nChartset = 0;
    QString sOSVer;
    QString sComputerName;
    QString PrjName;
    QString sOrganize;
    QString sCompanyName, sCopyright, sProductName, sLogoFile, sWarning, sWWW, sEmail;
    int32_t nForeColor = 0;
    int32_t nBackColor = 0xFFFFFF;
    int32_t nRunMode = 0;
    int32_t nDEBUG = 0;
    vb::Date tFirstRun = vb::kNullDate;
    vb::Date tStart = vb::kNullDate;
    vb::Date tRunTime = vb::kNullDate;
    bool bEnsureExit = false;
    int32_t nShutDownEnd = 0;
    bool bReboot = false;

private:
    void VersionCheck();
    void CloseHelp();
    void EndProgram(int nExitCode);

    int32_t m_nLanguage = 0;
    std::vector<QString> m_langList;
    QString m_sOEMFile;
    QString m_sHelpFile;
    QString m_sEventLog;
    QString m_sVersion;
    int32_t m_nLastHelpTick = 0;
    std::unique_ptr<platform::InstanceLock> m_lock;
    platform::AppPort* m_previousPort = nullptr;  // given back when this object goes (tests)
};
