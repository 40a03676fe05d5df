#pragma once
// The download dialog's flow without its window: the two links to the monitor at once (TCP through
// the gateway's Ethernet side, and the serial port borrowed from the gateway through the settings
// store), the serial repeats, the reply time-out, the states from the init reply to the saved files,
// the file list's rows with their ticks, and the saving of each fetched file. The dialog shows what
// this class tells its view and hands it the user's clicks; tests give it fake links and timers.
//
// Every read of a link is decoded 10 ms later, out of the link's own event. A reply may come in
// several reads (clsDownSession collects it); an order sent starts a new reply, so reads queued
// before it are dropped.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "Viewer/link/DownPorts.h"
#include "Viewer/link/clsDownSession.h"

// What the flow asks of its window.
class DownView {
public:
    virtual ~DownView() = default;
    // The rows of clsDownFlow::Rows() are shown afresh (ticks included).
    virtual void ShowFileList() = 0;
    // The progress column of row nRow (from 1) shows fProgress (0..1) and the row is scrolled to.
    virtual void ShowProgress(int32_t nRow, float fProgress) = 0;
    // The list, the options and Download enabled as b; Cancel enabled.
    virtual void SetControlsEnabled(bool b) = 0;
    // While the files are fetched: the list, the options and Cancel disabled, Download stops.
    virtual void SetFetching() = 0;
    // The hourglass pointer, or the default one.
    virtual void SetBusy(bool b) = 0;
    // The dialog closes itself (it asks QueryUnload like any close).
    virtual void CloseDialog() = 0;
};

class clsDownFlow {
public:
    struct Row {
        int32_t nPos = 0;  // the file's position in FileList
        bool bTicked = false;
    };

    // How the serial task repeats an order whose reply does not come: after each nIntervalMs, at
    // most nRetries more times (the time-out ends the wait after that).
    struct Repeat {
        int32_t nIntervalMs = 0;
        int32_t nRetries = 0;
    };
    // The enter order, an acknowledgement and a request to send again.
    static constexpr Repeat kRepeatOrder{1000, 2};
    // A file's data, whose reply is long.
    static constexpr Repeat kRepeatData{2000, 2};
    // Sent once: the list request (its answer comes in frames without a repeat) and the leave
    // order.
    static constexpr Repeat kSendOnce{0, 0};
    // How long a reply begun on the TCP link may take to come whole. A monitor sends a frame in
    // one write, whose pieces follow each other within milliseconds; a frame still short then has
    // lost its rest and is answered as the short frame it is (the re-send order), where a serial
    // link would repeat its order. Well inside the reply time-out, which a re-send does not re-arm.
    static constexpr int32_t kFrameWait = 1000;

    clsDownFlow(downlink::Ports ports, DownView& view);
    ~clsDownFlow();
    clsDownFlow(const clsDownFlow&) = delete;
    clsDownFlow& operator=(const clsDownFlow&) = delete;

    // The opening: settings read, folder made, state reset; the exchange starts 10 ms later.
    // nTcpPort overrides the listen port (Ethernet/nListenPort + 1).
    void Load(std::optional<uint16_t> nTcpPort = std::nullopt);

    // The user's side.
    void cmdDownload_Click();
    // The dialog is about to close: false refuses (states 0 and 3); otherwise waits out the least
    // open time, ends the session and saves the application settings.
    bool QueryUnload();
    void cboFileType_Click(int32_t nType);
    void cmdSelect_Click(int32_t nIndex);
    void SetTicked(int32_t nRow, bool bTicked);
    // The folder the user chose (already checked writable).
    void SetDownloadPath(const QString& sPath);

    // The names of the files saved while the dialog was open, in the list's order.
    [[nodiscard]] QStringList GetDownFiles() const;

    [[nodiscard]] const std::vector<Row>& Rows() const { return m_rows; }
    [[nodiscard]] const std::vector<down::DownFile>& FileList() const { return session.FileList; }
    [[nodiscard]] int32_t nDownloadFlow() const { return session.nDownloadFlow; }
    [[nodiscard]] int32_t nLinkType() const { return session.nLinkType; }
    // The folder of the saved files, as a path of this machine.
    [[nodiscard]] QString DownloadFolder() const;
    // Every state the flow has been in, in order, each once per entry.
    [[nodiscard]] const std::vector<int32_t>& FlowsPassed() const { return m_flows; }
    // The links opened for this download: the TCP side through the gateway, the serial port.
    [[nodiscard]] bool EthOpen() const { return bEthOpen; }
    [[nodiscard]] bool CommOpen() const { return bCommOpen; }

private:
    struct Read {
        clsDownSession::Link nLink;
        QByteArray bytes;
    };
    struct Failure {
        QString sWhat, sWhy;
    };

    void StartSession();
    void StopSession();
    void InitNetwork();
    void CloseNetwork();
    void EthDown_InitNetwork();
    void EthDown_CloseNetwork();
    void EthDown_SendBuf(const mdlDown::Order& order);
    void CommDown_InitNetwork();
    void CommDown_CloseNetwork();
    void OpenComm();
    void CloseComm();
    void CommTask_Start(const mdlDown::Order& order, int32_t nLen, Repeat repeat);
    void CommTask_Send();
    void CommTask_Stop();
    void CommTask_Resume();
    void tmrCommTask_Timer();
    void SerialArrived();
    void TcpConnectionRequest();
    void TcpArrived();
    void TcpClosed(const QString& sError);

    void GoDownloadMode();
    void RequireFileList();
    void RequireNextFileData();
    void ExitDownloadMode();
    void SendAck(const mdlDown::Order& order, bool bLast);
    void SendReSend(const mdlDown::Order& order);
    void StartTimeout();
    void StopTimers();
    void tmrTimeout_Timer();
    void tmrDecode_Timer();
    void tmrFrameWait_Timer();
    // Acts on one answer; true when an order went out (reads queued before it are then stale).
    bool Monitor_Decode(const clsDownSession::Answer& a);
    void FileDone();
    bool Monitor_SaveFile();
    void ShowFileList();
    void CollectSelection();
    void Pause(int32_t nMs);
    void ReportFailures();
    void NoteFlow();

    bool bEthOpen = false;
    bool bCommOpen = false;
    int32_t nLoadTick = 0;
    int32_t nFormUnloadDelay = 1000;
    int32_t nFinishToStopDelay = 200;
    int32_t nSelectCount = 0;
    int32_t nDoneCount = 0;
    int32_t nCurItem = -1;
    clsDownSession session;
    downlink::Ports m_ports;
    DownView& m_view;
    std::unique_ptr<downlink::Timer> tmrInit, tmrDecode, tmrTimeout, tmrCommTask, tmrFrameWait;
    std::vector<Read> m_reads;
    std::vector<Row> m_rows;
    std::vector<bool> m_skipped;  // per FileList position: could not be requested
    std::vector<Failure> m_failures;
    std::vector<int32_t> m_flows;
    uint16_t m_nTcpPort = 0;
    int32_t nCommTaskLen = 0;
    // The port's receive threshold: the reply length awaited since the last order went out, 0
    // once that reply is whole (reads are then not the answer to anything).
    int32_t nRThreshold = 0;
    mdlDown::Order CommTaskBuf{};
    int32_t nCommTaskInterval = 0;
    int32_t nCommTaskRetry = 0;
    int32_t nCommTaskCount = 0;
};
