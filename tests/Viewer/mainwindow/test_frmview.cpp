// The bed view window: binding, the deferred layout, the size state, the monitor layout following
// the monitor's modules, the caption, the close rules of each kind of bed, the right-click menu
// and Copy To.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScrollBar>
#include <QToolButton>

#include "Viewer/database/clsDB.h"
#include "Viewer/panes/PaneWidgets.h"
#include "Viewer/panes/clsCTGPic.h"
#include "common/funlib/FolderWalk.h"
#include "common/funlib/Settings.h"
#include "common/mdlDefine.h"
#include "tests/Viewer/mainwindow/ViewControls.h"
#include "tests/Viewer/mainwindow/ViewWorld.h"
#include "tests/support/EndRequest.h"
#include "tests/support/QStringPrint.h"
#include "tests/support/ScopedGlobal.h"

namespace {

using viewtest::ViewWorld;

// Reads back what the view saved under a bed's key. The fallback "none" is a word the view does
// not write as a layout number, so a test can tell "never saved" from a saved "0".
QString Stored(const char* section, const char* key) {
    return mdlFunLib::MyGetSetting(QStringLiteral("Calvora"), QString::fromLatin1(section),
                                   QString::fromLatin1(key), QStringLiteral("none"));
}

// The key is a prefix for the kind of bed plus its number: "Dev" and 255 for a live bed, "Fil" and
// 3 for a trace file. Binding only marks the layout as needed; the work itself waits for the first
// tick. The numeric area belongs to live beds, so the file bed's view leaves it hidden.
TEST_F(ViewWorld, BindingNamesTheBedAndStartsTheTick) {
    frmView* v = View(Bed(clsDevice::kLive, 255, QStringLiteral("dev255")));
    EXPECT_EQ(v->sKeyName, "Dev255");
    EXPECT_EQ(v->nDeviceNo, 255);
    EXPECT_TRUE(v->isVisible());
    EXPECT_TRUE(v->bNeedLayout);
    EXPECT_TRUE(Ctl(v).picNumArea->isVisibleTo(v));
    frmView* f = View(Bed(clsDevice::kFile, 3, QStringLiteral("rec3")));
    EXPECT_EQ(f->sKeyName, "Fil3");
    EXPECT_FALSE(Ctl(f).picNumArea->isVisibleTo(f));
    EXPECT_EQ(f->ViewDataType(), clsDevice::kFile);
}

// Each request only raises bNeedLayout, and the tick does the layout and clears it. nLayoutCount
// is what makes this visible: three requests between two ticks add one to it, and a tick without a
// request adds nothing.
TEST_F(ViewWorld, ManyLayoutRequestsBetweenTwoTicksLayOutOnce) {
    frmView* v = View(Bed(clsDevice::kLive, 255, QStringLiteral("dev255")));
    Tick(v);
    // The first tick has already used up the layout requested by the binding, so the count starts
    // from 1 and not from 0.
    const int n = v->nLayoutCount;
    EXPECT_EQ(n, 1);
    v->Form_CallResize();
    v->Form_AdjustScroll();
    v->resize(1000, 700);
    Tick(v);
    EXPECT_EQ(v->nLayoutCount, n + 1);
    Tick(v);
    EXPECT_EQ(v->nLayoutCount, n + 1);
    // The numeric area on top, the CTG pane below it over the whole width.
    EXPECT_EQ(Ctl(v).picNumArea->geometry(), QRect(0, 0, 1000, 21));
    // The pane gets what the numeric area leaves of the 700 pixels: 700 - 21 = 679, starting at y
    // = 21.
    EXPECT_EQ(Ctl(v).picBack->geometry(), QRect(0, 21, 1000, 679));
    EXPECT_TRUE(Ctl(v).pane[viewlayout::picCTGBack]->isVisibleTo(v));
    EXPECT_EQ(Ctl(v).pane[viewlayout::picCTGBack]->size(), QSize(1000, 679));
    // A hidden view is not laid out.
    v->hide();
    // The request is made while the view is hidden, so the tick finds one pending and must still
    // leave the count as it was.
    v->Form_CallResize();
    Tick(v);
    EXPECT_EQ(v->nLayoutCount, n + 1);
}

// The view starts below the minimum in both directions, 150 x 100, and the layout on the tick
// raises it to 200 x 120. The enlarged state has a larger minimum, so the same view grows to 900 x
// 450 on the tick after SetViewBed(1), not within that call.
TEST_F(ViewWorld, ATileViewIsRaisedToItsMinimumSize) {
    frmView* v = View(Bed(clsDevice::kFile, 3, QStringLiteral("rec3")), 150, 100);
    Tick(v);
    EXPECT_EQ(v->size(), QSize(200, 120));
    v->SetViewBed(1);
    Tick(v);
    EXPECT_EQ(v->size(), QSize(900, 450));
}

// The state is 0 for a tile, 1 for enlarged and 2 for full. The steps form one chain in which each
// starts from the state the last one left, so moving or removing a step changes what the later
// ones test.
TEST_F(ViewWorld, SizeStateMachine) {
    clsDevice* bed = Bed(clsDevice::kLive, 255, QStringLiteral("dev255"));
    frmView* v = View(bed);
    Tick(v);
    EXPECT_EQ(v->ViewBed(), 0);
    // The same value again does nothing, not even a relayout.
    v->SetViewBed(0);
    EXPECT_FALSE(v->bNeedLayout);
    // Enlarged: both bars; maximising and restoring keep 1.
    v->SetViewBed(1);
    EXPECT_TRUE(v->bNeedLayout);
    EXPECT_TRUE(Ctl(v).picToolBar->isVisibleTo(v));
    EXPECT_TRUE(Ctl(v).picDiagnoseBar->isVisibleTo(v));
    // Maximising lifts only a tile (0 to 2) and restoring lowers only a full view (2 to 0). A view
    // enlarged by SetViewBed(1) therefore passes through both without losing its state.
    v->setWindowState(Qt::WindowMaximized);
    EXPECT_EQ(v->ViewBed(), 1);
    v->setWindowState(Qt::WindowNoState);
    EXPECT_EQ(v->ViewBed(), 1);
    // Tile again: no bars and view type 0.
    v->nViewType = 4;
    // nViewType was given a value other than 0 just before, so that the reset on the way back to a
    // tile can be seen.
    v->SetViewBed(0);
    EXPECT_EQ(v->nViewType, 0);
    EXPECT_FALSE(Ctl(v).picToolBar->isVisibleTo(v));
    // Maximising a tile view makes it full, restoring makes it tile; minimising changes nothing.
    v->setWindowState(Qt::WindowMaximized);
    EXPECT_EQ(v->ViewBed(), 2);
    v->setWindowState(Qt::WindowMinimized);
    EXPECT_EQ(v->ViewBed(), 2);
    v->setWindowState(Qt::WindowNoState);
    EXPECT_EQ(v->ViewBed(), 0);
    // A recording bed goes to the newest data when the state changes.
    AddDots(bed, 3000);
    // The tick lets the view take in the 3000 added dots, which gives the scroll bar a range to
    // move in before it is put back to the start.
    Tick(v);
    Ctl(v).hsbCTG->setValue(0);
    bed->bRecord = true;
    v->SetViewBed(1);
    EXPECT_EQ(Ctl(v).hsbCTG->value(), Ctl(v).hsbCTG->maximum());
    // Without a range the value and the maximum would both be 0 and the check above would hold
    // without any scrolling.
    EXPECT_GT(Ctl(v).hsbCTG->maximum(), 0);
}

// bClosing is set by hand here, with no close under way, so the flag alone is shown to make
// SetViewBed return without a change.
TEST_F(ViewWorld, AClosingViewTakesNoNewSizeState) {
    frmView* v = View(Bed(clsDevice::kFile, 3, QStringLiteral("rec3")));
    v->bClosing = true;
    v->SetViewBed(1);
    EXPECT_EQ(v->ViewBed(), 0);
}

// One monitor and what its view should make of it: the layout in use, which of the three menu
// entries are offered, and what ends up in the settings.
struct ModuleCase {
    const char* name;
    uint8_t nConfig;  // 1 FMAP, 2 FMIP, 4 ECG, 8 SpO2, 16 NIBP
    int nLayout;
    // Entry i belongs to mnuMonitorLayout[i], and so to layout number i.
    std::array<bool, 3> visible;
    // "none" is the fallback of Stored and means that nothing was written.
    const char* stored;
};

// Joins the view world with a parameter; the framework builds a new fixture for each case, so no
// layout or setting is carried over through the fixture's own members.
class MonitorLayout : public ViewWorld, public ::testing::WithParamInterface<ModuleCase> {};

// The view is ticked once before the monitor is known and once after. The second tick is the one
// that must notice bInitDevice and fit the layout and the menu to the modules.
TEST_P(MonitorLayout, FollowsTheModulesOnceTheMonitorIdentifiesItself) {
    const ModuleCase& c = GetParam();
    clsDevice* bed = Bed(clsDevice::kLive, 255, QStringLiteral("dev255"));
    frmView* v = View(bed);
    Tick(v);
    // The modules are filled in and read by GetConfig before bInitDevice is raised, so the view
    // never sees an identified monitor with its modules still unset.
    bed->nConfig = c.nConfig;
    bed->GetConfig();
    bed->bInitDevice = true;
    Tick(v);
    EXPECT_EQ(v->nMonitorLayout, c.nLayout);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Ctl(v).mnuMonitorLayout[static_cast<size_t>(i)]->isVisible(),
                  c.visible[static_cast<size_t>(i)])
            << i;
    // The check mark follows the layout in use even when its entry is hidden: without modules no
    // entry is offered, yet entry 0 is still the checked one.
    EXPECT_TRUE(Ctl(v).mnuMonitorLayout[static_cast<size_t>(c.nLayout)]->isChecked());
    // A setting is written only when the layout moves. MaternalOnly goes from 0 to 2 and stores
    // "2"; the other cases stay at 0 and store nothing.
    EXPECT_EQ(Stored("Dev255", "nMonitorLayout"), c.stored);
}

