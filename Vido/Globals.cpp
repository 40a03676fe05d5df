/*
 * Defines the gateway's process-wide pointers, each null until start-up code assigns it.
 */
#include "Vido/Globals.h"

namespace vido {

clsAppAttr* gAppAttr = nullptr;
clsRS485* gRS485 = nullptr;
clsPMProtocol* gPMProtocol = nullptr;
cltEthDev* gEthDevList = nullptr;
cltTovra* gTovraList = nullptr;

}  // namespace vido
