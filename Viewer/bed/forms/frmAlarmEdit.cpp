/*
 * Lets the user change one alarm held by reference. The constructor builds the widgets and then
 * runs Form_Load, which fills the boxes from the alarm and gives each of the three text boxes a
 * clsVarCtrl with its allowed range. The guard checks a box through that control, and the event
 * filter shows the control's tip. Raw values become screen units on the way in, and cmdOK_Click
 * turns them back on the way out. The alarm is written there and nowhere else, after the checks
 * have passed.
 */
#include "Viewer/bed/forms/frmAlarmEdit.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "Viewer/bed/clsAlarm.h"
#include "Viewer/framework/clsBioValue.h"
#include "Viewer/framework/forms/LocaleRead.h"
#include "Viewer/framework/forms/ValidateOnLeave.h"
#include "Viewer/framework/forms/clsVarCtrl.h"
#include "common/forms/FormHelpers.h"
#include "common/mdlDefine.h"
#include "common/mdlFunLib.h"
#include "common/vb/Convert.h"

namespace {

using mdlFunLib::TwipsRect;
using mdlFunLib::TwipsToPixels;

// Sizes and positions in this form are in twips and pass through TwipsToPixels or TwipsRect before
// Qt sees them.
constexpr int kFormWidth = 5025;
constexpr int kFormHeight = 4785;
constexpr int kCritical = 16;

// A typed number as the boxes read it; false when the text is none.
bool ReadNumber(const QString& sText, double* out) {
    return mdlInput::ReadLocaleNumber(mdlFunLib::TrimEx(sText), out);
}

}  // namespace