// The bits add up to the module set: 8 | 16 = 24 has maternal modules alone and leaves only layout
// 2, while 1 | 4 = 5 has both sides and offers all three. The last argument names each test after
// its case, so the names must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, MonitorLayout,
    ::testing::Values(ModuleCase{"MaternalOnly", 8 | 16, 2, {false, false, true}, "2"},
                      ModuleCase{"FetalAndMaternal", 1 | 4, 0, {true, true, true}, "none"},
                      ModuleCase{"Fetal", 2, 0, {true, false, false}, "none"},
                      ModuleCase{"NoModules", 0, 0, {false, false, false}, "none"}),
    [](const ::testing::TestParamInfo<ModuleCase>& i) { return std::string(i.param.name); });

// Layout 0 is already in use, so choosing it leaves both the layout flag and the settings alone.
// Choosing 1 saves at once under the bed's key and moves the check mark, but the layout itself
// still waits for the next tick.
TEST_F(ViewWorld, ChoosingTheCurrentLayoutAgainDoesNothing) {
    frmView* v = View(Bed(clsDevice::kLive, 255, QStringLiteral("dev255")));
    Tick(v);
    v->mnuMonitorLayout_Click(0);
    EXPECT_FALSE(v->bNeedLayout);
    EXPECT_EQ(Stored("Dev255", "nMonitorLayout"), "none");
    v->mnuMonitorLayout_Click(1);
    EXPECT_TRUE(v->bNeedLayout);
    EXPECT_EQ(Stored("Dev255", "nMonitorLayout"), "1");
    EXPECT_FALSE(Ctl(v).mnuMonitorLayout[0]->isChecked());
    EXPECT_TRUE(Ctl(v).mnuMonitorLayout[1]->isChecked());
}

