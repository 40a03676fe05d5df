#pragma once
// The world of a test of the application object: a temporary program folder with the shipped data
// files, its own settings and runtime folders, the constants loaded, and a fake machine so that
// ending the program or powering off only records the request.
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include "common/mdlDefine.h"
#include "common/platform/Paths.h"
#include "tests/support/FakePower.h"
#include "tests/support/TestEnv.h"

namespace apptest {

class AppTestEnv {
public:
    explicit AppTestEnv(bool withData = true) : env(withData) { mdlDefine::LoadConst(); }
    ~AppTestEnv() { platform::SetExeName(QString()); }
    AppTestEnv(const AppTestEnv&) = delete;
    AppTestEnv& operator=(const AppTestEnv&) = delete;

    [[nodiscard]] QString RuntimeDir() const { return env.RuntimeDir(); }
    [[nodiscard]] QString OemDir() const { return env.ProgramDir() + QStringLiteral("/oeminfo"); }

    testsupport::TestEnv env;
    testsupport::FakePower power;
};

// Counts a signal's emissions; Wait runs the event loop until enough have come (the bound only keeps
// a broken test from hanging).
class SignalCount {
public:
    template <typename Obj, typename Signal>
    SignalCount(Obj* obj, Signal signal) {
        QObject::connect(obj, signal, obj, [this] { ++count; });
    }
    bool Wait(int atLeast = 1) {
        QElapsedTimer guard;
        guard.start();
        while (count < atLeast && guard.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        return count >= atLeast;
    }
    int count = 0;
};

}  // namespace apptest
