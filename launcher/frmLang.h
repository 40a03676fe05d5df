#pragma once
// The language dialog of the installation launcher: the languages the medium lists, the system's
// own offered first; OK leaves the choice where the viewer reads it at its next start.
#include <QDialog>
#include <QString>
#include <cstdint>

class QComboBox;
class QPushButton;

class frmLang final : public QDialog {
    Q_OBJECT

public:
    explicit frmLang(QWidget* parent = nullptr);

    // Set before showing: the language list to read.
    QString sLangFile;
    // True only after OK.
    bool bOK = false;
    // The system's language identifier; the system's own unless a caller sets another before showing.
    int32_t nSystemLangID;

    [[nodiscard]] static QString GetLangNameByID(int32_t nLangID);

    QComboBox* cboLang;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    // Fills the list (runs once, when the dialog is first shown).
    void Form_Load();
    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool m_bLoaded = false;
};
