#pragma once
// Calls the bed makes into the libraries above it. Each higher library registers its
// implementation at start-up; tests register fakes. Without one, the calls do nothing.
#include <QString>
#include <cstdint>

#include "common/vb/Bytes.h"

class clsDevice;
class clsExamInfo;

namespace bed {

// The main window's silence switch.
class SilencePort {
public:
    virtual ~SilencePort() = default;
    // Turns the silence switch off (and so lets every bed's alarms sound) when it is on.
    virtual void BreakSilence() = 0;
};

// What the bed reads of the exam database.
class DatabasePort {
public:
    virtual ~DatabasePort() = default;
    // The database connection is set up (at start, or by a later try).
    [[nodiscard]] virtual bool bInitOK() const = 0;
    // A database that was out of reach is tried again (at most once a minute): true when it is set
    // up now. It can take a while (a server's connection, a rebuild), so only a bed that is due to
    // be archived asks.
    virtual bool PrepareAgain() { return bInitOK(); }
    // Minutes an unlinked live bed with data waits before it is archived; 0 switches it off.
    [[nodiscard]] virtual int32_t nAutoArchiveTimer() const = 0;
    // The archive folder; archived traces lie below it under the exam's sFilePath.
    [[nodiscard]] virtual QString sDBPath() const = 0;
    // Adds the exam's row (with a new exam number and its file path when bNewExamID); 1 on
    // success, 0 after a failure the database has reported.
    virtual int32_t Exam_Add(clsExamInfo& ExamInfo, bool bNewExamID) = 0;
    // The last Exam_Add with a new number failed because no number is left: a retry cannot help
    // until a row goes.
    [[nodiscard]] virtual bool NoNumberLeft() const { return false; }
    // Writes the exam back to its row; 1 on success.
    virtual int32_t Exam_Update(const clsExamInfo& ExamInfo) = 0;
    // Removes the exam's row and its archived files; 1 on success.
    virtual int32_t Exam_Del(int32_t nExamID) = 0;
    // Removes the exam's row alone, leaving whatever files stand under its name; 1 on success.
    virtual int32_t Exam_DelRow(int32_t nExamID) { return Exam_Del(nExamID); }
    // While quiet, the database neither shows nor logs its failures: the caller reports them, with
    // the text of the last one from QuietFailure() (the automatic archive's quiet retries).
    virtual void SetQuiet(bool /*bQuiet*/) {}
    [[nodiscard]] virtual QString QuietFailure() const { return {}; }
};

// What a monitor protocol decoder says of one payload. A decoder logs its own messages in the
// bed's message ring; sFailure is a failure that ends the whole data second there (the bed's
// dispatch takes it as its message and counts the second as bad).
struct DecodeResult {
    bool bOK = false;
    QString sFailure;
};

// The monitor protocol decoders of the link library: identification while the bed is unlinked,
// decoding once it is linked. Each gets one payload, indexed from 0, and cannot read beyond it.
class DecoderPort {
public:
    virtual ~DecoderPort() = default;
    virtual DecodeResult FetalInit(clsDevice& device, vb::ByteSpan payload) = 0;
    virtual DecodeResult FetalDecode(clsDevice& device, vb::ByteSpan payload) = 0;
    virtual DecodeResult MaternalInit(clsDevice& device) = 0;
    virtual DecodeResult MaternalDecode(clsDevice& device, vb::ByteSpan payload) = 0;
};

void SetSilencePort(SilencePort* port);
[[nodiscard]] SilencePort* GetSilencePort();
void SetDatabasePort(DatabasePort* port);
[[nodiscard]] DatabasePort* GetDatabasePort();
void SetDecoderPort(DecoderPort* port);
[[nodiscard]] DecoderPort* GetDecoderPort();

}  // namespace bed
