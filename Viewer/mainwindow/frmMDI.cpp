#include "Viewer/mainwindow/frmMDI.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

#include "Viewer/bed/BedPorts.h"
#include "Viewer/bed/Globals.h"
#include "Viewer/bed/cltDevice.h"
#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsAppAttr.h"
#include "Viewer/framework/mdlApp.h"
#include "Viewer/link/LiveCore.h"
#include "Viewer/link/TovraComm.h"
#include "Viewer/link/clsHost.h"
#include "Viewer/setup/cltUser.h"
#include "common/Globals.h"
#include "common/clsAppEx.h"
#include "common/forms/FormHelpers.h"
#include "common/funlib/ErrorLog.h"
#include "common/funlib/Tick.h"
#include "common/mdlDefine.h"
#include "common/platform/Clock.h"

namespace {

// The frame's back colour &H808000 (blue 128, green 128).
const QColor kBackColor(0, 128, 128);
// Design heights in twips: the toolbar 630, the status strip 360.
constexpr int kToolBarTwips = 630;
constexpr int kStatusTwips = 360;

}  // namespace

frmMDI::frmMDI(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("frmMDI"));
    // 1. Caption and back colour.
    sCaption = (gAppEx != nullptr ? gAppEx->sProductName : QString()) + QStringLiteral(" V") + conVersion;
    setWindowTitle(sCaption);
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // 2. The frame shows a bed view only when it is shown explicitly (the views are added hidden).
    mdiArea = new QMdiArea(body);
    mdiArea->setBackground(kBackColor);
    layout->addWidget(mdiArea, 1);
    // 3. The toolbar, then the status strip.
    tbrMain = new QToolBar(QStringLiteral("tbrMain"), this);
    tbrMain->setObjectName(QStringLiteral("tbrMain"));
    tbrMain->setMovable(false);
    tbrMain->setFloatable(false);
    tbrMain->setFixedHeight(mdlFunLib::TwipsToPixels(kToolBarTwips));
    addToolBar(Qt::TopToolBarArea, tbrMain);
    ToolBar_Init();
    picStatus = new StatusStrip(*this, body);
    picStatus->setFixedHeight(mdlFunLib::TwipsToPixels(kStatusTwips));
    layout->addWidget(picStatus);
    setCentralWidget(body);
    picStatus->StatusBar_Init();
    // 4. The main timer, off until the first second.
    tmrMain = new QTimer(this);
    tmrMain->setInterval(100);
    connect(tmrMain, &QTimer::timeout, this, &frmMDI::TaskRun);
    // 6. The strip stays hidden; its code still runs.
    picStatus->hide();
    // 7. Without the system menu when the operating system is to be kept from the user.
    if (gAppAttr != nullptr && gAppAttr->DisableOS() != 0) mdlApp::SetSysMenu(this, false);
    // 8. Maximised (also placed over the screen's work area, for a desktop without a window manager),
    // 9. the configured font.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) setGeometry(screen->availableGeometry());
    setWindowState(Qt::WindowMaximized);
    mdlFunLib::SetFormFont(this, gAppEx != nullptr ? gAppEx->nChartset : 0);
    // Trace files dropped on the frame are opened.
    setAcceptDrops(true);
    SetViewHost(this);
    bed::SetSilencePort(picStatus);
}

frmMDI::~frmMDI() {
    tmrMain->stop();
    if (ViewHost() == this) SetViewHost(nullptr);
    if (bed::GetSilencePort() == picStatus) bed::SetSilencePort(nullptr);
    // The views go before the core and the strip they call.
    for (QMdiSubWindow* sub : mdiArea->subWindowList()) delete sub;
}

void frmMDI::Form_Init(const std::function<void()>& pump) {
    picStatus->DevLEDList_Init();
    if (gDeviceList != nullptr && gHostList != nullptr) {
        m_core = std::make_unique<livelink::LiveCore>(*gDeviceList, *gHostList,
                                                      gAppAttr != nullptr ? gAppAttr->nTCPPort : 3300);
        (void)m_core->TovraComm_Init();
    }
    const int nCount = gDeviceList != nullptr ? gDeviceList->Count() : 0;
    QMdiSubWindow* last = nullptr;
    for (int i = 1; i <= nCount; ++i) last = SubWindowOf(AddView(gDeviceList->Item(i), false));
    // Maximising one child maximises them all; the view takes its full state.
    if (last != nullptr) last->setWindowState(Qt::WindowMaximized);
    picStatus->AreaList_Init();
    CMD_RefreshView();
    if (m_core) {
        m_core->TaskStart(pump);
        tmrMain->start();
    }
    tbrMain->setEnabled(true);
}

frmView* frmMDI::AddView(clsDevice* bed, bool bShow) {
    auto* view = new frmView();
    QMdiSubWindow* sub = mdiArea->addSubWindow(view);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->hide();
    view->installEventFilter(this);
    sub->installEventFilter(this);
    // The size a restored frame goes back to: the view's own, not the bare title of a frame that was
    // maximised before it was ever shown.
    sub->resize(sub->sizeHint());
    // A view that goes (an exam's or file's, closed) takes its frame with it.
    connect(view, &QObject::destroyed, sub, &QObject::deleteLater);
    view->Form_Init(bed, bShow);
    return view;
}

void frmMDI::TaskRun() {
    if (bNeedResizeEx) {
        bNeedResizeEx = false;
        Form_ResizeEx();
    }
    if (m_core) (void)m_core->Tick(platform::clock().Milliseconds(), this);
}

void frmMDI::TaskOver() {
    tmrMain->stop();
}

bool frmMDI::TimerRunning() const {
    return tmrMain->isActive();
}

