// The list panes: scroll range and window as the store grows, the 500 ms repaint pacing, the
// texts of each list's rows, the event text rule, the row under the mouse, and what Draw paints.
#include <QFont>
#include <QScrollBar>

#include "Viewer/bed/clsAlarmMsg.h"
#include "Viewer/framework/clsBioValue.h"
#include "Viewer/panes/ListPane.h"
#include "Viewer/panes/PaneWidgets.h"
#include "common/forms/TextDraw.h"
#include "common/mdlDefine.h"
#include "common/vb/Format.h"
#include "tests/Viewer/panes/ListWorld.h"

namespace panetest {
namespace {

const vb::Date kT = 46095.375;  // 14 March 2026, 09:00

QString Show(const char* key, int v) {
    return gBioValueList->Item(key)->ShowText(v, false, false);
}

class Lists : public PaneWorld {
protected:
    // A list picture of five rows under the header.
    void SetUp() override {
        PaneWorld::SetUp();
        trend = std::make_unique<MVSListPane>(&back);
        trend->SetDevice(bed.get());
        trend->Init(Now());
        back.resize(600 + trend->vsb->width(), 16 + 5 * 16 + 4);
        trend->Resize();
    }
    void AddTrend(int n) {
        for (int i = 0; i < n; ++i)
            bed->MVSTrend.AddData(kT + i / 1440.0, 80, 98, 120, 80, 93, 18, 120 + i, 255);
    }
    void Tick(uint32_t ms) {
        clock.AdvanceMs(ms);
        trend->TaskRun(Now());
    }
    std::unique_ptr<MVSListPane> trend;
};

struct ScrollCase {
    const char* name;
    int nBefore;       // entries at the first adjust
    int nBackBy;       // rows scrolled back from the end afterwards
    int nAdded;        // entries added later
    int nMax, nValue;  // after the second adjust
};
class ListScroll : public Lists, public ::testing::WithParamInterface<ScrollCase> {};

TEST_P(ListScroll, KeepsTheDistanceFromTheEnd) {
    const ScrollCase& c = GetParam();
    EXPECT_EQ(trend->VisibleRows(), 5);
    AddTrend(c.nBefore);
    trend->AdjustScroll();
    trend->SetValue(trend->Max() - c.nBackBy);
    AddTrend(c.nAdded);
    trend->AdjustScroll();
    EXPECT_EQ(trend->Max(), c.nMax);
    EXPECT_EQ(trend->Value(), c.nValue);
}

INSTANTIATE_TEST_SUITE_P(Cases, ListScroll,
                         ::testing::Values(ScrollCase{"Empty", 0, 0, 0, 0, 0},
                                           ScrollCase{"FewerThanRows", 3, 0, 1, 0, 0},
                                           ScrollCase{"AtTheEndFollows", 10, 0, 1, 6, 6},
                                           ScrollCase{"ScrolledBackKeepsDistance", 10, 2, 3, 8, 6},
                                           ScrollCase{"ScrolledToTheTop", 10, 5, 4, 9, 4},
                                           ScrollCase{"JustFilling", 4, 0, 1, 0, 0}),
                         [](const auto& tpi) { return std::string(tpi.param.name); });

TEST_F(Lists, RepaintsAtMostEvery500MsOnlyWhenFlaggedAndVisible) {
    Tick(100);
    EXPECT_EQ(trend->nDrawCount, 0);  // flagged by the resize, not yet 500 ms
    Tick(400);
    EXPECT_EQ(trend->nDrawCount, 1);
    Tick(500);
    EXPECT_EQ(trend->nDrawCount, 1);  // not flagged
    AddTrend(1);
    Tick(100);  // the count changed: range adjusted and flagged, drawn at the 500 ms turn
    EXPECT_EQ(trend->nLastCount, 1);
    EXPECT_EQ(trend->nDrawCount, 1);
    Tick(400);
    EXPECT_EQ(trend->nDrawCount, 2);
    EXPECT_FALSE(trend->vsb->hasTracking());  // a dragged thumb repaints at its release
    trend->vsb->setRange(0, 3);
    trend->vsb->setValue(2);  // the user scrolled
    Tick(500);
    EXPECT_EQ(trend->nDrawCount, 3);

    back.hide();
    AddTrend(20);
    Tick(1000);
    EXPECT_EQ(trend->nLastCount, 1);  // hidden: the store is not followed
    back.show();
    Tick(1000);
    EXPECT_EQ(trend->nLastCount, 21);
    EXPECT_EQ(trend->Value(), 15);  // one row back from the end, as the user left it
    EXPECT_EQ(trend->nDrawCount, 4);
}

TEST_F(Lists, TrendAndNIBPRowTexts) {
    bed->MVSTrend.AddData(kT, 80, 98, 120, 80, 93, 18, 120, 255);
    bed->MVSTrend.AddData(kT, 255, 255, 255, 255, 255, 255, 255, 125);
    const QStringList r0 = trend->RowTexts(0, 0);
    ASSERT_EQ(r0.size(), 6);
    EXPECT_EQ(r0[0], vb::FormatDate(kT, gAppAttr->sDateFormat_hhmm));
    EXPECT_EQ(r0[1], Show("MHR", 80));
    EXPECT_EQ(r0[3], Show("SYS", 120) + "/" + Show("DIA", 80) + "(" + Show("MAP", 93) + ")");
    EXPECT_EQ(r0[5], Show("Temp1", 120));  // no second temperature
    const QStringList r1 = trend->RowTexts(0, 1);
    EXPECT_EQ(r1[1], "- - -");
    EXPECT_EQ(r1[5], "- - -/" + Show("Temp2", 125));
    EXPECT_EQ(trend->Headers()[0], "Time");
    EXPECT_TRUE(trend->RowTexts(0, 2).isEmpty());

    NIBPListPane nibp(&back);
    nibp.SetDevice(bed.get());
    bed->NIBPList.AddData(kT, 120, 80, 93);
    EXPECT_EQ(nibp.RowTexts(0, 0), QStringList({vb::FormatDate(kT, gAppAttr->sDateFormat_hhmm),
                                                Show("SYS", 120), Show("DIA", 80), Show("MAP", 93)}));
    EXPECT_EQ(nibp.Headers()[1], gBioValueList->Item("SYS")->ShowCaption(true));
    // Four columns of at least 96 pixels.
    const auto cols = nibp.Columns(300);
    ASSERT_EQ(cols.size(), 4u);
    EXPECT_EQ(cols[3].nLeft, 288);
    EXPECT_EQ(trend->Columns(1200)[5].nLeft, 1000);
}

struct EventTextCase {
    const char* name;
    int nID;
    const char* sText;
    bool bDebug;
    const char* sShown;  // "@" = language text 134
};
class EventTexts : public PaneWorld, public ::testing::WithParamInterface<EventTextCase> {};

TEST_P(EventTexts, ByIdAndDebug) {
    const EventTextCase& c = GetParam();
    const QString s =
        EventListPane::EventText(c.nID, QString::fromLatin1(c.sText).leftJustified(60), 345, c.bDebug);
    EXPECT_EQ(s, QString::fromLatin1(c.sShown).replace("@", "Note"));
}

INSTANTIATE_TEST_SUITE_P(Cases, EventTexts,
                         ::testing::Values(EventTextCase{"RecordStart", 10, "  Start", false, "Start"},
                                           EventTextCase{"MonitorMark", 2, "FM", false, "FM"},
                                           EventTextCase{"AllBlanks", 3, "", false, ""},
                                           EventTextCase{"Gap", 9, "gap", false, "@"},
                                           EventTextCase{"Note", 12, "my note", false, "@"},
                                           EventTextCase{"VitalCodes", 13, "e064", false, "@"},
                                           EventTextCase{"NoteInDebug", 12, "my note", true,
                                                         "my note(12,345)"},
                                           EventTextCase{"MarkInDebug", 2, "FM", true, "FM(2,345)"}),
                         [](const auto& tpi) { return std::string(tpi.param.name); });

TEST_F(Lists, EventRowsAndTheRowUnderTheMouse) {
    EventListPane events(&back);
    events.SetDevice(bed.get());
    events.Init(Now());
    for (int i = 0; i < 8; ++i) bed->EventList.AddData(i == 0 ? 10 : 12, kT, 100 * i, QStringLiteral("text"));
    events.picList->setFont(QFont(conFontName, 6));  // the whole date and time fit the column
    events.Resize();
    const QStringList r = events.RowTexts(0, 0);
    EXPECT_EQ(r[0], "0");
    EXPECT_EQ(r[1], vb::GeneralDate(kT));
    EXPECT_EQ(r[2], "text");
    EXPECT_EQ(events.RowTexts(0, 3)[2], "Note");

    events.AdjustScroll();  // 8 entries, 5 rows: the end shows entries 3..7
    EXPECT_EQ(events.Value(), 3);
    EXPECT_EQ(events.EntryAt(15), -1);  // header
    EXPECT_EQ(events.EntryAt(16), 3);
    EXPECT_EQ(events.EntryAt(16 + 4 * 16 + 15), 7);
    events.SetValue(0);
    EXPECT_EQ(events.EntryAt(16 + 4 * 16), 4);
    // Fewer entries than rows: below the last one nothing.
    bed->EventList.SetCount(2);
    events.SetValue(0);
    EXPECT_EQ(events.EntryAt(16 + 2 * 16), -1);
}

TEST_F(Lists, AlarmLogNumbersFromOneAndShowsTheNewestLastWhenFull) {
    AlarmListPane alarms(&back);
    alarms.SetDevice(bed.get());
    alarms.Init(Now());
    for (int i = 0; i < conMaxAlarmCount + 5; ++i) {
        clsAlarmMsg* m = bed->AlmMsgList.Add();
        m->tStart = kT;
        m->sMsg = QStringLiteral("msg %1").arg(i);
    }
    alarms.Resize();
    ASSERT_EQ(alarms.StoreCount(), conMaxAlarmCount);
    EXPECT_EQ(alarms.Value(), conMaxAlarmCount - 5);
    const QStringList last = alarms.RowTexts(alarms.Value(), 4);
    EXPECT_EQ(last[0], QString::number(conMaxAlarmCount));
    EXPECT_EQ(last[4], QStringLiteral("msg %1").arg(conMaxAlarmCount + 4));
    EXPECT_EQ(alarms.RowTexts(0, 0)[0], "1");
    const auto cols = alarms.Columns(700);
    EXPECT_EQ(cols[4].nLeft, 430);
    EXPECT_EQ(cols[4].nWidth, 270);
    EXPECT_TRUE(cols[2].bCentred);
    EXPECT_FALSE(cols[4].bCentred);
}

// A row's text stays inside its 130-pixel column: the time of an event or an alarm never runs on
// into the next column (the last column runs on to the picture's edge), and a date and time too
// wide for it is shown as the time alone rather than cut.
TEST_F(Lists, TheTimeColumnHoldsItsText) {
    EventListPane events(&back);
    events.SetDevice(bed.get());
    events.Init(Now());
    // The widest date and time this locale writes, with a text beside it.
    const vb::Date wide = vb::MakeDate(2028, 12, 28, 23, 58, 58);
    bed->EventList.AddData(10, wide, 0, QStringLiteral("Record start"));
    AlarmListPane alarms(&back);
    alarms.SetDevice(bed.get());
    alarms.Init(Now());
    clsAlarmMsg* m = bed->AlmMsgList.Add();
    m->tStart = wide;
    m->sMsg = QStringLiteral("FHR1 high");
    if (!qEnvironmentVariableIsEmpty("CALVORA_SHOT_DIR")) {
        // At the program's own font, to be looked at.
        events.Resize();
        events.AdjustScroll();
        events.Draw();
        events.picList->Image().save(qEnvironmentVariable("CALVORA_SHOT_DIR") + QStringLiteral("/event-list-font.png"));
    }
    for (ListPane* pane : std::initializer_list<ListPane*>{&events, &alarms}) {
        pane->picList->setFont(QFont(conFontName, 14));  // a large font makes the date wider than its column
        pane->Resize();
        pane->AdjustScroll();
        EXPECT_EQ(pane->RowTexts(0, 0)[1], vb::FormatDate(wide, QStringLiteral("ttttt")))
            << "the time alone when the whole form does not fit";
        pane->Draw();
        const QImage& img = pane->picList->Image();
        const QColor back = img.pixelColor(2, 17);
        int inGap = 0;  // pixels of ink between the separator at 170 and the next text at 178
        for (int y = 17; y < 32; ++y)
            for (int x = 171; x < 177; ++x) inGap += img.pixelColor(x, y) != back ? 1 : 0;
        EXPECT_EQ(inGap, 0);
        int inTime = 0;
        for (int y = 17; y < 32; ++y)
            for (int x = 48; x < 169; ++x) inTime += img.pixelColor(x, y) != back ? 1 : 0;
        EXPECT_GT(inTime, 50) << "the time is drawn";
        if (!qEnvironmentVariableIsEmpty("CALVORA_SHOT_DIR"))
            img.save(qEnvironmentVariable("CALVORA_SHOT_DIR") +
                     (pane == &events ? QStringLiteral("/event-list.png") : QStringLiteral("/alarm-list.png")));
    }
}

TEST_F(Lists, DrawsBandsAndColoursByThePalette) {
    AddTrend(2);
    trend->AdjustScroll();
    gGUIAttr->nBackColor = 0xFFFFFF;
    trend->Draw();
    const QImage& img = trend->picList->Image();
    EXPECT_EQ(img.pixelColor(2, 17), QColor(232, 232, 232));  // row 0 banded
    EXPECT_EQ(img.pixelColor(2, 33), QColor(Qt::white));      // row 1 not
    EXPECT_EQ(img.pixelColor(2, 60), QColor(Qt::white));      // no row 2
    EXPECT_EQ(img.pixelColor(100, 70), QColor(Qt::black));    // the separator at x(1) = 100
    gGUIAttr->nBackColor = 0xF0F0F0;                          // light, but not pure white
    trend->Draw();
    EXPECT_EQ(img.pixelColor(2, 17), QColor(96, 96, 96));
    EXPECT_EQ(img.pixelColor(100, 70), QColor(Qt::white));
    EXPECT_EQ(img.pixelColor(2, 60), QColor(0xF0, 0xF0, 0xF0));
}

TEST_F(Lists, APictureLowerThanTwoRowsShowsNoRows) {
    AddTrend(3);
    back.resize(back.width(), 31);
    trend->Resize();
    EXPECT_EQ(trend->VisibleRows(), 0);
    trend->Draw();
    EXPECT_EQ(trend->picList->Image().pixelColor(2, 20), mdlFunLib::ColorOf(gGUIAttr->nBackColor));
}

}  // namespace
}  // namespace panetest
