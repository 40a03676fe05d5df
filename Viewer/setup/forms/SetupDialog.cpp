/*
 * Runs the modal frame common to the setup dialogs: tabbed pages, the button row, key handling,
 * and the way from settings to controls and back. The constructor builds pages and buttons from a
 * Frame, and FinishBuild connects them once the remaining controls exist. Prepare then fills
 * captions, tabs and values and enables pages by user class, and Form_ShowEx adds the modal loop.
 * OK checks the watched texts, applies the groups, saves and closes, while Cancel and a rebuild
 * leave through reject. Outside actions go through m_ports, so they can be replaced.
 */
#include "Viewer/setup/forms/SetupDialog.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <utility>

#include "Viewer/bed/Globals.h"
#include "Viewer/bed/cltDevice.h"
#include "Viewer/database/forms/frmReBuildDB.h"
#include "Viewer/framework/forms/ValidateOnLeave.h"
#include "Viewer/framework/forms/clsVarCtrl.h"
#include "Viewer/framework/forms/frmInputBox.h"
#include "Viewer/setup/cltUser.h"
#include "Viewer/setup/forms/SetupRules.h"
#include "common/Globals.h"
#include "common/forms/FormHelpers.h"
#include "common/mdlDefine.h"
#include "common/mdlFunLib.h"

// The ports that act on the real program. Each lambda takes its owner window as an argument or
// needs none, so nothing here is tied to one dialog instance.
SetupDialog::Ports SetupDialog::RealPorts() {
    Ports p;
    p.host = setupdlg::SetupHost();
    p.askServiceCode = [](TextNo caption, int nLength, QWidget* owner) -> std::optional<QString> {
        frmInputBox box(owner);
        box.InputString(LangStr(122), LangText(caption), LangStr(351), QString(), nLength, true, false, true);
        // A box left without OK gives nullopt, which stays distinct from a confirmed text, even an
        // empty one.
        if (!box.bOK) return std::nullopt;
        return box.vInput.toString();
    };
    p.runRebuild = [](QWidget* owner) {
        frmReBuildDB dlg(owner);
        dlg.exec();
    };
    p.startDemo = [] {
        if (gDeviceList != nullptr) gDeviceList->SetDemo();
    };
    return p;
}

