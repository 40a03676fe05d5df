/*
 * Maps port numbers 1 to 16 to device names, finds which devices are present, and chooses and
 * tests a port. A setting overrides the built-in name of a number, and the settings are read anew
 * on each lookup. SelectCommPort runs the whole path: ChooseCommPort sets and saves the number,
 * then Comm_Useable opens and closes the port as a trial. The port source and the delay source are
 * shared by the whole process and can be replaced; without them the system's devices and default
 * delays are used.
 */
#include "common/funlib/CommPorts.h"

#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>
#include <QSerialPort>
#include <array>
#include <utility>

#include "common/funlib/ErrorLog.h"
#include "common/funlib/Settings.h"
#include "common/funlib/Tick.h"
#include "common/mdlDefine.h"
#include "common/vb/Convert.h"

namespace mdlFunLib {

namespace {

const QString kApp = QStringLiteral("Calvora");

// Holds an empty function until SetCommDelaySource stores one; Comm_Useable checks for that before
// calling it.
std::function<CommDelays()>& DelaySource() {
    static std::function<CommDelays()> source;
    return source;
}

// Port 1 is /dev/ttyS0, 5 is /dev/ttyUSB0, 13 is /dev/ttyACM0 and 16 is /dev/ttyACM3; a number
// outside 1 to 16 gives an empty name.
QString DefaultDevice(int32_t nPort) {
    if (nPort >= 1 && nPort <= 4) return QStringLiteral("/dev/ttyS%1").arg(nPort - 1);
    if (nPort >= 5 && nPort <= 12) return QStringLiteral("/dev/ttyUSB%1").arg(nPort - 5);
    if (nPort >= 13 && nPort <= 16) return QStringLiteral("/dev/ttyACM%1").arg(nPort - 13);
    return {};
}

// A setting made of blanks trims to nothing and so counts as not set.
QString OverrideDevice(int32_t nPort) {
    return MyGetSetting(kApp, QStringLiteral("CommPorts"), QStringLiteral("COM%1").arg(nPort), QString())
        .trimmed();
}

// Devices of the numbers 1..16 (index 0 unused), the settings read once.
CommDeviceTable DeviceTable() {
    CommDeviceTable t;
    for (int32_t n = 1; n <= kMaxCommPort; ++n) {
        t[static_cast<size_t>(n)] = OverrideDevice(n);
        if (t[static_cast<size_t>(n)].isEmpty()) t[static_cast<size_t>(n)] = DefaultDevice(n);
    }
    return t;
}

// When two numbers name the same device, the lower one wins. 0 means no number, as ports start at
// 1.
int32_t NumberIn(const CommDeviceTable& table, const QString& sDevice) {
    if (sDevice.isEmpty()) return 0;
    for (int32_t n = 1; n <= kMaxCommPort; ++n)
        if (table[static_cast<size_t>(n)] == sDevice) return n;
    return 0;
}

// Not owned: whoever sets it must keep the object alive until it is replaced. Null brings back the
// system's ports.
CommPortSource* g_source = nullptr;

CommPortSource& Source() {
    static SystemPorts system;
    return g_source ? *g_source : system;
}

}  // namespace

SystemPorts::SystemPorts(QString sDevRoot, QString sTtyClassRoot)
    : m_sBuiltInPrefix(std::move(sDevRoot) + QStringLiteral("/ttyS")),
      m_sTtyClassRoot(std::move(sTtyClassRoot)) {}

// Linux creates ttyS nodes even where no hardware stands behind them, and their type then reads 0.
// If the type file cannot be opened, the port counts as present.
bool SystemPorts::BuiltInPortPresent(const QString& sName) const {
    QFile type(m_sTtyClassRoot + u'/' + sName + QStringLiteral("/type"));
    if (!type.open(QIODevice::ReadOnly)) return true;
    return type.read(16).trimmed() != "0";
}

QStringList SystemPorts::PresentDevices(const CommDeviceTable& table) {
    QStringList out;
    for (const QString& dev : table) {
        // A device named by two numbers is listed once.
        if (dev.isEmpty() || out.contains(dev)) continue;
        const QByteArray path = QFile::encodeName(dev);
        struct stat st {};
        if (::stat(path.constData(), &st) != 0) continue;
        // Only built-in ports need the second check. Taking 4 off the prefix length keeps "ttyS"
        // in the name: with the prefix /dev/ttyS, of length 9, /dev/ttyS0 is cut at 5 and gives
        // ttyS0.
        if (dev.startsWith(m_sBuiltInPrefix) && S_ISCHR(st.st_mode) &&
            !BuiltInPortPresent(dev.mid(m_sBuiltInPrefix.size() - 4)))
            continue;
        out << dev;
    }
    return out;
}

QString CommPortDevice(int32_t nPort) {
    if (nPort < 1 || nPort > kMaxCommPort) return {};
    const QString dev = OverrideDevice(nPort);
    return dev.isEmpty() ? DefaultDevice(nPort) : dev;
}

int32_t CommPortNumber(const QString& sDevice) {
    return NumberIn(DeviceTable(), sDevice);
}

void SetCommPortSource(CommPortSource* source) {
    g_source = source;
}

SerialCommControl::SerialCommControl() : m_port(std::make_unique<QSerialPort>()) {}
SerialCommControl::~SerialCommControl() = default;

bool SerialCommControl::IsOpen() const {
    return m_port->isOpen();
}

// Returns 0 on success, otherwise an error code with its text in m_sError. Closing a port that is
// not open succeeds, while opening one that is already open fails.
int32_t SerialCommControl::SetPortOpen(bool bOpen) {
    m_sError.clear();
    if (!bOpen) {
        if (m_port->isOpen()) m_port->close();
        return 0;
    }
    if (m_port->isOpen()) {
        m_sError = QStringLiteral("Port already open");
        return kCommErrPortOpen;
    }
    const QString dev = CommPortDevice(m_nPort);
    if (dev.isEmpty()) {
        m_sError = QStringLiteral("Invalid port number");
        return kCommErrInvalidPort;
    }
    // A missing device is told without asking the port: its open takes the system's port lock
    // first, a lock file written and flushed to disk, and a gateway whose port is unplugged tries
    // again many times a second.
    // A bare name is the port's as the serial port takes it: a device under /dev.
    const bool bPath =
        dev.startsWith(u'/') || dev.startsWith(QLatin1String("./")) || dev.startsWith(QLatin1String("../"));
    // A bare ttyS0 is looked up as /dev/ttyS0, while the port itself is given the name unchanged.
    if (!QFileInfo::exists(bPath ? dev : QStringLiteral("/dev/") + dev)) {
        m_sError = QStringLiteral("No such file or directory");
        return kCommErrInvalidPort;
    }
    m_port->setPortName(dev);
    if (m_port->open(QIODevice::ReadWrite)) return 0;
    m_sError = m_port->errorString();
    switch (m_port->error()) {
        case QSerialPort::DeviceNotFoundError:
            return kCommErrInvalidPort;
        // The system reports a port held by another program (its lock or its exclusive open) as a
        // permission failure.
        case QSerialPort::PermissionError:
            return kCommErrPortOpen;
        default:
            return kCommErrOther;
    }
}

std::vector<int32_t> EnumCommPorts() {
    std::vector<int32_t> ports;
    // One table serves both the search and the way back to numbers, so a setting changed in
    // between cannot make them disagree.
    const auto table = DeviceTable();
    for (const QString& dev : Source().PresentDevices(table)) {
        const int32_t n = NumberIn(table, dev);
        // A source may report a device that no number stands for; it is left out.
        if (n < 1) continue;
        ports.push_back(n);
        if (static_cast<int32_t>(ports.size()) >= kMaxCommPort) break;
    }
    // Exchange sort: each position against every later one; duplicates stay.
    for (size_t i = 0; i + 1 < ports.size(); ++i)
        for (size_t j = i + 1; j < ports.size(); ++j)
            if (ports[j] < ports[i]) std::swap(ports[i], ports[j]);
    return ports;
}

// Steps to the next higher port and wraps round: with 1, 3 and 5 present, 3 leads to 5 and 5 back
// to 1. With none present it returns 0 and leaves comm as it was.
int32_t NextCommPort(CommControl& comm) {
    const std::vector<int32_t> ports = EnumCommPorts();
    if (ports.empty()) return 0;
    int32_t next = ports.front();
    for (const int32_t p : ports) {
        if (p > comm.CommPort()) {
            next = p;
            break;
        }
    }
    comm.SetCommPort(next);
    return next;
}

bool SelectCommPort(CommControl& comm, int32_t nPort, bool bShowMsg) {
    // The trial opening is skipped when the choice finds no port.
    return ChooseCommPort(comm, nPort) && Comm_Useable(comm, bShowMsg);
}

bool ChooseCommPort(CommControl& comm, int32_t nPort) {
    bool bTest = true;
    if (nPort != 0) {
        comm.SetCommPort(nPort);
    } else {
        const int32_t p = NextCommPort(comm);
        // With no port found the number falls back to 1, so that a port number and not 0 is saved
        // below; the result is still false.
        comm.SetCommPort(p != 0 ? p : 1);
        bTest = p != 0;
    }
    // Stored before the test: a port that fails is still the one tried first next time.
    MySaveSetting(kApp, QStringLiteral("AppAttr"), QStringLiteral("nCommPortUsing"),
                  QString::number(comm.CommPort()));
    return bTest;
}

void SetCommDelaySource(std::function<CommDelays()> source) {
    DelaySource() = std::move(source);
}

// The port is useable when both the opening and the closing succeed. It is left closed after a
// successful test, so the caller has to open it for use.
bool Comm_Useable(CommControl& comm, bool bShowMsg) {
    const CommDelays delays = DelaySource() ? DelaySource()() : CommDelays{};
    int32_t err = comm.SetPortOpen(true);
    if (err == 0) {
        Delay(delays.nOpen, true);
        err = comm.SetPortOpen(false);
        if (err == 0) Delay(delays.nClose, true);
    }
    if (err == 0) return true;
    if (!bShowMsg) return false;
    const QString crlf = QStringLiteral("\r\n");
    const QString why =
        err == kCommErrPortOpen ? LangStr(730) : (err == kCommErrInvalidPort ? LangStr(731) : LangStr(4));
    // The message names the port and the reason; the error code and the control's own text go
    // along as detail.
    LogError(QStringLiteral("mdlFunLib.Comm_Useable"),
             QStringLiteral("COM%1").arg(comm.CommPort()) + crlf + why + crlf + LangStr(732), 2,
             {err, comm.LastErrorText()});
    return false;
}

QString CommEventText(int32_t nCode) {
    static const char* const kTexts[] = {"comEventBreak",  "comEventCTSTO",  "comEventDSRTO",
                                         "comEventFrame",  "unknown error",  "comEventOverrun",
                                         "comEventCDTO",   "comEventRxOver", "comEventRxParity",
                                         "comEventTxFull", "comEventDCB"};
    // The table starts at code 1001, so 1003 gives comEventDSRTO(1003). The "unknown error" entry
    // at 1005 holds its place, which keeps the later codes on their own names.
    const QString name = (nCode >= 1001 && nCode <= 1011) ? QString::fromLatin1(kTexts[nCode - 1001])
                                                          : QStringLiteral("unknown error");
    return name + u'(' + QString::number(nCode) + u')';
}

}  // namespace mdlFunLib
