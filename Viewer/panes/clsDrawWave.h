#pragma once
// One real-time waveform of a bed (maternal ECG, respiration, plethysmogram) as a sweep: an erase
// bar moves left to right, the new samples are drawn just behind it, and at the right edge the
// sweep starts again at the left. Samples arrive a whole second at a time in the bed's ring; the
// drawer paces itself by the 16-bit millisecond tick (a fractional clock), keeps about half a
// second in reserve, catches up when too much has piled up and never draws samples not yet there.
#include <QRect>
#include <QString>
#include <cstdint>
#include <vector>

class PanePicture;
class QPainter;
class clsWave;

class clsDrawWave {
public:
    int32_t nLeadName = -1;  // the ECG lead named in the caption; -1 none

    // Binds the ring and the value scale.
    void Init(clsWave* MyNewWave, uint8_t nNewMinWave, uint8_t nNewMaxWave, uint8_t nNewBaseWave,
              const QString& sNewCaption);
    // Binds the picture and its geometry (margins as fractions of the height), then Reset.
    void DrawInit(PanePicture* picNewWav, int32_t nNewForeColor, int32_t nNewBackColor, bool bNewFill,
                  double fTopMarginPercent, double fBottomMarginPercent, int32_t nNewStep);
    // A clean picture, an empty ring, the sweep at the left edge, the clock at now.
    void Reset();
    // Draws the samples that came due since the last call; the number drawn.
    int32_t DrawWave();

    // For the tests: the pacing clock, the next column and the ring index of the next sample.
    [[nodiscard]] double Clock() const { return m_fClock; }
    [[nodiscard]] int32_t X() const { return m_x; }
    [[nodiscard]] int32_t ReadPtr() const { return m_nRP; }
    [[nodiscard]] int32_t DebugMin() const { return m_nDebugMin; }
    [[nodiscard]] int32_t DebugMax() const { return m_nDebugMax; }
    // The sample a column of several shows: the one farthest from base, the first on ties.
    [[nodiscard]] static uint8_t Peak(const uint8_t* buf, int32_t n, uint8_t base);

private:
    [[nodiscard]] int32_t ValueToY(int32_t v) const;
    // The caption with the lead's name when one is known.
    [[nodiscard]] QString CaptionText() const;
    // The caption's blank and text s; returns the part of the picture it painted.
    QRect PaintCaption(QPainter& p, const QString& s) const;
    void PaintDebug(QPainter& p, int32_t nBacklog);

    clsWave* m_wave = nullptr;
    int32_t m_nRate = 0;
    float m_fMsPerSample = 0;  // single precision, as the pacing always computed it
    int32_t m_nRP = 0;
    uint8_t m_nMin = 0, m_nMax = 255, m_nBase = 0;
    QString m_sCaption;
    PanePicture* m_pic = nullptr;
    int32_t m_nFore = 0, m_nBack = 0;
    bool m_bFill = false;
    int32_t m_nStep = 1;
    double m_fPixelsPerUnit = 0, m_fTop = 0, m_fBottom = 0;
    int32_t m_x = 0;
    int32_t m_nPrevY = 0;
    float m_fClock = 0;
    int32_t m_nDebugMin = 0, m_nDebugMax = 0;
    std::vector<uint8_t> m_buf;
    // The caption as last painted, where, whether the picture was blanked since, and the image
    // drawn on last (a resize makes a new one).
    QString m_sCaptionShown;
    QRect m_captionRect;
    bool m_bCaptionStale = true;
    int m_nCaptionImage = -1;
};
