#pragma once
// The main window's toolbar as tables: its buttons in order (key, caption, picture, when shown),
// which buttons a refresh enables for the active view and the user, and the debounce of the
// Start and Download presses. Pure, so each rule is checked as a table without a window.
#include <QIcon>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

namespace toolbar {

// When a button is shown; decided once, when the toolbar is built.
enum class Shown {
    Always,
    Never,
    UnlessAutoStart,  // nAutoStart is not -1
    ClassifiedUser,   // nClassifiedUser is non-zero
    Debug,            // nDEBUG is non-zero at start-up
};

struct ButtonDef {
    const char* sKey;
    QString (*Caption)();  // the caption (a language text, or a literal); null for a separator
    const char* sPicture;  // null: no picture (separator)
    Shown shown;
    [[nodiscard]] bool Separator() const { return sPicture == nullptr; }
};

inline constexpr int kButtonCount = 22;
[[nodiscard]] const std::array<ButtonDef, kButtonCount>& Buttons();
[[nodiscard]] const ButtonDef* Find(const QString& sKey);

// The settings the visibility depends on.
struct ShowSettings {
    int32_t nAutoStart = -1;
    int32_t nClassifiedUser = 0;
    int32_t nDEBUG = 0;
};
[[nodiscard]] bool IsShown(const ButtonDef& def, const ShowSettings& s);

// What the enabled flags depend on: the active bed view (if any) and the user.
struct ViewState {
    bool bActiveView = false;
    bool bOver1 = false;     // the current user's class is at least 1
    bool bWritable = false;  // the active view's bed
    bool bArchiveEn = false;
    bool bLive = false;
};
// The button's enabled flag after a refresh; nothing for a button the refresh leaves alone.
[[nodiscard]] std::optional<bool> Enabled(const QString& sKey, const ViewState& v);

// A press at nNow is ignored when an earlier one was accepted (nLast non-zero) less than nDelay
// milliseconds before, on the 16-bit tick.
[[nodiscard]] bool Debounced(int32_t nLast, int32_t nNow, int32_t nDelay);

// The picture under its key (16 x 16, drawn for this program); a null icon for an unknown key.
[[nodiscard]] QIcon Picture(const QString& sKey);

}  // namespace toolbar
