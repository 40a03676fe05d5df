#pragma once
// A serial port and a timer for the gateway's serial side that tests drive by hand: bytes are fed in
// as a monitor would send them, what the gateway wrote is kept, the timer fires when the test says.
#include <QByteArray>
#include <vector>

#include "Vido/SerialPort.h"

namespace testsupport {

class FakeSerialPort final : public vido::SerialPort {
public:
    [[nodiscard]] int32_t CommPort() const override { return port; }
    void SetCommPort(int32_t n) override { port = n; }
    int32_t SetPortOpen(bool bOpen) override {
        if (bOpen && openError != 0) return openError;
        if (bOpen) ++opens;
        open = bOpen;
        rthreshold = 0;
        return 0;
    }
    [[nodiscard]] QString LastErrorText() const override { return QStringLiteral("fake port"); }
    void SetSettings(const QString& s) override { settings = s; }
    [[nodiscard]] bool PortOpen() const override { return open; }
    [[nodiscard]] int32_t InBufferCount() override { return open ? static_cast<int32_t>(in.size()) : 0; }
    QByteArray Input() override {
        const QByteArray all = open ? in : QByteArray();
        in.clear();
        return all;
    }
    bool Output(const QByteArray& bytes) override {
        if (!open || writeFails) return false;
        written.push_back(bytes);
        return true;
    }
    void ClearBuffers() override { in.clear(); }
    void SetRThreshold(int32_t n) override { rthreshold = n > 0 ? n : 0; }
    [[nodiscard]] int32_t RThreshold() const override { return rthreshold; }

    // Bytes arriving from the line: the receive event fires once the threshold is met.
    void Feed(const QByteArray& bytes) {
        if (!open) return;
        in += bytes;
        if (rthreshold > 0 && in.size() >= rthreshold) {
            rthreshold = 0;
            if (OnComm) OnComm(comEvReceive);
        }
    }

    int32_t port = 1;
    int32_t openError = 0;
    int opens = 0;
    bool open = false;
    bool writeFails = false;
    int32_t rthreshold = 0;
    QString settings;
    QByteArray in;
    std::vector<QByteArray> written;
};

class FakeLinkTimer final : public vido::LinkTimer {
public:
    void SetInterval(int32_t nMs) override { interval = nMs; }
    [[nodiscard]] int32_t Interval() const override { return interval; }
    void SetEnabled(bool b) override { enabled = b; }
    [[nodiscard]] bool Enabled() const override { return enabled; }
    // Running as a real timer would be: enabled with an interval above 0.
    [[nodiscard]] bool Running() const { return enabled && interval > 0; }
    // The timer's event, when it would fire.
    bool Fire() {
        if (!Running() || !OnTimer) return false;
        OnTimer();
        return true;
    }

    int32_t interval = 0;
    bool enabled = false;
};

}  // namespace testsupport
