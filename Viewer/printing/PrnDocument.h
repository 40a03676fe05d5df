#pragma once
// The shape every printable document shares: the paper's orientation, the page list and one page
// drawn on the print surface's current target.
#include <QString>
#include <QStringList>

class PrnDocument {
public:
    virtual ~PrnDocument() = default;
    // Sets gPrnRpt->nDirection for the document.
    virtual void InitPaper() = 0;
    // Works out the pages, sets gPrnRpt->TotalPages (at least 1) and appends "1", "2", ... to cbo.
    virtual void InitPageList(QStringList& cbo) = 0;
    // Draws page gPrnRpt->CurrentPage.
    virtual void PrintMain(const QString& sPageName) = 0;
};
