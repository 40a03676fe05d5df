#pragma once
// The print surface every document draws through: the printer choice, the paper and the print area
// in millimetres, the page counters, and the drawing primitives. Coordinates are millimetres
// (unit 6); each reaches the drawing target as mm x 56.7 twips x fRatio, and font sizes and line
// widths pass through fRatio too, so one drawing routine serves the preview at any zoom and the
// printout at 1:1.
#include <QImage>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "Viewer/printing/PrintTarget.h"

// One block of text's font: made by the caller for the block, handed to SetPrnFont, released after.
class clsPrnFont {
public:
    int32_t nColor = 0;
    QString sFontName;
    int32_t nFontSize = 9;
    bool bFontBold = false;
    bool bFontItalic = false;
    bool bFontStrikethru = false;
    bool bFontUnderline = false;
    bool bFontTransparent = true;

    void Init(int32_t NewColor, const QString& NewFontName, int32_t NewFontSize, bool NewFontBold,
              bool NewFontItalic, bool NewFontStrikethru, bool NewFontUnderline, bool NewFontTransparent);
};

class clsPrnRpt {
public:
    // Fills the paper table, zoom 1, unit mm, selects the current printer when it is compatible,
    // portrait, and sets up the paper.
    clsPrnRpt();
    // Aborts a document still open on the printer, then ends it.
    ~clsPrnRpt();
    clsPrnRpt(const clsPrnRpt&) = delete;
    clsPrnRpt& operator=(const clsPrnRpt&) = delete;

    QString sPrinterName;
    int32_t nDirection = 1;
    float fRatio = 1.0F;
    int32_t nPrintLeft = 0, nPrintTop = 0;
    int32_t nPrintWidth = 0, nPrintHeight = 0;
    float fPaperWidthTwips = 0, fPaperHeightTwips = 0;
    float fPaperWidthmm = 0, fPaperHeightmm = 0;
    int32_t CurrentPage = 0;
    int32_t TotalPages = 0;
    bool bPrinterOK = false;

    // Selects a compatible printer: the one named when it is installed and compatible, else the
    // current printer when compatible, else the first compatible one. False when none is.
    bool SetPrinter(const QString& sNewPrinterName);
    // 0-based position of the printer of that name (letter case ignored); -1 when absent.
    [[nodiscard]] int32_t GetPrinterIndex(const QString& sPrinterName) const;
    // Compatible unless the name holds both "Writer" and "Document" (letter case ignored).
    [[nodiscard]] static bool IsCompatiblePrinter(const QString& sNewPrinterName);
    [[nodiscard]] float GetPaperRatio() const;
    // The paper of the chosen printer (A4 without one) for nDirection, and the print area.
    void SetupPaper();
    // The drawing target: the preview picture (bNewPreView) or the printer's page; null: none.
    void SetPrnCtrl(prn::PrintTarget* NewPrnCtrl, bool bNewPreView);
    void SetXYUnit(int32_t NewXYUnit);
    void SetPrnFont(const clsPrnFont& NewPrnFont);

    void PrintText(const QString& sText, float X0, float Y0, int32_t HAlignment, int32_t VAlignment,
                   float StrengthWidth = -1);
    void PrintTextEx(const QString& sText, const QString& sFlag, float X0, float Y0, int32_t HAlignment,
                     int32_t VAlignment, float StrengthWidth = -1);
    [[nodiscard]] float GetTextWidth(const QString& sText) const;
    [[nodiscard]] float GetTextHeight(const QString& sText) const;
    // The step between the lines of PrintTextEx for a text in the current font, in the XY unit.
    [[nodiscard]] float GetLineHeight(const QString& sText) const;
    void PrintLine(float X0, float Y0, float X1, float Y1, int32_t LineColor = 0, int32_t LineWidth = 1,
                   int32_t LineStyle = 0, bool Border = false, bool Fill = false);
    // Solid lines through the N points (mm) as one path; a single point prints a dot.
    void PrintPolyline(const float* XBuff, const float* YBuff, int32_t N, int32_t LineColor,
                       int32_t LineWidth);
    int32_t PrintPolygon(const float* XBuff, const float* YBuff, int32_t N, int32_t LineColor,
                         int32_t LineWidth, bool Fill, int32_t FillColor);
    void PrintCircle(float X, float Y, float R, int32_t LineColor, int32_t LineWidth, bool Fill,
                     int32_t FillColor);
    void PrintFillRect(float X0, float Y0, float X1, float Y1, int32_t FillColor, int32_t FillStyle);
    void PrintPicture(const QImage& StdPic, float X0, float Y0, float W, float H);

    [[nodiscard]] bool PreView() const { return m_bPreView; }
    [[nodiscard]] prn::PrintTarget* PrnCtrl() const { return m_prnCtrl; }

private:
    [[nodiscard]] QString GetCompatiblePrinter() const;
    // A coordinate in the target's units.
    [[nodiscard]] double ToSurface(double v) const;
    // The pen of a solid line: fRatio x width, a third of it on the preview, at least 1.
    [[nodiscard]] int LinePenWidth(int32_t LineWidth) const;
    // The pen of the polygon and the circle: max(1, fRatio x width), 1 on the preview.
    [[nodiscard]] int ShapePenWidth(int32_t LineWidth) const;

    std::array<float, 257> m_fPaperRatio{};
    prn::PrintTarget* m_prnCtrl = nullptr;
    bool m_bPreView = false;
    int32_t m_XYUnit = 6;
};
