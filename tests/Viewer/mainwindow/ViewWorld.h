#pragma once
// What a bed view needs around it: the settings objects, the application object, a user list
// (login off), a fake clock, a main window that records what the views ask of it, and beds of
// every kind in the test's data folder. Views are shown offscreen.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLocale>
#include <QPointer>
#include <memory>
#include <optional>
#include <vector>

#include "Viewer/bed/clsDevice.h"
#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsCTGAttr.h"
#include "Viewer/framework/clsGUIAttr.h"
#include "Viewer/mainwindow/frmView.h"
#include "Viewer/setup/cltUser.h"
#include "common/Globals.h"
#include "common/clsAppEx.h"
#include "common/funlib/Tick.h"
#include "tests/Viewer/panes/ChartWorld.h"
#include "tests/support/FakeClock.h"
#include "tests/support/ScopedLang.h"
#include "tests/support/TestEnv.h"

namespace viewtest {

struct FakeHost final : ViewHostPort {
    void RemoveDevice(const QString& sKey) override { removed.push_back(sKey); }
    void CMD_RefreshView() override { ++refreshes; }
    void CMD_MainScreen() override { ++mainScreens; }
    void Form_ResizeEx() override { ++resizes; }
    void CMD_Silence(bool bNewSilence) override { bSilence = bNewSilence; }
    [[nodiscard]] bool Silenced() const override { return bSilence; }
    [[nodiscard]] QWidget* MainWindow() override { return main; }
    std::vector<QString> removed;
    QWidget* main = nullptr;
    bool bSilence = false;
    int refreshes = 0, mainScreens = 0, resizes = 0;
};

class ViewWorld : public ::testing::Test {
protected:
    void SetUp() override {
        QLocale::setDefault(QLocale::c());
        gAppEx = &app;
        settings.emplace();
        users = std::make_unique<cltUser>();
        gUserList = users.get();
        SetViewHost(&host);
    }
    void TearDown() override {
        for (QPointer<frmView>& v : views) delete v.data();
        views.clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        beds.clear();
        SetViewHost(nullptr);
        gUserList = nullptr;
        users.reset();
        settings.reset();
        gAppEx = nullptr;
    }

    // A bed of that kind and number, its files named <data>/<stem>.
    clsDevice* Bed(int32_t nDataType, int32_t nNo, const QString& stem) {
        auto bed = std::make_unique<clsDevice>();
        bed->Init(nNo, 0, nDataType, true, env.DataDir() + QStringLiteral("/") + stem, QString());
        beds.push_back(std::move(bed));
        return beds.back().get();
    }
    // A view bound to the bed, shown (offscreen) at w x h.
    frmView* View(clsDevice* bed, int w = 900, int h = 600) {
        auto* v = new frmView();
        views.emplace_back(v);
        v->resize(w, h);
        v->Form_Init(bed);
        return v;
    }
    // One tick of the view's timer, after ms milliseconds.
    void Tick(frmView* v, uint32_t ms = 100) {
        clock.AdvanceMs(ms);
        v->TaskRun();
    }
    static void AddDots(clsDevice* bed, int n, int fhr = 140) { charttest::AddDots(bed->CTG, n, fhr); }

    testsupport::TestEnv env{true};
    std::optional<charttest::ChartSettings> settings;
    testsupport::FakeClock clock{QDateTime(QDate(2026, 3, 14), QTime(9, 0, 0))};
    testsupport::ScopedLang lang{{1, "OK"},
                                 {2, "Cancel"},
                                 {79, "Trace file"},
                                 {81, "Exam "},
                                 {83, "Fetal"},
                                 {84, "Maternal-fetal"},
                                 {85, "Maternal"},
                                 {99, "Add note"},
                                 {123, "The last bed view stays open."},
                                 {830, "Bed"},
                                 {900, "Replace?"},
                                 {926, "The exam could not be saved."},
                                 {927, "These files could not be copied:"},
                                 {982, "No file was copied."}};
    clsAppEx app;
    std::unique_ptr<cltUser> users;
    FakeHost host;
    std::vector<std::unique_ptr<clsDevice>> beds;
    std::vector<QPointer<frmView>> views;
};

}  // namespace viewtest
