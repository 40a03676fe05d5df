#pragma once
// The gateway's process-wide objects, after the two both programs share (common/Globals.h). Main
// creates the settings and protocol objects in this order; the window's start-up creates the link
// collections and its shut-down releases them.
#include "common/Globals.h"

namespace vido {

class clsAppAttr;
class clsRS485;
class clsPMProtocol;
class cltEthDev;
class cltTovra;

extern clsAppAttr* gAppAttr;
extern clsRS485* gRS485;
extern clsPMProtocol* gPMProtocol;
extern cltEthDev* gEthDevList;
extern cltTovra* gTovraList;

}  // namespace vido
