// The patient data dialog: its rows, filling and writing back, the checks on leaving a box, the
// derived age and gestation, and the type-ahead look-up of earlier patients.
#include "Viewer/mainwindow/frmPatient.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "Viewer/database/ListSinks.h"
#include "Viewer/database/clsDB.h"
#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsAppAttr.h"
#include "Viewer/framework/clsExamInfoAttr.h"
#include "Viewer/framework/forms/ValidateOnLeave.h"
#include "Viewer/framework/mdlApp.h"
#include "Viewer/mainwindow/PatientDerived.h"
#include "Viewer/recording/clsExamInfo.h"
#include "common/Globals.h"
#include "common/forms/FormHelpers.h"
#include "common/funlib/ErrorLog.h"
#include "common/funlib/Text.h"
#include "common/funlib/Tick.h"
#include "common/mdlDefine.h"
#include "common/vb/Convert.h"

namespace {

using mdlFunLib::TwipsRect;
using mdlFunLib::TwipsToPixels;

// The kind picks the binder's init call in InitInputs and decides in CheckBox whether the
// disabled-character check runs; kMembers must set the field pointer that fits it.
enum class Kind { kText, kNumber, kDate };

// A row's caption takes the frame's inner width (the frame is 3015 twips, the caption starts at
// 240): the longer captions ("Expected date of delivery") are wider than the box below them.
constexpr int kCaptionWidth = 3015 - 240 - 120;

// A row's position is its identity: row i goes with kMembers[i], the captions and names in
// InitInputs, txts[i], m_sFilled[i], m_sTags[i] and binder i + 1. A row added or moved here has to
// be added or moved at the same place in those lists.
struct Row {
    const char* key;  // the exam field
    Kind kind;
    int nLen;                         // text: most characters
    double fMin, fMax;                // number: range
    int32_t clsExamInfoAttr::*shown;  // the switch that shows the row; null: always
    // A paired row must directly follow its partner and use the same switch, because AddInputRow
    // narrows whichever box was made last and puts this one beside it.
    bool bPair;                       // shares the line of the row before
    const char* tag;                  // the database column of the type-ahead look-up
};

// Date rows: the birthday from 1950-01-01 to a year before the dialog was loaded, the EDC within
// 2000-01-01..2100-01-01.
const Row kRows[] = {
    {"sName", Kind::kText, 30, 0, 0, nullptr, false, "sName"},
    {"sID", Kind::kText, 20, 0, 0, &clsExamInfoAttr::nID, false, "sBaseID"},
    {"tBirthday", Kind::kDate, 0, 0, 0, &clsExamInfoAttr::nBirthday, false, ""},
    {"nAge", Kind::kNumber, 0, 1, 99, &clsExamInfoAttr::nAge, false, ""},
    {"nFetationTimes", Kind::kNumber, 0, 1, 99, &clsExamInfoAttr::nGP, false, ""},
    {"nLaborTimes", Kind::kNumber, 0, 0, 99, &clsExamInfoAttr::nGP, true, ""},
    {"tEDC", Kind::kDate, 0, 0, 0, &clsExamInfoAttr::nEDC, false, ""},
    {"nGesWeek", Kind::kNumber, 0, 1, 50, &clsExamInfoAttr::nGesWeek, false, ""},
    {"nGesDay", Kind::kNumber, 0, 0, 6, &clsExamInfoAttr::nGesWeek, true, ""},
    {"sInHospID", Kind::kText, 10, 0, 0, &clsExamInfoAttr::nInHospID, false, "sInHospID"},
    {"sBedNo", Kind::kText, 10, 0, 0, &clsExamInfoAttr::nBedNo, false, ""},
    {"sClinicID", Kind::kText, 10, 0, 0, &clsExamInfoAttr::nClinicID, false, "sClinicID"},
    {"sReason", Kind::kText, 50, 0, 0, &clsExamInfoAttr::nReason, false, ""},
    {"sMemo", Kind::kText, 30, 0, 0, &clsExamInfoAttr::nMemo, false, ""},
};
// The lists sized by this count still compile when they are an entry short. The last row would
// then get an empty caption or, in kMembers, three null pointers.
constexpr int kRowCount = static_cast<int>(std::size(kRows));

// Without loaded settings only a row with no switch, the name, is shown. Hidden rows still get a
// box and a binder, so the numbering stays the same whatever the settings say.
bool Shown(const Row& r) {
    return r.shown == nullptr || (gExamInfoAttr != nullptr && gExamInfoAttr->*(r.shown) != 0);
}

// The record's field of each row (one of the three set, by the row's kind).
struct Member {
    // The defaults let an entry of kMembers stop at the pointer it needs: a text row names one, a
    // number row puts one nullptr before it, a date row two.
    QString clsExamInfo::*s = nullptr;
    int32_t clsExamInfo::*n = nullptr;
    vb::Date clsExamInfo::*t = nullptr;
};
// The order is that of kRows. Nothing checks it at run time, and a swapped pair would put one
// field's value into the other's box.
const Member kMembers[kRowCount] = {
    {&clsExamInfo::sName},
    {&clsExamInfo::sID},
    {nullptr, nullptr, &clsExamInfo::tBirthday},
    {nullptr, &clsExamInfo::nAge},
    {nullptr, &clsExamInfo::nFetationTimes},
    {nullptr, &clsExamInfo::nLaborTimes},
    {nullptr, nullptr, &clsExamInfo::tEDC},
    {nullptr, &clsExamInfo::nGesWeek},
    {nullptr, &clsExamInfo::nGesDay},
    {&clsExamInfo::sInHospID},
    {&clsExamInfo::sBedNo},
    {&clsExamInfo::sClinicID},
    {&clsExamInfo::sReason},
    {&clsExamInfo::sMemo},
};

// An unknown key gives -1. Box turns that into nullptr, but cboQuery_Click uses the result as an
// index directly, so the keys written there must exist in kRows.
int RowOf(const QString& sKey) {
    for (int i = 0; i < kRowCount; ++i)
        if (QLatin1String(kRows[i].key) == sKey) return i;
    return -1;
}

// The record's field of a row as the binder's value, and back (numbers to the nearest whole).
QVariant FieldValue(const clsExamInfo& e, int nRow) {
    // Text is tried first, then number, and the date is taken without a test, so each entry needs
    // exactly one pointer set.
    const Member& m = kMembers[nRow];
    if (m.s) return e.*m.s;
    if (m.n) return e.*m.n;
    return e.*m.t;
}

// The counterpart of FieldValue, choosing the field in the same order. A date passes as a plain
// number and is not rounded, whereas a number row goes through CLng.
void SetField(clsExamInfo& e, int nRow, const QVariant& v) {
    const Member& m = kMembers[nRow];
    if (m.s)
        e.*m.s = v.toString();
    else if (m.n)
        e.*m.n = vb::CLng(v.toDouble());
    else
        e.*m.t = v.toDouble();
}

// The look-up's entries go into the list, each with its exam's number.
class ListSink final : public db::ComboSink {
public:
    // The sink borrows the list and lives only for one query inside txts_Change.
    explicit ListSink(QListWidget* list) : m_list(list) {}
    // The whole entry has to match: with "Anna B" in the list, "Anna" is still reported as absent.
    [[nodiscard]] bool Contains(const QString& sText) const override {
        return !m_list->findItems(sText, Qt::MatchExactly).isEmpty();
    }
    void AddItem(const QString& sText, int32_t nData) override {
        // Giving the list as parent both appends the entry and hands over its ownership, so the
        // clear in HideQuery deletes it. cboQuery_Click reads the number stored under UserRole.
        auto* it = new QListWidgetItem(sText, m_list);
        it->setData(Qt::UserRole, nData);
    }

private:
    QListWidget* m_list;
};

}  // namespace

