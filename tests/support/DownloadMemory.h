#pragma once
// The recordings a simulated fetal monitor keeps in its memory, and its answers to the download
// orders: the init reply to the enter order, the file list in list frames counting down to 1, and
// a file in data frames counting up from 1, each sent when the station acknowledges the one before
// (or asks for one again). Pure: orders in, reply bytes out; the links carry them (MonitorLinks.h).
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "tests/support/MonitorOrders.h"

namespace monitorsim {

struct StoredFile {
    QString sID;
    QDateTime tStart;
    int32_t nCTGLen = 0;
    QByteArray bytes;
    bool bNew = true;
};

// The download orders (FF FF <order> <argument> <sum>).
inline constexpr uint8_t kOrderMode = 0xF1;  // argument 2 enter, 1 leave
inline constexpr uint8_t kOrderSend = 0xF2;  // argument 0 the list, n file n
inline constexpr uint8_t kOrderAck = 0xF3;
inline constexpr uint8_t kOrderReSend = 0xF4;

class DownloadMemory {
public:
    // A recording file from disk: its bytes, its name (without extension) as the exam ID, its
    // modification time as the start; nothing when it cannot be read.
    [[nodiscard]] static std::optional<StoredFile> FromFile(const QString& sPath);

    void Add(StoredFile f) { m_files.push_back(std::move(f)); }
    [[nodiscard]] size_t Count() const { return m_files.size(); }
    [[nodiscard]] bool Empty() const { return m_files.empty(); }

    // Whether the order is one of the download orders.
    [[nodiscard]] static bool IsDownloadOrder(const Order& o) {
        return o.nAddress == 0xFF && o.nCode >= kOrderMode && o.nCode <= kOrderReSend;
    }
    // The reply to a download order; empty when it asks for none (leave, an acknowledgement of the
    // last frame, an order for something the memory does not hold).
    [[nodiscard]] QByteArray Answer(const Order& o);

    [[nodiscard]] bool InDownloadMode() const { return m_bMode; }
    // The next so many enter orders are refused (an init reply without the ready flag), as a
    // monitor busy with something else answers; the station repeats its order.
    int nRefuseEnter = 0;
    // The data frame of this index (of whichever file) is sent once cut to its first nCutBytes
    // bytes, as a link that loses the rest of a frame; its re-send comes whole. 0: none.
    int nCutFrame = 0;
    int nCutBytes = 500;
    // Leave orders received.
    [[nodiscard]] int LeaveOrders() const { return m_nLeave; }
    // Whole files sent (their last frame acknowledged), in order of their numbers.
    [[nodiscard]] const std::vector<int>& FilesSent() const { return m_sent; }

private:
    [[nodiscard]] QByteArray ListFrame(int nIndex) const;
    [[nodiscard]] QByteArray DataFrame(int nIndex) const;
    // A data frame as sent: cut when it is the one to cut.
    [[nodiscard]] QByteArray SendData(int nIndex);
    [[nodiscard]] int DataFrames() const;

    std::vector<StoredFile> m_files;
    std::vector<QByteArray> m_list;  // list frames, index N first
    bool m_bMode = false;
    int m_nLeave = 0;
    int m_nFile = 0;  // file being sent, from 1; 0 while the list is
    std::vector<int> m_sent;
};

}  // namespace monitorsim
