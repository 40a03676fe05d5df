// The main window's toolbar: its buttons, their enabled flags, the dispatch of a click and the
// commands behind it. The windows the commands reach beyond the main window go through
// maincmd::MainOpeners().
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QToolBar>
#include <QToolButton>

#include "Viewer/bed/Globals.h"
#include "Viewer/bed/clsDevice.h"
#include "Viewer/bed/cltDevice.h"
#include "Viewer/database/PasswordHash.h"
#include "Viewer/database/forms/DbForms.h"
#include "Viewer/database/forms/frmArchive.h"
#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsAppAttr.h"
#include "Viewer/framework/forms/frmInputBox.h"
#include "Viewer/framework/mdlApp.h"
#include "Viewer/link/forms/frmDownload.h"
#include "Viewer/mainwindow/ToolBar.h"
#include "Viewer/mainwindow/frmChalkboard.h"
#include "Viewer/mainwindow/frmMDI.h"
#include "Viewer/setup/cltUser.h"
#include "Viewer/setup/forms/frmCalvoraSetup.h"
#include "Viewer/setup/forms/frmInfo.h"
#include "Viewer/setup/forms/frmLogin.h"
#include "Viewer/setup/forms/frmSetup.h"
#include "common/Globals.h"
#include "common/clsAppEx.h"
#include "common/forms/FileDialogs.h"
#include "common/forms/FormHelpers.h"
#include "common/funlib/Files.h"
#include "common/funlib/Settings.h"
#include "common/funlib/Tick.h"
#include "common/funlib/Values.h"
#include "common/mdlDefine.h"
#include "common/platform/Paths.h"

namespace {

// Application name for the saved folder of CMD_OpenFile. Its read and its write must name the same
// application, section and key, or the folder is not found again.
const QString kApp = QStringLiteral("Calvora");
constexpr int32_t kStartDelayMs = 3000;

// Without a user list the answer is no, so the commands guarded by it do nothing. A yes also
// proves that gUserList is not null, which CMD_Setup relies on.
bool UserOver1() {
    return gUserList != nullptr && gUserList->Over(1);
}

// The openers call this before they show the dialog. Without a frame the dialog keeps the place it
// has.
void OverWorkArea(QWidget* dlg, const QWidget* frame) {
    if (frame != nullptr) dlg->setGeometry(maincmd::WorkArea(frame));
}

// A setup dialog's real ports with the main window's part: a rebuild stops its second and the
// gateway first, and the demo switch also shows the demo note.
template <class Dialog>
typename Dialog::Ports SetupPorts(QWidget* frame) {
    // Starts from the dialog's own ports and replaces only some of them, so a frame that is not a
    // frmMDI keeps the dialog's own TaskOver and startDemo. Both setup dialogs must offer the same
    // port names for this template to compile.
    typename Dialog::Ports ports = Dialog::RealPorts();
    if (auto* mdi = dynamic_cast<frmMDI*>(frame)) {
        // The ports hold a plain pointer to the window, so they must not outlive it. The openers
        // keep to this by making the dialog a local that is gone when they return.
        ports.host.TaskOver = [mdi] { mdi->TaskOver(); };
        ports.startDemo = [mdi] {
            mdi->Form_SetDemoInfo();
            if (gDeviceList != nullptr) gDeviceList->SetDemo();
        };
    }
    // Set for any frame, since closing the pool does not go through the window.
    ports.host.ClosePool = [] { mdlApp::ClosePool(); };
    return ports;
}

}  // namespace

