// The overview board: its columns by the switches, one row per live bed with its cells, the
// preselection, choosing and closing, and a bed that left the collection while the board was open.
#include <gtest/gtest.h>

#include <QFile>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include "Viewer/bed/Globals.h"
#include "Viewer/bed/cltDevice.h"
#include "Viewer/framework/clsExamInfoAttr.h"
#include "Viewer/mainwindow/frmChalkboard.h"
#include "common/funlib/ErrorLog.h"
#include "tests/Viewer/mainwindow/ViewWorld.h"
#include "tests/support/QStringPrint.h"

namespace {

using chalkboard::ColumnSwitches;

TEST(ChalkboardColumns, HaveTheirWidthWhenTheirSwitchIsOn) {
    const auto& cols = chalkboard::Columns();
    ASSERT_EQ(cols.size(), 21u);
    EXPECT_STREQ(cols[0].sKey, "nDevNo");
    EXPECT_STREQ(cols[20].sKey, "sFilePath");
    EXPECT_EQ(cols[20].Caption(), "FilePath");
    // Off: the monitor name, area, latest alarm, exam switches, length and file path are 0 wide.
    const auto off = chalkboard::Widths(ColumnSwitches{});
    EXPECT_EQ(
        std::vector<int>(off.begin(), off.end()),
        (std::vector<int>{100, 100, 0, 0, 50, 100, 0, 0, 100, 0, 0, 0, 0, 0, 0, 150, 0, 0, 100, 100, 0}));
    ColumnSwitches on{1, 2, -1, -1, -1, -1, -1, -1, -1, -1};
    const auto all = chalkboard::Widths(on);
    EXPECT_EQ(std::vector<int>(all.begin(), all.end()),
              (std::vector<int>{100, 100, 100, 100, 50,  100, 0,   100, 100, 50, 50,
                                50,  100, 100, 100, 150, 100, 100, 100, 100, 150}));
    on.nAreaCount = 1;
    EXPECT_EQ(chalkboard::Widths(on)[3], 0);
}

class Chalkboard : public viewtest::ViewWorld {
protected:
    void SetUp() override {
        ViewWorld::SetUp();
        examAttr = std::make_unique<clsExamInfoAttr>();
        gExamInfoAttr = examAttr.get();
        list = std::make_unique<cltDevice>();
        gDeviceList = list.get();
    }
    void TearDown() override {
        gDeviceList = nullptr;
        list.reset();
        gExamInfoAttr = nullptr;
        ViewWorld::TearDown();
    }
    clsDevice* Live(int32_t n, const QString& sPatient) {
        clsDevice* d = list->Add("Dev" + QString::number(n));
        d->Init(n, 0, clsDevice::kLive, true, env.DataDir() + "/dev" + QString::number(n),
                "Bed " + QString::number(n));
        d->ExamInfo.sName = sPatient;
        return d;
    }
    static QStringList RowTexts(const frmChalkboard& board) {
        QStringList out;
        for (int i = 0; i < board.lsvInfo->topLevelItemCount(); ++i)
            out << board.lsvInfo->topLevelItem(i)->text(0);
        return out;
    }

    testsupport::ScopedLang lang{testsupport::ScopedLang::Shipped{}};
    std::unique_ptr<clsExamInfoAttr> examAttr;
    std::unique_ptr<cltDevice> list;  // the live bed 255 and what a test adds
};

// One row per live bed in the collection's order (not the file beds); the cells from the bed.
TEST_F(Chalkboard, ListsTheLiveBedsWithTheirCells) {
    Live(3, "Anna");
    clsDevice* file = list->Add("Fil70");
    file->Init(70, 0, clsDevice::kFile, true, env.DataDir() + "/f", QString());
    list->Item("Dev255")->ExamInfo.sName = "Berta";
    list->Item("Dev255")->bLinked = true;
    frmChalkboard board;
    EXPECT_EQ(board.windowTitle(), "Overview Board");
    EXPECT_EQ(board.cmdSelect->text(), LangStr(145));
    EXPECT_EQ(board.cmdCancel->text(), LangStr(7));
    EXPECT_EQ(RowTexts(board), (QStringList{"255", "3"}));
    EXPECT_EQ(board.lsvInfo->topLevelItem(0)->text(1), "");  // not refreshed before it is shown
    board.Prepare(-1);
    const QTreeWidgetItem* row = board.lsvInfo->topLevelItem(1);
    EXPECT_EQ(row->text(1), "Bed 3");
    EXPECT_EQ(row->text(4), LangStr(135));
    EXPECT_EQ(row->text(8), "Anna");
    EXPECT_EQ(row->text(20), env.DataDir() + "/dev3");
    EXPECT_EQ(board.lsvInfo->topLevelItem(0)->text(4), LangStr(136));
    EXPECT_EQ(board.lsvInfo->topLevelItem(0)->text(8), "Berta");
    EXPECT_EQ(board.lsvInfo->columnWidth(2), 0);  // the debug switch is off
    EXPECT_EQ(board.lsvInfo->columnWidth(15), 150);
    EXPECT_TRUE(board.tmrLoop->isActive());
    EXPECT_EQ(board.lsvInfo->currentItem(), nullptr);
    board.resize(900, 300);
    board.show();
    if (!qEnvironmentVariableIsEmpty("CALVORA_SHOT_DIR"))
        board.grab().save(qEnvironmentVariable("CALVORA_SHOT_DIR") + "/frmChalkboard.png");
    board.cmdCancel_Click();
    EXPECT_EQ(board.nSelectedDevNo, -1);
    EXPECT_FALSE(board.tmrLoop->isActive());
}

// The bed given is preselected (not for -1 or 0); Select reports it; without rows nothing happens.
TEST_F(Chalkboard, PreselectsTheBedAndReportsTheChoice) {
    Live(3, "Anna");
    for (const auto& [nGiven, sSelected] :
         std::vector<std::pair<int32_t, QString>>{{-1, ""}, {0, ""}, {3, "3"}, {9, ""}}) {
        frmChalkboard board;
        board.Prepare(nGiven);
        const QTreeWidgetItem* cur = board.lsvInfo->currentItem();
        EXPECT_EQ(cur != nullptr ? cur->text(0) : QString(), sSelected) << nGiven;
    }
    frmChalkboard board;
    board.show();
    board.Prepare(3);
    board.cmdSelect_Click();
    EXPECT_EQ(board.nSelectedDevNo, 3);
    EXPECT_FALSE(board.isVisible());

    list->Remove("Dev255");
    list->Remove("Dev3");
    frmChalkboard empty;
    empty.show();
    empty.Prepare(3);
    empty.cmdSelect_Click();
    EXPECT_TRUE(empty.isVisible());
    EXPECT_EQ(empty.nSelectedDevNo, -1);
}

// A bed gone from the collection is logged once and its row dropped; the others go on refreshing.
TEST_F(Chalkboard, DropsTheRowOfABedThatLeftAndLogsItOnce) {
    Live(3, "Anna");
    frmChalkboard board;
    board.Prepare(3);
    list->Remove("Dev3");
    list->Item("Dev255")->ExamInfo.sName = "Clara";
    board.lsvInfo_Refresh();
    board.lsvInfo_Refresh();
    EXPECT_EQ(RowTexts(board), QStringList{"255"});
    EXPECT_EQ(board.lsvInfo->topLevelItem(0)->text(8), "Clara");
    QFile log(mdlFunLib::ErrorLogFile());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromLatin1(log.readAll()).count("frmChalkboard.lsvInfo_Refresh"), 1);
    EXPECT_TRUE(env.msgBox.shown.empty());
}

}  // namespace
