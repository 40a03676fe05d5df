/*
 * Drives the download of files from a monitor over a serial port or a TCP connection, whichever
 * link brings the accepted init reply. The session object builds the orders and judges the
 * replies, while this code moves the bytes, runs the timers and updates the view. Reads are queued
 * in m_reads, a short timer feeds them to the session, and Monitor_Decode turns each answer into
 * the next order, a saved file or a repeat. session.nDownloadFlow is the phase shared by the
 * steps; it can change during waits that let events through, so it is checked again after them.
 * Load comes first, because it resets the state and starts the timer that opens the session.
 */
#include "Viewer/link/clsDownFlow.h"

#include <QCoreApplication>

#include "Viewer/bed/Globals.h"
#include "Viewer/bed/clsDevice.h"
#include "Viewer/bed/cltDevice.h"
#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsAppAttr.h"
#include "common/funlib/ErrorLog.h"
#include "common/funlib/Files.h"
#include "common/funlib/Settings.h"
#include "common/funlib/Tick.h"
#include "common/funlib/Values.h"
#include "common/funlib/WholeFile.h"
#include "common/mdlDefine.h"
#include "common/platform/Paths.h"
#include "common/platform/Ports.h"
#include "common/vb/Format.h"

namespace {

const QString kApp = QStringLiteral("Calvora");
// Milliseconds a request may go without the progress that starts the wait anew; then
// tmrTimeout_Timer ends the session.
constexpr int32_t kReplyTimeout = 5000;
// Longest wait in milliseconds for nRunning to read 0 before the serial port is given up for this
// session.
constexpr int32_t kHandOverWait = 2000;
// Milliseconds between a read and its decoding, and also between Load and the start of the
// session.
constexpr int32_t kDecodeDelay = 10;
// How long the leave order may take to leave a link before the link closes anyway.
constexpr int32_t kDrainWait = 500;
using Kind = clsDownSession::Answer::Kind;

void Log(const char* sProc, const QString& sText = QString()) {
    mdlFunLib::LogError(QStringLiteral("frmDownload.") + QLatin1String(sProc), sText, 0);
}

}  // namespace

clsDownFlow::clsDownFlow(downlink::Ports ports, DownView& view) : m_ports(std::move(ports)), m_view(view) {
    tmrInit = m_ports.makeTimer();
    tmrDecode = m_ports.makeTimer();
    tmrTimeout = m_ports.makeTimer();
    tmrCommTask = m_ports.makeTimer();
    tmrFrameWait = m_ports.makeTimer();
    tmrInit->onTimeout = [this] {
        // Stopped before the work: StartSession can wait for up to two seconds while events are
        // handled, and must not be entered a second time from this timer.
        tmrInit->Stop();
        StartSession();
        NoteFlow();
    };
    tmrDecode->onTimeout = [this] {
        tmrDecode_Timer();
        NoteFlow();
    };
    tmrTimeout->onTimeout = [this] {
        tmrTimeout_Timer();
        NoteFlow();
    };
    // This handler only repeats an order or stops repeating, so it has no phase to note.
    tmrCommTask->onTimeout = [this] { tmrCommTask_Timer(); };
    tmrFrameWait->onTimeout = [this] {
        tmrFrameWait_Timer();
        NoteFlow();
    };
    m_ports.serial->onReadyRead = [this] { SerialArrived(); };
    m_ports.tcp->onConnectionRequest = [this] { TcpConnectionRequest(); };
    m_ports.tcp->onReadyRead = [this] { TcpArrived(); };
    m_ports.tcp->onClosed = [this](const QString& sError) { TcpClosed(sError); };
}

clsDownFlow::~clsDownFlow() {
    // The links' events must not reach a flow that is gone.
    m_ports.serial->onReadyRead = nullptr;
    m_ports.tcp->onConnectionRequest = nullptr;
    m_ports.tcp->onReadyRead = nullptr;
    m_ports.tcp->onClosed = nullptr;
    // A dialog that goes without its close (the program ends) still gives the port back.
    if (bCommOpen || bEthOpen) CloseNetwork();
}

