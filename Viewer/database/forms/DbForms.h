#pragma once
// What the database's windows share: the folder picker they call (replaceable, so tests answer
// it), centring a dialog on the part of the screen dialogs use, the F1 key, and an exam list view
// as the database fills it.
#include <QString>
#include <functional>

#include "Viewer/database/ListSinks.h"

class QKeyEvent;
class QTreeWidget;
class QWidget;

namespace dbforms {

// The folder picker (mdlFunLib::BrowseFolder by default): sPath changes only when a folder was
// chosen and, with bTestWrite, can be written.
using FolderPicker = std::function<void(QString& sPath, QWidget* owner, bool bTestWrite)>;
[[nodiscard]] FolderPicker& BrowseFolder();

// Centres a window horizontally on GUIAttr/ScreenWidth and vertically on the screen's height.
void CentreOnScreen(QWidget* w);

// F1 opens the help: true when the key was F1 and was taken.
bool HelpKey(const QKeyEvent* event);

// The rows of a list view in report style, as the database adds them (the row text first).
class TreeRows final : public db::ListSink {
public:
    explicit TreeRows(QTreeWidget* lsv) : m_lsv(lsv) {}
    [[nodiscard]] int Count() const override;
    void AddRow(const QStringList& cells, bool bAppend) override;

private:
    QTreeWidget* m_lsv;
};

}  // namespace dbforms