// A live bed shows its name, followed by " - " and the patient only when there is one. A trace
// file shows its file name and an archived exam its number.
TEST_F(ViewWorld, CaptionByKindOfBedAndPatient) {
    clsDevice* live = Bed(clsDevice::kLive, 255, QStringLiteral("dev255"));
    frmView* v = View(live);
    Tick(v);
    EXPECT_EQ(v->windowTitle(), "Bed");
    live->ExamInfo.sName = QStringLiteral("Anna Berg");
    // Half a second after the last caption is too early, so the new name is not shown yet; the
    // next 500 ms complete the second and bring it in.
    Tick(v, 500);
    EXPECT_EQ(v->windowTitle(), "Bed");  // at most once a second
    Tick(v, 500);
    EXPECT_EQ(v->windowTitle(), "Bed - Anna Berg");
    EXPECT_EQ(v->nShownIconID, 313);  // not linked
    clsDevice* file = Bed(clsDevice::kFile, 4, QStringLiteral("rec4"));
    frmView* f = View(file);
    Tick(f);
    EXPECT_EQ(f->windowTitle(), "Trace file , " + file->MyTrc.sFileName);
    clsDevice* exam = Bed(clsDevice::kArchive, 17, QStringLiteral("exam17"));
    frmView* e = View(exam);
    Tick(e);
    EXPECT_EQ(e->windowTitle(), "Exam 17");
    EXPECT_EQ(e->sKeyName, "Rec17");
}

