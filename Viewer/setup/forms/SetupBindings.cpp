/*
 * Connects the controls of the setup dialogs with the settings they edit, through one table of
 * bindings. A binding names a control and holds its caption, its list entries and a pair of
 * functions that read and write the setting in a global object. Init fills captions and lists,
 * Show copies settings into the controls, and Apply copies them back and tells whether a change
 * waits for the next start. All three handle only the controls found inside the group they are
 * given, so dialogs with different contents share the table. Init has to come before Show, which
 * selects among the entries Init added.
 */
#include "Viewer/setup/forms/SetupBindings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <initializer_list>

#include "Viewer/bed/Globals.h"
#include "Viewer/bed/clsAlarmSound.h"
#include "Viewer/database/clsDB.h"
#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsAppAttr.h"
#include "Viewer/framework/clsCTGAttr.h"
#include "Viewer/framework/clsExamInfoAttr.h"
#include "Viewer/framework/clsGUIAttr.h"
#include "Viewer/framework/clsMOMAttr.h"
#include "Viewer/framework/clsRpt1Attr.h"
#include "Viewer/printing/Globals.h"
#include "Viewer/printing/clsPrnAttr.h"
#include "Viewer/setup/forms/SetupRules.h"
#include "Viewer/setup/forms/SetupWidgets.h"
#include "common/Globals.h"
#include "common/clsAppEx.h"
#include "common/mdlDefine.h"
#include "common/mdlFunLib.h"

