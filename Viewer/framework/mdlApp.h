#pragma once
// Small helpers that know the viewer's own objects and texts: the system-menu switch of a window,
// the count of open bed views, the tag of a data source, a patient's age, the check for forbidden
// characters in names, decoders of fields in monitor and trace-file buffers, the ECG lead names and
// the alarm texts.
#include <QString>
#include <Qt>
#include <cstdint>

#include "common/vb/Bytes.h"
#include "common/vb/Date.h"

namespace mdlApp {

// Kinds of data source (a bed's nDataType bits).
inline constexpr int32_t kDataLive = 1;
inline constexpr int32_t kDataArchive = 2;
inline constexpr int32_t kDataFile = 4;
// Every kind, as a mask for CountViews.
inline constexpr int32_t kDataAll = kDataLive | kDataArchive | kDataFile;

// The window flags with the system menu (and its close, minimise and maximise buttons) shown or removed.
[[nodiscard]] Qt::WindowFlags SysMenuFlags(Qt::WindowFlags flags, bool bShow);
// Adds or removes the system menu and its buttons of a window (any widget; null does nothing).
// A visible window is shown again after the change, as changing its flags hides it.
template <typename Window>
void SetSysMenu(Window* hWnd, bool bShow) {
    if (!hWnd) return;
    const Qt::WindowFlags now = hWnd->windowFlags();
    const Qt::WindowFlags next = SysMenuFlags(now, bShow);
    if (next == now) return;
    const bool bVisible = hWnd->isVisible();
    hWnd->setWindowFlags(next);
    if (bVisible) hWnd->show();
}

// Visible bed views whose bed's nDataType shares a bit with nTypeMask (kDataLive, kDataAll, ...).
[[nodiscard]] int32_t CountViews(int32_t nTypeMask);

// "Dev" for 1, "Rec" for 2, "Fil" for any other kind.
[[nodiscard]] QString DataSourceTag(int32_t nDataType);

// Whole years from tBirthday to tNow: one less while tNow's month and day lie before the birthday's.
[[nodiscard]] int32_t GetAge(vb::Date tNow, vb::Date tBirthday);

// True when sText may be used: empty, or without any character of conDisabledChar. Otherwise shows
// text 285 and the forbidden characters in a critical box and returns false.
[[nodiscard]] bool CheckDisabledChar(const QString& sText);

// A UTF-16 text field stored high byte first, nLen bytes from nStart; stops at the code 0; with
// bFilter the characters of conDisabledChar are dropped. A field beyond the buffer logs
// "Buf Overflow." and gives the empty text.
[[nodiscard]] QString ByteToUnicodeStr(vb::ByteSpan buf, int32_t nLen, int32_t nStart, bool bFilter);
// An 8-byte date field at n (second, minute, hour, day, month, 16-bit year from n + 1); the null
// date when out of the buffer, invalid, or not strictly between 1950 and 2100.
[[nodiscard]] vb::Date ByteToDate(vb::ByteSpan buf, int32_t n);
// A signed 32-bit little-endian number at n; 0 when out of the buffer.
[[nodiscard]] int32_t ByteToLong(vb::ByteSpan buf, int32_t n);

// The gateway's program file in the program folder, and the name its instance lock goes by.
inline constexpr const char* kPoolFile = "vade.vuz";
inline constexpr const char* kPoolProgram = "vade";
// Starts the gateway from the program folder without waiting for it; false (logged under
// "mdlApp.StartPool") when it could not be started.
bool StartPool();
// Asks the running gateway named by Vido/hWnd (its process id) to close and writes "0" there. The
// request goes only to the process that is the gateway now; nothing is done while the value is 0.
void ClosePool();

[[nodiscard]] QString ECGLeadName(int32_t n);
[[nodiscard]] QString AlarmLevelText(int32_t nLevel);
[[nodiscard]] QString AlarmStyleText(int32_t nStyle);

}  // namespace mdlApp
