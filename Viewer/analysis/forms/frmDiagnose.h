#pragma once
// The diagnosis dialog: the diagnosis of one exam with the doctor and the technologist and the day
// each signed. It edits five fields of the caller's exam record and nothing else; a signature day is
// stamped whenever a name is entered, and cleared with the name. With login on, the names are
// chosen from the user table; otherwise they are typed, with the names typed before offered.
#include <QDialog>
#include <QString>
#include <array>
#include <memory>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class FieldHints;
class ValidateOnLeave;
class clsAutoRemember;
class clsExamInfo;
class clsVarCtrl;

class frmDiagnose final : public QDialog {
    Q_OBJECT

public:
    explicit frmDiagnose(QWidget* parent = nullptr);  // the form's load
    ~frmDiagnose() override;

    // Shows the dialog over the record, modally unless bModal is false (tests drive a shown
    // dialog). After OK (bOK) the five fields of NewExamInfo hold the new values.
    void Form_ShowEx(clsExamInfo& NewExamInfo, const QString& sCaption, bool bNewWritable, bool bModal = true);

    bool bOK = false;

    QFrame* fraUserInfo;
    std::array<QLabel*, 5> lbls{};
    QPlainTextEdit* txtDiagnose;
    QComboBox* cboDiagnose;
    QComboBox* cboDoctor;
    QComboBox* cboTech;
    std::array<QLineEdit*, 2> txtSignatureTime{};
    QLabel* lblTips;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    // --- procedures the tests drive like the user's events ---
    // A name typed (bClick false, taken as it stands) or chosen from the list (trimmed): 0 the
    // doctor, 1 the technologist.
    void Name_Change(int nWho, bool bClick);
    void cboDiagnose_Click(int nIndex);
    void cmdOK_Click();
    // The check run when the focus leaves a box; false keeps it there.
    bool Validate(QWidget* box);

private:
    void Form_Load();
    [[nodiscard]] QComboBox* NameBox(int nWho) const { return nWho == 0 ? cboDoctor : cboTech; }
    // With login on: the users of a profession (0 all) as the only names, and the empty entry.
    void FillUserNames(QComboBox* cbo, int nProfession, const QString& sCurrent);
    void ShowName(int nWho, const QString& sName, const QString& sSignature);

    std::unique_ptr<clsVarCtrl> m_varDiagnose, m_varDoctor, m_varTech, m_varDate;
    std::unique_ptr<clsAutoRemember> m_rememberDiagnose, m_rememberDoctor, m_rememberTech;
    ValidateOnLeave* m_guard;
    FieldHints* m_hints;
    clsExamInfo* m_exam = nullptr;
    bool m_bWritable = true;
    bool m_bLoading = false;
    bool m_bLoginNames = false;  // the names come from the user table
    int m_nBusy = 0;             // the form is writing into a name box itself
    std::array<QString, 2> m_sLastName;
};
