#pragma once
// The settings store saved to and loaded from a file in the registry editor's .reg text format, so
// that factory and user default files written on either system can be exchanged. Only the keys of
// the one application are read or written: HKEY_CURRENT_USER\Software\VB and VBA Program
// Settings\<application>\<section>, text values. Nothing else in a file is applied.
#include <QString>

namespace mdlFunLib {

// The full key of an application's settings in a .reg file.
[[nodiscard]] QString RegKeyOfApp(const QString& sApp);

struct RegFileResult {
    bool bOK = false;  // the file was written, or read as a .reg file
    int nValues = 0;   // values written to the file or to the store
    int nSkipped = 0;  // lines of the file that were not applied (other keys, other value kinds, faults)
};

// Writes every section and key of the application (UTF-16LE with byte-order mark, as the registry
// editor writes). A value holding a line break or NUL goes out in the hexadecimal text form, so that
// it comes back unchanged.
RegFileResult ExportRegFile(const QString& sFile, const QString& sApp);

// Merges the file into the store: text values are written, "-" values and [-key] lines remove keys
// and sections; 32-bit number values are stored as their decimal text. Accepts UTF-16 with byte-order
// mark, UTF-8 with byte-order mark, and the older ANSI "REGEDIT4" files.
RegFileResult ImportRegFile(const QString& sFile, const QString& sApp);

}  // namespace mdlFunLib
