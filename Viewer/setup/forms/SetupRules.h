#pragma once
// The rules of the setup dialog that need no window: which pages it has and which class each needs,
// its two hidden keys and when the archive folder counts as changed.
#include <QString>
#include <QStringList>
#include <Qt>
#include <cstdint>
#include <vector>

namespace setupdlg {

// The pages by their frame's tag, in tab order; the user page only while login is on.
inline constexpr const char* kMonitor = "fraMain_Monitor";
inline constexpr const char* kGeneral = "fraMain_General";
inline constexpr const char* kUser = "fraMain_User";
inline constexpr const char* kSystem = "fraMain_System";
inline constexpr const char* kMatInfo = "fraMain_MatInfo";
inline constexpr const char* kService = "fraMain_Service";
[[nodiscard]] std::vector<QString> TabKeys(bool bLoginOn);
// The full dialog's six pages, whatever the class and the login.
[[nodiscard]] std::vector<QString> FullTabKeys();
// The full dialog shows the System and Service pages' contents only from class 3.
[[nodiscard]] bool FullPageShown(const QString& sTag, int32_t nClass);
// The lowest class that may change the page's settings: 3 for the System page, 2 for the others.
[[nodiscard]] int32_t PageClass(const QString& sTag);

// The hidden keys. Each needs Ctrl and Shift together (and no Alt), so typing in a field never hits
// one and no other key of the dialog is taken.
enum class HiddenKey { kNone, kServiceLevel, kMonitorLink };
[[nodiscard]] HiddenKey HiddenKeyOf(int nKey, Qt::KeyboardModifiers modifiers);

// The full dialog's Service button: the first service code gives the service level, the second
// shows the special functions; both are settings, compared in a time that does not depend on where
// an entry differs, and never logged.
enum class ServiceCode { kNone, kServiceLevel, kSpecial };
[[nodiscard]] ServiceCode ServiceCodeOf(const QString& sEntry);

// The device table's number column: the number right-aligned to three characters, so that the
// text order is the number order up to 999.
[[nodiscard]] QString DeviceNoText(int32_t nDeviceNo);
// The number proposed for a new row: 1 for an empty table, else the last row's number + 1.
[[nodiscard]] int32_t ProposedDeviceNo(const QStringList& rowTexts);

// The data source goes into the connection strings: ";" and "=" would add or change their entries.
[[nodiscard]] bool SourceAccepted(const QString& sSource);

// The archive folder is changed when the trimmed text differs from the stored folder, letter case
// included: on Linux "Archive" and "archive" are two folders. The same holds for the device-table file.
// A stored Windows-form path is shown as the place it maps to on disk; that shown text, left as it
// is, changes nothing, so the stored text stays as it was.
[[nodiscard]] bool FolderChanged(const QString& sText, const QString& sDBPath);

// The port index of the Ethernet list: 5510 + position, 10 entries.
inline constexpr int32_t kFirstListenPort = 5510;
inline constexpr int32_t kListenPortCount = 10;

}  // namespace setupdlg
