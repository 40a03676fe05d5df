/*
 * Holds the hooks that the setup dialogs borrow from the program, and the steps built on them:
 * stopping database work, saving and rebuilding, switching to demo mode, choosing an archive
 * folder and laying out the frame. RebuildNow runs through SaveAndRebuild, which starts with
 * StopForDatabase, so the hooks fire in one fixed order. An empty hook is skipped and the steps
 * after it still run.
 */
#include "Viewer/setup/forms/SetupHost.h"

#include <QFrame>
#include <QPushButton>
#include <QTabBar>

#include "Viewer/database/clsDB.h"
#include "Viewer/database/forms/DbForms.h"
#include "common/Globals.h"
#include "common/clsAppEx.h"
#include "common/forms/FormHelpers.h"

namespace setupdlg {

namespace {

constexpr int kButtonWidth = 1335;
constexpr int kButtonHeight = 375;

}  // namespace

Host& SetupHost() {
    // Built on the first call and handed out by reference, so an entry filled in through one call
    // is there for later callers.
    static Host host;
    return host;
}

void StopForDatabase(const Host& host) {
    if (host.TaskOver) host.TaskOver();
    if (host.ClosePool) host.ClosePool();
}

void SaveAndRebuild(const Host& host, const std::function<void()>& runRebuild) {
    StopForDatabase(host);
    if (host.SaveAllAttr) host.SaveAllAttr();
    if (runRebuild) runRebuild();
}

bool RebuildNow(const Host& host, const QString& sFolderShown, const std::function<void()>& runRebuild) {
    // A missing or non-local database ends the command before any hook runs. The folder is set
    // ahead of SaveAndRebuild, so the save and the rebuild both come after it.
    if (gDB == nullptr || !gDB->IsLocalDB(gDB->nDBType)) return false;
    (void)gDB->SetDBPath(sFolderShown.trimmed());
    SaveAndRebuild(host, runRebuild);
    return true;
}

void DemoOnce(const std::function<void()>& startDemo) {
    if (gAppEx == nullptr || gAppEx->nRunMode == 1) return;
    // Set before startDemo runs, so a second press during the start already returns above.
    gAppEx->nRunMode = 1;
    if (startDemo) startDemo();
}

std::optional<QString> PickArchiveFolder(const QString& sShown, QWidget* parent) {
    QString sPath = sShown.trimmed();
    const QString sBefore = sPath;
    if (const auto& pick = dbforms::BrowseFolder()) pick(sPath, parent, true);
    // Compared with the trimmed text, so blanks around the shown folder are no choice, nor is
    // picking the same folder again. The loop below leaves at least one character: "/data/"
    // becomes "/data", while "/" stays.
    if (sPath == sBefore) return std::nullopt;
    while (sPath.size() > 1 && sPath.endsWith(u'/')) sPath.chop(1);
    return sPath;
}

void LayoutFrame(QWidget* form, QTabBar* tabs, QFrame* tabBox, const QList<QFrame*>& pages,
                 const QList<QPushButton*>& buttonsFromRight) {
    using mdlFunLib::PixelsToTwips;
    using mdlFunLib::TwipsRect;
    if (form->isMinimized()) return;
    const int nWidth = PixelsToTwips(form->width());
    const int nHeight = PixelsToTwips(form->height());
    const QRect strip = TwipsRect(120, 120, nWidth - 240, nHeight - 600);
    tabBox->setGeometry(strip.adjusted(0, tabs->sizeHint().height() - 1, 0, 0));
    tabs->setGeometry(strip.left(), strip.top(), strip.width(), tabs->sizeHint().height());
    const QRect page = TwipsRect(240, 480, nWidth - 480, nHeight - 1080);
    for (QFrame* f : pages) f->setGeometry(page);
    // QRect's bottom() and right() name the last pixel inside, hence the + 1. In twips, before
    // rounding, the page ends at nHeight - 600, so the buttons start at nHeight - 420, and the
    // first one's left edge is nWidth - 1455.
    const int nTop = PixelsToTwips(page.bottom() + 1) + 180;
    int nLeft = PixelsToTwips(strip.right() + 1) - kButtonWidth;
    for (QPushButton* b : buttonsFromRight) {
        b->setGeometry(TwipsRect(nLeft, nTop, kButtonWidth, kButtonHeight));
        nLeft -= 120 + kButtonWidth;
    }
}

}  // namespace setupdlg
