// Every test executable runs with an application object, headless, so that timers, sockets and
// widgets work as in the programs.
#include <gtest/gtest.h>
#include <QApplication>

#include "tests/support/FakePower.h"
#include "tests/support/QtWarnings.h"
#include "tests/support/TierCheck.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testsupport::FakePower noMachine;  // no test powers the machine off or ends the test program
    ::testing::InitGoogleTest(&argc, argv);
    testsupport::InstallQtMessageCheck();  // an unexpected Qt warning fails the running test
    testsupport::InstallTierCheck();       // a unit-tier test that opens a socket fails
    return RUN_ALL_TESTS();
}
