/*
 * Turns drawing calls in millimetres into calls on the current PrintTarget, and keeps the printer,
 * the paper and the print area that the documents lay themselves out by. SetPrinter decides
 * bPrinterOK, SetupPaper derives the paper and the print area from that, nDirection and the
 * preview flag, and SetPrnCtrl names the target. The primitives scale their coordinates by
 * ToSurface, and without a target they do nothing. Texts are measured and drawn in the target's
 * current font, so SetPrnFont comes before PrintText and the measuring methods.
 */
#include "Viewer/printing/clsPrnRpt.h"

#include <QPolygonF>
#include <algorithm>

#include "Viewer/printing/Printers.h"
#include "common/Globals.h"
#include "common/clsAppEx.h"
#include "common/funlib/Settings.h"
#include "common/mdlDefine.h"
#include "common/vb/Convert.h"

namespace {

constexpr int32_t kUnitMm = 6;
// Simplified Chinese: texts are put down one character at a time.
constexpr int32_t kLangChinese = 2052;

// The characters of a text, a surrogate pair counting as one.
QStringList Characters(const QString& s) {
    QStringList out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        // Splitting a surrogate pair would put down two broken halves. A high surrogate without
        // its partner still counts as one character, and the test on i + 1 keeps the look-ahead
        // inside the text.
        const qsizetype n = s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate() ? 2 : 1;
        out << s.mid(i, n);
        i += n - 1;
    }
    return out;
}

}  // namespace

void clsPrnFont::Init(int32_t NewColor, const QString& NewFontName, int32_t NewFontSize, bool NewFontBold,
                      bool NewFontItalic, bool NewFontStrikethru, bool NewFontUnderline,
                      bool NewFontTransparent) {
    nColor = NewColor;
    sFontName = NewFontName;
    nFontSize = NewFontSize;
    bFontBold = NewFontBold;
    bFontItalic = NewFontItalic;
    bFontStrikethru = NewFontStrikethru;
    bFontUnderline = NewFontUnderline;
    bFontTransparent = NewFontTransparent;
}

// SetPrinter and nDirection come before SetupPaper, which reads bPrinterOK and the direction.
clsPrnRpt::clsPrnRpt() {
    m_fPaperRatio.fill(1.0F);
    m_fPaperRatio[13] = 0.86F;
    fRatio = m_fPaperRatio[9];
    m_XYUnit = kUnitMm;
    (void)SetPrinter(QString());
    nDirection = 1;
    SetupPaper();
}

clsPrnRpt::~clsPrnRpt() {
    prn::PrinterSystem& printers = prn::Printers();
    if (printers.Printing()) printers.AbortDoc();
    printers.EndDoc();
}

bool clsPrnRpt::IsCompatiblePrinter(const QString& sNewPrinterName) {
    return !(sNewPrinterName.contains(QStringLiteral("Writer"), Qt::CaseInsensitive) &&
             sNewPrinterName.contains(QStringLiteral("Document"), Qt::CaseInsensitive));
}

// Compares in upper case; of several names that differ only in case, the first wins.
int32_t clsPrnRpt::GetPrinterIndex(const QString& sPrinterName) const {
    const QStringList names = prn::Printers().Names();
    const QString sWanted = sPrinterName.toUpper();
    for (qsizetype i = 0; i < names.size(); ++i)
        if (names[i].toUpper() == sWanted) return static_cast<int32_t>(i);
    return -1;
}

QString clsPrnRpt::GetCompatiblePrinter() const {
    const prn::PrinterSystem& printers = prn::Printers();
    const QString sCurrent = printers.CurrentName();
    if (!sCurrent.isEmpty() && IsCompatiblePrinter(sCurrent)) return sCurrent;
    for (const QString& s : printers.Names())
        if (IsCompatiblePrinter(s)) return s;
    return QString();
}

bool clsPrnRpt::SetPrinter(const QString& sNewPrinterName) {
    // Set first, so that each early return leaves the printer marked unusable. With no printer
    // installed, sPrinterName keeps this text in place of a name.
    bPrinterOK = false;
    sPrinterName = LangStr(237);
    prn::PrinterSystem& printers = prn::Printers();
    const QStringList names = printers.Names();
    if (names.isEmpty()) return false;
    sPrinterName = GetPrinterIndex(sNewPrinterName) >= 0 && IsCompatiblePrinter(sNewPrinterName)
                       ? sNewPrinterName
                       : GetCompatiblePrinter();
    for (const QString& s : names) {
        if (s != sPrinterName) continue;
        // The choice is saved only once the printer has accepted it; on failure bPrinterOK stays
        // false although sPrinterName already holds the name.
        if (!printers.MakeCurrent(s)) return false;
        bPrinterOK = true;
        mdlFunLib::MySaveSetting(QStringLiteral("Calvora"), QStringLiteral("PrnAttr"),
                                 QStringLiteral("sPrinterName"), s);
        return true;
    }
    return false;
}

