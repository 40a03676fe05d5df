#pragma once
// One bed or data source: the live bed fed by the monitor link, an exam opened from the archive, or
// a trace file opened from disk. It owns every store of one recording with its alarms, alarm log,
// indicator, message ring and debug list, supervises the link from the data seconds it is given,
// records one CTG dot per second by the recording rules, and saves, loads and locks its files.
#include <QString>
#include <array>
#include <cstdint>

#include "Viewer/bed/BedPorts.h"
#include "Viewer/bed/DataSeconds.h"
#include "Viewer/bed/clsAlarm.h"
#include "Viewer/bed/clsAlarmLED.h"
#include "Viewer/bed/clsAlarmMsg.h"
#include "Viewer/bed/clsRTNum.h"
#include "Viewer/framework/cltKeyItem.h"
#include "Viewer/framework/mdlApp.h"
#include "Viewer/recording/clsCTG.h"
#include "Viewer/recording/clsEventList.h"
#include "Viewer/recording/clsExamInfo.h"
#include "Viewer/recording/clsMVSTrend.h"
#include "Viewer/recording/clsNIBPList.h"
#include "Viewer/recording/clsTrc.h"
#include "Viewer/recording/clsWave.h"
#include "common/clsMsg.h"
#include "common/vb/Bytes.h"
#include "common/vb/Date.h"

class clsDevice {
public:
    enum DataType : int32_t {
        kLive = mdlApp::kDataLive,
        kArchive = mdlApp::kDataArchive,
        kFile = mdlApp::kDataFile
    };

    clsDevice();
    ~clsDevice();
    clsDevice(const clsDevice&) = delete;
    clsDevice& operator=(const clsDevice&) = delete;

    // sTraceSpelling: for a bed opened on a trace its stem does not open (a case twin's exam,
    // "X.TRC" beside "X.trc"), that trace's extension; the bed's files are then spelled in its case.
    void Init(int32_t nNewDeviceNo, int32_t nNewAreaIndex, int32_t nNewDataType, bool bNewWritable,
              const QString& sNewFileName, const QString& sNewCaption,
              const QString& sTraceSpelling = QString());
    // Saves the working trace of a writable bed; runs once, also from the destructor.
    void Over();

    [[nodiscard]] bool NSTTimer() const { return nNSTTimer != 0; }
    void SetNSTTimer(bool bOn);
    [[nodiscard]] bool Writable() const;
    [[nodiscard]] bool ArchiveEn() const;
    [[nodiscard]] bool WaitArchive() const;
    void GetConfig();
    void GetConfigString();
    [[nodiscard]] QString GetExportFilename() const;
    void GetExamInfo(const QString& sCall);
    [[nodiscard]] QString GetAlertStatusString() const;

    // One outer frame's payload, ReceiveBuf[nFrom .. nTo]: the supply clock, the inner frames to the
    // monitor decoders, and the data check of the second with the outcome. False with a message.
    bool Decode(vb::ByteSpan ReceiveBuf, int32_t nFrom, int32_t nTo);
    // Link supervision: one data second (good or not), the per-tick supply check, the link state.
    void CheckData(bool bOK);
    // The supply clock of a chunk received at nNow (good or not): a second on, or a note when it
    // already stands within a second; one left two or more seconds behind by seconds lost on the
    // way is brought up to within a second first.
    // The supply clock's times are the clock's wide millisecond counter.
    void CountSupplied(uint32_t nNowMs);
    void CheckSupply(uint32_t nNowMs);
    void SetLinked(bool bNewLinked);

    // The per-second task of this second's scheduled tick. The main loop also gives the tick on the
    // clock's wide millisecond counter (platform::Clock::Milliseconds): a 16-bit tick cannot tell
    // a task a minute or more late from one on time; without it the tick is read as at most 32 s
    // away from now.
    void TaskRun(int32_t nNow);
    void TaskRun(int32_t nNow, uint32_t nTaskMs);

