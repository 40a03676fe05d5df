#pragma once
// What both setup dialogs need of the program above them.
#include <QList>
#include <QString>
#include <functional>
#include <optional>

class QFrame;
class QPushButton;
class QTabBar;
class QWidget;

namespace setupdlg {

// What the dialog needs of the program above it: saving every settings object (or putting them
// back to their factory values), stopping the main window's once-a-second work and closing the
// gateway (before a rebuild). An empty entry does nothing.
struct Host {
    std::function<void()> SaveAllAttr;
    std::function<void()> DefaultAllAttr;
    std::function<void()> TaskOver;
    std::function<void()> ClosePool;
};
// What every dialog starts with: the program fills in what it has at start-up (saving the settings);
// the opener adds what the main window does.
[[nodiscard]] Host& SetupHost();

// Before the database is rebuilt or converted: the main window's second stops and the gateway
// closes, so nothing writes to the database meanwhile.
void StopForDatabase(const Host& host);
// StopForDatabase, every setting saved, then the rebuild window (modal).
void SaveAndRebuild(const Host& host, const std::function<void()>& runRebuild);
// The rebuild command: nothing (false) unless the stored kind's database is on this computer;
// else the archive folder from the text shown, then SaveAndRebuild.
bool RebuildNow(const Host& host, const QString& sFolderShown, const std::function<void()>& runRebuild);
// The demo command: the first press switches to demo mode (run mode 1) and calls startDemo; later
// presses do nothing.
void DemoOnce(const std::function<void()>& startDemo);
// The folder picker (with the write test) from the folder shown: the chosen folder without a
// trailing "/", or nothing when none was chosen.
[[nodiscard]] std::optional<QString> PickArchiveFolder(const QString& sShown, QWidget* parent);

// The frame both dialogs lay out (lengths in twips): the tab strip 120 from the edges and 600 above
// the bottom, the pages inset in it, the buttons right-aligned 60 below it, the first rightmost.
void LayoutFrame(QWidget* form, QTabBar* tabs, QFrame* tabBox, const QList<QFrame*>& pages,
                 const QList<QPushButton*>& buttonsFromRight);

}  // namespace setupdlg
