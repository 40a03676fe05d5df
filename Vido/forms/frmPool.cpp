/*
 * Builds the gateway's pages and lists, creates the Ethernet, serial and Tovra links and drives
 * them from one timer. The constructor makes the widgets only; Form_Init must follow, creates the
 * links and starts the timer as its last step. Each tick goes to m_loop, which calls back into
 * SecondWork for the links and lists and into PostClose for a delayed close. TaskOver undoes the
 * start: timer, dialog, links, the global lists they were built on, and last the objects that
 * mdlSubMain owns.
 */
#include "Vido/forms/frmPool.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QGroupBox>
#include <QPainter>
#include <QPixmap>
#include <QTabBar>
#include <QTreeWidget>

#include "Vido/EthServer.h"
#include "Vido/Globals.h"
#include "Vido/SerialLink.h"
#include "Vido/TovraFrame.h"
#include "Vido/TovraLink.h"
#include "Vido/clsAppAttr.h"
#include "Vido/clsTovra.h"
#include "Vido/cltEthDev.h"
#include "Vido/forms/PoolView.h"
#include "Vido/forms/frmDevConfig.h"
#include "Vido/forms/mdlSubMain.h"
#include "common/clsAppEx.h"
#include "common/forms/FormHelpers.h"
#include "common/mdlFunLib.h"
#include "common/platform/Paths.h"
#include "common/platform/Termination.h"
#include "common/platform/WindowTitles.h"
#include "common/vb/Convert.h"

