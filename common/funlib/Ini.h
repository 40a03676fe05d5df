#pragma once
// Read-only configuration files in the private-profile format ([section], key=value): sections and
// keys compared without letter case, the first match wins, values trimmed (one pair of enclosing
// quotes removed) and cut to 255 characters, text in the ANSI code page.
#include <QString>

namespace mdlFunLib {

// The value, or sDefault when the file, the section or the key is missing or the value is empty.
[[nodiscard]] QString ReadIni(const QString& sFile, const QString& sSection, const QString& sKey,
                              const QString& sDefault);
// Writes the value unchanged, creating the file, section and key as needed (not the folder). The
// file is replaced whole (WholeFile), with nMode when it is given, else with the mode it had.
bool WriteIni(const QString& sFile, const QString& sSection, const QString& sKey, const QString& sValue,
              int nMode = -1);

}  // namespace mdlFunLib
