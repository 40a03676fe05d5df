// The bed view's window: loading, binding to a bed, the deferred layout, caption and alarm line,
// the size states, monitor layouts and view types, and closing.
#include "Viewer/mainwindow/frmView.h"
#include "Viewer/mainwindow/StatusStrip.h"

#include <QAction>
#include <QCloseEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

#include "Viewer/bed/clsDevice.h"
#include "Viewer/database/clsDB.h"
#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsCTGAttr.h"
#include "Viewer/framework/clsGUIAttr.h"
#include "Viewer/framework/mdlApp.h"
#include "Viewer/panes/PaneWidgets.h"
#include "Viewer/panes/clsFullCTG.h"
#include "common/Globals.h"
#include "common/clsAppEx.h"
#include "common/forms/FormHelpers.h"
#include "common/funlib/ErrorLog.h"
#include "common/funlib/Settings.h"
#include "common/funlib/Tick.h"
#include "common/mdlDefine.h"

// Resources of a static library are registered by name, outside any namespace.
static void InitViewIcons() {
    Q_INIT_RESOURCE(ViewIcons);
}

// The window icon of its number (310 trace file, 311 archived exam, 312 linked, 313 not linked).
QIcon frmView::ViewIcon(int32_t nIcon) {
    // The static is initialized on the first call only, which registers the icons before the first
    // path is looked up. Without that the path would not be found and the icon would be empty.
    static const bool bLoaded = (InitViewIcons(), true);
    (void)bLoaded;
    // The number is part of the resource name: 312 becomes ":/view/312.xpm".
    return QIcon(QStringLiteral(":/view/%1.xpm").arg(nIcon));
}

namespace {

// Set from outside through SetViewHost and not owned here. It may be null, so each use in this
// code tests it first.
ViewHostPort* g_host = nullptr;

// The view's back colour, &H808000 as a stored colour (blue-green-red).
const QColor kViewBack(0x00, 0x80, 0x80);

// The names are given out by index, so their order has to be that of the pane numbers in
// viewlayout.
const char* const kPaneNames[viewlayout::kPaneCount] = {
    "picCTGBack",       "picFullCTG",          "picECG",          "picResp",
    "picPleth",         "picMVSListBack",      "picNIBPListBack", "picEventListBack",
    "picAlarmListBack", "picAlarmSettingBack", "picDevInfoBack"};

// A plain widget paints its palette's window colour only with automatic filling switched on, so
// both settings are needed.
void Fill(QWidget* w, const QColor& c) {
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, c);
    w->setPalette(pal);
}

}  // namespace

void SetViewHost(ViewHostPort* host) {
    g_host = host;
}

ViewHostPort* ViewHost() {
    return g_host;
}

// The panes are made first because the init methods below fill them. The view is registered at the
// end, when it is complete. It has no bed yet: Form_Init brings the device and starts the timer,
// so no task runs before that.
frmView::frmView(QWidget* parent)
    : QWidget(parent),
      picAlarmBar(new QWidget(this)),
      cmdAlarmLED(new QToolButton(picAlarmBar)),
      lblAlarmLine(new QLabel(picAlarmBar)),
      picToolBar(new QWidget(this)),
      lblMatInfo(new QLabel(picToolBar)),
      picDiagnoseBar(new QWidget(this)),
      lblDiagnoseInfo(new QLabel(picDiagnoseBar)),
      picNumArea(new PanePicture(this)),
      picBack(new QWidget(this)),
      tmrMain(new QTimer(this)),
      mnuCTGPopup(new QMenu(this)),
      mnuMonitorLayoutPopup(new QMenu(this)) {
    setObjectName(QStringLiteral("frmView"));
    Fill(this, kViewBack);
    resize(mdlFunLib::TwipsToPixels(9225), mdlFunLib::TwipsToPixels(7290));
    for (int i = 0; i < viewlayout::kPaneCount; ++i) {
        // The sweeps draw straight on their pane; the other panes are back pictures.
        const bool bWave = i == viewlayout::picECG || i == viewlayout::picResp || i == viewlayout::picPleth;
        // These three must be PanePicture objects, since the pointers picECG, picResp and picPleth
        // are obtained below by an unchecked cast.
        pane[static_cast<size_t>(i)] = bWave ? new PanePicture(picBack) : new QWidget(picBack);
        pane[static_cast<size_t>(i)]->setObjectName(QString::fromLatin1(kPaneNames[i]));
        pane[static_cast<size_t>(i)]->hide();
    }
    Fill(pane[viewlayout::picCTGBack], QColor(255, 255, 232));
    picECG = static_cast<PanePicture*>(pane[viewlayout::picECG]);
    picResp = static_cast<PanePicture*>(pane[viewlayout::picResp]);
    picPleth = static_cast<PanePicture*>(pane[viewlayout::picPleth]);
    Fill(picToolBar, kViewBack);
    Fill(picDiagnoseBar, kViewBack);
    for (QLabel* l : {lblMatInfo, lblDiagnoseInfo}) {
        QPalette pal = l->palette();
        pal.setColor(QPalette::WindowText, Qt::white);
        l->setPalette(pal);
    }
    ViewType_Init();
    MonitorLayout_Init();
    TitleBar_Init();
    AlarmBar_Init();
    CTGPic_Init();
    FullCTG_Init();
    Panes_Init();
    picToolBar->hide();
    picDiagnoseBar->hide();
    picNumArea->hide();
    // The timer ticks ten times a second; slower jobs, such as the caption, measure their own
    // interval. It is started in TaskStart.
    tmrMain->setInterval(100);
    connect(tmrMain, &QTimer::timeout, this, &frmView::TaskRun);
    mdlFunLib::SetFormFont(this);
    mdlApp::RegisterView(this);
}