QString clsDownFlow::DownloadFolder() const {
    return platform::MapWindowsPath(gAppAttr != nullptr ? gAppAttr->sDownloadPath
                                                        : QStringLiteral("C:\\fmDown"));
}

// Puts the flow back to its starting state so that nothing of an earlier download is carried over.
// The work itself starts later from tmrInit, after this call has returned.
void clsDownFlow::Load(std::optional<uint16_t> nTcpPort) {
    const QString sFolder = DownloadFolder();
    // Each save into a folder that is not there would fail: the user hears of it now.
    if (!mdlFunLib::MakeDirEx(sFolder))
        mdlFunLib::MyMsgBox(LangStr(825) + QStringLiteral("\n") + sFolder, msgbox::kExclamation);
    nFinishToStopDelay = mdlFunLib::GetSettingLong(
        QStringLiteral("AppAttr"), QStringLiteral("nFinishToStopDelay"), 200, INT32_MIN, INT32_MAX);
    nFormUnloadDelay = mdlFunLib::GetSettingLong(
        QStringLiteral("AppAttr"), QStringLiteral("nFormUnloadDelay"), 1000, INT32_MIN, INT32_MAX);
    // QueryUnload measures the shortest time the window stays open from here.
    nLoadTick = mdlFunLib::TickCount();
    session = clsDownSession();
    nSelectCount = 0;
    nDoneCount = 0;
    nCurItem = -1;
    m_rows.clear();
    m_reads.clear();
    m_failures.clear();
    m_flows.clear();
    const int32_t nListen = gAppAttr != nullptr ? gAppAttr->nListenPort : 5510;
    // The port given by the caller wins. Otherwise it is the one after the listen port: with the
    // fallback 5510 the download listens on 5511.
    m_nTcpPort = nTcpPort.value_or(static_cast<uint16_t>(nListen + 1));
    tmrTimeout->Stop();
    tmrCommTask->Stop();
    tmrDecode->Stop();
    tmrFrameWait->Stop();
    tmrInit->Start(kDecodeDelay);
    NoteFlow();
}

// --- sessions and links -----------------------------------------------------------------------------

void clsDownFlow::StartSession() {
    m_view.SetControlsEnabled(false);
    // The links must be opened before the order goes out, since GoDownloadMode uses only a link
    // whose open flag is set.
    InitNetwork();
    GoDownloadMode();
}

void clsDownFlow::StopSession() {
    m_view.SetControlsEnabled(false);
    // The leave order needs open links, so it goes out before they are closed.
    ExitDownloadMode();
    CloseNetwork();
}

void clsDownFlow::InitNetwork() {
    // TCP listens first because the serial side may spend its whole hand-over wait below, and a
    // monitor can connect during that time.
    EthDown_InitNetwork();
    CommDown_InitNetwork();
}

void clsDownFlow::CloseNetwork() {
    CommDown_CloseNetwork();
    EthDown_CloseNetwork();
}

void clsDownFlow::EthDown_InitNetwork() {
    bEthOpen = m_ports.tcp->Listen(m_nTcpPort);
    if (!bEthOpen) Log("EthDown_InitNetwork", QStringLiteral("port %1").arg(m_nTcpPort));
}

void clsDownFlow::EthDown_CloseNetwork() {
    if (!bEthOpen) return;
    m_ports.tcp->Close();
    bEthOpen = false;
}

void clsDownFlow::EthDown_SendBuf(const mdlDown::Order& order) {
    // Without a connected peer nothing is sent and nothing is logged, which lets ExitDownloadMode
    // call this whatever the link.
    if (!bEthOpen || !m_ports.tcp->Connected()) return;
    if (!m_ports.tcp->Write(mdlDown::ToBytes(order))) Log("EthDown_SendBuf");
}