namespace setupbind {

namespace {

using setupui::kLabelFor;

// A member of the object a global points to.
template <class C>
Number Of(C** owner, int32_t C::*member) {
    // Keeps the address of the global pointer, not the pointer itself. The table is built once and
    // lives until the program ends, while the object may be created or replaced later, so both
    // functions look the pointer up at the time of the call. With a null pointer the read gives no
    // value and the write does nothing.
    return {[owner, member]() -> std::optional<int32_t> {
                if (*owner == nullptr) return std::nullopt;
                return (*owner)->*member;
            },
            [owner, member](int32_t n) {
                if (*owner != nullptr) (*owner)->*member = n;
            }};
}

// A property: its set operation acts at once (re-scales, loads a palette, writes a key).
template <class C, class Set>
Number Of(C** owner, int32_t (C::*get)() const, Set set) {
    // The same pair for a setting behind member functions; the number of arguments tells the two
    // overloads apart. Set is a template parameter of its own so that the set operation may return
    // anything, the result being dropped. Where repeating the operation with an unchanged number
    // would have an effect, the binding needs bWhenChanged.
    return {[owner, get]() -> std::optional<int32_t> {
                if (*owner == nullptr) return std::nullopt;
                return ((*owner)->*get)();
            },
            [owner, set](int32_t n) {
                if (*owner != nullptr) ((*owner)->*set)(n);
            }};
}

// The text counterpart of Of, with the same late look-up of the owner. The text is stored exactly
// as it is passed in; trimming is left to Apply.
template <class C>
Text TextOf(C** owner, QString C::*member) {
    return {[owner, member]() -> std::optional<QString> {
                if (*owner == nullptr) return std::nullopt;
                return (*owner)->*member;
            },
            [owner, member](const QString& s) {
                if (*owner != nullptr) (*owner)->*member = s;
            }};
}

// Entries of language texts, stored by position.
std::function<std::vector<Entry>()> Texts(std::initializer_list<TextNo> ids) {
    // Returns a function, not a finished list, so the texts are looked up when Init fills the box
    // and follow the language in use at that moment. The numbers are copied into a vector because
    // the array behind an initializer_list is gone once the table row has been built.
    return [list = std::vector<TextNo>(ids)] {
        std::vector<Entry> v;
        for (TextNo id : list) v.push_back({LangText(id)});
        return v;
    };
}

// Entries that are the same in every language. Only the pointers are copied, so the arguments must
// be string literals or other text that outlives the table.
std::function<std::vector<Entry>()> Literals(std::initializer_list<const char*> texts) {
    return [list = std::vector<const char*>(texts)] {
        std::vector<Entry> v;
        for (const char* s : list) v.push_back({QString::fromLatin1(s)});
        return v;
    };
}

// For lists whose stored number is not the position: the entry "+20" carries 20 as its data. Such
// a row must use Via::kItemData, since Init drops the data of the other kinds.
std::function<std::vector<Entry>()> Values(std::initializer_list<std::pair<const char*, int32_t>> entries) {
    return [list = std::vector<std::pair<const char*, int32_t>>(entries)] {
        std::vector<Entry> v;
        for (const auto& [s, n] : list) v.push_back({QString::fromLatin1(s), n});
        return v;
    };
}

// The numbers nFrom to nTo in steps of nStep, after an optional first language text.
std::function<std::vector<Entry>()> Numbers(TextNo firstText, int32_t nFrom, int32_t nTo, int32_t nStep = 1) {
    // With a first text, position 0 is that text and the numbers follow: Numbers(TextNo(629), 1,
    // 16) makes 17 entries in which position 5 reads "5", so the position can be stored without an
    // offset. Without one, 1300 to 9300 in steps of 1000 makes nine entries. nStep must be above
    // 0, or the loop would not end.
    return [=] {
        std::vector<Entry> v;
        if (firstText.IsSet()) v.push_back({LangText(firstText)});
        for (int32_t n = nFrom; n <= nTo; n += nStep) v.push_back({QString::number(n)});
        return v;
    };
}

// The minute list: an optional first entry of 0 (text offText), then 10 to 60 in steps of 10,
// each shown as the number followed by "min".
std::function<std::vector<Entry>()> Minutes(TextNo offText = TextNo()) {
    // Each entry carries its minutes as data, so the stored value does not depend on whether the
    // first entry is there: "10min" is at position 0 without offText and at position 1 with it,
    // but stores 10 in both cases.
    return [=] {
        std::vector<Entry> v;
        if (offText.IsSet()) v.push_back({LangText(offText), 0});
        for (int32_t n = 10; n <= 60; n += 10) v.push_back({QString::number(n) + QStringLiteral("min"), n});
        return v;
    };
}

// The language list: text 629 for the system's language (id 0), then every installed language
// with its id.
std::vector<Entry> Languages() {
    // The entry for the system's language comes first and does not need gAppEx; without that
    // object it is the whole list.
    std::vector<Entry> v{{LangStr(629), 0}};
    if (gAppEx == nullptr) return v;
    // A negative count is raised to 0 before the cast, which would otherwise turn it into an
    // enormous size.
    std::vector<QString> names(static_cast<size_t>(std::max(gAppEx->nLangCount, 0)));
    int32_t nCount = 0;
    gAppEx->GetLangBuf(names, nCount);
    // Bounded by the reported count as well as by the buffer, so a count larger than the buffer
    // does not read past its end.
    for (int32_t i = 0; i < nCount && i < static_cast<int32_t>(names.size()); ++i) {
        const QString& sName = names[static_cast<size_t>(i)];
        v.push_back({sName, clsAppEx::GetLangIDByName(sName)});
    }
    return v;
}

// The short form for a plain check box: one caption, and a number written at each Apply. A box
// that needs a second caption, bWhenChanged or bNextStart is spelled out in the table instead, as
// chkDisableOS is.
Binding Check(const char* control, TextNo caption, Number number) {
    return {.control = control, .via = Via::kCheck, .caption = caption, .number = std::move(number)};
}

// Rules for a new row: the control text must equal the widget's object name, or the row is
// silently passed over. The kind in via must fit the widget's class, because Show and Apply cast
// without a check: kCheck needs a QCheckBox, kText and kFolder a QLineEdit, the others a
// QComboBox. Designated initializers must also keep the order in which Binding declares its
// members.
std::vector<Binding> MakeTable() {
    using A = clsAppAttr;
    using C = clsCTGAttr;
    using E = clsExamInfoAttr;
    using G = clsGUIAttr;
    using M = clsMOMAttr;
    using P = clsPrnAttr;
    using R = clsRpt1Attr;
    // For Via::kPosition the stored number is the entry's position plus offset: "2cm/min" is at
    // position 1 and stores 2, print size "11" is at position 2 and stores 2 + 9 = 11. Moving or
    // inserting an entry would therefore change the meaning of settings already saved; a new one
    // belongs at the end. Rows take effect in table order when Apply runs.
    return {
        // Fetal monitor.
        {.control = "cboPaperSpeed",
         .via = Via::kPosition,
         .caption = TextNo(511),
         .number = Of(&gCTGAttr, &C::nCmPerMin),
         .entries = Literals({"1cm/min", "2cm/min", "3cm/min"}),
         .offset = 1},
        {.control = "cboFHR2Offset",
         .via = Via::kItemData,
         .caption = TextNo(512),
         .number = Of(&gCTGAttr, &C::nFHR2Offset),
         .entries = Values({{"-20", -20}, {"0", 0}, {"+20", 20}})},
        {.control = "cboPaperStyle",
         .via = Via::kPosition,
         .caption = TextNo(513),
         .number = Of(&gCTGAttr, &C::nPaperStyle),
         .entries = Texts({TextNo(516), TextNo(514), TextNo(515)})},
        {.control = "cboTimeScaleStyle",
         .via = Via::kPosition,
         .caption = TextNo(517),
         .number = Of(&gCTGAttr, &C::nTimeScaleStyle),
         .entries = Texts({TextNo(518), TextNo(519)})},
        {.control = "cboSelectTimeLen",
         .via = Via::kItemData,
         .caption = TextNo(520),
         .number = Of(&gCTGAttr, &C::nSelectTimeLen),
         .entries = Values({{"20min", 20}, {"30min", 30}})},
        {.control = "cboSelectPos",
         .via = Via::kPosition,
         .caption = TextNo(522),
         .number = Of(&gCTGAttr, &C::nSelectPos),
         .entries = Texts({TextNo(523), TextNo(524)})},
        {.control = "cboGridStyle",
         .via = Via::kPosition,
         .caption = TextNo(528),
         .number = Of(&gCTGAttr, &C::nGridStyle),
         .entries = Texts({TextNo(529), TextNo(530)})},
        {.control = "cboNSTTimer",
         .via = Via::kItemData,
         .caption = TextNo(531),
         .number = Of(&gCTGAttr, &C::nNSTTimer),
         .entries = Minutes()},
        {.control = "cboAutoArchiveTimer",
         .via = Via::kItemData,
         .caption = TextNo(538),
         .number = Of(&gDB, &clsDB::nAutoArchiveTimer),
         .entries = Minutes(TextNo(12))},
        Check("chkShowAFM", TextNo(534), Of(&gCTGAttr, &C::nShowAFM)),
        Check("chkShowFHRSafeRange", TextNo(533), Of(&gCTGAttr, &C::nShowSafeFHR)),
        Check("chkShowName", TextNo(535), Of(&gCTGAttr, &C::nShowName)),
        Check("chkFixCTGTimeLen", TextNo(653), Of(&gCTGAttr, &C::nFixTimeLen)),

        // Maternal monitor. The units re-scale the value formatters: set only when they change.
        {.control = "cboNIBPUnit",
         .via = Via::kPosition,
         .caption = TextNo(541),
         .number = Of(&gMOMAttr, &M::NIBPUnit, &M::SetNIBPUnit),
         .entries = Literals({"mmHg", "kPa"}),
         .bWhenChanged = true},
        {.control = "cboTempUnit",
         .via = Via::kPosition,
         .caption = TextNo(542),
         .number = Of(&gMOMAttr, &M::TempUnit, &M::SetTempUnit),
         .entries = Texts({TextNo(545), TextNo(546)}),
         .bWhenChanged = true},
        {.control = "cboHRSource",
         .via = Via::kPosition,
         .caption = TextNo(543),
         .number = Of(&gMOMAttr, &M::nHRSource),
         .entries = Texts({TextNo(374), TextNo(375)})},
        Check("chkShowMHR", TextNo(536), Of(&gMOMAttr, &M::nShowMHR)),
        Check("chkShowMSpO2", TextNo(537), Of(&gMOMAttr, &M::nShowMSpO2)),
        Check("chkFillWave", TextNo(544), Of(&gMOMAttr, &M::nFillWave)),

        // Display. A style loads its palette: only a changed one, so the colours in use stay
        // otherwise. The full dialog offers all five styles and four arrangements, the setup dialog
        // the first two of each.
        {.control = "cboColorStyle",
         .via = Via::kPosition,
         .caption = TextNo(551),
         .number = Of(&gGUIAttr, &G::ColorStyle, &G::SetColorStyle),
         .entries = Texts({TextNo(552), TextNo(553), TextNo(554), TextNo(555), TextNo(556)}),
         .bWhenChanged = true},
        {.control = "cboRTVStyle",
         .via = Via::kPosition,
         .caption = TextNo(659),
         .number = Of(&gGUIAttr, &G::nNumAreaAlign),
         .entries = Texts({TextNo(660), TextNo(661), TextNo(662), TextNo(663)})},
        {.control = "cboScreenSplit",
         .via = Via::kPosition,
         .caption = TextNo(658),
         .number = Of(&gGUIAttr, &G::ScreenSplit, &G::SetScreenSplit),
         .entries = Texts({TextNo(12), TextNo(666), TextNo(667), TextNo(668)})},
        {.control = "cboLanguage",
         .via = Via::kItemData,
         .caption = TextNo(664),
         .number = Of(&gAppEx, &clsAppEx::Language, &clsAppEx::SetLanguage),
         .entries = Languages,
         .bWhenChanged = true,
         .bNextStart = true},
        // Never shown: Apply writes back what Show put there.
        {.control = "cboDateFormat",
         .via = Via::kPosition,
         .caption = TextNo(561),
         .number = Of(&gAppAttr, &A::DateFormat, &A::SetDateFormat),
         .entries =
             [] {
                 // The stored number is the position: 0 is the language text, 1 to 3 the fixed
                 // patterns. The list is written out by hand because it mixes a language text with
                 // literals, which neither Texts nor Literals can do.
                 return std::vector<Entry>{{LangStr(629)},
                                           {QStringLiteral("mm/dd/yyyy")},
                                           {QStringLiteral("dd/mm/yyyy")},
                                           {QStringLiteral("yyyy/mm/dd")}};
             },
         .bWhenChanged = true},
        Check("chkCloseWinEn", TextNo(651), Of(&gGUIAttr, &G::nCloseWinEn)),

        // Alarm volume.
        {.control = "cboAlarmVolume",
         .via = Via::kPosition,
         .caption = TextNo(591),
         .number = Of(&gAlarmSound, &clsAlarmSound::nVolume),
         .entries = Literals({"1", "2", "3"}),
         .offset = 1},

        // Printing. The hospital and the page foot are checked on leaving their box (trimmed,
        // written back, limited); the setup dialog also trims the hospital when it stores it.
        {.control = "cboBWThickness",
         .via = Via::kPosition,
         .caption = TextNo(575),
         .number = Of(&gPrnAttr, &P::nBWThickness),
         .entries = Texts({TextNo(576), TextNo(577), TextNo(578)})},
        {.control = "cboPrnFontSize",
         .via = Via::kPosition,
         .caption = TextNo(579),
         .number = Of(&gPrnAttr, &P::PrnFontSize, &P::SetPrnFontSize),
         .entries = Literals({"9", "10", "11", "12"}),
         .offset = 9},
        {.control = "cboPrnDiagnose",
         .via = Via::kPosition,
         .caption = TextNo(583),
         .number = Of(&gPrnAttr, &P::nPrnDiagnose),
         .entries = Texts({TextNo(12), TextNo(586), TextNo(587), TextNo(588)})},
        {.control = "txtHospital",
         .via = Via::kText,
         .caption = TextNo(328),
         .text = TextOf(&gAppEx, &clsAppEx::sOrganize),
         .nMaxLen = 30,
         .trimmedIn = kSetupDialog},
        {.control = "txtPageFoot",
         .via = Via::kText,
         .caption = TextNo(589),
         .text = TextOf(&gPrnAttr, &P::sPageFoot),
         .nMaxLen = 50,
         .trimmedIn = kSetupDialog | kFullDialog},
        Check("chkPrnColor", TextNo(582), Of(&gPrnAttr, &P::nPrnColor)),
        Check("chkFitTrendForOnePage", TextNo(585), Of(&gPrnAttr, &P::nFitTrendForOnePage)),
        Check("chkPrnCTGExpInfo", TextNo(584), Of(&gPrnAttr, &P::nPrnCTGExpInfo)),

        // Patient information and the analysis report's items.
        Check("chkExamInfoAge", TextNo(316), Of(&gExamInfoAttr, &E::nAge)),
        {.control = "chkExamInfoGP",
         .via = Via::kCheck,
         .caption = TextNo(314),
         .caption2 = TextNo(315),
         .number = Of(&gExamInfoAttr, &E::nGP)},
        {.control = "chkExamInfoGesWeek",
         .via = Via::kCheck,
         .caption = TextNo(312),
         .caption2 = TextNo(313),
         .number = Of(&gExamInfoAttr, &E::nGesWeek)},
        Check("chkExamInfoID", TextNo(310), Of(&gExamInfoAttr, &E::nID)),
        Check("chkExamInfoInHospID", TextNo(318), Of(&gExamInfoAttr, &E::nInHospID)),
        Check("chkExamInfoBedNo", TextNo(319), Of(&gExamInfoAttr, &E::nBedNo)),
        Check("chkExamInfoClinicID", TextNo(317), Of(&gExamInfoAttr, &E::nClinicID)),
        Check("chkExamInfoMemo", TextNo(324), Of(&gExamInfoAttr, &E::nMemo)),
        Check("chkRpt1Cervix", TextNo(215), Of(&gRpt1Attr, &R::nCervix)),
        Check("chkRpt1STV", TextNo(216), Of(&gRpt1Attr, &R::nSTV)),
        Check("chkRpt1DecStyle", TextNo(217), Of(&gRpt1Attr, &R::nDecStyle)),
        Check("chkRpt1UC", TextNo(218), Of(&gRpt1Attr, &R::nUC)),
        Check("chkRpt1AutoFillDiagnose", TextNo(219), Of(&gRpt1Attr, &R::nAutoFillDiagnose)),
        Check("chkAutoCreateID", TextNo(601), Of(&gDB, &clsDB::nAutoCreateID)),

        // Links. The gateway reads these when it starts: each change waits for the next start.
        {.control = "cboTCPPort",
         .via = Via::kListText,
         .caption = TextNo(628),
         .number = Of(&gAppAttr, &A::nTCPPort),
         .entries = Numbers(TextNo(), 1300, 9300, 1000),
         .bWhenChanged = true,
         .bNextStart = true},
        {.control = "cboCommunication",
         .via = Via::kPosition,
         .caption = TextNo(626),
         .number = Of(&gAppAttr, &A::nCommProtocol),
         .entries = Texts({TextNo(631), TextNo(632)}),
         .bWhenChanged = true,
         .bNextStart = true},
        {.control = "cboCommPort",
         .via = Via::kPosition,
         .caption = TextNo(740),
         .number = Of(&gAppAttr, &A::nCommPort),
         .entries = Numbers(TextNo(629), 1, 16),
         .bWhenChanged = true,
         .bNextStart = true},
        {.control = "cboListenPort",
         .via = Via::kPosition,
         .caption = TextNo(630),
         .number = Of(&gAppAttr, &A::nListenPort),
         .entries = Numbers(TextNo(), setupdlg::kFirstListenPort,
                            setupdlg::kFirstListenPort + setupdlg::kListenPortCount - 1),
         .offset = setupdlg::kFirstListenPort,
         .bWhenChanged = true,
         .bNextStart = true},

        // The archive folder: the next start opens the archive there.
        {.control = "txtDBPath",
         .via = Via::kFolder,
         .text = {[]() -> std::optional<QString> {
                      // Written out instead of using TextOf, because a new folder has to go
                      // through SetDBPath and not straight into the member. The null check is the
                      // same as there.
                      if (gDB == nullptr) return std::nullopt;
                      return gDB->sDBPath;
                  },
                  [](const QString& s) {
                      if (gDB != nullptr) (void)gDB->SetDBPath(s);
                  }},
         .bNextStart = true},

        // Options.
        Check("chkProtectSetup", TextNo(650), Of(&gAppAttr, &A::nProtectSetup)),
        Check("chkProtectArchive", TextNo(671), Of(&gAppAttr, &A::nProtectArchive)),
        Check("chkPartogram", TextNo(75), Of(&gAppAttr, &A::nPartogramEn)),
        Check("chkChalkboardEn", TextNo(74), Of(&gAppAttr, &A::nChalkboardEn)),
        Check("chkMoveBedEn", TextNo(654), Of(&gAppAttr, &A::nMoveBedEn)),
        Check("chkTimeConflictEn", TextNo(655), Of(&gAppAttr, &A::nTimeConflictEn)),
        {.control = "chkDisableOS",
         .via = Via::kCheck,
         .caption = TextNo(665),
         .number = Of(&gAppAttr, &A::DisableOS, &A::SetDisableOS),
         .bWhenChanged = true,
         .bNextStart = true},
        Check("chkShutDownEnd", TextNo(656), Of(&gAppEx, &clsAppEx::nShutDownEnd)),
        Check("chkClassifiedUser", TextNo(657), Of(&gAppAttr, &A::nClassifiedUser)),
        Check("chkAutoStart", TextNo(635), Of(&gAppAttr, &A::nAutoStart)),
        Check("chkTovraAlarmSelf", TextNo(672), Of(&gAppAttr, &A::nTovraAlarmSelf)),
        Check("chkRemoveSelectEn", TextNo(673), Of(&gAppAttr, &A::nRemoveSelectedEn)),
    };
}

// Joins two language texts with a slash where one box switches two items: chkExamInfoGP shows text
// 314, "/", text 315. The second text is optional, the first is expected to be set; both callers
// check that.
QString CaptionOf(const Binding& b) {
    if (b.caption2.IsSet()) return LangText(b.caption) + QStringLiteral("/") + LangText(b.caption2);
    return LangText(b.caption);
}

// Searches the group's children at any depth by object name, but not the group itself. A control
// the dialog does not have is skipped without a message, which is what lets a smaller dialog use
// the same table. A return inside visit ends only that row; the walk goes on with the next.
template <class Visit>
void EachBound(QWidget* group, Visit&& visit) {
    for (const Binding& b : Table())
        if (auto* w = group->findChild<QWidget*>(QString::fromLatin1(b.control))) visit(b, w);
}

// The reverse of ControlNumber: a change to how one of them converts must be made in the other
// too, or showing and applying a dialog would alter settings nobody touched.
void ShowNumber(const Binding& b, QWidget* w, int32_t n) {
    if (b.via == Via::kCheck) {
        static_cast<QCheckBox*>(w)->setChecked(n != 0);
        return;
    }
    auto* cbo = static_cast<QComboBox*>(w);
    switch (b.via) {
        case Via::kPosition:
            // Takes the offset off again: print size 11 with offset 9 selects position 2.
            setupui::SelectPos(cbo, n - b.offset);
            break;
        case Via::kItemData:
            setupui::SelectData(cbo, n);
            break;
        default:
            // For Via::kListText the entry's text is the number itself. If no entry matches,
            // findText gives -1 and nothing is selected; ControlNumber then returns no value, so
            // Apply leaves a stored number that is not in the list as it was.
            cbo->setCurrentIndex(cbo->findText(QString::number(n)));
            break;
    }
}

// Gives no value when a list has nothing selected, which Apply takes as "leave the setting alone".
std::optional<int32_t> ControlNumber(const Binding& b, QWidget* w) {
    if (b.via == Via::kCheck) return setupui::CheckValue(static_cast<QCheckBox*>(w));
    const auto* cbo = static_cast<QComboBox*>(w);
    switch (b.via) {
        case Via::kPosition: {
            std::optional<int32_t> n = setupui::Pos(cbo);
            // The offset is added only to a real position; otherwise "nothing selected" would turn
            // into a number and be stored.
            if (n) *n += b.offset;
            return n;
        }
        case Via::kItemData:
            return setupui::Data(cbo);
        default:
            if (cbo->currentIndex() < 0) return std::nullopt;
            return cbo->currentText().toInt();
    }
}

}  // namespace

// Built at the first call and not changed afterwards, so the reference returned here and the
// pointers from Find stay valid until the program ends.
const std::vector<Binding>& Table() {
    static const std::vector<Binding> table = MakeTable();
    return table;
}

// Needs the exact name, case included; null when no row has it. If two rows had the same name, the
// first would be found, while EachBound would visit both.
const Binding* Find(const QString& sControl) {
    for (const Binding& b : Table())
        if (sControl == QLatin1String(b.control)) return &b;
    return nullptr;
}

void Init(QWidget* group) {
    EachBound(group, [](const Binding& b, QWidget* w) {
        if (b.caption.IsSet()) {
            // Only a check box carries its own caption. For the other controls the caption goes to
            // the label beside them, in the loop further down.
            if (auto* chk = qobject_cast<QCheckBox*>(w)) chk->setText(CaptionOf(b));
        }
        if (auto* cbo = qobject_cast<QComboBox*>(w); cbo != nullptr && b.entries) {
            // Emptied first, so that Init can run again without doubling the entries. This also
            // loses the selection, and Qt selects the first entry added to an empty box: Show has
            // to follow before Apply, or those first entries would be stored as if chosen.
            cbo->clear();
            for (const Entry& e : b.entries()) {
                if (b.via == Via::kItemData) {
                    // The data is what Via::kItemData stores and selects by; for the other kinds
                    // the position or the text is enough.
                    cbo->addItem(e.text, e.data);
                } else {
                    cbo->addItem(e.text);
                }
            }
        }
    });
    // The labels of the rows, tied to their field by setupui::Row.
    for (auto* lbl : group->findChildren<QLabel*>()) {
        const QString sFor = lbl->property(kLabelFor).toString();
        // A label without the property, such as a heading, keeps the text it has. So does the
        // label of a field whose binding has no caption, like txtDBPath.
        if (sFor.isEmpty()) continue;
        if (const Binding* b = Find(sFor); b != nullptr && b->caption.IsSet()) lbl->setText(CaptionOf(*b));
    }
}

// Controls whose owner object is null keep what they show, since their read gives no value; Apply
// skips the same ones.
void Show(QWidget* group) {
    EachBound(group, [](const Binding& b, QWidget* w) {
        if (b.via == Via::kText || b.via == Via::kFolder) {
            auto* txt = static_cast<QLineEdit*>(w);
            if (const auto s = b.text.get()) txt->setText(*s);
            // A text longer than its box shows from its start.
            txt->setCursorPosition(0);
            return;
        }
        if (const auto n = b.number.get()) ShowNumber(b, w, *n);
    });
}

// Returns true only when a setting marked bNextStart received a different value. Settings of a
// null owner are skipped, so the dialog can be applied while some of the objects do not exist.
bool Apply(QWidget* group, Dialog dialog) {
    bool bNextStart = false;
    EachBound(group, [&](const Binding& b, QWidget* w) {
        if (b.via == Via::kText || b.via == Via::kFolder) {
            // Read before anything is written: the set operation may change the stored value, and
            // the comparisons need the old one.
            const std::optional<QString> sStored = b.text.get();
            if (!sStored) return;
            const QString sText = static_cast<QLineEdit*>(w)->text();
            if (b.via == Via::kFolder) {
                // An unchanged folder is not set again and does not ask for a restart. For a
                // changed one the text is stored without the spaces around it.
                if (!setupdlg::FolderChanged(sText, *sStored)) return;
                b.text.set(sText.trimmed());
                bNextStart = bNextStart || b.bNextStart;
                return;
            }
            // trimmedIn is a set of dialog bits, tested against the dialog being applied:
            // txtHospital has only kSetupDialog and is stored as typed from the full dialog,
            // txtPageFoot has both bits and is trimmed from either. Text is written without a
            // comparison and does not affect the result.
            b.text.set((b.trimmedIn & dialog) != 0 ? mdlFunLib::TrimEx(sText) : sText);
            return;
        }
        const std::optional<int32_t> nStored = b.number.get();
        const std::optional<int32_t> n = ControlNumber(b, w);
        if (!nStored || !n) return;
        // Keeps set operations with side effects from running for nothing, such as reloading a
        // palette over the colours in use. Rows without the mark are written even when the number
        // is the same.
        if (b.bWhenChanged && *n == *nStored) return;
        b.number.set(*n);
        // Compared with the number read before the set. With port 1300 stored and 2300 chosen this
        // gives true, and later rows cannot turn it back to false.
        if (b.bNextStart && *n != *nStored) bNextStart = true;
    });
    return bNextStart;
}

// Cuts a list down to its first entries. Removing from the end keeps the positions of the rest,
// and with them the numbers they store: nCount 2 leaves positions 0 and 1 of the five colour
// styles. Call it after Init, which would refill the list, and before Show, so that the selection
// is made among the entries that remain. A shorter list is not changed; nCount must not be
// negative.
void KeepEntries(QComboBox* cbo, int nCount) {
    while (cbo->count() > nCount) cbo->removeItem(cbo->count() - 1);
}

}  // namespace setupbind
