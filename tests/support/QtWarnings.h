#pragma once
// Every test program fails the running test on a Qt warning or critical message: Qt reports a
// misused object (a signal connected to nothing, a painter on no device, a socket used from the
// wrong state) only this way, and the program goes on as if nothing happened. A few platform
// messages of the headless test machine are allowed, each with its reason (QtWarnings.cpp). A test
// that provokes a Qt message on purpose holds an ExpectQtMessage for that span.
#include <QString>

namespace testsupport {

void InstallQtMessageCheck();

class ExpectQtMessage {
public:
    // Messages containing sPart are counted instead of failing the test.
    explicit ExpectQtMessage(QString sPart);
    ~ExpectQtMessage();
    ExpectQtMessage(const ExpectQtMessage&) = delete;
    ExpectQtMessage& operator=(const ExpectQtMessage&) = delete;
    [[nodiscard]] int Count() const { return m_nCount; }

private:
    friend struct QtMessageCheck;
    QString m_sPart;
    int m_nCount = 0;
    ExpectQtMessage* m_previous;
};

}  // namespace testsupport
