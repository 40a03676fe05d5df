/*
 * Drives the download exchange with nDownloadFlow as its state: the state fixes how long the
 * awaited reply is and how its bytes are checked. A step (init, list, file, exit) sets the state,
 * empties the collected bytes and gives an order to send; Feed then gathers reads until the reply
 * is whole and returns an Answer with the acknowledgement or the request to send again. Nothing is
 * sent here: the caller sends the order and handles the timers. The list has to be complete before
 * a file of it can be requested.
 */
#include "Viewer/link/clsDownSession.h"

#include <algorithm>

#include "common/funlib/ErrorLog.h"

namespace {

const QString kLogSource = QStringLiteral("frmDownload.Monitor_Decode");

void Log(const QString& sText) {
    if (!sText.isEmpty()) mdlFunLib::LogError(kLogSource, sText, 0);
}

}  // namespace

// No link is chosen yet: nLinkType stays kNoLink until DecodeInit accepts a reply, whichever link
// it comes on.
mdlDown::Order clsDownSession::GoDownloadMode() {
    nLinkType = kNoLink;
    nDownloadFlow = kWaitInit;
    FileList.clear();
    nCurFile = -1;
    NewReply();
    mdlDown::Order order{};
    mdlDown::GetGoDownloadModeOrder(order);
    return order;
}

mdlDown::Order clsDownSession::RequireFileList() {
    nDownloadFlow = kReceiveList;
    nFileListFrames = 0;
    FileListBuf.clear();
    // -1 means that no list frame has been accepted; DecodeList then rejects a bad frame without a
    // re-send order.
    nFrameIndex = -1;
    NewReply();
    mdlDown::Order order{};
    mdlDown::GetFileListOrder(order);
    return order;
}

// A refusal returns before the state, the buffer or nCurFile is touched, so the caller can try the
// next file from where the exchange stands.
clsDownSession::Answer clsDownSession::RequireFileData(int32_t nFile) {
    Answer a;
    if (nFile < 0 || nFile >= static_cast<int32_t>(FileList.size())) {
        a.kind = Answer::Kind::DecodeError;
        a.sLog = QStringLiteral("Decode Error");
        Log(a.sLog);
        return a;
    }
    const down::DownFile& f = FileList[static_cast<size_t>(nFile)];
    // A file beyond 255 frames would need frame index 256, which no frame can carry: it could
    // only end in the time-out, after minutes of transfer, with nothing saved.
    if (f.nFileSize > down::kMaxFileSize || f.nFileSize <= 0) {
        a.kind = f.nFileSize > 0 ? Answer::Kind::FileTooLarge : Answer::Kind::FileEmpty;
        a.sLog = QStringLiteral("File %1 : %2, nFileSize=%3")
                     .arg(f.nFileNo)
                     .arg(f.nFileSize > 0 ? QStringLiteral("too large to download") : QStringLiteral("empty"))
                     .arg(f.nFileSize);
        Log(a.sLog);
        return a;
    }
    mdlDown::Order order{};
    if (!mdlDown::GetFileDataOrder(order, f.nFileNo)) {
        a.kind = Answer::Kind::DecodeError;
        a.sLog = QStringLiteral("Decode Error");
        Log(a.sLog);
        return a;
    }
    nDownloadFlow = kReceiveFiles;
    nCurFile = nFile;
    nFileDataFrames = 0;
    FileDataBuf.clear();
    // The last accepted index, so a bad first frame is asked for again as 0 + 1 = 1.
    nFrameIndex = 0;
    NewReply();
    a.kind = Answer::Kind::FileRequested;
    a.order = order;
    return a;
}

// In kEnded ExpectedLen is 0, so a read that still arrives is reported as Unexpected and not
// decoded.
mdlDown::Order clsDownSession::ExitDownloadMode() {
    nDownloadFlow = kEnded;
    NewReply();
    mdlDown::Order order{};
    mdlDown::GetExitDownloadModeOrder(order);
    return order;
}

// 0 stands for no reply awaited. Feed and CutShort test for it first, because Decode takes every
// state but the first two for file data.
int32_t clsDownSession::ExpectedLen() const {
    switch (nDownloadFlow) {
        case kWaitInit:
            return down::kInitReplyLen;
        case kReceiveList:
            return down::kListFrameLen;
        case kReceiveFiles: {
            // A file that has all its bytes takes no further frame: nothing is written past it.
            const down::DownFile* f = CurFile();
            return f != nullptr && f->nReceived >= f->nFileSize ? 0 : down::kDataFrameLen;
        }
        default:
            return 0;
    }
}

void clsDownSession::NewReply() {
    for (QByteArray& b : m_pending) b.clear();
}

bool clsDownSession::Partial(Link nLink) const {
    return !m_pending[Slot(nLink)].isEmpty();
}

clsDownSession::Answer clsDownSession::CutShort(Link nLink) {
    if (!Partial(nLink) || ExpectedLen() == 0) return {};
    const QByteArray reply = m_pending[Slot(nLink)];
    NewReply();
    Answer a = Decode(nLink, vb::AsSpan(reply));
    Log(a.sLog);
    return a;
}

