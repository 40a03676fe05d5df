#pragma once
// The serial-port control and the timer of the gateway's serial side, behind small interfaces so
// that the bus master and the single-port link run on a real port in the program and on a fake one
// (and a fake clock) in tests.
//
// The port behaves as the links expect of it: a receive threshold above 0 raises the receive event
// once when that many bytes are waiting and is then off; errors of the line arrive as events above
// 1000 (their texts are mdlFunLib::CommEventText). The timer is off while its interval is 0, even
// when it is enabled.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "common/funlib/CommPorts.h"

class QSerialPort;
class QTimer;

namespace vido {

// The line settings both links use.
inline constexpr const char* kLinkSettings = "57600,N,8,1";
// The size of the port's input and output buffers.
inline constexpr int32_t kPortBufferSize = 10240;

// The AppAttr values a serial link copies when it is created.
struct SerialLinkAttr {
    int32_t nCommPort = 0;             // 0 = search the present ports, 1..16 a fixed port
    int32_t nShow485Loop = 0;          // non-zero: the bus master traces each order
    int32_t nCOMHealthTimeout = 3000;  // ms without a linked monitor before a searched port is given up
};

class SerialPort : public mdlFunLib::CommControl {
public:
    // Event numbers: the receive threshold was reached; line errors are above 1000.
    static constexpr int32_t comEvReceive = 2;

    // "baud,parity,data bits,stop bits"; takes effect at the next open.
    virtual void SetSettings(const QString& sSettings) = 0;
    [[nodiscard]] virtual bool PortOpen() const = 0;
    // Bytes waiting in the input buffer.
    [[nodiscard]] virtual int32_t InBufferCount() = 0;
    // Takes every waiting byte.
    virtual QByteArray Input() = 0;
    // Sends the bytes; false (with LastErrorText) when the port cannot take them.
    virtual bool Output(const QByteArray& bytes) = 0;
    // Empties the input and the output buffer.
    virtual void ClearBuffers() = 0;
    // 0 switches the receive event off.
    virtual void SetRThreshold(int32_t n) = 0;
    [[nodiscard]] virtual int32_t RThreshold() const = 0;

    // The control's event (OnComm) with its number.
    std::function<void(int32_t nCommEvent)> OnComm;
};

class LinkTimer {
public:
    virtual ~LinkTimer() = default;
    virtual void SetInterval(int32_t nMs) = 0;
    [[nodiscard]] virtual int32_t Interval() const = 0;
    virtual void SetEnabled(bool bEnabled) = 0;
    [[nodiscard]] virtual bool Enabled() const = 0;

    std::function<void()> OnTimer;
};

// The port numbered as mdlFunLib::CommPortDevice maps it, through QSerialPort.
class QtSerialPort final : public SerialPort {
public:
    QtSerialPort();
    ~QtSerialPort() override;
    QtSerialPort(const QtSerialPort&) = delete;
    QtSerialPort& operator=(const QtSerialPort&) = delete;

    [[nodiscard]] int32_t CommPort() const override { return m_ctl.CommPort(); }
    void SetCommPort(int32_t nPort) override { m_ctl.SetCommPort(nPort); }
    int32_t SetPortOpen(bool bOpen) override;
    [[nodiscard]] QString LastErrorText() const override {
        return m_sError.isEmpty() ? m_ctl.LastErrorText() : m_sError;
    }

    void SetSettings(const QString& sSettings) override { m_sSettings = sSettings; }
    [[nodiscard]] bool PortOpen() const override;
    [[nodiscard]] int32_t InBufferCount() override;
    QByteArray Input() override;
    bool Output(const QByteArray& bytes) override;
    void ClearBuffers() override;
    void SetRThreshold(int32_t n) override;
    [[nodiscard]] int32_t RThreshold() const override { return m_nRThreshold; }

private:
    void DataArrived();
    void LineError(int nError);
    // Raises the event from the event loop, not from inside the port's own signal.
    void Raise(int32_t nEvent);

    mdlFunLib::SerialCommControl m_ctl;
    QString m_sSettings = QString::fromLatin1(kLinkSettings);
    QString m_sError;
    int32_t m_nRThreshold = 0;
    // Counts threshold changes: an event raised for an earlier threshold is dropped.
    uint32_t m_nThresholdGen = 0;
};

class QtLinkTimer final : public LinkTimer {
public:
    QtLinkTimer();
    ~QtLinkTimer() override;
    QtLinkTimer(const QtLinkTimer&) = delete;
    QtLinkTimer& operator=(const QtLinkTimer&) = delete;

    void SetInterval(int32_t nMs) override;
    [[nodiscard]] int32_t Interval() const override { return m_nInterval; }
    void SetEnabled(bool bEnabled) override;
    [[nodiscard]] bool Enabled() const override { return m_bEnabled; }

private:
    void Apply();

    int32_t m_nInterval = 0;
    bool m_bEnabled = false;
    std::unique_ptr<QTimer> m_timer;
};

// With the automatic port (nCommPort 0): puts the control just below the port last used
// (AppAttr/nCommPortUsing, 16 for port 1), so that the search of SelectCommPort lands on it again.
void StartSearchAtPortUsing(mdlFunLib::CommControl& comm, int32_t nCommPort);
// Opens the port afresh with the links' line settings, no threshold and empty buffers; 0 or the
// control's error number.
int32_t OpenLinkPort(SerialPort& comm);

// The window's hooks at shut-down, before a link is released: its timer off and the control's and
// the timer's events unwired.
void ReleaseControls(SerialPort& comm, LinkTimer& tmr);
// The port-health rule of both links: true while a monitor was linked within the last nTimeoutMs.
// The clock (nClk) starts at the first call (nClk -1), follows every call that finds a monitor
// linked, and starts again when the time is up (false).
bool PortHealthy(int32_t& nClk, bool bAnyLinked, int32_t nTimeoutMs);

// Applies "baud,parity,data bits,stop bits" to a port; false for a text it cannot read.
bool ApplyLineSettings(QSerialPort& port, const QString& sSettings);

}  // namespace vido
