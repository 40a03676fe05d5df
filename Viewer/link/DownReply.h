#pragma once
// The replies a monitor sends in download mode: the 7-byte init reply, list frames of 817 bytes
// (ten 81-byte file entries each, numbered down to 1) and data frames of 1031 bytes (1024 bytes of
// a file each, numbered up from 1). Every reply has a 7-byte head: the sum of bytes 6 to the end at
// byte 4, the status at byte 5, the frame index at byte 6. Pure: bytes in, texts and values out.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

#include "common/vb/Bytes.h"
#include "common/vb/Date.h"

namespace down {

inline constexpr int32_t kHeadLen = 7;
inline constexpr int32_t kInitReplyLen = 7;
inline constexpr int32_t kListFrameLen = 817;
inline constexpr int32_t kDataFrameLen = 1031;
inline constexpr int32_t kEntryLen = 81;
inline constexpr int32_t kEntriesPerFrame = 10;
inline constexpr int32_t kListPayloadLen = kEntryLen * kEntriesPerFrame;  // 810
inline constexpr int32_t kDataPayloadLen = 1024;
// The list holds at most this many files, whatever the monitor sends.
inline constexpr int32_t kMaxFiles = 256;
// The frame index is one byte: a file spans at most 255 data frames.
inline constexpr int32_t kMaxFrames = 255;
inline constexpr int32_t kMaxFileSize = kMaxFrames * kDataPayloadLen;  // 261,120 bytes

// One file of the monitor's list, with what the download keeps of it.
struct DownFile {
    int32_t nFileNo = 0;
    QString sID;
    vb::Date tStart = vb::kNullDate;
    int32_t nCTGLen = 0;
    int32_t nFileSize = 0;
    bool bNew = false;
    bool bSelected = false;
    int32_t nReceived = 0;
    QString sFileName;
};

// The checks of one whole reply, in their order; the first that fails gives its text, an accepted
// reply the empty text. nFrameIndex is the index of the last accepted frame (-1 before the first
// list frame, 0 before the first data frame).
[[nodiscard]] QString CheckInitReply(vb::ByteSpan reply);
[[nodiscard]] QString CheckListFrame(vb::ByteSpan reply, int32_t nFrameIndex);
[[nodiscard]] QString CheckDataFrame(vb::ByteSpan reply, int32_t nFrameIndex);

// Append the payload of an accepted frame (bytes 7 to the end) and count it.
void AppendListFrame(QByteArray& FileListBuf, int32_t& nFileListFrames, vb::ByteSpan reply);
void AppendDataFrame(QByteArray& FileDataBuf, int32_t& nFileDataFrames, vb::ByteSpan reply);

// The file list of the joined list payloads, in the monitor's order: entries up to the first file
// number 0, at most kMaxFiles. The exam ID loses the characters of conDisabledChar and, since it
// becomes part of a file name, every path separator and control character.
[[nodiscard]] std::vector<DownFile> ParseFileList(vb::ByteSpan FileListBuf, int32_t nFileListFrames);

}  // namespace down
