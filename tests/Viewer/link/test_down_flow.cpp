// The download dialog's flow over fake links: the hand-over with the gateway through the settings
// store, the serial repeats and the reply time-out, which link wins, the buttons, the ticks of the
// file list, the progress and the saved files.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "common/mdlDefine.h"
#include "common/mdlDown.h"
#include "tests/Viewer/link/DownWorld.h"
#include "tests/support/EndRequest.h"

namespace {

using downtest::DownWorld;

QByteArray Order(uint8_t code, uint8_t arg) {
    mdlDown::Order o{0xFF, 0xFF, code, arg, 0};
    o[4] = static_cast<uint8_t>((0xFF + 0xFF + code + arg) & 0xFF);
    return mdlDown::ToBytes(o);
}
const QByteArray kEnter = Order(0xF1, 2);
const QByteArray kLeave = Order(0xF1, 1);

class DownFlow : public DownWorld {};

TEST_F(DownFlow, OnTheRs485BusTheSerialPortIsNeverBorrowedButStillHandedBack) {
    mdlFunLib::MySaveSetting("Calvora", "Calvora", "nEnabled", "-1");
    attr->nCommProtocol = 1;
    Make(false, false);
    flow->Load();
    timeline.Run(20);
    EXPECT_EQ(Setting("Calvora", "nEnabled"), "-1");
    EXPECT_EQ(serial->nOpened, 0);
    EXPECT_FALSE(flow->CommOpen());
    EXPECT_TRUE(flow->EthOpen());
    EXPECT_EQ(tcp->nListenPort, attr->nListenPort + 1);
    EXPECT_EQ(Setting("Ethernet", "nGoDownloadMode"), "255");
    // Nobody answers: the time-out ends the exchange and closes the dialog.
    timeline.Run(5000);
    EXPECT_EQ(Shown("The monitor does not answer."), 1);
    EXPECT_EQ(view.nCloseAsked, 1);
    EXPECT_TRUE(flow->QueryUnload());
    EXPECT_EQ(Setting("Calvora", "nEnabled"), "-1");
}

TEST_F(DownFlow, TheSerialPortIsOpenedOnlyWhenTheGatewayLetsGoOfIt) {
    for (const char* running : {"0", "-1"}) {
        SCOPED_TRACE(running);
        mdlFunLib::MySaveSetting("Calvora", "Calvora", "nRunning", running);
        mdlFunLib::MySaveSetting("Calvora", "AppAttr", "nCommPortUsing", "3");
        attr->nCommProtocol = 0;
        attr->nCommPort = 0;
        Make(false, false);
        flow->Load();
        timeline.Run(20);
        const bool bFree = QByteArray(running) == "0";
        EXPECT_EQ(flow->CommOpen(), bFree);
        // The port search starts just below the port used last and so lands on it again.
        if (bFree) {
            EXPECT_EQ(serial->CommPort(), 3);
        }
        // The gateway is asked to let go and gets the port back only when the dialog ends.
        EXPECT_EQ(Setting("Calvora", "nEnabled"), "0");
        timeline.Run(5000);
        EXPECT_TRUE(flow->QueryUnload());
        EXPECT_EQ(Setting("Calvora", "nEnabled"), "-1");
        EXPECT_FALSE(serial->IsOpen());
        flow.reset();
        env.msgBox.shown.clear();
    }
}

TEST_F(DownFlow, WithoutAnswerTheEnterOrderGoesOutThreeTimesAndTheTimeOutClosesTheDialog) {
    mdlFunLib::MySaveSetting("Calvora", "Calvora", "nRunning", "0");
    Make(false, false);
    flow->Load();
    timeline.Run(20);
    ASSERT_FALSE(serial->end.sent.empty());
    const int64_t t0 = serial->end.sent.front().at;
    // Cancel while the init reply is awaited does nothing.
    EXPECT_FALSE(flow->QueryUnload());
    timeline.Run(4900);
    std::vector<int64_t> at;
    for (const auto& s : serial->end.sent) {
        EXPECT_EQ(s.bytes, kEnter);
        at.push_back(s.at - t0);
    }
    constexpr int64_t kEvery = clsDownFlow::kRepeatOrder.nIntervalMs;
    static_assert(clsDownFlow::kRepeatOrder.nRetries == 2);
    EXPECT_EQ(at, (std::vector<int64_t>{0, kEvery, 2 * kEvery}));
    EXPECT_EQ(view.nCloseAsked, 0);
    timeline.Run(200);
    EXPECT_EQ(Shown("The monitor does not answer."), 1);
    EXPECT_EQ(view.nCloseAsked, 1);
    EXPECT_EQ(flow->nDownloadFlow(), clsDownSession::kEnded);
    // The leave order went out before the port was handed back.
    EXPECT_EQ(serial->end.sent.back().bytes, kLeave);
    EXPECT_EQ(Setting("Calvora", "nEnabled"), "-1");
}

TEST_F(DownFlow, TheLinkThatAnswersFirstCarriesTheDownloadAndTheOtherIsClosed) {
    for (const bool bSerialWins : {true, false}) {
        SCOPED_TRACE(bSerialWins ? "serial" : "tcp");
        memory = monitorsim::DownloadMemory();
        Offer({100}, 1);
        live->SetLinked(true);
        mdlFunLib::MySaveSetting("Calvora", "Calvora", "nRunning", "0");
        Make(bSerialWins, !bSerialWins);
        flow->Load();
        timeline.Run(20);
        ASSERT_TRUE(flow->CommOpen());
        if (!bSerialWins) tcp->MonitorConnects();
        timeline.Run(200);
        EXPECT_EQ(flow->nDownloadFlow(), clsDownSession::kListShown);
        EXPECT_EQ(flow->nLinkType(), bSerialWins ? clsDownSession::kSerial : clsDownSession::kTcp);
        // A serial win leaves the gateway without that monitor; a TCP win gives the port back at once.
        EXPECT_EQ(live->bLinked, !bSerialWins);
        EXPECT_EQ(flow->EthOpen(), !bSerialWins);
        EXPECT_EQ(flow->CommOpen(), bSerialWins);
        EXPECT_EQ(Setting("Calvora", "nEnabled"), bSerialWins ? "0" : "-1");
        // A second connection after the init reply is not taken.
        tcp->MonitorConnects();
        timeline.Run(10);
        EXPECT_EQ(tcp->nAccepted, bSerialWins ? 0 : 1);
        EXPECT_TRUE(flow->QueryUnload());
        flow.reset();
    }
}

// A monitor that refuses the enter order (its reply lacks the ready flag) is asked again a second
// later; its answer to a repeat carries the download over the serial link. Three refusals use up
// the repeats and the time-out ends the dialog.
TEST_F(DownFlow, AnAnswerToARepeatedEnterOrderIsHeardAfterARefusal) {
    const struct {
        int nRefused;
        bool bListed;
    } cases[] = {{1, true}, {2, true}, {3, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nRefused);
        memory = monitorsim::DownloadMemory();
        Offer({100}, 1);
        memory.nRefuseEnter = c.nRefused;
        env.msgBox.shown.clear();
        mdlFunLib::MySaveSetting("Calvora", "Calvora", "nRunning", "0");
        Make(true, false);
        flow->Load();
        timeline.Run(20);
        ASSERT_TRUE(flow->CommOpen());
        timeline.Run(clsDownFlow::kRepeatOrder.nIntervalMs * c.nRefused + 200);
        EXPECT_EQ(flow->nDownloadFlow() == clsDownSession::kListShown, c.bListed);
        EXPECT_EQ(flow->nLinkType(), c.bListed ? clsDownSession::kSerial : clsDownSession::kNoLink);
        timeline.Run(5000);
        EXPECT_EQ(Shown("The monitor does not answer."), c.bListed ? 0 : 1);
        EXPECT_TRUE(flow->QueryUnload());
        flow.reset();
    }
}

// However the exchange ends, the leave order is on the link before it closes: the monitor hears
// it and goes back to its live data. The fake links hold a write until the event loop runs on,
// and a link closed before then drops it, as real ports do.
TEST_F(DownFlow, TheMonitorHearsTheLeaveOrderOnEitherLinkHoweverTheExchangeEnds) {
    enum class End { CancelAtTheList, LastFileSaved, StoppedDuringTheFetch };
    const struct {
        const char* name;
        bool bSerial;
        End end;
    } cases[] = {
        {"serial, cancel at the list", true, End::CancelAtTheList},
        {"tcp, cancel at the list", false, End::CancelAtTheList},
        {"serial, last file saved", true, End::LastFileSaved},
        {"tcp, last file saved", false, End::LastFileSaved},
        {"tcp, stopped during the fetch", false, End::StoppedDuringTheFetch},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        memory = monitorsim::DownloadMemory();
        Offer({3000, 3000}, 2);
        mdlFunLib::MySaveSetting("Calvora", "Calvora", "nRunning", "0");
        if (c.bSerial) {
            attr->nCommProtocol = 0;
            Make(true, false);
            flow->Load();
            timeline.Run(300);
        } else {
            ListOverTcp();
        }
        ASSERT_EQ(flow->nDownloadFlow(), clsDownSession::kListShown);
        ASSERT_TRUE(memory.InDownloadMode());
        switch (c.end) {
            case End::CancelAtTheList:
                // Pressed between two turns of the event loop: the links close in the same call.
                EXPECT_TRUE(flow->QueryUnload());
                break;
            case End::LastFileSaved:
                flow->cmdDownload_Click();
                timeline.Run(3000);
                EXPECT_EQ(flow->GetDownFiles().size(), 2);
                break;
            case End::StoppedDuringTheFetch:
                flow->cmdDownload_Click();
                timeline.Run(1);
                flow->cmdDownload_Click();
                break;
        }
        EXPECT_EQ(flow->nDownloadFlow(), clsDownSession::kEnded);
        EXPECT_EQ(memory.LeaveOrders(), 1);
        EXPECT_FALSE(memory.InDownloadMode());
        const auto& sent = c.bSerial ? serial->end.sent : tcp->end.sent;
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.back().bytes, kLeave);
        flow.reset();
        attr->nCommProtocol = 0;
    }
}