float clsPrnRpt::GetPaperRatio() const {
    if (!bPrinterOK) return 1.0F;
    const int code = prn::Printers().PaperSizeCode();
    // The table has entries 0 to 256; a code outside that range takes entry 0, which is 1.
    return m_fPaperRatio[code < 0 || code > 256 ? 0 : static_cast<size_t>(code)];
}

void clsPrnRpt::SetupPaper() {
    if (bPrinterOK) {
        prn::PrinterSystem& printers = prn::Printers();
        // The direction goes to the printer before its paper size is asked for. Without a printer
        // the branches below swap width and height themselves.
        printers.SetOrientation(nDirection);
        const QSizeF paper = printers.PaperTwips();
        fPaperWidthmm = static_cast<float>(paper.width() / prn::kTwipsPerMm);
        fPaperHeightmm = static_cast<float>(paper.height() / prn::kTwipsPerMm);
    } else if (nDirection == 1) {
        fPaperWidthmm = 210;
        fPaperHeightmm = 297;
    } else {
        fPaperWidthmm = 297;
        fPaperHeightmm = 210;
    }
    // The printers' printable area starts 5 mm in, whatever the constants file says.
    conPaperLeftMarginmm = 5;
    conPaperTopMarginmm = 5;
    conPaperRightMarginmm = 5;
    conPaperBottomMarginmm = 5;
    fPaperWidthTwips = static_cast<float>(fPaperWidthmm * prn::kTwipsPerMm);
    fPaperHeightTwips = static_cast<float>(fPaperHeightmm * prn::kTwipsPerMm);
    nPrintLeft = 10;
    nPrintTop = 5;
    // A sheet of 210 x 297 mm gives a print area of 190 x 287 mm, the same for the preview and the
    // printer.
    nPrintWidth = vb::CLng(fPaperWidthmm - 20);
    nPrintHeight = vb::CLng(fPaperHeightmm - 10);
    // Printer coordinates start at the printable area, 5 mm in from the paper's edge, while the
    // preview's start at the edge itself. So left is 10 on the preview and 5 on the printer, both
    // 10 mm from the edge, and top is 5 or 0.
    if (!m_bPreView) {
        nPrintLeft -= conPaperLeftMarginmm;
        nPrintTop -= conPaperTopMarginmm;
    }
}

// Does not own the target, which must stay alive while it is set. The print area is not worked out
// again here: after a change of the preview flag SetupPaper has to run for nPrintLeft and
// nPrintTop to match.
void clsPrnRpt::SetPrnCtrl(prn::PrintTarget* NewPrnCtrl, bool bNewPreView) {
    m_prnCtrl = NewPrnCtrl;
    m_bPreView = bNewPreView;
}

void clsPrnRpt::SetXYUnit(int32_t NewXYUnit) {
    m_XYUnit = NewXYUnit;
}

double clsPrnRpt::ToSurface(double v) const {
    // At zoom 1, 10 mm become 567 twips, at zoom 0.5 283.5. In any other unit the value is only
    // multiplied by the zoom.
    return (m_XYUnit == kUnitMm ? v * prn::kTwipsPerMm : v) * fRatio;
}

void clsPrnRpt::SetPrnFont(const clsPrnFont& NewPrnFont) {
    if (m_prnCtrl == nullptr) return;
    const double s = static_cast<double>(fRatio) * NewPrnFont.nFontSize;
    // Sizes that fall below 8 after the zoom, such as 9 x 0.5 = 4.5, are also set on their own
    // before the whole font.
    if (s < 8) m_prnCtrl->SetFontSize(s);
    prn::FontSpec f;
    f.sName = NewPrnFont.sFontName;
    f.nCharset = gAppEx != nullptr ? gAppEx->nChartset : 0;
    f.fSize = s;
    f.bBold = NewPrnFont.bFontBold;
    f.bItalic = NewPrnFont.bFontItalic;
    f.bStrikethru = NewPrnFont.bFontStrikethru;
    f.bUnderline = NewPrnFont.bFontUnderline;
    f.bTransparent = NewPrnFont.bFontTransparent;
    f.nColor = NewPrnFont.nColor;
    m_prnCtrl->SetFont(f);
}

