#pragma once
// The bed view: the window that shows one data source (the live bed, an archive exam or a trace
// file) with its panes: the CTG pane and its right-click commands, the full-trace overview, and
// the places of the numeric area, the sweeps, the lists and the tables. Its own 100 ms tick lays it
// out on request, follows the monitor's modules, refreshes the caption and runs the panes.
#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "Viewer/framework/ViewRegistry.h"
#include "Viewer/mainwindow/AlarmLine.h"
#include "Viewer/mainwindow/ViewCommands.h"
#include "Viewer/mainwindow/ViewLayout.h"
#include "Viewer/panes/CTGPopup.h"
#include "Viewer/panes/ListPane.h"
#include "Viewer/panes/PaneScheduler.h"
#include "Viewer/panes/TablePanes.h"
#include "Viewer/panes/clsCTGPic.h"
#include "Viewer/panes/clsDrawWave.h"

class QIcon;
class QAction;
class QLabel;
class QMenu;
class QScrollBar;
class QTimer;
class QToolButton;
class PanePicture;
class clsDevice;
class clsFullCTG;

// What a bed view asks of the main window: the bed collection and the arrangement of the views.
class ViewHostPort {
public:
    virtual ~ViewHostPort() = default;
    // Takes the bed under this key out of the bed collection (which owns and releases it).
    virtual void RemoveDevice(const QString& sKey) = 0;
    virtual void CMD_RefreshView() = 0;
    virtual void CMD_MainScreen() = 0;
    virtual void Form_ResizeEx() = 0;
    // Clears the CTG selection of every bed view (after a bed was moved).
    virtual void MDIs_CancelSelect() {}
    // The main window's silence switch (its status strip's button, which the user cannot reach).
    virtual void CMD_Silence(bool bNewSilence) { (void)bNewSilence; }
    [[nodiscard]] virtual bool Silenced() const { return false; }
    // The main window whose rectangle the view's dialogs and windows take (null: none).
    [[nodiscard]] virtual QWidget* MainWindow() { return nullptr; }
};
// The main window registers itself at start-up; null: no main window (the view still works).
void SetViewHost(ViewHostPort* host);
[[nodiscard]] ViewHostPort* ViewHost();

class frmView final : public QWidget, public mdlApp::BedViewPort, public CTGPaneHost, public ScheduledView {
    Q_OBJECT

public:
    // The window icon of its number: 310 trace file, 311 archived exam, 312 live bed linked, 313 not.
    [[nodiscard]] static QIcon ViewIcon(int32_t nIcon);
    explicit frmView(QWidget* parent = nullptr);  // the form's load
    ~frmView() override;

    // --- public members and operations the main window uses ---
    QString sKeyName;
    int32_t nDeviceNo = -1;
    clsDevice* Device = nullptr;

    void Form_Init(clsDevice* NewDevice, bool bShow = true);
    void Form_ShowEx() { show(); }
    void Form_CallResize() { bNeedLayout = true; }
    void Form_AdjustScroll();
    [[nodiscard]] int32_t ViewBed() const { return m_nViewBed; }
    void SetViewBed(int32_t nNewViewBed);
    void CMD_CancelSelect();

    // --- the commands on the bed (toolbar, CTG popup) ---
    void CMD_PatientInfo();
    void CMD_MoveBed();
    void CMD_Diagnose();
    void CMD_DiagnoseSimple();
    void CMD_DiagnoseAssist();
    void CMD_OldVelkant();
    void CMD_Partogram();
    void CMD_Print();
    void CMD_SaveAll();
    void CMD_SaveBefore(int32_t nCutPtr);
    void CMD_ClearAll();
    void CMD_ClearBefore(int32_t nCutPtr);
    void CMD_RemoveSelected();
    // The printable document of the visible pane, into PrintJob; false (with its text) when empty.
    bool Print_PrepareCTG();
    bool Print_PrepareMVSList();
    bool Print_PrepareNIBPList();
    // After archiving: warns of a nearly full archive drive and of an overdue backup.
    void CheckDiskAndBackup();
    // The outside analysis program.
    [[nodiscard]] static QString AnalysisProgram();
    viewcmd::PrintJob PrintJob;

    // The panes' scroll ranges after their stores changed.
    void CTGPic_AdjustScroll();
    void MVSList_AdjustScroll();
    void NIBPList_AdjustScroll();
    void EventList_AdjustScroll() override;
    void AlarmList_AdjustScroll();
    // The alarm table's buttons after the user or the settings changed.
    void AlarmButton_Refresh();

    // The view's 100 ms task (its timer's handler); its timer on at the end of Form_Init, off for good.
    void TaskRun();
    void TaskStart();
    void TaskOver();

