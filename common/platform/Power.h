#pragma once
// Ending the program and asking the machine to power off or restart. The real port runs
// `systemctl poweroff` / `systemctl reboot`; tests install a fake so that no test can ever reach
// the machine.
#include <QString>

namespace platform {

class PowerPort {
public:
    virtual ~PowerPort() = default;
    // Asks the operating system to restart (bReboot) or to power off, without waiting for it.
    // False when the request could not even be handed over.
    virtual bool ShutDown(bool bReboot) = 0;
    // Ends this process at once with the exit code. The real port does not return; a fake may,
    // and its callers then return to theirs.
    virtual void EndProgram(int nExitCode) = 0;
};

// The port in use: the real one unless a fake is installed.
[[nodiscard]] PowerPort& power();
// Installs a port (the caller keeps ownership); nullptr goes back to the real one.
void SetPowerPort(PowerPort* port);
// The installed port; nullptr while the real one is in use.
[[nodiscard]] PowerPort* InstalledPowerPort();

}  // namespace platform