namespace maincmd {

// The free area is mapped to screen coordinates because setGeometry of a top-level dialog expects
// them. Another kind of frame gives its whole geometry, and no frame gives an empty rectangle.
QRect WorkArea(const QWidget* frame) {
    if (const auto* mdi = dynamic_cast<const frmMDI*>(frame))
        return {mdi->mdiArea->mapToGlobal(QPoint(0, 0)), mdi->mdiArea->size()};
    return frame != nullptr ? frame->geometry() : QRect();
}

// The table is built on the first call and handed out as a changeable reference, so a replaced
// entry holds for all later commands. An entry may be empty: the commands here test it before the
// call. Each dialog lives only inside its opener, which copies the result out before the dialog is
// destroyed.
Openers& MainOpeners() {
    static Openers openers = [] {
        Openers o;
        // sFile goes both ways: it brings the folder with the pattern and takes back the choice,
        // which may be several names in one text. False makes CMD_OpenFile stop.
        o.openFiles = [](QString& sFile, QWidget* frame) {
            return mdlFunLib::FileDialog(sFile, QStringLiteral("trc"), false, frame, true);
        };
        // No value means the box was cancelled, which keeps that case apart from an empty text
        // that was confirmed.
        o.password = [](QWidget* frame) -> std::optional<QString> {
            frmInputBox box(frame);
            box.InputString(LangStr(122), LangStr(351), LangStr(351), QString(), 8, true, false, true);
            if (!box.bOK) return std::nullopt;
            return box.vInput.toString();
        };
        o.login = [](QWidget* frame) {
            frmLogin dlg(frame);
            dlg.Form_ShowEx(false);
        };
        o.download = [](QWidget* frame) {
            frmDownload dlg(frame);
            OverWorkArea(&dlg, frame);
            dlg.ShowEx();
            return dlg.GetDownFiles();
        };
        o.archive = [](QWidget* frame) {
            // Declared before the dialog, so it is destroyed after the dialog that was handed it.
            QStringList chosen;
            frmArchive dlg(frame);
            OverWorkArea(&dlg, frame);
            dlg.Form_ShowEx(chosen);
            return chosen;
        };
        o.setup = [](QWidget* frame) {
            frmCalvoraSetup dlg(frame, SetupPorts<frmCalvoraSetup>(frame));
            dlg.Form_ShowEx();
            // RunSetup reads both fields: bOK lays the views out again, and nToBeDone equal to 1
            // restarts the program.
            return SetupResult{dlg.bOK, dlg.nToBeDone};
        };
        o.oldSetup = [](QWidget* frame) {
            frmSetup dlg(frame, SetupPorts<frmSetup>(frame));
            auto* mdi = dynamic_cast<frmMDI*>(frame);
            if (mdi != nullptr) {
                // Over the main window's free area.
                float fLeft = 0, fTop = 0, fWidth = 0, fHeight = 0;
                mdi->GetBackWin(fLeft, fTop, fWidth, fHeight);
                // GetBackWin answers in twips while Qt places windows in pixels, hence the
                // conversion before the centre is taken.
                const QRect back = mdlFunLib::TwipsRect(static_cast<int>(fLeft), static_cast<int>(fTop),
                                                        static_cast<int>(fWidth), static_cast<int>(fHeight));
                // The top left corner is the centre less half the dialog's size. For an area of
                // 1000 by 700 at 0,0 the centre is 499,349, so a dialog of 600 by 400 goes to
                // 199,149.
                dlg.move(back.center() - QPoint(dlg.width() / 2, dlg.height() / 2));
            } else {
                dbforms::CentreOnScreen(&dlg);
            }
            dlg.Form_ShowEx();
            return SetupResult{dlg.bOK, dlg.nToBeDone};
        };
        o.info = [](QWidget* frame) { info::ShowInfo(frame); };
        o.chalkboard = [](int32_t nFocusDevNo, QWidget* frame) {
            frmChalkboard board(frame);
            OverWorkArea(&board, frame);
            board.Form_ShowEx(nFocusDevNo);
            // CMD_Chalkboard takes -1 as no bed chosen.
            return board.nSelectedDevNo;
        };
        return o;
    }();
    return openers;
}

}  // namespace maincmd

// Meant to run once, since each run adds the whole set of buttons to tbrMain again. The key
// becomes the action's object name, by which ToolButton and ToolBar_Refresh find it later.
void frmMDI::ToolBar_Init() {
    // 1. Disabled until the end of the start-up.
    tbrMain->setEnabled(false);
    tbrMain->setIconSize(QSize(16, 16));
    tbrMain->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Without gAppAttr the defaults of ShowSettings decide which buttons are shown.
    toolbar::ShowSettings shown;
    if (gAppAttr != nullptr) {
        shown.nAutoStart = gAppAttr->nAutoStart;
        shown.nClassifiedUser = gAppAttr->nClassifiedUser;
    }
    shown.nDEBUG = gAppEx != nullptr ? gAppEx->nDEBUG : 0;
    // 2., 3. The buttons in order, each with its key, caption and picture; 4. their visibility.
    for (const toolbar::ButtonDef& b : toolbar::Buttons()) {
        const QString sKey = QString::fromLatin1(b.sKey);
        // A separator is an action as well and gets a key and a visibility like a button, but no
        // picture and no click handler.
        QAction* a = b.Separator() ? tbrMain->addSeparator() : tbrMain->addAction(b.Caption());
        a->setObjectName(sKey);
        if (!b.Separator()) {
            a->setIcon(toolbar::Picture(QString::fromLatin1(b.sPicture)));
            a->setToolTip(QString());
            // The key is captured by value because the loop's copy ends with each turn. A click
            // goes through tbrMain_ButtonClick, so it meets the same tests as a direct call.
            connect(a, &QAction::triggered, this, [this, sKey] { tbrMain_ButtonClick(sKey); });
        }
        a->setVisible(toolbar::IsShown(b, shown));
    }
}

