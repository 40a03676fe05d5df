#pragma once
// Where things are: the program folder (the executable's folder, or $CALVORA_PROGRAM_DIR), the
// settings folder ($CALVORA_CONFIG_DIR) and the data root ($CALVORA_DATA_DIR) under which the
// Windows-style default folders of the settings ("d:\fmfiles") are placed.
#include <QString>

namespace platform {

[[nodiscard]] QString ProgramFolder();
// Overrides the program folder (tests, probes); an empty text goes back to the default.
void SetProgramFolder(const QString& dir);

// The executable's name without folder and extension ("Calvora", "vade").
[[nodiscard]] QString ExeName();
void SetExeName(const QString& name);

[[nodiscard]] QString ConfigFolder();
[[nodiscard]] QString DataRoot();

// "d:\fmfiles" or "C:\fmDown" -> <data root>/fmfiles; a path without a drive is only given "/".
// Letter case is kept.
[[nodiscard]] QString MapWindowsPath(const QString& path);

// What a setting holding the folder sStored keeps after a dialog that showed it mapped
// (MapWindowsPath) and ends with sShown: its own text while the folder is the one it names (the
// Windows text stays), else sShown.
[[nodiscard]] QString FolderSettingText(const QString& sStored, const QString& sShown);

// Joins a folder and a name with one "/".
[[nodiscard]] QString JoinPath(const QString& dir, const QString& name);

}  // namespace platform
