#pragma once
// The single-port serial link: one fetal monitor on one serial port sends link frames by itself.
// The link finds the port (or uses the configured one), cuts the frames out of the bytes by their
// length field, checks them and forwards each good one to the stations. The viewer's download
// borrows the port through the settings store: Calvora/nEnabled = 0 asks the link to give it up,
// Calvora/nRunning = 0 answers that it has.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>

#include "Vido/SerialPort.h"
#include "Vido/clsDevice.h"
#include "common/clsMsg.h"
#include "common/vb/Bytes.h"
#include "common/vb/KeyedCollection.h"

namespace vido {

class clsRS485;

class cltCalvoraDev {
public:
    // Timer intervals: while the port is open, and while it is closed or lent to the viewer.
    static constexpr int32_t kTickMs = 10;
    static constexpr int32_t kIdleMs = 1000;
    // A frame begun but not completed this long after its last bytes is dropped.
    static constexpr int32_t kStaleMs = 300;

    // Loads the settings, writes nEnabled and nRunning "-1" and creates the one record, "Dev255".
    cltCalvoraDev(clsRS485& rs485, const SerialLinkAttr& attr);
    ~cltCalvoraDev();
    cltCalvoraDev(const cltCalvoraDev&) = delete;
    cltCalvoraDev& operator=(const cltCalvoraDev&) = delete;

    // Chooses the port (a failure is shown once), opens it, sends the leave-download order and
    // starts the 10 ms timer.
    void Init(SerialPort& commNewCalvora, LinkTimer& tmrNewCalvora);
    void Over();
    // One tick of the timer. It reads no setting: the 10 ms tick of an open port would otherwise
    // ask the file system a hundred times a second.
    bool Timer();
    // The gateway's once-a-second task: reads Calvora/nEnabled, and gives the port up at once when
    // the viewer's download asks for it (the tick takes it again once the download gives it back).
    void ReadEnabledSetting();
    bool CheckCommHealth();
    // One whole frame as read from the port; false (the text logged in debug mode) when rejected.
    bool Decode(clsDevice& Device, vb::ByteSpan frame);
    bool CalvoraDecode(clsDevice& Device, vb::ByteSpan payload);
    // Bytes of one read: joined with a frame begun earlier and cut into whole frames.
    void ReceiveBytes(clsDevice& Device, const QByteArray& bytes);
    void AddMsg(const QString& sMsg);

    void LoadAttr();
    void DefaultAttr() { nWaitTimeout = 2000; }
    void SaveAttr() const;

    [[nodiscard]] bool Enabled() const { return m_bEnabled; }
    void SetEnabled(bool bEnabled);

    clsDevice* Add(const QString& sKey);
    [[nodiscard]] clsDevice* Item(int nIndex) const { return m_list.Item(nIndex); }
    [[nodiscard]] clsDevice* Item(const QString& sKey) const { return m_list.Item(sKey); }
    [[nodiscard]] int Count() const { return m_list.Count(); }
    bool Remove(int nIndex) { return m_list.Remove(nIndex); }

    int32_t nReceiveLen = 0;
    int32_t nWaitTimeout = 2000;

    // Where a good frame goes: the station link's Tovra_SendData (device number, frame, length).
    std::function<void(uint8_t, const QByteArray&, int32_t)> SendData;

    [[nodiscard]] bool PortIsOpen() const { return m_bPortOpen; }
    [[nodiscard]] int32_t PendingBytes() const { return static_cast<int32_t>(m_Pending.size()); }
    [[nodiscard]] const clsMsg& LinkMsg() const { return m_LinkMsg; }

private:
    // bLog: a failure is logged (the search's attempts, which fail every second while no port
    // answers, are not).
    bool OpenComm(bool bLog = true);
    void CloseComm();
    void GetReceive();
    void ExitDownloadMode();
    void CutFrames(clsDevice& Device);
    void DropStaleFrame(clsDevice& Device);
    // The monitor sent a whole frame: its receive clock and statistics.
    void MarkAlive(clsDevice& Device) const;
    // A frame check's text goes to the record's log in debug mode.
    static bool Reject(clsDevice& Device, const QString& sSource, const QString& sText);
    [[nodiscard]] clsDevice* Dev255() const { return Item(QStringLiteral("Dev255")); }

    clsRS485& m_rs485;
    vb::KeyedCollection<clsDevice> m_list;
    SerialLinkAttr m_attr;
    SerialPort* m_comm = nullptr;
    LinkTimer* m_tmr = nullptr;
    bool m_bEnabled = false;
    // Calvora/nEnabled as the last second's task read it.
    bool m_bEnabledSetting = true;
    bool m_bPortOpen = false;
    QByteArray m_Pending;
    int32_t m_nLastBytesClk = 0;
    // Set by Decode when the frame's length or sum was wrong: what follows it cannot be trusted.
    bool m_bHeadBad = false;
    int32_t m_nHealthClk = -1;
    clsMsg m_LinkMsg;
};

// The window's hooks of the serial link: the main loop owns the control and the timer and calls
// these. Right after creating the link: wires the control's events and the timer, runs Init.
void Calvora_TaskInit(cltCalvoraDev& list, SerialPort& commCalvora, LinkTimer& tmrCalvora);
// At shut-down, before the link is released: the timer off and the events unwired.
void Calvora_TaskOver(SerialPort& commCalvora, LinkTimer& tmrCalvora);
void commCalvora_OnComm(cltCalvoraDev& list, int32_t nCommEvent);
void tmrCalvora_Timer(cltCalvoraDev& list);

}  // namespace vido
