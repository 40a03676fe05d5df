#pragma once
// Handing a document (the help page) to the desktop's default program for it. Tests install their
// own opener so that no browser starts.
#include <QString>
#include <functional>

namespace platform {

using DocumentOpener = std::function<bool(const QString& sPath)>;

// Opens the file with the desktop's default handler; false when that could not be started.
bool OpenDocument(const QString& sPath);
// Replaces the opener; an empty function goes back to the desktop's.
void SetDocumentOpener(DocumentOpener opener);

}  // namespace platform
