/*
 * Writes debug values as text into the bed's DevInfo; the other functions all end in the string
 * form of Key, the one place that stores.
 */
#include "Viewer/link/PayloadReader.h"

#include "Viewer/bed/clsDevice.h"
#include "common/funlib/Tick.h"
#include "common/platform/Ports.h"
#include "common/vb/Format.h"

namespace linkdec {

void Key(clsDevice& Device, const QString& sKey, int64_t nValue) {
    Key(Device, sKey, QString::number(nValue));
}

void Key(clsDevice& Device, const QString& sKey, const QString& sValue) {
    Device.DevInfo.Set(sKey, sValue);
}

void IdentityKeys(clsDevice& Device) {
    Key(Device, QStringLiteral("(Info)DeviceNo"), Device.nDeviceNo);
    Key(Device, QStringLiteral("(Info)DecodeTime"), vb::GeneralDate(mdlFunLib::Now()));
    Key(Device, QStringLiteral("(Info)HostIP"), Device.sHostIP);
    Key(Device, QStringLiteral("(Info)ProtocolVer"), Device.nProtocolVer);
}

void Keys(clsDevice& Device, std::initializer_list<std::pair<const char*, int64_t>> keys) {
    // The names are read as Latin-1, and a name repeated in the list ends with its last value.
    for (const auto& [sKey, nValue] : keys) Key(Device, QLatin1String(sKey), nValue);
}

}  // namespace linkdec
