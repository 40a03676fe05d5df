#pragma once
// The print dialog's three requests, forwarded to the document gRptKind names. Any other value
// (letter case counts) does nothing beyond the paper set-up.
#include <QString>
#include <QStringList>

class PrnDocument;

namespace mdlReport {

// The document of a kind; null for a kind that names none (or whose object does not exist).
[[nodiscard]] PrnDocument* Document(const QString& sKind);

// The document's orientation, then the surface's paper set-up.
void Report_InitPaper(const QString& sPageName);
// The surface's paper set-up, then the document's pages appended to cbo.
void Report_InitPageList(QStringList& cbo);
void Report_PrintMain(const QString& sPageName);

}  // namespace mdlReport
