// The single-port serial link tick by tick on a fake port and a fake clock: frames cut out of the
// bytes by their length, checked and forwarded, and the port lent to the viewer's download.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <QFile>
#include <memory>
#include <vector>

#include "Vido/TovraFrame.h"
#include "Vido/clsRS485.h"
#include "Vido/cltCalvoraDev.h"
#include "common/mdlFunLib.h"
#include "tests/Vido/SerialFixture.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FakeSerialPort.h"
#include "tests/support/TestEnv.h"

namespace {

using serialtest::Frame;
using serialtest::Head;
using serialtest::Notes;
using serialtest::Reply;
using vido::clsDevice;
using vido::cltCalvoraDev;

const QByteArray kExitDownload = QByteArray::fromHex("FFFFF101F0");

QString Setting(const char* key) {
    return mdlFunLib::MyGetSetting("Calvora", "Calvora", key, "missing");
}

class SerialLink : public ::testing::Test {
protected:
    void SetUp() override {
        clock.SetStep(1);
        attr.nCommPort = 1;
        env.app.debug = 1;  // the frame checks' texts are kept only in debug mode
    }
    void TearDown() override {
        if (link) vido::Calvora_TaskOver(port, timer);
    }

    void Start() {
        rs485 = std::make_unique<vido::clsRS485>();
        link = std::make_unique<cltCalvoraDev>(*rs485, attr);
        link->SendData = [this](uint8_t, const QByteArray& b, int32_t n) { sent.push_back(b.left(n)); };
        vido::Calvora_TaskInit(*link, port, timer);
    }
    // One tick of the link's timer, 10 ms after the last.
    void Tick(uint32_t ms = 10) {
        clock.AdvanceMs(ms);
        ASSERT_TRUE(timer.Fire());
    }
    void Send(const QByteArray& bytes) {
        port.Feed(bytes);
        Tick();
    }
    // The first frame links the monitor (type 21, FM(AP): 13-byte frames) and is not forwarded.
    void Link() {
        Send(Frame(Head(0x11, 21, 1)));
        ASSERT_TRUE(Dev().bLinked) << Notes(Dev().DevMsg).join('\n').toStdString();
        ASSERT_EQ(Dev().nRequireLen, 13);
        ASSERT_TRUE(sent.empty());
    }
    [[nodiscard]] clsDevice& Dev() const { return *link->Item("Dev255"); }