    bool SaveFile();
    bool SaveTRC() { return SaveFile(); }
    bool SaveToFile(const QString& sNewFileName);
    bool LockDevice(int64_t hWnd = 0);
    bool UnlockDevice();
    [[nodiscard]] bool IsLocked() const;
    void Clear(bool bClearExamInfo, bool bDelAllFiles);

    // Archiving and cutting (the callers hold the bed's lock).
    // Makes the year and month folders of the exam's start in the archive folder.
    void CheckArchiveDir();
    // kNoNumber: the database has no exam number left to give (it reported that itself).
    enum class ArchiveFailure { kDatabase, kFolder, kFile, kNoNumber };
    // Archives the whole recording: its row in the database, trace, trend and NIBP list in the
    // archive tree, analysis and partogram files copied beside them. The recording stays. Any
    // failure fails it whole: no row and no file of it stay in the archive (*failure says where).
    bool SaveArchive(ArchiveFailure* failure = nullptr);
    // Archives the dots before nCutPtr as an exam of their own, then keeps only the rest here.
    // On failure *pbShown tells whether the user was already shown text 117.
    bool SaveArchiveBefore(int32_t nCutPtr, bool* pbShown = nullptr);
    // Moves the dots before nCutPtr (with their marks, trend and NIBP entries) into NewDevice.
    void CutBeforeTo(clsDevice& NewDevice, int32_t nCutPtr);
    // Drops the dots before nCutPtr; the rest starts with a start mark at dot 0.
    void ClearBefore(int32_t nCutPtr);
    // Blanks a short section (30 s or less), removes a longer one.
    void RemoveSect(int32_t nFrom, int32_t nTo);

    // 1 puts the bed into demo mode (linked, generating its own data seconds); once only.
    void SetWorkMode(int32_t nNewWorkMode);

    void AlarmInit();
    void AlarmReset();
    void StartMonitor() { bMonitoring = true; }
    void StopMonitor() { bMonitoring = false; }

    // Appends one code to a vital-sign snapshot text; a text that would pass 60 characters is stored
    // as a mark first and the code starts the next one.
    void AppendEventText(QString& sText, const QString& sCode, vb::Date tTime);

    // The wall-clock time of dot nDot of this recording (from its start and gap marks).
    [[nodiscard]] vb::Date DotTime(int32_t nDot) const;
    [[nodiscard]] bool HaveData() const { return bHaveData; }
    [[nodiscard]] int32_t TaskCount() const { return nTaskCount; }
    [[nodiscard]] const QString& ConfigFile() const { return sConfigFile; }
    // The received seconds not yet recorded.
    [[nodiscard]] const bed::DataSeconds& WaitingSeconds() const { return m_Seconds; }
    // Why the live recording is kept in memory only: the text of the failed save (with the file),
    // empty once a save succeeds (and while none has failed).
    [[nodiscard]] const QString& SaveFault() const { return m_sSaveFault; }
    [[nodiscard]] bool HasSaveFault() const { return m_bSaveFault; }
    // The files of this bed that could not be read at its last load (texts 964: nor any copy of
    // them; 969: a copy was read in their place; 972: no file stood at the name) and where they
    // were kept (aside, for a bed that saves); empty when all read.
    [[nodiscard]] const QString& LoadFault() const { return m_sLoadFault; }
    // The automatic archive of this bed fails (kFullStore: and the recording has stopped for it).
    enum class ArchiveFault { kNone, kUnlinked, kFullStore };
    [[nodiscard]] ArchiveFault ArchiveFaultKind() const { return m_nArchiveFault; }
    // Its text; empty once the archive succeeds.
    [[nodiscard]] const QString& ArchiveFaultText() const { return m_sArchiveFault; }