// The focus connection is cut and the view unregistered before its parts go, so neither can lead
// back into a view half destroyed. Form_Over does nothing if closing has already run it.
frmView::~frmView() {
    disconnect(m_focusWatch);
    mdlApp::UnregisterView(this);
    Form_Over();
}

// Without a bed the type is 0.
int32_t frmView::ViewDataType() const {
    return Device ? Device->nDataType : 0;
}

// Nothing can be chosen until ViewType_Refresh has looked at the bed's data.
void frmView::ViewType_Init() {
    bViewTypeEnabled.fill(false);
}

// The three entries are checkable but not grouped, so keeping just one of them marked is the work
// of mnuMonitorLayout_Click.
void frmView::MonitorLayout_Init() {
    mnuMonitorLayoutPopup->setObjectName(QStringLiteral("mnuMonitorLayoutPopup"));
    const QString sLayout[3] = {LangStr(83), LangStr(84), LangStr(85)};
    for (int i = 0; i < 3; ++i) {
        QAction* a = mnuMonitorLayoutPopup->addAction(sLayout[i]);
        a->setCheckable(true);
        a->setChecked(i == 0);
        // The triggered signal comes from the user's choice and not from setChecked, so correcting
        // the marks in code does not call the handler again.
        connect(a, &QAction::triggered, this, [this, i] { mnuMonitorLayout_Click(i); });
        mnuMonitorLayout[static_cast<size_t>(i)] = a;
    }
    nMonitorLayout = 0;
}

void frmView::TitleBar_Init() {
    setWindowTitle(QString());
    lblMatInfo->clear();
    // Put one second into the past, so that the first Caption_TaskRun refreshes at once instead of
    // waiting out its interval.
    nCaptionTick = mdlFunLib::TickDiff(mdlFunLib::TickCount(), 1000);
}

void frmView::AlarmBar_Init() {
    picAlarmBar->setObjectName(QStringLiteral("picAlarmBar"));
    Fill(picAlarmBar, kViewBack);
    cmdAlarmLED->setObjectName(QStringLiteral("cmdAlarmLED"));
    cmdAlarmLED->setGeometry(2, 2, 28, viewlayout::kAlarmBarHeight - 4);
    cmdAlarmLED->setIconSize(QSize(16, 16));
    cmdAlarmLED->setAutoFillBackground(true);
    connect(cmdAlarmLED, &QToolButton::clicked, this, [this] { cmdAlarmLED_Click(); });
    lblAlarmLine->setObjectName(QStringLiteral("lblAlarmLine"));
    lblAlarmLine->setAutoFillBackground(true);
    lblAlarmLine->setIndent(6);
    QFont f = lblAlarmLine->font();
    f.setBold(true);
    lblAlarmLine->setFont(f);
    // The bar stays hidden until AlarmMsg_Refresh finds a line to show.
    picAlarmBar->hide();
}

