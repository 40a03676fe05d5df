#include "tests/support/QtWarnings.h"

#include <gtest/gtest.h>

#include <QtGlobal>
#include <array>
#include <utility>

namespace testsupport {

namespace {

struct Allowed {
    const char* sPart;
    const char* sReason;
};

// Messages of the machine the tests run on, not of the code under test.
constexpr std::array kAllowed = {
    // The offscreen platform has no window manager: size hints, raising a window, grabbing the
    // keyboard and the like are not there to call.
    Allowed{"This plugin does not support ", "window-manager calls of the offscreen platform"},
    // The test user of a build machine has no runtime folder; Qt falls back to one of its own.
    Allowed{"XDG_RUNTIME_DIR not set", "the test user has no runtime folder of its own"},
};

ExpectQtMessage* gExpected = nullptr;
QtMessageHandler gPrevious = nullptr;

}  // namespace

struct QtMessageCheck {
    static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& sMessage) {
        if (gPrevious != nullptr) gPrevious(type, context, sMessage);
        if (type != QtWarningMsg && type != QtCriticalMsg) return;
        for (ExpectQtMessage* e = gExpected; e != nullptr; e = e->m_previous) {
            if (sMessage.contains(e->m_sPart)) {
                ++e->m_nCount;
                return;
            }
        }
        for (const Allowed& a : kAllowed)
            if (sMessage.contains(QLatin1String(a.sPart))) return;
        if (::testing::UnitTest::GetInstance()->current_test_info() == nullptr) return;
        ADD_FAILURE() << "unexpected Qt " << (type == QtWarningMsg ? "warning" : "critical message") << ": "
                      << sMessage.toStdString();
    }
};

void InstallQtMessageCheck() {
    gPrevious = qInstallMessageHandler(&QtMessageCheck::Handle);
}

ExpectQtMessage::ExpectQtMessage(QString sPart) : m_sPart(std::move(sPart)), m_previous(gExpected) {
    gExpected = this;
}

ExpectQtMessage::~ExpectQtMessage() {
    gExpected = m_previous;
}

}  // namespace testsupport