    testsupport::TestEnv env;
    testsupport::FakeClock clock;
    vido::SerialLinkAttr attr;
    testsupport::FakeSerialPort port;
    testsupport::FakeLinkTimer timer;
    std::unique_ptr<vido::clsRS485> rs485;
    std::unique_ptr<cltCalvoraDev> link;
    std::vector<QByteArray> sent;
};

TEST_F(SerialLink, OpensItsPortSendsTheLeaveDownloadOrderAndTicksEvery10Ms) {
    Start();
    EXPECT_TRUE(link->PortIsOpen());
    EXPECT_EQ(port.settings, "57600,N,8,1");
    ASSERT_EQ(port.written.size(), 1u);
    EXPECT_EQ(port.written[0], kExitDownload);
    EXPECT_EQ(timer.interval, 10);
    EXPECT_TRUE(timer.Running());
    EXPECT_EQ(Setting("nEnabled"), "-1");
    EXPECT_EQ(Setting("nRunning"), "-1");
}

const QByteArray kGood = Reply(Head(0x11, 21, 1), 13);

struct DecodeCase {
    const char* name;
    std::vector<QByteArray> reads;  // each read arrives on its own tick
    int forwarded;
    const char* note;  // the record's last note, or nullptr for none
};

class SerialDecode : public SerialLink, public ::testing::WithParamInterface<DecodeCase> {};

TEST_P(SerialDecode, FramesAreCutByTheirLengthAndTheLinkRecovers) {
    const DecodeCase& c = GetParam();
    Start();
    Link();
    const int notes = Dev().DevMsg.Count;
    for (const QByteArray& r : c.reads) Send(r);
    Tick(cltCalvoraDev::kStaleMs);  // a quiet gap: a frame begun and not completed is given up
    EXPECT_EQ(static_cast<int>(sent.size()), c.forwarded);
    for (const QByteArray& f : sent) EXPECT_EQ(f.mid(vido::kFrameHeadLen), kGood);
    const QStringList added = Notes(Dev().DevMsg).mid(notes).filter("cltCalvoraDev");
    if (c.note) {
        ASSERT_FALSE(added.isEmpty());
        EXPECT_EQ(added.last(), c.note);
    } else {
        EXPECT_TRUE(added.isEmpty()) << added.join('\n').toStdString();
    }
    EXPECT_EQ(link->PendingBytes(), 0);
    EXPECT_TRUE(Dev().bLinked);
    Send(Frame(kGood));
    EXPECT_EQ(static_cast<int>(sent.size()), c.forwarded + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Reads, SerialDecode,
    ::testing::Values(
        DecodeCase{"OneFrame", {Frame(kGood)}, 1, nullptr},
        DecodeCase{"TwoFramesInOneRead", {Frame(kGood) + Frame(kGood)}, 2, nullptr},
        DecodeCase{"SplitFrameIsJoined", {Frame(kGood).left(5), Frame(kGood).mid(5)}, 1, nullptr},
        DecodeCase{"FrameAndAHalf", {Frame(kGood) + Frame(kGood).left(9), Frame(kGood).mid(9)}, 2, nullptr},
        DecodeCase{"SixBytesThenSilence", {Frame(kGood).left(6)}, 0, "cltCalvoraDev.Decode: Receive Len=6<7"},
        DecodeCase{"HalfAFrameThenSilence",
                   {Frame(kGood).left(10)},
                   0,
                   "cltCalvoraDev.Decode: Head package : Rec/Exp=10/19"},
        DecodeCase{
            "BadSum", {Frame(kGood, 200, 1)}, 0, "cltCalvoraDev.Decode: Head package : Checksum invaild"},
        DecodeCase{"BadSumDropsWhatFollows",
                   {Frame(kGood, 200, 1) + Frame(kGood)},
                   0,
                   "cltCalvoraDev.Decode: Head package : Checksum invaild"},
        DecodeCase{"Style18",
                   {Frame(kGood, 18)},
                   0,
                   "cltCalvoraDev.Decode: Head package : Invalid Package style(18)"},
        DecodeCase{"Style18ThenAGoodFrame",
                   {Frame(kGood, 18) + Frame(kGood)},
                   1,
                   "cltCalvoraDev.Decode: Head package : Invalid Package style(18)"},
        DecodeCase{"LengthTooSmall",
                   {QByteArray::fromHex("0400FFC80000")},
                   0,
                   "cltCalvoraDev.Decode: Head package : Invalid Frame Len (4)"},
        DecodeCase{"LengthTooLarge",
                   {QByteArray::fromHex("0128FFC80000") + kGood},
                   0,
                   "cltCalvoraDev.Decode: Head package : Invalid Frame Len (10241)"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(SerialLink, AFrameOfAnotherLengthUnlinksAndTheNextFrameLinksAgain) {
    Start();
    Link();
    Send(Frame(Reply(Head(0x11, 21, 1), 12)));
    EXPECT_FALSE(Dev().bLinked);
    EXPECT_TRUE(Notes(Dev().DevMsg).contains("cltCalvoraDev.CalvoraDecode: Rec/Exp=12/13"));
    Send(Frame(Head(0x11, 21, 1).left(6)));
    EXPECT_TRUE(Notes(Dev().DevMsg).contains("cltCalvoraDev.CalvoraDecode: Rec/Exp=6/>=7"));
    Send(Frame(kGood));
    EXPECT_TRUE(Dev().bLinked);
    EXPECT_TRUE(sent.empty());
}

TEST_F(SerialLink, ASilentMonitorIsUnlinkedAfterTheWaitTimeout) {
    Start();
    Link();
    Tick(1900);
    EXPECT_TRUE(Dev().bLinked);
    Tick(200);
    EXPECT_FALSE(Dev().bLinked);
    EXPECT_TRUE(Notes(Dev().DevMsg).contains("cltCalvoraDev.Timer: Wait Timeout"));
}

// Any bytes seen are a sign of life: a damaged frame between two good seconds costs only its own
// second, and bytes that waited through a stalled loop are read before silence is judged.
TEST_F(SerialLink, ADamagedFrameOrAStalledLoopCostsNoGoodSecond) {
    Start();
    Link();
    const struct {
        const char* name;
        QByteArray bytes;
    } damaged[] = {
        {"bad sum", Frame(kGood, 200, 1)},
        {"truncated", Frame(kGood).left(10)},
        {"bad length", QByteArray::fromHex("0400FFC80000")},
    };
    size_t forwarded = 0;
    for (const auto& d : damaged) {
        Tick(990);
        Send(Frame(kGood));
        ASSERT_EQ(sent.size(), ++forwarded) << d.name;
        Tick(990);
        Send(d.bytes);
        Tick(990);
        Send(Frame(kGood));
        EXPECT_TRUE(Dev().bLinked) << d.name;
        EXPECT_EQ(sent.size(), ++forwarded) << d.name << ": the good second after the damaged one";
    }
    // The loop held back for 2.5 s while a frame waited in the port.
    port.Feed(Frame(kGood));
    Tick(2500);
    EXPECT_TRUE(Dev().bLinked);
    EXPECT_EQ(sent.size(), ++forwarded);
    EXPECT_FALSE(Notes(Dev().DevMsg).contains("cltCalvoraDev.Timer: Wait Timeout"));
}

TEST_F(SerialLink, TheViewersDownloadBorrowsThePortAndGivesItBack) {
    Start();
    Link();
    port.Feed(Frame(kGood).left(8));  // half a frame waits when the port is taken away
    mdlFunLib::MySaveSetting("Calvora", "Calvora", "nEnabled", "0");
    link->ReadEnabledSetting();  // the gateway's second
    EXPECT_FALSE(port.open) << "given up at once";
    Tick();
    EXPECT_FALSE(port.open);
    EXPECT_FALSE(link->PortIsOpen());
    EXPECT_EQ(Setting("nRunning"), "0");
    EXPECT_FALSE(Dev().bLinked);
    EXPECT_EQ(timer.interval, 1000);
    EXPECT_EQ(link->PendingBytes(), 0);
    const int opens = port.opens;
    for (int i = 0; i < 3; ++i) Tick(1000);
    EXPECT_EQ(port.opens, opens);  // left alone while lent

    port.written.clear();
    mdlFunLib::MySaveSetting("Calvora", "Calvora", "nEnabled", "-1");
    link->ReadEnabledSetting();
    Tick(1000);
    EXPECT_EQ(Setting("nRunning"), "-1");
    EXPECT_TRUE(port.open);
    ASSERT_EQ(port.written.size(), 1u);
    EXPECT_EQ(port.written[0], kExitDownload);
    EXPECT_EQ(timer.interval, 10);
    Send(Frame(Head(0x11, 21, 1)));
    Send(Frame(kGood));
    EXPECT_EQ(sent.size(), 1u);
}

TEST_F(SerialLink, TheDownloadSwitchIsReadAgainOnlyWhenTheSettingsFileChanged) {
    Start();
    Tick();
    const QByteArray path = QFile::encodeName(mdlFunLib::SettingsFile("Calvora"));
    struct stat before {};
    ASSERT_EQ(::stat(path.constData(), &before), 0);
    // The value changed behind the store's back, same size, same file, same time: not read.
    QFile f(QString::fromLocal8Bit(path));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray text = f.readAll();
    f.close();
    ASSERT_TRUE(text.contains("nEnabled=-1"));
    text.replace("nEnabled=-1", "nEnabled=00");
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.write(text);
    f.close();
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.constData(), times, 0), 0);
    for (int i = 0; i < 5; ++i) {
        link->ReadEnabledSetting();
        Tick();
    }
    EXPECT_TRUE(link->Enabled());
    EXPECT_TRUE(port.open);
    // Once the file shows a change, the new value counts.
    const timespec later[2] = {before.st_atim, {before.st_mtim.tv_sec + 1, before.st_mtim.tv_nsec}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.constData(), later, 0), 0);
    link->ReadEnabledSetting();
    Tick();
    EXPECT_FALSE(link->Enabled());
    EXPECT_FALSE(port.open);
}

// The open port's tick runs a hundred times a second and asks the file system nothing: the
// download's switch changes only through the gateway's once-a-second task.
TEST_F(SerialLink, TheOpenPortsTickReadsNoSetting) {
    Start();
    Link();
    mdlFunLib::MySaveSetting("Calvora", "Calvora", "nEnabled", "0");
    for (int i = 0; i < 99; ++i) Tick();
    EXPECT_TRUE(link->Enabled());
    EXPECT_TRUE(port.open);
    Send(Frame(kGood));
    EXPECT_EQ(sent.size(), 1u);
    link->ReadEnabledSetting();
    EXPECT_FALSE(port.open);
    EXPECT_EQ(Setting("nRunning"), "0");
}

// The search's each try opens the port once: the link's own open is the test. Every open takes the
// system's port lock, a file written and flushed to disk.
TEST_F(SerialLink, TheSearchOpensEachPortItTriesOnce) {
    serialtest::PresentPorts present({"/dev/ttyS0", "/dev/ttyS2", "/dev/ttyS3"});
    attr.nCommPort = 0;
    Start();
    for (const int32_t nNext : {3, 4, 1, 3}) {
        for (int i = 0; i < 400 && port.open; ++i) Tick();
        ASSERT_FALSE(port.open);
        const int opens = port.opens;
        Tick(1000);
        ASSERT_TRUE(port.open);
        EXPECT_EQ(port.port, nNext);
        EXPECT_EQ(port.opens, opens + 1);
    }
    // A present port that fails to open is left for the next, silently.
    port.openError = mdlFunLib::kCommErrPortOpen;
    for (int i = 0; i < 400 && port.open; ++i) Tick();
    for (int i = 0; i < 5; ++i) Tick(1000);
    EXPECT_FALSE(port.open);
    EXPECT_FALSE(QFile::exists(mdlFunLib::ErrorLogFile()) &&
                 QString::fromLatin1([] {
                     QFile f(mdlFunLib::ErrorLogFile());
                     return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
                 }())
                     .contains("cltCalvoraDev.OpenComm"));
}

TEST_F(SerialLink, WithTheAutomaticPortASilentPortIsLeftForTheNextPresentOne) {
    serialtest::PresentPorts present({"/dev/ttyS0", "/dev/ttyS2"});
    attr.nCommPort = 0;
    Start();
    EXPECT_EQ(port.port, 1);
    for (int i = 0; i < 310 && port.open; ++i) Tick();
    EXPECT_FALSE(port.open);
    EXPECT_EQ(timer.interval, 1000);
    Tick(1000);
    EXPECT_TRUE(port.open);
    EXPECT_EQ(port.port, 3);
    EXPECT_EQ(timer.interval, 10);
}

TEST_F(SerialLink, APortThatCannotBeOpenedIsTriedOnceASecondWithoutRewritingTheSettings) {
    port.openError = mdlFunLib::kCommErrInvalidPort;
    Start();
    EXPECT_FALSE(port.open);
    EXPECT_EQ(timer.interval, 1000);
    const auto inode = [] {
        struct stat st {};
        return ::stat(QFile::encodeName(mdlFunLib::SettingsFile("Calvora")).constData(), &st) == 0 ? st.st_ino
                                                                                                   : 0;
    };
    const ino_t before = inode();
    ASSERT_NE(before, 0u);
    for (int i = 0; i < 5; ++i) Tick(1000);
    EXPECT_EQ(inode(), before);
    EXPECT_EQ(port.opens, 0);
    // The port comes back: taken at the next try, and the link ticks every 10 ms again.
    port.openError = 0;
    Tick(1000);
    EXPECT_TRUE(port.open);
    EXPECT_EQ(timer.interval, 10);
}

TEST_F(SerialLink, LineErrorsGoToTheLinkLog) {
    Start();
    ASSERT_TRUE(port.OnComm);
    port.OnComm(1005);
    EXPECT_TRUE(Notes(link->LinkMsg()).contains("cltCalvoraDev: unknown error(1005)"));
}

}  // namespace
