// Ends the gateways that tests of this build left running (see tests/support/StrayGateways.h); ctest
// runs it after the integration tests. Usage: end_stray_gateways <the build's program folder>.
#include <QCoreApplication>
#include <QDir>
#include <cstdio>

#include "tests/support/StrayGateways.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: end_stray_gateways <program folder>\n");
        return 2;
    }
    const auto ended = testsupport::EndStrayGateways(QDir::tempPath(), QString::fromLocal8Bit(argv[1]));
    for (const auto& p : ended)
        std::printf("ended a gateway left running: %lld %s\n", static_cast<long long>(p.nPid),
                    qPrintable(p.sExe));
    return 0;
}
