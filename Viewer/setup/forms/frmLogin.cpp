/*
 * Asks for a user and a password, checks them against the global gUserList and leaves the outcome
 * in bOK. Form_ShowEx first calls Prepare, which resets the form, and then runs the modal loop;
 * the caller reads bOK afterwards. cmdOK_Click closes the dialog only on a successful login.
 * Cancel, Esc and a close request all arrive in reject, which refuses them while Cancel is hidden.
 * Prepare clears the earlier outcome, so one object can be shown repeatedly, with or without
 * Cancel.
 */
#include "Viewer/setup/forms/frmLogin.h"

#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "Viewer/framework/forms/ValidateOnLeave.h"
#include "Viewer/framework/forms/clsVarCtrl.h"
#include "Viewer/setup/cltUser.h"
#include "common/forms/FormHelpers.h"
#include "common/mdlDefine.h"
#include "common/mdlFunLib.h"

namespace {

using mdlFunLib::TwipsRect;
using mdlFunLib::TwipsToPixels;

constexpr int kFormWidth = 4545;
constexpr int kFormHeight = 2745;
constexpr int kMaxPassword = 10;

// The combo box as the name list fills it.
class ComboNames final : public db::ComboSink {
public:
    // Lets GetNameList fill the combo box without knowing the widget. The pointer is borrowed, and
    // Prepare keeps the adapter only for the length of its own call.
    explicit ComboNames(QComboBox* cbo) : m_cbo(cbo) {}
    // findText by default compares whole texts with case, so names that differ only in case count
    // as different.
    [[nodiscard]] bool Contains(const QString& sText) const override { return m_cbo->findText(sText) >= 0; }
    void AddItem(const QString& sText, int32_t nData) override { m_cbo->addItem(sText, nData); }

private:
    QComboBox* m_cbo;
};

}  // namespace

// The flags ask for a title but no close button, in line with reject, which may refuse to close.
frmLogin::frmLogin(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      fraUserInfo(new QFrame(this)),
      lblUserName(new QLabel(this)),
      cboUserName(new QComboBox(this)),
      lblPassword(new QLabel(this)),
      txtPassword(new QLineEdit(this)),
      cmdOK(new QPushButton(this)),
      cmdCancel(new QPushButton(this)),
      m_password(std::make_unique<clsVarCtrl>()),
      m_guard(new ValidateOnLeave(this)) {
    setObjectName(QStringLiteral("frmLogin"));
    cboUserName->setObjectName(QStringLiteral("cboUserName"));
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    setModal(true);
    fraUserInfo->setFrameShape(QFrame::StyledPanel);
    fraUserInfo->setGeometry(TwipsRect(120, 120, 4305, 1515));
    lblUserName->setGeometry(TwipsRect(360, 420, 1200, 255));
    cboUserName->setGeometry(TwipsRect(1680, 360, 2520, 315));
    lblPassword->setGeometry(TwipsRect(360, 1020, 1200, 255));
    txtPassword->setGeometry(TwipsRect(1680, 960, 2520, 315));
    cmdOK->setGeometry(TwipsRect(720, 1920, 1335, 420));
    cmdCancel->setGeometry(TwipsRect(2490, 1920, 1335, 420));
    cboUserName->setEditable(false);
    txtPassword->setEchoMode(QLineEdit::Password);
    cmdOK->setDefault(true);
    setTabOrder(cboUserName, txtPassword);
    setTabOrder(txtPassword, cmdOK);
    setTabOrder(cmdOK, cmdCancel);

    setWindowTitle(LangStr(70));
    lblUserName->setText(LangStr(350));
    lblPassword->setText(LangStr(351));
    cmdOK->setText(LangStr(1));
    cmdCancel->setText(LangStr(2));
    m_password->InitString(LangStr(351), kMaxPassword, true);
    m_guard->Watch(txtPassword, m_password.get());
    // Going to Cancel must not set off the password check, or an entry that fails it would hold
    // the user in the dialog.
    m_guard->Exclude(cmdCancel);
    connect(cmdOK, &QPushButton::clicked, this, &frmLogin::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    mdlFunLib::SetFormFont(this);
    setFixedSize(TwipsToPixels(kFormWidth), TwipsToPixels(kFormHeight));
}

// Defined here, where clsVarCtrl is complete: the unique_ptr cannot delete the type the header
// only declares.
frmLogin::~frmLogin() = default;

void frmLogin::Prepare(bool bShowCancel) {
    bOK = false;
    cboUserName->clear();
    if (gUserList) {
        ComboNames names(cboUserName);
        (void)gUserList->GetNameList(names, 0, true);
        // An empty or no longer listed last user falls back to the first entry. With the names A,
        // B, C a last user B selects index 1, while an unknown one gives -1 and so index 0.
        const QString last = gUserList->LastUserName();
        const int at =
            last.isEmpty() ? -1 : cboUserName->findText(last, Qt::MatchExactly | Qt::MatchCaseSensitive);
        cboUserName->setCurrentIndex(at >= 0 ? at : 0);
    }
    txtPassword->clear();
    if (!bShowCancel) {
        cmdOK->move((width() - cmdOK->width()) / 2, cmdOK->y());
        cmdCancel->hide();
    } else {
        // An earlier call without Cancel may have centred OK, so its place beside Cancel is set
        // again.
        cmdOK->setGeometry(TwipsRect(720, 1920, 1335, 420));
        cmdCancel->show();
    }
    // Computed in twips and converted last: a screen 14545 wide gives (14545 - 4545) / 2 = 5000.
    move(TwipsToPixels((mdlFunLib::ScreenWidthTwips() - kFormWidth) / 2),
         TwipsToPixels((mdlFunLib::ScreenHeightTwips() - kFormHeight) / 2));
    txtPassword->setFocus();
}

// The result of exec is not passed on; bOK carries it.
void frmLogin::Form_ShowEx(bool bShowCancel) {
    Prepare(bShowCancel);
    exec();
}

void frmLogin::cmdOK_Click() {
    // Enter presses OK without leaving the password, so its check runs here as well.
    if (!m_guard->CheckAll()) return;
    // Without a user list the login counts as failed, and the dialog stays open.
    const int32_t result =
        gUserList ? gUserList->Login(cboUserName->currentText(), txtPassword->text()) : cltUser::kLoginFailed;
    if (result == cltUser::kWrongPassword) {
        mdlFunLib::MyMsgBox(LangStr(353), msgbox::kCritical);
        txtPassword->clear();
        txtPassword->setFocus();
        return;
    }
    // bOK is set before accept, so it is valid as soon as exec returns. Results other than these
    // two leave the dialog open with its entries.
    if (result == cltUser::kLoginOK) {
        bOK = true;
        accept();
    }
}

void frmLogin::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        mdlFunLib::ShowFormHelp();
        return;
    }
    // QDialog turns Esc into a call of reject and Enter into a press of the default button, so
    // other keys have to be passed on.
    QDialog::keyPressEvent(event);
}

// Virtual, so the Cancel button's connection to QDialog::reject ends up here too. isHidden asks
// whether Prepare hid the button itself, whereas isVisible would also be false whenever the dialog
// is off the screen.
void frmLogin::reject() {
    // Without Cancel (the main window's Login) neither Esc nor the window manager closes it; the
    // system's end request does, with nobody logged in.
    if (cmdCancel->isHidden() && !mdlFunLib::BoxesAfterStep::NobodyAnswers()) return;
    QDialog::reject();
}