// The refresh follows directly so that the new silence picture appears with the click and not at
// the next task run.
void frmView::cmdAlarmLED_Click() {
    if (g_host != nullptr) g_host->CMD_Silence(!g_host->Silenced());
    AlarmMsg_Refresh();
}

// Returns the first fault found, or an empty text when there is none. The order decides which one
// the alarm line shows when several stand at once.
QString frmView::FaultText() const {
    // A recording kept in memory only outweighs an archive that waits: the save fault first.
    if (Device->HasSaveFault()) return Device->SaveFault();
    if (!Device->ArchiveFaultText().isEmpty()) return Device->ArchiveFaultText();
    // A recording file that could not be read and was kept aside.
    return Device->LoadFault();
}

// Binds the view to its bed, which must not be null. The panes get the device before show, because
// showEvent paints them at once, and the timer starts last, when everything it may touch is set.
void frmView::Form_Init(clsDevice* NewDevice, bool bShow) {
    Device = NewDevice;
    nDeviceNo = Device->nDeviceNo;
    sKeyName = mdlApp::DataSourceTag(Device->nDataType) + QString::number(nDeviceNo);
    // The scheduler starts from the bed's present state, so what was already true at binding does
    // not look like a change.
    Sched.bInitDeviceSeen = Device->bInitDevice;
    Sched.bLinkedSeen = Device->bLinked;
    picNumArea->setVisible(Device->nDataType == clsDevice::kLive);
    nMonitorLayout = 0;
    if (Device->nDataType == clsDevice::kLive) mnuNSTTimer->setChecked(Device->NSTTimer());
    CTGPic->SetDevice(Device);
    FullCTG->SetDevice(Device);
    Panes_SetDevice();
    sAlarmLine.clear();
    if (bShow) show();
    // Layout is only requested here. The places that change the arrangement raise this flag
    // instead of calling Form_Layout themselves.
    bNeedLayout = true;
    TaskStart();
}

void frmView::TaskStart() {
    tmrMain->start();
}

void frmView::TaskOver() {
    tmrMain->stop();
}

// Both Form_Unload and the destructor come here, hence the guard. The timer stops before the two
// CTG objects are released, and methods that can still be called afterwards test those pointers.
void frmView::Form_Over() {
    if (m_bOver) return;
    m_bOver = true;
    TaskOver();
    FullCTG.reset();
    CTGPic.reset();
}

void frmView::Form_AdjustScroll() {
    CTGPic_AdjustScroll();
    MVSList_AdjustScroll();
    NIBPList_AdjustScroll();
    EventList_AdjustScroll();
    AlarmList_AdjustScroll();
    bNeedLayout = true;
}

void frmView::CTGPic_AdjustScroll() {
    if (CTGPic) CTGPic->AdjustScroll();
}

// -1 at both ends means no selection. CTGPic is gone after Form_Over, yet the window can still
// lose its activation and call this, so it is tested first.
void frmView::CMD_CancelSelect() {
    if (!CTGPic) return;
    CTGPic->nSelectStart = -1;
    CTGPic->nSelectEnd = -1;
    CTGPic->Refresh();
}

// m_nViewBed is 0 for a view of normal size, where the tool and diagnosis bars are hidden. An
// unchanged value returns early, and a closing view no longer changes state.
void frmView::SetViewBed(int32_t nNewViewBed) {
    if (bClosing || nNewViewBed == m_nViewBed) return;
    m_nViewBed = nNewViewBed;
    picDiagnoseBar->setVisible(m_nViewBed != 0);
    picToolBar->setVisible(m_nViewBed != 0);
    // The other view types are available only in the large view, so going back to 0 also returns
    // to type 0.
    if (m_nViewBed == 0 && nViewType != 0) optViewType_Click(0);
    // A bed being recorded goes to its newest data after the change of size, both in the trace and
    // in the lists.
    if (Device && Device->bRecord && CTGPic) {
        hsbCTG->setValue(hsbCTG->maximum());
        Lists_ShowNewest();
    }
    bNeedLayout = true;
}

// Only the number is stored; the panes change with the next layout. Choosing the current type
// again costs nothing.
void frmView::optViewType_Click(int nIndex) {
    if (nIndex == nViewType) return;
    nViewType = nIndex;
    bNeedLayout = true;
}

