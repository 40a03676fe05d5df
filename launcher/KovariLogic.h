#pragma once
// The installation launcher's decisions, without a window: the system language's name, the language
// list of the medium, the entry offered first, the launcher's own font settings, and the start of a
// setup program from one of the medium's three folders.
#include <QByteArray>
#include <QFont>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace kovari {

// --- the system language ---

// The name the viewer's language files use for a full language identifier (language and
// sub-language, 1031 German of Germany); "Other" for every identifier not in the list.
[[nodiscard]] QString GetLangNameByID(int32_t nLangID);
// The full language identifier of a locale's language and country; 0 when it has none.
[[nodiscard]] int32_t LangIDOfLocale(const QLocale& locale);
// The identifier of the system's language (the locale the user runs under).
[[nodiscard]] int32_t SystemLangID();

// --- the medium's language list ---

// The most of the list file that is read: a list of language names is a few hundred bytes.
inline constexpr qsizetype kMaxLangFileBytes = 64 * 1024;
// The entries of a language list: one name per line, each line taken whole (no trimming); lines
// end in CR LF, LF or CR; empty lines name no language and are left out. A leading UTF-8 mark makes
// the text UTF-8, else it is in the ANSI code page.
[[nodiscard]] QStringList ParseLangList(const QByteArray& bytes);
// The file's entries (at most its first kMaxLangFileBytes); empty when it cannot be read.
[[nodiscard]] QStringList ReadLangList(const QString& sFile);
// The entries in the list's alphabetical order (letter case ignored, ties by their exact text).
[[nodiscard]] QStringList SortLangList(QStringList entries);
// The entry offered first in a sorted list: the system language's name (exact text), else the first
// "English(US)", else the first entry; -1 for an empty list.
[[nodiscard]] int PickEntry(const QStringList& sorted, const QString& sSystemLang);

// --- the launcher's font ("Common" / "GUIAttr") ---

struct FontSettings {
    QString sName;                // empty: every font stays as designed
    std::optional<int> nCharSet;  // a stored value that is not a whole number keeps the design's
    std::optional<int> nSize;     // points, 1..kMaxFontSize
    std::optional<bool> bBold;
};
inline constexpr int kMaxFontSize = 72;
// The four stored texts as the launcher takes them.
[[nodiscard]] FontSettings ParseFontSettings(const QString& sName, const QString& sCharSet,
                                             const QString& sSize, const QString& sBold);
// The same read from the settings store, with the defaults "Times New Roman", 0, 12 and True.
[[nodiscard]] FontSettings ReadFontSettings();
// A font with the settings applied over it (name, size, bold; a character set has no meaning for
// Qt's fonts, which hold every script).
[[nodiscard]] QFont ApplyFontSettings(QFont font, const FontSettings& s);

// --- the setup buttons ---

struct SetupButton {
    const char* sCaption;
    const char* sFolder;  // below the medium's base folder
    bool bAskLanguage;    // when the folder holds the language list
};
inline constexpr std::array<SetupButton, 3> kSetupButtons{{
    {"Calvora", "Calvora", true},
    {"PDFCreator (Optional)", "PDF", false},
    {"USB -> COM (Optional)", "USB-COM", false},
}};
inline constexpr const char* kLangFileName = "Lang.txt";
// The setup folder of a button; empty for a number outside 0..2.
[[nodiscard]] QString SetupFolder(const QString& sBaseFolder, int nIndex);
// The setup program of a folder: the executable file "setup", else "setup.sh"; empty when neither.
[[nodiscard]] QString FindSetupProgram(const QString& sFolder);
// Starts a program with no arguments and no shell in sFolder, without waiting; its process id in
// *pPid. False when it could not be started.
bool StartSetup(const QString& sProgram, const QString& sFolder, qint64* pPid = nullptr);

// What a press of a setup button did.
enum class Outcome { Started, Cancelled, NoProgram, NotStarted, NoButton };

// The launcher's buttons over the medium under sBaseFolder. The language dialog and the start of a
// program are ports, so that the steps run without a window and without starting anything.
class Launcher {
public:
    struct Ports {
        // Shows the language dialog over the list file; true when it closed with OK.
        std::function<bool(const QString& sLangFile)> askLanguage;
        // Starts the program in its folder; true when it was started.
        std::function<bool(const QString& sProgram, const QString& sFolder)> start;
    };
    Launcher(QString sBaseFolder, Ports ports);

    // A press of cmdSetup(nIndex): the language first (the viewer's setup, when the medium lists
    // languages), then the folder's setup program, not waited for. Nothing is reported to the user.
    Outcome cmdSetup_Click(int nIndex);

    [[nodiscard]] const QString& BaseFolder() const { return sBaseFolder; }
    Ports ports;

private:
    QString sBaseFolder;
};

}  // namespace kovari
