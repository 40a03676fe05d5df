#pragma once
// The export printer "PDFCreator" beside the machine's printers. Printing to it draws each page
// into a picture of the spool's resolution and hands the whole job to the spool when the document
// ends, where Tessaro picks it up. The program's printer list is the system's with it added.
#include <QImage>
#include <memory>
#include <vector>

#include "Viewer/printing/Printers.h"
#include "common/PrintSpool.h"

namespace prn {

// The export printer alone: A4, margins of 5 mm as every printer here, pages to the spool.
class SpoolPrinter final : public PrinterSystem {
public:
    SpoolPrinter();
    ~SpoolPrinter() override;
    [[nodiscard]] QStringList Names() const override;
    [[nodiscard]] QString CurrentName() const override;
    bool MakeCurrent(const QString& sName) override;
    void SetOrientation(int nDirection) override;
    [[nodiscard]] QSizeF PaperTwips() const override;
    [[nodiscard]] int PaperSizeCode() const override { return 9; }
    PrintTarget* Target() override;
    void NewPage() override;
    void EndDoc() override;
    void AbortDoc() override;
    [[nodiscard]] bool Printing() const override;
    // The file of the last job handed to the spool; empty when that failed.
    [[nodiscard]] QString LastJob() const { return m_sLastJob; }

private:
    void ClosePage();
    [[nodiscard]] QSizeF PaperMm() const;

    bool m_bLandscape = false;
    QImage m_page;
    std::unique_ptr<QPainter> m_painter;
    std::unique_ptr<PainterTarget> m_target;
    std::vector<spool::Page> m_pages;
    bool m_bDoc = false;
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
