#pragma once
// The gateway's two serial links as its window drives them: the RS485 bus master (nCommProtocol 1)
// and the single-port serial link (nCommProtocol 0), each owning its record collection, its port
// control and its timer. Main registers them before the window starts its links.
#include <functional>
#include <memory>

#include "Vido/SerialLink.h"
#include "Vido/SerialPort.h"

namespace vido {

// A link's port control and timer; the program's are the Qt ones, tests give fakes.
struct SerialControls {
    std::unique_ptr<SerialPort> comm;
    std::unique_ptr<LinkTimer> tmr;
};
using SerialControlsMaker = std::function<SerialControls()>;

// The factory of the serial links. A good frame goes to the station link of the owner window
// (looked up when it is sent: the stations' link starts after the serial side), and the bus
// master's timing figures go to that window's caption. Without the settings objects of Main
// (gAppAttr, gRS485) the factory makes no link.
[[nodiscard]] SerialLinkFactory SerialLinks(SerialControlsMaker makeControls = {});

}  // namespace vido
