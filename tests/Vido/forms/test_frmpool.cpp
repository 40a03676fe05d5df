// The gateway's window: its layout and histogram, its start of the links and their tabs, the
// per-second work while shown and while hidden, Main/nVisible and the two-step close.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QPainter>
#include <QTabBar>
#include <QTcpServer>
#include <QTreeWidget>

#include "Vido/Globals.h"
#include "Vido/SerialLink.h"
#include "Vido/clsAppAttr.h"
#include "Vido/clsDevice.h"
#include "Vido/clsPMProtocol.h"
#include "Vido/clsRS485.h"
#include "Vido/clsTovra.h"
#include "Vido/cltEthDev.h"
#include "Vido/forms/PoolView.h"
#include "Vido/forms/frmPool.h"
#include "common/LangFile.h"
#include "common/mdlDefine.h"
#include "common/mdlFunLib.h"
#include "common/vb/Format.h"
#include "tests/Vido/PortPick.h"
#include "tests/Vido/forms/PoolWindow.h"
#include "tests/support/FakeClock.h"
#include "tests/support/ScopedLang.h"
#include "tests/support/TestEnv.h"

namespace {

using vido::frmPool;

// Checks the gateway's window from its pure parts up to the whole: first the layout arithmetic and
// the histogram's pixels, then a started window over test settings. PoolWindow supplies the ports,
// the globals and a fake clock, and each Second moves that clock by 1000 ms and runs TaskRun once.
// The serial side can be replaced by FakeSerial, which notes the calls it gets in the fixture's
// list, so their order can be compared. Settings are saved before Start when the start itself must
// see them, and after it when the next second should pick them up.
TEST(PoolLayout, PlacesEveryControlForTheInnerSize) {
    const vido::PoolLayout a = vido::LayoutPool(9600, 7200, true);
    EXPECT_EQ(a.tab, QRectF(120, 120, 9360, 6960));
    EXPECT_EQ(a.frame, QRectF(240, 480, 9120, 6480));
    EXPECT_EQ(a.list, QRectF(120, 240, 8880, 6120));
    // The list takes three quarters of the frame's height less 240: 6480 * 3 / 4 - 240 = 4620. The
    // histogram gets the last quarter less the same 240, which is 1380, and ends at 6360 like the
    // full-height list.
    EXPECT_EQ(a.rs485List, QRectF(120, 240, 4440, 4620));
    EXPECT_EQ(a.loopPic, QRectF(4560, 240, 4440, 4620));
    EXPECT_EQ(a.histogram, QRectF(120, 4980, 8880, 1380));
    const vido::PoolLayout b = vido::LayoutPool(9600, 7200, false);
    // Without the loop text the list takes the whole width of 8880; with it, each gets half, 4440.
    EXPECT_EQ(b.rs485List, QRectF(120, 240, 8880, 4620));
    EXPECT_EQ(b.histogram, a.histogram);
    // Quarters of a height that does not divide by four stay fractions until the pixels.
    EXPECT_DOUBLE_EQ(vido::LayoutPool(9600, 7202, false).histogram.top(), 3 * 6482 / 4.0 + 120);
}

// The topmost black pixel of a column; -1 when none.
int TopBlack(const QImage& img, int x) {
    for (int y = 0; y < img.height(); ++y)
        if (img.pixelColor(x, y) == Qt::black) return y;
    return -1;
}

TEST(Histogram, ScalesToTheLargerOfPeakAnd100) {
    struct Case {
        int peak;
        int expectTop;  // row of the peak on a 400 x 200 picture
    };
    // 60 against 100: 40 % from the top; 250 fills the height; 100 reaches the top.
    for (const Case c : {Case{60, 80}, Case{250, 0}, Case{100, 0}}) {
        // One counter per millisecond from 0 to 200. On a picture 400 wide each takes two pixels,
        // so 35 ms lies at column 70 and 37 ms at column 74.
        std::array<int32_t, 201> counters{};
        counters[35] = c.peak;
        counters[37] = c.peak;
        counters[200] = 7;  // replies of 200 ms and more pile up on the right edge
        QImage img(400, 200, QImage::Format_RGB32);
        img.fill(Qt::white);
        {
            // The painter lives in its own block so that drawing has ended before the pixels are
            // read.
            QPainter p(&img);
            vido::DrawReceiveHistogram(p, img.size(), counters, 5);
        }
        // A peak of 60 on a scale of 100 leaves 40 % of 200 rows free, so its top is row 80. One
        // row of difference is allowed for the drawing of the line.
        EXPECT_NEAR(TopBlack(img, 70), c.expectTop, 1) << c.peak;
        // Two equal peaks between the first and the second grid line.
        EXPECT_EQ(TopBlack(img, 70), TopBlack(img, 74)) << c.peak;
        // The 7 late replies make a low mark at the edge, at most 14 rows high on the scale of
        // 100. The bound also fails when the column has no black at all, since TopBlack then gives
        // -1.
        EXPECT_GT(TopBlack(img, 399), 150) << c.peak;
        bool grid = false;
        // Column 40 is 20 ms, the first grid step. One grey pixel is enough, because the line need
        // not be unbroken.
        for (int y = 20; y < 200; ++y) grid = grid || img.pixelColor(40, y) == QColor(192, 192, 192);
        EXPECT_TRUE(grid) << c.peak;
    }
    EXPECT_EQ(vido::HistogramTitle(5), "Receive Time, Device5, Scale = 20ms");
}

// A serial side that records what the window asks of it.
class FakeSerial final : public vido::SerialLink {
public:
    // The list belongs to the fixture and is held by reference, so it must outlive this object.
    // The single device is a bus monitor with number 255.
    explicit FakeSerial(std::vector<QString>& calls) : m_calls(calls) {
        auto d = std::make_unique<vido::clsDevice>();
        d->Init(vido::clsDevice::kRS485, 255, QString());
        dev = std::move(d);
    }
    void TaskInit() override { m_calls.push_back("init"); }
    void MainLoopStart(int32_t) override { m_calls.push_back("start"); }
    void SecondWork() override {
        m_calls.push_back("second");
        // Each second adds one line, so text that nobody takes would show up as several lines.
        loopText += "FF FF 00 FF 02\n";
    }
    void TaskOver() override { m_calls.push_back("over"); }
    QString TakeLoopText() override {
        m_calls.push_back("take");
        // Hands over the text and empties it in one step, so no line is given out twice.
        return std::exchange(loopText, QString());
    }
    [[nodiscard]] int32_t Count() const override { return 1; }
    // Items count from 1; any other index gives null.
    [[nodiscard]] vido::clsDevice* Item(int32_t i) const override { return i == 1 ? dev.get() : nullptr; }

