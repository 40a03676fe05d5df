#pragma once
// A simulated bedside monitor's bytes, second by second: a fetal monitor of protocol version 0x10,
// 0x11 or 0x12 (with or without the maternal modules) or a maternal monitor, playing a real
// recording's FHR1, FHR2 and UA and synthetic but plausible maternal values and waves. Pure: the
// same second always gives the same bytes; the links that carry them are in MonitorLinks.h.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "common/LinkFrame.h"
#include "tests/support/RealCtg.h"

namespace monitorsim {

enum class Protocol { V10, V11, V12, Maternal };

// "0x10", "0x11", "0x12" or "pm"; nothing for any other text.
[[nodiscard]] std::optional<Protocol> ParseProtocol(const QString& s);
[[nodiscard]] QString ProtocolName(Protocol p);
// Module bits from a list such as "ap,ecg,spo2,nibp" (ap, ip, ecg, spo2, nibp); nothing for an
// unknown name or an empty list.
[[nodiscard]] std::optional<uint8_t> ParseModules(const QString& s);

// Wave samples per second as the monitors send them (the constants' defaults).
struct Rates {
    int ecg = 125, resp = 60, pleth = 60;
};

// What the monitor measured in one second.
struct Second {
    int nRow = 0;  // the recording's row played (the recording repeats after its end)
    uint8_t fhr1 = 255, fhr2 = 255, ua = 255, afm = 0;
    uint8_t hr = 0, rr = 0, spo2 = 0, pr = 0;
    float temp1 = 0, temp2 = 0;  // degrees Celsius
    uint16_t sys = 0, dia = 0, map = 0;
    std::vector<uint8_t> ecg, resp, pleth;  // one second at the rates, 0..254
};

class Generator {
public:
    // nModules: the fetal monitor's module bits (ignored for the maternal monitor). A version-0x10
    // monitor needs a module set its monitor types have (Valid() says).
    Generator(Protocol protocol, uint8_t nModules, testsupport::RealCtg ctg, Rates rates = {});

    [[nodiscard]] bool Valid() const;
    [[nodiscard]] Protocol protocol() const { return m_protocol; }
    [[nodiscard]] uint8_t Modules() const { return m_nModules; }
    [[nodiscard]] uint8_t MonitorType() const { return m_nType; }
    [[nodiscard]] int Rows() const { return static_cast<int>(m_ctg.fhr1.size()); }
    // The number the monitor puts in byte 0 of its replies (its bus address, or the last number of
    // its network address for the gateway's Ethernet server).
    uint8_t nMonitorNo = 1;

    [[nodiscard]] Second Values(int nSecond) const;
    // A fetal monitor's reply for one second: the payload of a style-200 frame, which is also what
    // it answers a require order with on the bus. Empty for the maternal monitor.
    [[nodiscard]] QByteArray Payload(int nSecond) const;
    // The 7-byte head of that reply: the answer to an attach order.
    [[nodiscard]] QByteArray Head(int nSecond) const;
    // The maternal monitor's packages of one second (ECG, SpO2, temperature, NIBP); empty for a
    // fetal monitor.
    [[nodiscard]] std::vector<QByteArray> Packages(int nSecond) const;
    // The bytes one second puts on an Ethernet connection or a serial line: one style-200 frame for
    // a fetal monitor; for the maternal monitor its packages as style-18 frames and the frame of
    // style 32 that closes the second.
    [[nodiscard]] QByteArray LinkFrames(int nSecond) const;

private:
    Protocol m_protocol;
    uint8_t m_nModules;
    uint8_t m_nType = 0;
    testsupport::RealCtg m_ctg;
    Rates m_rates;
};

// The frame a fetal monitor sends on its own: style 200, the sum of the payload, device nDevNo.
[[nodiscard]] QByteArray FetalFrame(const QByteArray& payload, uint8_t nDevNo);
// A maternal package as the monitor frames it: [L][device][18][package], no sum.
[[nodiscard]] QByteArray MaternalFrame(const QByteArray& package, uint8_t nDevNo);

}  // namespace monitorsim