// The child widgets and the leave guard are made in the initializer list because InitInputs
// already needs them: it registers the boxes with the guard and puts the event filter on the two
// buttons. The record comes later, with ShowEx.
frmPatient::frmPatient(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      fraPatientInfo(new QFrame(this)),
      cboQuery(new QListWidget(this)),
      cmdOK(new QPushButton(this)),
      cmdCancel(new QPushButton(this)),
      lblTips(new QLabel(this)),
      m_guard(new ValidateOnLeave(this)) {
    setObjectName(QStringLiteral("frmPatient"));
    setModal(true);
    fraPatientInfo->setFrameShape(QFrame::StyledPanel);
    cmdOK->setGeometry(TwipsRect(3360, 240, 1455, 375));
    cmdCancel->setGeometry(TwipsRect(3360, 720, 1455, 375));
    cmdOK->setDefault(true);
    lblTips->setFrameShape(QFrame::Box);
    lblTips->setWordWrap(true);
    // The list never takes the focus: the user goes on typing in the box above it.
    cboQuery->setFocusPolicy(Qt::NoFocus);
    cboQuery->hide();
    // The click is passed on as a row number, so cboQuery_Click can also be called without a mouse
    // event.
    connect(cboQuery, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* it) { cboQuery_Click(cboQuery->row(it)); });
    connect(cmdOK, &QPushButton::clicked, this, &frmPatient::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmPatient::reject);

    setWindowTitle(LangStr(62));
    InitInputs();
    cmdOK->setText(LangStr(1));
    // OK stays off until txts_Change or a chosen look-up entry turns it on.
    cmdOK->setEnabled(false);
    cmdCancel->setText(LangStr(2));
    bUpdateFlag = false;
    // Cancel is named to the guard as an exception: the typed text is about to be dropped, so
    // checking the box being left would serve nothing.
    m_guard->Exclude(cmdCancel);
    mdlFunLib::SetFormFont(this);
}

