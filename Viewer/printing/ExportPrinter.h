#pragma once
// The export printer "PDFCreator" beside the machine's printers. Printing to it writes the document
// as drawn (lines and text) into a PDF in the spool, page by page as the pages end, and hands the
// job over when the document ends; Tessaro picks it up there. The program's printer list is the
// system's with it added.
#include <QPdfWriter>
#include <memory>

#include "Viewer/printing/Printers.h"
#include "common/PrintSpool.h"

namespace prn {

// The export printer alone: A4, margins of 5 mm as every printer here, pages to the spool.
class SpoolPrinter final : public PagedPrinter {
public:
    SpoolPrinter();
    ~SpoolPrinter() override;
    [[nodiscard]] QStringList Names() const override;
    [[nodiscard]] QString CurrentName() const override;
    bool MakeCurrent(const QString& sName) override;
    // Hands the job to the spool; throws std::runtime_error when it could not be written there, so
    // that the print ends as a failure instead of an export waiting for a job that never comes.
    void EndDoc() override;
    // Ends the page being drawn and throws the job away.
    void AbortDoc() override;
    // The file of the last job handed to the spool; empty when that failed.
    [[nodiscard]] QString LastJob() const { return m_sLastJob; }

private:
    [[nodiscard]] QPagedPaintDevice* Device() const override { return m_writer.get(); }
    bool BeforeBegin() override;
    void Abort() override;

    spool::JobFile m_job;
    std::unique_ptr<QPdfWriter> m_writer;
    QString m_sLastJob;
};

// A printer list with the export printer after the given printers (unless one of them already
// bears its name). The chosen printer receives everything.
class WithExportPrinter final : public PrinterSystem {
public:
    WithExportPrinter(PrinterSystem& base, PrinterSystem& exportPrinter);
    [[nodiscard]] QStringList Names() const override;
    [[nodiscard]] QString CurrentName() const override;
    bool MakeCurrent(const QString& sName) override;
    void SetOrientation(int nDirection) override { Active().SetOrientation(nDirection); }
    [[nodiscard]] QSizeF PaperTwips() const override { return Active().PaperTwips(); }
    [[nodiscard]] int PaperSizeCode() const override { return Active().PaperSizeCode(); }
    void SetColorMode(bool bColor) override { Active().SetColorMode(bColor); }
    PrintTarget* Target() override { return Active().Target(); }
    void NewPage() override { Active().NewPage(); }
    void EndDoc() override { Active().EndDoc(); }
    void AbortDoc() override { Active().AbortDoc(); }
    [[nodiscard]] bool Printing() const override { return Active().Printing(); }

private:
    [[nodiscard]] PrinterSystem& Active() const { return m_bExport ? m_export : m_base; }
    [[nodiscard]] bool BaseHasExportName() const;

    PrinterSystem& m_base;
    PrinterSystem& m_export;
    bool m_bExport = false;
};

}  // namespace prn
