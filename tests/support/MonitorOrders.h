#pragma once
// The 5-byte orders a gateway sends a monitor: FF <address> <order> <argument> <low byte of the
// sum of the four before>. On the RS485 bus these are attach (FC), require (FD) and stop sending
// (FE); on any link the download orders (F1 .. F4) have the same shape. Header-only and pure, so
// the fuzz harness can feed it whatever a line carries.
#include <QByteArray>
#include <cstdint>
#include <vector>

namespace monitorsim {

struct Order {
    uint8_t nAddress = 0, nCode = 0, nArg = 0;
};

inline constexpr uint8_t kOrderAttach = 0xFC;
inline constexpr uint8_t kOrderRequire = 0xFD;
inline constexpr uint8_t kOrderStopSend = 0xFE;
// The address every monitor answers to, besides its own.
inline constexpr uint8_t kAnyAddress = 255;

// Cuts orders out of the bytes as they arrive: whole orders with a right sum are taken, a byte
// that begins none is skipped, and an order cut in two by the line is completed by the next read.
// Keeps at most the four bytes of an unfinished order.
class OrderCutter {
public:
    static constexpr int kOrderLen = 5;

    [[nodiscard]] std::vector<Order> Feed(const QByteArray& bytes) {
        m_buf += bytes;
        std::vector<Order> out;
        qsizetype i = 0;
        const auto at = [&](qsizetype k) { return static_cast<uint8_t>(m_buf[k]); };
        while (m_buf.size() - i >= kOrderLen) {
            const int sum = at(i) + at(i + 1) + at(i + 2) + at(i + 3);
            if (at(i) == 0xFF && (sum & 0xFF) == at(i + 4)) {
                out.push_back(Order{at(i + 1), at(i + 2), at(i + 3)});
                i += kOrderLen;
            } else {
                ++i;
            }
        }
        m_buf.remove(0, i);
        return out;
    }
    [[nodiscard]] qsizetype Kept() const { return m_buf.size(); }

private:
    QByteArray m_buf;
};

}  // namespace monitorsim