void clsDownFlow::CommDown_InitNetwork() {
    bCommOpen = false;
    // The serial port belongs to the gateway's RS485 bus: no serial download.
    if (gAppAttr == nullptr || gAppAttr->nCommProtocol != 0) return;
    m_view.SetBusy(true);
    // The serial port is asked for through settings: nEnabled goes to 0, then nRunning is polled
    // until it reads 0. A missing nRunning reads as -1 and so counts as still in use.
    mdlFunLib::MySaveSetting(kApp, kApp, QStringLiteral("nEnabled"), QStringLiteral("0"));
    bool bFree = false;
    const int32_t nStart = mdlFunLib::TickCount();
    while (mdlFunLib::TickDiff(mdlFunLib::TickCount(), nStart) < kHandOverWait) {
        if (vb::Val(mdlFunLib::MyGetSetting(kApp, kApp, QStringLiteral("nRunning"), "-1")) == 0) {
            bFree = true;
            break;
        }
        // Events are handled during this wait, so the TCP side can move the session on in the
        // meantime.
        mdlFunLib::Delay(20, true);
    }
    // The TCP side answered during the wait: the port goes back at once.
    if (session.nDownloadFlow > clsDownSession::kWaitInit) {
        // bCommOpen is still false on this way out, so later serial orders do nothing.
        mdlFunLib::MySaveSetting(kApp, kApp, QStringLiteral("nEnabled"), QStringLiteral("-1"));
        m_view.SetBusy(false);
        return;
    }
    if (bFree) {
        if (gAppAttr->nCommPort == 0) {
            const int32_t nUsing = mdlFunLib::GetSettingLong(QStringLiteral("AppAttr"),
                                                             QStringLiteral("nCommPortUsing"), 1, 1, 16);
            // Sets the port one before the remembered one and wraps round within 1 to 16: 5 gives
            // 4 and 1 gives 16.
            m_ports.serial->SetCommPort(nUsing == 1 ? 16 : nUsing - 1);
        }
        if (mdlFunLib::SelectCommPort(*m_ports.serial, gAppAttr->nCommPort, true)) OpenComm();
    }
    m_view.SetBusy(false);
}

void clsDownFlow::CommDown_CloseNetwork() {
    if (bCommOpen) CloseComm();
    bCommOpen = false;
    // Written even when no port was opened, because CommDown_InitNetwork sets nEnabled to 0 before
    // it knows whether it will get one.
    mdlFunLib::MySaveSetting(kApp, kApp, QStringLiteral("nEnabled"), QStringLiteral("-1"));
}

void clsDownFlow::OpenComm() {
    bCommOpen = m_ports.serial->Open();
    if (!bCommOpen) Log("OpenComm", m_ports.serial->LastErrorText());
}

void clsDownFlow::CloseComm() {
    bCommOpen = false;
    tmrCommTask->Stop();
    // With no reply length awaited, SerialArrived drops whatever still comes in.
    nRThreshold = 0;
    if (m_ports.serial->IsOpen()) m_ports.serial->Close();
}

// --- the serial task --------------------------------------------------------------------------------

void clsDownFlow::CommTask_Start(const mdlDown::Order& order, int32_t nLen, Repeat repeat) {
    // Without an open port the order is not even stored, so callers need not ask which links are
    // open.
    if (!bCommOpen) return;
    CommTaskBuf = order;
    nCommTaskLen = nLen;
    nCommTaskInterval = repeat.nIntervalMs;
    nCommTaskRetry = repeat.nRetries;
    nCommTaskCount = 0;
    // An order repeats only with both an interval and a retry count. The sending below is the
    // first one and is not counted as a retry.
    if (nCommTaskInterval > 0 && nCommTaskRetry > 0) tmrCommTask->Start(nCommTaskInterval);
    CommTask_Send();
}

void clsDownFlow::CommTask_Send() {
    if (!bCommOpen) return;
    // Bytes left from before this sending would otherwise be read as the start of its reply.
    m_ports.serial->ClearBuffers();
    session.NewReply();
    // Every sending awaits its reply again, also a repeat after a refused one.
    nRThreshold = nCommTaskLen;
    if (!m_ports.serial->Write(mdlDown::ToBytes(CommTaskBuf)))
        Log("CommTask_Send", m_ports.serial->LastErrorText());
}

void clsDownFlow::CommTask_Stop() {
    tmrCommTask->Stop();
}