// Icons cannot be compared directly, so both sides are drawn at 16 x 16 and brought to one pixel
// format; images in different formats would count as different even with the same picture.
QImage IconImage(const QIcon& icon) {
    return icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
}

// The window's icon is the program's own picture of the bed's link state (or of its kind of
// record), not the toolkit's default, and follows the link within a second.
TEST_F(ViewWorld, TheWindowIconShowsTheLinkState) {
    for (const int n : {310, 311, 312, 313}) EXPECT_FALSE(frmView::ViewIcon(n).isNull()) << n;
    // If the linked and the unlinked picture were the same, the comparisons below would pass even
    // for an icon that never changes.
    EXPECT_NE(IconImage(frmView::ViewIcon(312)), IconImage(frmView::ViewIcon(313)));
    clsDevice* live = Bed(clsDevice::kLive, 255, QStringLiteral("dev255"));
    frmView* v = View(live);
    Tick(v);
    EXPECT_EQ(IconImage(v->windowIcon()), IconImage(frmView::ViewIcon(313)));
    live->bLinked = true;
    Tick(v, 1000);
    EXPECT_EQ(v->nShownIconID, 312);
    EXPECT_EQ(IconImage(v->windowIcon()), IconImage(frmView::ViewIcon(312)));
    frmView* e = View(Bed(clsDevice::kArchive, 17, QStringLiteral("exam17")));
    Tick(e);
    EXPECT_EQ(IconImage(e->windowIcon()), IconImage(frmView::ViewIcon(311)));

    // The frames as the main window shows them, to be looked at (view-icons.png).
    QMdiArea area;
    area.resize(520, 200);
    for (const int n : {312, 313, 311, 310}) {
        // The widget is made without a parent; addSubWindow puts it into a frame owned by the
        // area, which deletes both when it goes out of scope.
        auto* w = new QWidget;
        w->setWindowIcon(frmView::ViewIcon(n));
        w->setWindowTitle(n == 312   ? QStringLiteral("Bed - Anna Berg (linked)")
                          : n == 313 ? QStringLiteral("Bed - Anna Berg (not linked)")
                          : n == 311 ? QStringLiteral("Exam 17")
                                     : QStringLiteral("Trace file"));
        QMdiSubWindow* sub = area.addSubWindow(w);
        sub->resize(250, 90);
        // Places the four frames in two columns and two rows without overlap: the right column
        // ends at 260 + 250 = 510 and the lower row at 100 + 90 = 190, inside the 520 x 200 area.
        sub->move(n == 312 || n == 311 ? 0 : 260, n == 312 || n == 313 ? 0 : 100);
        sub->show();
    }
    area.show();
    QImage shot(area.size(), QImage::Format_RGB32);
    area.render(&shot);
    EXPECT_TRUE(shot.save(env.Root() + QStringLiteral("/view-icons.png")));
    if (!qEnvironmentVariableIsEmpty("CALVORA_SHOT_DIR"))
        shot.save(qEnvironmentVariable("CALVORA_SHOT_DIR") + QStringLiteral("/view-icons.png"));
}

// The refusal comes before anything is hidden, so the view stays visible, one message is shown and
// the main window is asked for nothing.
TEST_F(ViewWorld, TheLastVisibleLiveViewStays) {
    frmView* v = View(Bed(clsDevice::kLive, 255, QStringLiteral("dev255")));
    EXPECT_FALSE(v->close());
    EXPECT_TRUE(v->isVisible());
    ASSERT_EQ(env.msgBox.shown.size(), 1U);
    EXPECT_EQ(env.msgBox.shown[0].sPrompt, "The last bed view stays open.");
    EXPECT_EQ(env.msgBox.shown[0].nStyle, 16);
    EXPECT_EQ(host.refreshes + host.mainScreens + host.resizes, 0);
}

