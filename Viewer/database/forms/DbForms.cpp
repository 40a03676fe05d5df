/*
 * Gives the database windows one shared folder picker, screen centring and F1 handling, and lets
 * database code fill a tree widget through the ListSink interface.
 */
#include "Viewer/database/forms/DbForms.h"

#include <QKeyEvent>
#include <QTreeWidget>

#include "common/forms/FileDialogs.h"
#include "common/forms/FormHelpers.h"

namespace dbforms {

FolderPicker& BrowseFolder() {
    // Built on the first call and returned by reference, so assigning to the result replaces the
    // picker for later callers too.
    static FolderPicker picker = [](QString& sPath, QWidget* owner, bool bTestWrite) {
        mdlFunLib::BrowseFolder(sPath, owner, bTestWrite);
    };
    return picker;
}

void CentreOnScreen(QWidget* w) {
    using mdlFunLib::TwipsToPixels;
    w->move((TwipsToPixels(mdlFunLib::ScreenWidthTwips()) - w->width()) / 2,
            (TwipsToPixels(mdlFunLib::ScreenHeightTwips()) - w->height()) / 2);
}

bool HelpKey(const QKeyEvent* event) {
    if (event->key() != Qt::Key_F1) return false;
    mdlFunLib::ShowFormHelp();
    return true;
}

int TreeRows::Count() const {
    return m_lsv->topLevelItemCount();
}

void TreeRows::AddRow(const QStringList& cells, bool bAppend) {
    auto* item = new QTreeWidgetItem(cells);
    // Without bAppend each row goes in at the top, so rows added 1, 2, 3 read 3, 2, 1.
    if (bAppend)
        m_lsv->addTopLevelItem(item);
    else
        m_lsv->insertTopLevelItem(0, item);
}

}  // namespace dbforms
