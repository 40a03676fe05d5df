#pragma once
// The operating system's request that the program end: SIGTERM when the machine shuts down or the
// session ends, SIGHUP when its terminal goes, SIGINT for Ctrl+C. Left to their defaults these
// kill the process at once, which drops the seconds recorded since the last save and leaves the
// gateway running; turned into a Qt signal on the event loop, the program ends the orderly way.
#include <QObject>

class QSocketNotifier;

namespace platform {

// Holds the end requests back from the very start of the program (called first in main, before
// any thread exists, so every thread inherits it): a request that comes before the program can
// take it waits, and the TerminationRequests made later receives it.
void HoldEndRequests();

class TerminationRequests : public QObject {
    Q_OBJECT
public:
    // Takes over SIGTERM, SIGHUP and SIGINT for as long as it lives (one instance at a time; a
    // second one takes nothing over and never signals), and lets through what HoldEndRequests held
    // back in this thread.
    explicit TerminationRequests(QObject* parent = nullptr);
    ~TerminationRequests() override;

    [[nodiscard]] bool IsInstalled() const { return m_bInstalled; }

signals:
    // Emitted on the event loop, once per signal received, with the signal's number.
    void requested(int nSignal);

private:
    void Drain();

    bool m_bInstalled = false;
    QSocketNotifier* m_notifier = nullptr;
};

}  // namespace platform
