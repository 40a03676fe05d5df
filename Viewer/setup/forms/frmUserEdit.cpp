/*
 * Edits one user account in a modal dialog: name, password, profession, class and signature
 * picture. Prepare keeps a pointer to the caller's user object and fills the controls, and only
 * cmdOK_Click writes back to it, after the name and password have passed their checks. A new or
 * deleted signature is not stored here but noted in signatureEdit, for the caller to carry out.
 * The caller reads bOK to learn whether the input was confirmed, and its user object must live as
 * long as the dialog uses it.
 */
#include "Viewer/setup/forms/frmUserEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <utility>

#include "Viewer/database/PasswordHash.h"
#include "Viewer/database/forms/DbForms.h"
#include "Viewer/framework/AttrTable.h"
#include "Viewer/framework/forms/ValidateOnLeave.h"
#include "Viewer/framework/forms/clsVarCtrl.h"
#include "Viewer/framework/mdlApp.h"
#include "Viewer/setup/SignaturePicture.h"
#include "Viewer/setup/cltUser.h"
#include "common/forms/FileDialogs.h"
#include "common/forms/FormHelpers.h"
#include "common/mdlDefine.h"
#include "common/mdlFunLib.h"

namespace {

using mdlFunLib::TwipsRect;
using mdlFunLib::TwipsToPixels;

// Form and picture sizes are in twips and go through TwipsRect or TwipsToPixels, unlike kBorder.
constexpr int kFormWidth = 7680;
constexpr int kFormHeight = 3840;
constexpr int kPicWidth = 2310;
constexpr int kPicHeight = 810;
constexpr int kBorder = 1;  // the picture boxes' single border, in pixels
constexpr int kMaxName = 20;
constexpr int kMaxPassword = 10;

// Fills a list with the values lo..hi shown by their names and selects nValue, else the first.
template <typename Show>
void FillList(QComboBox* cbo, int lo, int hi, int32_t nValue, Show show) {
    // Each entry keeps its number as item data, so the value is read back with currentData and not
    // from the position. With lo = 1, value 3 stands at index 2. A value outside the range, such
    // as 0, is not found and the first entry, value 1, is selected.
    cbo->clear();
    for (int n = lo; n <= hi; ++n) cbo->addItem(show(n), n);
    const int at = cbo->findData(nValue);
    cbo->setCurrentIndex(at >= 0 ? at : 0);
}

}  // namespace

// The file dialog is reached through a port, so another function can take its place. The chosen
// path comes back in sFile, and the result tells whether one was chosen.
frmUserEdit::Ports frmUserEdit::RealPorts() {
    Ports p;
    p.chooseFile = [](QString& sFile, QWidget* owner) {
        return mdlFunLib::FileDialog(sFile, QStringLiteral("jpg"), false, owner, false);
    };
    return p;
}

