#pragma once
// The viewer's main window: a multiple-document frame holding one bed view per bed, the place of
// the toolbar, the (hidden) status strip, the gateway link and the 100 ms main timer that drives
// the whole live system. It asks for confirmation before closing while a bed waits to be archived,
// and its unload stops the timer, closes the link and hands over to the shut-down.
#include <QMainWindow>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "Viewer/bed/MainLoopClock.h"
#include "Viewer/mainwindow/MainOpeners.h"
#include "Viewer/mainwindow/StatusStrip.h"
#include "Viewer/mainwindow/frmView.h"

class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMimeData;
class QTimer;
class QToolBar;

namespace livelink {
class LiveCore;
}

namespace mdiclose {

// What a close request does: refused silently, closes, or asks first (text 73, Yes/No).
enum class Step { Refuse, Close, Ask };
// bUserOK: the current user's class is at least 1; bEnsureExit: the exit flag is already set;
// bWaitArchive: a bed still waits to be archived.
[[nodiscard]] Step QueryUnload(bool bUserOK, bool bEnsureExit, bool bWaitArchive);

}  // namespace mdiclose

namespace mdiview {

// What CMD_ViewBed(n) makes of a view enlarged to nViewBed (0 tile, 1 enlarged, 2 full): under the
// split rule at most 1; never lower than it is (nothing then).
[[nodiscard]] std::optional<int32_t> ViewBedTarget(int32_t nViewBed, int32_t n, bool bSplit);

}  // namespace mdiview

class frmMDI final : public QMainWindow,
                     public ViewHostPort,
                     public StatusStripHost,
                     public bed::SecondSteps {
    Q_OBJECT

public:
    // The form's load: caption, toolbar place, hidden status strip, timer off, maximised, fonts.
    explicit frmMDI(QWidget* parent = nullptr);
    ~frmMDI() override;
    frmMDI(const frmMDI&) = delete;
    frmMDI& operator=(const frmMDI&) = delete;

    // After the window is shown: bed buttons, gateway link, one hidden view per bed (the last
    // maximised), the area selection that shows this computer's live views, and the main timer
    // started on the next wall-clock second. pump: what runs while waiting for that second (events).
    void Form_Init(const std::function<void()>& pump = {});
    // Stops the main timer for good.
    void TaskOver();
    void Form_ResizeEx() override {}
    void Form_SetDemoInfo() {}
    // The frame's place and size in twips; dialogs place themselves over it.
    void GetBackWin(float& Left, float& Top, float& Width, float& Height) const;
    // What runs after the window unloaded: the shut-down (set by the start-up).
    void SetMainOver(std::function<void()> mainOver) { m_mainOver = std::move(mainOver); }

    // --- the main timer ---
    // One tick (the timer's handler).
    void TaskRun();
    [[nodiscard]] bool TimerRunning() const;
    [[nodiscard]] int32_t StartTime() const;

    // --- ViewHostPort ---
    void RemoveDevice(const QString& sKey) override;
    void CMD_RefreshView() override;
    void CMD_MainScreen() override;
    void MDIs_CancelSelect() override;
    void CMD_Silence(bool bNewSilence) override;
    [[nodiscard]] bool Silenced() const override;
    [[nodiscard]] QWidget* MainWindow() override { return this; }
    // --- StatusStripHost ---
    void CMD_SelectBed(int32_t nDeviceNo) override;
    void CMD_ViewBed(int32_t nMode) override;
    void CMD_ViewBedExit() override;
    [[nodiscard]] frmView* MDIs_FindView(const QString& sKey) override;
    // --- the window's steps of each second ---
    void StatusBar_Refresh() override;
    void TovraComm_TaskRun() override;
    void Area_Notify() override;

    // --- the toolbar and its commands (frmMDI_ToolBar.cpp) ---
    // The enabled flags for the active view and the current user.
    void ToolBar_Refresh();
    // A click on the button under sKey: ignored unless the button is visible and enabled.
    void tbrMain_ButtonClick(const QString& sKey);
    // The toolbar's button under its key, or null.
    [[nodiscard]] QAction* ToolButton(const QString& sKey) const;
    // Every loaded bed view lays itself out again.
    void MDIs_UpdateShow();
    void CMD_Start();
    void CMD_Download();
    void CMD_OpenFile();
    void CMD_Arrange();
    void CMD_Chalkboard();
    void CMD_PatientInfo();
    void CMD_MoveBed();
    void CMD_Diagnose();
    void CMD_Partogram();
    void CMD_Print();
    void CMD_SaveAll();
    void CMD_Archives();
    void CMD_Setup();
    // The operating system ends the program (shut-down, end of the session, Ctrl+C): the close
    // asks nothing and passes the class test, open dialogs are cancelled first, and the orderly
    // exit saves the recordings and closes the gateway.
    void ExitForSystem();
    void CMD_OldSetup();
    void CMD_Login();
    void CMD_Info();

    // --- opening trace files and archive exams as beds (frmMDI_Open.cpp) ---
    // True only when a new file bed and its view were made.
    bool CMD_LoadFile(const QString& sFileName);
    // True when the exam's bed and its view were made.
    bool CMD_LoadRecord(int32_t nRecordNo);
    // Several trace files or exam numbers (as texts) in order, under the limit on bed views.
    void LoadFiles(const QStringList& sFiles);
    void LoadRecords(const QStringList& sRecordNos);
    // The files dropped on the frame.
    void MDIForm_OLEDragDrop(const QMimeData* Data);

    // The active (front) visible bed view, or null.
    [[nodiscard]] frmView* ActiveView() const;
    [[nodiscard]] QMdiSubWindow* SubWindowOf(const frmView* view) const;
    [[nodiscard]] livelink::LiveCore* Core() const { return m_core.get(); }

    QString sCaption;
    bool bNeedResizeEx = false;
    frmView* ViewBedForm = nullptr;  // the view enlarged by CMD_ViewBed
    int32_t nLastStartTick = 0, nLastDownloadTick = 0;

    QToolBar* tbrMain;
    StatusStrip* picStatus;
    QMdiArea* mdiArea;
    QTimer* tmrMain;

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ToolBar_Init();
    // Runs a setup dialog, sets the user's class back, then lays the views out or restarts.
    void RunSetup(const std::function<maincmd::SetupResult(QWidget*)>& open, int32_t nSavedClass);
    // A new bed view in its own frame, bound to the bed; shown by its binding when bShow.
    frmView* AddView(clsDevice* bed, bool bShow);
    bool MDIForm_QueryUnload();
    bool UnloadViews();
    void MDIForm_Unload();
    void MDIForm_Resize();

    std::unique_ptr<livelink::LiveCore> m_core;
    std::function<void()> m_mainOver;
    bool m_bUnloaded = false;
    bool m_bSyncing = false;  // a view's frame follows the view (and back) without echoing
};