void frmView::ViewType_Refresh() {
    if (!Device) return;
    const bool bCTG = Device->CTG.Count() > 0;
    // The position in this list is the number of the view type. A live bed may always use type 0,
    // even before the first CTG data, while the other types depend on what the bed holds.
    bViewTypeEnabled = {bCTG || Device->nDataType == clsDevice::kLive,
                        bCTG,
                        Device->MVSTrend.Count() > 0,
                        Device->NIBPList.Count() > 0,
                        bCTG,
                        Device->AlmMsgList.Count() > 0,
                        Device->AlarmList.Count() > 0,
                        Device->bInitDevice};
    // The current type is kept as long as it has data. If type 3 is shown and the NIBP list
    // becomes empty while CTG data exists, the view goes to type 0. With nothing enabled the type
    // stays as it is.
    if (bViewTypeEnabled[static_cast<size_t>(nViewType)]) return;
    for (int i = 0; i < 8; ++i)
        if (bViewTypeEnabled[static_cast<size_t>(i)]) {
            optViewType_Click(i);
            return;
        }
}

void frmView::mnuMonitorLayout_Click(int nIndex) {
    QAction* item = mnuMonitorLayout[static_cast<size_t>(nIndex)];
    // A triggered checkable item has already flipped its mark: the layout it had is nMonitorLayout.
    if (nIndex == nMonitorLayout) {
        // Choosing the current layout has just removed its mark, so the mark is put back and
        // nothing else changes.
        item->setChecked(true);
        return;
    }
    mnuMonitorLayout[static_cast<size_t>(nMonitorLayout)]->setChecked(false);
    item->setChecked(true);
    nMonitorLayout = nIndex;
    bNeedLayout = true;
    // The choice is stored under the bed's number, so each bed keeps a layout of its own. An
    // automatic change by MonitorLayout_Refresh comes through here and is stored as well.
    mdlFunLib::MySaveSetting(QStringLiteral("Calvora"), QStringLiteral("Dev") + QString::number(nDeviceNo),
                             QStringLiteral("nMonitorLayout"), QString::number(nIndex));
}

// Entry 0 needs fetal data, entry 2 maternal data and entry 1 both. If only SpO2 is present while
// layout 0 is active, entries 0 and 1 are hidden and the view changes to 2. With neither kind of
// data no entry is visible and the layout stays.
void frmView::MonitorLayout_Refresh() {
    const bool bFetal = Device->bHaveFMAP || Device->bHaveFMIP;
    const bool bMaternal = Device->bHaveSpO2 || Device->bHaveNIBP || Device->bHaveECG;
    mnuMonitorLayout[0]->setVisible(bFetal);
    mnuMonitorLayout[1]->setVisible(bFetal && bMaternal);
    mnuMonitorLayout[2]->setVisible(bMaternal);
    if (mnuMonitorLayout[static_cast<size_t>(nMonitorLayout)]->isVisible()) return;
    for (int i = 0; i < 3; ++i)
        if (mnuMonitorLayout[static_cast<size_t>(i)]->isVisible()) {
            mnuMonitorLayout_Click(i);
            return;
        }
}

// The present origin goes in and the new one replaces it, so the text position carries over from
// one layout to the next.
void frmView::NumArea_Align() {
    const viewlayout::TextOrigin o =
        viewlayout::NumAreaOrigin(gGUIAttr->nNumAreaAlign, {nNumAreaLeft, nNumAreaTop});
    nNumAreaLeft = o.nLeft;
    nNumAreaTop = o.nTop;
    QFont f = picNumArea->font();
    f.setFamily(conFontName);
    picNumArea->setFont(f);
}

// An empty place leaves the old geometry as it was. Hiding a pane without a place is left to
// Form_Layout.
void frmView::ApplyRect(QWidget* w, const std::optional<viewlayout::Rect>& r) {
    if (!r) return;
    w->setGeometry(r->nLeft, r->nTop, r->nWidth, r->nHeight);
}

QSize frmView::sizeHint() const {
    return {mdlFunLib::TwipsToPixels(9225), mdlFunLib::TwipsToPixels(7290)};
}

// Inside the main window it is the frame that can be maximized and resized, so both the question
// and the change go to it. The frame grows by the difference, which keeps its border and title: a
// view 300 wide that needs 400 turns a frame of 310 into 410.
void frmView::KeepMinimumSize() {
    auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
    const bool bMaximized = frame != nullptr ? frame->isMaximized() : isMaximized();
    const viewlayout::Size now{width(), height()};
    const viewlayout::Size min = viewlayout::MinimumSize(now, m_nViewBed, bMaximized);
    if (min == now) return;
    if (frame != nullptr)
        frame->resize(frame->width() + min.nWidth - now.nWidth, frame->height() + min.nHeight - now.nHeight);
    else
        resize(min.nWidth, min.nHeight);
}

