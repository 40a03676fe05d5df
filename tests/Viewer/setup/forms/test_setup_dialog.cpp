// The setup dialog on real settings objects, a real user list and an embedded database: the pages
// and tabs by class and login, the service level behind the setup password, the monitor-link key,
// each group's lists stored back (a value without an entry kept), what needs a restart, the archive
// folder compared with its letter case, the hospital field's limit, the rebuild's steps and its
// refusal on a server database; and a picture of every page for the eye.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <functional>
#include <optional>

#include "Viewer/database/clsDB.h"
#include "Viewer/database/forms/DbForms.h"
#include "Viewer/printing/Globals.h"
#include "Viewer/printing/clsPrnAttr.h"
#include "Viewer/setup/cltUser.h"
#include "Viewer/setup/forms/SetupRules.h"
#include "Viewer/setup/forms/frmCalvoraSetup.h"
#include "common/Globals.h"
#include "common/clsAppEx.h"
#include "common/funlib/Settings.h"
#include "common/mdlDefine.h"
#include "common/platform/Paths.h"
#include "tests/Viewer/setup/forms/SetupObjects.h"
#include "tests/support/ChartSettings.h"
#include "tests/support/FakeClock.h"
#include "tests/support/QStringPrint.h"
#include "tests/support/ScopedLang.h"
#include "tests/support/TestEnv.h"

namespace {

using setupdlg::HiddenKey;

// These rules are plain functions and are checked without any dialog. The User page is inserted
// before System, so System stays the last tab with and without login.
TEST(SetupRules, TabsClassesKeysAndFolders) {
    EXPECT_EQ(setupdlg::TabKeys(false), (std::vector<QString>{"fraMain_Monitor", "fraMain_General", "fraMain_System"}));
    EXPECT_EQ(setupdlg::TabKeys(true),
              (std::vector<QString>{"fraMain_Monitor", "fraMain_General", "fraMain_User", "fraMain_System"}));
    EXPECT_EQ(setupdlg::PageClass("fraMain_User"), 2);
    EXPECT_EQ(setupdlg::PageClass("fraMain_System"), 3);

    const Qt::KeyboardModifiers cs = Qt::ControlModifier | Qt::ShiftModifier;
    // The modifiers must be exactly Ctrl and Shift: one missing or Alt added gives no hidden key.
    // The keypad flag is the exception and is ignored, so Ctrl+Shift+F11 with it still counts.
    for (const auto& [key, mods, want] :
         {std::tuple{int(Qt::Key_F11), cs, HiddenKey::kServiceLevel},
          {int(Qt::Key_F12), cs, HiddenKey::kMonitorLink},
          {int(Qt::Key_F11), Qt::KeyboardModifiers(Qt::NoModifier), HiddenKey::kNone},
          {int(Qt::Key_F11), Qt::KeyboardModifiers(Qt::ControlModifier), HiddenKey::kNone},
          {int(Qt::Key_F12), Qt::KeyboardModifiers(Qt::ShiftModifier), HiddenKey::kNone},
          {int(Qt::Key_F11), cs | Qt::AltModifier, HiddenKey::kNone},
          {int(Qt::Key_F11), cs | Qt::KeypadModifier, HiddenKey::kServiceLevel},
          {int(Qt::Key_S), cs, HiddenKey::kNone}})
        EXPECT_EQ(setupdlg::HiddenKeyOf(key, mods), want) << key << " " << mods.toInt();

    // The typed text is trimmed before it is compared, but its letter case counts: "  /srv/Archive
    // \t" is unchanged, "/srv/archive" is another folder.
    for (const auto& [text, stored, changed] :
         {std::tuple{"/srv/Archive", "/srv/Archive", false}, {"  /srv/Archive \t", "/srv/Archive", false},
          {"/srv/archive", "/srv/Archive", true}, {"/srv/ARCHIVE", "/srv/Archive", true},
          {"/srv/Archive2", "/srv/Archive", true}})
        EXPECT_EQ(setupdlg::FolderChanged(text, stored), changed) << text;
}

// A failed ASSERT leaves only this helper, not the calling test. The old selection then stays, and
// the test's later checks still run against it.
void Pick(QComboBox* cbo, const QString& text) {
    const int n = cbo->findText(text);
    ASSERT_GE(n, 0) << text.toStdString();
    cbo->setCurrentIndex(n);
}

// The base supplies the settings objects, the user list and the database behind the globals. Open
// sets the class and login, replaces the ports that would act on the program with ones that only
// take notes, and shows a prepared dialog. A test then works the controls and compares steps,
// asked, demos and the globals.
class Setup : public ::testing::Test, protected testsupport::SetupObjects {
protected:
    // Members are destroyed in reverse order, so steps would go before dlg. The dialog is dropped
    // here, while everything its port functions refer to still lives.
    ~Setup() override { dlg.reset(); }
    // A dialog loaded for a user of nClass, login on or off; the host's calls are noted in order,
    // the demo switches counted.
    frmCalvoraSetup& Open(int32_t nClass, bool bLoginOn = false) {
        // Here -1 means login on and 0 off. Both this and the class must be set before the dialog
        // is prepared, since its tabs and pages depend on them.
        gAppAttr->nClassifiedUser = bLoginOn ? -1 : 0;
        gUserList->SetClass(nClass);
        // The real ports are the starting point, so a port not replaced below keeps its real
        // behaviour.
        SetupDialog::Ports ports = SetupDialog::RealPorts();
        ports.host.SaveAllAttr = [this] { steps << "SaveAllAttr"; };
        ports.host.TaskOver = [this] { steps << "TaskOver"; };
        ports.host.ClosePool = [this] { steps << "ClosePool"; };
        // The path is read at the moment of the call, so the note shows which folder was set when
        // the rebuild began.
        ports.runRebuild = [this](QWidget*) { steps << "Rebuild " + gDB->sDBPath; };
        // The prompt answers with whatever the test put in code; an empty optional stands for a
        // cancelled prompt.
        ports.askServiceCode = [this](TextNo, int, QWidget*) -> std::optional<QString> {
            ++asked;
            return code;
        };
        ports.startDemo = [this] { ++demos; };
        // Opening again destroys the former dialog, so a reference returned earlier must not be
        // used any more. The notes and counters are not reset by this; a test that opens twice
        // clears what it compares.
        dlg = std::make_unique<frmCalvoraSetup>(nullptr, std::move(ports));
        dlg->Prepare();
        dlg->show();
        return *dlg;
    }
    QString TabKey(int n) const { return dlg->tabMain->tabData(n).toString(); }
    // The event goes straight to the given control, whatever has the focus, and is handled before
    // this returns. A key press the control does not accept is passed by Qt to its parents, which
    // is how it can reach the form.
    void SendKey(QWidget* to, int key, Qt::KeyboardModifiers mods) {
        QKeyEvent press(QEvent::KeyPress, key, mods);
        QCoreApplication::sendEvent(to, &press);
    }

