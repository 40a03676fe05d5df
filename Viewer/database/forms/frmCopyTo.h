#pragma once
// The copy-to dialog: the folder a copy goes to, taken only from the folder picker and only when a
// test file can be written there. OK stores it (AppAttr/sCopyTo); the caller reads bOK and
// sFilePath.
#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class frmCopyTo final : public QDialog {
    Q_OBJECT

public:
    explicit frmCopyTo(QWidget* parent = nullptr);

    // Prepare, then the modal loop.
    void Form_ShowEx();
    // The stored folder, centred; no loop.
    void Prepare();

    // The whole question as the archive window and the bed view ask it: true with the chosen
    // folder in sFolder.
    static bool Ask(QString& sFolder, QWidget* owner);

    bool bOK = false;
    QString sFilePath;

    QGroupBox* fraCopyTo;
    QLineEdit* txtFilePath;
    QPushButton* cmdBrowsePath;
    QLabel* lblPath;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    void cmdBrowsePath_Click();
    void cmdOK_Click();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
