#pragma once
// The login dialog: a user picked from the user table's names (and "Service"), a password of at
// most 10 characters. Shown by the start-up when login is on (with Cancel) and by the main window's
// Login command (without). bOK is true only after a successful login.
#include <QDialog>
#include <memory>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class ValidateOnLeave;
class clsVarCtrl;

class frmLogin final : public QDialog {
    Q_OBJECT

public:
    explicit frmLogin(QWidget* parent = nullptr);
    ~frmLogin() override;

    // Prepares the dialog (Prepare) and shows it modally.
    void Form_ShowEx(bool bShowCancel);
    // Fills the names, preselects the last user, empties the password, places the buttons and
    // centres the form; the modal part of Form_ShowEx without the loop.
    void Prepare(bool bShowCancel);

    bool bOK = false;

    QFrame* fraUserInfo;
    QLabel* lblUserName;
    QComboBox* cboUserName;
    QLabel* lblPassword;
    QLineEdit* txtPassword;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

public slots:
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void cmdOK_Click();

    std::unique_ptr<clsVarCtrl> m_password;
    ValidateOnLeave* m_guard;
};
