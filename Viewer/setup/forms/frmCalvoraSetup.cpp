// The frame of the setup dialog: pages and tabs, rights, the hidden keys, OK and Cancel, layout.
// The groups are in frmCalvoraSetup_Groups.cpp.
#include "Viewer/setup/forms/frmCalvoraSetup.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTabBar>

#include "Viewer/bed/Globals.h"
#include "Viewer/bed/cltDevice.h"
#include "Viewer/database/PasswordHash.h"
#include "Viewer/database/forms/DbForms.h"
#include "Viewer/database/forms/frmReBuildDB.h"
#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsAppAttr.h"
#include "Viewer/framework/forms/ValidateOnLeave.h"
#include "Viewer/framework/forms/clsVarCtrl.h"
#include "Viewer/framework/forms/frmInputBox.h"
#include "Viewer/setup/cltUser.h"
#include "Viewer/setup/forms/SetupRules.h"
#include "Viewer/setup/forms/UserPage.h"
#include "common/Globals.h"
#include "common/clsAppEx.h"
#include "common/forms/FormHelpers.h"
#include "common/mdlDefine.h"
#include "common/mdlFunLib.h"

namespace {

using mdlFunLib::TwipsToPixels;

constexpr int kInnerWidth = 10080;
constexpr int kInnerHeight = 7905;

}  // namespace

