#pragma once
// The rules of the setup dialog that need no window: which pages it has and which class each needs,
// its two hidden keys and when the archive folder counts as changed.
#include <QString>
#include <Qt>
#include <cstdint>
#include <vector>

namespace setupdlg {

// The pages by their frame's tag, in tab order; the user page only while login is on.
inline constexpr const char* kMonitor = "fraMain_Monitor";
inline constexpr const char* kGeneral = "fraMain_General";
inline constexpr const char* kUser = "fraMain_User";
inline constexpr const char* kSystem = "fraMain_System";
[[nodiscard]] std::vector<QString> TabKeys(bool bLoginOn);
// The lowest class that may change the page's settings: 3 for the System page, 2 for the others.
[[nodiscard]] int32_t PageClass(const QString& sTag);

// The hidden keys. Each needs Ctrl and Shift together (and no Alt), so typing in a field never hits
// one and no other key of the dialog is taken.
enum class HiddenKey { kNone, kServiceLevel, kMonitorLink };
[[nodiscard]] HiddenKey HiddenKeyOf(int nKey, Qt::KeyboardModifiers modifiers);

// The archive folder is changed when the trimmed text differs from the stored folder, letter case
// included: on Linux "Archive" and "archive" are two folders.
[[nodiscard]] bool FolderChanged(const QString& sText, const QString& sDBPath);

// The port index of the Ethernet list: 5510 + position, 10 entries.
inline constexpr int32_t kFirstListenPort = 5510;
inline constexpr int32_t kListenPortCount = 10;

}  // namespace setupdlg
