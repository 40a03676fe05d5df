// The main window: its load and initialisation over a real bed collection (the live bed's view
// shown maximised by the area selection, the strip hidden, the timer started on a wall-clock
// second), the main timer driving the beds, the minimum size, the close decision and the unload.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QToolBar>
#include <QUdpSocket>
#include <optional>

#include "Viewer/bed/Globals.h"
#include "Viewer/bed/cltDevice.h"
#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsAppAttr.h"
#include "Viewer/link/clsHost.h"
#include "Viewer/mainwindow/ViewLayout.h"
#include "Viewer/mainwindow/frmMDI.h"
#include "Viewer/setup/cltUser.h"
#include "common/Globals.h"
#include "common/clsAppEx.h"
#include "common/funlib/Tick.h"
#include "common/mdlDefine.h"
#include "tests/Viewer/bed/RecordingFill.h"
#include "tests/Viewer/mainwindow/MdiWorld.h"
#include "tests/Viewer/mainwindow/ViewControls.h"
#include "tests/Viewer/panes/ChartWorld.h"
#include "tests/support/FakeClock.h"
#include "tests/support/QStringPrint.h"
#include "tests/support/ScopedLang.h"
#include "tests/support/TestEnv.h"

namespace {

using mditest::MainWindow;

// After its initialisation the window shows the live bed's view maximised (through the area
// selection), keeps the strip hidden, and runs its timer from a wall-clock second.
TEST_F(MainWindow, InitShowsTheLiveViewAndStartsTheTimerOnASecond) {
    Open();
    EXPECT_EQ(mdi->windowTitle(), "Calvora V1.0");
    EXPECT_TRUE(mdi->picStatus->isHidden());
    EXPECT_TRUE(mdi->tbrMain->isEnabled());
    EXPECT_EQ(mdi->tbrMain->height(), 42);
    ASSERT_EQ(mdi->mdiArea->subWindowList().size(), 1);
    frmView* view = mdi->MDIs_FindView("Dev255");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Device, Live());
    EXPECT_TRUE(view->isVisible());
    EXPECT_TRUE(mdi->SubWindowOf(view)->isMaximized());
    EXPECT_EQ(mdi->picStatus->CurAreaIndex(), 0);
    EXPECT_TRUE(mdi->TimerRunning());
    // The wait ended on its first pass in the next second, 50 ms into it; the grid stands on the
    // second itself.
    EXPECT_EQ(clock.Now().time(), QTime(9, 0, 1, 50));
    EXPECT_EQ(view->ViewBed(), 2);  // maximised: the full view
    EXPECT_EQ(mdi->StartTime(), mdlFunLib::TickAdd(mdlFunLib::TickCount(), -50));
    EXPECT_EQ(Live()->nReceiveData, clock.Ms() - 50 - 1000);
    EXPECT_EQ(mdi->MDIs_FindView("Dev254"), nullptr);
    EXPECT_EQ(mdi->MDIs_FindView("dev255"), nullptr);

    mdi->resize(1100, 700);
    for (int i = 0; i < 12; ++i) {
        Ticks(1);
        view->TaskRun();
    }
    QImage shot(mdi->size(), QImage::Format_RGB32);
    mdi->render(&shot);
    shot.save(env.Root() + "/frmMDI.png");
    if (!qEnvironmentVariableIsEmpty("CALVORA_SHOT_DIR"))
        shot.save(qEnvironmentVariable("CALVORA_SHOT_DIR") + "/frmMDI.png");
}

QImage IconImage(const QIcon& icon) {
    return icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
}