frmPatient::~frmPatient() = default;

// Each row gets a binder, a box, a look-up tag and its connections in one pass, in table order,
// which is what keeps the parallel lists in step. nTop runs along as the top of the next free line
// and finally gives the height of the frame and the window.
void frmPatient::InitInputs() {
    const QString sDateFormat = gAppAttr ? gAppAttr->sDateFormat : QString();
    const vb::Date tNow = mdlFunLib::Now();
    // Captions and the binders' names (in their messages), in the rows' order.
    const QString sCaptions[kRowCount] = {
        LangStr(311),        LangStr(310), LangStr(309), LangStr(316),        LangStr(330),
        QStringLiteral("/"), LangStr(308), LangStr(312), QStringLiteral("+"), LangStr(318),
        LangStr(319),        LangStr(317), LangStr(307), LangStr(324)};
    const QString sNames[kRowCount] = {LangStr(311), LangStr(310), LangStr(309), LangStr(316), LangStr(314),
                                       LangStr(315), LangStr(308), LangStr(312), LangStr(313), LangStr(318),
                                       LangStr(319), LangStr(317), LangStr(307), LangStr(324)};
    // The name box ends at 600 + 315 = 915 twips, so the rows below start at 1080. A full row then
    // takes 720: 240 for the caption, 315 for the box and 165 of space.
    int nTop = 1080;
    for (int i = 0; i < kRowCount; ++i) {
        const Row& r = kRows[i];
        clsVarCtrl* v = m_vars.Add(QString::fromLatin1(r.key));
        const QString& sName = sNames[i];
        switch (r.kind) {
            case Kind::kText:
                v->InitString(sName, r.nLen, true);
                break;
            case Kind::kNumber:
                v->InitNumber(sName, QStringLiteral("#0"), QString(), r.fMin, r.fMax, -1, true);
                break;
            case Kind::kDate:
                // The two date rows differ only in their range. The birthday's upper end is 365
                // days back, not a calendar year: loaded on 2025-01-10, the latest day is
                // 2024-01-11, as the leap day of 2024 lies between.
                if (QLatin1String(r.key) == QLatin1String("tBirthday"))
                    v->InitDate(sName, sDateFormat, vb::DateSerial(1950, 1, 1), vb::DatePart(tNow - 365.0),
                                true);
                else
                    v->InitDate(sName, sDateFormat, vb::DateSerial(2000, 1, 1), vb::DateSerial(2100, 1, 1),
                                true);
                break;
        }
        const QString& sCaption = sCaptions[i];
        // This row is always visible and leaves nTop alone. AddInputRow takes over from the second
        // row on.
        if (i == 0) {
            // The name row stands in the frame's first line.
            lbls.push_back(new QLabel(sCaption, fraPatientInfo));
            lbls.back()->setGeometry(TwipsRect(240, 360, kCaptionWidth, 240));
            txts.push_back(new QLineEdit(fraPatientInfo));
            txts.back()->setGeometry(TwipsRect(240, 600, 2055, 315));
        } else {
            AddInputRow(sCaption, nTop, Shown(r), r.bPair);
        }
        // Rows without a look-up push an empty tag, so that m_sTags can be read with the box
        // number.
        m_sTags.push_back(QString::fromLatin1(r.tag));
        QLineEdit* box = txts.back();
        box->setObjectName(QStringLiteral("txts%1").arg(i));
        box->installEventFilter(this);
        // The box number is captured by value, so every connection keeps the number of its own row
        // after the loop has moved on.
        connect(box, &QLineEdit::textChanged, this, [this, i] { txts_Change(i); });
        m_guard->Watch(box, [this, i] { return txts_Validate(i); });
    }
    // The size has to match txts before ShowInputs, ApplyInputs or cmdOK_Click index into it.
    m_sFilled.assign(txts.size(), QString());
    // nTop is now the line after the last visible row. With only the name shown it is still 1080:
    // the frame is 1200 high and ends at 1320, the tips start at 1440, and the window is 1440 +
    // 495 + 120 = 2055 twips high.
    fraPatientInfo->setGeometry(TwipsRect(120, 120, 3015, nTop + 120));
    const int nTipsTop = 120 + nTop + 120 + 120;
    lblTips->setGeometry(TwipsRect(120, nTipsTop, 3015, 495));
    setFixedSize(TwipsToPixels(5040), TwipsToPixels(nTipsTop + 495 + 120));
    // The boxes got the filter in the loop; the buttons need it too, or F1, Escape and Enter would
    // be handled differently while one of them has the focus.
    for (QWidget* w : {static_cast<QWidget*>(cmdOK), static_cast<QWidget*>(cmdCancel)})
        w->installEventFilter(this);
}