void clsPrnRpt::PrintText(const QString& sText, float X0, float Y0, int32_t HAlignment, int32_t VAlignment,
                          float StrengthWidth) {
    if (m_prnCtrl == nullptr) return;
    prn::PrintTarget& t = *m_prnCtrl;
    const QStringList chars = Characters(sText);
    // A negative StrengthWidth, the default, turns spreading off. A single character is never
    // spread, which also keeps the division by size - 1 below away from zero.
    const bool bSpread = StrengthWidth >= 0 && chars.size() > 1;
    const double x0 = ToSurface(X0), y0 = ToSurface(Y0), sw = ToSurface(StrengthWidth);
    // The target's measures need no ToSurface, because the font size already carries the zoom.
    const double w = bSpread ? sw : t.TextWidth(sText);
    const double h = t.TextHeight(sText);
    // Horizontally 0 is left, 1 right and 2 centred on X0; vertically 0 is top, 1 middle and 2
    // bottom. So 1 means the far edge in one direction and the middle in the other.
    double x = HAlignment == 0 ? x0 : HAlignment == 1 ? x0 - w : HAlignment == 2 ? x0 - w / 2 : 0;
    const double y = VAlignment == 0 ? y0 : VAlignment == 1 ? y0 - h / 2 : VAlignment == 2 ? y0 - h : 0;
    if (bSpread) {
        // The room left over is shared among the gaps. Four characters 100 wide spread over 700
        // get gaps of (700 - 400) / 3 = 100 and start at 0, 200, 400 and 600, the last ending at
        // 700. A width below the natural one makes the gap negative and moves them closer
        // together.
        const double g = (sw - t.TextWidth(sText)) / static_cast<double>(chars.size() - 1);
        for (const QString& c : chars) {
            t.Text(x, y, c);
            x += t.TextWidth(c) + g;
        }
    } else if (gAppEx != nullptr && gAppEx->nLangID == kLangChinese) {
        for (const QString& c : chars) {
            t.Text(x, y, c);
            x += t.TextWidth(c);
        }
    } else {
        t.Text(x, y, sText);
    }
}

void clsPrnRpt::PrintTextEx(const QString& sText, const QString& sFlag, float X0, float Y0,
                            int32_t HAlignment, int32_t VAlignment, float StrengthWidth) {
    // An empty flag counts as contained in every text and would split it between all characters,
    // so it is caught first.
    if (sFlag.isEmpty() || !sText.contains(sFlag)) {
        PrintText(sText, X0, Y0, HAlignment, VAlignment, StrengthWidth);
        return;
    }
    if (m_prnCtrl == nullptr) return;
    const QStringList lines = sText.split(sFlag);
    // The last line's height serves as the step for all lines. Three lines of 4 mm aligned to the
    // bottom at 100 start at 88, 92 and 96.
    const double h = GetLineHeight(lines.last());
    const double n = static_cast<double>(lines.size());
    const double top = VAlignment == 0   ? Y0
                       : VAlignment == 1 ? Y0 - n * h / 2
                       : VAlignment == 2 ? Y0 - n * h
                                         : 0;
    for (qsizetype j = 0; j < lines.size(); ++j)
        PrintText(lines[j], X0, static_cast<float>(top + static_cast<double>(j) * h), HAlignment, 0,
                  StrengthWidth);
}

float clsPrnRpt::GetTextWidth(const QString& sText) const {
    if (m_prnCtrl == nullptr) return 0;
    const double w = m_prnCtrl->TextWidth(sText);
    return static_cast<float>(m_XYUnit == kUnitMm ? w / prn::kTwipsPerMm : w);
}

float clsPrnRpt::GetLineHeight(const QString& sText) const {
    if (m_prnCtrl == nullptr) return 0;
    // Takes the zoom out again, which GetTextWidth and GetTextHeight leave in. PrintTextEx adds
    // this step to unscaled coordinates that PrintText then scales, so the zoom would otherwise
    // count twice.
    const double ratio = fRatio > 0 ? fRatio : 1.0;
    return static_cast<float>(m_prnCtrl->TextHeight(sText) / ratio /
                              (m_XYUnit == kUnitMm ? prn::kTwipsPerMm : 1.0));
}

float clsPrnRpt::GetTextHeight(const QString& sText) const {
    if (m_prnCtrl == nullptr) return 0;
    const double h = m_prnCtrl->TextHeight(sText);
    return static_cast<float>(m_XYUnit == kUnitMm ? h / prn::kTwipsPerMm : h);
}

