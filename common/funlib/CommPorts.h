#pragma once
// Serial ports: which of the port numbers 1..16 are present, choosing the next present one, testing
// that a port opens, remembering the choice for the other program, and texts of serial events.
//
// Port numbers map to device names by a fixed table, so a number means the same device on every
// start: COM1-COM4 are /dev/ttyS0-/dev/ttyS3 (built-in ports), COM5-COM12 are /dev/ttyUSB0-
// /dev/ttyUSB7 (USB serial adapters), COM13-COM16 are /dev/ttyACM0-/dev/ttyACM3 (USB modem-class
// devices). The settings store overrides single numbers: section CommPorts, key COM<n>, value the
// device path (for instance a /dev/serial/by-id/... name that stays with one adapter).
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QSerialPort;

namespace mdlFunLib {

inline constexpr int32_t kMaxCommPort = 16;
// The devices of the port numbers 1..16 (index 0 unused).
using CommDeviceTable = std::array<QString, kMaxCommPort + 1>;
// The serial control's error numbers for a port that is already in use and for a port number that
// names no port, and for any other failure to open.
inline constexpr int32_t kCommErrPortOpen = 8005;
inline constexpr int32_t kCommErrInvalidPort = 8002;
inline constexpr int32_t kCommErrOther = 8010;

// The device of a port number 1..16; empty for any other number.
[[nodiscard]] QString CommPortDevice(int32_t nPort);
// The port number of a device, 0 when it has none.
[[nodiscard]] int32_t CommPortNumber(const QString& sDevice);

// Where the list of present serial devices comes from; the real one asks the system, tests give a
// list of their own.
class CommPortSource {
public:
    virtual ~CommPortSource() = default;
    // Device paths of the serial ports present, in the system's order; table: the devices the port
    // numbers stand for (index 0 unused).
    [[nodiscard]] virtual QStringList PresentDevices(const CommDeviceTable& table) = 0;
};
// Installs a source (the caller keeps ownership); nullptr goes back to the system's.
void SetCommPortSource(CommPortSource* source);

// The system's source. Only the devices the port numbers stand for are looked at, each by its
// name: the automatic search asks every second, and listing every terminal of the system (what the
// serial port's own list does) cost the idle gateway several times the rest of its work. A
// built-in port's device (ttyS<n>) exists whether or not the machine has the port: the kernel
// makes one for every place a port may sit, and the serial driver tells the port's kind under the
// tty class folder, the unknown kind 0 for a place without a port (a device that tells no kind
// counts as present). The folders are the system's; a test gives trees of its own.
class SystemPorts final : public CommPortSource {
public:
    explicit SystemPorts(QString sDevRoot = QStringLiteral("/dev"),
                         QString sTtyClassRoot = QStringLiteral("/sys/class/tty"));
    [[nodiscard]] QStringList PresentDevices(const CommDeviceTable& table) override;

private:
    [[nodiscard]] bool BuiltInPortPresent(const QString& sName) const;
    QString m_sBuiltInPrefix;
    QString m_sTtyClassRoot;
};

// The serial control as these routines use it: its port number and its open state.
class CommControl {
public:
    virtual ~CommControl() = default;
    [[nodiscard]] virtual int32_t CommPort() const = 0;
    virtual void SetCommPort(int32_t nPort) = 0;
    // Opens (true) or closes the port: 0, or the error number with its description.
    virtual int32_t SetPortOpen(bool bOpen) = 0;
    [[nodiscard]] virtual QString LastErrorText() const = 0;
};

// The real control: the port number's device through QSerialPort.
class SerialCommControl final : public CommControl {
public:
    SerialCommControl();
    ~SerialCommControl() override;
    [[nodiscard]] int32_t CommPort() const override { return m_nPort; }
    void SetCommPort(int32_t nPort) override { m_nPort = nPort; }
    int32_t SetPortOpen(bool bOpen) override;
    [[nodiscard]] QString LastErrorText() const override { return m_sError; }
    [[nodiscard]] bool IsOpen() const;
    // The port itself, for the reads and writes of a link that keeps it open.
    [[nodiscard]] QSerialPort& Port() { return *m_port; }

private:
    int32_t m_nPort = 1;
    QString m_sError;
    std::unique_ptr<QSerialPort> m_port;
};

// The present port numbers, at most 16, ascending (a number present twice stays twice).
[[nodiscard]] std::vector<int32_t> EnumCommPorts();
// The first present port above the control's port, else the lowest; sets it on the control. 0 and
// the control unchanged when no port is present.
int32_t NextCommPort(CommControl& comm);
// Sets the control's port (nPort, or with 0 the next present one, or 1 when none), stores it as
// AppAttr/nCommPortUsing and tests it; false without a test when nPort was 0 and no port is present.
bool SelectCommPort(CommControl& comm, int32_t nPort, bool bShowMsg);
// SelectCommPort without the test: for a caller whose own open of the port right after is the
// test (each open takes the system's port lock, a file written and flushed to disk). False when
// nPort was 0 and no port is present.
bool ChooseCommPort(CommControl& comm, int32_t nPort);
// The waits of the port test, in ms.
struct CommDelays {
    int32_t nOpen = 5;   // after opening (AppAttr/nOpenCOMDelay)
    int32_t nClose = 0;  // after closing (AppAttr/nCloseCOMDelay)
};
// Where the port test takes its waits from: the running program's application settings object, as
// it was loaded and as the setup changed it. The program that owns that object installs this; until
// then, and with an empty function, the defaults apply.
void SetCommDelaySource(std::function<CommDelays()> source);

// True when the port opens and closes; otherwise false, and with bShowMsg logged and shown.
bool Comm_Useable(CommControl& comm, bool bShowMsg);
// The text of a serial event or error code (1001 and above).
[[nodiscard]] QString CommEventText(int32_t nCode);

}  // namespace mdlFunLib