frmCalvoraSetup::frmCalvoraSetup(QWidget* parent)
    : QDialog(parent),
      host(setupdlg::SetupHost()),
      tabMain(new QTabBar(this)),
      fraTabBox(new QFrame(this)),
      fraMain_Monitor(new QFrame(this)),
      fraMain_General(new QFrame(this)),
      fraMain_User(new QFrame(this)),
      fraMain_System(new QFrame(this)),
      cmdOK(new QPushButton(this)),
      cmdCancel(new QPushButton(this)),
      m_guard(new ValidateOnLeave(this)) {
    setObjectName(QStringLiteral("frmCalvoraSetup"));
    tabMain->setObjectName(QStringLiteral("tabMain"));
    fraMain_Monitor->setObjectName(QStringLiteral("fraMain_Monitor"));
    fraMain_General->setObjectName(QStringLiteral("fraMain_General"));
    fraMain_User->setObjectName(QStringLiteral("fraMain_User"));
    fraMain_System->setObjectName(QStringLiteral("fraMain_System"));
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    fraTabBox->setFrameShape(QFrame::StyledPanel);
    tabMain->setDrawBase(false);
    tabMain->setExpanding(false);
    cmdOK->setDefault(true);
    cmdCancel->setAutoDefault(false);

    BuildGroups();

    askServiceCode = [this]() -> std::optional<QString> {
        frmInputBox box(this);
        box.InputString(LangStr(122), LangStr(68), LangStr(351), QString(), 64, true, false, true);
        if (!box.bOK) return std::nullopt;
        return box.vInput.toString();
    };
    runRebuild = [this] {
        frmReBuildDB dlg(this);
        dlg.exec();
    };
    startDemo = [] {
        if (gDeviceList != nullptr) gDeviceList->SetDemo();
    };

    connect(tabMain, &QTabBar::currentChanged, this, [this](int) { tabMain_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, &frmCalvoraSetup::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmCalvoraSetup::cmdCancel_Click);
    m_guard->Exclude(cmdCancel);
    m_guard->Exclude(cmdReBuildDB);
    m_guard->Exclude(cmdDemo);
    // The form sees every key first, whichever control has the focus.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
    setFixedSize(TwipsToPixels(kInnerWidth), TwipsToPixels(kInnerHeight));
}

frmCalvoraSetup::~frmCalvoraSetup() = default;

QList<QFrame*> frmCalvoraSetup::Pages() const {
    return {fraMain_Monitor, fraMain_General, fraMain_User, fraMain_System};
}

void frmCalvoraSetup::Form_Load() {
    // 1. Captions.
    setWindowIcon(QApplication::windowIcon());
    setWindowTitle(LangStr(68));
    fraMain_Monitor->setWindowTitle(LangStr(500));
    fraMain_General->setWindowTitle(LangStr(501));
    fraMain_User->setWindowTitle(LangStr(610));
    fraMain_System->setWindowTitle(LangStr(506));
    cmdOK->setText(LangStr(1));
    cmdCancel->setText(LangStr(2));
    // 2. The groups' Init procedures in their order.
    InitFMOption();
    InitMOMOption();
    InitPrnOption();
    InitGUI();
    InitArchive();
    fraUserInfo->InitUserInfo();
    InitOption();
    InitMonitorLink();
    // 3., 4. The System page waits for the rights; the tabs and the selected page.
    fraMain_System->setEnabled(false);
    InitTabs();
    tabMain_Click();
    // 5., 6.
    ShowAllGroups();
    bOK = false;
    bRestart = false;
    nToBeDone = 0;
    // 7.
    mdlFunLib::SetFormFont(this);
    Form_Resize();
}

void frmCalvoraSetup::InitTabs() {
    fraMain_Monitor->setProperty("tag", QString::fromLatin1(setupdlg::kMonitor));
    fraMain_General->setProperty("tag", QString::fromLatin1(setupdlg::kGeneral));
    fraMain_User->setProperty("tag", QString::fromLatin1(setupdlg::kUser));
    fraMain_System->setProperty("tag", QString::fromLatin1(setupdlg::kSystem));
    const QSignalBlocker quiet(tabMain);
    while (tabMain->count() > 0) tabMain->removeTab(0);
    const bool bLoginOn = gAppAttr != nullptr && gAppAttr->nClassifiedUser != 0;
    for (const QString& sKey : setupdlg::TabKeys(bLoginOn)) {
        for (QFrame* page : Pages()) {
            if (page->property("tag").toString() != sKey) continue;
            const int n = tabMain->addTab(page->windowTitle());
            tabMain->setTabData(n, sKey);
        }
    }
    tabMain->setCurrentIndex(0);
    // The pages are drawn over the tab strip's box.
    fraTabBox->lower();
}

void frmCalvoraSetup::tabMain_Click() {
    const QString sKey = tabMain->tabData(tabMain->currentIndex()).toString();
    for (QFrame* page : Pages()) page->setVisible(page->property("tag").toString() == sKey);
}

void frmCalvoraSetup::EnableByUserClass() {
    const int32_t nClass = gUserList != nullptr ? gUserList->Class() : 0;
    for (QFrame* page : Pages())
        page->setEnabled(nClass >= setupdlg::PageClass(page->property("tag").toString()));
}

void frmCalvoraSetup::Prepare() {
    Form_Load();
    EnableByUserClass();
    dbforms::CentreOnScreen(this);
}

void frmCalvoraSetup::Form_ShowEx() {
    Prepare();
    exec();
}

bool frmCalvoraSetup::Form_KeyDown(int nKey, Qt::KeyboardModifiers modifiers) {
    if (nKey == Qt::Key_F1 && modifiers == Qt::NoModifier) {
        mdlFunLib::ShowFormHelp();
        return true;
    }
    switch (setupdlg::HiddenKeyOf(nKey, modifiers)) {
        case setupdlg::HiddenKey::kServiceLevel:
            EnterServiceLevel();
            return true;
        case setupdlg::HiddenKey::kMonitorLink:
            fraMonitorLink->setEnabled(true);
            return true;
        case setupdlg::HiddenKey::kNone:
            break;
    }
    return false;
}

void frmCalvoraSetup::EnterServiceLevel() {
    if (gUserList == nullptr) return;
    if (!gUserList->Over(3)) {
        // The service level is a right: it needs the setup password, which is neither logged nor kept.
        const std::optional<QString> sCode = askServiceCode ? askServiceCode() : std::nullopt;
        if (!sCode || !db::SameText(*sCode, conSetupPassword)) return;
        gUserList->SetClass(3);
    }
    EnableByUserClass();
    tabMain_Click();
}

void frmCalvoraSetup::cmdOK_Click() {
    // A text that fails its check keeps the focus and OK does not take place.
    if (!m_guard->CheckAll()) return;
    ApplyAllGroups();
    if (host.SaveAllAttr) host.SaveAllAttr();
    bOK = true;
    if (bRestart) mdlFunLib::MyMsgBox(LangStr(684), msgbox::kInformation);
    accept();
}

void frmCalvoraSetup::cmdCancel_Click() {
    reject();
}

void frmCalvoraSetup::Form_Resize() {
    setupdlg::LayoutFrame(this, tabMain, fraTabBox, Pages(), {cmdCancel, cmdOK});
}

bool frmCalvoraSetup::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (Form_KeyDown(key->key(), key->modifiers())) return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmCalvoraSetup::keyPressEvent(QKeyEvent* event) {
    if (Form_KeyDown(event->key(), event->modifiers())) return;
    if (mdlFunLib::EnterToTab(this, event->key())) return;
    QDialog::keyPressEvent(event);
}

void frmCalvoraSetup::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    Form_Resize();
}