void clsDownFlow::CommTask_Resume() {
    // Goes on with the retries that are left after a refused reply. The count is not reset and
    // nothing is sent now; the next sending comes when the interval has passed.
    if (nCommTaskInterval > 0 && nCommTaskCount <= nCommTaskRetry) tmrCommTask->Start(nCommTaskInterval);
}

void clsDownFlow::tmrCommTask_Timer() {
    ++nCommTaskCount;
    // With three retries an unanswered order goes out four times: once from CommTask_Start and on
    // ticks 1 to 3. Tick 4 stops the timer. The reply timeout runs separately and is what ends the
    // session.
    if (nCommTaskCount > nCommTaskRetry) {
        CommTask_Stop();
        return;
    }
    CommTask_Send();
}

void clsDownFlow::SerialArrived() {
    // The port is emptied even when no reply is awaited, so stray bytes do not pile up in it.
    const QByteArray bytes = m_ports.serial->ReadAll();
    // No reply is awaited (the receive event is off until the next order).
    if (nRThreshold == 0 || bytes.isEmpty()) return;
    m_reads.push_back({clsDownSession::kSerial, bytes});
    // The session is fed from the timer and not from within the link's own event; reads that come
    // before it fires are decoded in one go, in the order of arrival.
    tmrDecode->Start(kDecodeDelay);
}

void clsDownFlow::TcpConnectionRequest() {
    // One connection serves the download: requests after the init reply are not taken.
    if (session.nDownloadFlow != clsDownSession::kWaitInit) return;
    if (!m_ports.tcp->Accept()) Log("sckDownload_ConnectionRequest");
}

void clsDownFlow::TcpArrived() {
    if (!m_ports.tcp->Connected()) return;
    const QByteArray bytes = m_ports.tcp->ReadAll();
    if (bytes.isEmpty()) return;
    m_reads.push_back({clsDownSession::kTcp, bytes});
    tmrDecode->Start(kDecodeDelay);
}

void clsDownFlow::TcpClosed(const QString& sError) {
    if (!sError.isEmpty() && platform::Debugging())
        Log("sckDownload_Error", QStringLiteral("Description=") + sError);
    // The peer's closing does not end the session by itself. Later TCP sends find no connection,
    // and a running reply timeout still reports the failure.
    if (bEthOpen) m_ports.tcp->Close();
}

// --- orders -----------------------------------------------------------------------------------------

void clsDownFlow::GoDownloadMode() {
    // One order opens the session on both links. The serial port gets it directly and repeatedly,
    // the Ethernet side through the setting below.
    const mdlDown::Order order = session.GoDownloadMode();
    nSelectCount = 0;
    nDoneCount = 0;
    CommTask_Start(order, down::kInitReplyLen, kRepeatOrder);
    // The gateway sends the same order to its first Ethernet monitor, which then connects here.
    if (bEthOpen)
        mdlFunLib::MySaveSetting(kApp, QStringLiteral("Ethernet"), QStringLiteral("nGoDownloadMode"),
                                 QStringLiteral("255"));
    StartTimeout();
}

void clsDownFlow::RequireFileList() {
    const mdlDown::Order order = session.RequireFileList();
    // From here on the link that brought the init reply carries every order. On the serial side
    // the list order is sent once and only the reply timeout guards it.
    if (session.nLinkType == clsDownSession::kSerial)
        CommTask_Start(order, down::kListFrameLen, kSendOnce);
    else
        EthDown_SendBuf(order);
    StartTimeout();
}

