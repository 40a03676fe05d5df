/*
 * Asks for one line of text, with earlier texts offered in an editable combo box. One shared
 * dialog serves its callers through Form(), so the constructor sets only what never varies, and
 * InputString loads the prompt, text, length limit and list for each call. The VarCtrl and
 * Remember objects live only while InputString runs; the results stay in vInput and bOK until the
 * next call.
 */
#include "Viewer/bed/forms/frmEventEdit.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "Viewer/framework/forms/ValidateOnLeave.h"
#include "Viewer/framework/forms/clsAutoRemember.h"
#include "Viewer/framework/forms/clsVarCtrl.h"
#include "common/forms/FormHelpers.h"
#include "common/mdlDefine.h"

namespace {

using mdlFunLib::TwipsToPixels;

// In twips. InputString centres the dialog by these two, while the constructor takes 90 off the
// width, which leaves 5760 for the client area.
constexpr int kFormWidth = 5850;
constexpr int kFormHeight = 1875;

QRect Twips(int left, int top, int width, int height) {
    return {TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height)};
}

}  // namespace

frmEventEdit::frmEventEdit(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      lblPrompt(new QLabel(this)),
      lblTips(new QLabel(this)),
      cboInput(new QComboBox(this)),
      cmdOK(new QPushButton(this)),
      cmdCancel(new QPushButton(this)),
      m_guard(new ValidateOnLeave(this)) {
    setObjectName(QStringLiteral("frmEventEdit"));
    lblPrompt->setObjectName(QStringLiteral("lblPrompt"));
    lblTips->setObjectName(QStringLiteral("lblTips"));
    cboInput->setObjectName(QStringLiteral("cboInput"));
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    setModal(true);
    lblPrompt->setGeometry(Twips(240, 240, 3615, 495));
    lblPrompt->setWordWrap(true);
    lblPrompt->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // QLabel otherwise guesses the format, and a prompt holding something like "<b>" would be
    // shown as markup instead of as written.
    lblPrompt->setTextFormat(Qt::PlainText);
    lblTips->setGeometry(Twips(240, 720, 3735, 495));
    lblTips->setFrameShape(QFrame::Box);
    lblTips->setTextFormat(Qt::PlainText);
    cboInput->setGeometry(Twips(240, 1320, 3735, 315));
    cboInput->setEditable(true);
    // Enter in the box presses OK; the typed text never becomes a list entry by itself.
    cboInput->setInsertPolicy(QComboBox::NoInsert);
    cmdOK->setGeometry(Twips(4200, 120, 1455, 375));
    cmdCancel->setGeometry(Twips(4200, 600, 1455, 375));
    cmdOK->setDefault(true);
    setTabOrder(cboInput, cmdOK);
    setTabOrder(cmdOK, cmdCancel);
    m_guard->Watch(cboInput, [this] { return cboInput_Validate(); });
    m_guard->Exclude(cmdCancel);
    connect(cmdOK, &QPushButton::clicked, this, &frmEventEdit::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    cmdOK->setText(LangStr(1));
    cmdCancel->setText(LangStr(2));
    mdlFunLib::SetFormFont(this);
    // The client area: the form less its frame and title bar.
    setFixedSize(TwipsToPixels(kFormWidth - 90), TwipsToPixels(1320 + 315 + 240));
}

frmEventEdit::~frmEventEdit() = default;

// Never deleted, so no widget is destroyed after the application object has gone. The first call
// must come after the QApplication is made.
frmEventEdit& frmEventEdit::Form() {
    static frmEventEdit* form = new frmEventEdit();  // lives for the whole run
    return *form;
}

void frmEventEdit::InputString(const QString& sNewPrompt, const QString& sNewFormCaption,
                               const QString& sNewCaption, const QString& sDefault, int nMaxLen,
                               bool bNewWritable) {
    m_sPrompt = sNewPrompt;
    m_sFieldName = sNewCaption;
    m_sDefault = sDefault;
    // Made anew because the field name and length limit differ from call to call.
    VarCtrl = std::make_unique<clsVarCtrl>();
    VarCtrl->InitString(sNewCaption, nMaxLen, true);
    VarCtrl->SetValue(sDefault);
    Remember = std::make_unique<clsAutoRemember>();
    Remember->Init(QStringLiteral("Event"));
    // The dialog is reused, so the entries of the previous call go first.
    cboInput->clear();
    Remember->LoadList(cboInput);
    m_bWritable = bNewWritable;
    // When writing is off, the box and OK are both disabled. Only closing without a result
    // remains, bOK stays false, and the focus goes to Cancel below because a disabled box cannot
    // take it.
    cboInput->setEnabled(bNewWritable);
    cmdOK->setEnabled(bNewWritable);
    lblPrompt->setText(sNewPrompt);
    // Must follow LoadList: the first item added to an empty combo box becomes current and puts
    // its own text in the edit line, replacing the default.
    cboInput->setEditText(VarCtrl->ShowText());
    if (cboInput->lineEdit()) cboInput->lineEdit()->selectAll();
    // Preset so that closing without OK hands back the caller's own text.
    vInput = sDefault;
    bOK = false;
    lblTips->setText(VarCtrl->sTips);
    setWindowTitle(sNewFormCaption);
    move(TwipsToPixels((mdlFunLib::ScreenWidthTwips() - kFormWidth) / 2),
         TwipsToPixels((mdlFunLib::ScreenHeightTwips() - kFormHeight) / 2));
    (bNewWritable ? static_cast<QWidget*>(cboInput) : static_cast<QWidget*>(cmdCancel))->setFocus();
    exec();
    // Released once the dialog has closed. A check that still arrives later finds no field and
    // passes.
    VarCtrl.reset();
    Remember.reset();
}

bool frmEventEdit::cboInput_Validate() {
    if (!VarCtrl) return true;
    return CheckBoxText(cboInput, *VarCtrl, true);
}

void frmEventEdit::cmdOK_Click() {
    // Enter presses OK without leaving the box: the text is trimmed and checked here as well, so
    // an over-long or untrimmed text is neither returned nor remembered.
    if (!VarCtrl || !m_guard->CheckAll()) return;
    if (!VarCtrl->SetVar(cboInput->currentText())) return;
    vInput = VarCtrl->Value();
    // Remembers the same text that is returned, not the raw text of the box. Remember needs no
    // null test: it exists whenever VarCtrl does while the dialog is open.
    Remember->AutoRemember(cboInput, vInput.toString());
    bOK = true;
    accept();
}

// Enter is left to QDialog, which presses the default button OK; in the read-only case that button
// is disabled.
void frmEventEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        mdlFunLib::ShowFormHelp();
        return;
    }
    QDialog::keyPressEvent(event);
}