clsDownSession::Answer clsDownSession::Feed(Link nLink, vb::ByteSpan read) {
    const int32_t nExpected = ExpectedLen();
    if (nExpected == 0) {
        Answer a;
        a.kind = Answer::Kind::Unexpected;
        a.sLog = QStringLiteral("Unexpected data, nDownloadFlow=%1, nReceiveLen=%2")
                     .arg(nDownloadFlow)
                     .arg(read.size());
        Log(a.sLog);
        return a;
    }
    // Shorter than nExpected here, as a whole reply or a new step empties it; nMissing depends on
    // that. With 60 of 100 bytes held, a read of 50 adds 40 and completes the reply.
    QByteArray& pending = m_pending[Slot(nLink)];
    // Only what the reply still lacks is kept: a link that floods cannot grow the buffer.
    const auto nMissing = static_cast<size_t>(nExpected - pending.size());
    pending.append(reinterpret_cast<const char*>(read.data()),
                   static_cast<qsizetype>(std::min(read.size(), nMissing)));
    if (pending.size() < nExpected) return {};
    const QByteArray reply = pending;
    // Clears the other link as well, so its half reply to the same order is not joined to a later
    // one.
    NewReply();
    Answer a = Decode(nLink, vb::AsSpan(reply));
    Log(a.sLog);
    return a;
}

clsDownSession::Answer clsDownSession::Decode(Link nLink, vb::ByteSpan reply) {
    switch (nDownloadFlow) {
        case kWaitInit:
            return DecodeInit(nLink, reply);
        case kReceiveList:
            return DecodeList(reply);
        default:
            return DecodeData(reply);
    }
}

// bStopTimers stays false, so the reply time-out keeps running through a rejection. If the re-send
// order cannot be built, DecodeError and its text replace the reason passed in.
clsDownSession::Answer clsDownSession::Reject(Answer::Kind kind, const QString& sLog,
                                              std::optional<int32_t> nReSend) {
    Answer a;
    a.kind = kind;
    a.sLog = sLog;
    if (!nReSend) return a;
    mdlDown::Order order{};
    if (!mdlDown::GetReSendOrder(order, *nReSend)) {
        a.kind = Answer::Kind::DecodeError;
        a.sLog = QStringLiteral("Decode Error");
        return a;
    }
    a.order = order;
    return a;
}

clsDownSession::Answer clsDownSession::Ack(Answer::Kind kind, int32_t nIndex, bool bLast) {
    Answer a;
    a.kind = kind;
    a.bStopTimers = true;
    a.bLast = bLast;
    mdlDown::Order order{};
    if (!mdlDown::GetACKOrder(order, nIndex)) {
        a.kind = Answer::Kind::DecodeError;
        a.sLog = QStringLiteral("Decode Error");
        return a;
    }
    a.order = order;
    return a;
}

clsDownSession::Answer clsDownSession::DecodeInit(Link nLink, vb::ByteSpan reply) {
    const QString sError = down::CheckInitReply(reply);
    if (!sError.isEmpty()) return Reject(Answer::Kind::InitRejected, sError, std::nullopt);
    nLinkType = nLink;
    Answer a;
    a.kind = Answer::Kind::InitAccepted;
    a.bStopTimers = true;
    return a;
}

// List frames count down to 1, the last. After frame 3 a bad frame is asked for as 3 - 1 = 2;
// accepting frame 1 parses the joined list and leaves no reply awaited.
clsDownSession::Answer clsDownSession::DecodeList(vb::ByteSpan reply) {
    const QString sError = down::CheckListFrame(reply, nFrameIndex);
    if (!sError.isEmpty()) {
        // Before the first frame no index is known to ask for again.
        return Reject(Answer::Kind::ListRejected, sError,
                      nFrameIndex == -1 ? std::nullopt : std::optional<int32_t>(nFrameIndex - 1));
    }
    nFrameIndex = reply[6];
    const bool bLast = nFrameIndex == 1;
    Answer a = Ack(bLast ? Answer::Kind::ListComplete : Answer::Kind::ListFrame, nFrameIndex, bLast);
    down::AppendListFrame(FileListBuf, nFileListFrames, reply);
    if (bLast) {
        FileList = down::ParseFileList(vb::AsSpan(FileListBuf), nFileListFrames);
        nDownloadFlow = kListShown;
        nFrameIndex = 0;
    }
    return a;
}

// Data frames count up, so after frame 4 a bad one is asked for as 5.
clsDownSession::Answer clsDownSession::DecodeData(vb::ByteSpan reply) {
    const QString sError = down::CheckDataFrame(reply, nFrameIndex);
    if (!sError.isEmpty()) return Reject(Answer::Kind::DataRejected, sError, nFrameIndex + 1);
    nFrameIndex = reply[6];
    bool bComplete = true;
    if (nCurFile >= 0 && nCurFile < static_cast<int32_t>(FileList.size())) {
        down::DownFile& f = FileList[static_cast<size_t>(nCurFile)];
        // Counts a full payload even for a last frame that is partly filled: a file of 2.5
        // payloads is complete at the third frame with nReceived at 3 payloads.
        f.nReceived += down::kDataPayloadLen;
        bComplete = f.nReceived >= f.nFileSize;
    }
    Answer a = Ack(bComplete ? Answer::Kind::FileComplete : Answer::Kind::DataFrame, nFrameIndex, bComplete);
    down::AppendDataFrame(FileDataBuf, nFileDataFrames, reply);
    return a;
}

QByteArray clsDownSession::FileBytes() const {
    const down::DownFile* f = CurFile();
    if (f == nullptr) return {};
    return FileDataBuf.left(std::max(0, f->nFileSize));
}

float clsDownSession::Progress() const {
    const down::DownFile* f = CurFile();
    if (f == nullptr || f->nFileSize <= 0) return 0.0f;
    // nReceived can pass nFileSize by part of a payload, as in 3 / 2.5 = 1.2, which is given as 1.
    return std::min(1.0f, static_cast<float>(f->nReceived) / static_cast<float>(f->nFileSize));
}

// The pointer leads into FileList and is valid until the list is cleared or replaced, as
// GoDownloadMode and DecodeList do.
const down::DownFile* clsDownSession::CurFile() const {
    if (nCurFile < 0 || nCurFile >= static_cast<int32_t>(FileList.size())) return nullptr;
    return &FileList[static_cast<size_t>(nCurFile)];
}