TEST_F(DownFlow, TicksFollowTheRowsAcrossASwitchOfTheFileType) {
    Offer({100, 100, 100, 100, 100}, 2);
    ListOverTcp();
    ASSERT_EQ(flow->nDownloadFlow(), clsDownSession::kListShown);
    const auto rows = [&] {
        std::vector<std::pair<int, bool>> r;
        for (const auto& row : flow->Rows()) r.emplace_back(row.nPos, row.bTicked);
        return r;
    };
    using R = std::vector<std::pair<int, bool>>;
    EXPECT_EQ(rows(), (R{{0, true}, {1, true}}));
    flow->cboFileType_Click(1);
    EXPECT_EQ(rows(), (R{{0, true}, {1, true}, {2, false}, {3, false}, {4, false}}));
    // An old file ticked while all are shown is not fetched once only the new ones are shown.
    flow->SetTicked(3, true);
    flow->SetTicked(1, false);
    flow->cboFileType_Click(0);
    EXPECT_EQ(rows(), (R{{0, false}, {1, true}}));
    flow->cboFileType_Click(1);
    EXPECT_EQ(rows(), (R{{0, false}, {1, true}, {2, false}, {3, false}, {4, false}}));
    flow->cmdSelect_Click(0);
    EXPECT_EQ(flow->Rows().back().bTicked, true);
    flow->cmdSelect_Click(1);
    // Nothing ticked: Download is refused and the list stays.
    flow->cmdDownload_Click();
    EXPECT_EQ(Shown("No file is selected."), 1);
    EXPECT_EQ(flow->nDownloadFlow(), clsDownSession::kListShown);
    EXPECT_EQ(attr->nDownLoadFileType, 1);
}

