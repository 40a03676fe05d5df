/*
 * Plays the monitor's side of a download as a small state machine. Answer takes each order and
 * picks the reply from three pieces of state: whether download mode is on, which file number was
 * last asked for (0 meaning the list), and the list frames built at that request. The station must
 * enter the mode before a send, acknowledge or re-send order gets a reply.
 */
#include "tests/support/DownloadMemory.h"

#include <QFile>
#include <QFileInfo>

#include "tests/support/DownFrameBuilder.h"

namespace monitorsim {

std::optional<StoredFile> DownloadMemory::FromFile(const QString& sPath) {
    QFile f(sPath);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    StoredFile s;
    s.bytes = f.readAll();
    const QFileInfo info(sPath);
    s.sID = info.completeBaseName().left(30);
    s.tStart = info.lastModified();
    return s;
}

// List indexes count down while the vector counts up: with 3 frames, index 3 is element 0 and
// index 1 is element 2. Index 0, reached by acknowledging frame 1, gives an empty reply and so
// ends the list.
QByteArray DownloadMemory::ListFrame(int nIndex) const {
    const int n = static_cast<int>(m_list.size());
    if (nIndex < 1 || nIndex > n) return {};
    return m_list[static_cast<size_t>(n - nIndex)];
}

// Rounds up so that a partial last block gets its own frame: 2500 bytes give (2500 + 1023) / 1024
// = 3 frames, the third with 452 bytes of the file and zeros after them.
int DownloadMemory::DataFrames() const {
    if (m_nFile < 1 || m_nFile > static_cast<int>(m_files.size())) return 0;
    const auto nSize = m_files[static_cast<size_t>(m_nFile - 1)].bytes.size();
    return static_cast<int>((nSize + 1023) / 1024);
}

QByteArray DownloadMemory::DataFrame(int nIndex) const {
    if (nIndex < 1 || nIndex > DataFrames()) return {};
    const QByteArray& b = m_files[static_cast<size_t>(m_nFile - 1)].bytes;
    return testsupport::DownDataFrame(nIndex, b.mid(static_cast<qsizetype>(nIndex - 1) * 1024, 1024));
}

QByteArray DownloadMemory::SendData(int nIndex) {
    QByteArray frame = DataFrame(nIndex);
    if (nCutFrame != 0 && nIndex == nCutFrame && !frame.isEmpty()) {
        // Cleared before the cut frame goes out, so the cut happens once and a re-send of the same
        // index comes whole.
        nCutFrame = 0;
        frame.truncate(nCutBytes);
    }
    return frame;
}

QByteArray DownloadMemory::Answer(const Order& o) {
    if (!IsDownloadOrder(o)) return {};
    switch (o.nCode) {
        case kOrderMode:
            // A refused enter order leaves the mode as it was; only the count of refusals left
            // goes down.
            if (o.nArg == 2 && nRefuseEnter > 0) {
                --nRefuseEnter;
                return testsupport::DownInitReply(0x00);
            }
            if (o.nArg != 2) ++m_nLeave;
            m_bMode = o.nArg == 2;
            return m_bMode ? testsupport::DownInitReply(0x80) : QByteArray();
        case kOrderSend: {
            if (!m_bMode) return {};
            m_nFile = o.nArg;
            if (o.nArg != 0) return SendData(1);
            std::vector<testsupport::DownEntry> entries;
            // An entry holds its file number in one byte, so the list stops at file 255.
            for (size_t i = 0; i < m_files.size() && i < 255; ++i) {
                const StoredFile& f = m_files[i];
                testsupport::DownEntry e = testsupport::Entry(
                    static_cast<int>(i) + 1, f.sID, static_cast<int32_t>(f.bytes.size()), f.bNew ? 0 : 1);
                // A default-constructed start has no usable date or time fields, so a fixed one
                // stands in.
                const QDateTime t = f.tStart.isValid() ? f.tStart : QDateTime(QDate(2024, 1, 1), QTime(0, 0));
                e.nYear = t.date().year(), e.nMonth = t.date().month(), e.nDay = t.date().day();
                e.nHour = t.time().hour(), e.nMinute = t.time().minute(), e.nSecond = t.time().second();
                e.nCTGLen = f.nCTGLen;
                entries.push_back(e);
            }
            m_list = testsupport::DownListFrames(entries);
            // front() is valid even with no files, as DownListFrames makes at least one,
            // zero-filled frame.
            return m_list.front();
        }
        case kOrderAck:
            if (!m_bMode) return {};
            if (m_nFile == 0) return ListFrame(o.nArg - 1);
            if (o.nArg >= DataFrames()) {
                if (o.nArg == DataFrames()) m_sent.push_back(m_nFile);
                return {};
            }
            return SendData(o.nArg + 1);
        case kOrderReSend:
            if (!m_bMode) return {};
            return m_nFile == 0 ? ListFrame(o.nArg) : SendData(o.nArg);
        default:
            return {};
    }
}

}  // namespace monitorsim
