#pragma once
// The backup window: the backup folder, the reminder period and the time of the last backup, and
// the run that mirrors the archive folder into the backup folder (db::BackupRun). Closing is
// refused while a run is going; the settings are stored when the window closes; the time of the
// last backup is set only by a run that copied every file.
#include <QDialog>
#include <array>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace db {
class BackupRun;
}

class frmBackup final : public QDialog {
    Q_OBJECT

public:
    explicit frmBackup(QWidget* parent = nullptr);
    ~frmBackup() override;

    // Centred and shown modal; the window stores its settings itself.
    void Form_ShowEx();
    // Ends the running backup after the file in hand.
    void StopBackup();
    [[nodiscard]] bool Running() const { return !m_bStop; }

    QGroupBox* fraSetting;
    QLineEdit* txtBackupPath;
    QPushButton* cmdBrowseBackupPath;
    QComboBox* cboBackupRemind;
    QLabel* lblBackupTime;
    std::array<QLabel*, 3> lbls;
    QGroupBox* fraBackup;
    QPushButton* cmdBackup;
    QProgressBar* pgbBackup;
    QPushButton* cmdCancel;

    void cmdBrowseBackupPath_Click();
    void cmdBackup_Click();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void StartBackup();
    void ShowBackupSettings();
    void ApplyBackupSettings();

    bool m_bStop = true;
    db::BackupRun* m_run = nullptr;
};
