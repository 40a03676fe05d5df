/*
 * Turns a bed's current numbers into a list of coloured caption and value items, then paints that
 * list on an image. Items makes the choices: which values appear, in what order, colour and size,
 * and where the groups are divided. Draw only walks the result, moving a pen position along a band
 * or down a column. Both read the palette from gGUIAttr, and the texts come from the formatters in
 * gBioValueList. The same bColumn must go to both, since the blood pressure item is built
 * differently for each shape.
 */
#include "Viewer/panes/NumArea.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include "Viewer/bed/clsDevice.h"
#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsBioValue.h"
#include "Viewer/framework/clsGUIAttr.h"
#include "Viewer/framework/clsMOMAttr.h"
#include "common/forms/TextDraw.h"

namespace numarea {
namespace {

QString Caption(const char* sKey, bool bUnit) {
    // A missing list or key gives an empty text, so the item keeps its place and only its caption
    // is blank.
    const clsBioValue* b = gBioValueList ? gBioValueList->Item(sKey) : nullptr;
    return b ? b->ShowCaption(bUnit) : QString();
}
QString Text(const char* sKey, int32_t v) {
    const clsBioValue* b = gBioValueList ? gBioValueList->Item(sKey) : nullptr;
    return b ? b->ShowText(v, false, false) : QString();
}

}  // namespace

Content Items(const clsDevice& bed, bool bColumn) {
    Content c;
    // A message replaces the numbers only on a live bed; with other data types it is ignored and
    // the values are shown.
    if (!bed.sInfoMsg.isEmpty() && bed.nDataType == clsDevice::kLive) {
        c.sInfoMsg = bed.sInfoMsg;
        return c;
    }
    // Returning the empty content leaves Draw with just the background to paint. Past this line
    // gGUIAttr is used without further tests.
    if (!bed.bInitDevice || !gGUIAttr) return c;
    const clsRTNum& rt = bed.RTNum;
    // In smart mode an item appears when its value is marked as present; otherwise the bed's bHave
    // flags decide, and an item may show without a current value.
    const bool bSmart = gGUIAttr->nSmartShow != 0;
    const bool bTemp = rt.Temp2Exist.nExist != 0 || rt.Temp1Exist.nExist != 0;
    const bool bFetal = bSmart ? (rt.FHR1Exist() != 0 || rt.FHR2Exist() != 0 || rt.UAExist() != 0)
                               : (bed.bHaveFMAP || bed.bHaveFMIP);
    const bool bMat = bSmart ? (rt.HRExist() != 0 || rt.SpO2Exist.nExist != 0 || rt.NIBPExist.nExist != 0 ||
                                rt.RRExist.nExist != 0 || rt.Temp1Exist.nExist != 0)
                             : (bed.bHaveECG || bed.bHaveSpO2 || bed.bHaveNIBP);
    // Fetal values get size 36 when they have the area to themselves and 24 when maternal values
    // share it. Only a column uses this size.
    const int32_t nFetalSize = bMat ? 24 : 36;
    auto add = [&](const char* sName, QString sCaption, QString sValue, int32_t nColor, int32_t nSize) {
        c.items.push_back(
            {QString::fromLatin1(sName), std::move(sCaption), std::move(sValue), nColor, nSize, false, {}});
    };
    if (bFetal) {
        if (!bSmart || rt.FHR1Exist() != 0)
            add("FHR1", Caption("FHR1", false), Text("FHR1", rt.nFHR1), gGUIAttr->nFHR1Col, nFetalSize);
        if (!bSmart || rt.FHR2Exist() != 0)
            add("FHR2", Caption("FHR2", false), Text("FHR2", rt.nFHR2), gGUIAttr->nFHR2Col, nFetalSize);
        if (!bSmart || rt.UAExist() != 0)
            add("UA", Caption("UA", false), Text("UA", rt.nUA), gGUIAttr->nUACol, nFetalSize);
    }
    // Remembers where the maternal group starts, because the number of fetal items before it
    // varies.
    const size_t nFirstMat = c.items.size();
    if (bMat) {
        if (bSmart ? rt.HRExist() != 0 : (bed.bHaveECG || bed.bHaveSpO2)) {
            // The heart rate takes the colour of the signal it came from: source 2 is drawn as
            // SpO2 and source 1 as ECG. For other sources gMOMAttr decides, so source 0 with a
            // nonzero gMOMAttr->nHRSource gives the SpO2 colour, and without gMOMAttr it is the
            // ECG colour.
            int32_t nCol = gGUIAttr->nMECGCol;
            if (rt.nHRSource == 2)
                nCol = gGUIAttr->nSpO2Col;
            else if (rt.nHRSource != 1)
                nCol = (gMOMAttr && gMOMAttr->nHRSource != 0) ? gGUIAttr->nSpO2Col : gGUIAttr->nMECGCol;
            add("MHR", Caption("MHR", false), Text("MHR", rt.nHR), nCol, 24);
        }
        if (bSmart ? rt.SpO2Exist.nExist != 0 : bed.bHaveSpO2)
            add("MSpO2", Caption("MSpO2", false), Text("MSpO2", rt.nSpO2), gGUIAttr->nSpO2Col, 24);
        if (bSmart ? rt.NIBPExist.nExist != 0 : bed.bHaveNIBP) {
            const QString sPair = Text("SYS", rt.nSYS) + QLatin1Char('/') + Text("DIA", rt.nDIA);
            if (bColumn) {
                add("NIBP", Caption("NIBP", true), sPair, gGUIAttr->nNIBPCol, 14);
                // This changes the item added just above, so nothing may be added between the two.
                // In a band the mean goes into the value itself, as in 120/80(93).
                c.items.back().sMapLine = QStringLiteral("  (") + Text("MAP", rt.nMAP) + QLatin1Char(')');
            } else {
                add("NIBP", Caption("NIBP", true),
                    sPair + QLatin1Char('(') + Text("MAP", rt.nMAP) + QLatin1Char(')'), gGUIAttr->nNIBPCol,
                    24);
            }
        }
        if (bSmart ? rt.RRExist.nExist != 0 : bed.bHaveECG)
            add("RR", Caption("RR", false), Text("RR", rt.nRR), gGUIAttr->nRRCol, 24);
        if (bTemp) {
            QString s = Text("Temp1", rt.nTemp1);
            if (rt.Temp2Exist.nExist != 0) s += QLatin1Char('/') + Text("Temp2", rt.nTemp2);
            add("Temp", Caption("Temp", true), s, gGUIAttr->nTempCol, 24);
        }
        // The dividing line belongs to the first maternal item and is set only when fetal items
        // precede it; the size test guards the index.
        if (bFetal && c.items.size() > nFirstMat) c.items[nFirstMat].bSeparatorBefore = true;
    }
    return c;
}

void Draw(QImage& img, const Content& content, bool bColumn, int32_t x0, int32_t y0, const QString& sFamily,
          int32_t nFontSize) {
    const bool bLight = !gGUIAttr || gGUIAttr->ColorStyle() < 2;
    const QColor lineCol = bLight ? QColor(0, 0, 0) : QColor(255, 255, 255);
    img.fill(mdlFunLib::ColorOf(gGUIAttr ? gGUIAttr->nNumAreaBackColor : 0xFFFFFF));
    QPainter p(&img);
    // Sets the painter's font and returns the metrics of that same font on this image, so the
    // steps below match what is printed.
    auto font = [&](int32_t nSize, bool bBold) {
        QFont f(sFamily);
        f.setPointSize(nSize);
        f.setBold(bBold);
        p.setFont(f);
        return QFontMetrics(f, &img);
    };
    const int32_t w = img.width(), h = img.height();
    if (!content.sInfoMsg.isEmpty()) {
        font(12, true);
        p.setPen(lineCol);
        mdlFunLib::PrintTextAt(p, content.sInfoMsg, w / 2.0, h / 2.0, 2, 1);
        // The background is already filled, so leaving here shows the message alone.
        return;
    }
    double x = x0, y = y0;
    for (const Item& it : content.items) {
        if (it.bSeparatorBefore) {
            p.setPen(QPen(lineCol, 2));
            if (bColumn) {
                p.drawLine(QPointF(0, y), QPointF(w, y));
                y += 5;
            } else {
                p.drawLine(QPointF(x, 0), QPointF(x, h));
                x += 10;
            }
        }
        p.setPen(mdlFunLib::ColorOf(it.nColor));
        if (!bColumn) {
            // In a band, captions use nFontSize and values a fixed 16, whatever the item's nSize.
            // A caption 40 wide and a value 30 wide move x by 40 + 30 + 20 = 90.
            const QString sCap = it.sCaption + QStringLiteral(" : ");
            const QFontMetrics fc = font(nFontSize, false);
            mdlFunLib::PrintTextAt(p, sCap, x, h / 2.0, 0, 1);
            x += fc.horizontalAdvance(sCap);
            const QFontMetrics fm = font(16, true);
            mdlFunLib::PrintTextAt(p, it.sValue, x, h / 2.0, 0, 1);
            x += fm.horizontalAdvance(it.sValue) + 20;
        } else {
            const QFontMetrics fc = font(nFontSize, false);
            mdlFunLib::PrintTextAt(p, it.sCaption, x, y, 0, 0);
            y += fc.height();
            const QFontMetrics fv = font(it.nSize, true);
            mdlFunLib::PrintTextAt(p, it.sValue, x, y, 0, 0);
            y += fv.height() + 2;
            if (!it.sMapLine.isEmpty()) {
                const QFontMetrics fm = font(14, true);
                // y already includes the 2 pixel gap below the value, so the mean is printed 2
                // higher to sit close under the pair. With y at 122 it starts at 120, and adding
                // its full height leaves the gap below it instead.
                mdlFunLib::PrintTextAt(p, it.sMapLine, x, y - 2, 0, 0);
                y += fm.height();
            }
        }
    }
}

}  // namespace numarea
