#pragma once
// The CTG analyser: finds the FHR and UA baselines, accelerations, decelerations and contractions
// of one span of a recording, classes them, measures long- and short-term variability and the
// accelerations after fetal-movement marks, and scores the span by one of four standards. Results
// go into its own result record and peak list, which the report form binds to the result file.
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "Viewer/analysis/clsGradeStd.h"
#include "Viewer/framework/AttrTable.h"
#include "Viewer/recording/clsCTGExpInfo.h"
#include "Viewer/recording/clsCTGPeak.h"

class clsEventList;

class clsCTGExpert : public attr::Settings<clsCTGExpert> {
public:
    // The analysis thresholds, read from section "Arithmetic" of CTGExpert.cfg in the program
    // folder; the built-in values are those the shipped file holds.
    struct Thresholds {
        float fMinGoodRate = 0.9F;  // lowest FHR good rate that allows an analysis
        int32_t nMinAcKeep = 16;    // seconds
        int32_t nMinAcHeight = 16;  // bpm above the baseline that starts an acceleration
        int32_t nMinDcKeep = 16;
        int32_t nMinDcHeight = 16;
        int32_t nMinUCKeep = 30;     // seconds, measured above nUCOffset
        int32_t nMinUCHeight = 15;   // UA units above the UA baseline that start a contraction
        int32_t nUCOffset = 5;       // a contraction lasts while UA is more than this above baseline
        int32_t nPADelay = 30;       // dots from an acceleration's start to a contraction's start
        int32_t nEDDelay = 20;       // seconds, largest lag of an early deceleration
        int32_t nLDDelay = 60;       // seconds, largest lag of a late deceleration
        int32_t nMaxMVDKeep = 60;    // seconds; a variable deceleration lasting longer is severe
        int32_t nMaxMVDHeight = 60;  // bpm; a variable deceleration deeper than this is severe
        int32_t nMinPDKeep = 181;    // seconds; kept, no step classes a deceleration as prolonged
        int32_t nFMAccDelay = 30;    // dots after a fetal-movement mark an acceleration may start
    };
    // The file the constructor reads ("CTGExpert.cfg" in the program folder).
    [[nodiscard]] static QString ConfigFile();

    // Creates the record, list and standards, reads the thresholds and the settings.
    clsCTGExpert();
    ~clsCTGExpert();
    clsCTGExpert(const clsCTGExpert&) = delete;
    clsCTGExpert& operator=(const clsCTGExpert&) = delete;

    [[nodiscard]] static std::span<const attr::Key<clsCTGExpert>> Keys();

    bool bAnalyseOK = false;
    cltCTGPeak CTGPeakList;
    int32_t nGradeItemCount = 0;
    clsCTGExpInfo CTGExpInfo;
    int32_t nEnabled = 0;
    int32_t nDiagnoseStyle = 0;

    // 0 KREBS, 1 Fischer, 2 FischerEx, 3 NST. Setting one of those also sets nGradeItemCount and
    // copies that standard's table; any other value is only stored.
    [[nodiscard]] int32_t GradeStandard() const { return m_nGradeStandard; }
    void SetGradeStandard(int32_t nValue);

    // Rereads the thresholds and initialises the four standards from sFile; a missing file or key
    // gives the built-in value, and values that would break the analysis are brought into range.
    void ReadThresholds(const QString& sFile);
    [[nodiscard]] const Thresholds& GetThresholds() const { return m_t; }

    // bAnalyseOK = false and an empty peak list.
    void Reset();
    // Analyses dots 0..nDotCount-1 of both buffers; the UA buffer comes back smoothed except its
    // first and last four dots. -1 when the FHR good rate is below fMinGoodRate, and also (with
    // nothing written to the record) when nDotCount is under a minute of dots or beyond either
    // buffer. Run GetFMovInfo for the same span first.
    int32_t Analyse(std::span<const uint8_t> FHRBuf, std::span<uint8_t> UABuf, int32_t nDotCount);
    // Counts the fetal-movement marks (id 2) of dots nStartPtr..nEndPtr into nFMovCount and keeps
    // their offsets from nStartPtr; returns the count.
    int32_t GetFMovInfo(const clsEventList& EventList, int32_t nStartPtr, int32_t nEndPtr);

