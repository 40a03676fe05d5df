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
    // Takes a handle on process nPid when it runs the program file sFile (the same file, by device
    // and inode, whatever path started it) as this user; false, holding nothing, otherwise. The file
    // is checked after the handle is taken and the process found running after the check, so the id
    // cannot have passed to another process by the time anything is sent through the handle. A handle
    // held before is let go first.
    bool Adopt(qint64 nPid, const QString& sFile);
    // What names process nPid for as long as it runs and never another: its id and the moment it
    // started ("<id>:<start>"); empty when it does not run.
    [[nodiscard]] static QString Identity(qint64 nPid);
    // Takes a handle on the process that Identity named, when it still runs as this user; false,
    // holding nothing, otherwise (ended, or its id taken by another process since).
    bool AdoptIdentity(const QString& sIdentity);
    // Whether the program held keeps its settings in the same folder as this one (its settings
    // folder as the environment it was started with names it); false when that cannot be read.
    [[nodiscard]] bool SharesConfigFolder() const;
    // The process id it started with; 0 for none.
    [[nodiscard]] qint64 Pid() const { return m_nPid; }
    // Whether the started program still runs.
    [[nodiscard]] bool Running() const;
    // Sends it the system's end request; false when it had ended or was never started.
    bool RequestEnd();
    // Kills it, for one that did not carry out the end request; false when it had ended.
    bool Kill();
    // Waits (blocking, without the event loop) until it has ended, at most ms; true when it has.
    bool WaitEnded(int ms) const;
    // Lets the handle go without touching the program.
    void Release();

private:
    int m_fd = -1;
    qint64 m_nPid = 0;
};

}  // namespace platform
