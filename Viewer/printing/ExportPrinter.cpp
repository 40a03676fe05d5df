/*
 * Prints documents into a PDF job in the spool and offers that printer beside the given ones. The
 * job file is the device the PDF writer paints on, so the painting must have ended before the job
 * is committed or discarded. WithExportPrinter holds a single flag that decides which printer
 * receives the drawing and document calls.
 */
#include "Viewer/printing/ExportPrinter.h"

#include <stdexcept>

namespace prn {

namespace {

const QString kExportName = QString::fromLatin1(spool::kPrinterName);
// The print path's PDF resolution: the export keeps what printing draws.
constexpr int kResolution = 600;

}  // namespace

// The writer takes its device from m_job, so m_job must stay declared before m_writer; it is then
// also destroyed after it.
SpoolPrinter::SpoolPrinter() : m_writer(std::make_unique<QPdfWriter>(m_job.Device())) {
    m_writer->setResolution(kResolution);
    m_writer->setCreator(QStringLiteral("Calvora"));
    m_writer->setPageSize(QPageSize(QPageSize::A4));
    SetOrientation(1);
}

SpoolPrinter::~SpoolPrinter() {
    // A document still open here is dropped, not handed over. EndDoc would be wrong in a
    // destructor, as it can throw.
    AbortDoc();
}

QStringList SpoolPrinter::Names() const {
    return {kExportName};
}

QString SpoolPrinter::CurrentName() const {
    return kExportName;
}

bool SpoolPrinter::MakeCurrent(const QString& sName) {
    // There is only one printer, so nothing is switched; the result just tells whether the name
    // matches.
    return sName.compare(kExportName, Qt::CaseInsensitive) == 0;
}

bool SpoolPrinter::BeforeBegin() {
    return m_job.Begin();
}

void SpoolPrinter::Abort() {
    m_job.Discard();
}

void SpoolPrinter::AbortDoc() {
    // The painter ends into the file that is then thrown away.
    PagedPrinter::EndDoc();
    m_job.Discard();
}

void SpoolPrinter::EndDoc() {
    // Both values are taken while the document is still open, before the base class ends it.
    const bool bDoc = Printing();
    const int nPages = Pages();
    PagedPrinter::EndDoc();
    // Without a document nothing is committed, and m_sLastJob keeps the previous job.
    if (!bDoc) return;
    m_sLastJob = m_job.Commit(static_cast<quint32>(nPages));
    if (m_sLastJob.isEmpty())
        throw std::runtime_error("the export job could not be written to the spool folder");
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
    // A change in mid-document would send its remaining pages to another printer.
    if (Printing()) return false;
    // When a base printer already bears the name, the request goes to that printer instead.
    if (sName.compare(kExportName, Qt::CaseInsensitive) == 0 && !BaseHasExportName()) {
        m_bExport = true;
        return true;
    }
    // A refused name leaves the earlier choice in force, export printer included.
    if (!m_base.MakeCurrent(sName)) return false;
    m_bExport = false;
    return true;
}

}  // namespace prn
