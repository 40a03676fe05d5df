/*
 * Edits one partogram record, held by the caller, through eight boxes. A field's box, caption and
 * binder share one index from the Field enum, and loops over that index do most of the work.
 * Form_ShowEx stores the record's address and Record_Show formats its values into the boxes; the
 * guard then checks a box as the focus leaves it. OK checks all fields again before Record_Save
 * converts the texts and writes the record, and bOK tells the caller that this happened. The
 * record must outlive the showing.
 */
#include "Viewer/mainwindow/frmPTGEdit.h"

#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsAppAttr.h"
#include "Viewer/framework/forms/BoxText.h"
#include "Viewer/framework/forms/ValidateOnLeave.h"
#include "Viewer/framework/mdlApp.h"
#include "Viewer/recording/PartogramEdit.h"
#include "Viewer/recording/clsPTG.h"
#include "common/forms/FormHelpers.h"
#include "common/funlib/Tick.h"
#include "common/mdlDefine.h"
#include "common/vb/Convert.h"

namespace {

using mdlFunLib::TwipsRect;
using mdlFunLib::TwipsToPixels;

constexpr int kFrameLeft = 120, kFrameTop = 120, kFrameWidth = 3600;
constexpr int kRowStep = 720, kFirstRow = 240;
// Room for all rows: 240 + 8 * 720 = 6000 twips. The tips box then starts at 120 + 6000 + 120 =
// 6240, and the form is 6240 + 495 + 120 = 6855 high.
constexpr int kFrameHeight = kFirstRow + frmPTGEdit::kFields * kRowStep;
constexpr int kFormWidth = 5520;
constexpr int kTipsTop = kFrameTop + kFrameHeight + 120, kTipsHeight = 495;
constexpr int kFormHeight = kTipsTop + kTipsHeight + 120;

// Falls back to a fixed format when the application's settings object does not exist.
QString TimeFormat() {
    return gAppAttr ? gAppAttr->sDateFormat_hhmm : QStringLiteral("yyyy-mm-dd hh:mm");
}

}  // namespace