void clsPrnRpt::PrintLine(float X0, float Y0, float X1, float Y1, int32_t LineColor, int32_t LineWidth,
                          int32_t LineStyle, bool Border, bool Fill) {
    if (m_prnCtrl == nullptr) return;
    prn::PrintTarget& t = *m_prnCtrl;
    // Styled lines always use a pen of 1, whatever width is asked for.
    const int w = LineStyle != 0 ? 1 : LinePenWidth(LineWidth);
    t.SetPen(w, LineStyle);
    const double x0 = ToSurface(X0), y0 = ToSurface(Y0), x1 = ToSurface(X1), y1 = ToSurface(Y1);
    // Fill wins over Border when both are set, and X1, Y1 is then the opposite corner.
    if (Fill) {
        t.FilledBox(x0, y0, x1, y1, LineColor);
    } else if (Border) {
        t.Line(x0, y0, x1, y0, LineColor);
        t.Line(x1, y0, x1, y1, LineColor);
        t.Line(x0, y0, x0, y1, LineColor);
        t.Line(x0, y1, x1, y1, LineColor);
    } else {
        t.Line(x0, y0, x1, y1, LineColor);
    }
    // Puts the pen back to solid, so the style does not carry over to later drawing.
    if (LineStyle != 0) t.SetPen(w, 0);
}

void clsPrnRpt::PrintPolyline(const float* XBuff, const float* YBuff, int32_t N, int32_t LineColor,
                              int32_t LineWidth) {
    if (m_prnCtrl == nullptr || XBuff == nullptr || YBuff == nullptr || N < 1) return;
    // One point makes no path, so it goes out as a line of no length.
    if (N == 1) {
        PrintLine(XBuff[0], YBuff[0], XBuff[0], YBuff[0], LineColor, LineWidth);
        return;
    }
    prn::PrintTarget& t = *m_prnCtrl;
    t.SetPen(LinePenWidth(LineWidth), 0);
    QPolygonF points;
    points.reserve(N);
    for (int32_t i = 0; i < N; ++i) points << QPointF(ToSurface(XBuff[i]), ToSurface(YBuff[i]));
    t.Polyline(points, LineColor);
}

int clsPrnRpt::LinePenWidth(int32_t LineWidth) const {
    const int w = std::max(1, vb::CLng(static_cast<double>(fRatio) * LineWidth));
    // The preview's pixels are about three times a printer dot.
    return m_bPreView ? std::max(1, vb::CLng(w / 3.0)) : w;
}

int clsPrnRpt::ShapePenWidth(int32_t LineWidth) const {
    return m_bPreView ? 1 : std::max(1, vb::CLng(static_cast<double>(fRatio) * LineWidth));
}

int32_t clsPrnRpt::PrintPolygon(const float* XBuff, const float* YBuff, int32_t N, int32_t LineColor,
                                int32_t LineWidth, bool Fill, int32_t FillColor) {
    if (m_prnCtrl == nullptr || XBuff == nullptr || YBuff == nullptr || N < 1) return 0;
    prn::PrintTarget& t = *m_prnCtrl;
    t.SetPen(ShapePenWidth(LineWidth), 0);
    const QPointF origin = t.ScaleOrigin();
    const double tpp = t.TwipsPerPixel();
    QPolygonF points;
    // Unlike the other primitives, the polygon is handed over in pixels from the target's origin.
    // With an origin of 0 and 15 twips per pixel, 10 mm at zoom 1 are 567 / 15 = 37.8 pixels.
    for (int32_t i = 0; i < N; ++i)
        points << QPointF((ToSurface(XBuff[i]) - origin.x()) / tpp, (ToSurface(YBuff[i]) - origin.y()) / tpp);
    return t.Polygon(points, LineColor, Fill, FillColor);
}

void clsPrnRpt::PrintCircle(float X, float Y, float R, int32_t LineColor, int32_t LineWidth, bool Fill,
                            int32_t FillColor) {
    if (m_prnCtrl == nullptr) return;
    m_prnCtrl->SetPen(ShapePenWidth(LineWidth), 0);
    // The radius can pass through ToSurface like a position, because the conversion only scales
    // and adds no offset.
    m_prnCtrl->Circle(ToSurface(X), ToSurface(Y), ToSurface(R), LineColor, Fill, FillColor);
}

void clsPrnRpt::PrintFillRect(float X0, float Y0, float X1, float Y1, int32_t FillColor, int32_t FillStyle) {
    if (m_prnCtrl == nullptr) return;
    m_prnCtrl->FillRect(ToSurface(X0), ToSurface(Y0), ToSurface(X1), ToSurface(Y1), FillColor, FillStyle);
}

// W and H are a size, not a second corner as in PrintFillRect.
void clsPrnRpt::PrintPicture(const QImage& StdPic, float X0, float Y0, float W, float H) {
    if (m_prnCtrl == nullptr) return;
    m_prnCtrl->Picture(StdPic, ToSurface(X0), ToSurface(Y0), ToSurface(W), ToSurface(H));
}