// Turns the pending state into positions: the minimum size first, then the input for
// viewlayout::Layout, then the bars, the panes and their contents, and a repaint at the end. A
// hidden or minimized view is left alone.
void frmView::Form_Layout() {
    if (!isVisible() || isMinimized()) return;
    // Before the check of the inner height: a frame restored to a bare title leaves the view none.
    KeepMinimumSize();
    if (height() == 0) return;
    ++nLayoutCount;

    viewlayout::LayoutInput in;
    in.nViewType = nViewType;
    in.nMonitorLayout = nMonitorLayout;
    in.nViewBed = m_nViewBed;
    // Visibility is asked relative to this view, which tells whether the area itself was switched
    // off regardless of the windows around it.
    in.bNumArea = picNumArea->isVisibleTo(this);
    in.nNumAreaAlign = gGUIAttr->nNumAreaAlign;
    in.bBars = picToolBar->isVisibleTo(this);
    in.bAlarmBar = picAlarmBar->isVisibleTo(this);
    in.nInnerWidth = width();
    in.nInnerHeight = height();
    in.nFixTimeLen = gCTGAttr->nFixTimeLen;
    in.nSelectTimeLen = gCTGAttr->nSelectTimeLen;
    if (in.bNumArea) NumArea_Align();
    const viewlayout::LayoutResult r = viewlayout::Layout(in);
    ApplyRect(picAlarmBar, r.alarmBar);
    // The label starts at 34, right of the indicator, and ends 2 pixels before the bar does: a bar
    // 400 wide gives a label of 364. The limit of 0 covers a bar narrower than 36.
    if (r.alarmBar) lblAlarmLine->setGeometry(34, 2, std::max(r.alarmBar->nWidth - 36, 0), r.alarmBar->nHeight - 4);
    ApplyRect(picToolBar, r.toolBar);
    lblMatInfo->setGeometry(2, 2, picToolBar->width(), viewlayout::kToolBarHeight - 2);
    ApplyRect(picDiagnoseBar, r.diagnoseBar);
    lblDiagnoseInfo->setGeometry(2, 1, picDiagnoseBar->width(), viewlayout::kDiagnoseBarHeight - 1);
    ApplyRect(picNumArea, r.numArea);
    ApplyRect(picBack, r.back);
    // All panes are hidden first, so one that was used by the previous view type and has no place
    // now does not stay on top.
    for (QWidget* w : pane) w->hide();
    for (int i = 0; i < viewlayout::kPaneCount; ++i) {
        const auto& place = r.panes[static_cast<size_t>(i)];
        if (!place) continue;
        ApplyRect(pane[static_cast<size_t>(i)], place);
        pane[static_cast<size_t>(i)]->show();
    }
    // The contents follow only after their panes have their new places. The two CTG pictures are
    // resized only when their pane is shown.
    Panes_Resize(r);
    if (r.panes[viewlayout::picCTGBack]) CTGPic->Resize(r.nCTGFixTimeLen);
    if (r.panes[viewlayout::picFullCTG]) FullCTG->Resize();
    Form_Paint();
}

// CTGPic is redrawn at once, while FullCTG is only marked for redrawing. Both may already be
// released, as a show event can come at any time in the window's life.
void frmView::Form_Paint() {
    if (CTGPic) CTGPic->Refresh();
    if (FullCTG) FullCTG->bFullCTGRedraw = true;
    Panes_Refresh();
}

void frmView::Caption_TaskRun(int32_t nNow) {
    // The task runs far more often than the caption needs. After a refresh at tick 5000 the next
    // one comes at 6000 or later.
    if (mdlFunLib::TickDiff(nNow, nCaptionTick) < 1000) return;
    nCaptionTick = nNow;
    Caption_Refresh();
}