// Hidden and disabled buttons are found too. The caller has to test those states itself, as
// tbrMain_ButtonClick does.
QAction* frmMDI::ToolButton(const QString& sKey) const {
    for (QAction* a : tbrMain->actions())
        if (a->objectName() == sKey) return a;
    return nullptr;
}

void frmMDI::ToolBar_Refresh() {
    // A new state each time: with no active view, or a view without a bed, only the user's right
    // is filled in and the view flags keep their defaults.
    toolbar::ViewState v;
    v.bOver1 = UserOver1();
    if (const frmView* view = ActiveView(); view != nullptr && view->Device != nullptr) {
        v.bActiveView = true;
        v.bWritable = view->Device->Writable();
        v.bArchiveEn = view->Device->ArchiveEn();
        v.bLive = view->Device->nDataType == clsDevice::kLive;
    }
    // Where toolbar::Enabled gives no value, the button keeps the flag it has.
    for (QAction* a : tbrMain->actions())
        if (const auto bEnabled = toolbar::Enabled(a->objectName(), v)) a->setEnabled(*bEnabled);
}

void frmMDI::tbrMain_ButtonClick(const QString& sKey) {
    const QAction* a = ToolButton(sKey);
    // The toolbar is tested on its own because disabling it leaves the enabled flags of its
    // actions as they were. Until the start-up enables it, a direct call would otherwise get
    // through.
    if (a == nullptr || !a->isVisible() || !a->isEnabled() || !tbrMain->isEnabled()) return;
    const auto is = [&sKey](const char* k) { return sKey == QLatin1String(k); };
    if (is("Start")) {
        CMD_Start();
    } else if (is("Download")) {
        CMD_Download();
    } else if (is("OpenFile")) {
        CMD_OpenFile();
    } else if (is("Arrange")) {
        CMD_Arrange();
    } else if (is("MainScreen")) {
        CMD_MainScreen();
    } else if (is("ViewBed")) {
        // The 2 asks for the full view, the highest of the enlargement steps.
        CMD_ViewBed(2);
    } else if (is("Chalkboard")) {
        CMD_Chalkboard();
    } else if (is("PatientInfo")) {
        CMD_PatientInfo();
    } else if (is("MoveBed")) {
        CMD_MoveBed();
    } else if (is("Diagnose")) {
        CMD_Diagnose();
    } else if (is("Partogram")) {
        CMD_Partogram();
    } else if (is("Print")) {
        CMD_Print();
    } else if (is("Archive")) {
        CMD_SaveAll();
    } else if (is("Archives")) {
        CMD_Archives();
    } else if (is("Setup")) {
        CMD_Setup();
    } else if (is("Help")) {
        // F1 to the window with the focus: a bed view opens the help, the frame itself does nothing.
        if (QWidget* focus = QApplication::focusWidget()) {
            // sendEvent delivers at once and does not take ownership, so both events can live on
            // the stack. Posting them instead would need events made with new.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_F1, Qt::NoModifier);
            QApplication::sendEvent(focus, &press);
            QApplication::sendEvent(focus, &release);
        }
    } else if (is("Login")) {
        CMD_Login();
    } else if (is("Close")) {
        // close() sends a close event, so the decision lies with closeEvent and the window may
        // stay open.
        close();
    } else if (is("Info")) {
        CMD_Info();
    }
}