TEST_F(ViewWorld, ALiveViewBesideAnotherIsOnlyHidden) {
    frmView* v = View(Bed(clsDevice::kLive, 255, QStringLiteral("dev255")));
    frmView* w = View(Bed(clsDevice::kLive, 254, QStringLiteral("dev254")));
    EXPECT_FALSE(v->close());
    // Runs any deletion that the close may have queued. Without this the pointer check below would
    // pass even if the view were about to be destroyed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(views[0].isNull());
    EXPECT_FALSE(v->isVisible());
    EXPECT_TRUE(env.msgBox.shown.empty());
    EXPECT_EQ(host.resizes, 1);  // a tile view: the main window rearranges the views
    EXPECT_TRUE(host.removed.empty());
    // An enlarged view that hides asks for the main screen instead.
    v->show();
    // The first view was shown again just before; otherwise this one would be the last visible
    // live view and its close would be refused instead of hiding it.
    w->SetViewBed(1);
    EXPECT_FALSE(w->close());
    EXPECT_EQ(host.mainScreens, 1);
}

// The exit flag overrides both live-view rules: this is the last visible view, yet it closes for
// real and without the message.
TEST_F(ViewWorld, AtExitALiveViewUnloadsWithoutAQuestion) {
    frmView* v = View(Bed(clsDevice::kLive, 255, QStringLiteral("dev255")));
    app.bEnsureExit = true;
    EXPECT_TRUE(v->close());
    EXPECT_TRUE(env.msgBox.shown.empty());
    EXPECT_EQ(Ctl(v).CTGPic, nullptr);  // released
    EXPECT_EQ(host.refreshes, 1);       // no view is visible any more
    EXPECT_EQ(host.mainScreens + host.resizes, 0);
}

// Unlike a live view, closing this one removes its bed from the collection by key and lets the
// window be deleted. The deletion is only queued, so the view can still be read after close() and
// is gone once the queued deletions have run.
TEST_F(ViewWorld, ATraceFileViewTakesItsBedOutAndGoes) {
    frmView* v = View(Bed(clsDevice::kFile, 5, QStringLiteral("rec5")));
    EXPECT_TRUE(v->close());
    EXPECT_TRUE(v->bClosing);
    EXPECT_EQ(host.removed, std::vector<QString>{"Fil5"});
    EXPECT_EQ(host.refreshes, 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(views[0].isNull());
}

// Gives the exam two names: "Old Name" in the database and "New Name" in the open bed. StoredName
// then tells whether a close wrote the exam back.
class ArchiveClose : public ViewWorld {
protected:
    void SetUp() override {
        ViewWorld::SetUp();
        database = std::make_unique<clsDB>();
        ASSERT_TRUE(database->bInitOK);
        gDB = database.get();
        clsExamInfo e;
        e.sName = QStringLiteral("Old Name");
        e.sID = QStringLiteral("A-1");
        // Exam_Add fills in the exam's number, which becomes the bed's number as well, so the key
        // expected at closing is "Rec" plus that number.
        ASSERT_EQ(database->Exam_Add(e, true), 1);
        nExam = e.nExamID;
        bed = Bed(clsDevice::kArchive, nExam, QStringLiteral("exam"));
        bed->ExamInfo = e;
        bed->ExamInfo.sName = QStringLiteral("New Name");
        view = View(bed);
    }
    // The global is cleared before the object it points to is destroyed, so nothing can reach a
    // dead database through it.
    void TearDown() override {
        gDB = nullptr;
        database.reset();
        ViewWorld::TearDown();
    }
    // Reads through the fixture's own database and not through gDB, which some tests set to null.
    // A failed read gives "(missing)", which matches neither name.
    QString StoredName() {
        clsExamInfo e;
        return database->Exam_GetOne(nExam, e) ? e.sName : QStringLiteral("(missing)");
    }
    std::unique_ptr<clsDB> database;
    int32_t nExam = 0;
    clsDevice* bed = nullptr;
    frmView* view = nullptr;
};

// The bed's name differs from the stored one, but bExamChanged was not set. The view goes by the
// flag and does not compare the two, so the row keeps its old name.
TEST_F(ArchiveClose, WritesTheExamBackOnlyWhenADialogChangedIt) {
    EXPECT_TRUE(view->close());
    EXPECT_EQ(StoredName(), "Old Name");
    EXPECT_EQ(host.removed, std::vector<QString>{"Rec" + QString::number(nExam)});
}

TEST_F(ArchiveClose, AChangedExamIsWrittenBackOnce) {
    view->bExamChanged = true;
    EXPECT_TRUE(view->close());
    EXPECT_EQ(StoredName(), "New Name");
    EXPECT_EQ(host.removed.size(), 1U);
}

// At the system's end request a change that cannot be written back does not hold the end: the view
// closes and the error log names what was not written (no box: nobody is there).
TEST_F(ArchiveClose, AFailedWriteBackAtTheSystemsEndRequestClosesAndIsLogged) {
    // The change is pending and the next line takes the database away, so the write-back must
    // fail. Only the end request, in force until the test ends, makes this close differ from one
    // the user asks for.
    view->bExamChanged = true;
    gDB = nullptr;
    const testsupport::ScopedEndRequest ending;
    EXPECT_TRUE(view->close());
    EXPECT_TRUE(env.msgBox.shown.empty());
    QFile log(mdlFunLib::ErrorLogFile());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("The exam could not be saved."));
    gDB = database.get();
}

