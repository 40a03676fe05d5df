// The value descriptors and the unit switching of the maternal settings.
#include <gtest/gtest.h>

#include <QLocale>

#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsBioValue.h"
#include "Viewer/framework/clsMOMAttr.h"
#include "common/funlib/Settings.h"
#include "common/mdlDefine.h"
#include "tests/support/ScopedGlobal.h"
#include "tests/support/TestEnv.h"

namespace {

// The descriptor list as the start-up builds it, with the language texts it names.
class BioValueTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_savedLang = gLangStr;
        m_savedLocale = QLocale();
        QLocale::setDefault(QLocale::c());
        // Filled with empty texts, so that an index the list asks for exists even where no text is
        // set here.
        gLangStr.assign(1000, QString());
        gLangStr[360] = QStringLiteral("FHR1");
        gLangStr[366] = QStringLiteral("SYS");
        gLangStr[370] = QStringLiteral("T1");
        gLangStr[545] = QStringLiteral("C");
        gLangStr[546] = QStringLiteral("F");
        // Comes last because the descriptors take their names and units from gLangStr while they
        // are being built.
        gBioValueList = new cltBioValue();
    }
    void TearDown() override {
        // gMOMAttr may still be null, and deleting null does nothing. Both pointers are reset so
        // that the next test cannot reach freed objects.
        delete gMOMAttr;
        gMOMAttr = nullptr;
        delete gBioValueList;
        gBioValueList = nullptr;
        gLangStr = m_savedLang;
        QLocale::setDefault(m_savedLocale);
    }
    // The key must exist: Item gives nullptr for an unknown one, and the result is used without a
    // check.
    [[nodiscard]] static clsBioValue& Bio(const char* key) { return *gBioValueList->Item(key); }
    // clsMOMAttr reads these settings when it is constructed, so they have to be stored
    // beforehand.
    static void StoreUnits(const char* nibp, const char* temp) {
        mdlFunLib::MySaveSetting("Calvora", "MOM", "nNIBPUnit", nibp);
        mdlFunLib::MySaveSetting("Calvora", "MOM", "nTempUnit", temp);
    }

    testsupport::TestEnv env;

private:
    std::vector<QString> m_savedLang;
    QLocale m_savedLocale;
};

TEST_F(BioValueTest, ListHoldsTheFourteenParametersInOrder) {
    const QStringList keys = {"FHR1", "FHR2", "UA",  "AFM", "MHR",  "MSpO2", "NIBP",
                              "SYS",  "DIA",  "MAP", "RR",  "Temp", "Temp1", "Temp2"};
    ASSERT_EQ(gBioValueList->Count(), keys.size());
    // Positions in the list start at 1, hence i + 1.
    for (int i = 0; i < keys.size(); ++i) EXPECT_EQ(gBioValueList->KeyAt(i + 1), keys[i]);
    EXPECT_EQ(gBioValueList->Item("fhr1"), gBioValueList->Item(1));
    EXPECT_EQ(gBioValueList->Item("Nothing"), nullptr);
    EXPECT_EQ(gBioValueList->Add("sys"), nullptr);  // keys are unique without regard to case
    for (const clsBioValue* v : *gBioValueList) EXPECT_EQ(v->nNull, 255);
    EXPECT_EQ(Bio("Temp1").sUnit, "C");
    EXPECT_EQ(Bio("MSpO2").nMax, conMaxSpO2);
    EXPECT_EQ(Bio("MAP").nMin, conMinMAP);
}

