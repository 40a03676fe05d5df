// The CTG chart of a trace file drawn to a PNG exactly as the pane draws it, headless, so that a
// person can look at it, with the settings and language texts of the program's environment.
#include <QImage>
#include <QJsonObject>
#include <QPainter>
#include <algorithm>
#include <memory>

#include "Viewer/analysis/clsCTGExpert.h"
#include "common/mdlDefine.h"
#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsCTGAttr.h"
#include "Viewer/panes/clsDrawCTG.h"
#include "Viewer/recording/clsCTG.h"
#include "Viewer/recording/clsEventList.h"
#include "Viewer/recording/clsExamInfo.h"
#include "Viewer/recording/clsTrc.h"
#include "tests/support/ChartSettings.h"
#include "tests/tools/probe.h"
#include "tests/tools/probe_results.h"
#include "tests/tools/probe_section.h"
#include "tests/tools/probe_tracefile.h"

namespace {

struct ChartArgs {
    QString sTrc, sPng;
    // Any negative style leaves the stored one in force.
    int32_t nStyle = -1;  // -1: the stored paper style
    int32_t nWidth = 1200, nHeight = 480;
    int32_t nFrom = 0;
    int32_t nSeconds = -1;  // -1: as the stored fixed-span switch says
    bool bAnalyse = false;
    probe::AnalysisOptions analysis;
};

ChartArgs ParseArgs(QStringList args) {
    if (args.size() < 2) throw probe::Error("TRCFILE and OUT.png are needed");
    ChartArgs a;
    const qsizetype at = args.indexOf(QStringLiteral("--analyse"));
    // The first two arguments are always file names, so the switch is recognised only after them.
    if (at >= 2) {
        a.bAnalyse = true;
        // The switch has no value and would put the name and value pairs read below out of step,
        // so it is removed first. The analysis options are taken next, since the loop does not
        // know them and would refuse them.
        args.remove(at);
        a.analysis = probe::TakeAnalysisOptions(args);
    }
    a.sTrc = args[0];
    a.sPng = args[1];
    for (qsizetype i = 2; i < args.size(); i += 2) {
        // Options come in pairs, so an odd number of arguments leaves the last name without a
        // value.
        if (i + 1 >= args.size()) throw probe::Error("no value after " + args[i].toStdString());
        // Read before the name is looked at, so a value that is no number is reported even for an
        // unknown option.
        const int32_t v = probe::ParseInt32(args[i + 1]);
        const QString& opt = args[i];
        if (opt == QStringLiteral("--style"))
            a.nStyle = v;
        else if (opt == QStringLiteral("--width"))
            a.nWidth = v;
        else if (opt == QStringLiteral("--height"))
            a.nHeight = v;
        else if (opt == QStringLiteral("--from"))
            a.nFrom = v;
        else if (opt == QStringLiteral("--seconds"))
            a.nSeconds = v;
        else
            throw probe::Error("unknown option " + opt.toStdString());
    }
    if (a.nWidth < 1 || a.nWidth > 20000 || a.nHeight < 1 || a.nHeight > 20000)
        throw probe::Error("width and height must lie in 1..20000");
    // A --seconds of -1 is let through because it equals the default and means the stored switch
    // decides.
    if (a.nFrom < 0 || a.nSeconds < -1) throw probe::Error("--from and --seconds must not be negative");
    return a;
}


}  // namespace

