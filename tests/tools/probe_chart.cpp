// The CTG chart of a trace file drawn to a PNG exactly as the pane draws it, headless, so that a
// person can look at it, with the settings and language texts of the program's environment.
#include <QImage>
#include <QJsonObject>
#include <QPainter>
#include <memory>

#include "Viewer/panes/clsDrawCTG.h"
#include "Viewer/recording/clsCTG.h"
#include "Viewer/recording/clsEventList.h"
#include "Viewer/recording/clsExamInfo.h"
#include "Viewer/recording/clsTrc.h"
#include "tests/support/ChartSettings.h"
#include "tests/tools/probe.h"
#include "tests/tools/probe_tracefile.h"

namespace {

struct ChartArgs {
    QString sTrc, sPng;
    int32_t nStyle = -1;  // -1: the stored paper style
    int32_t nWidth = 1200, nHeight = 480;
    int32_t nFrom = 0;
    int32_t nSeconds = -1;  // -1: the stored fixed time length
};

ChartArgs ParseArgs(const QStringList& args) {
    if (args.size() < 2) throw probe::Error("TRCFILE and OUT.png are needed");
    ChartArgs a;
    a.sTrc = args[0];
    a.sPng = args[1];
    for (qsizetype i = 2; i < args.size(); i += 2) {
        if (i + 1 >= args.size()) throw probe::Error("no value after " + args[i].toStdString());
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
    if (a.nFrom < 0 || a.nSeconds < -1) throw probe::Error("--from and --seconds must not be negative");
    return a;
}


}  // namespace

PROBE_COMMAND("chart", -1, "TRCFILE OUT.png [--style N] [--width W --height H] [--from DOT] [--seconds S]",
              .bGui = true) {
    const ChartArgs a = ParseArgs(args);
    const testsupport::ChartSettings globals;
    if (a.nStyle >= 0) gCTGAttr->nPaperStyle = a.nStyle;

    probe::LoadedTrace rec;
    rec.Load(a.sTrc);
    clsCTG& ctg = rec.ctg;
    clsEventList& events = rec.events;
    clsExamInfo& exam = rec.exam;

    QImage img(a.nWidth, a.nHeight, QImage::Format_RGB32);
    clsDrawCTG draw;
    {
        QPainter p(&img);
        const ChartPicture pic(p);
        draw.SetCTG(ctg, events, exam);
        draw.DrawCTGInit(pic, a.nSeconds >= 0 ? a.nSeconds : gCTGAttr->nFixTimeLen);
        draw.nShowPtr = a.nFrom;
        draw.DrawCTG(pic, true);
    }
    if (!img.save(a.sPng, "PNG")) throw probe::Error("cannot write " + a.sPng.toStdString());
    return QJsonObject{{QStringLiteral("result"), true},
                       {QStringLiteral("width"), a.nWidth},
                       {QStringLiteral("height"), a.nHeight},
                       {QStringLiteral("paperStyle"), gCTGAttr->nPaperStyle},
                       {QStringLiteral("dotCount"), ctg.Count()},
                       {QStringLiteral("from"), a.nFrom},
                       {QStringLiteral("columns"), draw.DrawnWidth()},
                       {QStringLiteral("pixPerMinute"), probe::Number(draw.Geometry().fPixPerMin)}};
}