// The label and box are made even for a hidden row, but nTop then stays put, so the next visible
// row closes the gap.
void frmPatient::AddInputRow(const QString& sCaption, int& nTop, bool bVisible, bool bPair) {
    auto* lbl = new QLabel(sCaption, fraPatientInfo);
    auto* box = new QLineEdit(fraPatientInfo);
    lbl->setGeometry(TwipsRect(240, nTop, kCaptionWidth, 240));
    box->setGeometry(TwipsRect(240, nTop + 240, 2055, 315));
    lbl->setVisible(bVisible);
    box->setVisible(bVisible);
    // The row before put its box at its own top + 240 and then moved nTop on by 720, so that box
    // lies at nTop - 480. For example, a row at 1080 has its box at 1320 and leaves nTop at 1800;
    // 1800 - 480 is 1320 again.
    if (bPair) {
        // Beside the row before: its box takes four tenths, then the short caption, then this box.
        const int w = 2055;
        // The new box is appended only at the end of the method, so the last entry is still the
        // partner.
        QLineEdit* prev = txts.back();
        const int nPrevLeft = 240;
        // With w = 2055 the partner runs from 240 to 1062, the caption starts at 1267 and is 205
        // wide, and the new box runs from 1472 to 2294. Whole-number division costs one twip
        // against the 2295 where a full-width box ends.
        prev->setGeometry(TwipsRect(nPrevLeft, nTop - 480, w * 4 / 10, 315));
        lbl->setGeometry(TwipsRect(nPrevLeft + w * 5 / 10, nTop - 480, w / 10, 315));
        lbl->setAlignment(Qt::AlignCenter);
        box->setGeometry(TwipsRect(nPrevLeft + w * 5 / 10 + w / 10, nTop - 480, w * 4 / 10, 315));
    } else if (bVisible) {
        nTop += 720;
    }
    lbls.push_back(lbl);
    txts.push_back(box);
}

// The boxes of hidden rows are returned as well, so the derived and automatic values can be set
// without asking which rows are shown.
QLineEdit* frmPatient::Box(const QString& sKey) const {
    const int i = RowOf(sKey);
    return i < 0 ? nullptr : txts[static_cast<size_t>(i)];
}