// The title is built from a text for the kind of record, then " - " and the patient's name if
// there is one, then " , " and the file name for a trace file. The icon number 310 stays for the
// kinds not named below.
void frmView::Caption_Refresh() {
    int32_t nIcon = 310;
    if (Device->nDataType == clsDevice::kLive) {
        nIcon = Device->bLinked ? 312 : 313;
        sViewCaption = LangStr(830);
    } else if (Device->nDataType == clsDevice::kArchive) {
        nIcon = 311;
        sViewCaption = LangStr(81) + QString::number(nDeviceNo);
    } else {
        sViewCaption = LangStr(79);
    }
    // The window shows whether the bed is linked (or what kind of record it holds); loaded only
    // when the number changes.
    if (nIcon != nShownIconID) {
        nShownIconID = nIcon;
        const QIcon icon = ViewIcon(nIcon);
        setWindowIcon(icon);
        // In the main window the user sees the frame around the view, which keeps an icon of its own.
        if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget())) frame->setWindowIcon(icon);
    }
    if (!Device->ExamInfo.sName.isEmpty()) sViewCaption += QStringLiteral(" - ") + Device->ExamInfo.sName;
    if (Device->nDataType == clsDevice::kFile)
        sViewCaption += QStringLiteral(" , ") + Device->MyTrc.sFileName;
    // The title is set only when it differs, so the refresh every second does not disturb an
    // unchanged window.
    if (windowTitle() != sViewCaption) setWindowTitle(sViewCaption);
    lblMatInfo->setText(Device->ExamInfo.ShowMatInfo());
    lblDiagnoseInfo->setText(Device->ExamInfo.ShowDiagnoseInfo());
}

// Called often, this compares each part with what was last shown (picture, line, silence icon,
// bar) and touches a widget only where it differs. It needs a device.
void frmView::AlarmMsg_Refresh() {
    if (Device->LED.nAlarmPicID != nShownAlarmPicID) {
        nShownAlarmPicID = Device->LED.nAlarmPicID;
        // The indicator blinks in its level's pattern: its picture changes with every phase.
        QPalette pal = cmdAlarmLED->palette();
        pal.setColor(QPalette::Button, alarmline::IndicatorColor(nShownAlarmPicID));
        // The button also fills its background from the window colour, so both roles get the
        // indicator's colour.
        pal.setColor(QPalette::Window, alarmline::IndicatorColor(nShownAlarmPicID));
        cmdAlarmLED->setPalette(pal);
    }
    QString s;
    // Sixteen spaces separate the alarm message from the info message that follows it.
    if (!Device->AlarmList.Msg.isEmpty()) s = Device->AlarmList.Msg + QString(16, u' ');
    sAlarmLine = s + Device->sInfoMsg;

    // Only a live bed reports alarms and faults in the line; an archived exam or a file gets an
    // empty one.
    const alarmline::Line line =
        Device->nDataType == clsDevice::kLive
            ? alarmline::Pick(alarmline::Entries(*Device), Device->AlarmList.nTopLevel, Device->AlarmList.Msg,
                              FaultText())
            : alarmline::Line{};
    // The colours belong to the line along with its text, so a change in either replaces all
    // three.
    if (!(line == ShownAlarm)) {
        ShownAlarm = line;
        lblAlarmLine->setText(line.sText);
        QPalette pal = lblAlarmLine->palette();
        pal.setColor(QPalette::Window, line.back);
        pal.setColor(QPalette::WindowText, line.fore);
        lblAlarmLine->setPalette(pal);
    }
    // Without a host the alarms count as not silenced and the picture is 110.
    const int32_t nSilencePic = g_host != nullptr && g_host->Silenced() ? 111 : 110;
    if (nShownSilencePicID != nSilencePic) {
        nShownSilencePicID = nSilencePic;
        cmdAlarmLED->setIcon(QIcon(statusstrip::SilencePicture(nSilencePic)));
    }
    // The question is asked relative to this view: with plain isVisible a hidden view would report
    // the bar as off each time and request a layout again and again. The bar takes height from the
    // panes, so its change needs a new layout.
    if (line.Visible() != picAlarmBar->isVisibleTo(this)) {
        picAlarmBar->setVisible(line.Visible());
        bNeedLayout = true;
    }
}

// A view that cannot be seen does no work in this tick, and showEvent repaints it when it comes
// back.
void frmView::TaskRun() {
    if (!Sched_Visible()) return;
    Sched.TaskRun(*this, mdlFunLib::TickCount());
}