SetupDialog::SetupDialog(const Frame& frame, QWidget* parent, Ports ports)
    : QDialog(parent),
      tabMain(new QTabBar(this)),
      fraTabBox(new QFrame(this)),
      m_ports(std::move(ports)),
      m_dialog(frame.dialog),
      m_nInnerWidth(frame.nInnerWidth),
      m_nInnerHeight(frame.nInnerHeight),
      m_codeCaption(frame.codeCaption),
      m_nCodeLength(frame.nCodeLength) {
    setObjectName(QString::fromLatin1(frame.name));
    tabMain->setObjectName(QStringLiteral("tabMain"));
    // Created in this order, which is also the order the focus travels in.
    for (const Named& p : frame.pages) {
        auto* page = new QFrame(this);
        page->setObjectName(QString::fromLatin1(p.name));
        m_pages << page;
        // Only the caption number is kept here; Form_Load turns it into text, so each load takes
        // the text anew.
        m_captions.emplace_back(page, p.caption);
    }
    cmdOK = new QPushButton(this);
    cmdCancel = new QPushButton(this);
    m_guard = new ValidateOnLeave(this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    m_captions.emplace_back(cmdOK, TextNo(1));
    m_captions.emplace_back(cmdCancel, TextNo(2));
    // LayoutFrame receives the buttons in this list order: Cancel, OK, then the additional ones as
    // the frame names them.
    m_frameButtons = {cmdCancel, cmdOK};
    for (const Named& b : frame.moreButtons) {
        auto* button = new QPushButton(this);
        button->setObjectName(QString::fromLatin1(b.name));
        // Inside a QDialog a push button is auto-default and would take over Enter when focused;
        // switching that off leaves OK as the default button.
        button->setAutoDefault(false);
        m_frameButtons << button;
        m_captions.emplace_back(button, b.caption);
    }
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    fraTabBox->setFrameShape(QFrame::StyledPanel);
    tabMain->setDrawBase(false);
    tabMain->setExpanding(false);
    cmdOK->setDefault(true);
    cmdCancel->setAutoDefault(false);
}

SetupDialog::~SetupDialog() = default;

// A missing port and a cancelled input both come back as nullopt, so the caller handles one case.
std::optional<QString> SetupDialog::AskServiceCode() {
    if (!m_ports.askServiceCode) return std::nullopt;
    return m_ports.askServiceCode(m_codeCaption, m_nCodeLength, this);
}

// The returned function captures this and must not outlive the dialog. The port is tested when the
// function is called, not when it is made.
std::function<void()> SetupDialog::Rebuild() {
    return [this] {
        if (m_ports.runRebuild) m_ports.runRebuild(this);
    };
}

QFrame* SetupDialog::Page(const char* sTag) const {
    for (QFrame* page : m_pages)
        if (page->objectName() == QLatin1String(sTag)) return page;
    return nullptr;
}

QPushButton* SetupDialog::FrameButton(const char* sName) const {
    for (QPushButton* b : m_frameButtons)
        if (b->objectName() == QLatin1String(sName)) return b;
    return nullptr;
}

// Call once, after every control has been created: connect needs the database and demo buttons to
// exist, a second call would double the connections, and findChildren reaches only the widgets
// present at that moment.
void SetupDialog::FinishBuild(std::initializer_list<QWidget*> uncheckedButtons) {
    connect(tabMain, &QTabBar::currentChanged, this, [this](int) { tabMain_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, &SetupDialog::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &SetupDialog::cmdCancel_Click);
    connect(cmdBrowseDBPath, &QPushButton::clicked, this, &SetupDialog::cmdBrowseDBPath_Click);
    connect(cmdReBuildDB, &QPushButton::clicked, this, &SetupDialog::cmdReBuildDB_Click);
    connect(cmdDemo, &QPushButton::clicked, this, &SetupDialog::cmdDemo_Click);
    // Leaving a box for these checks nothing: they do not run the field check.
    m_guard->Exclude(cmdCancel);
    for (QWidget* w : uncheckedButtons) m_guard->Exclude(w);
    m_guard->Exclude(cmdReBuildDB);
    m_guard->Exclude(cmdDemo);
    // The form sees every key first, whichever control has the focus.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
    setFixedSize(mdlFunLib::TwipsToPixels(m_nInnerWidth), mdlFunLib::TwipsToPixels(m_nInnerHeight));
}

// The order matters: InitTabs copies the page titles set by the caption loop, and the groups need
// their list entries from InitAllGroups before ShowAllGroups can select one.
void SetupDialog::Form_Load() {
    // 1. Captions.
    setWindowIcon(QApplication::windowIcon());
    setWindowTitle(LangStr(68));
    for (const auto& [w, caption] : m_captions) {
        if (auto* b = qobject_cast<QPushButton*>(w)) {
            b->setText(LangText(caption));
        } else {
            // A page is a child frame and shows no title bar; its window title merely holds the
            // caption until InitTabs uses it for the tab.
            w->setWindowTitle(LangText(caption));
        }
    }
    // 2., 3. The groups' Init procedures in their order; the tabs and the selected page.
    InitAllGroups();
    InitTabs();
    tabMain_Click();
    // 4., 5.
    ShowAllGroups();
    bOK = false;
    nToBeDone = 0;
    ResetResults();
    // 6.
    mdlFunLib::SetFormFont(this);
    Form_Resize();
}

// The tabs follow the order of TabKeys, not the order in which the pages were created. A page
// whose tag is not among the keys gets no tab. Old tabs are removed first, so a repeated load does
// not double them.
void SetupDialog::InitTabs() {
    for (QFrame* page : m_pages) page->setProperty("tag", page->objectName());
    // Removing and adding tabs changes the current index, which would run tabMain_Click on a
    // half-filled strip. Form_Load calls it afterwards instead.
    const QSignalBlocker quiet(tabMain);
    while (tabMain->count() > 0) tabMain->removeTab(0);
    for (const QString& sKey : TabKeys()) {
        for (QFrame* page : m_pages) {
            if (page->property("tag").toString() != sKey) continue;
            const int n = tabMain->addTab(page->windowTitle());
            tabMain->setTabData(n, sKey);
        }
    }
    tabMain->setCurrentIndex(0);
    // The pages are drawn over the tab strip's box.
    fraTabBox->lower();
}

bool SetupDialog::PageShown(const QString&, int32_t) const {
    return true;
}

// Shows the page whose tag equals the current tab's key and hides the others. If PageShown refuses
// that page, the tab stays but no page appears. Without a user list the class counts as 0.
void SetupDialog::tabMain_Click() {
    const QString sKey = tabMain->tabData(tabMain->currentIndex()).toString();
    const int32_t nClass = gUserList != nullptr ? gUserList->Class() : 0;
    for (QFrame* page : m_pages) {
        const QString sTag = page->property("tag").toString();
        page->setVisible(sTag == sKey && PageShown(sTag, nClass));
    }
}

// A page is enabled from its own class upwards: with PageClass 2, a user of class 1 finds it
// disabled and one of class 2 or 3 enabled. The separate null test is needed because class 0 would
// otherwise still open a page that asks for 0.
void SetupDialog::EnableByUserClass() {
    const int32_t nClass = gUserList != nullptr ? gUserList->Class() : 0;
    for (QFrame* page : m_pages)
        page->setEnabled(gUserList != nullptr && nClass >= PageClass(page->property("tag").toString()));
}

// Both the enabled state and PageShown depend on the user class, so both are worked out again
// after it changes.
void SetupDialog::ShowServiceLevel() {
    EnableByUserClass();
    tabMain_Click();
}

void SetupDialog::Prepare() {
    Form_Load();
    EnableByUserClass();
}

void SetupDialog::Form_ShowEx() {
    Prepare();
    exec();
}

// Returns true when the key is used up, which stops both callers from passing it on. F1 counts
// only without modifiers; with one it goes on to HiddenKeyOf.
bool SetupDialog::Form_KeyDown(int nKey, Qt::KeyboardModifiers modifiers) {
    if (nKey == Qt::Key_F1 && modifiers == Qt::NoModifier) {
        mdlFunLib::ShowFormHelp();
        return true;
    }
    switch (setupdlg::HiddenKeyOf(nKey, modifiers)) {
        case setupdlg::HiddenKey::kServiceLevel:
            ServiceKey();
            return true;
        case setupdlg::HiddenKey::kMonitorLink:
            MonitorLinkKey();
            return true;
        case setupdlg::HiddenKey::kNone:
            break;
    }
    return false;
}

void SetupDialog::cmdOK_Click() {
    // A text that fails its check keeps the focus and OK does not take place.
    if (!m_guard->CheckAll()) return;
    ApplyAllGroups();
    // Saving comes after ApplyAllGroups, so that the values just taken from the controls are
    // included.
    if (m_ports.host.SaveAllAttr) m_ports.host.SaveAllAttr();
    bOK = true;
    AfterSave();
    accept();
}

void SetupDialog::cmdCancel_Click() {
    reject();
}

void SetupDialog::Form_Resize() {
    setupdlg::LayoutFrame(this, tabMain, fraTabBox, m_pages, m_frameButtons);
}

void SetupDialog::cmdBrowseDBPath_Click() {
    // Without a chosen folder the text box keeps its content.
    if (const auto sPath = setupdlg::PickArchiveFolder(txtDBPath->text(), this)) txtDBPath->setText(*sPath);
}

void SetupDialog::cmdReBuildDB_Click() {
    // No Apply runs: only the archive folder of this dialog's changes is stored.
    if (!setupdlg::RebuildNow(m_ports.host, txtDBPath->text(), Rebuild())) return;
    // Together with bOK false this tells the caller that a rebuild ended the dialog; after a plain
    // Cancel nToBeDone is still the 0 set by Form_Load. If RebuildNow returns false, the dialog
    // stays open.
    nToBeDone = 1;
    bOK = false;
    reject();
}

void SetupDialog::cmdDemo_Click() {
    setupdlg::DemoOnce(m_ports.startDemo);
}

// The checks get their caption and length here because the caption is a language text, known at
// load. CheckBoundTexts must have run for the group before, or there is no entry to set up.
// Entries of other groups are skipped by the name search.
void SetupDialog::InitGroup(QWidget* group) {
    setupbind::Init(group);
    for (const auto& [b, var] : m_checks)
        if (group->findChild<QWidget*>(QString::fromLatin1(b->control)) != nullptr)
            var->InitString(LangText(b->caption), b->nMaxLen, true);
}

// Gives each text box of the group that has a length limit its own field check. Call it once per
// group, as a second call would watch the same boxes again.
void SetupDialog::CheckBoundTexts(QWidget* group) {
    for (const setupbind::Binding& b : setupbind::Table()) {
        if (b.via != setupbind::Via::kText || b.nMaxLen == 0) continue;
        auto* box = group->findChild<QLineEdit*>(QString::fromLatin1(b.control));
        if (box == nullptr) continue;
        auto var = std::make_unique<clsVarCtrl>();
        // The guard gets a plain pointer while m_checks owns the object. Moving the unique_ptr, or
        // growing the list, leaves the object at its address, so the pointer stays valid as long
        // as the entry does.
        m_guard->Watch(box, var.get());
        m_checks.emplace_back(&b, std::move(var));
    }
}

bool SetupDialog::ApplyGroup(QWidget* group) {
    return setupbind::Apply(group, m_dialog);
}

// Sees keys before the focused child does. The filter is not installed on the dialog itself, so
// keyPressEvent repeats the test for keys that arrive there.
bool SetupDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (Form_KeyDown(key->key(), key->modifiers())) return true;
    }
    return QDialog::eventFilter(watched, event);
}

void SetupDialog::keyPressEvent(QKeyEvent* event) {
    if (Form_KeyDown(event->key(), event->modifiers())) return;
    // Must come before the base class, where Enter would press the default button and so trigger
    // OK.
    if (mdlFunLib::EnterToTab(this, event->key())) return;
    QDialog::keyPressEvent(event);
}

void SetupDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    Form_Resize();
}
