// The alarm log: its bound, the text line, cutting from the front, removing a run and joining two
// logs in either order.
#include <gtest/gtest.h>

#include <QLocale>

#include "Viewer/bed/clsAlarmMsg.h"
#include "common/mdlDefine.h"
#include "common/vb/Date.h"
#include "common/vb/Format.h"
#include "tests/support/ScopedLang.h"

namespace {

constexpr vb::Date kDay = 45000.0;  // a day in 2023; entry i starts i seconds later

// n entries whose text is prefix + index and whose start is kDay + first + index seconds.
void Fill(cltAlarmMsg& log, int n, const QString& prefix, int first = 0) {
    for (int i = 1; i <= n; ++i) {
        clsAlarmMsg* m = log.Add();
        m->sMsg = prefix + QString::number(i);
        m->tStart = vb::AddSeconds(kDay, first + i);
    }
}

QStringList Texts(const cltAlarmMsg& log) {
    QStringList out;
    for (int i = 1; i <= log.Count(); ++i) out << log.Item(i)->sMsg;
    return out;
}

QStringList Range(const QString& prefix, int from, int to) {
    QStringList out;
    for (int i = from; i <= to; ++i) out << prefix + QString::number(i);
    return out;
}

TEST(AlarmLog, FullLogDropsItsOldestEntry) {
    cltAlarmMsg log;
    Fill(log, conMaxAlarmCount, "a");
    clsAlarmMsg* added = log.Add();
    EXPECT_EQ(log.Count(), conMaxAlarmCount);
    EXPECT_EQ(log.Item(conMaxAlarmCount), added);
    EXPECT_EQ(log.Item(1)->sMsg, "a2");
}

TEST(AlarmLog, TextLineShowsIndexTimeLevelAndKind) {
    const testsupport::ScopedLang lang({{12, "Off"}, {430, "Phys"}, {431, "Tech"}, {442, "High"}});
    const QLocale saved;
    QLocale::setDefault(QLocale::c());
    cltAlarmMsg log;
    EXPECT_EQ(log.ShowLatest(), "");
    clsAlarmMsg* m = log.Add();
    m->tStart = vb::MakeDate(2024, 3, 5, 7, 8, 9);
    m->nLevel = 3;
    m->sMsg = QStringLiteral("***FHR1 high");
    const QString sDate = vb::GeneralDate(m->tStart);
    EXPECT_EQ(log.ShowLatest(), "1, " + sDate + ", High, Phys, ***FHR1 high");
    clsAlarmMsg* odd = log.Add();
    odd->nLevel = 5;
    odd->nStyle = 2;
    odd->tStart = m->tStart;
    EXPECT_EQ(log.ShowLatest(), "2, " + sDate + ", , Tech, ");
    log.Item(2)->nLevel = 0;
    EXPECT_EQ(log.GetMsgText(2), "2, " + sDate + ", Off, Tech, ");
    QLocale::setDefault(saved);
}

TEST(AlarmLog, ClearBeforeAndRemoveSect) {
    cltAlarmMsg log;
    Fill(log, 6, "e");
    EXPECT_TRUE(log.ClearBefore(kDay));
    EXPECT_EQ(log.Count(), 6);
    EXPECT_TRUE(log.ClearBefore(vb::AddSeconds(kDay, 3)));  // an entry exactly at the cut goes too
    EXPECT_EQ(Texts(log), Range("e", 4, 6));

    EXPECT_FALSE(log.RemoveSect(vb::AddSeconds(kDay, 7), vb::AddSeconds(kDay, 9)));
    EXPECT_EQ(log.Count(), 3);
    EXPECT_TRUE(log.RemoveSect(vb::AddSeconds(kDay, 5), vb::AddSeconds(kDay, 5)));
    EXPECT_EQ(Texts(log), (QStringList{"e4", "e6"}));
    EXPECT_TRUE(log.RemoveSect(kDay, vb::AddSeconds(kDay, 99)));
    EXPECT_EQ(log.Count(), 0);
}

TEST(AlarmLog, JoinAfterDropsTheOldestOfThisLog) {
    cltAlarmMsg mine, other;
    Fill(mine, 200, "m");
    Fill(other, 200, "o", 1000);
    EXPECT_TRUE(mine.JoinBuf(other, true));
    EXPECT_EQ(Texts(mine), Range("m", 161, 200) + Range("o", 1, 200));
    EXPECT_EQ(other.Count(), 200);
    EXPECT_EQ(mine.Item(41), other.Item(1));  // the joined entries are shared
}

TEST(AlarmLog, JoinBeforeDropsTheOldestOfTheOtherLog) {
    cltAlarmMsg mine, other;
    Fill(mine, 200, "m", 1000);
    Fill(other, 200, "o");
    EXPECT_TRUE(mine.JoinBuf(other, false));
    EXPECT_EQ(Texts(mine), Range("o", 161, 200) + Range("m", 1, 200));
    EXPECT_EQ(Texts(other), Range("o", 161, 200));
}

TEST(AlarmLog, JoinIntoAnEmptyLogAppendsWhateverTheSide) {
    cltAlarmMsg mine, other;
    Fill(other, 3, "o");
    EXPECT_TRUE(mine.JoinBuf(other, false));
    EXPECT_EQ(Texts(mine), Range("o", 1, 3));
    EXPECT_TRUE(mine.JoinBuf(mine, true));  // a log joined to itself stays as it is
    EXPECT_EQ(mine.Count(), 3);
}

}  // namespace