PROBE_COMMAND("chart", -1,
              "TRCFILE OUT.png [--style N] [--width W --height H] [--from DOT] [--seconds S] "
              "[--analyse [--standard N] [--channel 1|2]]",
              .bGui = true) {
    const ChartArgs a = ParseArgs(args);
    // Needed before anything touches gCTGAttr, starting with the next line.
    const testsupport::ChartSettings globals;
    if (a.nStyle >= 0) gCTGAttr->nPaperStyle = a.nStyle;

    probe::LoadedTrace rec;
    rec.Load(a.sTrc);
    // These refer to parts of the loaded trace, which therefore has to live as long as the
    // drawing.
    clsCTG& ctg = rec.ctg;
    clsEventList& events = rec.events;
    clsExamInfo& exam = rec.exam;

    // The stored fixed-span switch (-1 on, 0 off) gives the chart the selected minutes, as a bed
    // view does; off, the paper's squares stay square.
    const int32_t nFixed = gCTGAttr->nFixTimeLen != 0 ? conCTGDotPerMinute * gCTGAttr->nSelectTimeLen : 0;
    // Zero counts as given: --seconds 0 turns a fixed span off even when the stored switch is on.
    const int32_t nSpan = a.nSeconds >= 0 ? a.nSeconds : nFixed;

    QImage img(a.nWidth, a.nHeight, QImage::Format_RGB32);
    clsDrawCTG draw;
    clsCTGExpert expert;
    QJsonObject analysis;
    {
        // The painter lives only in this block, so it has finished with the image before the PNG
        // is written.
        QPainter p(&img);
        const ChartPicture pic(p);
        draw.SetCTG(ctg, events, exam);
        // Works out the geometry for this picture and span, so it has to come before the pixels
        // per dot are read below.
        draw.DrawCTGInit(pic, nSpan);
        draw.nShowPtr = a.nFrom;
        if (a.bAnalyse) {
            // As the scoring report: the section the chart shows, its chosen trace alone, the
            // baselines and the peaks over it.
            const float perDot = draw.Geometry().fPixPerDot;
            // The number of dots that fit the width: 1200 pixels at 0.5 pixels per dot show 2400.
            // A scale of zero gives none instead of a division by zero.
            const int32_t nShown = perDot > 0 ? static_cast<int32_t>(a.nWidth / perDot) : 0;
            // Cut to what the trace holds: with 1000 dots, a start at 200 and room for 2400, 800
            // are analysed. A start beyond the end gives 0, not a negative length.
            const int32_t nLen = std::max(0, std::min(nShown, ctg.Count() - a.nFrom));
            int nChannel = 1;
            // Runs before the drawing because it also reports the channel used, which decides the
            // trace shown.
            const int32_t nResult = probe::AnalyseSection(expert, rec, a.nFrom, nLen, a.analysis, &nChannel);
            gCTGAttr->nShowFHR1 = nChannel == 1 ? -1 : 0;
            gCTGAttr->nShowFHR2 = nChannel == 2 ? -1 : 0;
            // Without an offset the second trace is drawn at its own values, in line with the
            // baseline and peaks drawn over it.
            gCTGAttr->nFHR2Offset = 0;
            // The end is inclusive: a start at 200 with 800 dots ends at 999.
            draw.nEndPtr = a.nFrom + nLen - 1;
            draw.DrawCTG(pic, true);
            // Baselines and peaks are painted after the traces so that they lie on top of them.
            draw.DrawBaseline(pic, expert.CTGExpInfo.nFHRBaseline, expert.CTGExpInfo.nUABaseline);
            draw.DrawCTGPeakList(pic, expert.CTGPeakList);
            analysis = {{QStringLiteral("result"), nResult},
                        {QStringLiteral("dots"), nLen},
                        {QStringLiteral("fhrChannel"), nChannel},
                        {QStringLiteral("standard"), expert.GradeStandard()},
                        {QStringLiteral("record"), probe::ExpInfoJson(expert.CTGExpInfo)},
                        {QStringLiteral("peaks"), probe::PeaksJson(expert.CTGPeakList)}};
        } else {
            draw.DrawCTG(pic, true);
        }
    }
    if (!img.save(a.sPng, "PNG")) throw probe::Error("cannot write " + a.sPng.toStdString());
    QJsonObject out{{QStringLiteral("result"), true},
                       {QStringLiteral("width"), a.nWidth},
                       {QStringLiteral("height"), a.nHeight},
                       {QStringLiteral("paperStyle"), gCTGAttr->nPaperStyle},
                       {QStringLiteral("dotCount"), ctg.Count()},
                       {QStringLiteral("from"), a.nFrom},
                       {QStringLiteral("columns"), draw.DrawnWidth()},
                       {QStringLiteral("pixPerMinute"), probe::Number(draw.Geometry().fPixPerMin)}};
    if (a.bAnalyse) out.insert(QStringLiteral("analysis"), analysis);
    return out;
}