// The dialog keeps a pointer to the caller's record, which must therefore outlive it, above all
// when it is shown non-modally and this call returns at once. The steps below depend on their
// order: fill, reset the change marks, then set the automatic number.
void frmPatient::ShowEx(clsExamInfo& NewExamInfo, const QString& sCaption, bool bNewWritable,
                        int32_t nAutoCreateID, int32_t nNewDevDataType, bool bModal) {
    m_bWritable = bNewWritable;
    for (QLineEdit* box : txts) box->setEnabled(bNewWritable);
    m_exam = &NewExamInfo;
    ShowInputs(NewExamInfo);
    // Filling the boxes has fired txts_Change, which marked the dialog as changed and enabled OK.
    // Both are taken back here, after ShowInputs and not before.
    m_bChanged = false;
    cmdOK->setEnabled(false);
    // Set after the reset on purpose: the new number differs from the filled text, so it counts as
    // a change, enables OK and gets written. In a fresh dialog m_nDataType is still 0 here, so no
    // look-up starts.
    if (nAutoCreateID != 0 && gDB) Box(QStringLiteral("sID"))->setText(gDB->AutoCreateID());
    m_nDataType = nNewDevDataType;
    setWindowTitle(LangStr(62) + QStringLiteral(" ( ") + sCaption + QStringLiteral(" )"));
    if (bModal)
        (void)exec();
    else
        show();
}

void frmPatient::ShowInputs(const clsExamInfo& e) {
    for (int i = 0; i < kRowCount; ++i) m_vars.Item(i + 1)->SetValue(FieldValue(e, i));
    // Each setText fires txts_Change. With this flag off it still marks the change but starts no
    // database look-up.
    m_bFilled = false;
    for (size_t i = 0; i < txts.size(); ++i) {
        txts[i]->setText(m_vars.Item(static_cast<int>(i) + 1)->ShowText());
        // The text is read back from the box rather than from the binder, so later comparisons are
        // against what the box really holds.
        m_sFilled[i] = txts[i]->text();
    }
    m_bFilled = true;
}

// cmdOK_Click calls this after checking the changed boxes, which is why the result of SetVar can
// be ignored here.
void frmPatient::ApplyInputs() {
    // Only what was changed is written: a stored value the boxes cannot show stays as it is.
    for (size_t i = 0; i < txts.size(); ++i) {
        // A text that was edited and then put back as it was counts as unchanged.
        if (txts[i]->text() == m_sFilled[i]) continue;
        clsVarCtrl* v = m_vars.Item(static_cast<int>(i) + 1);
        (void)v->SetVar(txts[i]->text());
        SetField(*m_exam, static_cast<int>(i), v->Value());
        // The written text becomes the new reference, so a second call would write only what was
        // changed since.
        m_sFilled[i] = txts[i]->text();
    }
}

// Only the birthday and the EDC lead to other values; any other box returns early. The calculation
// itself is in patient::CalcDerived, and this method collects its input and puts the results into
// the boxes.
void frmPatient::CalcDerived(int nBox) {
    const QString sKey = QString::fromLatin1(kRows[nBox].key);
    patient::DerivedInput in;
    in.box = sKey == u"tBirthday" ? patient::DerivedBox::kBirthday
             : sKey == u"tEDC"    ? patient::DerivedBox::kEDC
                                  : patient::DerivedBox::kOther;
    if (in.box == patient::DerivedBox::kOther) return;
    // The text is parsed in a copy of the binder, so trying it out leaves the row's own binder
    // alone.
    clsVarCtrl probe = *m_vars.Item(nBox + 1);
    if (!probe.SetVar(txts[static_cast<size_t>(nBox)]->text())) return;
    in.tValue = probe.Value().toDouble();
    in.tNow = mdlFunLib::Now();
    in.nDataType = m_nDataType;
    in.bAgeRow = gExamInfoAttr && gExamInfoAttr->nAge != 0;
    in.bGesRow = gExamInfoAttr && gExamInfoAttr->nGesWeek != 0;
    const patient::Derived d = patient::CalcDerived(in);
    // Setting the text fires txts_Change, so a derived value counts as changed and is written on
    // OK. It does not derive further, since that happens only on leaving a box, and these rows
    // have no look-up tag.
    if (d.nAge) Box(QStringLiteral("nAge"))->setText(QString::number(*d.nAge));
    // Week and day are set together or not at all, so a new week never stands beside an old day.
    if (d.nGesWeek && d.nGesDay) {
        Box(QStringLiteral("nGesWeek"))->setText(QString::number(*d.nGesWeek));
        Box(QStringLiteral("nGesDay"))->setText(QString::number(*d.nGesDay));
    }
}

