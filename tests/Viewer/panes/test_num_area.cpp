// The numeric area's item table: which pairs show, in which size and colour, for the bed's state,
// the show-by-modules or show-what-is-present switch and the docking; and a drawn area.
#include <QImage>

#include "Viewer/panes/NumArea.h"
#include "tests/Viewer/panes/ListWorld.h"

namespace panetest {
namespace {

// "FHR1:36 |MHR:24": names and value sizes in order, "|" before the item after the separator.
QString Names(const numarea::Content& c) {
    QStringList out;
    for (const numarea::Item& it : c.items)
        out << (it.bSeparatorBefore ? QStringLiteral("|") : QString()) + it.sName + ":" +
                   QString::number(it.nSize);
    return out.join(' ');
}

// Expected texts come from the value list itself, so the tests pin how the parts are chosen and
// joined, not how a single number is formatted.
QString Show(const char* key, int v) {
    return gBioValueList->Item(key)->ShowText(v, false, false);
}

// Powers of two, so that a case can join several with | and the test can take them apart with &.
// For example kFHR1 | kHR is 9, which sets US1Exist and ECGHRExist and leaves the other trackers
// at 0.
enum Bit : unsigned {
    kFHR1 = 1,
    kFHR2 = 2,
    kUA = 4,
    kHR = 8,
    kSpO2 = 16,
    kNIBP = 32,
    kRR = 64,
    kTemp1 = 128,
    kTemp2 = 256,
};

struct NumCase {
    const char* name;
    // With 1 the presence trackers decide which items show; with 0 the bHave flags do, except that
    // a temperature still needs its tracker.
    int nSmartShow;
    unsigned present;  // presence trackers set
    bool bFMAP, bECG, bSpO2, bNIBP;
    // True lays the items out in a column, false in a band; NIBP has size 14 in the column and 24
    // in the band.
    bool bColumn;
    const char* sItems;
};

class NumAreaItems : public PaneWorld, public ::testing::WithParamInterface<NumCase> {};

TEST_P(NumAreaItems, FollowTheGroupsAndTheSwitch) {
    const NumCase& c = GetParam();
    gGUIAttr->nSmartShow = c.nSmartShow;
    // Without this Items returns no items whatever the flags say, and every case expecting some
    // would fail.
    bed->bInitDevice = true;
    clsRTNum& rt = bed->RTNum;
    rt.US1Exist.nExist = (c.present & kFHR1) ? 1 : 0;
    rt.US2Exist.nExist = (c.present & kFHR2) ? 1 : 0;
    rt.TOCOIUPExist.nExist = (c.present & kUA) ? 1 : 0;
    rt.ECGHRExist.nExist = (c.present & kHR) ? 1 : 0;
    rt.SpO2Exist.nExist = (c.present & kSpO2) ? 1 : 0;
    rt.NIBPExist.nExist = (c.present & kNIBP) ? 1 : 0;
    rt.RRExist.nExist = (c.present & kRR) ? 1 : 0;
    rt.Temp1Exist.nExist = (c.present & kTemp1) ? 1 : 0;
    rt.Temp2Exist.nExist = (c.present & kTemp2) ? 1 : 0;
    bed->bHaveFMAP = c.bFMAP;
    bed->bHaveECG = c.bECG;
    bed->bHaveSpO2 = c.bSpO2;
    bed->bHaveNIBP = c.bNIBP;
    // One string compares order, sizes and the separator's place together, so an extra or missing
    // item fails too.
    EXPECT_EQ(Names(numarea::Items(*bed, c.bColumn)), QString::fromLatin1(c.sItems));
}

// Fetal values have size 36 alone and drop to 24 beside a maternal one, whose first item then
// carries the separator. By modules, ECG gives MHR and RR, and SpO2 alone also gives MHR. A
// temperature joins a maternal group that already shows; by presence Temp1 can form that group
// itself, Temp2 cannot.
INSTANTIATE_TEST_SUITE_P(
    Cases, NumAreaItems,
    ::testing::Values(
        NumCase{"FetalOnlyLarge", 1, kFHR1 | kUA, false, false, false, false, true, "FHR1:36 UA:36"},
        NumCase{"MaternalShrinksFetal", 1, kFHR1 | kHR, false, false, false, false, true, "FHR1:24 |MHR:24"},
        NumCase{"ModulesShowEveryFetalValue", 0, 0, true, false, false, false, true, "FHR1:36 FHR2:36 UA:36"},
        NumCase{"ModulesMaternal", 0, 0, false, true, false, true, true, "MHR:24 NIBP:14 RR:24"},
        NumCase{"ModulesSpO2GivesHR", 0, 0, false, false, true, false, false, "MHR:24 MSpO2:24"},
        NumCase{"NIBPInABand", 1, kNIBP, false, false, false, false, false, "NIBP:24"},
        NumCase{"TempNeedsTheMaternalGroup", 0, kTemp1, true, false, false, false, true,
                "FHR1:36 FHR2:36 UA:36"},
        NumCase{"TempWithTheGroupWhateverTheModules", 0, kTemp2, false, false, false, true, true,
                "NIBP:14 Temp:24"},
        NumCase{"Temp2AloneIsNotTheGroupWhenPresent", 1, kTemp2, false, false, false, false, true, ""},
        NumCase{"Temp1PresentIsTheGroup", 1, kTemp1, false, true, true, true, true, "Temp:24"},
        NumCase{"NothingPresent", 1, 0, true, true, true, true, true, ""}),
    [](const auto& tpi) { return std::string(tpi.param.name); });

TEST_F(NumAreaItems, InfoMessageOnlyOnALiveBedAndNothingBeforeTheMonitorIsKnown) {
    gGUIAttr->nSmartShow = 0;
    bed->bHaveFMAP = true;
    bed->sInfoMsg = QStringLiteral("Not linked");
    EXPECT_EQ(numarea::Items(*bed, true).sInfoMsg, "Not linked");
    EXPECT_TRUE(numarea::Items(*bed, true).items.empty());
    bed->sInfoMsg.clear();
    EXPECT_TRUE(numarea::Items(*bed, true).items.empty());  // identity not known yet
    bed->bInitDevice = true;
    // Set again after the clear above, so that the empty message below is due to the archive type
    // and not to a missing text.
    bed->sInfoMsg = QStringLiteral("Not linked");
    bed->nDataType = clsDevice::kArchive;
    const numarea::Content c = numarea::Items(*bed, true);
    EXPECT_TRUE(c.sInfoMsg.isEmpty());
    // The three fetal values of the FMAP module, listed although no tracker is set; without a
    // reading they show dashes.
    ASSERT_EQ(c.items.size(), 3u);
    EXPECT_EQ(c.items[0].sValue, "- - -");
}

TEST_F(NumAreaItems, ValueTextsAndColours) {
    gGUIAttr->nSmartShow = 1;
    bed->bInitDevice = true;
    clsRTNum& rt = bed->RTNum;
    rt.NIBPExist.nExist = 1;
    rt.nSYS = 120;
    rt.nDIA = 80;
    rt.nMAP = 93;
    rt.Temp2Exist.nExist = 1;
    rt.Temp1Exist.nExist = 1;
    // 255 means no reading: the first temperature keeps its place as dashes, so the second can't
    // be mistaken for it.
    rt.nTemp1 = 255;
    rt.nTemp2 = 125;
    // Puts MHR at index 0, which the colour loop below reads, and so NIBP at 1 and Temp at 2.
    rt.ECGHRExist.nExist = 1;
    const numarea::Content band = numarea::Items(*bed, false);
    ASSERT_EQ(band.items.size(), 3u);
    EXPECT_EQ(band.items[1].sValue, Show("SYS", 120) + "/" + Show("DIA", 80) + "(" + Show("MAP", 93) + ")");
    EXPECT_EQ(band.items[2].sValue, "- - -/" + Show("Temp2", 125));
    const numarea::Content col = numarea::Items(*bed, true);
    EXPECT_EQ(col.items[1].sValue, Show("SYS", 120) + "/" + Show("DIA", 80));
    EXPECT_EQ(col.items[1].sMapLine, "  (" + Show("MAP", 93) + ")");

    gGUIAttr->nMECGCol = 0x0000FF;
    gGUIAttr->nSpO2Col = 0x00FF00;
    // Sources 1 and 2 fix the colour themselves; 0 and -1 fall back on the configured source,
    // which counts differently: there 0 gives the ECG colour and 1 the SpO2 colour.
    const struct {
        int nSource, nConfigured, nColor;
    } colours[] = {{1, 1, 0x0000FF}, {2, 0, 0x00FF00}, {0, 0, 0x0000FF}, {0, 1, 0x00FF00}, {-1, 1, 0x00FF00}};
    for (const auto& k : colours) {
        rt.nHRSource = k.nSource;
        gMOMAttr->nHRSource = k.nConfigured;
        EXPECT_EQ(numarea::Items(*bed, true).items[0].nColor, k.nColor) << k.nSource << "/" << k.nConfigured;
    }
}

TEST_F(NumAreaItems, DrawsTheSeparatorOnlyBetweenTheGroups) {
    gGUIAttr->nSmartShow = 1;
    gGUIAttr->nNumAreaBackColor = 0xFFFFFF;
    gGUIAttr->SetColorStyle(0);
    bed->bInitDevice = true;
    bed->RTNum.US1Exist.nExist = 1;
    bed->RTNum.ECGHRExist.nExist = 1;
    // A new QImage has undefined pixels, so the count below relies on Draw painting the background
    // of every row.
    QImage img(121, 400, QImage::Format_RGB32);
    numarea::Draw(img, numarea::Items(*bed, true), true, 10, 2, conFontName, conFontSize);
    int nLineRows = 0;
    // A row counts only when it is black near both edges, at columns 1 and 119 of 121, which tells
    // a line across the column from the ink of a text.
    for (int y = 0; y < 400; ++y)
        if (img.pixelColor(1, y) == QColor(Qt::black) && img.pixelColor(119, y) == QColor(Qt::black))
            ++nLineRows;
    EXPECT_EQ(nLineRows, 2);  // one line of pen width 2 across the whole column
}

}  // namespace
}  // namespace panetest