// True means the window may close, false that closeEvent must ignore the request. A view without a
// device has already been unloaded and just agrees.
bool frmView::Form_Unload() {
    if (!Device) return true;
    if (Device->nDataType == clsDevice::kLive) {
        // Only when the program is ending does a live view really give up its parts; otherwise
        // closing it means no more than hiding it.
        if (gAppEx && gAppEx->bEnsureExit) {
            Form_Over();
            hide();
            return true;
        }
        // The last live view cannot be closed: the user gets a message and the window stays.
        if (mdlApp::CountViews(mdlApp::kDataLive) <= 1) {
            (void)mdlFunLib::MyMsgBox(LangStr(123), msgbox::kCritical);
            return false;
        }
        // Device, timer and panes are kept so that the view can be shown again. AfterUnload is
        // called here because closeEvent leaves early on false.
        hide();
        AfterUnload(m_nViewBed);
        return false;
    }
    if (Device->nDataType == clsDevice::kArchive && bExamChanged) {
        // A change that cannot be written back keeps the view open, so it is not lost with the bed.
        if (!gDB || gDB->Exam_Update(Device->ExamInfo) == 0) {
            (void)mdlFunLib::MyMsgBox(LangStr(926), msgbox::kCritical);
            // At the system's end request the program ends all the same: the box above went to
            // the error log, which names what was not written.
            if (!mdlFunLib::BoxesAfterStep::NobodyAnswers()) return false;
        }
        // Cleared once the write has succeeded or the system's end forces the exit, so that a
        // further pass does not try it again.
        bExamChanged = false;
    }
    // The order matters from here on. The CTG objects go while the bed still exists, the key is
    // built while Device can still be read, and Device is null before the host removes the bed, so
    // the view keeps no pointer to it.
    Form_Over();
    const QString sKey = mdlApp::DataSourceTag(Device->nDataType) + QString::number(nDeviceNo);
    Device = nullptr;
    if (g_host) g_host->RemoveDevice(sKey);
    hide();
    // From now on SetViewBed ignores changes of size, which could otherwise still reach a view
    // without a bed.
    bClosing = true;
    return true;
}

// Lets the host rearrange what remains. With no view left it only refreshes; after a large view it
// goes back to the main screen, after a normal one it lays the views out again. While the program
// is ending nothing is rearranged.
void frmView::AfterUnload(int32_t nViewBedWas) {
    if (!g_host) return;
    if (mdlApp::CountViews(mdlApp::kDataAll) == 0) {
        g_host->CMD_RefreshView();
    } else if (!(gAppEx && gAppEx->bEnsureExit)) {
        if (nViewBedWas != 0)
            g_host->CMD_MainScreen();
        else
            g_host->Form_ResizeEx();
    }
}

void frmView::closeEvent(QCloseEvent* event) {
    // Both values are read before Form_Unload, which may set Device to null and so hide what kind
    // of view this was.
    const bool bLiveExit = Device && Device->nDataType == clsDevice::kLive;
    const int32_t nViewBedWas = m_nViewBed;
    if (!Form_Unload()) {
        event->ignore();
        return;
    }
    event->accept();
    AfterUnload(nViewBedWas);
    // An exam's or file's view goes for good; a live view only at the program's exit.
    if (!bLiveExit || bClosing) deleteLater();
}

void frmView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Dragging a border sends many of these events, so only the flag is raised and the layout is
    // left for later.
    bNeedLayout = true;
}

void frmView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        // Minimized is asked first because Qt can report a window as minimized and maximized at
        // the same time.
        const viewlayout::WindowState s = isMinimized()   ? viewlayout::WindowState::Minimized
                                          : isMaximized() ? viewlayout::WindowState::Maximized
                                                          : viewlayout::WindowState::Normal;
        SetViewBed(viewlayout::ViewBedAfterResize(m_nViewBed, s));
        // Raised here as well, since SetViewBed returns early when the number stays the same,
        // although the window has still changed size.
        bNeedLayout = true;
    } else if (event->type() == QEvent::ActivationChange) {
        // On becoming active the host refreshes its view; on losing the activation the selection
        // in the trace is dropped.
        if (isActiveWindow()) {
            if (g_host) g_host->CMD_RefreshView();
        } else {
            CMD_CancelSelect();
        }
    }
}

void frmView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The task run skips a view that is not visible, so its pictures may be out of date when it
    // appears.
    Form_Paint();
}

// F1 is answered when the key is released and then goes no further. Without gAppEx it is passed on
// like any other key.
void frmView::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1 && gAppEx) {
        gAppEx->ShowHelp();
        return;
    }
    QWidget::keyReleaseEvent(event);
}