void clsDownFlow::RequireNextFileData() {
    // Each round searches the rows from the top for the first ticked file that has no bytes yet
    // and was not skipped. The loop goes round again only when the session refuses that file.
    for (;;) {
        nCurItem = -1;
        int32_t nFile = -1;
        for (size_t r = 0; r < m_rows.size(); ++r) {
            if (!m_rows[r].bTicked) continue;
            nFile = m_rows[r].nPos;
            const auto p = static_cast<size_t>(nFile);
            if (session.FileList[p].nReceived == 0 && !m_skipped[p]) {
                // The view counts rows from 1 while nFile is the position in FileList from 0. The
                // third row gives 3 here, whatever file it shows.
                nCurItem = static_cast<int32_t>(r) + 1;
                break;
            }
        }
        if (nCurItem == -1) return;
        const clsDownSession::Answer a = session.RequireFileData(nFile);
        if (a.kind == Kind::FileRequested && a.order) {
            // What was read before this order cannot belong to its reply.
            m_reads.clear();
            if (session.nLinkType == clsDownSession::kSerial)
                CommTask_Start(*a.order, down::kDataFrameLen, kRepeatData);
            else
                EthDown_SendBuf(*a.order);
            StartTimeout();
            return;
        }
        // A file the download cannot carry is named to the user at the end and the next one is
        // asked for.
        const down::DownFile& f = session.FileList[static_cast<size_t>(nFile)];
        // A refused file still has no received bytes, so without this mark the search would find
        // it again without end.
        m_skipped[static_cast<size_t>(nFile)] = true;
        // Trimmed because an empty sID would leave a blank at the end: "12 " becomes "12".
        m_failures.push_back({QStringLiteral("%1 %2").arg(f.nFileNo).arg(f.sID).trimmed(),
                              a.kind == Kind::FileTooLarge ? LangStr(820) : LangStr(816)});
        // A refused file counts as finished. If it was the last one, no FileComplete follows to
        // end the session, so it is ended here.
        ++nDoneCount;
        if (nDoneCount >= nSelectCount) {
            StopSession();
            ReportFailures();
            return;
        }
    }
}

void clsDownFlow::ExitDownloadMode() {
    // The reply timeout and the decode timer must not fire into the leaving.
    StopTimers();
    const mdlDown::Order order = session.ExitDownloadMode();
    m_reads.clear();
    // The order goes to both links, since the leave may come before a reply has settled which one
    // is used; a closed link ignores it. No reply is awaited, hence the length 0.
    CommTask_Start(order, 0, kSendOnce);
    EthDown_SendBuf(order);
    // The links close right after this: a port closed with the order still in its buffer drops
    // it, and a monitor that never hears it stays in download mode without live data.
    if (bCommOpen && !m_ports.serial->Drain(kDrainWait))
        Log("CommDown_ExitDownloadMode", m_ports.serial->LastErrorText());
    if (bEthOpen && m_ports.tcp->Connected() && !m_ports.tcp->Drain(kDrainWait))
        Log("EthDown_SendBuf", QStringLiteral("the leave order did not go out"));
}

// Confirms a frame and so asks for the next one. The last confirmation gets no answer: on the
// serial link it awaits 0 bytes and is sent once, and no timeout is started on either link.
void clsDownFlow::SendAck(const mdlDown::Order& order, bool bLast) {
    if (session.nLinkType == clsDownSession::kSerial) {
        const int32_t nLen =
            session.nDownloadFlow == clsDownSession::kReceiveList ? down::kListFrameLen : down::kDataFrameLen;
        CommTask_Start(order, bLast ? 0 : nLen, bLast ? kSendOnce : kRepeatOrder);
    } else {
        EthDown_SendBuf(order);
    }
    if (!bLast) StartTimeout();
}

void clsDownFlow::SendReSend(const mdlDown::Order& order) {
    if (session.nLinkType == clsDownSession::kSerial) {
        const int32_t nLen =
            session.nDownloadFlow == clsDownSession::kReceiveList ? down::kListFrameLen : down::kDataFrameLen;
        CommTask_Start(order, nLen, kRepeatOrder);
    } else {
        // Unlike SendAck this does not start the reply timeout anew, so a wait that is running
        // keeps its deadline.
        EthDown_SendBuf(order);
    }
}

void clsDownFlow::StartTimeout() {
    m_view.SetBusy(true);
    tmrTimeout->Start(kReplyTimeout);
}

// Ends the waiting for a reply. The serial repeat timer is not among these; CommTask_Stop and
// CloseComm stop it.
void clsDownFlow::StopTimers() {
    m_view.SetBusy(false);
    tmrTimeout->Stop();
    tmrDecode->Stop();
    tmrFrameWait->Stop();
}

