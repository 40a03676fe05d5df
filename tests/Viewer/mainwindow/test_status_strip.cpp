// The main window's status strip: the gateway load bar and its stored value, the clock, the bed
// buttons and their indicators, the silence switch over every bed, and the areas that show and
// close the bed views.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QToolButton>
#include <map>
#include <memory>
#include <vector>

#include "Viewer/bed/Globals.h"
#include "Viewer/bed/clsAlarmSound.h"
#include "Viewer/bed/cltDevice.h"
#include "Viewer/framework/Screen.h"
#include "Viewer/framework/clsAppAttr.h"
#include "Viewer/framework/mdlApp.h"
#include "Viewer/mainwindow/StatusStrip.h"
#include "common/funlib/Settings.h"
#include "tests/Viewer/bed/AlarmFixture.h"
#include "tests/Viewer/mainwindow/ViewWorld.h"
#include "tests/support/QStringPrint.h"
#include "tests/support/ScopedLocale.h"

namespace {

// The main window as the strip and the bed views see it: views found by key, the beds' removal
// done on the real bed collection, and the strip's commands recorded.
struct StripHost final : StatusStripHost, ViewHostPort {
    void CMD_SelectBed(int32_t n) override { calls.push_back("SelectBed " + QString::number(n)); }
    void CMD_ViewBed(int32_t n) override { calls.push_back("ViewBed " + QString::number(n)); }
    void CMD_ViewBedExit() override { calls.push_back("ViewBedExit"); }
    frmView* MDIs_FindView(const QString& sKey) override {
        const auto it = views.find(sKey);
        return it == views.end() ? nullptr : it->second.data();
    }
    void Form_ResizeEx() override { calls.push_back("ResizeEx"); }
    void RemoveDevice(const QString& sKey) override { (void)gDeviceList->Remove(sKey); }
    void CMD_RefreshView() override {}
    void CMD_MainScreen() override {}
    std::map<QString, QPointer<frmView>> views;
    std::vector<QString> calls;
};

QString Stored(const char* key) {
    return mdlFunLib::MyGetSetting(QStringLiteral("Calvora"), QStringLiteral("RS485"),
                                   QString::fromLatin1(key), QStringLiteral("none"));
}
void Store(const QString& value) {
    mdlFunLib::MySaveSetting(QStringLiteral("Calvora"), QStringLiteral("RS485"), QStringLiteral("nKillTime"),
                             value);
}

class StripWorld : public viewtest::ViewWorld {
protected:
    void SetUp() override {
        ViewWorld::SetUp();
        app.sComputerName = QStringLiteral("ward-3");
        SetViewHost(&stripHost);
        gDeviceList = new cltDevice();
        auto player = std::make_unique<bedtest::FakePlayer>();
        gAlarmSound = new clsAlarmSound(std::move(player));
        gAlarmSound->Start(QStringLiteral("/snd"));
        strip = std::make_unique<StatusStrip>(stripHost);
        strip->resize(700, 24);
    }
    void TearDown() override {
        strip.reset();
        ViewWorld::TearDown();
        delete gAlarmSound;
        gAlarmSound = nullptr;
        delete gDeviceList;
        gDeviceList = nullptr;
    }
    // A bed of the collection under the key its kind gives it.
    clsDevice* ListBed(int32_t nDataType, int32_t nNo, int32_t nArea = 0) {
        const QString sKey = mdlApp::DataSourceTag(nDataType) + QString::number(nNo);
        clsDevice* d = gDeviceList->Add(sKey);
        d->Init(nNo, nArea, nDataType, true, env.DataDir() + "/" + sKey, QString());
        return d;
    }
    // The bed's view, loaded hidden as the main window loads it, and known to the host.
    frmView* HiddenView(clsDevice* bed) {
        auto* v = new frmView();
        views.emplace_back(v);
        v->resize(600, 400);
        v->Form_Init(bed, false);
        stripHost.views[v->sKeyName] = v;
        return v;
    }
    [[nodiscard]] clsDevice* Live() const { return gDeviceList->Item("Dev255"); }
    // The load bar's picture after one refresh with this stored cycle time.
    QImage LoadBarAfter(const QString& stored) {
        Store(stored);
        strip->StatusBar_Refresh();
        return strip->picRS485Load->grab().toImage();
    }

