/*
 * Asks for one value in a modal dialog and returns to the caller only once the dialog has closed.
 * The three Input methods take the same path: NewField records the settings and makes a fresh
 * field object, the method sets that object up for text, number or date and gives it the default,
 * and ShowInput fills the widgets and runs the dialog. A typed text reaches vInput only through
 * cmdOK_Click, after the checks have passed. The field object lives for a single call, while the
 * dialog and its widgets can be used again.
 */
#include "Viewer/framework/forms/frmInputBox.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "Viewer/framework/forms/ValidateOnLeave.h"
#include "Viewer/framework/forms/clsVarCtrl.h"
#include "Viewer/framework/mdlApp.h"
#include "common/forms/FormHelpers.h"
#include "common/funlib/Values.h"
#include "common/mdlDefine.h"

namespace {

using mdlFunLib::TwipsRect;
using mdlFunLib::TwipsToPixels;

// Outer size in twips, used to centre the window. The inside is kFrameWidth narrower: 5880 - 90 =
// 5790, which leaves 135 to the right of the buttons, as they end at 4200 + 1455 = 5655.
constexpr int kFormWidth = 5880;
constexpr int kFormHeight = 1320;
constexpr int kFrameWidth = 90;

}  // namespace

frmInputBox::frmInputBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      lblPrompt(new QLabel(this)),
      txtInput(new QLineEdit(this)),
      cmdOK(new QPushButton(this)),
      cmdCancel(new QPushButton(this)),
      lblTips(new QLabel(this)),
      m_guard(new ValidateOnLeave(this)) {
    setObjectName(QStringLiteral("frmInputBox"));
    lblPrompt->setObjectName(QStringLiteral("lblPrompt"));
    txtInput->setObjectName(QStringLiteral("txtInput"));
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    lblTips->setObjectName(QStringLiteral("lblTips"));
    setModal(true);
    lblPrompt->setGeometry(TwipsRect(240, 240, 3615, 495));
    lblPrompt->setWordWrap(true);
    // From the top, as a label is drawn: a prompt longer than the label keeps its first lines.
    lblPrompt->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Plain text keeps Qt from reading a prompt that happens to contain tags as rich text.
    lblPrompt->setTextFormat(Qt::PlainText);
    txtInput->setGeometry(TwipsRect(240, 720, 3735, 285));
    cmdOK->setGeometry(TwipsRect(4200, 240, 1455, 375));
    cmdCancel->setGeometry(TwipsRect(4200, 720, 1455, 375));
    lblTips->hide();
    cmdOK->setDefault(true);
    setTabOrder(txtInput, cmdOK);
    setTabOrder(cmdOK, cmdCancel);
    // The entry is checked when the focus leaves it, except for Cancel.
    m_guard->Watch(txtInput, [this] { return txtInput_Validate(); });
    m_guard->Exclude(cmdCancel);
    connect(cmdOK, &QPushButton::clicked, this, &frmInputBox::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    cmdOK->setText(LangStr(1));
    cmdCancel->setText(LangStr(2));
    mdlFunLib::SetFormFont(this);
    // The inner height is the entry's top, its height and a margin of 240 below it: 1245 twips.
    setFixedSize(TwipsToPixels(kFormWidth - kFrameWidth), TwipsToPixels(720 + 285 + 240));
}

// Defined here, where clsVarCtrl is a complete type: the unique_ptr member cannot delete the type
// that the header only forward-declares.
frmInputBox::~frmInputBox() = default;

void frmInputBox::NewField(const QString& sNewPrompt, const QString& sNewCaption, const QVariant& vDefault,
                           bool bNewWritable, bool bNewSQLCheck, bool bNewPassword) {
    m_sPrompt = sNewPrompt;
    m_sFieldName = sNewCaption;
    m_vDefault = vDefault;
    m_bWritable = bNewWritable;
    m_bSQLCheck = bNewSQLCheck;
    m_bPassword = bNewPassword;
    // Replaces any earlier field, so no limits carry over from another call. The new one still has
    // to be initialised for its type before ShowInput reads it.
    VarCtrl = std::make_unique<clsVarCtrl>();
}

void frmInputBox::InputString(const QString& sNewPrompt, const QString& sNewFormCaption,
                              const QString& sNewCaption, const QString& sDefault, int nMaxLen,
                              bool bNewWritable, bool bNewSQLCheck, bool bNewPassword) {
    NewField(sNewPrompt, sNewCaption, sDefault, bNewWritable, bNewSQLCheck, bNewPassword);
    // A password limit is raised to at least kMaxPasswordLen: 6 becomes 10, while 20 stays 20.
    // Other texts keep nMaxLen as given.
    VarCtrl->InitString(sNewCaption, bNewPassword ? mdlFunLib::MaxVar(nMaxLen, kMaxPasswordLen) : nMaxLen,
                        true);
    VarCtrl->SetValue(sDefault);
    ShowInput(sNewFormCaption);
}

void frmInputBox::InputNumber(const QString& sNewPrompt, const QString& sNewFormCaption,
                              const QString& sNewCaption, double nDefault, double nMin, double nMax,
                              double nNull, bool bNewWritable) {
    NewField(sNewPrompt, sNewCaption, nDefault, bNewWritable, false, false);
    VarCtrl->InitNumber(sNewCaption, QString(), QString(), nMin, nMax, nNull, true);
    VarCtrl->SetValue(nDefault);
    ShowInput(sNewFormCaption);
}

void frmInputBox::InputDate(const QString& sNewPrompt, const QString& sNewFormCaption,
                            const QString& sNewCaption, const QString& sFormat, vb::Date tDefault,
                            vb::Date tMin, vb::Date tMax, bool bNewWritable) {
    NewField(sNewPrompt, sNewCaption, tDefault, bNewWritable, false, false);
    VarCtrl->InitDate(sNewCaption, sFormat, tMin, tMax, true);
    VarCtrl->SetValue(tDefault);
    ShowInput(sNewFormCaption);
}

// Expects VarCtrl to be initialised and holding the default. Every widget state that depends on
// the call is set anew, since the previous call may have been of another kind.
void frmInputBox::ShowInput(const QString& sFormCaption) {
    if (m_bPassword) {
        txtInput->setEchoMode(QLineEdit::Password);
        txtInput->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    } else {
        // Undoes the hidden display that an earlier password prompt on this dialog would have
        // left.
        txtInput->setEchoMode(QLineEdit::Normal);
        txtInput->setStyleSheet(QString());
    }
    // A value that may not be changed is only shown: with the entry and OK disabled, the dialog
    // can just be dismissed, so bOK stays false.
    txtInput->setEnabled(m_bWritable);
    cmdOK->setEnabled(m_bWritable);
    lblPrompt->setText(m_sPrompt);
    txtInput->setText(VarCtrl->ShowText());
    // The result is the default until OK replaces it, so the ways of cancelling need no code of
    // their own.
    vInput = m_vDefault;
    txtInput->selectAll();
    bOK = false;
    lblTips->setText(VarCtrl->sTips);
    setWindowTitle(sFormCaption);
    move(TwipsToPixels((mdlFunLib::ScreenWidthTwips() - kFormWidth) / 2),
         TwipsToPixels((mdlFunLib::ScreenHeightTwips() - kFormHeight) / 2));
    (m_bWritable ? static_cast<QWidget*>(txtInput) : static_cast<QWidget*>(cmdCancel))->setFocus();
    // Blocks here until the dialog is accepted or rejected; cmdOK_Click runs inside this call and
    // still needs the field.
    exec();
    VarCtrl.reset();
}

bool frmInputBox::txtInput_Validate() {
    // Between calls there is no field to check against, and a focus change then must not be held
    // up.
    if (!VarCtrl) return true;
    return CheckBoxText(txtInput, *VarCtrl, true,
                        m_bSQLCheck
                            ? BoxTextCheck([](const QString& s) { return mdlApp::CheckDisabledChar(s); })
                            : BoxTextCheck());
}

void frmInputBox::cmdOK_Click() {
    // Enter presses OK without leaving the entry, so the check runs here as well.
    if (!VarCtrl || !m_guard->CheckAll()) return;
    // A text the field refuses leaves the dialog open with vInput and bOK unchanged. Otherwise the
    // result is read back from the field, not from the entry, so it has the field's type.
    if (!VarCtrl->SetVar(txtInput->text())) return;
    vInput = VarCtrl->Value();
    bOK = true;
    accept();
}

void frmInputBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        mdlFunLib::ShowFormHelp();
        return;
    }
    QDialog::keyPressEvent(event);
}