void clsDownFlow::tmrTimeout_Timer() {
    // Worked out before StopSession, which may change the phase. Without a file list the dialog
    // has nothing to show and is closed; a timeout while files are fetched leaves it open.
    const bool bClose = session.nDownloadFlow == clsDownSession::kWaitInit ||
                        session.nDownloadFlow == clsDownSession::kReceiveList;
    StopTimers();
    StopSession();
    mdlFunLib::MyMsgBox(LangStr(818), msgbox::kCritical);
    ReportFailures();
    if (bClose) m_view.CloseDialog();
}

// --- replies ----------------------------------------------------------------------------------------

void clsDownFlow::tmrDecode_Timer() {
    tmrDecode->Stop();
    std::vector<Read> reads;
    // The queue is taken over as a whole, so reads that arrive while an answer is handled, for
    // instance during a pause or a message box, go into a fresh queue and do not disturb this
    // loop.
    reads.swap(m_reads);
    for (const Read& r : reads) {
        // After the init reply only the link that carries the exchange is heard.
        if (session.nLinkType != clsDownSession::kNoLink && r.nLink != session.nLinkType) continue;
        // The bytes may hold only part of a reply; the answer is then Waiting and the next read
        // goes on from there.
        const clsDownSession::Answer a = session.Feed(r.nLink, vb::AsSpan(r.bytes));
        if (a.kind != Kind::Waiting && r.nLink == clsDownSession::kSerial) {
            // The reply is whole: no further receive events until the next order.
            nRThreshold = 0;
            CommTask_Stop();
        }
        if (r.nLink == clsDownSession::kTcp) {
            // The wait runs from a reply's first bytes to its last.
            if (a.kind != Kind::Waiting || !session.Partial(clsDownSession::kTcp))
                tmrFrameWait->Stop();
            else if (!tmrFrameWait->Active())
                tmrFrameWait->Start(kFrameWait);
        }
        if (Monitor_Decode(a)) {
            // What was read before an order cannot be its answer.
            m_reads.clear();
            // The reads left in this batch are dropped as well, for the same reason.
            return;
        }
    }
}

void clsDownFlow::tmrFrameWait_Timer() {
    // Reads that came in just now belong to the reply still.
    if (!m_reads.empty()) tmrDecode_Timer();
    tmrFrameWait->Stop();
    // The decoding above may have completed the reply or settled on the serial link; in both cases
    // there is nothing to cut short.
    if (!session.Partial(clsDownSession::kTcp) || session.nLinkType == clsDownSession::kSerial) return;
    // A reply that stopped halfway is closed as it stands and its answer is handled like one from
    // a whole reply.
    if (Monitor_Decode(session.CutShort(clsDownSession::kTcp))) m_reads.clear();
}

// Turns an answer into the next step. True means the exchange has moved on and reads already
// queued are stale; false means that the caller goes on with the remaining reads.
bool clsDownFlow::Monitor_Decode(const clsDownSession::Answer& a) {
    if (a.bStopTimers) StopTimers();
    switch (a.kind) {
        case Kind::InitAccepted:
            if (session.nLinkType == clsDownSession::kSerial) {
                // The link that did not answer is closed at once. When TCP wins, this also hands
                // the serial port back through nEnabled.
                EthDown_CloseNetwork();
                // The gateway no longer reads that monitor.
                if (gDeviceList != nullptr) {
                    if (clsDevice* bed = gDeviceList->Item(QStringLiteral("Dev255"))) bed->SetLinked(false);
                }
            } else {
                CommDown_CloseNetwork();
            }
            RequireFileList();
            return true;
        case Kind::InitRejected:
            // The monitor may still accept a later sending, so the init order keeps repeating
            // until its retries run out.
            CommTask_Resume();
            return false;
        case Kind::ListFrame:
            if (a.order) SendAck(*a.order, false);
            return true;
        case Kind::ListComplete:
            if (a.order) SendAck(*a.order, true);
            // One mark per file, sized together with the list, because RequireNextFileData uses
            // the file's position as the index.
            m_skipped.assign(session.FileList.size(), false);
            ShowFileList();
            m_view.SetControlsEnabled(true);
            return true;
        case Kind::ListRejected:
        case Kind::DataRejected:
            // With an order the frame is asked for again. Without one the last serial order goes
            // on with its remaining retries.
            if (a.order) {
                SendReSend(*a.order);
                return true;
            }
            CommTask_Resume();
            return false;
        case Kind::DataFrame:
            if (a.order) SendAck(*a.order, false);
            m_view.ShowProgress(nCurItem, session.Progress());
            return true;
        case Kind::FileComplete:
            if (a.order) SendAck(*a.order, true);
            // Shown before FileDone, which can move nCurItem on to the next file.
            m_view.ShowProgress(nCurItem, session.Progress());
            FileDone();
            return true;
        default:
            return false;
    }
}

