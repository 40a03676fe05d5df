#pragma once
// The RS485 bus master: one bus second per main-loop second. The require phase sends a require
// order to every linked monitor, checks its reply and forwards it to the stations; the attach phase
// sends attach orders, in rotation, to the monitors not linked, while the second's first 900 ms
// last. Each order waits for its reply through the port's receive threshold or the bus timer,
// whichever comes first. The bus master keeps timing statistics, publishes the time of its require
// phase for the viewer's load indicator, and gives up or reopens its port when nothing answers.
#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>

#include "Vido/SerialPort.h"
#include "Vido/clsDevice.h"
#include "common/clsMsg.h"
#include "common/vb/KeyedCollection.h"

namespace vido {

class clsRS485;

class cltRS485Dev {
public:
    static constexpr int32_t kAttachReplyLen = 7;
    // No attach order starts later than this into the bus second.
    static constexpr int32_t kAttachWindowMs = 900;
    // The bus second's phase (nPhase), and the reply a call waits for (nCallState): none, a
    // monitor's attach reply, a linked monitor's data.
    enum Phase : int32_t { kIdle = 0, kAttach = 1, kRequire = 2 };

    // Loads the settings and creates the one record, "Dev255".
    cltRS485Dev(clsRS485& rs485, const SerialLinkAttr& attr);
    ~cltRS485Dev();
    cltRS485Dev(const cltRS485Dev&) = delete;
    cltRS485Dev& operator=(const cltRS485Dev&) = delete;

    // Keeps the control and the timer, chooses the port (a failure is shown) and opens it.
    void Init(SerialPort& commNewRS485, LinkTimer& tmrNewRS485);
    void Over();

    void MainLoop_RequireStart();
    void MainLoop_CallDone();
    void Timer() { MainLoop_CallDone(); }
    void Dev_AttachStart(clsDevice& Device);
    void Dev_RequireStart(clsDevice& Device);
    void Dev_StopSend(clsDevice& Device);
    void AddMsg(const QString& msg);

    void LoadAttr();
    void DefaultAttr();
    void SaveAttr() const;

    clsDevice* Add(const QString& sKey);
    [[nodiscard]] clsDevice* Item(int nIndex) const { return m_list.Item(nIndex); }
    [[nodiscard]] clsDevice* Item(const QString& sKey) const { return m_list.Item(sKey); }
    [[nodiscard]] int Count() const { return m_list.Count(); }
    bool Remove(int nIndex) { return m_list.Remove(nIndex); }

    // Settings (section RS485).
    int32_t nBaseDelay = 30;
    float fmsPerByte = 0.2F;
    int32_t nRequireInterval = 10;
    int32_t nTavolinBWaitForCloseRTS = 80;
    int32_t nTavolinBAddBaseDelay = 120;
    int32_t nMaxDeviceNo = 32;

    int32_t nSysMainLoopStart = 0;
    QString sRS485LoopMsg;
    int32_t nReceiveLen = 0;

    // Where a good reply goes: the station link's Tovra_SendData (device number, frame, length).
    std::function<void(uint8_t, const QByteArray&, int32_t)> SendData;
    // The window's caption, written at the end of every bus second.
    std::function<void(const QString&)> SetCaption;

    // Read by the window's status lists and by tests.
    [[nodiscard]] bool PortIsOpen() const { return m_bPortOpen; }
    [[nodiscard]] int32_t nPhase() const { return m_nPhase; }
    [[nodiscard]] int32_t nCallState() const { return m_nCallState; }
    [[nodiscard]] int32_t nAttachDelay() const { return m_nAttachDelay; }
    [[nodiscard]] int32_t nRunTime() const { return m_nRunTime; }
    [[nodiscard]] int32_t nRequirePhaseTime() const { return m_nRequirePhaseTime; }
    [[nodiscard]] int32_t nAvgMainLoopTime() const { return m_MainLoopTime.nAvg; }
    [[nodiscard]] int32_t nMaxExitLoopClk() const { return m_ExitLoopClk.nMax; }
    [[nodiscard]] const clsMsg& BusMsg() const { return m_BusMsg; }

private:
    // One timing measure: last value, most frequent, largest, histogram.
    template <int N>
    struct Measure {
        int32_t nValue = 0, nAvg = 0, nMax = 0;
        std::array<int32_t, N> buf{};
        void Add(int32_t v);
        void Recompute();
    };

    bool OpenComm();
    void CloseComm();
    void GetReceive();
    void MainLoop_RequireNext(int nFrom);
    void MainLoop_AttachStart() { MainLoop_AttachNext(m_nAttachIndex + 1); }
    void MainLoop_AttachNext(int nFrom);
    bool MainLoop_RequireDone(clsDevice& Device);
    bool MainLoop_AttachDone(clsDevice& Device);
    void MainLoop_Over();
    [[nodiscard]] int GetWrapIndex(int n) const;
    void SetRequireDelay(clsDevice& Device) const;
    bool CheckCommHealth();
    void UpdateStatistics();
    void SaveStatistics() const;
    // Sends one order with a receive threshold; false when the port failed (logged, closed).
    bool SendOrder(clsDevice& Device, const std::array<uint8_t, 5>& order, const QString& sCmd,
                   int32_t nThreshold, const QString& sLoopTag);
    // A protocol 1.0 reply carries its monitor's type and the ECG lead status as the bus expects.
    void AdjustVersion10(const clsDevice& Device, QByteArray& reply) const;
    void StartWait(int32_t nState, int32_t nDelay);

    clsRS485& m_rs485;
    vb::KeyedCollection<clsDevice> m_list;
    SerialLinkAttr m_attr;
    SerialPort* m_comm = nullptr;
    LinkTimer* m_tmr = nullptr;
    bool m_bPortOpen = false;
    QByteArray m_ReceiveBuf;
    int32_t m_nAttachDelay = 31;
    int32_t m_nPhase = kIdle;
    int32_t m_nCallState = kIdle;
    int m_nRequireIndex = 0;
    int m_nAttachIndex = 0;
    int32_t m_nLastDevNo = 0;
    QString m_sLastCmd;
    int32_t m_nCallStartClk = 0;
    int32_t m_nLoopStartClk = -1;
    // Counts bus seconds: a reply handled across a wait in which a new second began stops there.
    uint32_t m_nSecondGen = 0;
    int32_t m_nRunTime = 0;
    Measure<2001> m_CallInterval;
    Measure<1001> m_RequirePhaseTime;
    Measure<1001> m_MainLoopTime;
    Measure<1001> m_ExitLoopClk;
    int32_t m_nRequirePhaseTime = 0;
    int32_t m_nStatCount = 0;
    int32_t m_nLastLinkedClk = -1;
    clsMsg m_BusMsg;
};

// The window's hooks of the bus: the main loop owns the control and the timer and calls these.
// Right after creating the bus master: wires the control's events and the timer to it and runs Init.
void RS485_TaskInit(cltRS485Dev& list, SerialPort& commRS485, LinkTimer& tmrRS485);
// At shut-down, before the bus master is released: the timer off and the events unwired.
void RS485_TaskOver(SerialPort& commRS485, LinkTimer& tmrRS485);
void commRS485_OnComm(cltRS485Dev& list, int32_t nCommEvent);
void tmrRS485_Timer(cltRS485Dev& list);

}  // namespace vido
