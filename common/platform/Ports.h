#pragma once
// Calls the common code makes into the program above it: the program's own message box (built by
// the forms tier) and the application object's debug log and exit. The program registers its
// implementations at start-up; tests register fakes. Without one, the calls fall back quietly.
#include <QString>

namespace platform {

class MsgBoxPort {
public:
    virtual ~MsgBoxPort() = default;
    // Shows the box modally; returns 1 (OK), 6 (Yes) or 7 (No).
    virtual int MsgBoxEx(const QString& sPrompt, int nStyle, const QString& sTitle) = 0;
    // The platform's standard box with the critical icon and an OK button, for failures that come
    // before the language table the program's own box takes its captions from. Returns when the
    // user has closed it. Without windows the prompt goes to the standard error.
    virtual void StandardBox(const QString& sPrompt, const QString& sTitle);
};

class AppPort {
public:
    virtual ~AppPort() = default;
    // The debug switch AppEx/nDEBUG as last read.
    [[nodiscard]] virtual int DebugLevel() const = 0;
    // Appends one line to the debug event log.
    virtual void LogEvent(const QString& sType, const QString& sSource, const QString& sMessage) = 0;
    // The program's final exit; does not return in the program (a fake may).
    virtual void Over() = 0;
};

void SetMsgBoxPort(MsgBoxPort* port);
[[nodiscard]] MsgBoxPort* GetMsgBoxPort();
void SetAppPort(AppPort* port);
[[nodiscard]] AppPort* GetAppPort();
// The debug switch is on (an application object is registered and its level is not 0).
[[nodiscard]] bool Debugging();

}  // namespace platform
