/*
 * Drives a serial port and a timer through Qt for the serial links, and holds the rules for
 * opening, searching and releasing a port. Arriving bytes and line errors come in as Qt signals,
 * pass the threshold or error filter, and reach OnComm later from the event loop. A generation
 * counter ties a queued receive event to the threshold that raised it. Opening switches the
 * threshold off, so a link sets its threshold after the open, each time.
 */
#include "Vido/SerialPort.h"

#include <QSerialPort>
#include <QStringList>
#include <QTimer>

#include "common/funlib/Settings.h"
#include "common/funlib/Tick.h"
#include "common/funlib/Values.h"
#include "common/vb/Convert.h"

namespace vido {

namespace {

// The control's number of a line error it cannot name (its text: CommEventText).
constexpr int32_t comEventUnknown = 1005;

}  // namespace

void StartSearchAtPortUsing(mdlFunLib::CommControl& comm, int32_t nCommPort) {
    if (nCommPort != 0) return;
    const int32_t u = mdlFunLib::LimitVar(
        vb::ValLong(mdlFunLib::MyGetSetting(QStringLiteral("Calvora"), QStringLiteral("AppAttr"),
                                            QStringLiteral("nCommPortUsing"), "1")),
        1, mdlFunLib::kMaxCommPort);
    // A saved 5 puts the control on 4; a saved 0 is first limited to 1 and so wraps to
    // kMaxCommPort.
    comm.SetCommPort(u == 1 ? mdlFunLib::kMaxCommPort : u - 1);
}

int32_t OpenLinkPort(SerialPort& comm) {
    // Settings are applied only by an open, so a port already open is closed first.
    if (comm.PortOpen()) comm.SetPortOpen(false);
    comm.SetSettings(QString::fromLatin1(kLinkSettings));
    comm.SetRThreshold(0);
    const int32_t err = comm.SetPortOpen(true);
    if (err == 0) comm.ClearBuffers();
    return err;
}

void ReleaseControls(SerialPort& comm, LinkTimer& tmr) {
    // The timer stops before its handler goes; both objects stay usable, and an event still queued
    // finds OnComm empty.
    tmr.SetEnabled(false);
    tmr.OnTimer = nullptr;
    comm.OnComm = nullptr;
}

bool PortHealthy(int32_t& nClk, bool bAnyLinked, int32_t nTimeoutMs) {
    const int32_t now = mdlFunLib::TickCount();
    // With a 3000 ms limit and nClk at 1000, tick 3999 still returns true; tick 4000 returns false
    // and restarts the clock there, giving the next port a full period.
    if (nClk == -1 || bAnyLinked) nClk = now;
    if (mdlFunLib::TickDiff(now, nClk) < nTimeoutMs) return true;
    nClk = now;
    return false;
}

// The whole text is parsed before the port is touched, so unreadable text changes nothing. The
// setters then run in turn and stop at the first failure, leaving the earlier ones applied.
bool ApplyLineSettings(QSerialPort& port, const QString& sSettings) {
    const QStringList parts = sSettings.split(QLatin1Char(','));
    if (parts.size() != 4) return false;
    bool ok = false;
    const int baud = parts[0].trimmed().toInt(&ok);
    if (!ok || baud <= 0) return false;
    QSerialPort::Parity parity = QSerialPort::NoParity;
    const QString p = parts[1].trimmed().toUpper();
    if (p == QLatin1String("E"))
        parity = QSerialPort::EvenParity;
    else if (p == QLatin1String("O"))
        parity = QSerialPort::OddParity;
    else if (p == QLatin1String("M"))
        parity = QSerialPort::MarkParity;
    else if (p == QLatin1String("S"))
        parity = QSerialPort::SpaceParity;
    else if (p != QLatin1String("N"))
        return false;
    const int bits = parts[2].trimmed().toInt(&ok);
    if (!ok || bits < 5 || bits > 8) return false;
    const QString stop = parts[3].trimmed();
    QSerialPort::StopBits stopBits = QSerialPort::OneStop;
    if (stop == QLatin1String("2"))
        stopBits = QSerialPort::TwoStop;
    else if (stop == QLatin1String("1.5"))
        stopBits = QSerialPort::OneAndHalfStop;
    else if (stop != QLatin1String("1"))
        return false;
    return port.setBaudRate(baud) && port.setParity(parity) &&
           port.setDataBits(static_cast<QSerialPort::DataBits>(bits)) && port.setStopBits(stopBits) &&
           port.setFlowControl(QSerialPort::NoFlowControl);
}

QtSerialPort::QtSerialPort() {
    QSerialPort& port = m_ctl.Port();
    QObject::connect(&port, &QSerialPort::readyRead, &port, [this] { DataArrived(); });
    QObject::connect(&port, &QSerialPort::errorOccurred, &port,
                     [this](QSerialPort::SerialPortError e) { LineError(static_cast<int>(e)); });
}

QtSerialPort::~QtSerialPort() {
    // The port's handlers capture this, and m_ctl, declared first, is destroyed after the other
    // members: a signal during its teardown must not reach them.
    m_ctl.Port().disconnect();
}

int32_t QtSerialPort::SetPortOpen(bool bOpen) {
    m_sError.clear();
    m_nRThreshold = 0;
    // Closing counts as a change too, so a receive event queued before a close or reopen is
    // dropped.
    ++m_nThresholdGen;
    const int32_t err = m_ctl.SetPortOpen(bOpen);
    if (err != 0 || !bOpen) return err;
    QSerialPort& port = m_ctl.Port();
    port.setReadBufferSize(kPortBufferSize);
    if (!ApplyLineSettings(port, m_sSettings)) {
        // The text is taken before close, which can change the port's error. A port that refuses
        // its settings is never left open.
        const QString why = port.errorString();
        port.close();
        m_sError = QStringLiteral("Invalid port settings (%1): %2").arg(m_sSettings, why);
        return mdlFunLib::kCommErrOther;
    }
    return 0;
}

bool QtSerialPort::PortOpen() const {
    return m_ctl.IsOpen();
}

int32_t QtSerialPort::InBufferCount() {
    return PortOpen() ? static_cast<int32_t>(m_ctl.Port().bytesAvailable()) : 0;
}

QByteArray QtSerialPort::Input() {
    return PortOpen() ? m_ctl.Port().readAll() : QByteArray();
}

// True means the port accepted all the bytes for writing, not that they have already gone out on
// the line.
bool QtSerialPort::Output(const QByteArray& bytes) {
    m_sError.clear();
    QSerialPort& port = m_ctl.Port();
    if (!port.isOpen()) {
        m_sError = QStringLiteral("Port is not open");
        return false;
    }
    if (port.write(bytes) != bytes.size()) {
        m_sError = port.errorString();
        return false;
    }
    return true;
}

void QtSerialPort::ClearBuffers() {
    QSerialPort& port = m_ctl.Port();
    if (!port.isOpen()) return;
    port.clear(QSerialPort::AllDirections);
    port.readAll();
}

void QtSerialPort::SetRThreshold(int32_t n) {
    m_nRThreshold = n > 0 ? n : 0;
    ++m_nThresholdGen;
}

void QtSerialPort::DataArrived() {
    if (m_nRThreshold <= 0 || InBufferCount() < m_nRThreshold) return;
    // Cleared directly, not through SetRThreshold, which would advance the generation and drop the
    // very event raised next. With a threshold of 8, 5 waiting bytes raise nothing; 3 more raise
    // one event, and later bytes none until the threshold is set again.
    m_nRThreshold = 0;
    Raise(comEvReceive);
}

void QtSerialPort::LineError(int nError) {
    int32_t nEvent = 0;
    switch (static_cast<QSerialPort::SerialPortError>(nError)) {
        case QSerialPort::NoError:
        // Open failures are reported by the open itself.
        case QSerialPort::DeviceNotFoundError:
        case QSerialPort::PermissionError:
        case QSerialPort::OpenError:
        case QSerialPort::NotOpenError:
            return;
        // Qt reports no line condition of its own (break, framing, parity) any more: every other
        // failure of a port in use is the control's unknown error.
        default:
            nEvent = comEventUnknown;
            break;
    }
    // Clearing can make the port signal NoError in turn, which the switch above ignores.
    m_ctl.Port().clearError();
    Raise(nEvent);
}

void QtSerialPort::Raise(int32_t nEvent) {
    // Only receive events are checked against the generation; a line error is delivered even if
    // the threshold has changed since. The port is the context object, so its destruction cancels
    // a pending call.
    const uint32_t gen = m_nThresholdGen;
    QTimer::singleShot(0, &m_ctl.Port(), [this, nEvent, gen] {
        if (nEvent == comEvReceive && gen != m_nThresholdGen) return;
        if (OnComm) OnComm(nEvent);
    });
}

QtLinkTimer::QtLinkTimer() : m_timer(std::make_unique<QTimer>()) {
    QObject::connect(m_timer.get(), &QTimer::timeout, m_timer.get(), [this] {
        if (OnTimer) OnTimer();
    });
}

QtLinkTimer::~QtLinkTimer() {
    m_timer->disconnect();
}

void QtLinkTimer::SetInterval(int32_t nMs) {
    m_nInterval = nMs > 0 ? nMs : 0;
    Apply();
}

void QtLinkTimer::SetEnabled(bool bEnabled) {
    m_bEnabled = bEnabled;
    Apply();
}

// Starting a running timer begins its interval again: 60 ms into a 100 ms interval, another
// SetEnabled(true) puts the next tick 100 ms away, not 40.
void QtLinkTimer::Apply() {
    // A timer of interval 0 stays silent: QTimer would fire at once and on every pass of the loop.
    if (m_bEnabled && m_nInterval > 0)
        m_timer->start(m_nInterval);
    else
        m_timer->stop();
}

}  // namespace vido