TEST_F(DownFlow, AFileOf3000BytesShowsItsProgressAndIsSavedWhole) {
    Offer({3000, 1000}, 2);
    ListOverTcp();
    flow->cmdDownload_Click();
    EXPECT_FALSE(view.bCancel);
    timeline.Run(2000);
    ASSERT_EQ(flow->nDownloadFlow(), clsDownSession::kEnded);
    std::vector<QString> shown;
    for (const auto& [row, f] : view.progress)
        shown.push_back(QStringLiteral("%1:%2").arg(row).arg(static_cast<double>(f) * 100.0, 0, 'f', 1));
    EXPECT_EQ(shown, (std::vector<QString>{"1:34.1", "1:68.3", "1:100.0", "2:100.0"}));
    const QStringList names = flow->GetDownFiles();
    ASSERT_EQ(names.size(), 2);
    // <folder>/<file number>-<exam ID>-<save time>.trc, the bytes exactly as the monitor holds them.
    EXPECT_TRUE(QFileInfo(names[0]).fileName().contains(QRegularExpression("^1-ID1-\\d{14}\\.trc$")))
        << names[0].toStdString();
    EXPECT_EQ(QFileInfo(names[0]).absolutePath(), QDir(attr->sDownloadPath).absolutePath());
    QFile f(names[0]);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), monitorsim::DownloadMemory::FromFile(names[0])->bytes);
    EXPECT_EQ(QFileInfo(names[0]).size(), 3000);
    EXPECT_EQ(QFileInfo(names[1]).size(), 1000);
    EXPECT_EQ(Shown("The download is finished."), 1);
    EXPECT_TRUE(view.bCancel);
    EXPECT_FALSE(view.bControls);
    EXPECT_EQ(tcp->end.sent.back().bytes, kLeave);
    EXPECT_EQ(memory.FilesSent(), (std::vector<int>{1, 2}));
}

