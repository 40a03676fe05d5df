#pragma once
// The two progress windows of a database rebuild. Each shows one progress line, runs its work on
// the first tick of its timer (so the window is on the screen first) and closes itself when done.
// frmReBuildDB rebuilds the database of the current kind from the archive's trace files;
// frmChangeDBType switches gDB to another kind and rebuilds into it, going back to the old kind
// when that fails. The caller stops the main loop and the gateway first.
#include <QDialog>

class QLabel;
class QTimer;

class RebuildWindow : public QDialog {
    Q_OBJECT

public:
    QLabel* lblMsg;
    QTimer* tmrMain;

    // The work's result, once the window has run it.
    [[nodiscard]] bool Succeeded() const { return m_bResult; }

protected:
    explicit RebuildWindow(QWidget* parent);
    // The work, given the progress line to write into.
    virtual bool Run() = 0;
    // Writes a progress text and lets the window repaint.
    void ShowProgress(const QString& sText);
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void tmrMain_Timer();
    bool m_bRunning = false;
    bool m_bResult = false;
};

class frmReBuildDB final : public RebuildWindow {
    Q_OBJECT

public:
    explicit frmReBuildDB(QWidget* parent = nullptr);

protected:
    bool Run() override;
};

class frmChangeDBType final : public RebuildWindow {
    Q_OBJECT

public:
    explicit frmChangeDBType(QWidget* parent = nullptr);
    // Keeps the new kind, names both kinds in the caption and shows the window modal.
    void Form_ShowEx(int nDestDBType);
    // Form_ShowEx without the modal loop.
    void Prepare(int nDestDBType);

    int nNewDBType = 0;

protected:
    bool Run() override;
};