// This runs for texts set by the program as well as for typing, so the change marks come before
// any early return. What follows is the look-up, for data type 1 and rows with a tag.
void frmPatient::txts_Change(int nBox) {
    m_bChanged = true;
    cmdOK->setEnabled(true);
    if (!m_bFilled || m_nDataType != 1) return;
    const QString sTag = m_sTags[static_cast<size_t>(nBox)];
    QLineEdit* box = txts[static_cast<size_t>(nBox)];
    const QString s = mdlFunLib::TrimEx(box->text());
    if (sTag.isEmpty() || s.isEmpty()) return;
    if (!mdlApp::CheckDisabledChar(s)) return;
    // The old entries go before the query, since the sink adds to the list and its Contains
    // searches it.
    HideQuery();
    if (!gDB) return;
    // The column is the box's own, never the typed text: the database binds the text as a value.
    ListSink sink(cboQuery);
    if (gDB->Exam_FollowQuery(sTag, s, sink) <= 0 || cboQuery->count() == 0) return;
    // The box lies in the frame but the list is a child of the dialog, so the position has to be
    // converted.
    const QPoint at = box->mapTo(this, QPoint(0, box->height()));
    // At most eight rows are visible and the rest are reached by scrolling. With rows 18 pixels
    // high, 3 entries give 58 pixels and 20 entries give 148.
    const int nRows = std::min(cboQuery->count(), 8);
    cboQuery->setGeometry(at.x(), at.y(), box->width(), nRows * cboQuery->sizeHintForRow(0) + 4);
    cboQuery->show();
    // The buttons and the tips label were created after the list and would otherwise be drawn over
    // it.
    cboQuery->raise();
}

// Text rows add the check for disabled characters; number and date rows pass an empty check and
// rely on their binder alone.
bool frmPatient::CheckBox(int nBox) {
    const bool bText = kRows[nBox].kind == Kind::kText;
    const BoxTextCheck extra =
        bText ? BoxTextCheck([](const QString& s) { return mdlApp::CheckDisabledChar(s); }) : BoxTextCheck();
    return CheckBoxText(txts[static_cast<size_t>(nBox)], *m_vars.Item(nBox + 1), true, extra);
}

// Values are derived only from a box that passed its check and is not empty, so clearing the
// birthday leaves the age as it is. The list is closed in either case, as it belongs to the box
// being left.
bool frmPatient::txts_Validate(int nBox) {
    const bool ok = CheckBox(nBox);
    HideQuery();
    if (ok && !txts[static_cast<size_t>(nBox)]->text().isEmpty()) CalcDerived(nBox);
    return ok;
}

// Clearing deletes the items, so anything needed from one has to be read before this call.
void frmPatient::HideQuery() {
    cboQuery->hide();
    cboQuery->clear();
}

void frmPatient::cboQuery_Click(int nIndex) {
    if (nIndex < 0 || nIndex >= cboQuery->count()) return;
    // The number is read first because HideQuery deletes the item that holds it.
    const int32_t nExamID = cboQuery->item(nIndex)->data(Qt::UserRole).toInt();
    HideQuery();
    clsExamInfo A;
    if (gDB) (void)gDB->Exam_GetOne(nExamID, A);
    // B collects only the fields to take over, and the list of keys decides which boxes are
    // refilled from it. A field of B without its key in that list has no effect.
    clsExamInfo B;
    // The fields taken from the earlier exam; every other box keeps what it holds.
    QStringList taken{QStringLiteral("sName")};
    B.sName = A.sName;
    // A row switched off in the settings is left out, so its hidden box keeps its content. Fields
    // sharing a switch, such as the two counts under nGP, are taken together.
    const auto take = [&](int32_t clsExamInfoAttr::*sw, std::initializer_list<const char*> keys) {
        if (!gExamInfoAttr || gExamInfoAttr->*sw == 0) return;
        for (const char* k : keys) {
            taken << QString::fromLatin1(k);
            const int r = RowOf(QString::fromLatin1(k));
            SetField(B, r, FieldValue(A, r));
        }
    };
    take(&clsExamInfoAttr::nID, {"sID"});
    take(&clsExamInfoAttr::nBirthday, {"tBirthday"});
    take(&clsExamInfoAttr::nAge, {"nAge"});
    take(&clsExamInfoAttr::nGP, {"nFetationTimes", "nLaborTimes"});
    take(&clsExamInfoAttr::nEDC, {"tEDC"});
    take(&clsExamInfoAttr::nInHospID, {"sInHospID"});
    take(&clsExamInfoAttr::nBedNo, {"sBedNo"});
    take(&clsExamInfoAttr::nClinicID, {"sClinicID"});
    if (gExamInfoAttr && gExamInfoAttr->nGesWeek != 0) {
        // The keys are listed before the values are known, so when there is no usable gestation
        // the two boxes are refilled from B's initial values instead of keeping old ones.
        taken << QStringLiteral("nGesWeek") << QStringLiteral("nGesDay");
        if (A.nGesWeek != -1 && A.nGesDay != -1) {
            // The earlier gestation, carried forward by the days since that exam began.
            const auto total = static_cast<int32_t>(
                vb::RoundHalfEven(A.nGesWeek * 7.0 + A.nGesDay + (mdlFunLib::Now() - A.tStart)));
            // 357 days are 51 weeks, so the highest result is 50 weeks and 6 days, the upper ends
            // of the two rows. For example, 30 weeks 2 days at an exam begun 25.3 days ago gives
            // 212 + 25.3, rounded to 237, which is 33 weeks 6 days.
            if (total < 357) {
                B.nGesWeek = total / 7;
                B.nGesDay = total % 7;
            }
        }
    }
    // Off while the boxes are refilled, or setting the name would open the look-up list again.
    m_bFilled = false;
    for (const QString& k : taken) {
        const int i = RowOf(k);
        clsVarCtrl* v = m_vars.Item(i + 1);
        v->SetValue(FieldValue(B, i));
        // m_sFilled is left alone, so the boxes that now differ from it are the ones checked and
        // written on OK.
        txts[static_cast<size_t>(i)]->setText(v->ShowText());
    }
    m_bFilled = true;
    // Set explicitly because a box given the text it already holds sends no change signal.
    m_bChanged = true;
    cmdOK->setEnabled(true);
    cmdOK->setFocus();
}