// A data frame cut short on TCP (its rest lost) is asked for again when the frame wait ends, and
// the file is saved whole, then the next one: the first, a middle and the last frame of a file,
// cut after its head or inside its payload.
TEST_F(DownFlow, ACutDataFrameOnTcpIsAskedForAgainAndTheFileIsSavedWhole) {
    const struct { int nFrame, nBytes; } cases[] = {{1, 500}, {3, 7}, {5, 500}, {5, 1030}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("frame %1 cut to %2 bytes").arg(c.nFrame).arg(c.nBytes).toStdString());
        memory = monitorsim::DownloadMemory();
        env.msgBox.shown.clear();
        Offer({4500, 1000}, 2);
        memory.nCutFrame = c.nFrame;
        memory.nCutBytes = c.nBytes;
        ListOverTcp();
        ASSERT_EQ(flow->nDownloadFlow(), clsDownSession::kListShown);
        flow->cmdDownload_Click();
        timeline.Run(clsDownFlow::kFrameWait + 2000);
        ASSERT_EQ(flow->nDownloadFlow(), clsDownSession::kEnded);
        EXPECT_EQ(memory.nCutFrame, 0);  // the cut frame went out
        EXPECT_EQ(Shown("The monitor does not answer."), 0);
        EXPECT_EQ(Shown("The download is finished."), 1);
        const QStringList names = flow->GetDownFiles();
        ASSERT_EQ(names.size(), 2);
        QFile f(names[0]);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), monitorsim::DownloadMemory::FromFile(names[0])->bytes);
        EXPECT_EQ(QFileInfo(names[0]).size(), 4500);
        EXPECT_EQ(QFileInfo(names[1]).size(), 1000);
        // The re-send order of that frame follows the cut frame.
        const QByteArray reSend =
            QByteArray::fromHex("FFFFF4") + char(c.nFrame) + char((0xF2 + c.nFrame) & 0xFF);
        int nReSent = 0;
        for (const auto& w : tcp->end.sent) nReSent += w.bytes == reSend ? 1 : 0;
        EXPECT_EQ(nReSent, 1);
        EXPECT_EQ(memory.FilesSent(), (std::vector<int>{1, 2}));
        EXPECT_TRUE(flow->QueryUnload());
        flow.reset();
    }
}