// A failed write-back must undo the close completely: bClosing is false again, or the view would
// ignore new size states, and the bed stays in the collection.
TEST_F(ArchiveClose, AFailedWriteBackKeepsTheViewOpenAndSaysSo) {
    view->bExamChanged = true;
    gDB = nullptr;  // the database cannot be reached
    EXPECT_FALSE(view->close());
    EXPECT_TRUE(view->isVisible());
    EXPECT_FALSE(view->bClosing);
    EXPECT_TRUE(host.removed.empty());
    ASSERT_EQ(env.msgBox.shown.size(), 1U);
    EXPECT_EQ(env.msgBox.shown[0].sPrompt, "The exam could not be saved.");
    // Once it can be written, the view closes with the change saved.
    gDB = database.get();
    // The change flag is not set again here, so this close saves the new name only because the
    // failed attempt left the flag standing.
    EXPECT_TRUE(view->close());
    EXPECT_EQ(StoredName(), "New Name");
}

// Three conditions must hold together: the right button, a user class that allows it and a
// writable bed. The test breaks them one at a time.
TEST_F(ViewWorld, ThePopupShowsOnlyForTheRightButtonWithRights) {
    clsDevice* bed = Bed(clsDevice::kFile, 6, QStringLiteral("rec6"));
    AddDots(bed, 1000);
    frmView* v = View(bed);
    Tick(v);
    Tick(v, 500);
    EXPECT_FALSE(v->PreparePopup(Qt::LeftButton, 100, 100));
    EXPECT_FALSE(v->PreparePopup(Qt::MiddleButton, 100, 100));
    ASSERT_TRUE(v->PreparePopup(Qt::RightButton, 100, 100));
    // The dot under the pointer is kept when the menu is prepared. The menu commands work from it
    // later, as the start mark below does, and not from where the mouse is by then.
    EXPECT_EQ(v->nPopupDot, Ctl(v).CTGPic->DrawCTG.GetDotPtr(100, 100));
    // The recording holds only dots, so an event can be added at this place but there is none to
    // edit.
    EXPECT_TRUE(Ctl(v).mnuEventAdd->isEnabled());
    EXPECT_FALSE(Ctl(v).mnuEventEdit->isEnabled());
    EXPECT_TRUE(Ctl(v).mnuCopyTo->isEnabled());
    // The trace file may be archived here: its commands that change the recording are on.
    EXPECT_TRUE(Ctl(v).mnuClearAll->isEnabled());
    EXPECT_TRUE(Ctl(v).mnuSaveBefore->isEnabled());
    EXPECT_FALSE(Ctl(v).mnuRemoveSelected->isVisible());
    EXPECT_FALSE(Ctl(v).mnuOther->menuAction()->isVisible());
    // Setting a start and an end through the menu.
    v->mnuSetStart_Click();
    EXPECT_EQ(Ctl(v).CTGPic->nSelectStart, v->nPopupDot);
    users->SetClass(0);
    EXPECT_FALSE(v->PreparePopup(Qt::RightButton, 100, 100));
    // The class is raised again so that the next refusal can come only from the bed being
    // read-only.
    users->SetClass(2);
    bed->bWritable = false;
    EXPECT_FALSE(v->PreparePopup(Qt::RightButton, 100, 100));
}