void clsDownFlow::FileDone() {
    (void)Monitor_SaveFile();
    // A file that could not be saved counts as done too; it is in m_failures and is named at the
    // end, while the other files are still fetched.
    ++nDoneCount;
    // The serial link rests after every file, the TCP link only once before the session ends.
    // Three files make three pauses on serial and one on TCP.
    if (session.nLinkType == clsDownSession::kSerial) Pause(nFinishToStopDelay);
    // The user may have stopped the fetch during the pause.
    if (session.nDownloadFlow != clsDownSession::kReceiveFiles) return;
    if (nDoneCount < nSelectCount) {
        RequireNextFileData();
        return;
    }
    if (session.nLinkType == clsDownSession::kTcp) Pause(nFinishToStopDelay);
    StopSession();
    if (m_failures.empty())
        mdlFunLib::MyMsgBox(LangStr(817), msgbox::kInformation);
    else
        ReportFailures();
}

bool clsDownFlow::Monitor_SaveFile() {
    const down::DownFile* f = session.CurFile();
    if (f == nullptr) return false;
    const QString sName = platform::JoinPath(
        DownloadFolder(),
        QStringLiteral("%1-%2-%3.trc")
            .arg(f->nFileNo)
            .arg(f->sID, vb::FormatDate(mdlFunLib::Now(), QStringLiteral("yyyymmddhhnnss"))));
    const QByteArray bytes = session.FileBytes();
    // Written whole under a temporary name and then put in place: a file of this name is either
    // the old one or this one, never a part.
    // A link planted at the name is replaced, never written through.
    QString sWhy;
    if (!mdlFunLib::WriteWhole(sName, bytes, &sWhy)) {
        mdlFunLib::LogError(QStringLiteral("frmDownload.Monitor_SaveFile"),
                            sName + QStringLiteral(" : write fail!"), 0);
        m_failures.push_back({sName, sWhy});
        return false;
    }
    // Set only after a successful write, so GetDownFiles returns just the files that were saved.
    session.FileList[static_cast<size_t>(session.nCurFile)].sFileName = sName;
    return true;
}

void clsDownFlow::ReportFailures() {
    if (m_failures.empty()) return;
    QString s = LangStr(824);
    for (const Failure& f : m_failures) s += QStringLiteral("\n") + f.sWhat + QStringLiteral(": ") + f.sWhy;
    // Emptied before the box opens, so the same failures are reported once even if this is called
    // again.
    m_failures.clear();
    mdlFunLib::MyMsgBox(s, msgbox::kExclamation);
}

void clsDownFlow::Pause(int32_t nMs) {
    mdlFunLib::Delay(nMs, true);
}

void clsDownFlow::NoteFlow() {
    // Keeps the order of phases without repeats in a row: 1, 1, 2, 2, 3 is stored as 1, 2, 3.
    if (m_flows.empty() || m_flows.back() != session.nDownloadFlow) m_flows.push_back(session.nDownloadFlow);
}

// --- the user's side --------------------------------------------------------------------------------

void clsDownFlow::cmdDownload_Click() {
    // One button serves both purposes: with the list on view it starts the fetch, in any other
    // phase it stops the session.
    if (session.nDownloadFlow == clsDownSession::kListShown) {
        CollectSelection();
        if (nSelectCount == 0) {
            mdlFunLib::MyMsgBox(LangStr(819), msgbox::kCritical);
            return;
        }
        m_view.SetFetching();
        // Set before the first request, because FileDone goes on to the next file only in this
        // phase.
        session.nDownloadFlow = clsDownSession::kReceiveFiles;
        NoteFlow();
        RequireNextFileData();
    } else {
        // The fetch stops; the files saved so far stay saved.
        if (session.nLinkType == clsDownSession::kSerial) Pause(nFinishToStopDelay);
        // The session may have ended during the pause and must not be ended twice.
        if (session.nDownloadFlow != clsDownSession::kEnded) StopSession();
        ReportFailures();
    }
    NoteFlow();
}

