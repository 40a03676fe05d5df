// A prepared print job reaches its document: the kind named for the dispatch, the selection handed
// over, the scored span's end exclusive, and a job without its document or data refused.
#include <gtest/gtest.h>

#include "Viewer/mainwindow/PrintBinding.h"
#include "Viewer/mainwindow/ViewCommands.h"
#include "Viewer/printing/Globals.h"
#include "Viewer/printing/clsPrnCTG.h"
#include "Viewer/printing/clsPrnLists.h"
#include "Viewer/printing/clsPrnPTG.h"
#include "Viewer/printing/clsPrnRpt0.h"
#include "Viewer/printing/clsPrnRpt1.h"
#include "Viewer/recording/clsPTG.h"
#include "Viewer/recording/clsRpt1.h"
#include "tests/Viewer/mainwindow/ViewWorld.h"
#include "tests/support/QStringPrint.h"

namespace {

class PrintBinding : public viewtest::ViewWorld {
protected:
    void SetUp() override {
        ViewWorld::SetUp();
        bed = Bed(clsDevice::kLive, 255, QStringLiteral("dev255"));
        SetDocuments(true);
    }
    void TearDown() override {
        // The globals point at members of this fixture, and gtest builds a new fixture for each
        // test, so they must be cleared before the members are destroyed.
        SetDocuments(false);
        gRptKind.clear();
        ViewWorld::TearDown();
    }
    // Sets or clears all six document globals together, so a test can take every document away in
    // one call.
    void SetDocuments(bool bOn) {
        gPrnCTG = bOn ? &chart : nullptr;
        gPrnRpt0 = bOn ? &rpt0 : nullptr;
        gPrnRpt1 = bOn ? &rpt1 : nullptr;
        gPrnMVSList = bOn ? &mvs : nullptr;
        gPrnNIBPList = bOn ? &nibp : nullptr;
        gPrnPTG = bOn ? &ptg : nullptr;
    }

    // Obtained from the base fixture in SetUp and not deleted here.
    clsDevice* bed = nullptr;
    clsPrnCTG chart;
    clsPrnRpt0 rpt0;
    clsPrnRpt1 rpt1;
    clsPrnMVSList mvs;
    clsPrnNIBPList nibp;
    clsPrnPTG ptg;
    clsRpt1 result;
    cltPTG records;
};

TEST_F(PrintBinding, EachKindReachesItsDocument) {
    viewcmd::PrintJob job{QStringLiteral("Rpt0"), 600, 1260, nullptr, QRect()};
    ASSERT_TRUE(viewcmd::BindPrintJob(*bed, job));
    EXPECT_EQ(gRptKind, "Rpt0");
    EXPECT_EQ(rpt0.nSelectStart, 600);
    EXPECT_EQ(rpt0.nSelectLen, 1260);

    // Assigning a whole new job resets the fields not named, so nothing of the previous kind
    // carries over.
    job = {QStringLiteral("Rpt1"), 1200, 1200, nullptr, QRect(), &result};
    ASSERT_TRUE(viewcmd::BindPrintJob(*bed, job));
    EXPECT_EQ(gRptKind, "Rpt1");
    EXPECT_EQ(chart.nShowPtr, 1200);
    // Start 1200 plus length 1200 gives 2400, so the last dot inside the span is 2399. The span is
    // read from the chart document, not from rpt1.
    EXPECT_EQ(chart.nEndPtr, 2400);  // the dot after the scored span

    // A length of 0 is accepted for the lists; only their start is checked.
    for (const char* k : {"MVSList", "NIBPList"}) {
        job = {QString::fromLatin1(k), 7, 0, nullptr, QRect()};
        ASSERT_TRUE(viewcmd::BindPrintJob(*bed, job)) << k;
        EXPECT_EQ(gRptKind, k);
    }
    EXPECT_EQ(mvs.nSelectStart, 7);
    EXPECT_EQ(nibp.nSelectStart, 7);

    // The document must hold the very objects passed in, compared by address, so the records and
    // the bed have to outlive its use of them.
    job = {QStringLiteral("Partogram"), 0, 0, &records, QRect()};
    ASSERT_TRUE(viewcmd::BindPrintJob(*bed, job));
    EXPECT_EQ(ptg.PTGList, &records);
    EXPECT_EQ(ptg.ExamInfo, &bed->ExamInfo);
}

TEST_F(PrintBinding, AJobWithoutItsDocumentOrDataIsRefused) {
    // All documents are present here, so each refusal comes from the job: no result, no records, a
    // kind in the wrong case, and an empty kind.
    const viewcmd::PrintJob jobs[] = {
        {QStringLiteral("Rpt1"), 0, 600, nullptr, QRect(), nullptr},
        {QStringLiteral("Partogram"), 0, 0, nullptr, QRect()},
        {QStringLiteral("rpt0"), 0, 600, nullptr, QRect()},
        {QString(), 0, 0, nullptr, QRect()},
    };
    for (const auto& job : jobs) {
        // A kind left from an earlier job is planted first, so the empty string afterwards proves
        // that a refusal clears it.
        gRptKind = QStringLiteral("MVSList");
        EXPECT_FALSE(viewcmd::BindPrintJob(*bed, job)) << job.sKind.toStdString();
        EXPECT_TRUE(gRptKind.isEmpty()) << job.sKind.toStdString();
    }
    SetDocuments(false);
    for (const char* k : {"Rpt0", "MVSList", "NIBPList"})
        EXPECT_FALSE(viewcmd::BindPrintJob(*bed, {QString::fromLatin1(k), 0, 600, nullptr, QRect()})) << k;
    // The result is supplied, so the absent document is what refuses this job.
    EXPECT_FALSE(viewcmd::BindPrintJob(*bed, {QStringLiteral("Rpt1"), 0, 600, nullptr, QRect(), &result}));
}

}  // namespace