    // --- BedViewPort, CTGPaneHost ---
    [[nodiscard]] bool IsViewVisible() const override { return isVisible(); }
    [[nodiscard]] int32_t ViewDataType() const override;
    // The view's own number: asking for the native window would make an MDI child native.
    [[nodiscard]] int64_t WindowHandle() const override {
        return static_cast<int64_t>(reinterpret_cast<intptr_t>(this));
    }

    // --- the view's state (read by the tests and the commands) ---
    QString sViewCaption;
    int32_t nViewType = 0;
    std::array<bool, 8> bViewTypeEnabled{};
    int32_t nMonitorLayout = 0;
    bool bNeedLayout = false;
    bool bExamChanged = false;
    int32_t nNumAreaLeft = 0, nNumAreaTop = 0;
    PaneSchedule Sched;  // the clocks of the numeric area and the sweeps, the last seen bed state
    bool bClosing = false;
    int32_t nCaptionTick = 0;
    int32_t nShownIconID = 0, nShownAlarmPicID = 0;
    QString sAlarmLine;              // the alarm line of the (never shown) title bar
    alarmline::Line ShownAlarm;      // what the visible alarm line shows
    int32_t nShownSilencePicID = 0;  // the sound picture on its indicator (110 on, 111 silenced)
    int32_t nPopupDot = 0;
    int32_t nLayoutCount = 0;  // layouts run, for the tests of the deferred layout

    // The form's design size: the size a view's frame takes when nothing else sized it.
    [[nodiscard]] QSize sizeHint() const override;

    // --- procedures the tests drive like the user's events ---
    void Form_Layout() override;
    void MonitorLayout_Refresh() override;
    void NumArea_Draw() override;
    // Jumps the chart to the event under y of the event list (its own coordinates).
    void picEventList_DblClick(int32_t y);
    void mnuMonitorLayout_Click(int nIndex);
    void optViewType_Click(int nIndex);
    void ViewType_Refresh();
    void Caption_TaskRun(int32_t nNow) override;
    void cmdAlarmLED_Click();
    // Prepares the CTG popup for a click at (x, y) of the chart; false when no menu may show.
    bool PreparePopup(Qt::MouseButton button, double x, double y);
    void picCTG_MouseDown(Qt::MouseButton button, QPoint at);
    void picCTG_DblClick();
    void cmdAutoPlay_Click(int nIndex);
    void picAutoPlay_LostFocus();
    void mnuSetStart_Click();
    void mnuSetEnd_Click();
    void mnuCopyTo_Click();
    void mnuForceRecording_Click();
    void mnuNSTTimer_Click();
    void picFullCTGSect_MouseDown(int nIndex, Qt::MouseButton button, QPoint at);
    // The rules of the popup for the current click and the bed as it is now.
    [[nodiscard]] ctgpopup::PopupInput PopupState(bool bAddEnabled, bool bEditEnabled) const;

    // Where Copy To asks for the destination folder (the copy-to dialog; tests answer themselves).
    // True with the folder in sPath when one was chosen.
    static std::function<bool(QString& sPath, QWidget* owner)> askCopyFolder;
    // Copies the bed's files beside sStem (exactly its companion files, not the lock) into sFolder,
    // for a bed opened on a case twin's trace those spelled in its case (sTraceSpelling, ".TRC");
    // the names that failed.
    [[nodiscard]] static QStringList CopyCompanionFiles(const QString& sStem, const QString& sTraceSpelling,
                                                        const QString& sFolder, int* pCopied = nullptr);

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    // --- controls and pane controllers: the view's own. The bed-view tests reach them through
    // ViewControls (tests/Viewer/mainwindow/ViewControls.h).
    friend struct ViewControls;

    // The visible alarm line: the bed's indicator (a click silences the alarm sound, a second gives
    // it back) and the alarm's text in its colour.
    QWidget* picAlarmBar;
    QToolButton* cmdAlarmLED;
    QLabel* lblAlarmLine;
    QWidget* picToolBar;
    QLabel* lblMatInfo;
    QWidget* picDiagnoseBar;
    QLabel* lblDiagnoseInfo;
    PanePicture* picNumArea;
    QWidget* picBack;
    std::array<QWidget*, viewlayout::kPaneCount> pane{};  // the eleven pane containers
    PanePicture* picCTG;
    QScrollBar* hsbCTG;
    QWidget* picAutoPlay;
    std::array<QToolButton*, 4> cmdAutoPlay{};
    std::array<PanePicture*, 2> picFullCTGSect{};
    QScrollBar* vsbFullCTG;
    QTimer* tmrMain;
    QMenu* mnuCTGPopup;
    QAction* mnuEventAdd;
    QAction* mnuEventEdit;
    QAction* mnuEventDel;
    QAction* mnuSetStart;
    QAction* mnuSetEnd;
    QAction* mnuCopyTo;
    QAction* mnuSaveBefore;
    QAction* mnuSpace1;
    QAction* mnuClearBefore;
    QAction* mnuClearAll;
    QAction* mnuRemoveSelected;
    QMenu* mnuOther;
    QAction* mnuForceRecording;
    QAction* mnuNSTTimer;
    QMenu* mnuMonitorLayoutPopup;
    std::array<QAction*, 3> mnuMonitorLayout{};

