#pragma once
// The move-bed dialog: lists the other live beds, and OK moves the source bed's whole recording to
// the chosen one (movebed::MoveBed) while holding the target's lock. The source's lock is the
// opener's.
#include <QDialog>
#include <QString>
#include <cstdint>

class QLabel;
class QListWidget;
class QPushButton;

class frmMoveBed final : public QDialog {
    Q_OBJECT

public:
    explicit frmMoveBed(QWidget* parent = nullptr);  // the form's load
    ~frmMoveBed() override;

    // Lists the targets for the bed nNewSourceDevNo and shows the dialog (modal unless bModal is
    // false: tests drive a shown dialog).
    void ShowEx(int32_t nNewSourceDevNo, const QString& sCaption, bool bModal = true);

    // True when a move was completed during this showing.
    bool bMoveBed = false;

    QLabel* lbls1;
    QListWidget* lstIn;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    void cmdOK_Click();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void TargetList_Init();

    int32_t nSourceDevNo = -1;
};
