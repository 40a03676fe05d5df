/*
 * Turns raw replies into joined payload bytes and these into file entries. A reply goes through
 * its check first, then its payload is appended and the frame counted; ParseFileList cuts the
 * joined list once the frames are in. No state is kept here, so the caller must carry the buffer,
 * frame count and last accepted index along together.
 */
#include "Viewer/link/DownReply.h"

#include <algorithm>

#include "Viewer/bed/BedFiles.h"
#include "Viewer/framework/mdlApp.h"
#include "common/funlib/Text.h"

namespace down {

namespace {

QString LengthError(const char* sKind, int32_t nExpected, size_t nReceived) {
    return QStringLiteral("%1 Frame Error: nReceiveLen Exp/Rec=%2/%3")
        .arg(QLatin1String(sKind))
        .arg(nExpected)
        .arg(nReceived);
}

// Length, sum of bytes 6 to the end against byte 4, and the expected index at byte 6.
QString CheckFrame(const char* sKind, vb::ByteSpan reply, int32_t nExpectedLen, int32_t nExpectedIndex,
                   bool bAnyIndex) {
    // Must come first: it guarantees that bytes 4 and 6, read below, exist.
    if (reply.size() != static_cast<size_t>(nExpectedLen))
        return LengthError(sKind, nExpectedLen, reply.size());
    const int32_t nSum = mdlFunLib::ByteSum(reply, 6, nExpectedLen - 1);
    if (nSum != reply[4])
        return QStringLiteral("%1 Frame Error: CheckSum Exp/Rec=%2/%3")
            .arg(QLatin1String(sKind))
            .arg(nSum)
            .arg(reply[4]);
    if (!bAnyIndex && reply[6] != nExpectedIndex)
        return QStringLiteral("%1 Frame Error: FrameIndex Exp/Rec=%2/%3")
            .arg(QLatin1String(sKind))
            .arg(nExpectedIndex)
            .arg(reply[6]);
    return QString();
}

void Append(QByteArray& buf, int32_t& nFrames, vb::ByteSpan reply, int32_t nPayloadLen) {
    // A reply too short for its payload is neither appended nor counted, so buffer and frame count
    // stay in step.
    if (reply.size() < static_cast<size_t>(kHeadLen + nPayloadLen)) return;
    buf.append(reinterpret_cast<const char*>(reply.data() + kHeadLen), nPayloadLen);
    ++nFrames;
}

}  // namespace

QString CheckInitReply(vb::ByteSpan reply) {
    if (reply.size() != static_cast<size_t>(kInitReplyLen))
        return LengthError("Init", kInitReplyLen, reply.size());
    // Bit 7 of the status byte marks acceptance: 0x85 passes, 0x05 fails with the text ending in
    // 5.
    if ((reply[5] & 0x80) == 0) return QStringLiteral("Init Frame Error: ReceiveBuf(5)=%1").arg(reply[5]);
    return QString();
}

QString CheckListFrame(vb::ByteSpan reply, int32_t nFrameIndex) {
    return CheckFrame("FileList", reply, kListFrameLen, nFrameIndex - 1, nFrameIndex == -1);
}

QString CheckDataFrame(vb::ByteSpan reply, int32_t nFrameIndex) {
    // After frame 4 comes 5. After 255 the expected 256 matches no byte, so a further frame is
    // refused.
    return CheckFrame("FileData", reply, kDataFrameLen, nFrameIndex + 1, false);
}

void AppendListFrame(QByteArray& FileListBuf, int32_t& nFileListFrames, vb::ByteSpan reply) {
    Append(FileListBuf, nFileListFrames, reply, kListPayloadLen);
}

void AppendDataFrame(QByteArray& FileDataBuf, int32_t& nFileDataFrames, vb::ByteSpan reply) {
    Append(FileDataBuf, nFileDataFrames, reply, kDataPayloadLen);
}

std::vector<DownFile> ParseFileList(vb::ByteSpan FileListBuf, int32_t nFileListFrames) {
    std::vector<DownFile> list;
    const int64_t nInBuf = static_cast<int64_t>(FileListBuf.size()) / kEntryLen;
    // The smallest bound wins: 3 frames promise 30 entries, but 1620 bytes hold only 20, so 20 are
    // read and subspan stays inside the buffer.
    const int64_t nEntries = std::min<int64_t>(
        {static_cast<int64_t>(nFileListFrames) * kEntriesPerFrame, nInBuf, static_cast<int64_t>(kMaxFiles)});
    for (int64_t i = 0; i < nEntries; ++i) {
        const auto at = static_cast<int32_t>(i * kEntryLen);
        const vb::ByteSpan e = FileListBuf.subspan(static_cast<size_t>(at), kEntryLen);
        if (e[0] == 0) break;
        DownFile f;
        f.nFileNo = e[0];
        // Trimmed last, so that blanks left at the ends by removed characters go too.
        f.sID = mdlFunLib::TrimEx(mdlBedFiles::SafeFilePart(mdlApp::ByteToUnicodeStr(e, 60, 1, true)));
        f.tStart = mdlApp::ByteToDate(e, 61);
        f.nCTGLen = mdlApp::ByteToLong(e, 69);
        f.nFileSize = mdlApp::ByteToLong(e, 73);
        f.bNew = mdlApp::ByteToLong(e, 77) == 0;
        f.bSelected = f.bNew;
        list.push_back(std::move(f));
    }
    return list;
}

}  // namespace down