// The frame the user sees around a view carries the view's link-state icon and follows the link.
TEST_F(MainWindow, AViewsFrameShowsTheLinkStateIcon) {
    Open();
    mdi->resize(900, 600);
    frmView* view = mdi->MDIs_FindView("Dev255");
    ASSERT_NE(view, nullptr);
    QMdiSubWindow* frame = mdi->SubWindowOf(view);
    frame->showNormal();
    frame->setGeometry(10, 10, 640, 420);
    Live()->bLinked = false;
    clock.AdvanceMs(1000);
    view->TaskRun();
    EXPECT_EQ(IconImage(frame->windowIcon()), IconImage(frmView::ViewIcon(313)));
    Live()->bLinked = true;
    clock.AdvanceMs(1000);
    view->TaskRun();
    EXPECT_EQ(IconImage(frame->windowIcon()), IconImage(frmView::ViewIcon(312)));
    // The frame takes its new icon from the event loop, as in the running program.
    QCoreApplication::processEvents();
    QImage shot(mdi->size(), QImage::Format_RGB32);
    mdi->render(&shot);
    shot.save(env.Root() + "/frame-icon.png");
    if (!qEnvironmentVariableIsEmpty("CALVORA_SHOT_DIR"))
        shot.save(qEnvironmentVariable("CALVORA_SHOT_DIR") + "/frame-icon.png");
}

// Every tick runs the indicators and supply check; every tenth the beds' second and the strip.
TEST_F(MainWindow, TimerRunsTheBedsOnceASecond) {
    Open();
    Ticks(9);
    EXPECT_EQ(Live()->TaskCount(), 0);
    EXPECT_TRUE(mdi->picStatus->lblTime->text().isEmpty());
    Ticks(1);
    EXPECT_EQ(Live()->TaskCount(), 1);
    EXPECT_FALSE(mdi->picStatus->lblTime->text().isEmpty());
    Ticks(20);
    EXPECT_EQ(Live()->TaskCount(), 3);
    mdi->TaskOver();
    EXPECT_FALSE(mdi->TimerRunning());
}

struct CloseCase {
    bool bUserOK, bEnsureExit, bWaitArchive;
    mdiclose::Step step;
};

TEST(CloseDecision, Table) {
    using mdiclose::Step;
    const CloseCase cases[] = {
        {false, false, false, Step::Refuse}, {false, true, true, Step::Refuse},
        {true, true, true, Step::Close},     {true, false, true, Step::Ask},
        {true, false, false, Step::Close},
    };
    for (const CloseCase& c : cases)
        EXPECT_EQ(mdiclose::QueryUnload(c.bUserOK, c.bEnsureExit, c.bWaitArchive), c.step)
            << c.bUserOK << c.bEnsureExit << c.bWaitArchive;
}

// A user below class 1 cannot close the window, and is not told.
TEST_F(MainWindow, CloseRefusedSilentlyBelowClassOne) {
    Open();
    gUserList->SetClass(0);
    EXPECT_FALSE(mdi->close());
    EXPECT_TRUE(env.msgBox.shown.empty());
    EXPECT_EQ(mainOvers, 0);
    EXPECT_TRUE(mdi->TimerRunning());
    EXPECT_FALSE(app.bEnsureExit);
}

// While a bed waits to be archived, a minimised window is restored and asks text 73; No keeps the
// program running, Yes sets the exit flag, closes the views and hands over to the shut-down.
TEST_F(MainWindow, CloseAsksWhileABedWaitsToBeArchived) {
    LiveBedWithData();
    Open();
    mdi->showMinimized();
    env.msgBox.answer = 7;
    EXPECT_FALSE(mdi->close());
    ASSERT_EQ(env.msgBox.shown.size(), 1U);
    EXPECT_EQ(env.msgBox.shown[0].sPrompt, LangStr(73));
    EXPECT_EQ(env.msgBox.shown[0].nStyle, 36);
    EXPECT_EQ(env.msgBox.shown[0].sTitle, "");
    EXPECT_FALSE(mdi->isMinimized());
    EXPECT_FALSE(app.bEnsureExit);
    EXPECT_EQ(mainOvers, 0);

    env.msgBox.answer = 6;
    EXPECT_TRUE(mdi->close());
    EXPECT_TRUE(app.bEnsureExit);
    EXPECT_EQ(mainOvers, 1);
    EXPECT_FALSE(mdi->TimerRunning());
    EXPECT_TRUE(mdi->mdiArea->subWindowList().isEmpty());
}

