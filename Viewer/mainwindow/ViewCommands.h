#pragma once
// The bed view's commands that reach beyond the view: the sections they print or score (pure, so
// the arithmetic is checked as a table) and the dialogs and programs they open. The dialogs of
// diagnosis, scoring, printing, the partogram and moving a bed come with their own windows; until
// a window registers its opener here, its command does everything up to the call and then nothing.
#include <QRect>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>

class QWidget;
class clsDevice;
class clsExamInfo;
class clsRpt1;
class cltPTG;

namespace viewcmd {

// A section of dots: the first and how many.
struct Section {
    int32_t nStart = 0;
    int32_t nLen = 0;
};

// The CTG report's section. Without a complete selection: nSpan dots from the first shown dot,
// moved back to end at the recording's end (never before dot 0), at most the whole recording,
// its start cut to a whole minute. With one: from the selection's start cut to a whole minute up
// to the selection's end, so nothing of the selection is lost.
[[nodiscard]] Section PrintSection(int32_t nCount, int32_t nShowPtr, int32_t nSelectStart, int32_t nSelectEnd,
                                   int32_t nSpan, int32_t dpm);
// The scoring report's section: as the print section, but a selection's length is at most nSpan.
[[nodiscard]] Section AssistSection(int32_t nCount, int32_t nShowPtr, int32_t nSelectStart,
                                    int32_t nSelectEnd, int32_t nSpan, int32_t dpm);

// What printing hands to the print dialog.
struct PrintJob {
    QString sKind;  // "Rpt0", "MVSList", "NIBPList", "Partogram", "Rpt1"
    int32_t nSelectStart = 0;
    int32_t nSelectLen = 0;  // the CTG report and the scoring report
    // The partogram's records, for "Partogram", and the scoring report's result (its file object
    // bound to the analysis), for "Rpt1" (the dialog hides its CTG options for both), and the
    // window the print dialog is laid over (empty: the dialog places itself).
    const cltPTG* PTGList = nullptr;
    QRect over;
    const clsRpt1* pRpt1 = nullptr;
};

// The free space of the drive that holds a folder, in bytes, when it is a fixed (local) drive;
// nothing for a network or removable drive or a folder that cannot be found.
[[nodiscard]] std::optional<int64_t> FixedDriveFree(const QString& sFolder);

struct Openers {
    // The patient dialog: edits the record; true when it wrote a change (its bUpdateFlag).
    std::function<bool(clsExamInfo& exam, const QString& sCaption, bool bWritable, int32_t nAutoCreateID,
                       int32_t nDataType, QWidget* over)>
        patient;
    // The diagnosis dialog over the exam record: true when confirmed.
    std::function<bool(clsExamInfo& exam, const QString& sCaption, bool bWritable)> diagnose;
    // The scoring report of a section: true when its result was saved.
    std::function<bool(clsDevice& bed, Section section, const QString& sCaption, bool bWritable)>
        scoringReport;
    // The print dialog for a prepared job (with its CTG options shown unless bFixContents).
    std::function<void(clsDevice& bed, const PrintJob& job, const QString& sCaption)> print;
    std::function<void(clsDevice& bed, const QString& sCaption, bool bWritable)> partogram;
    // The move-bed dialog: true when the bed was moved.
    std::function<bool(int32_t nDeviceNo, const QString& sCaption)> moveBed;
    // Starts a program with its arguments, not waiting; false when it could not start.
    std::function<bool(const QString& sProgram, const QStringList& args)> startProgram;
    // The free space of an archive folder's fixed drive (FixedDriveFree; tests answer themselves).
    std::function<std::optional<int64_t>(const QString& sFolder)> fixedDriveFree;
};

// The openers the commands use; the windows set theirs at start-up.
[[nodiscard]] Openers& ViewOpeners();

}  // namespace viewcmd