// Switches the monitoring of the bed "Dev255" on or off. Its current state decides the direction,
// and caption and picture change together to name the next press.
void frmMDI::CMD_Start() {
    const int32_t nNow = mdlFunLib::TickCount();
    if (toolbar::Debounced(nLastStartTick, nNow, kStartDelayMs)) return;
    // Stored before the bed is looked up, so a press that finds no bed also starts the delay.
    nLastStartTick = nNow;
    clsDevice* bed = gDeviceList != nullptr ? gDeviceList->Item("Dev255") : nullptr;
    if (bed == nullptr) return;
    QAction* a = ToolButton(QStringLiteral("Start"));
    if (bed->bMonitoring) {
        bed->StopMonitor();
        a->setText(LangStr(800));
        a->setIcon(toolbar::Picture(QStringLiteral("Start")));
        return;
    }
    bed->StartMonitor();
    // The caption tells what a press does now (text 801 is the bed's note that monitoring is off).
    a->setText(LangStr(805));
    a->setIcon(toolbar::Picture(QStringLiteral("Stop")));
    // Only a start goes on to the patient data, and it does so for the active view.
    CMD_PatientInfo();
}

void frmMDI::CMD_Download() {
    const int32_t nDelay = mdlFunLib::GetSettingLong(
        QStringLiteral("AppAttr"), QStringLiteral("nDownloadExecDelay"), 3000, INT32_MIN, INT32_MAX);
    if (toolbar::Debounced(nLastDownloadTick, mdlFunLib::TickCount(), nDelay)) return;
    // A missing opener or an empty choice gives an empty list. LoadFiles then does nothing, yet
    // the delay below still starts.
    const auto& open = maincmd::MainOpeners().download;
    QStringList sFiles = open ? open(this) : QStringList();
    // At most 257 names come back from the dialog.
    if (sFiles.size() > 257) sFiles = sFiles.mid(0, 257);
    LoadFiles(sFiles);
    // The delay counts from the end of this dialog, also when the batch stopped early.
    nLastDownloadTick = mdlFunLib::TickCount();
}

void frmMDI::CMD_OpenFile() {
    // The button may still show the rights of the user before a change of user.
    if (!UserOver1()) return;
    const auto& open = maincmd::MainOpeners().openFiles;
    if (!open) return;
    // The stored folder may be a Windows path, as the default "c:" is, and has to be mapped to
    // this platform before the pattern is joined to it.
    const QString sFolder = platform::MapWindowsPath(
        mdlFunLib::MyGetSetting(kApp, QStringLiteral("Monitor"), QStringLiteral("FilePath"), "c:"));
    QString sFile = platform::JoinPath(sFolder, QStringLiteral("*.trc"));
    if (!open(sFile, this)) return;
    QStringList sFiles;
    (void)mdlFunLib::SplitMultiSelect(sFile, sFiles);
    // This cut is silent and ignores views already open; LoadFiles counts those and reports the
    // limit. With a limit of 8 and 3 views open, eight names pass here, five open if none fails,
    // and the sixth brings the message.
    if (sFiles.size() > conMaxWinCount) sFiles = sFiles.mid(0, conMaxWinCount);
    if (sFiles.isEmpty()) return;
    // Saved before the files are loaded, so the folder is remembered even when none of them opens.
    // It is taken from the first name.
    mdlFunLib::MySaveSetting(kApp, QStringLiteral("Monitor"), QStringLiteral("FilePath"),
                             mdlFunLib::GetParentPath(sFiles.first()));
    LoadFiles(sFiles);
}

void frmMDI::CMD_Arrange() {
    mdiArea->tileSubWindows();
}

void frmMDI::CMD_Chalkboard() {
    if (gAppAttr == nullptr || gAppAttr->nChalkboardEn == 0) return;
    const auto& open = maincmd::MainOpeners().chalkboard;
    if (!open) return;
    // The board starts on the bed that has the focus in the status strip.
    const int32_t nChosen = open(picStatus->FocusDevNo(), this);
    if (nChosen == -1) return;
    if (gDeviceList != nullptr && gDeviceList->nAreaCount > 1) {
        // With more than one area the strip first changes to the chosen bed's area, and only then
        // is the bed selected below. A choice of 7 looks up "Dev7"; if there is no such bed, the
        // area stays as it is.
        if (const clsDevice* bed = gDeviceList->Item(QStringLiteral("Dev") + QString::number(nChosen)))
            picStatus->SelectArea(bed->nAreaIndex);
    }
    CMD_SelectBed(nChosen);
}

