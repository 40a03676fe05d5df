#pragma once
// The printers of the machine as the print surface sees them: the list of installed printers, the
// current one, its orientation and paper, and its document (pages drawn through a PrintTarget).
// The program uses the system's printers (QPrinterInfo, QPrinter); the probe a single printer that
// writes a PDF file; tests a fake list, since a ward PC has printers and a build machine has none.
#include <QPageSize>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <memory>

#include "Viewer/printing/PrintTarget.h"

class QPagedPaintDevice;
class QPrinter;

namespace prn {

class PrinterSystem {
public:
    virtual ~PrinterSystem() = default;
    // The installed printers in the system's order.
    [[nodiscard]] virtual QStringList Names() const = 0;
    // The current printer: the system default until MakeCurrent chose one; empty when none.
    [[nodiscard]] virtual QString CurrentName() const = 0;
    // Makes an installed printer the current one, no longer following the system default.
    virtual bool MakeCurrent(const QString& sName) = 0;
    // Orientation 1 portrait, 2 landscape, of the current printer.
    virtual void SetOrientation(int nDirection) = 0;
    // The current printer's paper for its orientation, in twips.
    [[nodiscard]] virtual QSizeF PaperTwips() const = 0;
    // The paper-size code of the current printer (9 A4, 1 Letter, ...).
    [[nodiscard]] virtual int PaperSizeCode() const = 0;
    // Colour (true) or monochrome printing on the current printer.
    virtual void SetColorMode(bool bColor) { (void)bColor; }

    // The page being drawn on the current printer, opened on first use; null when it cannot open.
    virtual PrintTarget* Target() = 0;
    virtual void NewPage() = 0;
    virtual void EndDoc() = 0;
    virtual void AbortDoc() = 0;
    // A document is open.
    [[nodiscard]] virtual bool Printing() const = 0;
};

// The printers the surface uses: the one registered, else the system's with the export printer
// "PDFCreator" after them (made on first use).
[[nodiscard]] PrinterSystem& Printers();
// Registers a printer list (tests, the probe); null goes back to the system's.
void SetPrinters(PrinterSystem* printers);

// Paper-size codes of the printer drivers for Qt's page sizes, and back.
[[nodiscard]] int PaperCodeOf(QPageSize::PageSizeId id);

// A printer that draws on a paged paint device: the page layout has margins of 5 mm on every side
// (the printable area the surface's offsets assume), the painter is opened with the document.
class PagedPrinter : public PrinterSystem {
public:
    void SetOrientation(int nDirection) override;
    [[nodiscard]] QSizeF PaperTwips() const override;
    [[nodiscard]] int PaperSizeCode() const override;
    PrintTarget* Target() override;
    void NewPage() override;
    void EndDoc() override;
    void AbortDoc() override;
    [[nodiscard]] bool Printing() const override { return m_painter != nullptr; }
    // Pages begun in the current or last document.
    [[nodiscard]] int Pages() const { return m_nPages; }

protected:
    PagedPrinter() = default;
    ~PagedPrinter() override;
    [[nodiscard]] virtual QPagedPaintDevice* Device() const = 0;
    // Before the painter opens (the file a PDF goes to); false when the document cannot begin.
    virtual bool BeforeBegin() { return true; }
    virtual void Abort() {}

private:
    std::unique_ptr<QPainter> m_painter;
    std::unique_ptr<PainterTarget> m_target;
    int m_nPages = 0;
};

// One printer of the given name writing the document into a PDF file, on paper of a given size.
class PdfPrinter final : public PagedPrinter {
public:
    PdfPrinter(QString sName, QString sFile, QPageSize::PageSizeId paper);
    ~PdfPrinter() override;
    [[nodiscard]] QStringList Names() const override { return {m_sName}; }
    [[nodiscard]] QString CurrentName() const override { return m_sName; }
    bool MakeCurrent(const QString& sName) override { return sName == m_sName; }

private:
    [[nodiscard]] QPagedPaintDevice* Device() const override;

    QString m_sName;
    std::unique_ptr<QPagedPaintDevice> m_writer;
};

// The system's printers through QPrinterInfo and one QPrinter. Without a GUI application (tools
// that run headless) the list is empty.
class SystemPrinters final : public PagedPrinter {
public:
    SystemPrinters();
    ~SystemPrinters() override;
    [[nodiscard]] QStringList Names() const override;
    [[nodiscard]] QString CurrentName() const override;
    bool MakeCurrent(const QString& sName) override;
    void SetColorMode(bool bColor) override;

private:
    [[nodiscard]] QPagedPaintDevice* Device() const override;
    void Abort() override;

    std::unique_ptr<QPrinter> m_printer;
    QString m_sChosen;
};

}  // namespace prn
