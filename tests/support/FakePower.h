#pragma once
// Stands in for the machine's power-off and for the end of the program, so that a test can ask for
// both and go on. Installed for the object's lifetime; the port it replaced comes back after it (the
// shared test main keeps one installed for the whole run, so no test ever reaches the machine).
#include <vector>

#include "common/platform/Power.h"

namespace testsupport {

class FakePower final : public platform::PowerPort {
public:
    FakePower() : m_previous(platform::InstalledPowerPort()) { platform::SetPowerPort(this); }
    ~FakePower() override { platform::SetPowerPort(m_previous); }
    FakePower(const FakePower&) = delete;
    FakePower& operator=(const FakePower&) = delete;

    bool ShutDown(bool bReboot) override {
        shutDowns.push_back(bReboot);
        return true;
    }
    void EndProgram(int nExitCode) override { exitCodes.push_back(nExitCode); }

    std::vector<bool> shutDowns;  // one entry per request: true = restart
    std::vector<int> exitCodes;   // one entry per end of the program

private:
    platform::PowerPort* m_previous;
};

}  // namespace testsupport