    StripHost stripHost;
    std::unique_ptr<StatusStrip> strip;
};

// --- the load bar -------------------------------------------------------------------------------

struct BarCase {
    int32_t n, width, height;
    QColor color;
    int barHeight;
};

TEST(StatusStripLoadBar, ColourAndHeightFollowTheCycleTime) {
    const QColor green(0, 255, 0), yellow(255, 255, 0), red(255, 0, 0);
    const BarCase cases[] = {
        {0, 40, 16, green, 0},     {500, 40, 16, green, 8}, {501, 40, 16, yellow, 8},
        {750, 40, 16, yellow, 12}, {751, 40, 16, red, 12},  {1000, 40, 16, red, 16},
        {2000, 40, 16, red, 16},   {500, 40, 15, green, 8}, {300, 40, 15, green, 4},  // halves to even
        {-200, 40, 16, green, 0},
    };
    for (const BarCase& c : cases) {
        SCOPED_TRACE(c.n);
        const statusstrip::LoadBar bar = statusstrip::LoadBarFor(c.n, c.width, c.height);
        EXPECT_EQ(bar.color, c.color);
        EXPECT_EQ(bar.rect, QRect(0, c.height - c.barHeight, c.width, c.barHeight));
    }
}

TEST_F(StripWorld, LoadBarIsDrawnFromTheStoredValueWhichIsTakenOnce) {
    gAppAttr->nCommProtocol = 1;
    strip->StatusBar_Init();
    ASSERT_FALSE(strip->picRS485Load->isHidden());
    const int h = strip->picRS485Load->height(), w = strip->picRS485Load->width();
    struct Case {
        const char* stored;
        QColor color;
        int rows;
    } const cases[] = {{"500", QColor(0, 255, 0), h / 2},
                       {"501", QColor(255, 255, 0), h / 2},
                       {"750", QColor(255, 255, 0), 12},
                       {"751", QColor(255, 0, 0), 12},
                       {"2000", QColor(255, 0, 0), h},
                       {"", QColor(), 0},
                       {"fast", QColor(), 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        const QImage img = LoadBarAfter(QString::fromLatin1(c.stored));
        EXPECT_EQ(Stored("nKillTime"), "0");
        int rows = 0;
        for (int y = 0; y < h; ++y) {
            if (c.rows == 0 || img.pixelColor(w / 2, y) != c.color) continue;
            ++rows;
            // The bar spans the whole width.
            EXPECT_EQ(img.pixelColor(0, y), c.color);
            EXPECT_EQ(img.pixelColor(w - 1, y), c.color);
        }
        EXPECT_EQ(rows, c.rows);
        // It rises from the bottom.
        if (c.rows > 0) {
            EXPECT_EQ(img.pixelColor(w / 2, h - 1), c.color);
        }
    }
}

TEST_F(StripWorld, WithoutTheBusTheStoredCycleTimeIsNeitherReadNorReset) {
    gAppAttr->nCommProtocol = 0;
    gAppAttr->nTovraAlarmSelf = 0;
    strip->StatusBar_Init();
    Store(QStringLiteral("640"));
    strip->StatusBar_Refresh();
    strip->StatusBar_Refresh();
    EXPECT_EQ(Stored("nKillTime"), "640");
    EXPECT_TRUE(strip->picRS485Load->isHidden());
    // Without the station's own alarming there is no silence button either.
    EXPECT_TRUE(strip->cmdSilence->isHidden());
}

// --- the clock and the user ---------------------------------------------------------------------

TEST_F(StripWorld, ClockShowsTheConfiguredDateFormatToTheSecond) {
    const testsupport::ScopedLocale de(testsupport::kCommaLocale);
    users->Item(1)->sUserName = QStringLiteral("Anna Berg");
    strip->StatusBar_Init();
    EXPECT_EQ(strip->lblTime->text(), "");
    EXPECT_EQ(strip->lblUserInfo->text(), "Anna Berg");
    const struct {
        int32_t nFormat;
        const char* shown;
    } cases[] = {{3, "2026-03-14 09:00:00"}, {1, "03.14.2026 09:00:01"}, {2, "14.03.2026 09:00:02"}};
    for (const auto& c : cases) {
        gAppAttr->SetDateFormat(c.nFormat);
        strip->StatusBar_Refresh();
        EXPECT_EQ(strip->lblTime->text(), c.shown);
        clock.AdvanceMs(1000);
    }
}

// --- bed buttons --------------------------------------------------------------------------------

TEST_F(StripWorld, BedButtonsFollowTheirIndicatorsAndSelectingOneDoesNotAct) {
    clsDevice* second = ListBed(clsDevice::kLive, 3);
    strip->StatusBar_Init();
    strip->DevLEDList_Init();
    QToolButton* live = strip->DevLED(255);
    QToolButton* three = strip->DevLED(3);
    ASSERT_TRUE(live && three);
    EXPECT_EQ(live->text(), "255");
    EXPECT_EQ(live->geometry(), QRect(2, 2, 27, 20));
    EXPECT_EQ(three->geometry(), QRect(29, 2, 27, 20));
    EXPECT_FALSE(live->isVisibleTo(strip.get()));  // until the area shows it
    EXPECT_FALSE(strip->optDevLED0->isVisibleTo(strip.get()));

    // The indicator paints its own bed's button only.
    second->LED.bLinked = true;
    second->LED.nLevel = 3;
    second->LED.TaskInit(0);
    Live()->LED.TaskInit(0);
    EXPECT_EQ(three->palette().color(QPalette::Button), QColor(255, 0, 0));
    EXPECT_EQ(live->palette().color(QPalette::Button), QColor(0, 0, 0));
    EXPECT_EQ(live->palette().color(QPalette::ButtonText), QColor(255, 255, 255));

    strip->DevLEDList_SetFocus(255);
    EXPECT_TRUE(live->isChecked());
    EXPECT_EQ(strip->FocusDevNo(), 255);
    EXPECT_TRUE(stripHost.calls.empty());
    strip->DevLEDList_SetFocus(3);
    EXPECT_FALSE(live->isChecked());
    EXPECT_TRUE(three->isChecked());
    strip->DevLEDList_SetFocus(-1);
    EXPECT_FALSE(three->isChecked());
    EXPECT_EQ(strip->FocusDevNo(), -1);
    EXPECT_TRUE(stripHost.calls.empty());

    // The user's click and double click do act.
    strip->show();
    live->show();
    live->click();
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(5, 5), three->mapToGlobal(QPointF(5, 5)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(three, &dbl);
    EXPECT_EQ(stripHost.calls.front(), "SelectBed 255");
    EXPECT_EQ(stripHost.calls.back(), "ViewBed 2");
    EXPECT_EQ(stripHost.calls[stripHost.calls.size() - 2], "SelectBed 3");

    // The buttons go before the beds: no indicator is left painting one.
    strip.reset();
    EXPECT_EQ(Live()->LED.DevLEDControl(), nullptr);
    EXPECT_EQ(second->LED.DevLEDControl(), nullptr);
    second->LED.TaskInit(0);
}

// --- silence ------------------------------------------------------------------------------------

TEST_F(StripWorld, SilenceReachesEveryBedAndAnAlarmBreaksIt) {
    clsDevice* second = ListBed(clsDevice::kLive, 3);
    bed::SetSilencePort(strip.get());
    const auto silenced = [&] {
        return std::vector<bool>{strip->Silence(), Live()->AlarmList.Silence(), second->AlarmList.Silence()};
    };
    const std::vector<bool> on{true, true, true}, off{false, false, false};

    gAlarmSound->SetSound(3);
    ASSERT_EQ(gAlarmSound->SoundLevel(), 3);
    strip->cmdSilence_Click();
    EXPECT_EQ(silenced(), on);
    EXPECT_EQ(strip->SilencePicID(), 111);
    EXPECT_EQ(gAlarmSound->SoundLevel(), 0);  // the sound playing ends

    strip->cmdSilence_Click();  // a second press gives the sound back
    EXPECT_EQ(silenced(), off);
    EXPECT_EQ(strip->SilencePicID(), 110);

    // A new sounding alarm breaks the silence through the bed's port; without silence it does nothing.
    strip->CMD_Silence(true);
    bed::GetSilencePort()->BreakSilence();
    EXPECT_EQ(silenced(), off);
    EXPECT_EQ(strip->SilencePicID(), 110);
    gAlarmSound->SetSound(2);
    bed::GetSilencePort()->BreakSilence();
    EXPECT_EQ(gAlarmSound->SoundLevel(), 2);
    EXPECT_EQ(silenced(), off);

    strip.reset();
    EXPECT_EQ(bed::GetSilencePort(), nullptr);
}

// --- areas --------------------------------------------------------------------------------------

TEST_F(StripWorld, ThisComputersAreaShowsItsLiveViewAndButtonWithTheListHidden) {
    // The area is found by this computer's name; a name that matches none selects the first.
    for (const char* name : {"ward-3", "another-pc"}) {
        SCOPED_TRACE(name);
        app.sComputerName = QString::fromLatin1(name);
        frmView* view = HiddenView(Live());
        strip->StatusBar_Init();
        strip->DevLEDList_Init();
        stripHost.calls.clear();
        strip->AreaList_Init();
        EXPECT_TRUE(strip->cboArea->isHidden());
        EXPECT_EQ(strip->cboArea->count(), 1);
        EXPECT_EQ(strip->cboArea->currentIndex(), 0);
        EXPECT_EQ(strip->CurAreaIndex(), 0);
        EXPECT_TRUE(view->isVisible());
        EXPECT_TRUE(strip->DevLED(255)->isVisibleTo(strip.get()));
        EXPECT_EQ(strip->DevLED(255)->x(), 2);
        EXPECT_EQ(stripHost.calls, (std::vector<QString>{"ViewBedExit", "ResizeEx"}));
        // The same area again switches nothing.
        stripHost.calls.clear();
        strip->cboArea_Click();
        EXPECT_TRUE(stripHost.calls.empty());
        strip = std::make_unique<StatusStrip>(stripHost);
    }
}

TEST_F(StripWorld, SwitchingShowsTheAreasLiveBedsHidesOthersAndClosesOpenedRecords) {
    clsDevice* other = ListBed(clsDevice::kLive, 4, 1);
    clsDevice* three = ListBed(clsDevice::kLive, 3);
    frmView* liveView = HiddenView(Live());
    frmView* otherView = HiddenView(other);
    frmView* threeView = HiddenView(three);
    QPointer<frmView> fileView = HiddenView(ListBed(clsDevice::kFile, 7));
    QPointer<frmView> recView = HiddenView(ListBed(clsDevice::kArchive, 8));
    otherView->show();
    fileView->show();
    strip->DevLEDList_Init();
    strip->DevLED(4)->show();
    screen::SetWidthPixels(2560);  // wide enough for the split
    gGUIAttr->SetScreenSplit(3);
    strip->AreaList_Init();

    EXPECT_TRUE(liveView->isVisible());
    EXPECT_TRUE(threeView->isVisible());
    EXPECT_FALSE(otherView->isVisible());
    EXPECT_FALSE(strip->DevLED(4)->isVisibleTo(strip.get()));
    // Buttons of the shown beds sit side by side in the collection's order.
    EXPECT_EQ(strip->DevLED(255)->x(), 2);
    EXPECT_EQ(strip->DevLED(3)->x(), 29);
    // The opened file and exam went with their views.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(fileView.isNull());
    EXPECT_TRUE(recView.isNull());
    EXPECT_EQ(gDeviceList->Item("Fil7"), nullptr);
    EXPECT_EQ(gDeviceList->Item("Rec8"), nullptr);
    EXPECT_EQ(gDeviceList->Count(), 3);
    // Two views shown with the screen split 3: the views are arranged as enlarged. (The closed
    // views asked for a re-layout of their own.)
    EXPECT_EQ(stripHost.calls,
              (std::vector<QString>{"ViewBedExit", "ResizeEx", "ResizeEx", "ViewBed 1", "ResizeEx"}));

    // Another split leaves the arrangement alone.
    gGUIAttr->SetScreenSplit(0);
    stripHost.calls.clear();
    strip->Area_Switch();
    EXPECT_EQ(stripHost.calls, (std::vector<QString>{"ViewBedExit", "ResizeEx"}));
    screen::SetWidthPixels(0);
}

// --- the picture --------------------------------------------------------------------------------

TEST_F(StripWorld, RendersItsControlsOnTheRight) {
    gAppAttr->nCommProtocol = 1;
    gAppAttr->nTovraAlarmSelf = 1;
    gAppAttr->SetDateFormat(3);
    users->Item(1)->sUserName = QStringLiteral("Anna Berg");
    clsDevice* second = ListBed(clsDevice::kLive, 3);
    HiddenView(Live());
    HiddenView(second);
    strip->StatusBar_Init();
    strip->DevLEDList_Init();
    strip->AreaList_Init();
    second->LED.bLinked = true;
    second->LED.nLevel = 0;
    Live()->LED.TaskInit(0);
    second->LED.TaskInit(0);
    strip->DevLEDList_SetFocus(255);
    Store(QStringLiteral("620"));
    strip->StatusBar_Refresh();
    strip->CMD_Silence(true);
    strip->resize(700, 24);
    strip->PlaceControls(700);
    strip->show();

    EXPECT_FALSE(strip->cmdSilence->isHidden());
    EXPECT_EQ(strip->lblTime->geometry().right(), 700 - 10 - 1);
    EXPECT_EQ(strip->picRS485Load->geometry().right(), strip->lblTime->x() - 4 - 1);
    EXPECT_EQ(strip->cmdSilence->geometry().right(), strip->picRS485Load->x() - 8 - 1);
    EXPECT_EQ(strip->lblUserInfo->geometry().right(), strip->cmdSilence->x() - 8 - 1);
    const QImage img = strip->grab().toImage();
    EXPECT_TRUE(img.save(QDir::currentPath() + "/status-strip.png"));
    // The strip's colour between the controls, the yellow load bar, the green button of bed 3.
    EXPECT_EQ(img.pixelColor(300, 12), QColor(0, 0x80, 0x80));
    const QPoint bar = strip->picRS485Load->geometry().bottomLeft() + QPoint(3, -1);
    EXPECT_EQ(img.pixelColor(bar), QColor(255, 255, 0));
    EXPECT_EQ(strip->DevLED(3)->palette().color(QPalette::Button), QColor(0, 255, 0));
}

}  // namespace
