/*
 * Implements the printer list the print surface asks for and the life of a document on a paged
 * device. A document opens when Target() is first called, gains pages through NewPage(), and
 * closes through EndDoc() or AbortDoc(). The open painter itself marks that state, and
 * orientation, colour and printer choice stay fixed while it exists. The PDF and system printers
 * mainly supply the paint device; the paged base does the rest.
 */
#include "Viewer/printing/Printers.h"

#include <QGuiApplication>
#include <QPageLayout>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

#include "Viewer/printing/ExportPrinter.h"

namespace prn {

namespace {

PrinterSystem*& Registered() {
    static PrinterSystem* p = nullptr;
    return p;
}

constexpr double kMarginMm = 5.0;

}  // namespace

PrinterSystem& Printers() {
    if (Registered() != nullptr) return *Registered();
    // The export printer stands beside the system's printers.
    static SystemPrinters system;
    static SpoolPrinter exportPrinter;
    static WithExportPrinter all(system, exportPrinter);
    return all;
}

// The pointer is not owned: the caller keeps the object alive until another or null is registered.
// Printers() looks at it on every call.
void SetPrinters(PrinterSystem* printers) {
    Registered() = printers;
}

// Page sizes outside the table give 0, the same value PaperSizeCode() gives without a device.
int PaperCodeOf(QPageSize::PageSizeId id) {
    switch (id) {
        case QPageSize::Letter:
            return 1;
        case QPageSize::Legal:
            return 5;
        case QPageSize::Executive:
            return 7;
        case QPageSize::A3:
            return 8;
        case QPageSize::A4:
            return 9;
        case QPageSize::A5:
            return 11;
        case QPageSize::B4:
            return 12;
        case QPageSize::B5:
            return 13;
        default:
            return 0;
    }
}

// --- paged printer ---

PagedPrinter::~PagedPrinter() = default;

void PagedPrinter::SetOrientation(int nDirection) {
    QPagedPaintDevice* d = Device();
    if (d == nullptr || Printing()) return;
    QPageLayout layout = d->pageLayout();
    layout.setUnits(QPageLayout::Millimeter);
    layout.setOrientation(nDirection == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
    // QPageLayout refuses margins below its minimum, so the minimum is cleared before the 5 mm are
    // set.
    layout.setMinimumMargins(QMarginsF());
    layout.setMargins(QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm));
    d->setPageLayout(layout);
}

QSizeF PagedPrinter::PaperTwips() const {
    const QPagedPaintDevice* d = Device();
    if (d == nullptr) return {};
    const QRectF r = d->pageLayout().fullRect(QPageLayout::Point);
    // A point is 20 twips: A4 portrait, 595 x 842 points, gives 11900 x 16840, and landscape gives
    // the two swapped.
    return {r.width() * 20.0, r.height() * 20.0};
}

int PagedPrinter::PaperSizeCode() const {
    const QPagedPaintDevice* d = Device();
    return d == nullptr ? 0 : PaperCodeOf(d->pageLayout().pageSize().id());
}

PrintTarget* PagedPrinter::Target() {
    if (m_painter) return m_target.get();
    QPagedPaintDevice* d = Device();
    if (d == nullptr) return nullptr;
    if (!BeforeBegin()) return nullptr;
    auto painter = std::make_unique<QPainter>();
    if (!painter->begin(d)) {
        Abort();
        return nullptr;
    }
    // Stored only once begin() has succeeded, so after a failed start Printing() stays false and
    // the next Target() call tries again.
    m_painter = std::move(painter);
    m_target = std::make_unique<PainterTarget>(*m_painter);
    m_nPages = 1;
    return m_target.get();
}

void PagedPrinter::NewPage() {
    if (!m_painter) return;
    Device()->newPage();
    ++m_nPages;
}

void PagedPrinter::EndDoc() {
    // The target holds a reference to the painter, so it goes first. Without an open document the
    // whole method does nothing.
    m_target.reset();
    if (m_painter) m_painter->end();
    m_painter.reset();
}

void PagedPrinter::AbortDoc() {
    // Abort must come before EndDoc(), whose end() would otherwise finish the document normally.
    if (m_painter) Abort();
    EndDoc();
}

// --- PDF ---

PdfPrinter::PdfPrinter(QString sName, QString sFile, QPageSize::PageSizeId paper)
    : m_sName(std::move(sName)) {
    auto writer = std::make_unique<QPdfWriter>(sFile);
    writer->setResolution(600);
    writer->setCreator(QStringLiteral("Calvora"));
    writer->setPageSize(QPageSize(paper));
    m_writer = std::move(writer);
    SetOrientation(1);
}

PdfPrinter::~PdfPrinter() {
    // Derived members are destroyed before the base's painter, so the painter has to be closed
    // here while the writer still exists.
    EndDoc();
}

QPagedPaintDevice* PdfPrinter::Device() const {
    return m_writer.get();
}

// --- the system's printers ---

namespace {

bool HasGui() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

}  // namespace

SystemPrinters::SystemPrinters() = default;

SystemPrinters::~SystemPrinters() {
    EndDoc();
}

QStringList SystemPrinters::Names() const {
    return HasGui() ? QPrinterInfo::availablePrinterNames() : QStringList();
}

QString SystemPrinters::CurrentName() const {
    if (!m_sChosen.isEmpty()) return m_sChosen;
    return HasGui() ? QPrinterInfo::defaultPrinterName() : QString();
}

bool SystemPrinters::MakeCurrent(const QString& sName) {
    if (!HasGui() || Printing()) return false;
    const QPrinterInfo info = QPrinterInfo::printerInfo(sName);
    if (info.isNull()) return false;
    // The one QPrinter is made here and renamed on later choices. Until then Device() is null, so
    // PaperTwips() is empty and Target() returns null, even when CurrentName() names the system
    // default.
    if (!m_printer) m_printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    m_printer->setPrinterName(sName);
    m_sChosen = sName;
    SetOrientation(1);
    return true;
}

void SystemPrinters::SetColorMode(bool bColor) {
    if (m_printer && !Printing()) m_printer->setColorMode(bColor ? QPrinter::Color : QPrinter::GrayScale);
}

QPagedPaintDevice* SystemPrinters::Device() const {
    return m_printer.get();
}

void SystemPrinters::Abort() {
    if (m_printer) m_printer->abort();
}

}  // namespace prn
