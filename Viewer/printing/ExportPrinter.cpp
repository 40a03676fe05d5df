#include "Viewer/printing/ExportPrinter.h"

#include <QPainter>

namespace prn {

namespace {

const QString kExportName = QString::fromLatin1(spool::kPrinterName);
constexpr double kMarginMm = 5.0;
constexpr double kMmPerInch = 25.4;

}  // namespace

SpoolPrinter::SpoolPrinter() = default;

SpoolPrinter::~SpoolPrinter() {
    AbortDoc();
}

QStringList SpoolPrinter::Names() const {
    return {kExportName};
}

QString SpoolPrinter::CurrentName() const {
    return kExportName;
}

bool SpoolPrinter::MakeCurrent(const QString& sName) {
    return sName.compare(kExportName, Qt::CaseInsensitive) == 0;
}

void SpoolPrinter::SetOrientation(int nDirection) {
    if (!Printing()) m_bLandscape = nDirection == 2;
}

QSizeF SpoolPrinter::PaperMm() const {
    return m_bLandscape ? QSizeF(297, 210) : QSizeF(210, 297);
}

QSizeF SpoolPrinter::PaperTwips() const {
    return PaperMm() * kTwipsPerMm;
}

PrintTarget* SpoolPrinter::Target() {
    if (m_target) return m_target.get();
    const QSizeF mm = PaperMm();
    const int w = qRound(mm.width() / kMmPerInch * spool::kDpi),
              h = qRound(mm.height() / kMmPerInch * spool::kDpi);
    m_page = QImage(w, h, QImage::Format_RGB32);
    if (m_page.isNull()) return nullptr;
    m_page.fill(Qt::white);
    const int dpm = qRound(spool::kDpi / kMmPerInch * 1000.0);
    m_page.setDotsPerMeterX(dpm);
    m_page.setDotsPerMeterY(dpm);
    m_painter = std::make_unique<QPainter>(&m_page);
    m_painter->setRenderHint(QPainter::Antialiasing);
    m_painter->setRenderHint(QPainter::TextAntialiasing);
    // The surface's offsets are from the printable area, 5 mm in, as on the other printers.
    const double margin = kMarginMm / kMmPerInch * spool::kDpi;
    m_painter->translate(margin, margin);
    m_target = std::make_unique<PainterTarget>(*m_painter);
    m_bDoc = true;
    return m_target.get();
}

void SpoolPrinter::ClosePage() {
    m_target.reset();
    if (m_painter) m_painter->end();
    m_painter.reset();
    const QSizeF mm = PaperMm();
    m_pages.push_back({m_page, mm.width(), mm.height()});
    m_page = QImage();
}

void SpoolPrinter::NewPage() {
    if (!m_target && !Target()) return;
    ClosePage();
    (void)Target();
}

void SpoolPrinter::EndDoc() {
    if (m_target) ClosePage();
    if (!m_pages.empty()) m_sLastJob = spool::WriteJob(m_pages);
    m_pages.clear();
    m_bDoc = false;
}

void SpoolPrinter::AbortDoc() {
    m_target.reset();
    if (m_painter) m_painter->end();
    m_painter.reset();
    m_pages.clear();
    m_bDoc = false;
}

bool SpoolPrinter::Printing() const {
    return m_bDoc;
}

WithExportPrinter::WithExportPrinter(PrinterSystem& base, PrinterSystem& exportPrinter)
    : m_base(base), m_export(exportPrinter) {}

bool WithExportPrinter::BaseHasExportName() const {
    return m_base.Names().contains(kExportName, Qt::CaseInsensitive);
}

QStringList WithExportPrinter::Names() const {
    QStringList names = m_base.Names();
    if (!names.contains(kExportName, Qt::CaseInsensitive)) names << kExportName;
    return names;
}

QString WithExportPrinter::CurrentName() const {
    return m_bExport ? kExportName : m_base.CurrentName();
}

bool WithExportPrinter::MakeCurrent(const QString& sName) {
    if (Printing()) return false;
    if (sName.compare(kExportName, Qt::CaseInsensitive) == 0 && !BaseHasExportName()) {
        m_bExport = true;
        return true;
    }
    if (!m_base.MakeCurrent(sName)) return false;
    m_bExport = false;
    return true;
}

}  // namespace prn
