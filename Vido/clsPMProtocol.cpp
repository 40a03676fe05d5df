/*
 * Fills a device record with a fixed type and config, set before GetConfig and GetConfigString
 * run, without looking at received data.
 */
#include "Vido/clsPMProtocol.h"

#include "Vido/clsDevice.h"
#include "common/mdlDefine.h"

namespace vido {

bool clsPMProtocol::InitDevice(clsDevice& Device) {
    Device.nProtocolVer = 0x10;
    Device.nProtocolName = 2;
    Device.nMonitorType = kMonitorType;
    Device.nConfig = kConfig;
    Device.sName = gDevName[kMonitorType];
    Device.GetConfig();
    Device.GetConfigString();
    Device.bInitDevice = true;
    return true;
}

}  // namespace vido