// False keeps the window open.
bool clsDownFlow::QueryUnload() {
    // In the hand-over the window waits for the monitor; at the system's end request the session is
    // ended below instead (the leave order puts the monitor back to live data), what came is dropped.
    if ((session.nDownloadFlow == clsDownSession::kWaitInit ||
         session.nDownloadFlow == clsDownSession::kReceiveFiles) &&
        !mdlFunLib::BoxesAfterStep::NobodyAnswers())
        return false;
    // The window stays for at least nFormUnloadDelay after Load. Closed after 300 ms with a delay
    // of 1000, it waits about 700 ms more.
    while (mdlFunLib::TickDiff(mdlFunLib::TickCount(), nLoadTick) < nFormUnloadDelay)
        mdlFunLib::Delay(10, true);
    if (session.nDownloadFlow < clsDownSession::kEnded) StopSession();
    if (gAppAttr != nullptr) gAppAttr->SaveAttr();
    m_view.SetBusy(false);
    NoteFlow();
    return true;
}

void clsDownFlow::ShowFileList() {
    m_rows.clear();
    const int32_t nType = gAppAttr != nullptr ? gAppAttr->nDownLoadFileType : 0;
    for (size_t i = 0; i < session.FileList.size(); ++i) {
        const down::DownFile& f = session.FileList[i];
        // Type 1 lists every file, any other type only the new ones. A row keeps its file's
        // position, so filtering does not break the link: if file 1 of 0 to 2 is left out, the two
        // rows hold 0 and 2.
        if (nType == 1 || f.bNew) m_rows.push_back({static_cast<int32_t>(i), f.bSelected});
    }
    m_view.ShowFileList();
}

void clsDownFlow::CollectSelection() {
    // Cleared for the whole list first, so a file without a row ends up unselected and
    // nSelectCount matches the ticked rows that RequireNextFileData goes through.
    for (down::DownFile& f : session.FileList) f.bSelected = false;
    nSelectCount = 0;
    for (const Row& r : m_rows) {
        if (!r.bTicked) continue;
        session.FileList[static_cast<size_t>(r.nPos)].bSelected = true;
        ++nSelectCount;
    }
}

void clsDownFlow::cboFileType_Click(int32_t nType) {
    if (gAppAttr == nullptr || nType == gAppAttr->nDownLoadFileType) return;
    gAppAttr->nDownLoadFileType = nType;
    // The ticks live in the rows, and ShowFileList rebuilds those from bSelected. Stored first,
    // the ticks of files shown under both types survive the change.
    CollectSelection();
    ShowFileList();
}

void clsDownFlow::cmdSelect_Click(int32_t nIndex) {
    // Index 0 ticks all rows, any other index clears them.
    for (Row& r : m_rows) r.bTicked = nIndex == 0;
    m_view.ShowFileList();
}

void clsDownFlow::SetTicked(int32_t nRow, bool bTicked) {
    // Rows count from 1 as in nCurItem: with three rows 1 to 3 are taken, row 3 being element 2,
    // and other numbers are ignored.
    if (nRow < 1 || nRow > static_cast<int32_t>(m_rows.size())) return;
    m_rows[static_cast<size_t>(nRow - 1)].bTicked = bTicked;
}

void clsDownFlow::SetDownloadPath(const QString& sPath) {
    // The folder is looked up at each save, so a new path counts from the next file on. Only Load
    // creates the folder.
    if (gAppAttr != nullptr) gAppAttr->sDownloadPath = sPath;
}

QStringList clsDownFlow::GetDownFiles() const {
    QStringList names;
    for (const down::DownFile& f : session.FileList)
        if (!f.sFileName.isEmpty()) names << f.sFileName;
    return names;
}
