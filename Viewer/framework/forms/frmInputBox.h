#pragma once
// The program's modal dialog for one value: a text (optionally hidden, as for a password, and
// optionally tested for the characters names may not hold), a number or a date. The value is held
// and checked by a validated field, so the same rules, hints and messages apply as in every dialog.
// The caller reads bOK and vInput after the call returns.
#include <QDialog>
#include <QString>
#include <QVariant>
#include <memory>

#include "common/vb/Date.h"

class QLabel;
class QLineEdit;
class QPushButton;
class ValidateOnLeave;
class clsVarCtrl;

class frmInputBox final : public QDialog {
    Q_OBJECT

public:
    // The user editor accepts passwords of up to this many characters; a password prompt never
    // allows fewer, or a stored password could not be typed in.
    static constexpr int kMaxPasswordLen = 10;

    explicit frmInputBox(QWidget* parent = nullptr);
    ~frmInputBox() override;

    // A text of at most nMaxLen characters (empty allowed), starting with sDefault. bNewSQLCheck
    // refuses the characters of conDisabledChar; bNewPassword shows "*" for every character.
    void InputString(const QString& sNewPrompt, const QString& sNewFormCaption, const QString& sNewCaption,
                     const QString& sDefault, int nMaxLen, bool bNewWritable, bool bNewSQLCheck,
                     bool bNewPassword);
    // A number in nMin..nMax without display format; an empty entry gives nNull.
    void InputNumber(const QString& sNewPrompt, const QString& sNewFormCaption, const QString& sNewCaption,
                     double nDefault, double nMin, double nMax, double nNull, bool bNewWritable);
    // A date in tMin..tMax shown in sFormat; an empty entry gives the null date.
    void InputDate(const QString& sNewPrompt, const QString& sNewFormCaption, const QString& sNewCaption,
                   const QString& sFormat, vb::Date tDefault, vb::Date tMin, vb::Date tMax,
                   bool bNewWritable);

    // After OK the field's value (the trimmed text, a double, or a date as a double day count);
    // after Cancel, Esc or the close box the default of the call.
    QVariant vInput;
    bool bOK = false;

    QLabel* lblPrompt;
    QLineEdit* txtInput;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
    QLabel* lblTips;  // stays hidden

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void NewField(const QString& sNewPrompt, const QString& sNewCaption, const QVariant& vDefault,
                  bool bNewWritable, bool bNewSQLCheck, bool bNewPassword);
    void ShowInput(const QString& sFormCaption);
    bool txtInput_Validate();
    void cmdOK_Click();

    std::unique_ptr<clsVarCtrl> VarCtrl;
    ValidateOnLeave* m_guard;
    QString m_sPrompt;
    QString m_sFieldName;
    QVariant m_vDefault;
    bool m_bWritable = true;
    bool m_bSQLCheck = false;
    bool m_bPassword = false;
};
