#include "Viewer/link/PayloadReader.h"

#include "Viewer/bed/clsDevice.h"
#include "common/platform/Ports.h"

namespace linkdec {

void Key(clsDevice& Device, const QString& sKey, int64_t nValue) {
    Key(Device, sKey, QString::number(nValue));
}

void Key(clsDevice& Device, const QString& sKey, const QString& sValue) {
    Device.DevInfo.Set(sKey, sValue);
}

}  // namespace linkdec