// Every range constant gets a value of its own, so a descriptor built from a neighbour's constant
// (the diastolic range on the mean pressure, the heart rate's on the SpO2) shows.
TEST_F(BioValueTest, EachDescriptorTakesItsOwnMinimumAndMaximum) {
    // Holds the address of the constant because these limits are changeable globals, which the
    // test overwrites and puts back.
    struct Constant {
        int32_t* con;
        int32_t value;
    };
    // The minimum is a small number n and the maximum 200 + n, so a wrong value names its source:
    // a MAP row showing 7 and 207 would have taken the diastolic limits.
    const Constant constants[] = {
        {&conMinFHR, 1},   {&conMaxFHR, 201}, {&conMinUA, 2},   {&conMaxUA, 202},  {&conMinAFM, 3},
        {&conMaxAFM, 203}, {&conMinHR, 4},    {&conMaxHR, 204}, {&conMinSpO2, 5},  {&conMaxSpO2, 205},
        {&conMinSYS, 6},   {&conMaxSYS, 206}, {&conMinDIA, 7},  {&conMaxDIA, 207}, {&conMinMAP, 8},
        {&conMaxMAP, 208}, {&conMinRR, 9},    {&conMaxRR, 209}, {&conMinTemp, 10}, {&conMaxTemp, 210},
    };
    std::vector<int32_t> saved;
    for (const Constant& c : constants) {
        saved.push_back(*c.con);
        *c.con = c.value;
    }
    const cltBioValue list;
    // The constants are put back before the first check, because a failing ASSERT leaves the
    // function at once and would otherwise carry the altered limits into later tests. The list
    // keeps the values it was built with.
    for (size_t i = 0; i < std::size(constants); ++i) *constants[i].con = saved[i];

    const struct {
        const char* key;
        int32_t min, max;
    } rows[] = {{"FHR1", 1, 201},  {"FHR2", 1, 201},  {"UA", 2, 202},     {"AFM", 3, 203},   {"MHR", 4, 204},
                {"MSpO2", 5, 205}, {"NIBP", 6, 206},  {"SYS", 6, 206},    {"DIA", 7, 207},   {"MAP", 8, 208},
                {"RR", 9, 209},    {"Temp", 10, 210}, {"Temp1", 10, 210}, {"Temp2", 10, 210}};
    ASSERT_EQ(list.Count(), static_cast<int>(std::size(rows)));
    for (const auto& r : rows) {
        EXPECT_EQ(list.Item(r.key)->nMin, r.min) << r.key;
        EXPECT_EQ(list.Item(r.key)->nMax, r.max) << r.key;
    }
}

// Both limits belong to the range; one step beyond either gives 255, the null value of these
// descriptors.
TEST_F(BioValueTest, FixValueKeepsTheRangeAndGivesTheNullOutside) {
    for (const clsBioValue* v : *gBioValueList) {
        EXPECT_EQ(v->FixValue(v->nMin), v->nMin);
        EXPECT_EQ(v->FixValue(v->nMax), v->nMax);
        EXPECT_EQ(v->FixValue(v->nMin - 1), 255);
        EXPECT_EQ(v->FixValue(v->nMax + 1), 255);
        EXPECT_EQ(v->FixValue(255), 255);
    }
}

TEST_F(BioValueTest, AMaximumOf255InTheConstantsStillMeansNoValue) {
    // The lambda limits the altered maximum to the building of the list: the guard puts conMaxFHR
    // back as the lambda returns, before the checks run.
    const cltBioValue list = [] {
        const testsupport::ScopedGlobal maxFHR(conMaxFHR, 255);
        return cltBioValue();
    }();
    // The maximum is held at 254, since 255 as a valid reading could not be told from "no value".
    EXPECT_EQ(list.Item("FHR1")->nMax, 254);
    EXPECT_EQ(list.Item("FHR1")->ShowText(255, false, false), "- - -");
    EXPECT_EQ(list.Item("FHR1")->ShowText(254, false, false), "254");
}

TEST_F(BioValueTest, ShowTextBuildsNameValueAndUnit) {
    const clsBioValue& fhr = Bio("FHR1");
    EXPECT_EQ(fhr.ShowText(255, false, true), "- - - bpm");
    EXPECT_EQ(fhr.ShowText(140, true, false), "FHR1 : 140");
    EXPECT_EQ(fhr.ShowText(140, true, true), "FHR1 : 140 bpm");
    // A raw value just below the range is shown like the null value, with dashes after the name.
    EXPECT_EQ(fhr.ShowText(conMinFHR - 1, true, false), "FHR1 : - - -");
    EXPECT_EQ(fhr.ShowText(conMaxFHR, false, false), QString::number(conMaxFHR));
}

TEST_F(BioValueTest, ShowCaptionAddsTheUnitOnlyForTrue) {
    const clsBioValue& fhr = Bio("FHR1");
    EXPECT_EQ(fhr.ShowCaption(true), "FHR1(bpm)");
    EXPECT_EQ(fhr.ShowCaption(-1), "FHR1(bpm)");
    // The number 1 does not count as true here; just the bool true and -1 add the unit.
    EXPECT_EQ(fhr.ShowCaption(1), "FHR1");
    EXPECT_EQ(fhr.ShowCaption(0), "FHR1");
    EXPECT_EQ(fhr.ShowCaption(false), "FHR1");
}