// Members are initialised in the order the class declares them, so fraSetup already exists when
// the boxes take it as parent. The dialog keeps a reference to the alarm, which must therefore
// outlive it.
frmAlarmEdit::frmAlarmEdit(clsAlarm& alarm, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      Alarm(alarm),
      fraSetup(new QFrame(this)),
      cboAlarm(new QComboBox(fraSetup)),
      txtLower(new QLineEdit(fraSetup)),
      txtUpper(new QLineEdit(fraSetup)),
      txtKeep(new QLineEdit(fraSetup)),
      cboLevel(new QComboBox(fraSetup)),
      cmdOK(new QPushButton(this)),
      cmdCancel(new QPushButton(this)),
      lblTips(new QLabel(this)),
      BioVar(alarm.BioVar),
      LowerCtrl(std::make_unique<clsVarCtrl>()),
      UpperCtrl(std::make_unique<clsVarCtrl>()),
      KeepCtrl(std::make_unique<clsVarCtrl>()),
      m_guard(new ValidateOnLeave(this)) {
    setObjectName(QStringLiteral("frmAlarmEdit"));
    cboAlarm->setObjectName(QStringLiteral("cboAlarm"));
    txtLower->setObjectName(QStringLiteral("txtLower"));
    txtUpper->setObjectName(QStringLiteral("txtUpper"));
    txtKeep->setObjectName(QStringLiteral("txtKeep"));
    cboLevel->setObjectName(QStringLiteral("cboLevel"));
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    setModal(true);
    fraSetup->setFrameShape(QFrame::StyledPanel);
    fraSetup->setGeometry(TwipsRect(120, 120, 3015, 3855));
    // Inside the frame: positions relative to it.
    const int top[] = {240, 960, 1680, 2400, 3120};
    // Each label stands 240 twips above its box: tops 240 and 960 go with the boxes at 480 and
    // 1200. The top array needs one entry for each element of lbls.
    for (size_t i = 0; i < lbls.size(); ++i) {
        lbls[i] = new QLabel(fraSetup);
        lbls[i]->setGeometry(TwipsRect(240, top[i], 2535, 255));
    }
    cboAlarm->setGeometry(TwipsRect(240, 480, 2055, 315));
    txtLower->setGeometry(TwipsRect(240, 1200, 2055, 285));
    txtUpper->setGeometry(TwipsRect(240, 1920, 2055, 285));
    txtKeep->setGeometry(TwipsRect(240, 2640, 2055, 285));
    cboLevel->setGeometry(TwipsRect(240, 3360, 2055, 315));
    cmdOK->setGeometry(TwipsRect(3360, 240, 1455, 375));
    cmdCancel->setGeometry(TwipsRect(3360, 720, 1455, 375));
    lblTips->setGeometry(TwipsRect(120, 4080, 3015, 495));
    lblTips->setFrameShape(QFrame::Box);
    lblTips->setWordWrap(true);
    cmdOK->setDefault(true);
    setTabOrder(cboAlarm, txtLower);
    setTabOrder(txtLower, txtUpper);
    setTabOrder(txtUpper, txtKeep);
    setTabOrder(txtKeep, cboLevel);
    setTabOrder(cboLevel, cmdOK);
    setTabOrder(cmdOK, cmdCancel);
    // The form sees the keys first: F1 and Enter in a box.
    for (QWidget* w :
         std::initializer_list<QWidget*>{cboAlarm, txtLower, txtUpper, txtKeep, cboLevel, cmdOK, cmdCancel})
        w->installEventFilter(this);
    connect(cmdOK, &QPushButton::clicked, this, &frmAlarmEdit::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Needs the widgets, controls and guard made above. It appends the combo box items, so a
    // second run on the same dialog would double them.
    Form_Load();
    setFixedSize(TwipsToPixels(kFormWidth), TwipsToPixels(kFormHeight));
}

// Defined here because unique_ptr needs the complete clsVarCtrl to delete it, and the header only
// declares that class.
frmAlarmEdit::~frmAlarmEdit() = default;

// Reading the shown text back gives a range end the same rounding as the text in the box, so
// typing the end exactly as it is displayed compares equal to it.
double frmAlarmEdit::Shown(int32_t nValue) const {
    double v = 0.0;
    if (ReadNumber(BioVar->ShowText(nValue, false, false), &v)) return v;
    // Outside the descriptor's range the text is no number: take the converted value itself.
    return static_cast<double>(BioVar->ShowValue(nValue));
}

void frmAlarmEdit::Form_Load() {
    setWindowTitle(LangStr(432) + LangStr(68) + QStringLiteral(" : ") + BioVar->ShowCaption(false));
    const QString sUnit = u'(' + BioVar->sUnit + u')';
    lbls[0]->setText(LangStr(433));
    lbls[1]->setText(LangStr(434) + sUnit);
    lbls[2]->setText(LangStr(435) + sUnit);
    lbls[3]->setText(LangStr(436) + QStringLiteral("(s)"));
    lbls[4]->setText(LangStr(437));
    cmdOK->setText(LangStr(1));
    cmdCancel->setText(LangStr(2));

    // The order matters: index 0 means on and index 1 means off, both when the state is shown
    // below and when cmdOK_Click reads it.
    cboAlarm->addItem(LangStr(438));
    cboAlarm->addItem(LangStr(439));
    cboAlarm->setCurrentIndex(Alarm.Enabled() ? 0 : 1);
    txtLower->setText(BioVar->ShowText(Alarm.nLower, false, false));
    txtUpper->setText(BioVar->ShowText(Alarm.nUpper, false, false));
    // A range whose ends are equal leaves nothing to choose. With nMin and nMax both 5 the box is
    // disabled, and cmdOK_Click then leaves nKeep alone.
    txtKeep->setEnabled(Alarm.Keep.nMin < Alarm.Keep.nMax);
    txtKeep->setText(QString::number(Alarm.nKeep));
    cboLevel->setEnabled(Alarm.Level.nMin < Alarm.Level.nMax);
    // The item data, not the index, is the level that OK stores: the first entry has index 0 but
    // level 1.
    cboLevel->addItem(LangStr(440), 1);
    cboLevel->addItem(LangStr(441), 2);
    cboLevel->addItem(LangStr(442), 3);
    // The level is limited to the values the items carry, so a stored 5 is looked up as 3. This
    // affects the display only until OK is pressed.
    cboLevel->setCurrentIndex(
        mdlFunLib::FindComboItem(mdlFunLib::LimitVar<int32_t>(Alarm.nLevel, 1, 3), cboLevel, true));
    bOK = false;

    // Both limits are checked in the units on screen, against the setting's ranges shown the same way.
    LowerCtrl->InitNumber(LangStr(434), BioVar->sFormat, BioVar->sUnit, Shown(Alarm.Lower.nMin),
                          Shown(Alarm.Lower.nMax), BioVar->nNull, false);
    UpperCtrl->InitNumber(LangStr(435), BioVar->sFormat, BioVar->sUnit, Shown(Alarm.Upper.nMin),
                          Shown(Alarm.Upper.nMax), BioVar->nNull, false);
    // The keep time is in whole seconds and needs no unit conversion, so its range goes in
    // directly. The -1 takes the place nNull has for the limits.
    KeepCtrl->InitNumber(LangStr(436), QString(), QStringLiteral("s"), Alarm.Keep.nMin, Alarm.Keep.nMax, -1,
                         false);
    // The guard gets plain pointers while the dialog keeps ownership, so these controls must not
    // be replaced while the guard watches.
    m_guard->Watch(txtLower, LowerCtrl.get());
    m_guard->Watch(txtUpper, UpperCtrl.get());
    m_guard->Watch(txtKeep, KeepCtrl.get());
    // Going to Cancel must not run a box's check, or a wrong entry would stand in the way of
    // giving up.
    m_guard->Exclude(cmdCancel);
    mdlFunLib::SetFormFont(this);
}

void frmAlarmEdit::ShowTips(const QString& sText) {
    lblTips->setText(sText);
}

void frmAlarmEdit::ClearTips() {
    lblTips->clear();
}

// Runs for all seven widgets, but only the three text boxes have a control. For the others the
// null test stops before sTips is read, and QDialog handles the event. A true from InputBoxEvent
// ends the event here.
bool frmAlarmEdit::eventFilter(QObject* watched, QEvent* event) {
    const auto tipsOf = [&]() -> const clsVarCtrl* {
        if (watched == txtLower) return LowerCtrl.get();
        if (watched == txtUpper) return UpperCtrl.get();
        if (watched == txtKeep) return KeepCtrl.get();
        return nullptr;
    };
    if (const clsVarCtrl* v = tipsOf(); v != nullptr && InputBoxEvent(this, event, lblTips, v->sTips))
        return true;
    return QDialog::eventFilter(watched, event);
}

void frmAlarmEdit::cmdOK_Click() {
    // OK pressed with Enter does not leave the box: its check runs here.
    if (!m_guard->CheckAll()) return;
    double fLower = 0.0;
    double fUpper = 0.0;
    // The range checks look at one box at a time, so the two limits are compared here. Equal
    // limits differ by 0 and are refused, while 37.5 and 37.6 pass. Nothing has been written to
    // the alarm yet, so a refusal leaves it unchanged.
    if (!ReadNumber(txtLower->text(), &fLower) || !ReadNumber(txtUpper->text(), &fUpper) ||
        fUpper - fLower < 0.001) {
        mdlFunLib::MyMsgBox(LangStr(443), kCritical, QString());
        return;
    }
    Alarm.SetEnabled(cboAlarm->currentIndex() == 0);
    (void)LowerCtrl->SetVar(txtLower->text());
    // CheckAll has already accepted the text, so the result of SetVar is dropped. The value is in
    // screen units and goes back to the raw units nLower is kept in.
    Alarm.nLower = BioVar->GetOriginalValue(LowerCtrl->Value().toDouble());
    (void)UpperCtrl->SetVar(txtUpper->text());
    Alarm.nUpper = BioVar->GetOriginalValue(UpperCtrl->Value().toDouble());
    if (txtKeep->isEnabled()) {
        (void)KeepCtrl->SetVar(txtKeep->text());
        Alarm.nKeep = vb::CLng(KeepCtrl->Value().toDouble());
    }
    // Without this test a level outside 1 to 3 would be overwritten by the limited one on display,
    // although the user could not change it.
    if (cboLevel->isEnabled()) Alarm.nLevel = cboLevel->currentData().toInt();
    // Set before accept(), so that anything reacting to the close already sees the result.
    bOK = true;
    accept();
}
