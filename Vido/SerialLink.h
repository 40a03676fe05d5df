#pragma once
// The serial side of the gateway as its main loop drives it: either the RS485 bus master or the
// single-port serial link, chosen by AppAttr/nCommProtocol. The window starts it after the
// Ethernet server, gives it its part of every second before the other links, and stops it first.
// The serial side registers a factory; without one the gateway runs its Ethernet server and
// station link alone and its serial page stays empty.
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class QObject;

namespace vido {

class clsDevice;

class SerialLink {
public:
    virtual ~SerialLink() = default;

    // RS485_TaskInit or Calvora_TaskInit: opens the port and starts the link's own timers.
    virtual void TaskInit() = 0;
    // The main loop's second has started on this tick (the bus master's nSysMainLoopStart).
    virtual void MainLoopStart(int32_t nMainLoopClk) { (void)nMainLoopClk; }
    // This second's work (the bus master's MainLoop_RequireStart); called once per due second.
    virtual void SecondWork() = 0;
    // RS485_TaskOver or Calvora_TaskOver: stops the timers and closes the port.
    virtual void TaskOver() = 0;

    // Takes the bus master's loop text of the last second and empties it (every second, shown or
    // not, so it cannot pile up while the window is hidden). Empty for the single-port link.
    [[nodiscard]] virtual QString TakeLoopText() { return {}; }

    // The monitors for the status list, in collection order (1-based).
    [[nodiscard]] virtual int32_t Count() const = 0;
    [[nodiscard]] virtual clsDevice* Item(int32_t i) const = 0;
};

// nCommProtocol 1: the RS485 bus; 0: the single-port serial link. owner parents the link's timers
// and ports (the gateway's window).
using SerialLinkFactory = std::function<std::unique_ptr<SerialLink>(int32_t nCommProtocol, QObject* owner)>;

void SetSerialLinkFactory(SerialLinkFactory factory);
// The registered link for that protocol; null when no serial side is registered.
[[nodiscard]] std::unique_ptr<SerialLink> MakeSerialLink(int32_t nCommProtocol, QObject* owner);

}  // namespace vido
