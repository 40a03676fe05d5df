/*
 * Builds the serial link that the gateway window drives, either the bus master or the single-port
 * link. Both wrap a record list and hand it their port and timer in TaskInit; SecondWork is their
 * once-a-second step and TaskOver stops them. Data leaves through the SendData callback, which
 * looks up the window's station link at each call. The window is held weakly, so a link that
 * outlives it sends nowhere.
 */
#include "Vido/forms/SerialLinks.h"

#include <QPointer>
#include <utility>

#include "Vido/Globals.h"
#include "Vido/TovraLink.h"
#include "Vido/clsAppAttr.h"
#include "Vido/cltCalvoraDev.h"
#include "Vido/cltRS485Dev.h"
#include "Vido/forms/frmPool.h"

namespace vido {

namespace {

using SendFn = std::function<void(uint8_t, const QByteArray&, int32_t)>;

// The bus master: one bus second per main-loop second, its loop text taken by the window.
class BusLink final : public SerialLink {
public:
    BusLink(SerialControls controls, const SerialLinkAttr& attr, SendFn send,
            std::function<void(const QString&)> caption)
        : m_controls(std::move(controls)), m_list(*gRS485, attr) {
        m_list.SendData = std::move(send);
        m_list.SetCaption = std::move(caption);
    }
    // The destructor body runs before the members are destroyed, so the port and timer still exist
    // while the task is stopped. The qualified name states that no further override is meant.
    ~BusLink() override { BusLink::TaskOver(); }
    BusLink(const BusLink&) = delete;
    BusLink& operator=(const BusLink&) = delete;

    void TaskInit() override {
        RS485_TaskInit(m_list, *m_controls.comm, *m_controls.tmr);
        m_bRunning = true;
    }
    void MainLoopStart(int32_t nMainLoopClk) override { m_list.nSysMainLoopStart = nMainLoopClk; }
    void SecondWork() override { m_list.MainLoop_RequireStart(); }
    void TaskOver() override {
        // The exchange lets TaskOver be called repeatedly: after an explicit stop the destructor's
        // call does nothing, and neither does a stop without a start.
        if (!std::exchange(m_bRunning, false)) return;
        // The port and timer are stopped first, then the list is closed.
        RS485_TaskOver(*m_controls.comm, *m_controls.tmr);
        m_list.Over();
    }
    // Hands over the collected text and leaves the buffer empty, so each piece is delivered once.
    [[nodiscard]] QString TakeLoopText() override { return std::exchange(m_list.sRS485LoopMsg, QString()); }
    [[nodiscard]] int32_t Count() const override { return m_list.Count(); }
    [[nodiscard]] clsDevice* Item(int32_t i) const override { return m_list.Item(i); }

private:
    SerialControls m_controls;
    // Declared after m_controls and therefore destroyed before it, so the port and timer outlive
    // the list that was given them.
    cltRS485Dev m_list;
    bool m_bRunning = false;
};

// The single-port link runs on its own 10 ms timer; once a second it reads whether the viewer's
// download wants the port.
class PortLink final : public SerialLink {
public:
    PortLink(SerialControls controls, const SerialLinkAttr& attr, SendFn send)
        : m_controls(std::move(controls)), m_list(*gRS485, attr) {
        m_list.SendData = std::move(send);
    }
    ~PortLink() override { PortLink::TaskOver(); }
    PortLink(const PortLink&) = delete;
    PortLink& operator=(const PortLink&) = delete;

    void TaskInit() override {
        Calvora_TaskInit(m_list, *m_controls.comm, *m_controls.tmr);
        m_bRunning = true;
    }
    void SecondWork() override { m_list.ReadEnabledSetting(); }
    void TaskOver() override {
        if (!std::exchange(m_bRunning, false)) return;
        Calvora_TaskOver(*m_controls.comm, *m_controls.tmr);
        m_list.Over();
    }
    [[nodiscard]] int32_t Count() const override { return m_list.Count(); }
    [[nodiscard]] clsDevice* Item(int32_t i) const override { return m_list.Item(i); }

private:
    SerialControls m_controls;
    cltCalvoraDev m_list;
    bool m_bRunning = false;
};

SerialControls QtControls() {
    return {std::make_unique<QtSerialPort>(), std::make_unique<QtLinkTimer>()};
}

}  // namespace

SerialLinkFactory SerialLinks(SerialControlsMaker makeControls) {
    // An empty maker selects the Qt port and timer.
    if (!makeControls) makeControls = QtControls;
    return [makeControls](int32_t nCommProtocol, QObject* owner) -> std::unique_ptr<SerialLink> {
        // Both links dereference gRS485 in their constructors. It is tested when a link is made,
        // not when the factory is registered.
        if (!gRS485) return nullptr;
        SerialLinkAttr attr;
        // Without gAppAttr the link still starts, with the default attributes.
        if (gAppAttr) attr = {gAppAttr->nCommPort, gAppAttr->nShow485Loop, gAppAttr->nCOMHealthTimeout};
        // An owner that is not a frmPool gives null, and the pointer also clears itself when the
        // window is destroyed; the callbacks then do nothing.
        const QPointer<frmPool> pool = qobject_cast<frmPool*>(owner);
        SendFn send = [pool](uint8_t nDevNo, const QByteArray& buf, int32_t nLen) {
            if (pool && pool->Tovra()) pool->Tovra()->Tovra_SendData(nDevNo, buf, nLen);
        };
        // Any nonzero protocol selects the bus master, not just 1.
        if (nCommProtocol != 0) {
            return std::make_unique<BusLink>(makeControls(), attr, std::move(send), [pool](const QString& s) {
                if (pool) pool->setWindowTitle(s);
            });
        }
        return std::make_unique<PortLink>(makeControls(), attr, std::move(send));
    };
}

}  // namespace vido
