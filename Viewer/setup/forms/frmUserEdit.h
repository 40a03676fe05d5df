#pragma once
// The user editor: name, password, profession, class and the signature picture of one account.
// It writes nothing, neither to the user table nor to the signature files: a chosen picture is made
// at once (so a refusal comes while the dialog is open) and kept aside with a Delete, and the caller
// carries the change out after OK once the name rules passed (cltUser::SaveSignature). Cancel leaves
// every signature file as it was.
//
// The password box is masked and starts empty, since what is stored is a hash: left empty it keeps
// the stored password, "No password" clears it.
#include <QDialog>
#include <QSize>
#include <functional>
#include <memory>

#include "Viewer/setup/SignaturePicture.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class ValidateOnLeave;
class clsUser;
class clsVarCtrl;

class frmUserEdit final : public QDialog {
    Q_OBJECT

public:
    // What the editor reaches beyond itself, injected: the open dialog for the picture ("jpg"
    // first), modal over owner, starting at sFile; true with the choice in sFile (tests answer
    // themselves; an empty one chooses nothing).
    struct Ports {
        std::function<bool(QString& sFile, QWidget* owner)> chooseFile;
    };
    // The real open dialog.
    [[nodiscard]] static Ports RealPorts();

    explicit frmUserEdit(QWidget* parent = nullptr, Ports ports = RealPorts());
    ~frmUserEdit() override;

    // Prepare, then the modal loop.
    void Form_ShowEx(clsUser& NewUser);
    // Shows the account in the fields, fills the lists, shows its signature and centres the form.
    void Prepare(clsUser& NewUser);

    // Converts a picture file into a signature bitmap of SignatureSize(); null when refused.
    [[nodiscard]] static QImage Signature_Trans(const QString& sSource);
    // Shows the picture of that file in the preview (at its own size, top left), or clears it.
    void ShowSignature(const QString& sPath);
    // The drawing area of the signature boxes: the size of every stored signature.
    [[nodiscard]] static QSize SignatureSize();

    // True only after OK.
    bool bOK = false;
    // The signature change asked for while the dialog was open, for the caller to carry out after OK.
    signature::Edit signatureEdit;

    QFrame* fraDevice;
    QLabel* lbls[5];
    QLineEdit* txtUserName;
    QLineEdit* txtPassword;
    QCheckBox* chkNoPassword;
    QComboBox* cboProfession;
    QComboBox* cboClass;
    QLineEdit* txtSignatureFile;
    QPushButton* cmdBrowseFile;
    QLabel* picSignature;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    void cmdBrowseFile_Click();
    void cmdOK_Click();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void DeleteSignature();

    Ports m_ports;
    clsUser* m_user = nullptr;
    std::unique_ptr<clsVarCtrl> m_name;
    std::unique_ptr<clsVarCtrl> m_password;
    ValidateOnLeave* m_guard;
};