// The first changed box that fails its check ends the method with nothing stored and the dialog
// still open. Unchanged boxes are not checked, so an old value outside its range does not block
// OK.
void frmPatient::cmdOK_Click() {
    if (m_bChanged && m_exam) {
        // Enter on OK leaves no box, and derived values skip the rows' ranges: every changed box
        // is checked before anything is stored.
        for (int i = 0; i < kRowCount; ++i)
            if (txts[static_cast<size_t>(i)]->text() != m_sFilled[static_cast<size_t>(i)] && !CheckBox(i))
                return;
        ApplyInputs();
        // This follows m_bChanged and not the comparison of texts: a box edited and then restored
        // still sets the flag, though ApplyInputs writes nothing.
        bUpdateFlag = true;
        m_bChanged = false;
    }
    HideQuery();
    accept();
}

// Nothing has to be undone, since the boxes reach the record only through OK. Any answer but yes
// keeps the dialog open with its text.
void frmPatient::reject() {
    // At the system's end request the typed text is dropped without asking: nobody is there to answer.
    if (m_bChanged && !mdlFunLib::BoxesAfterStep::NobodyAnswers() &&
        mdlFunLib::MyMsgBox(LangStr(140), msgbox::kYesNoQuestion) != msgbox::kYes)
        return;
    HideQuery();
    QDialog::reject();
}

// Installed on the boxes and the two buttons. Focus events only update the tips line and are
// passed on, while a handled key returns true and goes no further.
bool frmPatient::eventFilter(QObject* watched, QEvent* event) {
    const auto boxOf = [&]() -> int {
        for (size_t i = 0; i < txts.size(); ++i)
            if (watched == txts[i]) return static_cast<int>(i);
        // The buttons end up here, so taking or losing the focus there leaves the tips line
        // untouched.
        return -1;
    };
    switch (event->type()) {
        case QEvent::FocusIn:
            if (const int i = boxOf(); i >= 0) lblTips->setText(m_vars.Item(i + 1)->sTips);
            break;
        case QEvent::FocusOut:
            if (boxOf() >= 0) lblTips->clear();
            break;
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_F1) {
                mdlFunLib::ShowFormHelp();
                return true;
            }
            // QDialog would itself turn Escape into a reject. Returning true stops the key here,
            // so the question about dropping changes is not asked twice.
            if (key == Qt::Key_Escape) {
                HideQuery();
                reject();
                return true;
            }
            // When this reports the key as handled, it does not reach the dialog, where Enter
            // would press the default button.
            if (mdlFunLib::EnterToTab(this, key)) return true;
            break;
        }
        default:
            break;
    }
    return QDialog::eventFilter(watched, event);
}