// With the exit flag already set (a restart after setup) the window closes without asking.
TEST_F(MainWindow, CloseWithTheExitFlagSetDoesNotAsk) {
    LiveBedWithData();
    Open();
    app.bEnsureExit = true;
    EXPECT_TRUE(mdi->close());
    EXPECT_TRUE(env.msgBox.shown.empty());
    EXPECT_EQ(mainOvers, 1);
}

// In the normal state the window keeps at least its minimum size; maximised it keeps its size.
TEST_F(MainWindow, KeepsItsMinimumSizeInTheNormalState) {
    Open();
    mdi->showNormal();
    mdi->resize(500, 400);
    EXPECT_EQ(mdi->size(), QSize(900, 600));
    mdi->resize(1000, 700);
    EXPECT_EQ(mdi->size(), QSize(1000, 700));
}

// Enlarging the live view and leaving it; leaving with nothing enlarged does nothing.
TEST_F(MainWindow, EnlargesTheActiveViewAndLeavesIt) {
    Open();
    frmView* view = mdi->MDIs_FindView("Dev255");
    mdi->mdiArea->setActiveSubWindow(mdi->SubWindowOf(view));
    mdi->CMD_ViewBed(2);  // maximised, it is the full view already
    EXPECT_EQ(mdi->ViewBedForm, nullptr);
    mdi->SubWindowOf(view)->showNormal();
    EXPECT_EQ(view->ViewBed(), 0);
    mdi->CMD_ViewBedExit();
    EXPECT_EQ(mdi->ViewBedForm, nullptr);
    mdi->CMD_ViewBed(2);
    EXPECT_EQ(mdi->ViewBedForm, view);
    EXPECT_EQ(view->ViewBed(), 2);
    mdi->CMD_ViewBed(1);  // never lowers it
    EXPECT_EQ(view->ViewBed(), 2);
    mdi->CMD_ViewBedExit();
    EXPECT_EQ(mdi->ViewBedForm, nullptr);
    EXPECT_EQ(view->ViewBed(), 0);
    mdi->CMD_RefreshView();
    EXPECT_EQ(mdi->picStatus->FocusDevNo(), 255);
}

// The live view, maximised at start, restored by a double click on its chart or by its frame's
// restore button: it keeps at least its minimum size and its chart stays on the screen; a second
// double click maximises it again.
TEST_F(MainWindow, ARestoredViewKeepsItsMinimumAndItsChart) {
    const struct {
        const char* name;
        bool bDoubleClick;
    } cases[] = {{"double click", true}, {"restore button", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Open();
        mdi->resize(1100, 700);
        frmView* view = mdi->MDIs_FindView("Dev255");
        ASSERT_NE(view, nullptr);
        QMdiSubWindow* frame = mdi->SubWindowOf(view);
        ASSERT_TRUE(frame->isMaximized());
        const auto settle = [&] {
            for (int i = 0; i < 5; ++i) {
                QCoreApplication::processEvents();
                Ticks(1);
                view->TaskRun();
            }
        };
        settle();
        if (c.bDoubleClick)
            view->picCTG_DblClick();
        else
            frame->showNormal();
        settle();
        EXPECT_FALSE(frame->isMaximized());
        EXPECT_EQ(view->ViewBed(), 0);
        EXPECT_GE(view->width(), conMinMDIChildWidth);
        EXPECT_GE(view->height(), conMinMDIChildHeight);
        const QWidget* chart = Ctl(view).pane[viewlayout::picCTGBack];
        EXPECT_TRUE(chart->isVisible());
        EXPECT_GE(chart->width(), conMinMDIChildWidth);
        EXPECT_GT(chart->height(), conMinMDIChildHeight / 2);
        QImage shot(mdi->size(), QImage::Format_RGB32);
        mdi->render(&shot);
        if (!qEnvironmentVariableIsEmpty("CALVORA_SHOT_DIR"))
            shot.save(qEnvironmentVariable("CALVORA_SHOT_DIR") + "/restored-" +
                      (c.bDoubleClick ? "dblclick" : "button") + ".png");
        view->picCTG_DblClick();
        settle();
        EXPECT_TRUE(frame->isMaximized());
        EXPECT_EQ(view->ViewBed(), 2);
        mdi.reset();
    }
}

}  // namespace