frmUserEdit::frmUserEdit(QWidget* parent, Ports ports)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      fraDevice(new QFrame(this)),
      lbls{new QLabel(this), new QLabel(this), new QLabel(this), new QLabel(this), new QLabel(this)},
      txtUserName(new QLineEdit(this)),
      txtPassword(new QLineEdit(this)),
      chkNoPassword(new QCheckBox(this)),
      cboProfession(new QComboBox(this)),
      cboClass(new QComboBox(this)),
      txtSignatureFile(new QLineEdit(this)),
      cmdBrowseFile(new QPushButton(this)),
      picSignature(new QLabel(this)),
      cmdOK(new QPushButton(this)),
      cmdCancel(new QPushButton(this)),
      m_ports(std::move(ports)),
      m_name(std::make_unique<clsVarCtrl>()),
      m_password(std::make_unique<clsVarCtrl>()),
      m_guard(new ValidateOnLeave(this)) {
    setObjectName(QStringLiteral("frmUserEdit"));
    txtUserName->setObjectName(QStringLiteral("txtUserName"));
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    chkNoPassword->setObjectName(QStringLiteral("chkNoPassword"));
    cboProfession->setObjectName(QStringLiteral("cboProfession"));
    cboClass->setObjectName(QStringLiteral("cboClass"));
    txtSignatureFile->setObjectName(QStringLiteral("txtSignatureFile"));
    cmdBrowseFile->setObjectName(QStringLiteral("cmdBrowseFile"));
    picSignature->setObjectName(QStringLiteral("picSignature"));
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    setModal(true);

    fraDevice->setFrameShape(QFrame::StyledPanel);
    fraDevice->setGeometry(TwipsRect(120, 120, 7440, 3180));
    constexpr int kRows[5] = {300, 720, 1560, 1140, 1980};  // name, password, class, profession, signature
    // The labels follow the order of kRows, where class comes before profession although it stands
    // lower on the form, 1560 against 1140. The captions set further down use the same order.
    for (int i = 0; i < 5; ++i) lbls[i]->setGeometry(TwipsRect(360, kRows[i] + 30, 1500, 255));
    txtUserName->setGeometry(TwipsRect(1980, kRows[0], 2520, 315));
    txtPassword->setGeometry(TwipsRect(1980, kRows[1], 2520, 315));
    chkNoPassword->setGeometry(TwipsRect(4680, kRows[1], 2700, 315));
    cboClass->setGeometry(TwipsRect(1980, kRows[2], 2520, 315));
    cboProfession->setGeometry(TwipsRect(1980, kRows[3], 2520, 315));
    txtSignatureFile->setGeometry(TwipsRect(1980, kRows[4], 4860, 315));
    cmdBrowseFile->setGeometry(TwipsRect(6900, kRows[4], 420, 315));
    picSignature->setGeometry(TwipsRect(1980, 2400, kPicWidth, kPicHeight));
    cmdOK->setGeometry(TwipsRect(4500, 3390, 1335, 375));
    cmdCancel->setGeometry(TwipsRect(6000, 3390, 1335, 375));

    txtPassword->setEchoMode(QLineEdit::Password);
    cboProfession->setEditable(false);
    cboClass->setEditable(false);
    mdlFunLib::SetReadOnlyBox(txtSignatureFile);
    // The box is read-only and would ignore the Delete key. The filter lets eventFilter catch it
    // and remove the signature.
    txtSignatureFile->installEventFilter(this);
    picSignature->setFrameShape(QFrame::Box);
    picSignature->setLineWidth(kBorder);
    picSignature->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    picSignature->setAutoFillBackground(true);
    QPalette white = picSignature->palette();
    white.setColor(QPalette::Window, Qt::white);
    picSignature->setPalette(white);
    cmdOK->setDefault(true);
    setTabOrder(txtUserName, txtPassword);
    setTabOrder(txtPassword, chkNoPassword);
    setTabOrder(chkNoPassword, cboProfession);
    setTabOrder(cboProfession, cboClass);
    setTabOrder(cboClass, txtSignatureFile);
    setTabOrder(txtSignatureFile, cmdBrowseFile);
    setTabOrder(cmdBrowseFile, cmdOK);
    setTabOrder(cmdOK, cmdCancel);

    setWindowTitle(LangStr(611));
    lbls[0]->setText(LangStr(350));
    lbls[1]->setText(LangStr(351));
    lbls[2]->setText(LangStr(352));
    lbls[3]->setText(LangStr(607));
    lbls[4]->setText(LangStr(608));
    chkNoPassword->setText(LangStr(963));
    cmdBrowseFile->setText(QStringLiteral("..."));
    cmdOK->setText(LangStr(1));
    cmdCancel->setText(LangStr(2));

    m_name->InitString(LangStr(350), kMaxName, false);
    m_password->InitString(LangStr(351), kMaxPassword, true);
    const BoxTextCheck disabled = [](const QString& s) { return mdlApp::CheckDisabledChar(s); };
    m_guard->Watch(txtUserName, m_name.get(), disabled);
    m_guard->Watch(txtPassword, m_password.get(), disabled);
    // Cancel must work even while a box holds text that would be refused, so moving to this button
    // does not start the check.
    m_guard->Exclude(cmdCancel);

    // Ticking the box also clears a typed password, so that none is left behind in the disabled
    // field. The signal is sent for changes made by code too, so Prepare gets the matching state
    // of the password box without further calls.
    connect(chkNoPassword, &QCheckBox::toggled, this, [this](bool on) {
        if (on) txtPassword->clear();
        txtPassword->setEnabled(!on);
    });
    connect(cmdBrowseFile, &QPushButton::clicked, this, &frmUserEdit::cmdBrowseFile_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmUserEdit::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    mdlFunLib::SetFormFont(this);
    setFixedSize(TwipsToPixels(kFormWidth), TwipsToPixels(kFormHeight));
}

// Defined here because the unique_ptr members need the complete clsVarCtrl type to delete their
// objects, and this file includes its header.
frmUserEdit::~frmUserEdit() = default;

// The area inside the frame, with the border taken off on both sides. At 15 twips per pixel, 2310
// by 810 twips are 154 by 54 pixels, which leaves 152 by 52 for the picture.
QSize frmUserEdit::SignatureSize() {
    return {TwipsToPixels(kPicWidth) - 2 * kBorder, TwipsToPixels(kPicHeight) - 2 * kBorder};
}

// Resets bOK and signatureEdit first, so that a dialog used again does not carry over the result
// for the previous user. The name is put into its box before the signature is looked up, because
// the lookup reads it from there.
void frmUserEdit::Prepare(clsUser& NewUser) {
    m_user = &NewUser;
    bOK = false;
    signatureEdit = {};
    txtUserName->setText(NewUser.sUserName);
    // What is stored is a hash: the box starts empty and an empty box keeps it.
    txtPassword->clear();
    // Ticked for an account whose stored password is the empty one; a new account starts unticked.
    chkNoPassword->setChecked(!NewUser.sPassword.isEmpty() &&
                              db::CheckPassword(QString(), NewUser.sPassword));
    FillList(cboProfession, 1, 4, NewUser.nProfession,
             [](int n) { return gUserList ? gUserList->ShowProfession(n) : QString::number(n); });
    FillList(cboClass, 1, 2, NewUser.nClass,
             [](int n) { return gUserList ? gUserList->ShowClass(n) : QString::number(n); });
    const QString sFile = gUserList ? gUserList->CheckSignatureFile(txtUserName->text()) : QString();
    txtSignatureFile->setText(sFile);
    ShowSignature(sFile);
    dbforms::CentreOnScreen(this);
    txtUserName->setFocus();
}

// exec returns only when the dialog is closed, by OK or otherwise, so NewUser has its final values
// afterwards and bOK tells the two cases apart.
void frmUserEdit::Form_ShowEx(clsUser& NewUser) {
    Prepare(NewUser);
    exec();
}

QImage frmUserEdit::Signature_Trans(const QString& sSource) {
    return signature::Make(sSource, SignatureSize(), QStringLiteral("frmUserEdit.Signature_Trans"));
}

void frmUserEdit::ShowSignature(const QString& sPath) {
    // Cleared before any check, so an empty path, a missing file or an unreadable picture leaves
    // the box empty and not with the previous picture. An unreadable file is only logged, without
    // a message to the user.
    picSignature->clear();
    if (sPath.isEmpty() || !QFileInfo::exists(sPath)) return;
    QString why;
    const QImage image = signature::ReadBounded(sPath, &why);
    if (image.isNull()) {
        mdlFunLib::LogError(QStringLiteral("frmUserEdit.ShowSignature"), why, 0);
        return;
    }
    picSignature->setPixmap(QPixmap::fromImage(image));
}

void frmUserEdit::cmdBrowseFile_Click() {
    const QString app = attr::App();
    // The dialog starts from the file name remembered from the last time, which is kept in the
    // settings for all users and not per account.
    QString sFile =
        mdlFunLib::MyGetSetting(app, QStringLiteral("User"), QStringLiteral("sSignatureFileName"), "");
    if (m_ports.chooseFile && m_ports.chooseFile(sFile, this)) {
        // A nameless account has nowhere to keep a signature.
        const bool bNamed = gUserList && !gUserList->GetSignatureFile(txtUserName->text()).isEmpty();
        const QImage picture = bNamed ? Signature_Trans(sFile) : QImage();
        if (!picture.isNull()) {
            // Only notes the converted picture and its source, and a later choice replaces an
            // earlier one. If the conversion fails, the former edit and the picture shown stay as
            // they were.
            signatureEdit = {signature::Edit::kStore, picture, sFile};
            txtSignatureFile->setText(sFile);
            picSignature->setPixmap(QPixmap::fromImage(picture));
        } else {
            mdlFunLib::MyMsgBox(sFile + QStringLiteral("\r\n") + LangStr(609), msgbox::kCritical);
        }
    }
    mdlFunLib::MySaveSetting(app, QStringLiteral("User"), QStringLiteral("sSignatureFileName"), sFile);
}

void frmUserEdit::DeleteSignature() {
    // With no signature shown there is nothing to drop, and signatureEdit keeps its value.
    // Otherwise kDrop replaces a picture that was chosen but not yet stored.
    if (txtSignatureFile->text().isEmpty()) return;
    signatureEdit = {signature::Edit::kDrop, QImage(), QString()};
    txtSignatureFile->clear();
    ShowSignature(QString());
}

// Both checks come before the first assignment, so a refused name or password leaves the user
// object untouched and the dialog open.
void frmUserEdit::cmdOK_Click() {
    if (!m_guard->CheckBox(txtUserName)) return;
    if (!m_guard->CheckBox(txtPassword)) return;
    if (m_user) {
        m_user->sUserName = txtUserName->text();
        // Empty keeps the stored password; the check box stores none.
        if (chkNoPassword->isChecked())
            m_user->sPassword.clear();
        else if (!txtPassword->text().isEmpty())
            m_user->sPassword = txtPassword->text();
        // Reads the item data, which is the number from 1 upwards. currentIndex would be one too
        // low.
        m_user->nProfession = cboProfession->currentData().toInt();
        m_user->nClass = cboClass->currentData().toInt();
    }
    // Set before accept, which ends the dialog. Every other way out leaves the false from Prepare.
    bOK = true;
    accept();
}

void frmUserEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        mdlFunLib::ShowFormHelp();
        return;
    }
    // Must come before the base class, where Enter would press the default button OK. A key
    // handled by EnterToTab goes no further.
    if (mdlFunLib::EnterToTab(this, event->key())) return;
    QDialog::keyPressEvent(event);
}

bool frmUserEdit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtSignatureFile && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        DeleteSignature();
        // True marks the key as handled, so the line edit does not get it as well. All other
        // events go on to the base class.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
