#pragma once
// Stands in for the machine's power-off and for the end of the program, so that a test can ask for
// both and go on. Installed for the object's lifetime.
#include <vector>

#include "common/platform/Power.h"

namespace testsupport {

class FakePower final : public platform::PowerPort {
public:
    FakePower() { platform::SetPowerPort(this); }
    ~FakePower() override { platform::SetPowerPort(nullptr); }
    FakePower(const FakePower&) = delete;
    FakePower& operator=(const FakePower&) = delete;

    bool ShutDown(bool bReboot) override {
        shutDowns.push_back(bReboot);
        return true;
    }
    void EndProgram(int nExitCode) override { exitCodes.push_back(nExitCode); }

    std::vector<bool> shutDowns;  // one entry per request: true = restart
    std::vector<int> exitCodes;   // one entry per end of the program
};

}  // namespace testsupport
