#pragma once
// The one error reporter: a four-line block appended to err-yyyymm.log in the program folder,
// shown in the program's message box for modes 1-3, and mode 3 ends the program.
#include <QString>
#include <cstdint>

namespace mdlFunLib {

// The trapped error a caller reports, if any (number 0 and no description for a plain condition).
struct ErrInfo {
    int32_t nNumber = 0;
    QString sDescription;
};

// Mode 0 (or any other value) logs only; 1 and 2 log and show; 3 logs, shows and exits.
void LogError(const QString& sSource, const QString& sText, int nMode, const ErrInfo& err = {});

// The block as written (without the closing empty line); exposed for the message and for tests.
[[nodiscard]] QString ErrorBlock(const QString& sSource, const QString& sText, const ErrInfo& err);

// The monthly log file for the current date.
[[nodiscard]] QString ErrorLogFile();

// Last resort before the message box works: shows the block and ends the program at once,
// without the log file and without the shut-down.
[[noreturn]] void FatalError(const QString& sSource, const QString& sText, const ErrInfo& err = {});

// The program's own modal message box (styles and answers: msgbox:: below); returns 1 (OK), 6 (Yes)
// or 7 (No). Without a box
// registered (no windows yet) the prompt goes to the standard error and the safe answer comes back:
// OK for an OK box, No for a Yes/No box.
int MyMsgBox(const QString& sPrompt, int nStyle = 0, const QString& sTitle = QString());

// Held by a timer's step that must not wait for a person (the per-second work): while one is
// held, a message box asked for is not opened there, since its modal loop would hold up the step
// and every later one. An OK box is kept and shown once the outermost such step has returned,
// queued to the event loop, so the timer goes on running inside the box's loop as under any other
// dialog (without an event loop it is shown right then); MyMsgBox answers OK at once. A question
// cannot wait for its answer there: it gets the safe answer No and its text goes to the error log.
class BoxesAfterStep {
public:
    BoxesAfterStep();
    ~BoxesAfterStep();
    BoxesAfterStep(const BoxesAfterStep&) = delete;
    BoxesAfterStep& operator=(const BoxesAfterStep&) = delete;
    // A step holding one is running now.
    [[nodiscard]] static bool Held();
    // Shows at once the boxes kept so far: the program is about to end, and what they tell would
    // otherwise never be seen. After NobodyToAnswer they go to the error log instead (those that
    // are not there already), and none is shown.
    static void ShowKeptNow();
    // The system asked the program to end: a box shown at the end would hold the end, since nobody
    // is there to click it. From then on no box is shown at all (a window's close that asks first
    // would otherwise stand under its question for good): the text goes to the error log and the
    // question gets the answer of the box's Esc key (No, or OK). Tests put it back with false.
    static void NobodyToAnswer(bool bNobody = true);
    // The program is ending on the system's request: windows close without asking, unsaved dialog
    // text is dropped, running work stops as if cancelled.
    [[nodiscard]] static bool NobodyAnswers();
};

}  // namespace mdlFunLib

// The message box's styles (buttons plus icon, added) and answers, in the numbers callers and the
// box have always used.
namespace msgbox {
inline constexpr int kYesNo = 4;
inline constexpr int kCritical = 16;
inline constexpr int kQuestion = 32;
inline constexpr int kExclamation = 48;
inline constexpr int kInformation = 64;
// The Yes/No question every confirmation asks.
inline constexpr int kYesNoQuestion = kYesNo + kQuestion;
inline constexpr int kOK = 1;
inline constexpr int kYes = 6;
inline constexpr int kNo = 7;
}  // namespace msgbox
