#include "common/platform/Power.h"

#include <QProcess>
#include <QStringList>
#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {

class RealPower final : public PowerPort {
public:
    bool ShutDown(bool bReboot) override {
        // An argument list, never a shell: nothing of the request is interpreted.
        return QProcess::startDetached(QStringLiteral("systemctl"),
                                       {bReboot ? QStringLiteral("reboot") : QStringLiteral("poweroff")});
    }

    [[noreturn]] void EndProgram(int nExitCode) override {
        // Every file and setting is written and closed when its call returns, so nothing is lost by
        // leaving without running the destructors of objects that may still be in use on the stack.
        std::fflush(nullptr);
        std::_Exit(nExitCode);
    }
};

PowerPort* g_port = nullptr;

}  // namespace

PowerPort& power() {
    static RealPower real;
    return g_port ? *g_port : real;
}

void SetPowerPort(PowerPort* port) {
    g_port = port;
}

PowerPort* InstalledPowerPort() {
    return g_port;
}

}  // namespace platform