// Here and in the five commands below, the active view does the work, and without one the command
// does nothing.
void frmMDI::CMD_PatientInfo() {
    if (frmView* view = ActiveView()) view->CMD_PatientInfo();
}

void frmMDI::CMD_MoveBed() {
    if (frmView* view = ActiveView()) view->CMD_MoveBed();
}

void frmMDI::CMD_Diagnose() {
    if (frmView* view = ActiveView()) view->CMD_Diagnose();
}

void frmMDI::CMD_Partogram() {
    if (frmView* view = ActiveView()) view->CMD_Partogram();
}

void frmMDI::CMD_Print() {
    if (frmView* view = ActiveView()) view->CMD_Print();
}

// Reached by the button "Archive", while "Archives" opens stored exams. Despite its name it passes
// on to the active view only.
void frmMDI::CMD_SaveAll() {
    if (frmView* view = ActiveView()) view->CMD_SaveAll();
}

void frmMDI::CMD_Archives() {
    if (!UserOver1()) return;
    if (gAppAttr != nullptr && gAppAttr->nProtectArchive != 0) {
        const auto& ask = maincmd::MainOpeners().password;
        // A missing opener counts as a cancelled entry, so the command ends in the test below.
        const std::optional<QString> sEntry = ask ? ask(this) : std::nullopt;
        // A wrong or cancelled entry ends the command without a word; the entry is never kept.
        if (!sEntry || !db::SameText(*sEntry, conArchivePassword)) return;
    }
    const auto& open = maincmd::MainOpeners().archive;
    // The dialog gives exam numbers as texts; LoadRecords turns them into numbers and opens them
    // in order up to the limit on views.
    LoadRecords(open ? open(this) : QStringList());
}

// Needs gUserList, which both callers have tested. nSavedClass must be read before the dialog
// opens, because CMD_OldSetup changes the class for the time of the dialog.
void frmMDI::RunSetup(const std::function<maincmd::SetupResult(QWidget*)>& open, int32_t nSavedClass) {
    const maincmd::SetupResult r = open ? open(this) : maincmd::SetupResult{};
    // Set back before the views are laid out, and before the restart raises the class, which this
    // line would otherwise undo.
    gUserList->SetClass(nSavedClass);
    if (r.bOK) MDIs_UpdateShow();
    if (r.nToBeDone != 1) return;
    // A restart: the close must pass the class test and ask nothing.
    gUserList->SetClass(3);
    if (gAppEx != nullptr) {
        // Both flags must stand before close(), which runs the close event before it returns.
        gAppEx->bEnsureExit = true;
        gAppEx->bReboot = true;
    }
    close();
}

void frmMDI::CMD_Setup() {
    if (!UserOver1()) return;
    // The class is read while the arguments are formed, so before the dialog opens.
    RunSetup(maincmd::MainOpeners().setup, gUserList->Class());
}

// Where users are not classified and the setup is protected, the dialog runs at class 1, or at
// class 2 after the right password; a wrong or cancelled entry still opens it, at class 1. In
// other cases the class stays. A user of class 3 with the right password goes from 3 to 1 to 2,
// and RunSetup returns to 3.
void frmMDI::CMD_OldSetup() {
    if (gUserList == nullptr) return;
    const int32_t nClass = gUserList->Class();
    if (gAppAttr != nullptr && gAppAttr->nClassifiedUser == 0 && gAppAttr->nProtectSetup != 0) {
        gUserList->SetClass(1);
        const auto& ask = maincmd::MainOpeners().password;
        const std::optional<QString> sEntry = ask ? ask(this) : std::nullopt;
        if (sEntry && db::SameText(*sEntry, conSetupPassword)) gUserList->SetClass(2);
    }
    RunSetup(maincmd::MainOpeners().oldSetup, nClass);
}

void frmMDI::CMD_Login() {
    // The logout comes before the dialog opens. The strip and the buttons are refreshed below
    // whatever the dialog's outcome, so they also follow a login that was cancelled.
    if (gUserList != nullptr && !gUserList->UserName().isEmpty()) gUserList->Logout();
    if (const auto& open = maincmd::MainOpeners().login) open(this);
    picStatus->StatusBar_ShowUserInfo();
    // The buttons follow the new user at once, not at the next activation of a view.
    CMD_RefreshView();
}

void frmMDI::CMD_Info() {
    if (const auto& open = maincmd::MainOpeners().info) open(this);
}