frmPTGEdit::frmPTGEdit(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      fraPTGRecord(new QFrame(this)),
      txtTime(new QLineEdit(fraPTGRecord)),
      txtDilatation(new QLineEdit(fraPTGRecord)),
      txtStation(new QLineEdit(fraPTGRecord)),
      txtBP(new QLineEdit(fraPTGRecord)),
      txtFHR(new QLineEdit(fraPTGRecord)),
      txtContraction(new QLineEdit(fraPTGRecord)),
      cboRemarks(new QComboBox(fraPTGRecord)),
      cboDoctor(new QComboBox(fraPTGRecord)),
      cmdOK(new QPushButton(this)),
      cmdCancel(new QPushButton(this)),
      lblTips(new QLabel(this)),
      m_guard(new ValidateOnLeave(this)) {
    setObjectName(QStringLiteral("frmPTGEdit"));
    setModal(true);
    setWindowTitle(LangStr(488));
    // The order here must be that of the Field enum, as must the names and captions below; a
    // swapped pair would bind a box to another field's rules and value.
    m_boxes = {txtTime, txtDilatation, txtStation, txtBP, txtFHR, txtContraction, cboRemarks, cboDoctor};
    const std::array<const char*, kFields> names{"txtTime", "txtDilatation",  "txtStation", "txtBP",
                                                 "txtFHR",  "txtContraction", "cboRemarks", "cboDoctor"};
    fraPTGRecord->setObjectName(QStringLiteral("fraPTGRecord"));
    fraPTGRecord->setFrameShape(QFrame::StyledPanel);
    fraPTGRecord->setGeometry(TwipsRect(kFrameLeft, kFrameTop, kFrameWidth, kFrameHeight));
    const std::array<QString, kFields> captions{LangStr(490), LangStr(491), LangStr(492), LangStr(493),
                                                LangStr(494), LangStr(495), LangStr(496), LangStr(497)};
    QWidget* prev = nullptr;
    for (int i = 0; i < kFields; ++i) {
        auto* l = new QLabel(captions[static_cast<size_t>(i)], fraPTGRecord);
        l->setTextFormat(Qt::PlainText);
        l->setGeometry(TwipsRect(120, 120 + i * kRowStep, kFrameWidth - 240, 255));
        lbls[static_cast<size_t>(i)] = l;
        QWidget* box = m_boxes[static_cast<size_t>(i)];
        box->setObjectName(QString::fromLatin1(names[static_cast<size_t>(i)]));
        // Each box sits 270 twips below the top of its label. Row 2 has its label at 1560 and its
        // box from 1830 to 2145, clear of the next label at 2280.
        box->setGeometry(TwipsRect(120, 120 + i * kRowStep + 270, kFrameWidth - 240, 315));
        box->installEventFilter(this);
        // Chains each box to the one before it, so the tab order follows the Field order; prev
        // ends as the last box, from which OK and Cancel continue.
        if (prev) setTabOrder(prev, box);
        prev = box;
    }
    for (QComboBox* c : {cboRemarks, cboDoctor}) {
        c->setEditable(true);
        // Enter in the box must not add the typed text to the list; what is remembered goes
        // through AutoRemember on saving.
        c->setInsertPolicy(QComboBox::NoInsert);
        // The inner line edit receives the typing in an editable combo box, so it needs the filter
        // too. It exists only once setEditable(true) has run.
        c->lineEdit()->installEventFilter(this);
    }
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdOK->setGeometry(TwipsRect(kFrameLeft + kFrameWidth + 120, kFrameTop + 60, 1455, 375));
    cmdCancel->setGeometry(TwipsRect(kFrameLeft + kFrameWidth + 120, kFrameTop + 540, 1455, 375));
    cmdOK->setText(LangStr(1));
    cmdCancel->setText(LangStr(2));
    cmdOK->setDefault(true);
    setTabOrder(prev, cmdOK);
    setTabOrder(cmdOK, cmdCancel);
    lblTips->setObjectName(QStringLiteral("lblTips"));
    lblTips->setFrameShape(QFrame::Box);
    lblTips->setTextFormat(Qt::PlainText);
    lblTips->setWordWrap(true);
    lblTips->setGeometry(TwipsRect(kFrameLeft, kTipsTop, kFrameWidth, kTipsHeight));

    // The binders; the time's range follows the caller.
    m_vars[kTime].InitDate(LangStr(490), TimeFormat(), partogram::EarliestEver(), mdlFunLib::Now(), false);
    m_vars[kDilatation].InitNumber(LangStr(491), QStringLiteral("#0.0"), QStringLiteral("cm"), 0, 10, -99,
                                   false);
    m_vars[kStation].InitNumber(LangStr(492), QStringLiteral("#0.0"), QStringLiteral("cm"), -5, 5, -99,
                                false);
    m_vars[kBP].InitString(LangStr(493), 10, false);
    m_vars[kFHR].InitNumber(LangStr(494), QStringLiteral("#0"), QStringLiteral("bpm"), 0, 240, 255, false);
    m_vars[kContraction].InitString(LangStr(495), 10, false);
    m_vars[kRemarks].InitString(LangStr(496), 20, false);
    m_vars[kDoctor].InitString(LangStr(497), 10, false);
    m_remarks.Init(QStringLiteral("PTGRemarks"));
    m_remarks.LoadList(cboRemarks);
    m_doctor.Init(QStringLiteral("Doctor"));
    m_doctor.LoadList(cboDoctor);

    // The index is captured by value, since the check runs long after this loop variable is gone.
    for (int i = 0; i < kFields; ++i) m_guard->Watch(Box(i), [this, i] { return Field_Validate(i); });
    // Cancel is exempt, so the user can give up while a field still holds text that fails its
    // check.
    m_guard->Exclude(cmdCancel);
    connect(cmdOK, &QPushButton::clicked, this, &frmPTGEdit::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    mdlFunLib::SetFormFont(this);
    setFixedSize(TwipsToPixels(kFormWidth), TwipsToPixels(kFormHeight));
}

frmPTGEdit::~frmPTGEdit() = default;

// Only the time's binder is set up again here, because its range depends on the caller; this comes
// before Record_Show puts the time into it. Clearing bOK keeps an earlier confirmation from
// counting for this showing. With bModal false the call returns while the dialog is still open, so
// bOK is not yet final then.
void frmPTGEdit::Form_ShowEx(clsPTG& NewPTG, vb::Date tMin, vb::Date tMax, bool bModal) {
    m_ptg = &NewPTG;
    bOK = false;
    m_vars[kTime].InitDate(LangStr(490), TimeFormat(), tMin, tMax, false);
    Record_Show();
    // Centres the form in twips and converts last: on a screen 28800 twips wide, the left edge is
    // (28800 - 5520) / 2 = 11640.
    move(TwipsToPixels((mdlFunLib::ScreenWidthTwips() - kFormWidth) / 2),
         TwipsToPixels((mdlFunLib::ScreenHeightTwips() - kFormHeight) / 2));
    txtTime->setFocus();
    if (bModal)
        exec();
    else
        show();
}

QString frmPTGEdit::Text(int nField) const {
    return mdlInput::BoxText(Box(nField));
}

void frmPTGEdit::SetText(int nField, const QString& s) {
    mdlInput::SetBoxText(Box(nField), s);
}

// Values pass through the binders instead of straight into the boxes, so each text appears in its
// field's own format.
void frmPTGEdit::Record_Show() {
    const clsPTG& p = *m_ptg;
    m_vars[kTime].SetValue(p.tTime);
    m_vars[kDilatation].SetValue(static_cast<double>(p.fDilatation));
    m_vars[kStation].SetValue(static_cast<double>(p.fStation));
    m_vars[kBP].SetValue(p.sBP);
    m_vars[kFHR].SetValue(p.nFHR);
    m_vars[kContraction].SetValue(p.sContraction);
    m_vars[kRemarks].SetValue(p.sRemarks);
    m_vars[kDoctor].SetValue(p.sDoctor);
    for (int i = 0; i < kFields; ++i) SetText(i, m_vars[static_cast<size_t>(i)].ShowText());
}

// Serves both the guard and OK, so a field meets the same rules either way. A default-constructed
// BoxTextCheck stands for no extra rule.
bool frmPTGEdit::Field_Validate(int nField) {
    // The doctor's signature goes into file names and lists: the disabled characters are checked as
    // well, and both messages show when both rules are broken.
    const BoxTextCheck extra =
        nField == kDoctor ? BoxTextCheck([](const QString& s) { return mdlApp::CheckDisabledChar(s); })
                          : BoxTextCheck();
    return CheckBoxText(Box(nField), m_vars[static_cast<size_t>(nField)], true, extra);
}

void frmPTGEdit::cmdOK_Click() {
    // The guard covers only boxes the user has left, so fields never visited are checked here. The
    // first failure stops OK before the record is touched.
    for (int i = 0; i < kFields; ++i)
        if (!Field_Validate(i)) return;
    Record_Save();
    bOK = true;
    accept();
}

// Needs fields that have passed Field_Validate: the result of SetVar is dropped on that ground.
// All texts are converted into v first and the record is written afterwards.
void frmPTGEdit::Record_Save() {
    std::array<QVariant, kFields> v;
    for (int i = 0; i < kFields; ++i) {
        clsVarCtrl& var = m_vars[static_cast<size_t>(i)];
        (void)var.SetVar(Text(i));
        v[static_cast<size_t>(i)] = var.Value();
    }
    clsPTG& p = *m_ptg;
    p.tTime = v[kTime].toDouble();
    p.fDilatation = static_cast<float>(v[kDilatation].toDouble());
    p.fStation = static_cast<float>(v[kStation].toDouble());
    p.sBP = v[kBP].toString();
    p.nFHR = vb::CLng(v[kFHR].toDouble());
    p.sContraction = v[kContraction].toString();
    p.sRemarks = v[kRemarks].toString();
    p.sDoctor = v[kDoctor].toString();
    // Remembering happens only on this path, so texts from a cancelled edit never reach the lists.
    m_remarks.AutoRemember(cboRemarks, QString());
    m_doctor.AutoRemember(cboDoctor, QString());
}

// Finds the field for a box or for the line edit directly inside an editable combo box: the one
// within cboDoctor gives 7, like cboDoctor itself. Null or another object gives -1.
int frmPTGEdit::FieldOf(const QObject* w) const {
    for (int i = 0; i < kFields; ++i) {
        const QWidget* b = Box(i);
        if (w == b || (w != nullptr && w->parent() == b && qobject_cast<const QLineEdit*>(w))) return i;
    }
    return -1;
}

bool frmPTGEdit::eventFilter(QObject* watched, QEvent* event) {
    const int i = FieldOf(watched);
    // The index test must come first, as -1 cannot index m_vars. Returning true keeps the event
    // from the box.
    if (i >= 0 && InputBoxEvent(this, event, lblTips, m_vars[static_cast<size_t>(i)].sTips)) return true;
    return QDialog::eventFilter(watched, event);
}
