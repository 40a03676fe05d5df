// The printed CTG chart: one A4 page (two sections of 20 minutes, both heart rates and UA, grid and
// labels) into a PDF and into a 150-dpi image, and a 24-hour recording into one PDF at 1 and 2 cm
// a minute (36 and 72 pages). Each beside its floor: the same points drawn by the same painter as
// one polyline per trace and section, with no grid, text or marks.
#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <cmath>
#include <memory>

#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsCTGAttr.h"
#include "Viewer/printing/Globals.h"
#include "Viewer/printing/Printers.h"
#include "Viewer/printing/clsPrnAttr.h"
#include "Viewer/printing/clsPrnCTG.h"
#include "Viewer/printing/clsPrnRpt.h"
#include "Viewer/recording/clsCTG.h"
#include "Viewer/recording/clsEventList.h"
#include "bench/ChartBenchMain.h"
#include "common/vb/Date.h"

namespace {

constexpr int32_t kDay = 86400;
constexpr int kTraces = 3;  // FHR1, FHR2 and UA

// Where the PDFs are written, removed at the end.
QString OutDir() {
    static const QTemporaryDir dir;
    return dir.path();
}

// Heart rates wandering around 140 with decelerations, contractions every three minutes, and a
// lost signal of a few seconds every ten minutes.
void Record(clsCTG& ctg, int32_t nDots) {
    for (int32_t i = 0; i < nDots; ++i) {
        const double t = i / 60.0;
        const auto fhr = static_cast<uint8_t>(140 + 12 * std::sin(t * 1.7) + 6 * std::sin(i * 0.9));
        const auto ua = static_cast<uint8_t>(15 + 60 * std::pow(std::max(0.0, std::sin(t * 2.1)), 4));
        ctg.AddData(i % 600 < 5 ? 255 : fhr, static_cast<uint8_t>(fhr - 10), ua, 255, 255, 255);
    }
}

// The print globals on top of the chart settings, A4 portrait, black and white, 20 cm sections.
struct Printing {
    clsPrnAttr attr;
    clsGUIAttr paper;
    clsCTG ctg{kDay};
    clsEventList events;
    clsPrnCTG chart;

    explicit Printing(int32_t nDots, int32_t nCmPerMin) {
        gPrnAttr = &attr;
        gPrnGUIAttr = &paper;
        attr.nCTGWidthPerSect = 20;
        attr.nPrnColor = 0;
        gCTGAttr->nCmPerMin = nCmPerMin;
        gCTGAttr->nPaperStyle = 0;
        gCTGAttr->nShowUAArea = gCTGAttr->nShowGrid = gCTGAttr->nShowSafeFHR = -1;
        gCTGAttr->nShowFHR1 = gCTGAttr->nShowFHR2 = gCTGAttr->nShowUA = -1;
        gCTGAttr->nShowAFM = 0;
        events.AddData(clsEventList::kMarkRecordStart, vb::MakeDate(2026, 3, 14, 8, 0, 0), 0, QString());
        Record(ctg, nDots);
        chart.SetCTG(ctg, events);
    }
    ~Printing() {
        gPrnGUIAttr = nullptr;
        gPrnAttr = nullptr;
    }
    Printing(const Printing&) = delete;
    Printing& operator=(const Printing&) = delete;