// A bed whose name is no text (an exam from an old station's code page) copies its files under
// their own bytes; a bed with no file to copy says so.
TEST_F(ViewWorld, CopyToCopiesTheFilesOfABedWhoseNameIsNoTextAndSaysWhenNothingWasCopied) {
    // The literal is split because a hex escape takes every hex digit that follows it; written in
    // one piece, the last "e" would become part of the escape.
    const QByteArray latin =
        "Ren\xe9"
        "e";
    const QByteArray data = mdlFunLib::PathBytes(env.DataDir()) + '/';
    clsDevice* bed = Bed(clsDevice::kFile, 6, mdlFunLib::PathText(latin));
    for (const char* ext : {".trc", ".mvs"}) {
        // The files are made with the system call on raw bytes, since the single byte E9 is not
        // valid UTF-8 and must reach the disk unchanged.
        const int fd = ::open((data + latin + ext).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        // Both extensions are four characters long, so each file gets its own extension as
        // content, without the closing null.
        ASSERT_EQ(::write(fd, ext, 4), 4);
        ::close(fd);
    }
    frmView* v = View(bed);
    const QString dest = env.Root() + QStringLiteral("/copies");
    ASSERT_TRUE(QDir().mkpath(dest));
    // Takes the place of the folder dialog while this object lives, so the copy gets its target
    // without waiting for a user.
    const testsupport::ScopedGlobal ask(frmView::askCopyFolder, [dest](QString& sPath, QWidget*) {
        sPath = dest;
        return true;
    });
    v->mnuCopyTo_Click();
    EXPECT_TRUE(env.msgBox.shown.empty());
    std::vector<mdlFunLib::FolderEntry> copied;
    ASSERT_TRUE(mdlFunLib::ListFolder(dest, copied));
    QStringList names;
    for (const auto& e : copied) names << mdlFunLib::ReadablePath(e.sName);
    // ReadablePath writes the odd byte out as the text \xE9, which is why the expected names hold
    // a doubled backslash.
    EXPECT_EQ(names, (QStringList{"Ren\\xE9e.mvs", "Ren\\xE9e.trc"}));
    for (const auto& e : copied) ::unlink(mdlFunLib::PathBytes(dest + u'/' + e.sName).constData());
    // With the sources gone there is nothing to copy, which is reported with its own message and
    // not as a failed copy.
    for (const char* ext : {".trc", ".mvs"}) ::unlink((data + latin + ext).constData());
    v->mnuCopyTo_Click();
    ASSERT_EQ(env.msgBox.shown.size(), 1U);
    EXPECT_EQ(env.msgBox.shown[0].sPrompt, "No file was copied.");
}

TEST_F(ViewWorld, CopyToCopiesExactlyTheCompanionFilesAndReportsFailures) {
    clsDevice* bed = Bed(clsDevice::kFile, 6, QStringLiteral("rec6"));
    frmView* v = View(bed);
    const QString data = env.DataDir() + QStringLiteral("/");
    // Three names belong to the recording and three only look like it: a lock file, a longer stem
    // (rec6b) and a second extension after .trc. The last two would slip in if the names were
    // matched by their beginning alone.
    for (const char* name : {"rec6.trc", "rec6.mvs", "rec6.rpt1", "rec6.lock", "rec6b.trc", "rec6.trc.bak"}) {
        QFile f(data + QString::fromLatin1(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(name);
    }
    // The dialog hook is global and is replaced twice below, so the original is kept here and put
    // back at the end for the tests that follow.
    const auto ask = frmView::askCopyFolder;
    const QString dest = env.Root() + QStringLiteral("/copies");
    ASSERT_TRUE(QDir().mkpath(dest));
    frmView::askCopyFolder = [dest](QString& sPath, QWidget*) {
        sPath = dest;
        return true;
    };
    v->mnuCopyTo_Click();
    QStringList copied = QDir(dest).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(copied, (QStringList{"rec6.mvs", "rec6.rpt1", "rec6.trc"}));
    EXPECT_TRUE(env.msgBox.shown.empty());
    // A folder that cannot be written: the user is told which files failed.
    frmView::askCopyFolder = [this](QString& sPath, QWidget*) {
        // This folder was never created, so each copy fails and the message must list the files by
        // name.
        sPath = env.Root() + QStringLiteral("/no-such/folder");
        return true;
    };
    v->mnuCopyTo_Click();
    ASSERT_EQ(env.msgBox.shown.size(), 1U);
    EXPECT_TRUE(env.msgBox.shown[0].sPrompt.startsWith("These files could not be copied:"));
    EXPECT_TRUE(env.msgBox.shown[0].sPrompt.contains("rec6.trc"));
    frmView::askCopyFolder = ask;
}

// A bed opened on a case twin's trace ("rec7.TRC" beside "rec7.trc", two recordings) copies the
// files spelled in its trace's case, never the other recording's.
TEST_F(ViewWorld, CopyToOfACaseTwinsBedTakesOnlyTheFilesSpelledInItsTracesCase) {
    clsDevice* bed = Bed(clsDevice::kFile, 7, QStringLiteral("rec7"));
    // Tells the view which of the two recordings it stands for; the name "rec7" alone fits both.
    bed->sTraceSpelling = QStringLiteral(".TRC");
    frmView* v = View(bed);
    const QString data = env.DataDir() + QStringLiteral("/");
    // Two lower-case files and three upper-case ones. The lower-case recording has no report file,
    // so exactly the three upper-case names may arrive.
    for (const char* name : {"rec7.trc", "rec7.mvs", "rec7.TRC", "rec7.MVS", "rec7.RPT1"}) {
        QFile f(data + QString::fromLatin1(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(name);
    }
    const QString dest = env.Root() + QStringLiteral("/copies");
    ASSERT_TRUE(QDir().mkpath(dest));
    const testsupport::ScopedGlobal ask(frmView::askCopyFolder, [dest](QString& sPath, QWidget*) {
        sPath = dest;
        return true;
    });
    v->mnuCopyTo_Click();
    EXPECT_EQ(QDir(dest).entryList(QDir::Files, QDir::Name),
              (QStringList{"rec7.MVS", "rec7.RPT1", "rec7.TRC"}));
    EXPECT_TRUE(env.msgBox.shown.empty());
}

}  // namespace

namespace {

TEST_F(ViewWorld, AutoPlayRunsWhileItsStripHoldsTheFocus) {
    clsDevice* bed = Bed(clsDevice::kFile, 6, QStringLiteral("rec6"));
    AddDots(bed, 3000);
    frmView* v = View(bed);
    // A widget gets the keyboard focus only in the active window, and playing depends on the
    // focus, so the window is activated before any button is clicked.
    QApplication::setActiveWindow(v);
    Tick(v);
    // Button 0 goes to the start, button 2 plays and button 3 goes to the end.
    Ctl(v).cmdAutoPlay[0]->click();
    EXPECT_EQ(Ctl(v).hsbCTG->value(), 0);
    Ctl(v).cmdAutoPlay[2]->click();
    EXPECT_EQ(Ctl(v).CTGPic->AutoPlay(), 1);
    Tick(v, 200);
    // One tick of 200 ms while playing moves the chart from 0 to 5.
    EXPECT_EQ(Ctl(v).hsbCTG->value(), 5);
    // The focus goes elsewhere: playing stops.
    Ctl(v).picCTG->setFocusPolicy(Qt::StrongFocus);
    Ctl(v).picCTG->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(Ctl(v).CTGPic->AutoPlay(), 0);
    Ctl(v).cmdAutoPlay[3]->click();
    EXPECT_EQ(Ctl(v).hsbCTG->value(), Ctl(v).hsbCTG->maximum());
}

// Being read-only does not block the double click. The first one maximises a tile view and so
// makes it full (0 to 2), the second restores it (2 to 0), the same steps as in SizeStateMachine.
TEST_F(ViewWorld, ADoubleClickOnAReadOnlyChartTogglesTheWindow) {
    clsDevice* bed = Bed(clsDevice::kFile, 6, QStringLiteral("rec6"));
    bed->bWritable = false;
    frmView* v = View(bed);
    v->picCTG_DblClick();
    EXPECT_TRUE(v->isMaximized());
    EXPECT_EQ(v->ViewBed(), 2);
    v->picCTG_DblClick();
    EXPECT_FALSE(v->isMaximized());
    EXPECT_EQ(v->ViewBed(), 0);
}

}  // namespace
