#pragma once
// The download exchange with a monitor without its window: which reply each state expects, the
// replies collected from the reads of a link up to their whole length, their checks, the order that
// answers each accepted or rejected frame, the joined list and file bytes, and the file list. The
// download dialog sends the orders it is given, arms and stops its time-outs as each answer says,
// and shows the list and the progress.
//
// TCP and serial links have no message boundaries: a reply may come in several reads, so the bytes
// of each link are collected until the expected reply is whole. An order sent starts a new reply:
// what was collected before it is dropped, and bytes beyond a whole reply (which the monitor sends
// only when repeating itself) too. A reply that stays short (the rest lost) is checked as it is
// when the dialog's frame wait ends (CutShort).
#include <QByteArray>
#include <QString>
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "Viewer/link/DownReply.h"
#include "common/mdlDown.h"
#include "common/vb/Bytes.h"

class clsDownSession {
public:
    enum Flow : int32_t { kWaitInit = 0, kReceiveList = 1, kListShown = 2, kReceiveFiles = 3, kEnded = 4 };
    enum Link : int32_t { kNoLink = 0, kSerial = 1, kTcp = 2 };

    // What the dialog does about one read, or about a file request.
    struct Answer {
        enum class Kind {
            Waiting,        // the reply is not whole yet
            InitAccepted,   // go on with the list over nLinkType, close the other link
            InitRejected,   // the serial repeats of the enter order resume
            ListFrame,      // acknowledged, the next list frame is expected
            ListComplete,   // the list is parsed (FileList), shown next
            ListRejected,   // re-send order, or (before the first frame) the serial repeats resume
            DataFrame,      // acknowledged, progress of the current file
            FileComplete,   // the last frame is acknowledged; save FileBytes, then the next file
            DataRejected,   // re-send order
            Unexpected,     // a reply where none is expected: logged only
            DecodeError,    // an order could not be built: logged, nothing sent
            FileRequested,  // the order asks for the file
            FileTooLarge,   // the file does not fit 255 frames: not requested
            FileEmpty,      // the file has no bytes: not requested
        };
        Kind kind = Kind::Waiting;
        // The order to send on the link that carries the exchange (acknowledgement, re-send, file).
        std::optional<mdlDown::Order> order;
        // The acknowledgement is the last one: no frame follows and no time-out is armed.
        bool bLast = false;
        // The reply time-out and the decode timer stop.
        bool bStopTimers = false;
        // The text written to the error log (empty when none).
        QString sLog;
    };

    // The orders that start a step; each one starts a new reply on every link.
    mdlDown::Order GoDownloadMode();
    mdlDown::Order RequireFileList();
    // The request of file nFile of FileList (FileTooLarge, FileEmpty or no file: no order).
    Answer RequireFileData(int32_t nFile);
    mdlDown::Order ExitDownloadMode();

    // The bytes of one read of a link; while waiting for the init reply either link may answer.
    Answer Feed(Link nLink, vb::ByteSpan read);

    // Drops what was collected of a reply on every link (the line's input was emptied before an
    // order went out again).
    void NewReply();
    // Part of a reply has come on the link, not all of it.
    [[nodiscard]] bool Partial(Link nLink) const;
    // The part of a reply that came on the link, checked as the whole reply (which it is not: it
    // fails the length check and gets its re-send order); Waiting when nothing came.
    Answer CutShort(Link nLink);

    // The received file at nCurFile, cut to its size.
    [[nodiscard]] QByteArray FileBytes() const;
    // The fetched share of the file at nCurFile, at most 1 (0 for a file without size).
    [[nodiscard]] float Progress() const;
    // The file at nCurFile, or null.
    [[nodiscard]] const down::DownFile* CurFile() const;

    int32_t nDownloadFlow = kWaitInit;
    int32_t nLinkType = kNoLink;
    int32_t nFrameIndex = 0;
    QByteArray FileListBuf;
    int32_t nFileListFrames = 0;
    QByteArray FileDataBuf;
    int32_t nFileDataFrames = 0;
    std::vector<down::DownFile> FileList;
    int32_t nCurFile = -1;

private:
    [[nodiscard]] int32_t ExpectedLen() const;
    [[nodiscard]] static size_t Slot(Link nLink) {
        return static_cast<size_t>(std::clamp<int32_t>(nLink, kNoLink, kTcp));
    }
    Answer Decode(Link nLink, vb::ByteSpan reply);
    Answer DecodeInit(Link nLink, vb::ByteSpan reply);
    Answer DecodeList(vb::ByteSpan reply);
    Answer DecodeData(vb::ByteSpan reply);
    static Answer Reject(Answer::Kind kind, const QString& sLog, std::optional<int32_t> nReSend);
    static Answer Ack(Answer::Kind kind, int32_t nIndex, bool bLast);

    std::array<QByteArray, 3> m_pending;  // per link, indexed by Link
};
