// Checks of the gateway's bytes: the bus orders and the link frames it writes for a payload.
#include <QJsonObject>

#include "Vido/TovraFrame.h"
#include "Vido/clsRS485.h"
#include "tests/tools/probe.h"

namespace {

uint8_t ParseByte(const QString& s) {
    const int32_t n = probe::ParseInt32(s);
    if (n < 0 || n > 255) throw probe::Error("a device number is 0..255");
    return static_cast<uint8_t>(n);
}

QString Hex(const QByteArray& a) {
    return QString::fromLatin1(a.toHex().toUpper());
}

}  // namespace

PROBE_COMMAND("order", 2, "attach|require|stop DEV") {
    const uint8_t dev = ParseByte(args[1]);
    vido::clsRS485::BusOrder buf{};
    if (args[0] == QLatin1String("attach"))
        vido::clsRS485::GetAttachOrder(dev, buf);
    else if (args[0] == QLatin1String("require"))
        vido::clsRS485::GetRequireOrder(dev, buf);
    else if (args[0] == QLatin1String("stop"))
        vido::clsRS485::GetStopSendOrder(dev, buf);
    else
        throw probe::Error("order is attach, require or stop");
    return Hex(QByteArray(reinterpret_cast<const char*>(buf.data()), static_cast<qsizetype>(buf.size())));
}

// The inner frame of the payload and the outer frame that goes to the stations.
PROBE_COMMAND("pack", 2, "STYLE HEXPAYLOAD") {
    const int32_t style = probe::ParseInt32(args[0]);
    const QByteArray payload = QByteArray::fromHex(args[1].toLatin1());
    if (payload.isEmpty() || payload.toHex().compare(args[1].toLatin1(), Qt::CaseInsensitive) != 0)
        throw probe::Error("the payload is one or more bytes in hex");
    if (style < 0 || style > 255) throw probe::Error("a style is 0..255");
    // Both heads must fit the 16-bit length of the outer frame.
    if (payload.size() + 2 * vido::kFrameHeadLen - 2 > 0xFFFF)
        throw probe::Error("the payload is too long for a frame");
    QByteArray inner = payload;
    auto len = static_cast<int32_t>(inner.size());
    vido::Tovra_PackData(255, style, inner, len);
    if (len == payload.size()) throw probe::Error("the payload or style does not fit a frame");
    inner.truncate(len);
    const QByteArray outer = vido::Tovra_Frame(vido::kStyleOuter, vb::AsSpan(inner));
    if (outer.isEmpty()) throw probe::Error("the frame does not fit an outer frame");
    QJsonObject o;
    o.insert(QStringLiteral("inner"), Hex(inner));
    o.insert(QStringLiteral("outer"), Hex(outer));
    return o;
}
