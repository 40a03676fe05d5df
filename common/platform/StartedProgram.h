#pragma once
// A program this one started and must end again (the gateway, Tessaro), held by a handle on its
// process rather than by its id: the id names another process once the program has ended, the
// handle never does. Through it the program gets the system's end request, which it carries out
// the orderly way at any moment, when its window cannot be found or asked (still starting, its
// settings unreadable, no runtime folder for its window).
#include <QString>
#include <QStringList>

namespace platform {

class StartedProgram {
public:
    StartedProgram() = default;
    // Closes the handle only: the program runs on.
    ~StartedProgram();
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;
    StartedProgram(StartedProgram&& other) noexcept;
    StartedProgram& operator=(StartedProgram&& other) noexcept;

    // Starts sFile with the arguments in sFolder (no shell), not waited for; false when it could
    // not be started. A handle held before is let go first.
    bool Start(const QString& sFile, const QStringList& args, const QString& sFolder);
    // The process id it started with; 0 for none.
    [[nodiscard]] qint64 Pid() const { return m_nPid; }
    // Whether the started program still runs.
    [[nodiscard]] bool Running() const;
    // Sends it the system's end request; false when it had ended or was never started.
    bool RequestEnd();
    // Waits (blocking, without the event loop) until it has ended, at most ms; true when it has.
    bool WaitEnded(int ms) const;
    // Lets the handle go without touching the program.
    void Release();

private:
    int m_fd = -1;
    qint64 m_nPid = 0;
};

}  // namespace platform