    // Column headings and cells of the current scoring table; "" outside 0..5.
    [[nodiscard]] QString GetGradeHead(int32_t nCol) const;
    [[nodiscard]] QString GetGradeItem(int32_t nCol, int32_t nRow) const;

    // Most frequent value in nLower..nUpper among Buf(nFrom..nTo) (indices kept inside Buf); the
    // lowest on equal counts, nLower when none occurs.
    [[nodiscard]] static uint8_t GetFrequent(std::span<const uint8_t> Buf, int32_t nFrom, int32_t nTo,
                                             int32_t nLower, int32_t nUpper);
    // Centre of mass of the values in nLower..nUpper, refined within 10 of the first centre; 255
    // when the refined range holds no value.
    [[nodiscard]] static uint8_t GetCentroid(std::span<const uint8_t> Buf, int32_t nFrom, int32_t nTo,
                                             int32_t nLower, int32_t nUpper);
    // Sorts Buf(0..nCount-1) ascending in place and returns the element at (nCount-1)/2 made
    // whole; 255 for an empty buffer.
    static uint8_t SortBuf(std::span<uint8_t> Buf, int32_t nCount);

    // Copy the first nLen dots of the one-minute moving mean of FHR and of the smoothed UA of the
    // last analysis; false (nothing copied) when the analysis did not get that far or the lengths
    // do not fit.
    bool GetFHRTrace(std::span<uint8_t> NewTraceBuf, int32_t nLen) const;
    bool GetUATrace(std::span<uint8_t> NewTraceBuf, int32_t nLen) const;

private:
    // Usable flags of both channels; returns the FHR good rate and sets the UA one.
    float GetFHRGoodRate(std::span<const uint8_t> FHRBuf, int32_t n);
    float GetUAGoodRate(std::span<const uint8_t> UABuf, int32_t n);
    void AnalysePeak(std::span<const uint8_t> FHRBuf, std::span<uint8_t> UABuf, int32_t n);
    int32_t FindPeak(std::span<const uint8_t> Buf, int32_t nFrom, int32_t nTo,
                     const std::vector<uint8_t>& bGood, int32_t nStyle, int32_t nMinKeep, int32_t nMinHeight,
                     int32_t nBaseline, int32_t nOffset);
    void ClassifyPeaks();
    void GetLTV(std::span<const uint8_t> FHRBuf, int32_t n);
    void GetSTV(std::span<const uint8_t> FHRBuf, int32_t n);
    void GetFMAccInfo(std::span<const uint8_t> FHRBuf, int32_t n);
    int32_t DoGrade();

    [[nodiscard]] clsGradeStd* Standard(int32_t nStandard) const;

    int32_t m_nGradeStandard = 2;
    Thresholds m_t;
    std::unique_ptr<clsStdKREBS> m_KREBS;
    std::unique_ptr<clsStdFischer> m_Fischer;
    std::unique_ptr<clsStdFischerEx> m_FischerEx;
    std::unique_ptr<clsStdNST> m_NST;
    std::array<QString, clsGradeStd::kCols> m_sGradeHead;
    clsGradeStd::GradeTable m_sGradeItem;

    // Work data of the last analysis.
    std::vector<uint8_t> m_bFHRGood, m_bUAGood;
    std::vector<uint8_t> m_W;   // FHR one-minute moving mean, filled by the variability step
    std::vector<uint8_t> m_UA;  // smoothed UA
    std::vector<int32_t> m_nFMovOffset;
    int32_t m_nFMAccKeep = 0, m_nFMAccHeight = 0;
};

// The one analyser of the viewer, created by the start-up; null until then.
extern clsCTGExpert* gCTGExpert;
