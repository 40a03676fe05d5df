#include "Viewer/printing/PageFurniture.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsAppAttr.h"
#include "Viewer/printing/Globals.h"
#include "Viewer/printing/PrintTarget.h"
#include "Viewer/printing/clsPrnAttr.h"
#include "Viewer/printing/clsPrnRpt.h"
#include "Viewer/recording/clsExamInfo.h"
#include "Viewer/setup/SignaturePicture.h"
#include "Viewer/setup/cltUser.h"
#include "common/Globals.h"
#include "common/clsAppEx.h"
#include "common/funlib/ErrorLog.h"
#include "common/mdlDefine.h"
#include "common/platform/Ports.h"
#include "common/vb/Format.h"

namespace mdlApp {

namespace {

const QString kLineFeed = QStringLiteral("\n");

void SetFont(int32_t nSize, bool bBold, bool bTransparent) {
    clsPrnFont f;
    f.Init(0, conFontName, nSize, bBold, false, false, false, bTransparent);
    gPrnRpt->SetPrnFont(f);
}

// The lines of a wrapped text that a height of fHeight mm holds, the last one marked when some
// are left out.
QString FittedLines(const QString& sWrapped, float fHeight, float fWidth) {
    const QStringList lines = sWrapped.split(kLineFeed);
    const float fLine = gPrnRpt->GetLineHeight(lines.last());
    const qsizetype nFit =
        fLine > 0 ? static_cast<qsizetype>(std::floor(fHeight / fLine + 1e-3F)) : lines.size();
    return FirstLines(lines, nFit, fWidth).join(kLineFeed);
}

// One signature column centred on cx: caption, then the picture or the wrapped name, then the
// time at the box's foot. False when the signature file could not be read (already told).
bool SignatureColumn(const PrnRect& box, float cx, const QString& sCaption, const QString& sName,
                     const QString& sTime) {
    gPrnRpt->PrintText(sCaption, cx, box.top, 2, 0);
    if (sName.isEmpty()) return true;
    const QString sFile = gUserList != nullptr ? gUserList->CheckSignatureFile(sName) : QString();
    if (!sFile.isEmpty()) {
        QString sWhy;
        const QImage picture = signature::ReadBounded(sFile, &sWhy);
        if (picture.isNull()) {
            (void)mdlFunLib::MyMsgBox(sFile + kLineFeed + LangStr(609), msgbox::kCritical, QString());
            mdlFunLib::LogError(QStringLiteral("mdlApp.PrnDiagnoses"), sFile, 0, {0, sWhy});
            return false;
        }
        gPrnRpt->PrintPicture(picture, cx - 15, box.top + 5, 30, 10);
    } else {
        // A long name keeps to its column between the caption and the signature time (or the box's
        // foot without one), cut with the mark like the diagnosis, so it never prints over the date
        // or the footer.
        constexpr float kColumn = 30;
        const float fFoot = sTime.isEmpty() ? box.top + box.height : box.top + box.height - 5;
        gPrnRpt->PrintTextEx(FittedLines(WrapWords(sName, kColumn), fFoot - (box.top + 5), kColumn),
                             kLineFeed, cx, box.top + 5, 2, 0);
    }
    gPrnRpt->PrintText(sTime, cx, box.top + box.height - 5, 2, 0);
    return true;
}

// The exam block's text in the body font (left set), wrapped to width mm.
QString MatInfoText(float width, const clsExamInfo& ExamInfo) {
    SetBodyFont(false);
    return WrapText(ExamInfo.ShowMatInfo(), width, QString(8, u' '));
}

// The height of a text of lines as PrintTextEx sets them, at least fMin.
float BlockHeight(const QString& s, float fMin) {
    const QStringList lines = s.split(kLineFeed);
    return std::max(fMin, static_cast<float>(lines.size()) * gPrnRpt->GetLineHeight(lines.last()));
}

}  // namespace

void SetBodyFont(bool bTransparent) {
    SetFont(gPrnAttr != nullptr ? gPrnAttr->PrnFontSize() : 9, false, bTransparent);
}

void PrnTitle(const clsExamInfo& ExamInfo, const QString& sTitle, float y) {
    SetFont(12, true, true);
    // Without an organisation the title stands alone, not behind a dangling separator.
    const QString sText =
        ExamInfo.sOrganize.isEmpty() ? sTitle : ExamInfo.sOrganize + QStringLiteral(" - ") + sTitle;
    gPrnRpt->PrintText(sText,
                       static_cast<float>(gPrnRpt->nPrintLeft) + static_cast<float>(gPrnRpt->nPrintWidth) / 2,
                       y, 2, 0);
}

float PrnMatInfo(const PrnRect& box, const clsExamInfo& ExamInfo) {
    const QString s = MatInfoText(box.width, ExamInfo);
    gPrnRpt->PrintTextEx(s, kLineFeed, box.left, box.top, 0, 0);
    return BlockHeight(s, box.height);
}

float MatInfoHeight(const PrnRect& box, const clsExamInfo& ExamInfo) {
    return BlockHeight(MatInfoText(box.width, ExamInfo), box.height);
}

float MatInfoOverrun(float width, float fReserved, const clsExamInfo& ExamInfo) {
    const PrnRect box{0, 0, width, fReserved};
    if (gPrnRpt->PrnCtrl() != nullptr) return MatInfoHeight(box, ExamInfo) - fReserved;
    constexpr int kDotsPerMetre = 23622;  // 600 dpi
    QImage page(1, 1, QImage::Format_RGB32);
    page.setDotsPerMeterX(kDotsPerMetre);
    page.setDotsPerMeterY(kDotsPerMetre);
    QPainter painter(&page);
    prn::PainterTarget target(painter);
    const bool bPreView = gPrnRpt->PreView();
    gPrnRpt->SetPrnCtrl(&target, false);
    const float h = MatInfoHeight(box, ExamInfo);
    gPrnRpt->SetPrnCtrl(nullptr, bPreView);
    return h - fReserved;
}

QStringList FirstLines(const QStringList& lines, qsizetype nMax, float width) {
    if (nMax <= 0) return {};
    if (lines.size() <= nMax) return lines;
    QStringList out = lines.mid(0, nMax);
    const double limit = static_cast<double>(width) * gPrnRpt->fRatio;
    QString& last = out.last();
    while (!last.isEmpty() && gPrnRpt->GetTextWidth(last + kCutMark) > limit) last.chop(1);
    last += kCutMark;
    return out;
}

void PrnDiagnoses(const PrnRect& box, const clsExamInfo& ExamInfo) {
    SetBodyFont(false);
    gPrnRpt->PrintText(LangStr(327), box.left, box.top, 0, 0);
    // The text's lines below the caption, as many as the box holds to its foot.
    const float fWidth = box.width - 70;
    gPrnRpt->PrintTextEx(FittedLines(WrapWords(ExamInfo.sDiagnose, fWidth), box.height - 5, fWidth),
                         kLineFeed, box.left, box.top + 5, 0, 0);
    const float right = box.left + box.width;
    if (!SignatureColumn(box, right - 50, LangStr(249), ExamInfo.sDoctor, ExamInfo.ShowDoctorSignatureTime()))
        return;
    (void)SignatureColumn(box, right - 15, LangStr(251), ExamInfo.sTechnologist,
                          ExamInfo.ShowTechSignatureTime());
}

QString WrapText(const QString& text, float width, const QString& separator) {
    if (separator.isEmpty()) return text;
    const double limit = static_cast<double>(width) * gPrnRpt->fRatio;
    QString out;
    qsizetype lineStart = 0, prev = -1;
    for (qsizetype p = text.indexOf(separator, 0, Qt::CaseInsensitive); p >= 0;
         p = text.indexOf(separator, p + separator.size(), Qt::CaseInsensitive)) {
        if (gPrnRpt->GetTextWidth(text.mid(lineStart, p - lineStart)) >= limit && prev >= lineStart) {
            out += text.mid(lineStart, prev - lineStart) + kLineFeed;
            lineStart = prev + separator.size();
        }
        prev = p;
    }
    return out + text.mid(lineStart);
}

QString WrapWords(const QString& text, float width) {
    if (text.size() <= 1) return text;
    const double limit = static_cast<double>(width) * gPrnRpt->fRatio;
    QStringList lines;
    qsizetype lineStart = 0, lastBlank = -1;
    for (qsizetype i = 1; i < text.size() - 1; ++i) {
        if (gPrnRpt->GetTextWidth(text.mid(lineStart, i - lineStart)) >= limit) {
            if (lastBlank >= lineStart && i - lastBlank <= conMaxWordLen) {
                lines << text.mid(lineStart, lastBlank - lineStart);
                lineStart = lastBlank + 1;
            } else {
                lines << text.mid(lineStart, i - lineStart);
                lineStart = i;
            }
        }
        if (text[i] == u' ') lastBlank = i;
    }
    lines << text.mid(lineStart);
    return lines.join(kLineFeed);
}

void PrnPageFoot(float y) {
    SetFont(7, false, false);
    const auto left = static_cast<float>(gPrnRpt->nPrintLeft);
    const float right = left + static_cast<float>(gPrnRpt->nPrintWidth);
    gPrnRpt->PrintLine(left, y, right, y, 0, 1);
    if (gPrnAttr != nullptr && !gPrnAttr->sPageFoot.isEmpty())
        gPrnRpt->PrintText(gPrnAttr->sPageFoot, left, y + 0.5F, 0, 0);
    const QString sGap(8, u' ');
    const QString s = (gAppEx != nullptr ? gAppEx->sProductName : QString()) + QStringLiteral(" V") +
                      conVersion + sGap +
                      (gAppAttr != nullptr ? gAppAttr->sDateFormatIndication : QString()) + sGap +
                      QString::number(gPrnRpt->CurrentPage) + u'/' + QString::number(gPrnRpt->TotalPages);
    gPrnRpt->PrintText(s, right, y + 0.5F, 1, 0);
}

float TitleRow(float fTop, float fFree, const QString& sSource, bool bLogNegative) {
    if (fFree < 0) {
        // The shortest text of the single-precision value (-27, not -27.0000019).
        const QString sFree =
            bLogNegative ? vb::GeneralNumber(QString::number(fFree, 'g', 7).toDouble()) : QStringLiteral("0");
        // The application object's event log (the program registers gAppEx as the port).
        if (platform::AppPort* app = platform::GetAppPort())
            app->LogEvent(QStringLiteral("Error"), sSource, QStringLiteral("fMargin=") + sFree);
        fFree = 0;
    }
    return fFree >= 40 ? fTop + fFree / 2 : fTop + std::min(fFree, 20.0F);
}

}  // namespace mdlApp