namespace vido {

// Set by mdlSubMain::Main after the constructor has returned, so it is still null while Form_Load
// runs.
frmPool* gPool = nullptr;

namespace {

const QString kApp = QStringLiteral("Calvora");
constexpr int kBackMs = 100;

QIcon StatusIcon(const QColor& c) {
    QPixmap pm(16, 16);
    // A new QPixmap holds undefined pixels, so it is cleared before the circle is drawn.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(c.darker(160)));
    p.setBrush(c);
    p.drawEllipse(QRectF(2.5, 2.5, 11, 11));
    return QIcon(pm);
}

int32_t ReadNumber(const QString& sSection, const QString& sKey) {
    return vb::ValLong(mdlFunLib::MyGetSetting(kApp, sSection, sKey, "0"));
}

}  // namespace

frmPool::frmPool(QWidget* parent) : QWidget(parent) {
    m_loop.secondWork = [this] { SecondWork(); };
    m_loop.postClose = [this] { PostClose(); };
    connect(&m_tmrBack, &QTimer::timeout, this, &frmPool::TaskRun);
    Form_Load();
}

frmPool::~frmPool() {
    m_tmrBack.stop();
    if (gPool == this) gPool = nullptr;
}

void frmPool::Form_Load() {
    // Set before the TitledWindow below is made, since that takes its name from windowTitle().
    setWindowTitle(gAppEx ? gAppEx->PrjName : platform::ExeName());
    m_imgOffline = StatusIcon(QColor(160, 160, 160));
    m_imgOnline = StatusIcon(QColor(0, 170, 0));
    // The tab strip first, so that the pages lie over it.
    m_tabPanel = new QFrame(this);
    m_tabPanel->setFrameShape(QFrame::StyledPanel);
    m_tabMain = new QTabBar(this);
    m_tabMain->setObjectName(QStringLiteral("tabMain"));
    m_tabMain->setDrawBase(true);
    // There is no tab until Form_Init adds one, so the handler cannot run before the four frames
    // it walks exist.
    connect(m_tabMain, &QTabBar::currentChanged, this, [this] { tabMain_Click(); });
    const auto frame = [this](const char* name, const QString& caption) {
        auto* f = new QGroupBox(caption, this);
        f->setObjectName(QString::fromLatin1(name));
        f->hide();
        return f;
    };
    m_fraEthernet = frame("fraEthernet", QStringLiteral("Ethernet"));
    m_fraRS485 = frame("fraRS485", QStringLiteral("RS485"));
    m_fraCalvora = frame("fraCalvora", QStringLiteral("Calvora"));
    m_fraTovra = frame("fraTovra", QStringLiteral("Tovra"));
    // Each lower() sends its widget to the very bottom, so the panel, lowered last, ends up under
    // the tab bar.
    m_tabMain->lower();
    m_tabPanel->lower();
    const auto list = [](const char* name, QWidget* page) {
        auto* l = new QTreeWidget(page);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    m_lsvEthDevStat = list("lsvEthDevStat", m_fraEthernet);
    m_lsvRS485DevStat = list("lsvRS485DevStat", m_fraRS485);
    m_lsvCalvoraDevStat = list("lsvCalvoraDevStat", m_fraCalvora);
    m_lsvTovraStat = list("lsvTovraStat", m_fraTovra);
    m_picRS485LoopMsg = new LoopTextPicture(m_fraRS485);
    m_picRS485LoopMsg->setObjectName(QStringLiteral("picRS485LoopMsg"));
    m_picDevHistogram = new HistogramPicture(
        [this] {
            HistogramPicture::Data d;
            QTreeWidgetItem* row = m_lsvRS485DevStat->currentItem();
            if (!m_serial || !row || row->text(0).isEmpty()) return d;
            // Rows count from 0 and the link's devices from 1: row 0 is Item(1). An item that is
            // not top-level gives -1 + 1 = 0 and is turned away by the range test.
            const int i = m_lsvRS485DevStat->indexOfTopLevelItem(row) + 1;
            if (i < 1 || i > m_serial->Count() || !m_serial->Item(i)) return d;
            clsDevice::Histogram h{};
            m_serial->Item(i)->GetReceiveTimeBuf(h);
            std::copy(h.begin(), h.end(), d.counters.begin());
            d.nDeviceNo = m_serial->Item(i)->nDeviceNo;
            d.bValid = true;
            return d;
        },
        m_fraRS485);
    m_picDevHistogram->setObjectName(QStringLiteral("picDevHistogram"));
    connect(m_lsvRS485DevStat, &QTreeWidget::currentItemChanged, m_picDevHistogram,
            [this] { m_picDevHistogram->update(); });
    connect(m_lsvRS485DevStat, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* row) { lsvRS485DevStat_DblClick(row); });

    // The system ending the gateway (shut-down, Ctrl+C) closes it as the viewer's request does;
    // taken before the gateway makes itself known, so no end request finds it without its handler.
    m_terminate = std::make_unique<platform::TerminationRequests>();
    connect(m_terminate.get(), &platform::TerminationRequests::requested, this, [this] { close(); });
    // Where a viewer on this PC finds the gateway to ask it to close: a local server (owner-only)
    // under the window's title, and then its process id, so a viewer that reads the id finds the
    // window to ask.
    m_titled = std::make_unique<platform::TitledWindow>(windowTitle());
    connect(m_titled.get(), &platform::TitledWindow::closeRequested, this, [this] { close(); });
    mdlFunLib::MySaveSetting(kApp, QStringLiteral("Vido"), QStringLiteral("hWnd"),
                             QString::number(QCoreApplication::applicationPid()));

    // The index is the socket state's number, so the order must stay; SockStateName(7) gives
    // sckConnected, and -1 or 12 gives the last entry.
    m_sSockStateName = {QStringLiteral("sckClosed"),        QStringLiteral("sckOpen"),
                        QStringLiteral("sckListening"),     QStringLiteral("sckConnectionPending"),
                        QStringLiteral("sckResolvingHost"), QStringLiteral("sckHostResolved"),
                        QStringLiteral("sckConnecting"),    QStringLiteral("sckConnected"),
                        QStringLiteral("sckClosing"),       QStringLiteral("sckError"),
                        QStringLiteral("unknown")};
    m_loop.bCloseRequest = false;
    resize(mdlFunLib::TwipsToPixels(7815), mdlFunLib::TwipsToPixels(6450));
    mdlFunLib::SetFormFont(this);
}

// gRS485 and gPMProtocol are dereferenced without a check and must exist by now; gAppAttr may be
// null, and defaults then apply.
void frmPool::Form_Init() {
    m_bShowLoop = gAppAttr && gAppAttr->nShow485Loop != 0;
    // m_tovra is tested at the time of the call because the Tovra link is created only further
    // down.
    gEthDevList = new cltEthDev(*gRS485, *gPMProtocol, [this](const QByteArray& buf, int32_t nLen) {
        if (m_tovra) m_tovra->Tovra_SendData(kLiveDeviceNo, buf, nLen);
    });
    m_eth = std::make_unique<EthServer>(*gEthDevList, this);
    m_eth->Eth_TaskInit();
    lsvEthDevStat_Init();
    m_tabMain->addTab(m_fraEthernet->title());

    // Any protocol number but 0 means the bus: 2 gives m_bBus true and a link of kind 1. Only the
    // matching serial page gets a tab, so there are three tabs for four pages.
    m_bBus = gAppAttr && gAppAttr->nCommProtocol != 0;
    m_serial = MakeSerialLink(m_bBus ? 1 : 0, this);
    if (m_serial) m_serial->TaskInit();
    lsvSerialDevStat_Init(m_bBus ? m_lsvRS485DevStat : m_lsvCalvoraDevStat, m_bBus);
    m_tabMain->addTab(m_bBus ? m_fraRS485->title() : m_fraCalvora->title());

    gTovraList = new cltTovra();
    m_tovra = std::make_unique<TovraLink>(*gTovraList, gAppAttr ? gAppAttr->nTCPPort : 3300, this);
    m_tovra->Tovra_TaskInit();
    lsvTovraStat_Init();
    m_tabMain->addTab(m_fraTovra->title());

    m_tabMain->setCurrentIndex(0);
    // Called directly because setCurrentIndex emits nothing when tab 0 is already the current one.
    tabMain_Click();
    Form_Resize();
    ApplyVisible(true);
    // Last, because the timer's passes use the links and lists made above.
    TaskInit();
}

void frmPool::TaskInit() {
    m_loop.TaskInit();
    // The serial link is given the loop's clock value, so m_loop.TaskInit has to come before this.
    if (m_serial) m_serial->MainLoopStart(m_loop.nMainLoopClk);
    m_tmrBack.start(kBackMs);
}

void frmPool::TaskRun() {
    m_loop.TaskRun();
}

void frmPool::SecondWork() {
    // The serial side first, then the Ethernet server, then the stations.
    if (m_serial && !m_bBus) lsvSerialDevStat_Refresh(m_lsvCalvoraDevStat, false);
    if (m_serial && m_bBus) picRS485LoopMsg_Refresh();
    // The single-port list above shows the state before this call, the bus list below the state
    // after it.
    if (m_serial) m_serial->SecondWork();
    if (m_serial && m_bBus) {
        lsvSerialDevStat_Refresh(m_lsvRS485DevStat, true);
        if (CanBeSeen()) m_picDevHistogram->update();
    }
    if (gEthDevList && m_eth) {
        m_eth->Eth_TaskRun();
        lsvEthDevStat_Refresh();
    }
    if (m_tovra) {
        m_tovra->Tovra_TaskRun();
        lsvTovraStat_Refresh();
    }
    // A station's output count is the bytes of the last second, whether or not it was shown.
    ResetStationOutput();
    // Read again every second, like Main/nVisible in ApplyVisible, so a changed setting takes
    // effect without a restart.
    if (gAppEx) gAppEx->nDEBUG = ReadNumber(QStringLiteral("AppEx"), QStringLiteral("nDEBUG"));
    ApplyVisible(false);
}

// Shows or hides the window only when the setting and the present state differ. Qt counts a
// minimized window as visible, so one the user has minimized is not maximized again each second.
// The first call never hides.
void frmPool::ApplyVisible(bool bFirst) {
    const bool bWanted = ReadNumber(QStringLiteral("Main"), QStringLiteral("nVisible")) != 0;
    if (bWanted && !isVisible()) {
        showMaximized();
    } else if (!bFirst && !bWanted && isVisible()) {
        hide();
    }
}

bool frmPool::CanBeSeen() const {
    return isVisible() && !isMinimized();
}

// A direct close() could reach TaskOver and delete the links while the loop is still in its pass.
// With this as the context object, Qt drops the queued call if the window is destroyed first.
void frmPool::PostClose() {
    // Like a posted window message: handled by the event loop after this pass has ended.
    QMetaObject::invokeMethod(
        this, [this] { close(); }, Qt::QueuedConnection);
}

// Requests from the user, the system, a viewer and PostClose all arrive here. While Form_Unload
// refuses, the event is ignored and the links keep running; only an accepted close goes on to
// TaskOver.
void frmPool::closeEvent(QCloseEvent* e) {
    if (!m_loop.Form_Unload()) {
        e->ignore();
        return;
    }
    e->accept();
    TaskOver();
}

void frmPool::TaskStop() {
    m_tmrBack.stop();
}

void frmPool::TaskOver() {
    // The timer stops first, so that no further pass starts on links that are being released.
    TaskStop();
    if (m_devConfig) m_devConfig->reject();
    if (m_serial) {
        m_serial->TaskOver();
        m_serial.reset();
    }
    if (gEthDevList) {
        // The server was built on *gEthDevList, so it is stopped and released before the list is
        // deleted. The Tovra link goes later, as the list's send callback may still use it.
        if (m_eth) m_eth->Eth_TaskOver();
        m_eth.reset();
        delete gEthDevList;
        gEthDevList = nullptr;
    }
    if (m_tovra) m_tovra->Tovra_TaskOver();
    m_tovra.reset();
    // Deleted after the link that was built on it; delete does nothing on null, so no check is
    // needed.
    delete gTovraList;
    gTovraList = nullptr;
    // The stored id goes with this process, so it can never name a later process by chance; a
    // newer gateway's id is left alone.
    const QString sMine = QString::number(QCoreApplication::applicationPid());
    if (mdlFunLib::MyGetSetting(kApp, QStringLiteral("Vido"), QStringLiteral("hWnd"), "0") == sMine)
        mdlFunLib::MySaveSetting(kApp, QStringLiteral("Vido"), QStringLiteral("hWnd"), QStringLiteral("0"));
    // The id is withdrawn before the window's name goes, the reverse of the order at the start.
    m_titled.reset();
    // Must stay last: it frees gRS485, gPMProtocol and gAppAttr, on which the links and lists were
    // set up.
    mdlSubMain::MainOver();
}

// Pages are matched by title, not by index, because tab 1 is RS485 on the bus and Calvora on the
// single port. A tab's text must therefore equal its frame's title.
void frmPool::tabMain_Click() {
    const QString sSelected = m_tabMain->tabText(m_tabMain->currentIndex());
    for (QGroupBox* f : {m_fraEthernet, m_fraRS485, m_fraCalvora, m_fraTovra})
        f->setVisible(m_tabMain->count() > 0 && f->title() == sSelected);
}

void frmPool::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    Form_Resize();
}

