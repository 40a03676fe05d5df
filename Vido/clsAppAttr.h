#pragma once
// The gateway's own settings of section AppAttr: the viewer's frame port, which serial side is in
// use and its port, the port test's waits, the bus loop text and the bus health time-out.
#include <cstdint>

namespace vido {

class clsAppAttr {
public:
    clsAppAttr() { LoadAttr(); }

    void LoadAttr();
    // The five keys the viewer shares; nShow485Loop and nCOMHealthTimeout stay.
    void DefaultAttr();
    void SaveAttr() const;

    int32_t nTCPPort = 3300;
    int32_t nCommProtocol = 0;
    int32_t nCommPort = 0;
    int32_t nOpenCOMDelay = 5;
    int32_t nCloseCOMDelay = 0;
    int32_t nShow485Loop = 0;
    int32_t nCOMHealthTimeout = 3000;
};

}  // namespace vido
