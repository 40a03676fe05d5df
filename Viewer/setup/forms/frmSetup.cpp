// The frame of the full setup dialog: pages and tabs, rights, the service codes and hidden keys,
// OK, Cancel, Default and layout. The groups are in frmSetup_Groups.cpp.
#include "Viewer/setup/forms/frmSetup.h"

#include <QApplication>
#include <QColorDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>

#include "Viewer/bed/Globals.h"
#include "Viewer/bed/cltDevice.h"
#include "Viewer/bed/forms/frmDeviceAdd.h"
#include "Viewer/database/forms/DbForms.h"
#include "Viewer/database/forms/frmReBuildDB.h"
#include "Viewer/framework/forms/ValidateOnLeave.h"
#include "Viewer/framework/forms/clsVarCtrl.h"
#include "Viewer/framework/forms/frmInputBox.h"
#include "Viewer/setup/cltUser.h"
#include "Viewer/setup/forms/SetupRules.h"
#include "Viewer/setup/forms/UserPage.h"
#include "common/Globals.h"
#include "common/forms/FileDialogs.h"
#include "common/forms/FormHelpers.h"
#include "common/mdlDefine.h"
#include "common/mdlFunLib.h"

namespace {

using mdlFunLib::TwipsToPixels;

constexpr int kInnerWidth = 10320;
constexpr int kInnerHeight = 8520;

}  // namespace

