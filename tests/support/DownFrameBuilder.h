#pragma once
// Replies of a monitor in download mode, byte for byte: the init reply, list frames of ten 81-byte
// file entries, data frames of 1024 bytes, each with its 7-byte head (sum at byte 4 over bytes 6 to
// the end, status at byte 5, index at byte 6). Header-only, so the fuzz seeds can use it too.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

namespace testsupport {

struct DownEntry {
    int nFileNo = 1;
    QString sID;
    int nYear = 2024, nMonth = 3, nDay = 5, nHour = 14, nMinute = 7, nSecond = 9;
    int32_t nCTGLen = 0;
    int32_t nFileSize = 0;
    int32_t nNotNew = 0;  // 0: the monitor marks the file as new
};

// An entry of file nFileNo; the other fields as the struct gives them.
inline DownEntry Entry(int nFileNo, const QString& sID = QString(), int32_t nFileSize = 0,
                       int32_t nNotNew = 0) {
    DownEntry e;
    e.nFileNo = nFileNo;
    e.sID = sID;
    e.nFileSize = nFileSize;
    e.nNotNew = nNotNew;
    return e;
}

// An entry of file 1 whose start time holds these six values.
inline DownEntry EntryAt(int nYear, int nMonth, int nDay, int nHour, int nMinute, int nSecond) {
    DownEntry e;
    e.nYear = nYear;
    e.nMonth = nMonth;
    e.nDay = nDay;
    e.nHour = nHour;
    e.nMinute = nMinute;
    e.nSecond = nSecond;
    return e;
}

inline void PutLE32(QByteArray& b, int at, int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    for (int k = 0; k < 4; ++k) b[at + k] = static_cast<char>((u >> (8 * k)) & 0xFF);
}

inline QByteArray DownEntryBytes(const DownEntry& e) {
    QByteArray b(81, '\0');
    b[0] = static_cast<char>(e.nFileNo);
    for (int i = 0; i < e.sID.size() && i < 30; ++i) {
        const char16_t c = e.sID[i].unicode();
        b[1 + 2 * i] = static_cast<char>(c >> 8);
        b[2 + 2 * i] = static_cast<char>(c & 0xFF);
    }
    b[62] = static_cast<char>(e.nSecond);
    b[63] = static_cast<char>(e.nMinute);
    b[64] = static_cast<char>(e.nHour);
    b[65] = static_cast<char>(e.nDay);
    b[66] = static_cast<char>(e.nMonth);
    b[67] = static_cast<char>(e.nYear & 0xFF);
    b[68] = static_cast<char>((e.nYear >> 8) & 0xFF);
    PutLE32(b, 69, e.nCTGLen);
    PutLE32(b, 73, e.nFileSize);
    PutLE32(b, 77, e.nNotNew);
    return b;
}

// A reply head with index nIndex and the payload, the sum filled in (bytes 0 to 3 as a link frame's).
inline QByteArray DownFrame(int nIndex, const QByteArray& payload, int nStatus = 0) {
    QByteArray f(7, '\0');
    const int nL = static_cast<int>(payload.size()) + 5;
    f[0] = static_cast<char>(nL & 0xFF);
    f[1] = static_cast<char>((nL >> 8) & 0xFF);
    f[2] = static_cast<char>(0xFF);
    f[5] = static_cast<char>(nStatus);
    f[6] = static_cast<char>(nIndex);
    f += payload;
    uint32_t sum = 0;
    for (qsizetype i = 6; i < f.size(); ++i) sum += static_cast<uint8_t>(f[i]);
    f[4] = static_cast<char>(sum & 0xFF);
    return f;
}

inline QByteArray DownInitReply(int nStatus) {
    return DownFrame(0, QByteArray(), nStatus);
}

inline QByteArray DownListFrame(int nIndex, const QByteArray& payload810) {
    QByteArray p = payload810.left(810);
    p.append(810 - p.size(), '\0');
    return DownFrame(nIndex, p);
}

inline QByteArray DownDataFrame(int nIndex, const QByteArray& payload1024) {
    QByteArray p = payload1024.left(1024);
    p.append(1024 - p.size(), '\0');
    return DownFrame(nIndex, p);
}

// The list frames of these entries (zero-filled after the last), numbered down from their count
// to 1; at least nMinFrames frames.
inline std::vector<QByteArray> DownListFrames(const std::vector<DownEntry>& entries, int nMinFrames = 1) {
    QByteArray all;
    for (const DownEntry& e : entries) all += DownEntryBytes(e);
    int n = static_cast<int>((all.size() + 809) / 810);
    if (n < nMinFrames) n = nMinFrames;
    std::vector<QByteArray> frames;
    for (int k = 0; k < n; ++k) frames.push_back(DownListFrame(n - k, all.mid(810 * k, 810)));
    return frames;
}

}  // namespace testsupport
