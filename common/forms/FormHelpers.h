#pragma once
// Helpers every form of the viewer and the gateway uses: the configured font, searching combo
// boxes, list boxes and list views, Enter as Tab, twips and the part of the screen dialogs centre on,
// and the help key.
#include <QRect>
#include <QString>
#include <QVariant>
#include <functional>

class QComboBox;
class QObject;
class QLineEdit;
class QListWidget;
class QTreeWidget;
class QWidget;

namespace mdlFunLib {

// Form sizes are designed in twips, 15 to a pixel.
inline constexpr int kTwipsPerPixel = 15;
[[nodiscard]] constexpr int TwipsToPixels(int nTwips) {
    return nTwips / kTwipsPerPixel;
}
[[nodiscard]] constexpr int PixelsToTwips(int nPixels) {
    return nPixels * kTwipsPerPixel;
}
// A control's place and size given in twips, in pixels.
[[nodiscard]] inline QRect TwipsRect(int left, int top, int width, int height) {
    return {TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height)};
}

// The width in twips of the part of the screen dialogs centre on: the setting GUIAttr/ScreenWidth
// (the display settings write the whole width, or half of it on a screen split in two), the
// primary screen's width when the setting is missing or not a positive number.
[[nodiscard]] int ScreenWidthTwips();
[[nodiscard]] int ScreenHeightTwips();

// Font name conFontName and size conFontSize on the form and on every widget in it (bold and italic
// stay as they are), and the input limit conMaxStrLen on every text box, one-line or multi-line. nCharset is
// the character set of the chosen language; Qt draws every script from Unicode with font fallback, so there
// is nothing to select with it and it is accepted only so callers can pass what they hold.
void SetFormFont(QWidget* frm, int nCharset = 0);

// A text box the user reads but does not type into (a folder or file chosen with a browse button):
// read-only on the grey of a button face. The style paints a box's base colour, not its background
// role, so the base colour is what is set.
void SetReadOnlyBox(QLineEdit* box);

// 0-based index of the first entry whose item data (bByItemData, Qt::UserRole) or text equals
// vValue; -1 when none. Numbers compare by value, texts exactly (letter case included).
[[nodiscard]] int FindComboItem(const QVariant& vValue, const QComboBox* cbo, bool bByItemData);
[[nodiscard]] int FindComboItem(const QVariant& vValue, const QListWidget* lst, bool bByItemData);

// List views are QTreeWidgets in report style: 1-based index of the first top-level item whose
// text (column 0) equals vValue; -1 when none.
[[nodiscard]] int FindListItem(const QVariant& vValue, const QTreeWidget* lsv);

// When nKey is Enter (Qt::Key_Return, Qt::Key_Enter or 13) and the object name of the form's
// focused box begins with "cbo" or "txt" (letter case counts), sends it one Tab keystroke and
// returns true; otherwise does nothing and returns false.
bool EnterToTab(QWidget* frm, int nKey);

// F1 in the dialogs opens the help; the application object registers how at start-up.
void SetHelpHandler(std::function<void()> handler);
void ShowFormHelp();

// Closes every modal window but keep, the top one first, then runs then. A box's loop returns only
// after every box opened inside it has, so a single close leaves the ones below standing; a window
// that refuses to close now (a download in its hand-over) is asked again a little later, not in a
// loop that would hold the processor. One that still stands after kForceAfter such rounds is shut
// without its own close (a dialog's loop ends with Rejected, another window is hidden): the end
// the system asked for must not wait on a window that asks, refuses, or has no way to close. Nothing
// more runs once context is gone.
void CloseModalWindows(QObject* context, const QWidget* keep, std::function<void()> then);

}  // namespace mdlFunLib
