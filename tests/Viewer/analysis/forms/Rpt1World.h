#pragma once
// What the scoring report needs around it: the settings objects, the report settings, the analyser,
// the shipped texts, the C locale, a fake clock and a bed of a file kind whose files lie in the test's
// data folder.
#include <gtest/gtest.h>

#include <memory>

#include "Viewer/analysis/clsCTGExpert.h"
#include "Viewer/analysis/forms/frmRpt1.h"
#include "Viewer/bed/clsDevice.h"
#include "Viewer/framework/clsRpt1Attr.h"
#include "tests/Viewer/panes/ChartWorld.h"
#include "tests/support/FakeClock.h"
#include "tests/support/ScopedLocale.h"

namespace rpt1test {

class Rpt1World : public ::testing::Test {
protected:
    void SetUp() override {
        gAppAttr->SetDateFormat(3);
        gRpt1Attr = new clsRpt1Attr();
        gCTGExpert = new clsCTGExpert();
        gCTGExpert->nEnabled = -1;
    }
    void TearDown() override {
        form.reset();
        bed.reset();
        delete gCTGExpert;
        gCTGExpert = nullptr;
        delete gRpt1Attr;
        gRpt1Attr = nullptr;
    }
    // An empty bed of the file kind with its files at <data>/<stem>.
    clsDevice& Bed(const QString& stem = QStringLiteral("bed")) {
        bed = std::make_unique<clsDevice>();
        bed->Init(1, 0, clsDevice::kFile, true, Stem(stem), QString());
        return *bed;
    }
    [[nodiscard]] QString Stem(const QString& stem = QStringLiteral("bed")) const {
        return env.DataDir() + QStringLiteral("/") + stem;
    }
    frmRpt1& Open(int32_t nStart, int32_t nLen, bool bWritable = true) {
        form = std::make_unique<frmRpt1>();
        form->resize(1400, 760);
        form->Form_ShowEx(*bed, nStart, nLen, QStringLiteral("Bed 1"), bWritable, false);
        return *form;
    }
    // The redraws the timer would make, half a second on.
    void Refresh() {
        clock.AdvanceMs(500);
        form->Refresh_TaskRun();
    }

    testsupport::TestEnv env{true};
    testsupport::ScopedLocale locale{"C"};
    charttest::ChartSettings settings;
    const testsupport::ScopedLang lang{testsupport::ScopedLang::Shipped{}};
    testsupport::FakeClock clock{QDateTime(QDate(2026, 3, 14), QTime(9, 30, 0))};
    std::unique_ptr<clsDevice> bed;
    std::unique_ptr<frmRpt1> form;
};

}  // namespace rpt1test