    std::unique_ptr<clsCTGPic> CTGPic;
    std::unique_ptr<clsFullCTG> FullCTG;
    // The sweeps' pictures (the pane containers themselves) and drawers: ECG, respiration, pleth.
    PanePicture* picECG;
    PanePicture* picResp;
    PanePicture* picPleth;
    std::array<clsDrawWave, 3> DrawWave{};
    std::unique_ptr<MVSListPane> MVSList;
    std::unique_ptr<NIBPListPane> NIBPList;
    std::unique_ptr<EventListPane> EventList;
    std::unique_ptr<AlarmListPane> AlarmList;
    std::unique_ptr<AlarmSettingPane> AlarmSetting;
    std::unique_ptr<DevInfoPane> DevInfo;

    void ViewType_Init();
    void MonitorLayout_Init();
    void TitleBar_Init();
    void AlarmBar_Init();
    // What the bed has to report besides its alarms (empty: nothing).
    [[nodiscard]] QString FaultText() const;
    void CTGPic_Init();
    void FullCTG_Init();
    void Form_Over();
    void Form_Paint();
    void NumArea_Align();
    void Caption_Refresh();
    void AlarmMsg_Refresh() override;
    void Panes_Init();
    // The four lists: trend, NIBP, events, alarm log (null before the load made them).
    [[nodiscard]] std::array<ListPane*, 4> Lists() const;
    void Panes_SetDevice();
    // Every list repaints at its next turn (the view was painted).
    void Panes_Refresh();
    // Every list shows its newest entries.
    void Lists_ShowNewest();
    void Panes_Resize(const viewlayout::LayoutResult& r);
    void Waves_Init();
    // --- the scheduler's view of the panes ---
    [[nodiscard]] bool Sched_Visible() const override { return isVisible() && Device; }
    [[nodiscard]] bool Sched_TakeRelayout() override { return std::exchange(bNeedLayout, false); }
    [[nodiscard]] bool Sched_InitDevice() const override;
    [[nodiscard]] bool Sched_NumAreaVisible() const override;
    [[nodiscard]] bool Sched_WavesVisible() const override;
    [[nodiscard]] bool Sched_Linked() const override;
    void Waves_Reset() override;
    void Waves_Draw() override;
    void CTGPic_TaskRun(int32_t nNow) override;
    void FullCTG_TaskRun(int32_t nNow) override;
    void MVSList_TaskRun(int32_t nNow) override { MVSList->TaskRun(nNow); }
    void NIBPList_TaskRun(int32_t nNow) override { NIBPList->TaskRun(nNow); }
    void EventList_TaskRun(int32_t nNow) override { EventList->TaskRun(nNow); }
    void AlarmList_TaskRun(int32_t nNow) override { AlarmList->TaskRun(nNow); }
    void AlarmSetting_TaskRun(int32_t nNow) override { AlarmSetting->TaskRun(nNow); }
    void DevInfo_TaskRun(int32_t nNow) override { DevInfo->TaskRun(nNow); }
    void ToolBar_TaskRun() override {}
    void hsbCTG_Change();
    // The close of the window; false when the view stays.
    bool Form_Unload();
    void AfterUnload(int32_t nViewBedWas);
    void ApplyRect(QWidget* w, const std::optional<viewlayout::Rect>& r);
    // Raises a view below its minimum size to it; a view in a frame of the main window grows its
    // frame, also from a bare title bar with no room left for the view.
    void KeepMinimumSize();
    // The commands' conditions: rights and a writable bed; and the bed may be archived.
    [[nodiscard]] bool CanWrite() const;
    [[nodiscard]] bool CanArchive() const;
    // The scroll ranges and the selection after the recording changed.
    void AfterDataChange();

    int32_t m_nViewBed = 0;
    bool m_bOver = false;
    // The watch on the application's focus (auto play stops when the strip loses it); dropped
    // first when the view goes, before its controls are deleted.
    QMetaObject::Connection m_focusWatch;
};