    int32_t nDeviceNo = 0;
    int32_t nAreaIndex = 0;
    int32_t nDataType = kLive;
    bool bWritable = false;
    QString sFileName;
    // The extension of a case twin's trace this bed was opened on ("X.TRC"); empty for any other bed.
    QString sTraceSpelling;
    QString sCaption;
    bool bInitDevice = false;
    bool bNotify = false;
    bool bRecord = false;
    bool bForceRecord = false;
    int32_t nNSTTimer = 0;
    uint32_t nReceiveData = 0;  // the supply clock, on the wide millisecond counter
    QString sHostIP;
    QString sHostName;
    clsMsg DevMsg;
    uint8_t nMonitorType = 0;
    QString sName;
    uint8_t nConfig = 0;
    QString sConfig;
    bool bHaveFMAP = false;
    bool bHaveFMIP = false;
    bool bHaveECG = false;
    bool bHaveSpO2 = false;
    bool bHaveNIBP = false;
    bool bLinked = false;
    vb::Date tChanged = vb::kNullDate;
    uint8_t nProtocolVer = 0;
    uint8_t nBedNo = 0;
    int32_t nPrintStatus = 0;
    int32_t nPrintError = 0;
    int32_t nAlarmStatus = 0;
    uint8_t nEvent = 0;
    clsAlarmLED LED;
    cltAlarmMsg AlmMsgList;
    cltAlarm AlarmList;
    cltKeyItem DevInfo;
    QString sInfoMsg;
    bool bMonitoring = false;
    clsRTNum RTNum;
    clsWave ECGWave;
    clsWave RespWave;
    clsWave PlethWave;
    clsMVSTrend MVSTrend;
    clsNIBPList NIBPList;
    clsCTG CTG;
    clsEventList EventList;
    clsExamInfo ExamInfo;
    clsTrc MyTrc;

    // The link supervision's and the recording rules' own counters, read by tests and the probe.
    [[nodiscard]] int32_t WorkMode() const { return nWorkMode; }
    [[nodiscard]] int32_t RecordDelay() const { return nRecordDelay; }
    [[nodiscard]] int32_t GoodRunCount() const { return nGoodRunCount; }
    [[nodiscard]] int32_t OutlineCount() const { return nOutlineCtr; }

    // The bed's own file with this extension (analysis results, partogram): sFileName + sExt, spelled
    // in the trace's case for a bed opened on a case twin's trace.
    [[nodiscard]] QString OwnFile(const QString& sExt) const;

private:
    bed::DecodeResult Decode_FM485(vb::ByteSpan ReceiveBuf, int32_t nFrom, int32_t nLen);
    bed::DecodeResult Decode_PM(vb::ByteSpan ReceiveBuf, int32_t nFrom, int32_t nLen);
    void ResetStatus();
    void ClearEvent() { nEvent = 0; }
    // The marks of a second's event bits, at its dot (while recording; bits 4 to 7 are dropped).
    void AddMarks(uint8_t nBits, vb::Date tTime, int32_t nDot);
    // The marks of the monitor's event bits at dot nFrom go with their second to dot nTo.
    void MoveMarks(int32_t nFrom, int32_t nTo, vb::Date tTime);
    // A mark at dot nDot (-1: the dot the next recorded one takes), while recording.
    void AddEvent(int32_t nID, vb::Date tTime, const QString& sText, int32_t nDot = -1);

    void RealtimeTask(uint32_t nTaskMs);
    // The recording rules for the dots of this task (its scheduled time): the seconds that
    // arrived, each at the second it belongs to, and the seconds without data.
    void Record(uint32_t nTaskMs);
    // The wall-clock second of a task scheduled at nTaskMs on the millisecond counter.
    [[nodiscard]] static vb::Date TaskSecond(uint32_t nTaskMs);
    void FillDot(int32_t nDot, vb::Date tTime, const bed::DataSecond& s);
    void RecordSecond(vb::Date tNow, const bed::DataSecond& s);
    [[nodiscard]] bed::DataSecond HeldSecond() const;
    void RecordWhileOn(vb::Date tNow, const bed::DataSecond& s);
    void RecordWhileOff(vb::Date tNow, const bed::DataSecond& s);
    void SetRecord(bool bNewRecord, vb::Date tTime);
    bool AddCTGData(vb::Date tTime, const bed::DataSecond& s);
    void AddVitalEvent(vb::Date tTime);
    [[nodiscard]] static QString HexByte(int32_t n);
    void UpdateInfoMsg();
    void CheckAutoArchive();
    void PeriodicSave();
    void Reload();
    // The automatic archive (bFullStore: the store is full and the recording stopped for it). Quiet
    // retries; the user is told once per outage.
    bool AutoArchive(bool bFullStore = false);
    void NoteArchive(bool bArchived, bool bFullStore, const QString& sWhy);
    // The store has no room for a new recording: the start rule cannot start one.
    [[nodiscard]] bool StoreFull() const;

