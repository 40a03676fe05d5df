#pragma once
// The export dialog: the name, folder and format of a report export. The folder comes only from
// the folder picker and is taken only when a test file can be written there; OK stores the folder
// (AppAttr/sExportPath) and format (nExportFormat), and the caller reads bOK and sFileName.
#include <QDialog>
#include <array>
#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class ValidateOnLeave;
class clsVarCtrl;

class frmExport final : public QDialog {
    Q_OBJECT

public:
    explicit frmExport(QWidget* parent = nullptr);
    ~frmExport() override;

    // Prepare, then the modal loop. nPages: the pages of the document when every page is exported
    // (a JPEG export then writes a file a page, whose names carry the page number).
    void Form_ShowEx(const QString& sProposedName, int nPages = 1);
    // The proposed name, the stored format and folder, the path preview, centred; no loop.
    void Prepare(const QString& sProposedName, int nPages = 1);

    bool bOK = false;
    QString sFileName;
    int nPages = 1;

    QGroupBox* fraExport;
    QLineEdit* txtFilename;
    QComboBox* cboFormat;
    QLineEdit* txtFilePath;
    QPushButton* cmdBrowsePath;
    QLabel* lblFilePath;
    std::array<QLabel*, 3> lbls;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    void ShowFilePath();
    void cmdBrowsePath_Click();
    void cmdOK_Click();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool txtFilename_Validate();

    std::unique_ptr<clsVarCtrl> m_name;
    ValidateOnLeave* m_guard;
};