frmSetup::frmSetup(QWidget* parent)
    : QDialog(parent),
      host(setupdlg::SetupHost()),
      tabMain(new QTabBar(this)),
      fraTabBox(new QFrame(this)),
      fraMain_Monitor(new QFrame(this)),
      fraMain_General(new QFrame(this)),
      fraMain_MatInfo(new QFrame(this)),
      fraMain_User(new QFrame(this)),
      fraMain_System(new QFrame(this)),
      fraMain_Service(new QFrame(this)),
      cmdOK(new QPushButton(this)),
      cmdCancel(new QPushButton(this)),
      cmdService(new QPushButton(this)),
      m_guard(new ValidateOnLeave(this)) {
    setObjectName(QStringLiteral("frmSetup"));
    tabMain->setObjectName(QStringLiteral("tabMain"));
    fraMain_Monitor->setObjectName(QStringLiteral("fraMain_Monitor"));
    fraMain_General->setObjectName(QStringLiteral("fraMain_General"));
    fraMain_MatInfo->setObjectName(QStringLiteral("fraMain_MatInfo"));
    fraMain_User->setObjectName(QStringLiteral("fraMain_User"));
    fraMain_System->setObjectName(QStringLiteral("fraMain_System"));
    fraMain_Service->setObjectName(QStringLiteral("fraMain_Service"));
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdService->setObjectName(QStringLiteral("cmdService"));
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    fraTabBox->setFrameShape(QFrame::StyledPanel);
    tabMain->setDrawBase(false);
    tabMain->setExpanding(false);
    cmdOK->setDefault(true);
    cmdCancel->setAutoDefault(false);
    cmdService->setAutoDefault(false);

    BuildMonitor();
    BuildGeneral();
    BuildMatInfo();
    BuildSystem();
    BuildService();
    WireDefaults();

    connect(tabMain, &QTabBar::currentChanged, this, [this](int) { tabMain_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, &frmSetup::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmSetup::cmdCancel_Click);
    connect(cmdService, &QPushButton::clicked, this, &frmSetup::cmdService_Click);
    // Leaving a box for these checks nothing: they do not run the field check.
    for (QWidget* w :
         std::initializer_list<QWidget*>{cmdCancel, cmdService, cmdSaveAsUserDefault, cmdLoadUserDefault,
                                         cmdLoadManufacturerDefault, cmdReBuildDB, cmdDemo})
        m_guard->Exclude(w);
    // The form sees every key first, whichever control has the focus.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
    setFixedSize(TwipsToPixels(kInnerWidth), TwipsToPixels(kInnerHeight));
}

frmSetup::~frmSetup() = default;

void frmSetup::WireDefaults() {
    askServiceCode = [this]() -> std::optional<QString> {
        frmInputBox box(this);
        box.InputString(LangStr(122), LangStr(351), LangStr(351), QString(), 8, true, false, true);
        if (!box.bOK) return std::nullopt;
        return box.vInput.toString();
    };
    pickColor = [this](const QColor& preset) {
        // Sixteen custom colours that start black each time.
        for (int i = 0; i < QColorDialog::customCount(); ++i)
            QColorDialog::setCustomColor(i, QColor(Qt::black));
        const QColor c = QColorDialog::getColor(preset, this);
        return c.isValid() ? c : preset;
    };
    pickFile = [this](QString& sFile, const QString& sExt, bool bSave) {
        return mdlFunLib::FileDialog(sFile, sExt, bSave, this, false);
    };
    addDevice = [this](int32_t nProposed) -> std::optional<std::pair<int32_t, QString>> {
        frmDeviceAdd dlg(this);
        dlg.Form_ShowEx(nProposed);
        if (!dlg.bOK) return std::nullopt;
        return std::pair{dlg.nDeviceNo, dlg.sCaption};
    };
    runRebuild = [this] {
        frmReBuildDB dlg(this);
        dlg.exec();
    };
    runChangeDBType = [this](int32_t nNewDBType) {
        frmChangeDBType dlg(this);
        dlg.Form_ShowEx(nNewDBType);
    };
    startDemo = [] {
        if (gDeviceList != nullptr) gDeviceList->SetDemo();
    };
}

QList<QFrame*> frmSetup::Pages() const {
    return {fraMain_Monitor, fraMain_General, fraMain_MatInfo, fraMain_User, fraMain_System, fraMain_Service};
}

void frmSetup::Form_Load() {
    // 1. Captions.
    setWindowIcon(QApplication::windowIcon());
    setWindowTitle(LangStr(68));
    fraMain_Monitor->setWindowTitle(LangStr(500));
    fraMain_General->setWindowTitle(LangStr(501));
    fraMain_MatInfo->setWindowTitle(LangStr(503));
    fraMain_User->setWindowTitle(LangStr(610));
    fraMain_System->setWindowTitle(LangStr(506));
    fraMain_Service->setWindowTitle(LangStr(504));
    cmdOK->setText(LangStr(1));
    cmdCancel->setText(LangStr(2));
    cmdService->setText(LangStr(652));
    // 2. The groups' Init procedures in their order.
    InitFMOption();
    InitMOMOption();
    InitPrnOption();
    InitGUI();
    InitUserInfo();
    InitAlarmBasic();
    InitMatInfo();
    InitSystem();
    InitOption();
    InitConfigMan();
    // 3., 4.
    InitTabs();
    tabMain_Click();
    // 5., 6.
    ShowAllGroups();
    bOK = false;
    nToBeDone = 0;
    // 7.
    mdlFunLib::SetFormFont(this);
    Form_Resize();
}

void frmSetup::InitTabs() {
    for (QFrame* page : Pages()) page->setProperty("tag", page->objectName());
    const QSignalBlocker quiet(tabMain);
    while (tabMain->count() > 0) tabMain->removeTab(0);
    for (const QString& sKey : setupdlg::FullTabKeys()) {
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

void frmSetup::tabMain_Click() {
    const QString sKey = tabMain->tabData(tabMain->currentIndex()).toString();
    const int32_t nClass = gUserList != nullptr ? gUserList->Class() : 0;
    for (QFrame* page : Pages()) {
        const QString sTag = page->property("tag").toString();
        page->setVisible(sTag == sKey && setupdlg::FullPageShown(sTag, nClass));
    }
}

void frmSetup::EnableByUserClass() {
    const bool bEnabled = gUserList != nullptr && gUserList->Over(2);
    for (QFrame* page : Pages()) page->setEnabled(bEnabled);
}

void frmSetup::Prepare() {
    Form_Load();
    EnableByUserClass();
}

void frmSetup::Form_ShowEx() {
    Prepare();
    exec();
}

bool frmSetup::Form_KeyUp(int nKey, Qt::KeyboardModifiers modifiers) {
    if (nKey == Qt::Key_F1 && modifiers == Qt::NoModifier) {
        mdlFunLib::ShowFormHelp();
        return true;
    }
    switch (setupdlg::HiddenKeyOf(nKey, modifiers)) {
        case setupdlg::HiddenKey::kServiceLevel:
            cmdService_Click();
            return true;
        case setupdlg::HiddenKey::kMonitorLink:
            fraSpecial->setVisible(true);
            return true;
        case setupdlg::HiddenKey::kNone:
            break;
    }
    return false;
}

void frmSetup::cmdService_Click() {
    const std::optional<QString> sCode = askServiceCode ? askServiceCode() : std::nullopt;
    if (!sCode) return;
    switch (setupdlg::ServiceCodeOf(*sCode)) {
        case setupdlg::ServiceCode::kServiceLevel:
            EnterServiceLevel();
            break;
        case setupdlg::ServiceCode::kSpecial:
            fraSpecial->setVisible(true);
            break;
        case setupdlg::ServiceCode::kNone:
            break;
    }
}

void frmSetup::EnterServiceLevel() {
    if (gUserList == nullptr) return;
    gUserList->SetClass(3);
    EnableByUserClass();
    tabMain_Click();
}

void frmSetup::cmdOK_Click() {
    // A text that fails its check keeps the focus and OK does not take place.
    if (!m_guard->CheckAll()) return;
    ApplyAllGroups();
    if (host.SaveAllAttr) host.SaveAllAttr();
    bOK = true;
    accept();
}

void frmSetup::cmdCancel_Click() {
    reject();
}

void frmSetup::cmdDefault_Click() {
    if (host.DefaultAllAttr) host.DefaultAllAttr();
    if (host.SaveAllAttr) host.SaveAllAttr();
    bOK = true;
    accept();
}

void frmSetup::Form_Resize() {
    setupdlg::LayoutFrame(this, tabMain, fraTabBox, Pages(), {cmdCancel, cmdOK, cmdService});
}

bool frmSetup::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (Form_KeyUp(key->key(), key->modifiers())) return true;
    }
    if (watched == PicColor && event->type() == QEvent::MouseButtonRelease) PicColor_Click();
    return QDialog::eventFilter(watched, event);
}

void frmSetup::keyPressEvent(QKeyEvent* event) {
    if (Form_KeyUp(event->key(), event->modifiers())) return;
    if (mdlFunLib::EnterToTab(this, event->key())) return;
    QDialog::keyPressEvent(event);
}

void frmSetup::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    Form_Resize();
}