void frmPool::Form_Resize() {
    if (isMinimized()) return;
    const PoolLayout l =
        LayoutPool(mdlFunLib::PixelsToTwips(width()), mdlFunLib::PixelsToTwips(height()), m_bShowLoop);
    const QRect tab = ToPixels(l.tab);
    const int head = m_tabMain->sizeHint().height();
    m_tabMain->setGeometry(tab.left(), tab.top(), tab.width(), head);
    // The panel starts one pixel under the tab head and is one pixel taller to make up for it:
    // with a head of 30 and a height of 400 it runs from 29 for 371 pixels and still ends at 400.
    m_tabPanel->setGeometry(tab.left(), tab.top() + head - 1, tab.width(), tab.height() - head + 1);
    for (QGroupBox* f : {m_fraEthernet, m_fraRS485, m_fraCalvora, m_fraTovra})
        f->setGeometry(ToPixels(l.frame));
    for (QTreeWidget* lsv : {m_lsvEthDevStat, m_lsvCalvoraDevStat, m_lsvTovraStat})
        lsv->setGeometry(ToPixels(l.list));
    m_picRS485LoopMsg->setVisible(m_bShowLoop);
    m_lsvRS485DevStat->setGeometry(ToPixels(l.rs485List));
    if (m_bShowLoop) m_picRS485LoopMsg->setGeometry(ToPixels(l.loopPic));
    m_picDevHistogram->setGeometry(ToPixels(l.histogram));
}

// The index follows this fixed order, not the tabs: on the single port the Tovra page is 3 while
// its tab is 2.
QWidget* frmPool::Page(int i) const {
    const QGroupBox* pages[] = {m_fraEthernet, m_fraRS485, m_fraCalvora, m_fraTovra};
    return (i >= 0 && i < 4) ? const_cast<QGroupBox*>(pages[i]) : nullptr;
}

// Defined here because the header only forward-declares LoopTextPicture, and the conversion to
// QWidget needs the full class.
QWidget* frmPool::picRS485LoopMsg() const {
    return m_picRS485LoopMsg;
}

QWidget* frmPool::picDevHistogram() const {
    return m_picDevHistogram;
}

QString frmPool::SockStateName(int nState) const {
    return (nState >= 0 && nState <= 9) ? m_sSockStateName[static_cast<size_t>(nState)]
                                        : m_sSockStateName[10];
}

}  // namespace vido