TEST_F(BioValueTest, ConversionRoundsHalvesAwayFromZeroAndInitSwitchesItOff) {
    clsBioValue v;
    v.Init("X", 0, 100, "#0", "u", 255);
    // The first factor scales the raw value for display: 5 * 0.5 = 2.5, shown as 3. Rounding to
    // even would give 2, so this case tells the two ways apart.
    v.SetFun(0.5f, 0.0f, "#0", "w");
    EXPECT_EQ(v.ShowText(5, false, true), "3 w");  // 2.5
    EXPECT_EQ(v.ShowText(3, false, false), "2");   // 1.5
    // The range applies to the raw value. 101 is over the maximum of 100, although the scaled 50.5
    // would fit.
    EXPECT_EQ(v.ShowText(101, false, true), "- - - w");
    // The way back divides by the factor: 2.5 / 0.5 = 5. A half left over goes to the even number
    // here, unlike in ShowText.
    EXPECT_EQ(v.GetOriginalValue(2.5), 5);
    EXPECT_EQ(v.GetOriginalValue(1.25), 2);  // 2.5 -> even
    // A second Init drops the conversion, so raw and shown values are the same again and the unit
    // is "u".
    v.Init("X", 0, 100, "#0", "u", 255);
    EXPECT_EQ(v.ShowText(5, false, true), "5 u");
    EXPECT_EQ(v.GetOriginalValue(7.5), 8);
}

// Raw value, the shown texts with unit 0 and with a non-zero unit.
struct UnitCase {
    const char* key;
    int32_t raw;
    const char* unit0;
    const char* unit1;
};

class UnitTest : public BioValueTest, public ::testing::WithParamInterface<UnitCase> {};

TEST_P(UnitTest, MaternalUnitsRescaleTheDescriptors) {
    const UnitCase& c = GetParam();
    StoreUnits("0", "0");
    // The constructor applies the stored units to the descriptors in gBioValueList, so the list
    // has to exist by now.
    gMOMAttr = new clsMOMAttr();
    EXPECT_EQ(Bio(c.key).ShowText(c.raw, false, true), c.unit0);
    delete gMOMAttr;
    StoreUnits("2", "1");  // any non-zero value switches
    gMOMAttr = new clsMOMAttr();
    EXPECT_EQ(Bio(c.key).ShowText(c.raw, false, true), c.unit1);
}

// The pressures follow 7.5 mmHg to 1 kPa: 90 / 7.5 = 12.0. A raw temperature is tenths of a degree
// above 20 C: 175 gives 17.5 + 20 = 37.5 C, and 37.5 * 1.8 + 32 = 99.5 F. Raw 5 is out of range in
// either unit, and the heart rate has no second unit.
INSTANTIATE_TEST_SUITE_P(
    Units, UnitTest,
    ::testing::Values(UnitCase{"SYS", 90, "90 mmHg", "12.0 kPa"},
                      UnitCase{"DIA", 120, "120 mmHg", "16.0 kPa"},
                      UnitCase{"NIBP", 75, "75 mmHg", "10.0 kPa"}, UnitCase{"Temp1", 175, "37.5 C", "99.5 F"},
                      UnitCase{"Temp2", 170, "37.0 C", "98.6 F"}, UnitCase{"Temp", 180, "38.0 C", "100.4 F"},
                      UnitCase{"Temp1", 5, "- - - C", "- - - F"}, UnitCase{"MHR", 80, "80 bpm", "80 bpm"}));

TEST_F(BioValueTest, EnteredValuesConvertBackToRaw) {
    clsMOMAttr mom;
    EXPECT_EQ(Bio("Temp1").GetOriginalValue(37.5), 175);
    EXPECT_EQ(Bio("SYS").GetOriginalValue(120), 120);
    // The setters rescale the descriptors at once, without building a new clsMOMAttr.
    mom.SetNIBPUnit(1);
    mom.SetTempUnit(1);
    // The same scales in reverse: 16 kPa * 7.5 = 120, and 99.5 F is 37.5 C, which is raw 175.
    EXPECT_EQ(Bio("SYS").GetOriginalValue(16), 120);
    EXPECT_EQ(Bio("SYS").GetOriginalValue(12.0), 90);
    EXPECT_EQ(Bio("Temp1").GetOriginalValue(99.5), 175);
    EXPECT_EQ(Bio("Temp1").GetOriginalValue(98.6), 170);
    // Back to the first units.
    mom.DefaultAttr();
    EXPECT_EQ(Bio("SYS").ShowText(120, false, true), "120 mmHg");
    EXPECT_EQ(Bio("Temp1").ShowText(175, false, true), "37.5 C");
}

TEST_F(BioValueTest, UnitsWithoutADescriptorListAreOnlyKept) {
    delete gBioValueList;
    // Must be null and not just deleted: clsMOMAttr tests it before rescaling, and TearDown
    // deletes it again.
    gBioValueList = nullptr;
    StoreUnits("1", "1");
    const clsMOMAttr mom;
    EXPECT_EQ(mom.NIBPUnit(), 1);
    EXPECT_EQ(mom.TempUnit(), 1);
}

}  // namespace
