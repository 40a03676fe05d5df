#pragma once
// A CTG pane on a bed of its own: the settings the chart reads, a user list (login off: the user
// may change recordings), a fake clock, a trace-file bed writing into the test's data folder, and
// the pane's controls shown offscreen with a chart 600 pixels wide.
#include <gtest/gtest.h>

#include <QLocale>
#include <QScrollBar>
#include <QWidget>
#include <memory>
#include <optional>

#include "Viewer/bed/clsDevice.h"
#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsCTGAttr.h"
#include "Viewer/panes/PaneWidgets.h"
#include "Viewer/panes/clsCTGPic.h"
#include "Viewer/setup/cltUser.h"
#include "common/funlib/Tick.h"
#include "tests/Viewer/panes/ChartWorld.h"
#include "tests/support/FakeClock.h"
#include "tests/support/ScopedLang.h"
#include "tests/support/TestEnv.h"

namespace panetest {

struct CountingHost final : CTGPaneHost {
    void EventList_AdjustScroll() override { ++adjusts; }
    [[nodiscard]] int64_t WindowHandle() const override { return 4711; }
    int adjusts = 0;
};

class PaneBed : public ::testing::Test {
protected:
    static constexpr int kChartWidth = 600;

    void SetUp() override {
        QLocale::setDefault(QLocale::c());
        settings.emplace();
        users = std::make_unique<cltUser>();
        gUserList = users.get();
        stem = env.DataDir() + QStringLiteral("/rec7");
        bed = std::make_unique<clsDevice>();
        bed->Init(7, 0, clsDevice::kFile, true, stem, QString());

        back.resize(kChartWidth, 300);
        picCTG = new PanePicture(&back);
        hsb = new QScrollBar(Qt::Horizontal, &back);
        strip = new QWidget(&back);
        strip->resize(65, 17);
        back.resize(kChartWidth, 300 + hsb->sizeHint().height());
        pic.SetGUICtrl(picCTG, hsb, strip, &back, &host);
        pic.SetDevice(bed.get());
        back.show();
        pic.Resize(kChartWidth);  // one pixel a dot
    }
    void TearDown() override {
        back.hide();
        bed.reset();
        gUserList = nullptr;
        users.reset();
        settings.reset();
        QLocale::setDefault(QLocale::c());
    }

    void AddDots(int n, int fhr = 140) { charttest::AddDots(bed->CTG, n, fhr); }
    // One tick of the view, after ms milliseconds.
    void Tick(uint32_t ms = 100) {
        clock.AdvanceMs(ms);
        pic.TaskRun(mdlFunLib::TickCount());
    }

    testsupport::TestEnv env;
    std::optional<charttest::ChartSettings> settings;
    testsupport::FakeClock clock{QDateTime(QDate(2026, 3, 14), QTime(9, 0, 0))};
    testsupport::ScopedLang lang{{1, "OK"},
                                 {2, "Cancel"},
                                 {29, "At most "},
                                 {129, "Note"},
                                 {130, "Note text"},
                                 {131, "Note"},
                                 {132, "No more notes can be added."},
                                 {273, "Delete this note?"}};
    std::unique_ptr<cltUser> users;
    QString stem;
    std::unique_ptr<clsDevice> bed;
    QWidget back;
    PanePicture* picCTG = nullptr;
    QScrollBar* hsb = nullptr;
    QWidget* strip = nullptr;
    CountingHost host;
    clsCTGPic pic;
};

}  // namespace panetest
