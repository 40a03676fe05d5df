#pragma once
// What the tests of the gateway's serial side share: a monitor's replies and frames built byte by
// byte, and the notes of a message log.
#include <QByteArray>
#include <QStringList>
#include <cstdint>

#include "common/clsMsg.h"
#include "common/funlib/CommPorts.h"

namespace serialtest {

// A 7-byte head package: device number, version, and for 1.1/1.2 type and modules; 1.0 keeps
// its type at byte 4.
inline QByteArray Head(uint8_t ver, uint8_t type, uint8_t config = 0, uint8_t dev = 255) {
    QByteArray h(7, '\0');
    h[0] = static_cast<char>(dev);
    h[1] = static_cast<char>(ver);
    if (ver == 0x10) {
        h[4] = static_cast<char>(type);
    } else {
        h[2] = static_cast<char>(type);
        h[3] = static_cast<char>(config);
    }
    return h;
}

// A require reply: the head followed by counting bytes up to n bytes.
inline QByteArray Reply(const QByteArray& head, int n) {
    QByteArray r = head;
    for (int i = static_cast<int>(r.size()); i < n; ++i) r.append(static_cast<char>(i & 0x7F));
    return r;
}

// A link frame around a payload: L, device, style, sum, 0, payload.
inline QByteArray Frame(const QByteArray& payload, uint8_t style = 200, int sumDelta = 0) {
    const int L = static_cast<int>(payload.size()) + 4;
    uint8_t sum = 0;
    for (const char c : payload) sum = static_cast<uint8_t>(sum + static_cast<uint8_t>(c));
    QByteArray f;
    f.append(static_cast<char>(L & 0xFF)).append(static_cast<char>(L >> 8)).append(static_cast<char>(255));
    f.append(static_cast<char>(style)).append(static_cast<char>(sum + sumDelta)).append('\0');
    return f + payload;
}

// "source: note" of every entry, oldest first.
inline QStringList Notes(const clsMsg& m) {
    QStringList out;
    for (int i = 0; i < m.Count; ++i) {
        const clsMsg::MsgEntry& e = m.Entry(m.nWP() - m.Count + i);
        out << e.sSource + QStringLiteral(": ") + e.sNote;
    }
    return out;
}

// The serial devices the port search finds, for as long as the object lives.
class PresentPorts final : public mdlFunLib::CommPortSource {
public:
    explicit PresentPorts(QStringList d) : devices(std::move(d)) { mdlFunLib::SetCommPortSource(this); }
    ~PresentPorts() override { mdlFunLib::SetCommPortSource(nullptr); }
    QStringList PresentDevices(const mdlFunLib::CommDeviceTable& /*table*/) override { return devices; }
    QStringList devices;
};

}  // namespace serialtest
