#pragma once
// The small modal dialog that asks for the text of a note on a bed's CTG chart. It offers the texts
// entered before (the remembered list "Event"), returns the text and whether OK was pressed; adding
// or changing the note, saving and locking are the caller's work.
#include <QDialog>
#include <QString>
#include <QVariant>
#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class ValidateOnLeave;
class clsAutoRemember;
class clsVarCtrl;

class frmEventEdit final : public QDialog {
    Q_OBJECT

public:
    explicit frmEventEdit(QWidget* parent = nullptr);
    ~frmEventEdit() override;

    // The one dialog of the run (made at first use).
    [[nodiscard]] static frmEventEdit& Form();

    // Shows the dialog modally and returns when it has closed: the text of at most nMaxLen
    // characters (empty allowed) starting with sDefault; bNewWritable False only shows it.
    void InputString(const QString& sNewPrompt, const QString& sNewFormCaption, const QString& sNewCaption,
                     const QString& sDefault, int nMaxLen, bool bNewWritable);

    // After OK the checked text; otherwise the default of the call.
    QVariant vInput;
    bool bOK = false;

    QLabel* lblPrompt;
    QLabel* lblTips;
    QComboBox* cboInput;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool cboInput_Validate();
    void cmdOK_Click();

    std::unique_ptr<clsVarCtrl> VarCtrl;
    std::unique_ptr<clsAutoRemember> Remember;
    ValidateOnLeave* m_guard;
    QString m_sPrompt;
    QString m_sFieldName;
    QString m_sDefault;
    bool m_bWritable = true;
};