// Files that fill their last frame exactly take no further frame: each frame once, the bytes whole.
TEST_F(DownFlow, FilesOfWholeFramesTakeNoFrameMore) {
    Offer({2048, 1024}, 2);
    ListOverTcp();
    flow->cmdDownload_Click();
    timeline.Run(2000);
    ASSERT_EQ(flow->nDownloadFlow(), clsDownSession::kEnded);
    std::vector<QString> shown;
    for (const auto& [row, f] : view.progress)
        shown.push_back(QStringLiteral("%1:%2").arg(row).arg(static_cast<double>(f) * 100.0, 0, 'f', 1));
    EXPECT_EQ(shown, (std::vector<QString>{"1:50.0", "1:100.0", "2:100.0"}));
    const QStringList names = flow->GetDownFiles();
    ASSERT_EQ(names.size(), 2);
    EXPECT_EQ(QFileInfo(names[0]).size(), 2048);
    EXPECT_EQ(QFileInfo(names[1]).size(), 1024);
    EXPECT_EQ(Shown("The download is finished."), 1);
    EXPECT_EQ(memory.FilesSent(), (std::vector<int>{1, 2}));
}

TEST_F(DownFlow, StoppingAfterTwoOfFiveFilesKeepsExactlyThoseTwo) {
    Offer({1500, 1500, 1500, 1500, 1500}, 5);
    ListOverTcp();
    flow->cmdDownload_Click();
    // Each file takes two frames and the pause after it; stop once two are saved.
    for (int i = 0; i < 400 && flow->GetDownFiles().size() < 2; ++i) timeline.Run(1);
    flow->cmdDownload_Click();
    timeline.Run(6000);
    EXPECT_EQ(flow->GetDownFiles().size(), 2);
    EXPECT_EQ(flow->nDownloadFlow(), clsDownSession::kEnded);
    EXPECT_EQ(Shown("The download is finished."), 0);
    EXPECT_TRUE(flow->QueryUnload());
}

TEST_F(DownFlow, RecordingsThatCannotBeSavedOrHaveNoSizeAreNamedToTheUserOnce) {
    Offer({1000, 0, 1000}, 3);
    ListOverTcp();
    flow->cmdDownload_Click();
    timeline.Run(3000);
    EXPECT_EQ(flow->nDownloadFlow(), clsDownSession::kEnded);
    EXPECT_EQ(flow->GetDownFiles().size(), 2);
    ASSERT_EQ(Shown("These recordings could not be saved:"), 1);
    EXPECT_TRUE(env.msgBox.shown.back().sPrompt.contains("2 ID2: the monitor gives no size"));
    EXPECT_EQ(Shown("The download is finished."), 0);
}

TEST_F(DownFlow, AWriteFailureIsReportedAndTheFileIsNotAmongTheSaved) {
    Offer({1000}, 1);
    // The folder cannot be made: a file stands where it should be.
    QFile blocker(attr->sDownloadPath);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ListOverTcp();
    EXPECT_EQ(Shown("The download folder cannot be made"), 1);
    flow->cmdDownload_Click();
    timeline.Run(2000);
    EXPECT_TRUE(flow->GetDownFiles().isEmpty());
    EXPECT_EQ(Shown("These recordings could not be saved:"), 1);
    EXPECT_EQ(Shown("The download is finished."), 0);
}

// The system's end request while the monitor's answer is awaited: the dialog closes at once and the
// leave order goes out, so the monitor sends live data again; a user's Cancel there waits.
TEST_F(DownFlow, TheSystemsEndRequestInTheHandOverEndsTheSessionAndCloses) {
    mdlFunLib::MySaveSetting("Calvora", "Calvora", "nRunning", "0");
    Make(false, false);
    flow->Load();
    timeline.Run(20);
    ASSERT_FALSE(serial->end.sent.empty());
    ASSERT_FALSE(flow->QueryUnload());
    const testsupport::ScopedEndRequest ending;
    EXPECT_TRUE(flow->QueryUnload());
    timeline.Run(100);
    ASSERT_FALSE(serial->end.sent.empty());
    EXPECT_EQ(serial->end.sent.back().bytes, kLeave);
}

}  // namespace
