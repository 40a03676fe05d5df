/*
 * Passes a local file path to the installed opener, or, when none is set, to the desktop as a file
 * URL.
 */
#include "common/platform/Desktop.h"

#include <QDesktopServices>
#include <QUrl>

namespace platform {

namespace {
DocumentOpener g_opener;
}  // namespace

bool OpenDocument(const QString& sPath) {
    if (g_opener) return g_opener(sPath);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(sPath));
}

void SetDocumentOpener(DocumentOpener opener) {
    g_opener = std::move(opener);
}

}  // namespace platform
