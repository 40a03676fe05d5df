// The test programs' Qt message check: an unexpected warning fails the running test, an expected
// one is only counted, a platform message on the allow-list passes, and a plain debug line is fine.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QtGlobal>

#include "tests/support/QtWarnings.h"

namespace {

TEST(QtMessageCheck, AnUnexpectedWarningOrCriticalMessageFailsTheTest) {
    EXPECT_NONFATAL_FAILURE(qWarning("QObject::connect: No such signal"), "unexpected Qt warning");
    EXPECT_NONFATAL_FAILURE(qCritical("a socket in the wrong thread"), "unexpected Qt critical message");
}

TEST(QtMessageCheck, ExpectedAllowedAndDebugMessagesPass) {
    {
        const testsupport::ExpectQtMessage expected(QStringLiteral("no such file"));
        qWarning("QFile: no such file");
        qWarning("QFile: no such file either");
        EXPECT_EQ(expected.Count(), 2);
    }
    qWarning("This plugin does not support propagateSizeHints()");
    qDebug("a debug line");
    qInfo("an information line");
}

}  // namespace