    // Pages the chart on the surface's paper as the CTG report does (a 43-mm block of its own).
    int32_t Pages() {
        chart.Init(43);
        return (ctg.Count() + chart.nCTGCountPerPage - 1) / chart.nCTGCountPerPage;
    }
    void Page(int32_t p) {
        chart.nShowPtr = p * chart.nCTGCountPerPage;
        chart.PrintMain(static_cast<float>(gPrnRpt->nPrintLeft), static_cast<float>(gPrnRpt->nPrintTop));
    }
};

// Every page of the recording into one PDF through the print surface; the file's size is reported.
void ChartToPdf(benchmark::State& state, int32_t nDots, int32_t nCmPerMin) {
    Printing w(nDots, nCmPerMin);
    const QString sFile = OutDir() + QStringLiteral("/chart.pdf");
    int32_t nPages = 0;
    for (auto _ : state) {
        prn::PdfPrinter pdf(QStringLiteral("PDF"), sFile, QPageSize::A4);
        prn::SetPrinters(&pdf);
        {
            clsPrnRpt surface;
            gPrnRpt = &surface;
            nPages = w.Pages();
            for (int32_t p = 0; p < nPages; ++p) {
                if (p > 0) pdf.NewPage();
                surface.SetPrnCtrl(pdf.Target(), false);
                w.Page(p);
            }
            pdf.EndDoc();
            gPrnRpt = nullptr;
        }
        prn::SetPrinters(nullptr);
    }
    state.counters["pages"] = nPages;
    state.counters["kB"] = static_cast<double>(QFileInfo(sFile).size()) / 1024;
}

// The floor: the same dots as one polyline per trace and section, on the same pages.
void PolylinesToPdf(benchmark::State& state, int32_t nDots, int32_t nDotsPerPage, int32_t nDotsPerSect) {
    Printing w(nDots, 1);
    const QString sFile = OutDir() + QStringLiteral("/floor.pdf");
    std::vector<uint8_t> buf[kTraces];
    for (auto& b : buf) b.resize(static_cast<size_t>(nDotsPerSect));
    for (auto _ : state) {
        QPdfWriter pdf(sFile);
        pdf.setResolution(600);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        QPainter p(&pdf);
        p.setPen(QPen(Qt::black, 4));
        const double pxPerMm = 600 / 25.4;
        for (int32_t s = 0; s < nDots; s += nDotsPerSect) {
            if (s > 0 && s % nDotsPerPage == 0) pdf.newPage();
            const int32_t n = std::min(nDotsPerSect, nDots - s);
            std::vector<uint8_t> spare(static_cast<size_t>(n) * 3);
            w.ctg.GetBuf(buf[0].data(), buf[1].data(), buf[2].data(), spare.data(), spare.data() + n,
                         spare.data() + 2 * n, n, s);
            const double top = 10 + (s % nDotsPerPage) / nDotsPerSect * 97.5;
            for (const auto& b : buf) {
                QPolygonF line;
                line.reserve(n);
                for (int32_t i = 0; i < n; ++i)
                    line << QPointF((10 + i * 190.0 / nDotsPerSect) * pxPerMm,
                                    (top + 50 - b[i] * 0.3) * pxPerMm);
                p.drawPolyline(line);
            }
        }
    }
    state.counters["kB"] = static_cast<double>(QFileInfo(sFile).size()) / 1024;
}

void BM_PrintCTG_A4PagePdf(benchmark::State& state) {
    ChartToPdf(state, 2400, 1);
}
BENCHMARK(BM_PrintCTG_A4PagePdf)->Unit(benchmark::kMillisecond);

void BM_Floor_A4PagePolylinesPdf(benchmark::State& state) {
    PolylinesToPdf(state, 2400, 2400, 1200);
}
BENCHMARK(BM_Floor_A4PagePolylinesPdf)->Unit(benchmark::kMillisecond);

// One page into an image of 150 dpi, as a raster printer driver or a page picture gets it.
void BM_PrintCTG_A4PageImage(benchmark::State& state) {
    Printing w(2400, 1);
    QImage img(1240, 1754, QImage::Format_RGB32);
    img.setDotsPerMeterX(5906);
    img.setDotsPerMeterY(5906);
    prn::PdfPrinter none(QStringLiteral("PDF"), OutDir() + QStringLiteral("/unused.pdf"), QPageSize::A4);
    prn::SetPrinters(&none);
    for (auto _ : state) {
        img.fill(Qt::white);
        QPainter painter(&img);
        prn::PainterTarget target(painter);
        clsPrnRpt surface;
        gPrnRpt = &surface;
        surface.SetPrnCtrl(&target, false);
        w.Pages();
        w.Page(0);
        gPrnRpt = nullptr;
    }
    prn::SetPrinters(nullptr);
}
BENCHMARK(BM_PrintCTG_A4PageImage)->Unit(benchmark::kMillisecond);

void BM_Floor_A4PagePolylinesImage(benchmark::State& state) {
    Printing w(2400, 1);
    QImage img(1240, 1754, QImage::Format_RGB32);
    std::vector<uint8_t> buf[kTraces];
    std::vector<uint8_t> spare(3600);
    for (auto& b : buf) b.resize(1200);
    for (auto _ : state) {
        img.fill(Qt::white);
        QPainter p(&img);
        p.setPen(QPen(Qt::black, 1));
        const double pxPerMm = 150 / 25.4;
        for (int32_t s = 0; s < 2400; s += 1200) {
            w.ctg.GetBuf(buf[0].data(), buf[1].data(), buf[2].data(), spare.data(), spare.data() + 1200,
                         spare.data() + 2400, 1200, s);
            const double top = 10 + s / 1200 * 97.5;
            for (const auto& b : buf) {
                QPolygonF line;
                line.reserve(1200);
                for (int32_t i = 0; i < 1200; ++i)
                    line << QPointF((10 + i * 190.0 / 1200) * pxPerMm, (top + 50 - b[i] * 0.3) * pxPerMm);
                p.drawPolyline(line);
            }
        }
    }
}
BENCHMARK(BM_Floor_A4PagePolylinesImage)->Unit(benchmark::kMillisecond);

// A day's recording: 36 pages at 1 cm a minute, 72 at 2.
void BM_PrintCTG_24HoursPdf(benchmark::State& state) {
    ChartToPdf(state, kDay, static_cast<int32_t>(state.range(0)));
}
BENCHMARK(BM_PrintCTG_24HoursPdf)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_Floor_24HoursPolylinesPdf(benchmark::State& state) {
    const auto nPerSect = static_cast<int32_t>(1200 / state.range(0));
    PolylinesToPdf(state, kDay, 2 * nPerSect, nPerSect);
}
BENCHMARK(BM_Floor_24HoursPolylinesPdf)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
    return ChartBenchMain(argc, argv);
}