    std::unique_ptr<frmCalvoraSetup> dlg;
    QStringList steps;
    std::optional<QString> code;
    int asked = 0;
    int demos = 0;
};

TEST_F(Setup, PagesFollowTheLoginAndTheClass) {
    // Class 1 opens no page, class 2 opens Monitor and General and, with login, User; only class 3
    // opens System. A closed page keeps its tab and is merely disabled.
    struct Case {
        bool bLoginOn;
        int32_t nClass;
        int nTabs;
        bool bMonitor, bGeneral, bUser, bSystem;
    };
    for (const Case& c : {Case{false, 2, 3, true, true, false, false}, Case{false, 1, 3, false, false, false, false},
                          Case{true, 1, 4, false, false, false, false}, Case{true, 2, 4, true, true, true, false},
                          Case{true, 3, 4, true, true, true, true}}) {
        Open(c.nClass, c.bLoginOn);
        const std::string at = "login " + std::to_string(c.bLoginOn) + " class " + std::to_string(c.nClass);
        ASSERT_EQ(dlg->tabMain->count(), c.nTabs) << at;
        EXPECT_EQ(dlg->fraMain_Monitor->isEnabled(), c.bMonitor) << at;
        EXPECT_EQ(dlg->fraMain_General->isEnabled(), c.bGeneral) << at;
        EXPECT_EQ(dlg->fraMain_System->isEnabled(), c.bSystem) << at;
        // Without login the User page has no tab, so its state is not judged.
        if (c.bLoginOn) {
            EXPECT_EQ(dlg->fraMain_User->isEnabled(), c.bUser) << at;
        }
        EXPECT_EQ(TabKey(c.nTabs - 1), "fraMain_System") << at;
        EXPECT_EQ(dlg->tabMain->tabText(0), LangStr(500));
        // Exactly the selected tab's page shows.
        for (int t = 0; t < c.nTabs; ++t) {
            // The tab's data holds the object name of its page, which ties the two together
            // whatever the tab's position.
            dlg->tabMain->setCurrentIndex(t);
            for (QFrame* page : {dlg->fraMain_Monitor, dlg->fraMain_General, dlg->fraMain_User, dlg->fraMain_System})
                EXPECT_EQ(page->isVisible(), page->objectName() == TabKey(t)) << at << " tab " << t;
        }
    }
}

TEST_F(Setup, ServiceLevelNeedsTheSetupPasswordAndMonitorLinkItsKey) {
    Open(2);
    // isEnabledTo leaves out the state of the System page itself, which is closed to class 2. It
    // shows the group's own lock, while isEnabled further down shows the effect of both.
    EXPECT_FALSE(dlg->fraMonitorLink->isEnabledTo(dlg->fraMain_System));
    // Unlocked while the System page is closed to the class, its lists still take no input.
    SendKey(dlg->cboPaperSpeed, Qt::Key_F12, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(dlg->fraMonitorLink->isEnabledTo(dlg->fraMain_System));
    EXPECT_FALSE(dlg->cboListenPort->isEnabled());
    // Keys reach the form whichever control has the focus.
    for (const std::optional<QString>& typed :
         {std::optional<QString>(), std::optional<QString>("6924"), std::optional<QString>("69250"),
          std::optional<QString>("")}) {
        // None of the four answers may raise the class, whether the prompt was cancelled, left
        // empty or given another code. Each press still asks once, so asked ends at 4.
        code = typed;
        SendKey(dlg->cboPaperSpeed, Qt::Key_F11, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(gUserList->Class(), 2) << typed.value_or("(cancelled)").toStdString();
        EXPECT_FALSE(dlg->fraMain_System->isEnabled());
    }
    EXPECT_EQ(asked, 4);
    // Without both modifiers nothing is asked.
    SendKey(dlg->cboPaperSpeed, Qt::Key_F11, Qt::ControlModifier);
    EXPECT_EQ(asked, 4);
    code = conSetupPassword;
    // This time the key goes to a text box instead of a list and must reach the form just the
    // same.
    SendKey(dlg->txtHospital, Qt::Key_F11, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(gUserList->Class(), 3);
    EXPECT_TRUE(dlg->fraMain_System->isEnabled());
    // Once at the level, nothing more is asked.
    SendKey(dlg->cboPaperSpeed, Qt::Key_F11, Qt::ControlModifier | Qt::ShiftModifier);
    // The accepted code was the fifth prompt; the press after it added none.
    EXPECT_EQ(asked, 5);
    EXPECT_TRUE(dlg->cboListenPort->isEnabled());
    // Cancel takes nothing of what was changed.
    Pick(dlg->cboListenPort, "5519");
    Pick(dlg->cboPaperSpeed, "1cm/min");
    // Port 5519 and speed 1 were picked but not stored: the attributes still hold 5510 and 2, and
    // no save was noted.
    dlg->cmdCancel_Click();
    EXPECT_FALSE(dlg->bOK);
    EXPECT_TRUE(steps.isEmpty());
    EXPECT_EQ(gAppAttr->nListenPort, 5510);
    EXPECT_EQ(gCTGAttr->nCmPerMin, 2);
}

// What OK stores from one changed control, and whether it needs a restart (message 684). The
// stored values before: speed 2, offset -20, paper style 2, section 20, archive 30 min, protocol 0,
// port 0, Ethernet 5512, language 0, colour style 1, NIBP mmHg, diagnosis on the first page.
struct ValueCase {
    // One row of the table below: change works the controls of the open dialog, and member reads
    // the stored value after OK. Both are functions because the table is built before a fixture
    // has set up the objects behind the globals.
    const char* what;
    std::function<void(frmCalvoraSetup&)> change;
    std::function<int32_t()> member;
    int32_t nWant;
    bool bRestart;
};

// GoogleTest finds this function by the type of its argument and prints the case's name instead of
// the bytes of the struct.
void PrintTo(const ValueCase& c, std::ostream* os) {
    *os << c.what;
}

class SetupValues : public Setup, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(SetupValues, OkStoresTheControlAndTellsARestart) {
    // These starting values make the cases real changes: paper style 2 goes to 0, archive 30 to 0
    // or 60, and port 5512 to 5510 or 5519. They must be set before Open, which loads the controls
    // from them.
    gCTGAttr->nPaperStyle = 2;
    gAppAttr->nListenPort = 5512;
    gDB->nAutoArchiveTimer = 30;
    Open(3);
    GetParam().change(*dlg);
    dlg->cmdOK_Click();
    EXPECT_TRUE(dlg->bOK);
    // An ordinary change asks for no rebuild, and the settings are saved exactly once.
    EXPECT_EQ(dlg->nToBeDone, 0);
    EXPECT_EQ(GetParam().member(), GetParam().nWant);
    EXPECT_EQ(steps, QStringList{"SaveAllAttr"});
    // No message at all is a valid outcome, so the list is checked before its last entry is read.
    const bool b684 = !env.msgBox.shown.empty() && env.msgBox.shown.back().sPrompt == LangStr(684);
    EXPECT_EQ(b684, GetParam().bRestart);
}

// Only the two ports, the protocol and the language need a restart, and only when the value really
// differs: picking 5512 again over a stored 5512 tells nothing. Cases picked by index check that
// the position leads to the right stored value.
const ValueCase kValueCases[] = {
    {"paper speed", [](frmCalvoraSetup& d) { Pick(d.cboPaperSpeed, "3cm/min"); },
     [] { return gCTGAttr->nCmPerMin; }, 3, false},
    {"FHR2 offset", [](frmCalvoraSetup& d) { Pick(d.cboFHR2Offset, "+20"); },
     [] { return gCTGAttr->nFHR2Offset; }, 20, false},
    {"paper style first", [](frmCalvoraSetup& d) { d.cboPaperStyle->setCurrentIndex(0); },
     [] { return gCTGAttr->nPaperStyle; }, 0, false},
    {"section length", [](frmCalvoraSetup& d) { Pick(d.cboSelectTimeLen, "30min"); },
     [] { return gCTGAttr->nSelectTimeLen; }, 30, false},
    {"auto-archive off", [](frmCalvoraSetup& d) { d.cboAutoArchiveTimer->setCurrentIndex(0); },
     [] { return gDB->nAutoArchiveTimer; }, 0, false},
    {"auto-archive 60", [](frmCalvoraSetup& d) { Pick(d.cboAutoArchiveTimer, "60min"); },
     [] { return gDB->nAutoArchiveTimer; }, 60, false},
    {"Ethernet 5519", [](frmCalvoraSetup& d) { Pick(d.cboListenPort, "5519"); },
     [] { return gAppAttr->nListenPort; }, 5519, true},
    {"Ethernet 5510", [](frmCalvoraSetup& d) { Pick(d.cboListenPort, "5510"); },
     [] { return gAppAttr->nListenPort; }, 5510, true},
    {"Ethernet re-selected", [](frmCalvoraSetup& d) { Pick(d.cboListenPort, "5512"); },
     [] { return gAppAttr->nListenPort; }, 5512, false},
    {"serial port 16", [](frmCalvoraSetup& d) { Pick(d.cboCommPort, "16"); },
     [] { return gAppAttr->nCommPort; }, 16, true},
    {"RS485 bus", [](frmCalvoraSetup& d) { d.cboCommunication->setCurrentIndex(1); },
     [] { return gAppAttr->nCommProtocol; }, 1, true},
    {"same language", [](frmCalvoraSetup& d) { d.cboLanguage->setCurrentIndex(0); },
     [] { return gAppEx->Language(); }, 0, false},
    {"other language", [](frmCalvoraSetup& d) { Pick(d.cboLanguage, "English(US)"); },
     [] { return gAppEx->Language(); }, clsAppEx::GetLangIDByName("English(US)"), true},
    {"NIBP in kPa", [](frmCalvoraSetup& d) { Pick(d.cboNIBPUnit, "kPa"); },
     [] { return gMOMAttr->NIBPUnit(); }, 1, false},
    {"diagnosis every page", [](frmCalvoraSetup& d) { d.cboPrnDiagnose->setCurrentIndex(3); },
     [] { return gPrnAttr->nPrnDiagnose; }, 3, false},
    {"numeric area right", [](frmCalvoraSetup& d) { d.cboRTVStyle->setCurrentIndex(0); },
     [] { return gGUIAttr->nNumAreaAlign; }, 0, false},
    // A stored value without an entry shows no selection and is kept.
    {"colour style 3 kept",
     [](frmCalvoraSetup& d) {
         // The value is set behind the open dialog and ShowGUI loads it again. With no entry for
         // it the selection is -1, and OK must then leave 3 alone instead of storing something for
         // the missing selection.
         gGUIAttr->SetColorStyle(3);
         d.ShowGUI();
         EXPECT_EQ(d.cboColorStyle->currentIndex(), -1);
     },
     [] { return gGUIAttr->ColorStyle(); }, 3, false},
    {"absent language kept",
     [](frmCalvoraSetup& d) {
         // As the stored language stays the same, no restart may be announced either.
         gAppEx->SetLanguage(0x0419);
         d.ShowGUI();
         EXPECT_EQ(d.cboLanguage->currentIndex(), -1);
     },
     [] { return gAppEx->Language(); }, 0x0419, false},
    {"Ethernet port outside the list kept",
     [](frmCalvoraSetup& d) {
         // Only the monitor link's controls are loaded again here, by ShowMonitorLink.
         gAppAttr->nListenPort = 5600;
         d.ShowMonitorLink();
     },
     [] { return gAppAttr->nListenPort; }, 5600, false},
};

INSTANTIATE_TEST_SUITE_P(Groups, SetupValues, ::testing::ValuesIn(kValueCases),
                         [](const ::testing::TestParamInfo<ValueCase>& p) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so "auto-archive 60" becomes "auto_archive_60". The names
                             // must stay different from each other after the replacement.
                             QString name = QString::fromLatin1(p.param.what);
                             name.replace(QRegularExpression("[^A-Za-z0-9]"), "_");
                             return name.toStdString();
                         });

TEST_F(Setup, ArchiveFolderIsComparedWithItsLetterCase) {
    const QString sBase = env.Root() + "/Archive";
    ASSERT_TRUE(QDir().mkpath(sBase));
    for (const auto& [typed, nToBeDone] : {std::pair{sBase, 0}, {"  " + sBase + " ", 0}, {env.Root() + "/archive", 1},
                                           {env.Root() + "/Archive2", 1}}) {
        (void)gDB->SetDBPath(sBase);
        // Each round starts from the same stored folder and without messages, so the one message
        // counted below belongs to this round.
        env.msgBox.shown.clear();
        Open(3);
        // The box is read-only for the user, but setText still works, so the test can enter a
        // folder without the browse button.
        dlg->txtDBPath->setText(typed);
        dlg->cmdOK_Click();
        EXPECT_EQ(dlg->nToBeDone, nToBeDone) << typed.toStdString();
        // A changed folder is stored trimmed, asks for the work noted in nToBeDone and shows one
        // message; one that differs only in outer blanks does none of this.
        EXPECT_EQ(gDB->sDBPath, nToBeDone ? typed.trimmed() : sBase);
        EXPECT_EQ(env.msgBox.shown.size(), nToBeDone ? 1U : 0U);
    }
}

// The dialog shows the archive folder where it lies on this machine; OK and the rebuild command
// with the folder left as it was keep the setting's own text (a Windows path stays one), and only
// a folder the user changed is stored as typed. (The program's SaveAllAttr stores the database's
// settings with SaveAttr.)
TEST_F(Setup, AnUnchangedArchiveFolderKeepsTheSettingsOwnText) {
    // The setting is read afresh at each call, so the checks see what SaveAttr last wrote.
    const auto stored = [] { return mdlFunLib::MyGetSetting("Calvora", "Database", "sDBPath", ""); };
    const QString sWindows = "d:\\fmfiles";
    mdlFunLib::MySaveSetting("Calvora", "Database", "sDBPath", sWindows);
    // A new database object is made after the setting is written, because it takes its folder from
    // there. The assignment destroys the former object, so gDB must be pointed at the new one
    // before anything uses it.
    database = std::make_unique<clsDB>();
    gDB = database.get();
    ASSERT_EQ(gDB->sDBPath, platform::MapWindowsPath(sWindows));
    // OK and rebuild run one after the other on the same object, so the second round also shows
    // that the first left nothing changed.
    for (const bool bRebuild : {false, true}) {
        Open(3);
        EXPECT_EQ(dlg->txtDBPath->text(), platform::MapWindowsPath(sWindows));
        if (bRebuild)
            dlg->cmdReBuildDB_Click();
        else
            dlg->cmdOK_Click();
        // The SaveAllAttr port of this fixture only notes its name, so the test has to write the
        // settings itself.
        gDB->SaveAttr();
        EXPECT_EQ(stored(), sWindows) << bRebuild;
    }
    // The counterpart: a folder that really differs replaces the Windows text in the setting.
    const QString sNew = env.Root() + "/Ward3";
    ASSERT_TRUE(QDir().mkpath(sNew));
    Open(3);
    dlg->txtDBPath->setText(sNew);
    dlg->cmdOK_Click();
    gDB->SaveAttr();
    EXPECT_EQ(stored(), sNew);
}

TEST_F(Setup, PrintTextsAreTrimmedAndLimited) {
    gAppEx->sOrganize = "Old";
    // Class 2 is enough, since both texts are checked and stored without the System page being
    // open.
    Open(2);
    // One character over the limit: the message, the focus kept, nothing applied.
    dlg->txtHospital->setText(QString(31, u'H'));
    dlg->cmdOK_Click();
    EXPECT_FALSE(dlg->bOK);
    ASSERT_EQ(env.msgBox.shown.size(), 1U);
    EXPECT_EQ(env.msgBox.shown[0].sPrompt, LangStr(29) + "30");
    EXPECT_EQ(gAppEx->sOrganize, "Old");
    EXPECT_TRUE(steps.isEmpty());
    dlg->txtPageFoot->setText(QString(51, u'F'));
    // This text has 34 characters, but 30 once the blanks and the null character at its ends are
    // gone. It must pass, so the message now names the page foot's limit of 50.
    dlg->txtHospital->setText(QString("  ") + QString(30, u'H') + QChar(0) + " ");
    dlg->cmdOK_Click();
    EXPECT_FALSE(dlg->bOK);
    EXPECT_EQ(env.msgBox.shown.back().sPrompt, LangStr(29) + "50");
    // The same dialog is used on after two refusals: correcting the text is enough for OK to go
    // through.
    dlg->txtPageFoot->setText(" Ward 3 ");
    dlg->cmdOK_Click();
    EXPECT_TRUE(dlg->bOK);
    EXPECT_EQ(gAppEx->sOrganize, QString(30, u'H'));
    EXPECT_EQ(gPrnAttr->sPageFoot, "Ward 3");
}

TEST_F(Setup, RebuildStopsSavesAndEndsTheProgramOnlyOnALocalDatabase) {
    const QString sOld = gDB->sDBPath;
    const QString sNew = env.Root() + "/NewArchive";
    ASSERT_TRUE(QDir().mkpath(sNew));
    Open(3);
    Pick(dlg->cboPaperSpeed, "3cm/min");
    // The blank at the end must be gone when the rebuild starts, as the noted path below shows.
    dlg->txtDBPath->setText(sNew + " ");
    dlg->cmdReBuildDB_Click();
    // The order matters: tasks and pool come to an end and the settings are saved before the
    // rebuild begins. The new folder is already in gDB by then, since the note carries it.
    EXPECT_EQ(steps, (QStringList{"TaskOver", "ClosePool", "SaveAllAttr", "Rebuild " + sNew}));
    // The rebuild marks its work in nToBeDone and leaves bOK false, so the two flags have to be
    // read separately.
    EXPECT_EQ(dlg->nToBeDone, 1);
    EXPECT_FALSE(dlg->bOK);
    EXPECT_TRUE(env.msgBox.shown.empty());
    // No Apply ran: the paper speed of the page was not taken.
    EXPECT_EQ(gCTGAttr->nCmPerMin, 2);

    // A server on another computer: nothing at all.
    (void)gDB->SetDBPath(sOld);
    // The configuration names a server on another host, which makes IsLocalDB false for type 2.
    // The ASSERT secures this, for the checks below would mean nothing on a local database.
    env.WriteProgramFile("db.cfg", "[MySQL]\r\nInit=Provider=QMYSQL;Server=records.ward;Database=Exam\r\n");
    gDB->nDBType = 2;
    ASSERT_FALSE(gDB->IsLocalDB(2));
    // Opening a new dialog does not empty the notes, so those of the first rebuild are removed
    // here.
    steps.clear();
    Open(3);
    dlg->txtDBPath->setText(sNew);
    dlg->cmdReBuildDB_Click();
    EXPECT_TRUE(steps.isEmpty());
    EXPECT_EQ(dlg->nToBeDone, 0);
    EXPECT_EQ(gDB->sDBPath, sOld);
}

TEST_F(Setup, BrowseTakesAChosenFolderAndDemoStartsOnce) {
    // The folder picker is shared by the whole test program. It is put back below because the
    // replacement refers to this test's local variables; no ASSERT may stand in between, as its
    // early return would skip that.
    const dbforms::FolderPicker saved = dbforms::BrowseFolder();
    QString answer;
    dbforms::BrowseFolder() = [&](QString& sPath, QWidget*, bool bTestWrite) {
        EXPECT_TRUE(bTestWrite);
        // Leaving sPath untouched plays a cancelled choice, after which the box must still show
        // the old folder.
        if (!answer.isEmpty()) sPath = answer;
    };
    Open(3);
    const QString sShown = dlg->txtDBPath->text();
    dlg->cmdBrowseDBPath_Click();
    EXPECT_EQ(dlg->txtDBPath->text(), sShown);
    answer = "/srv/Ward3/";
    dlg->cmdBrowseDBPath_Click();
    // The slash at the end of the chosen folder is dropped.
    EXPECT_EQ(dlg->txtDBPath->text(), "/srv/Ward3");
    // Nothing is stored before OK.
    EXPECT_NE(gDB->sDBPath, "/srv/Ward3");
    dbforms::BrowseFolder() = saved;

    // The second click must do nothing: the demo is started once, the run mode is 1 and the button
    // is gone.
    dlg->cmdDemo_Click();
    dlg->cmdDemo_Click();
    EXPECT_EQ(demos, 1);
    EXPECT_EQ(gAppEx->nRunMode, 1);
    EXPECT_FALSE(dlg->cmdDemo->isVisible());
}

// The archive folder is chosen with its browse button only: its box is read-only and shows so,
// grey as a button face, not white as a box to type into.
TEST_F(Setup, TheReadOnlyArchiveFolderBoxIsGrey) {
    Open(3);
    // The box is visible only while its page is shown, so the tabs are tried in turn until it
    // appears; the test does not depend on which page holds it.
    for (int t = 0; t < dlg->tabMain->count() && !dlg->txtDBPath->isVisible(); ++t)
        dlg->tabMain->setCurrentIndex(t);
    ASSERT_TRUE(dlg->txtDBPath->isVisible());
    EXPECT_TRUE(dlg->txtDBPath->isReadOnly());
    dlg->txtDBPath->setText("x");
    const QImage shot = dlg->txtDBPath->grab().toImage();
    // The point lies 8 pixels from the right edge at half height: inside the frame and well beyond
    // the single letter, so it shows the background.
    const QColor inside = shot.pixelColor(shot.width() - 8, shot.height() / 2);
    EXPECT_EQ(inside, QColor(0xd4, 0xd0, 0xc8)) << inside.name().toStdString();
}

TEST_F(Setup, EveryPageLooksRight) {
    // The texts are set before Open, which loads them into the fields.
    gAppEx->sOrganize = "St. Mary's Hospital";
    gPrnAttr->sPageFoot = "Ward 3, delivery suite";
    for (const char* name : {"Anna Berg", "Carla Dietz", "Eva Fischer"}) {
        clsUser u;
        u.sUserName = name;
        u.sAbbr = u.sUserName.left(2);
        u.sPassword = "x";
        u.nClass = 1;
        u.nProfession = 2;
        ASSERT_EQ(gUserList->AddEx(u), 1);
    }
    mdlFunLib::MySaveSetting("Calvora", "AppAttr", "nClassifiedUser", "-1");
    Open(3, true);
    // The group is enabled directly instead of by its key, so that the picture shows it unlocked.
    dlg->fraMonitorLink->setEnabled(true);
    const QString out = qEnvironmentVariable("CALVORA_RENDER_DIR", QDir::tempPath());
    for (int t = 0; t < dlg->tabMain->count(); ++t) {
        dlg->tabMain->setCurrentIndex(t);
        // Dropping the first 8 characters removes "fraMain_", so the tab "fraMain_Monitor" is
        // saved as "frmCalvoraSetup_Monitor.png". With login on there are four such pictures.
        const QString file = out + "/frmCalvoraSetup_" + TabKey(t).mid(8) + ".png";
        EXPECT_TRUE(dlg->grab().save(file)) << file.toStdString();
    }
}

}  // namespace