    std::unique_ptr<vido::clsDevice> dev;
    QString loopText;

private:
    std::vector<QString>& m_calls;
};

using pooltest::PoolWindow;

TEST_F(PoolWindow, StartsTheLinksWithOneTabEachAndShowsTheSelectedPage) {
    Save("AppAttr", "nCommProtocol", "-1");  // clamped to 0: the single-port serial link
    Start();
    EXPECT_EQ(TabTexts(), (QStringList{"Ethernet", "Calvora", "Tovra"}));
    EXPECT_TRUE(vido::gEthDevList && vido::gTovraList);
    // The setting named hWnd holds the process id, not a window handle.
    EXPECT_EQ(Read("Vido", "hWnd"), QString::number(QCoreApplication::applicationPid()));
    EXPECT_EQ(Read("Ethernet", "nGoDownloadMode"), "0");
    EXPECT_FALSE(pool->isVisible());
    // The window itself is not shown, so isVisible would be false for every page. isHidden tells
    // whether the page itself was switched off.
    EXPECT_FALSE(pool->Page(0)->isHidden());
    pool->Tabs()->setCurrentIndex(2);
    EXPECT_TRUE(pool->Page(0)->isHidden());
    // Tab and page numbers differ: the third tab, index 2, belongs to page 3.
    EXPECT_FALSE(pool->Page(3)->isHidden());
    // Neither serial page matches a tab of the bus when the single-port link is in use.
    EXPECT_TRUE(pool->Page(1)->isHidden());
    EXPECT_EQ(pool->SockStateName(7), "sckConnected");
    EXPECT_EQ(pool->SockStateName(12), "unknown");
}

TEST_F(PoolWindow, DrivesTheSerialSideFirstAndConsumesItsLoopTextWhileHidden) {
    Save("AppAttr", "nCommProtocol", "5");  // clamped to 1: the bus
    Save("AppAttr", "nShow485Loop", "1");
    // Set before Start, which asks the factory for the link. The lambda holds the fixture, so the
    // fixture's destructor takes the factory away again.
    vido::SetSerialLinkFactory([this](int32_t nProtocol, QObject*) -> std::unique_ptr<vido::SerialLink> {
        calls.push_back(QStringLiteral("make %1").arg(nProtocol));
        return std::make_unique<FakeSerial>(calls);
    });
    Start();
    EXPECT_EQ(TabTexts(), (QStringList{"Ethernet", "RS485", "Tovra"}));
    EXPECT_EQ(pool->lsvRS485DevStat()->topLevelItemCount(), 1);
    EXPECT_EQ(pool->lsvRS485DevStat()->topLevelItem(0)->text(0), "255");
    Second();
    Second();
    // Each second takes the text before the serial work adds more, so one line, the latest, is
    // left after two seconds.
    EXPECT_EQ(calls, (std::vector<QString>{"make 1", "init", "start", "take", "second", "take", "second"}));
    // Nobody looks, yet every second took the text: nothing piles up.
    EXPECT_EQ(static_cast<FakeSerial*>(pool->Serial())->loopText, "FF FF 00 FF 02\n");
    calls.clear();
    pool->close();
    Second();
    Settle();
    // The second that carries out the close only ends the link: no text is taken and no more
    // serial work is done.
    EXPECT_EQ(calls, (std::vector<QString>{"over"}));
}

TEST_F(PoolWindow, StationOutputIsTheLastSecondsWhetherShownOrNot) {
    Start();
    vido::clsTovra* t = vido::gTovraList->AddTovra("127.0.0.1");
    t->nOutput = 500;
    t->nTotalOutput = 1234567;
    Second();
    // The count starts again each second even while hidden, or the first one shown would cover
    // more than a second.
    EXPECT_EQ(t->nOutput, 0);
    Save("Main", "nVisible", "1");
    Second();  // shown at the end of this second
    t->nOutput = 300;
    Second();
    ASSERT_EQ(pool->lsvTovraStat()->topLevelItemCount(), 1);
    const QTreeWidgetItem* row = pool->lsvTovraStat()->topLevelItem(0);
    EXPECT_EQ(row->text(0), "1");
    EXPECT_EQ(row->text(6), "300");
    EXPECT_EQ(row->text(7), vb::FormatNumber(1234567, "#,##0"));
    EXPECT_EQ(t->nOutput, 0);
    Second();
    // The row found earlier is still used here, so the test also relies on a refresh keeping the
    // row. With no new output it must show 0, not the 300 of before.
    EXPECT_EQ(row->text(6), "0");
}

TEST_F(PoolWindow, MainVisibleShowsAndHidesWithinASecond) {
    Start();
    EXPECT_FALSE(pool->isVisible());
    Save("Main", "nVisible", "1");
    Second();
    EXPECT_TRUE(pool->isVisible());
    EXPECT_TRUE(pool->windowState() & Qt::WindowMaximized);
    Save("Main", "nVisible", "on");  // not a number: 0
    Second();
    EXPECT_FALSE(pool->isVisible());
}

TEST_F(PoolWindow, ClosesOnTheNextDueSecondAndClearsItsId) {
    Start();
    pool->close();
    Settle();
    EXPECT_TRUE(pool->Loop().bCloseRequest);
    // close only notes the request; the lists stay until a due second ends the window.
    EXPECT_NE(vido::gEthDevList, nullptr);
    // 900 ms is short of a second, so this TaskRun must not close. The 100 ms further down
    // complete it.
    clock.AdvanceMs(900);
    pool->TaskRun();
    Settle();
    EXPECT_NE(vido::gEthDevList, nullptr);
    clock.AdvanceMs(100);
    pool->TaskRun();
    Settle();
    EXPECT_EQ(vido::gEthDevList, nullptr);
    EXPECT_EQ(vido::gTovraList, nullptr);
    EXPECT_EQ(vido::gAppAttr, nullptr);
    // Read gives "missing" for an absent key, so "0" shows that the id was written over and not
    // removed.
    EXPECT_EQ(Read("Vido", "hWnd"), "0");
}

TEST_F(PoolWindow, ASecondRequestBeforeTheDueSecondClosesAtOnceAndANewerIdStays) {
    Start();
    Save("Vido", "hWnd", "999999");  // a gateway started after this one
    pool->close();
    pool->close();
    // No time passes and no events run between the two calls, so the second close itself did the
    // work.
    EXPECT_EQ(vido::gEthDevList, nullptr);
    // The id is cleared only when it is still this process's own; otherwise the newer gateway
    // would lose its entry.
    EXPECT_EQ(Read("Vido", "hWnd"), "999999");
}

TEST_F(PoolWindow, RendersItsPagesOffscreen) {
    Save("Main", "nVisible", "1");
    Start();
    vido::clsDevice* d = nullptr;
    // Stops the test on failure, because the device pointer is used right after.
    ASSERT_TRUE(vido::gEthDevList->AddDevice("127.0.0.5", &d));
    d->sName = "F3";
    d->bLinked = true;
    d->nInput = 1170;
    d->nTotalInput = 2345678;
    vido::gTovraList->AddTovra("127.0.0.1")->nTotalOutput = 4567;
    pool->resize(900, 500);
    Second();
    ASSERT_EQ(pool->lsvEthDevStat()->topLevelItemCount(), 1);
    const QTreeWidgetItem* row = pool->lsvEthDevStat()->topLevelItem(0);
    EXPECT_EQ(row->text(0), "5");
    EXPECT_EQ(row->text(13), "127.0.0.5");
    // The record was filled by hand with no connection behind it, so the socket reads closed
    // although the monitor is marked linked.
    EXPECT_EQ(row->text(14), "sckClosed");
    EXPECT_EQ(row->text(5), "Monitor linked");
    EXPECT_EQ(pool->lsvEthDevStat()->headerItem()->text(8), "Avg Input(BPS)");
    EXPECT_TRUE(pool->lsvEthDevStat()->isColumnHidden(12));
    const QString dir = QDir::currentPath();
    EXPECT_TRUE(pool->grab().save(dir + "/vido-window-ethernet.png"));
    pool->Tabs()->setCurrentIndex(2);
    EXPECT_TRUE(pool->grab().save(dir + "/vido-window-tovra.png"));
}

TEST_F(PoolWindow, RendersTheBusPageWithItsLoopTextAndHistogram) {
    Save("AppAttr", "nCommProtocol", "1");
    Save("AppAttr", "nShow485Loop", "1");
    Save("Main", "nVisible", "1");
    vido::SetSerialLinkFactory([this](int32_t, QObject*) -> std::unique_ptr<vido::SerialLink> {
        auto link = std::make_unique<FakeSerial>(calls);
        // Replies in 35 ms and 37 ms alternately, and a few that ran into the end of the wait.
        for (int i = 0; i < 80; ++i) {
            // RS485_CheckPerformance takes the time set just before it, so each pair of lines
            // stands for one reply: 40 of 35 ms and 40 of 37 ms.
            link->dev->nReceiveTime = (i % 2 == 0) ? 35 : 37;
            link->dev->RS485_CheckPerformance();
        }
        for (int i = 0; i < 12; ++i) {
            link->dev->nReceiveTime = 240;
            link->dev->RS485_CheckPerformance();
        }
        link->dev->sName = "F3";
        return link;
    });
    Start();
    pool->resize(900, 600);
    // Chosen before the second runs, so that its refresh already finds a current device.
    pool->lsvRS485DevStat()->setCurrentItem(pool->lsvRS485DevStat()->topLevelItem(0));
    Second();
    // The bus tab is selected only further down, so this asks for the control's own state and not
    // whether it can be seen.
    EXPECT_FALSE(pool->picRS485LoopMsg()->isHidden());
    // 35 is neither the last time fed in, 240, nor the mean of all 92, which is about 63.
    EXPECT_EQ(pool->lsvRS485DevStat()->topLevelItem(0)->text(10), "35");
    pool->Tabs()->setCurrentIndex(1);
    EXPECT_TRUE(pool->grab().save(QDir::currentPath() + "/vido-window-rs485.png"));
}

}  // namespace
