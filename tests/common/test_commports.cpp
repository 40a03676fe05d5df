// Serial-port discovery: the port list, the next port, the port choice and test, event texts.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSerialPort>
#include <QTemporaryDir>

#include "common/funlib/CommPorts.h"
#include "common/funlib/ErrorLog.h"
#include "common/funlib/Settings.h"
#include "tests/common/AppTestEnv.h"
#include "tests/support/FakeClock.h"
#include "tests/support/SocatPair.h"

using namespace mdlFunLib;

namespace {

// Checks how serial ports are numbered, listed, chosen and tested for use. The fakes stand in for
// the system's device search and for the port control, so most tests need no hardware; one test
// searches a folder tree it builds itself, and the last ones open a real pseudo-terminal. Port
// numbers pass through the settings first, which is why the tests hold an application environment
// of their own. The port source is one global pointer, so a test that sets it must clear it before
// its object is gone.
class FakePorts final : public CommPortSource {
public:
    // The fake is in force from construction to destruction. The destructor clears the pointer
    // without restoring an earlier source, so two of these must not overlap in one test.
    explicit FakePorts(QStringList devices) : list(std::move(devices)) { SetCommPortSource(this); }
    ~FakePorts() override { SetCommPortSource(nullptr); }
    QStringList PresentDevices(const mdlFunLib::CommDeviceTable& /*table*/) override { return list; }
    QStringList list;
};

class FakeComm final : public CommControl {
public:
    [[nodiscard]] int32_t CommPort() const override { return port; }
    void SetCommPort(int32_t n) override { port = n; }
    // Only opening can fail; closing gives 0. A failed attempt counts in opens too, so the count
    // tells whether a port was tried at all.
    int32_t SetPortOpen(bool bOpen) override {
        if (bOpen) ++opens;
        return bOpen ? openError : 0;
    }
    [[nodiscard]] QString LastErrorText() const override { return "fake"; }
    int32_t port = 1;
    int32_t openError = 0;
    int opens = 0;
};

TEST(CommPortMap, NumbersAndDevicesMapBothWaysAndSettingsOverride) {
    apptest::AppTestEnv t;
    // The pairs are the ends of three ranges: 1 to 4 are ttyS0 to ttyS3, 5 to 12 are ttyUSB0 to
    // ttyUSB7, and 13 to 16 are ttyACM0 to ttyACM3.
    const std::pair<int, const char*> fixed[] = {{1, "/dev/ttyS0"},    {4, "/dev/ttyS3"},
                                                 {5, "/dev/ttyUSB0"},  {12, "/dev/ttyUSB7"},
                                                 {13, "/dev/ttyACM0"}, {16, "/dev/ttyACM3"}};
    for (const auto& [n, dev] : fixed) {
        EXPECT_EQ(CommPortDevice(n), dev);
        EXPECT_EQ(CommPortNumber(dev), n);
    }
    // Numbers outside 1 to 16 give an empty device, and a device outside the ranges gives number
    // 0.
    EXPECT_EQ(CommPortDevice(0), "");
    EXPECT_EQ(CommPortDevice(17), "");
    EXPECT_EQ(CommPortNumber("/dev/ttyS4"), 0);
    // The blanks around the stored path are dropped. The setting takes the place of the built-in
    // device, so /dev/ttyS1 no longer has a number afterwards.
    MySaveSetting("Calvora", "CommPorts", "COM2", " /dev/serial/by-id/usb-FTDI-port0 ");
    EXPECT_EQ(CommPortDevice(2), "/dev/serial/by-id/usb-FTDI-port0");
    EXPECT_EQ(CommPortNumber("/dev/serial/by-id/usb-FTDI-port0"), 2);
    EXPECT_EQ(CommPortNumber("/dev/ttyS1"), 0);
}

struct EnumCase {
    const char* what;
    QStringList devices;
    std::vector<int32_t> ports;
};

class EnumPorts : public ::testing::TestWithParam<EnumCase> {};

TEST_P(EnumPorts, ListsKnownPortsAscending) {
    apptest::AppTestEnv t;
    FakePorts fake(GetParam().devices);
    EXPECT_EQ(EnumCommPorts(), GetParam().ports) << GetParam().what;
}

// Builds 17 entries: USB 7 down to 0, each twice, then ttyS0. The limit of sixteen is applied
// before sorting, so ttyS0 is cut off although port 1 would sort first.
QStringList ManyPorts() {
    QStringList l;
    for (int i = 7; i >= 0; --i) l << QString("/dev/ttyUSB%1").arg(i) << QString("/dev/ttyUSB%1").arg(i);
    l << "/dev/ttyS0";
    return l;
}

INSTANTIATE_TEST_SUITE_P(
    Lists, EnumPorts,
    ::testing::Values(EnumCase{"none", {}, {}},
                      EnumCase{"sorted", {"/dev/ttyS3", "/dev/ttyS0", "/dev/ttyS2"}, {1, 3, 4}},
                      EnumCase{"devices without a number are left out",
                               {"/dev/ttyACM3", "/dev/ttyS9", "/dev/pts/4", "/dev/ttyUSB1"},
                               {6, 16}},
                      EnumCase{"duplicates stay", {"/dev/ttyS1", "/dev/ttyS1"}, {2, 2}},
                      EnumCase{"at most sixteen, in the system's order",
                               ManyPorts(),
                               {5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12}}));

// The system's search over a device folder and a tty class folder of real files: a built-in
// port's device stands for every place a port may sit, and only the driver's kind tells whether a
// port is there (0: none). A device that tells no kind, or is no built-in port's, counts when it
// exists; a missing one never does.
TEST(SystemPortSearch, ABuiltInPortCountsOnlyWhereItsDriverTellsAKind) {
    const QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString dev = root.path() + "/dev", tty = root.path() + "/sys/class/tty";
    ASSERT_TRUE(QDir().mkpath(dev) && QDir().mkpath(tty));
    // Each device a character device, as the kernel's are (through a link: a test makes none).
    const auto device = [&dev](const QString& name) { return QFile::link("/dev/null", dev + '/' + name); };
    // Writes the type file the search reads for a device's kind, under the same name in the class
    // folder.
    const auto kind = [&tty](const QString& name, const QByteArray& type) {
        if (!QDir().mkpath(tty + '/' + name)) return false;
        QFile f(tty + '/' + name + "/type");
        return f.open(QIODevice::WriteOnly) && f.write(type) == type.size();
    };
    ASSERT_TRUE(device("ttyS0") && kind("ttyS0", "4\n"));  // a 16550A port
    ASSERT_TRUE(device("ttyS1") && kind("ttyS1", "0\n"));  // a place without a port
    ASSERT_TRUE(device("ttyS2"));                          // tells no kind
    // The link is removed again, which leaves a class entry whose device is missing.
    ASSERT_TRUE(device("ttyS3") && kind("ttyS3", "0\n") && QFile::remove(dev + "/ttyS3"));  // gone
    ASSERT_TRUE(device("ttyUSB0") && kind("ttyUSB0", "0\n"));  // not a built-in port's device
    {
        QFile plain(dev + "/ttyS4");  // no character device: not the kernel's place of a port
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
        ASSERT_TRUE(kind("ttyS4", "0\n"));
    }
    CommDeviceTable table;
    // ttyS0 stands in the table twice but is expected once in the result, and ttyACM0 was never
    // made. The loop fills the table from index 1, as port numbers start there.
    const QStringList names{"ttyS0", "ttyS1", "ttyS2", "ttyS3", "ttyUSB0", "ttyS4", "ttyS0", "ttyACM0"};
    for (int i = 0; i < names.size(); ++i) table[static_cast<size_t>(i + 1)] = dev + '/' + names[i];
    SystemPorts system(dev, tty);
    EXPECT_EQ(system.PresentDevices(table),
              (QStringList{dev + "/ttyS0", dev + "/ttyS2", dev + "/ttyUSB0", dev + "/ttyS4"}));

    // Through the port numbers: COM1 and COM3 of the four built-in places.
    apptest::AppTestEnv t;
    // All sixteen numbers are mapped, 5 and up to paths that don't exist, so no default device
    // name of the machine running the test can enter the list.
    for (int n = 1; n <= kMaxCommPort; ++n)
        MySaveSetting("Calvora", "CommPorts", QString("COM%1").arg(n),
                      dev + (n <= 4 ? QString("/ttyS%1").arg(n - 1) : QString("/none%1").arg(n)));
    SetCommPortSource(&system);
    EXPECT_EQ(EnumCommPorts(), (std::vector<int32_t>{1, 3}));
    // The source is a local object, so the global pointer must let go of it before the test
    // returns.
    SetCommPortSource(nullptr);
}

TEST(NextCommPort, TakesTheNextPresentPortAndWraps) {
    apptest::AppTestEnv t;
    FakePorts fake({"/dev/ttyS0", "/dev/ttyS2", "/dev/ttyS3"});  // COM1, COM3, COM4
    FakeComm comm;
    // With ports 1, 3 and 4 present, 4 wraps to 1. The starting port need not be present itself: 2
    // goes to 3, and 0 and 16 both go to 1.
    const std::pair<int, int> steps[] = {{3, 4}, {4, 1}, {2, 3}, {0, 1}, {16, 1}};
    for (const auto& [from, to] : steps) {
        comm.port = from;
        EXPECT_EQ(NextCommPort(comm), to) << from;
        EXPECT_EQ(comm.port, to);
    }
    fake.list.clear();
    comm.port = 3;
    // With no port present the result is 0 and the control keeps its old number.
    EXPECT_EQ(NextCommPort(comm), 0);
    EXPECT_EQ(comm.port, 3);
}

struct SelectCase {
    const char* what;
    QStringList devices;
    // An nPort of 0 asks for the next present port; another number is taken as given.
    int32_t from, nPort, openError;
    bool result;
    int32_t port, opens;
};

class SelectCommPortCases : public ::testing::TestWithParam<SelectCase> {};

TEST_P(SelectCommPortCases, StoresThePortBeforeItIsTested) {
    apptest::AppTestEnv t;
    testsupport::FakeClock clock;
    clock.SetStep(1);
    const SelectCase& c = GetParam();
    FakePorts fake(c.devices);
    FakeComm comm;
    comm.port = c.from;
    comm.openError = c.openError;
    EXPECT_EQ(SelectCommPort(comm, c.nPort, false), c.result) << c.what;
    EXPECT_EQ(comm.port, c.port) << c.what;
    EXPECT_EQ(comm.opens, c.opens) << c.what;
    // The number is stored even when the test of the port fails, so the setting follows the
    // control's port and not the result.
    EXPECT_EQ(MyGetSetting("Calvora", "AppAttr", "nCommPortUsing", ""), QString::number(c.port)) << c.what;
    EXPECT_TRUE(t.env.msgBox.shown.empty());
}

// In the second case the devices are ports 5 and 2, so the search from 2 gives 5. In the third,
// port 9 is not among the present devices and is still set, stored and tried once.
INSTANTIATE_TEST_SUITE_P(
    Choices, SelectCommPortCases,
    ::testing::Values(
        SelectCase{"no port present: port 1, nothing opened", {}, 7, 0, 0, false, 1, 0},
        SelectCase{"the next present port", {"/dev/ttyUSB0", "/dev/ttyS1"}, 2, 0, 0, true, 5, 1},
        SelectCase{"a given port that fails", {"/dev/ttyS1"}, 2, 9, kCommErrPortOpen, false, 9, 1}));

struct UseableCase {
    int32_t error;
    int text;
};

class CommUseable : public ::testing::TestWithParam<UseableCase> {};

TEST_P(CommUseable, AFailureIsLoggedAndShownWithItsReason) {
    apptest::AppTestEnv t;
    FakeComm comm;
    comm.port = 3;
    comm.openError = GetParam().error;
    // The quiet call comes first to show that the flag alone decides about the box; the result is
    // the same both times.
    EXPECT_FALSE(Comm_Useable(comm, false));
    EXPECT_TRUE(t.env.msgBox.shown.empty());
    EXPECT_FALSE(Comm_Useable(comm, true));
    ASSERT_EQ(t.env.msgBox.shown.size(), 1u);
    // The message ends with the port's name, the text for the reason and then text 732, each on
    // its own line.
    const QString expect = "COM3\r\n" + LangStr(GetParam().text) + "\r\n" + LangStr(732);
    EXPECT_TRUE(t.env.msgBox.shown[0].sPrompt.endsWith(expect + "\r\n"));
    EXPECT_TRUE(t.env.msgBox.shown[0].sPrompt.contains("Source : mdlFunLib.Comm_Useable"));
    EXPECT_TRUE(t.env.msgBox.shown[0].sPrompt.contains(QString("Number : %1").arg(GetParam().error)));
}

INSTANTIATE_TEST_SUITE_P(Errors, CommUseable,
                         ::testing::Values(UseableCase{kCommErrPortOpen, 730},
                                           UseableCase{kCommErrInvalidPort, 731},
                                           UseableCase{kCommErrOther, 4}));

TEST(CommEventText, NamesTheControlsEvents) {
    // The codes 1005 and 1012 check a gap inside the range and the first number past it.
    const std::pair<int, const char*> cases[] = {
        {1001, "comEventBreak(1001)"},  {1002, "comEventCTSTO(1002)"},  {1003, "comEventDSRTO(1003)"},
        {1004, "comEventFrame(1004)"},  {1005, "unknown error(1005)"},  {1006, "comEventOverrun(1006)"},
        {1007, "comEventCDTO(1007)"},   {1008, "comEventRxOver(1008)"}, {1009, "comEventRxParity(1009)"},
        {1010, "comEventTxFull(1010)"}, {1011, "comEventDCB(1011)"},    {1012, "unknown error(1012)"},
        {99999, "unknown error(99999)"}};
    for (const auto& [code, text] : cases) EXPECT_EQ(CommEventText(code), text);
}

// A pseudo-terminal pair from socat, one end mapped to a port number in the settings.
class SerialPair : public ::testing::Test {
protected:
    void SetUp() override {
        // A socat that never started skips the test. One that started but didn't give two ends
        // goes on to the next check and fails there with its output.
        if (!pair.Start() && !pair.Started()) GTEST_SKIP() << "socat is not available";
        ASSERT_EQ(pair.ends.size(), 2) << pair.output.toStdString();
        ends = pair.ends;
        MySaveSetting("Calvora", "CommPorts", "COM5", ends[0]);
    }
    apptest::AppTestEnv t;
    testsupport::SocatPair pair;
    QStringList ends;
};

TEST_F(SerialPair, ARealPortOpensAndAPortInUseGivesText730) {
    testsupport::FakeClock clock;
    clock.SetStep(1);
    SerialCommControl comm;
    comm.SetCommPort(5);
    EXPECT_TRUE(Comm_Useable(comm, true));
    // The trial closes the port again, otherwise the holder below could not take it.
    EXPECT_FALSE(comm.IsOpen());
    const std::vector<int32_t> present = EnumCommPorts();
    EXPECT_NE(std::find(present.begin(), present.end(), 5), present.end());

    // A second opener on the same end makes the trial fail with the text for a port in use.
    QSerialPort holder(ends[0]);
    ASSERT_TRUE(holder.open(QIODevice::ReadWrite));
    EXPECT_FALSE(Comm_Useable(comm, true));
    ASSERT_EQ(t.env.msgBox.shown.size(), 1u);
    EXPECT_TRUE(t.env.msgBox.shown[0].sPrompt.contains("COM5\r\n" + LangStr(730)));
    // The end must be free again, because port 6 is mapped to it further down.
    holder.close();

    comm.SetCommPort(6);  // /dev/ttyUSB1: not on this machine
    MySaveSetting("Calvora", "CommPorts", "COM6", t.env.Root() + "/no-such-tty");
    EXPECT_FALSE(Comm_Useable(comm, true));
    ASSERT_EQ(t.env.msgBox.shown.size(), 2u);
    EXPECT_TRUE(t.env.msgBox.shown[1].sPrompt.contains("COM6\r\n" + LangStr(731)));

    // A name without a folder is a device under /dev, present or not.
    ASSERT_TRUE(ends[0].startsWith("/dev/"));
    // Cutting the five characters of "/dev/" turns a path such as /dev/pts/4 into pts/4, which
    // must open the same device.
    MySaveSetting("Calvora", "CommPorts", "COM6", ends[0].mid(5));
    EXPECT_TRUE(Comm_Useable(comm, true));
    MySaveSetting("Calvora", "CommPorts", "COM6", "no-such-tty");
    EXPECT_FALSE(Comm_Useable(comm, false));
    EXPECT_EQ(comm.SetPortOpen(true), kCommErrInvalidPort);
}

}  // namespace