    // Adds Source's exam row and writes its files under the row's path (with bWithAnalysis also
    // copies of its analysis and partogram files); a failed write takes the files written and the
    // row away again. Source's exam number and path stay as they were on failure.
    static bool ArchiveRecording(clsDevice& Source, bool bWithAnalysis, ArchiveFailure* failure);
    // The part before nCutPtr into NewDevice, this bed unchanged.
    void CopyBeforeTo(clsDevice& NewDevice, int32_t nCutPtr) const;
    // This bed's side of a cut: the part before nCutPtr goes, a start mark begins the rest.
    void DropBefore(int32_t nCutPtr);
    // The analysis no longer matches a cut recording.
    void DeleteAnalysisFiles();

    void InitDemo();
    void GenerateDemoData();

    void LoadFiles();
    // A file of this bed that does not load (sReadFrom: the copy read in its place, or empty when
    // none read): logged and kept aside for a bed that saves. Where it is now, or an empty text
    // for a missing or empty file.
    QString KeepUnreadable(const QString& sFile, const QString& sReadFrom);
    // Whether a load may move, rename or take over files in the bed's folder: only a bed that saves
    // its own recording there, never an exam opened from the archive.
    [[nodiscard]] bool TidiesFolder() const;
    // Entries at the trace, trend and NIBP file names that are no files (a folder, a named pipe, a
    // link to nothing, ...) moved aside, for a bed that saves: each logged, and its line for the
    // bed's load fault (what it was, where it went).
    QStringList MoveAsideWhatIsNoFile();
    bool DeleteFiles();
    bool SaveTempFile();
    // Keeps the outcome of a save of the bed's trace: a live bed's first failure is logged and
    // shown once, a success clears it. Returns bSaved.
    bool NoteSave(bool bSaved);
    [[nodiscard]] QString LockFile() const { return sFileName + QStringLiteral(".lock"); }
    // The first line of the lock file, or an empty text when it cannot be read.
    [[nodiscard]] QString LockOwner() const;

    int32_t nWorkMode = 0;
    bool bReload = false;
    int32_t nRecordDelay = 0;
    int32_t nOnlineCtr = 0;
    int32_t nOutlineCtr = 0;
    int32_t nGoodRunCount = 0;
    bool bHaveData = false;
    int32_t nTaskCount = 0;
    vb::Date tLastDot = vb::kNullDate;
    QString sConfigFile;
    std::array<int32_t, 8> nCounter{};  // entries 1..7 used
    bed::DataSeconds m_Seconds;
    // Seconds dropped as extra (a monitor clock running fast) not yet told in the error log, and
    // when it last told them.
    static constexpr int32_t kExtraToldEveryMs = 3600 * 1000;
    void NoteExtraSeconds(int32_t n);
    int32_t m_nExtraUntold = 0;
    bool m_bExtraTold = false;
    uint32_t m_nExtraToldMs = 0;
    // Received seconds that had to be dropped because no dot could take them (a stall past the
    // queue's depth), not yet told in the error log: told once the bed has caught up again (or its
    // link went), one line for the whole outage.
    void NoteDroppedSeconds(int32_t n);
    void TellDroppedSeconds();
    int32_t m_nDroppedUntold = 0;
    bool m_bOver = false;
    bool m_bSaveFault = false;
    QString m_sSaveFault;
    QString m_sLoadFault;
    ArchiveFault m_nArchiveFault = ArchiveFault::kNone;
    QString m_sArchiveFault;
    vb::Date m_tArchiveLogged = vb::kNullDate;
    // The last automatic archive found no exam number left: a retry every second cannot help, so
    // it waits for the periodic save (a row may have gone by then).
    bool m_bNoNumber = false;
};
