#pragma once
// The windows the main window's toolbar commands reach: the download dialog, the archive window,
// the setup dialogs, the system information, and the file, password, login and overview-board
// dialogs. A command does everything up to the call; a window that is not there yet (an empty
// opener) gives the empty result, so the command ends there. Tests set their own openers.
#include <QRect>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>

class QWidget;

namespace maincmd {

// What a setup dialog reports: confirmed, and 1 when the program must restart.
struct SetupResult {
    bool bOK = false;
    int32_t nToBeDone = 0;
};

// The main window's work area, where the bed views lie between the toolbar and the status strip, in
// screen coordinates; for any other frame its own rectangle. The download dialog, the archive window
// and the overview board are placed over it.
[[nodiscard]] QRect WorkArea(const QWidget* frame);

struct Openers {
    // The download dialog, modal over the frame: the trace files written while it was open.
    std::function<QStringList(QWidget* frame)> download;
    // The archive window, modal over the frame: the exam numbers chosen for review, as texts.
    std::function<QStringList(QWidget* frame)> archive;
    // The setup dialog and the full setup dialog.
    std::function<SetupResult(QWidget* frame)> setup;
    std::function<SetupResult(QWidget* frame)> oldSetup;
    // The system information window, centred on the frame.
    std::function<void(QWidget* frame)> info;
    // The open dialog for trace files (several at once) starting at sFile; true with the choice in
    // sFile (FileDialog's form).
    std::function<bool(QString& sFile, QWidget* frame)> openFiles;
    // The password question (texts 122 and 351, hidden echo): the entry, nothing when cancelled.
    std::function<std::optional<QString>(QWidget* frame)> password;
    // The login dialog without Cancel.
    std::function<void(QWidget* frame)> login;
    // The overview board over the frame, the bed nFocusDevNo preselected: the chosen bed, or -1.
    std::function<int32_t(int32_t nFocusDevNo, QWidget* frame)> chalkboard;
};

// The openers the commands use; the windows set theirs at start-up.
[[nodiscard]] Openers& MainOpeners();

}  // namespace maincmd