int32_t frmMDI::StartTime() const {
    return m_core ? m_core->Clock().StartTick() : 0;
}

void frmMDI::StatusBar_Refresh() {
    picStatus->StatusBar_Refresh();
}

void frmMDI::TovraComm_TaskRun() {
    if (m_core) m_core->Link().TovraComm_TaskRun();
}

void frmMDI::Area_Notify() {
    picStatus->Area_Notify();
}

void frmMDI::GetBackWin(float& Left, float& Top, float& Width, float& Height) const {
    const QRect r = frameGeometry();
    Left = static_cast<float>(r.x() * mdlFunLib::kTwipsPerPixel);
    Top = static_cast<float>(r.y() * mdlFunLib::kTwipsPerPixel);
    Width = static_cast<float>(r.width() * mdlFunLib::kTwipsPerPixel);
    Height = static_cast<float>(r.height() * mdlFunLib::kTwipsPerPixel);
}

// ---------------------------------------------------------------------------------------------
// Size

void frmMDI::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    MDIForm_Resize();
}

void frmMDI::MDIForm_Resize() {
    if (!(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))) {
        const int w = std::max(width(), static_cast<int>(conMinMDIWidth));
        const int h = std::max(height(), static_cast<int>(conMinMDIHeight));
        if (w != width() || h != height()) resize(w, h);
    }
    if (windowState() & Qt::WindowMinimized) return;
    picStatus->PlaceControls(width());
    bNeedResizeEx = true;
}

// ---------------------------------------------------------------------------------------------
// The views' frames follow the views: shown, hidden and maximised together.

bool frmMDI::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    if (type != QEvent::ShowToParent && type != QEvent::HideToParent && type != QEvent::WindowStateChange)
        return QMainWindow::eventFilter(watched, event);
    auto* view = qobject_cast<frmView*>(watched);
    auto* frame = qobject_cast<QMdiSubWindow*>(watched);
    if (view != nullptr) frame = SubWindowOf(view);
    if (frame != nullptr && view == nullptr) view = qobject_cast<frmView*>(frame->widget());
    if (view == nullptr || frame == nullptr || m_bSyncing) return QMainWindow::eventFilter(watched, event);
    m_bSyncing = true;
    constexpr Qt::WindowStates kSize = Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen;
    if (watched == view) {
        if (type == QEvent::ShowToParent && frame->isHidden()) frame->show();
        if (type == QEvent::HideToParent && !frame->isHidden()) frame->hide();
        if (type == QEvent::WindowStateChange &&
            (frame->windowState() & kSize) != (view->windowState() & kSize))
            frame->setWindowState((frame->windowState() & ~kSize) | (view->windowState() & kSize));
    } else if (type == QEvent::WindowStateChange &&
               (frame->windowState() & kSize) != (view->windowState() & kSize)) {
        view->setWindowState((view->windowState() & ~kSize) | (frame->windowState() & kSize));
    }
    m_bSyncing = false;
    return QMainWindow::eventFilter(watched, event);
}

QMdiSubWindow* frmMDI::SubWindowOf(const frmView* view) const {
    for (QMdiSubWindow* sub : mdiArea->subWindowList())
        if (sub->widget() == view) return sub;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Closing

namespace mdiclose {

Step QueryUnload(bool bUserOK, bool bEnsureExit, bool bWaitArchive) {
    if (!bUserOK) return Step::Refuse;
    if (bEnsureExit) return Step::Close;
    return bWaitArchive ? Step::Ask : Step::Close;
}

}  // namespace mdiclose

void frmMDI::closeEvent(QCloseEvent* event) {
    if (m_bUnloaded) {
        event->accept();
        return;
    }
    if (!MDIForm_QueryUnload() || !UnloadViews()) {
        event->ignore();
        return;
    }
    event->accept();
    MDIForm_Unload();
}

void frmMDI::ExitForSystem() {
    // A dialog runs its own loop; the main window closes only after every one has returned.
    mdlFunLib::CloseModalWindows(this, this, [this] {
        if (gUserList != nullptr) gUserList->SetClass(3);
        if (gAppEx != nullptr) gAppEx->bEnsureExit = true;
        close();
    });
}

bool frmMDI::MDIForm_QueryUnload() {
    if (gAppEx == nullptr) return true;
    const bool bUserOK = gUserList != nullptr && gUserList->Over(1);
    const bool bWait = gDeviceList != nullptr && gDeviceList->CheckWaitArchive();
    switch (mdiclose::QueryUnload(bUserOK, gAppEx->bEnsureExit, bWait)) {
        case mdiclose::Step::Refuse:
            return false;
        case mdiclose::Step::Ask:
            if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
            if (mdlFunLib::MyMsgBox(LangStr(73), msgbox::kYesNoQuestion, QString()) != msgbox::kYes)
                return false;
            break;
        case mdiclose::Step::Close:
            break;
    }
    gAppEx->bEnsureExit = true;
    return true;
}

// Every child unloads before the frame; one that refuses keeps the program running.
bool frmMDI::UnloadViews() {
    for (QMdiSubWindow* sub : mdiArea->subWindowList()) {
        auto* view = qobject_cast<frmView*>(sub->widget());
        if (view != nullptr && !view->bClosing && !view->close()) return false;
    }
    return true;
}

void frmMDI::MDIForm_Unload() {
    TaskOver();
    if (m_core) m_core->TovraComm_Over();
    m_bUnloaded = true;
    for (QMdiSubWindow* sub : mdiArea->subWindowList()) delete sub;
    ViewBedForm = nullptr;
    if (m_mainOver) m_mainOver();
}
