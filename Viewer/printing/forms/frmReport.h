#pragma once
// The print preview and export dialog. Thin: its lists, enabled flags, timers and the preview's
// paper live in report::ReportDialog; the window shows them and forwards its events. The preview
// picture keeps only its visible part and draws the page there on the refresh timer.
#include <QDialog>
#include <QImage>
#include <array>
#include <memory>

#include "Viewer/printing/ReportDialog.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QScrollBar;
class QTimer;
class clsDevice;

namespace prn {
class PainterTarget;
}

class frmReport final : public QDialog {
    Q_OBJECT

public:
    // The ports' export dialog, Tessaro's start and the window titles; RealPorts() in the program.
    explicit frmReport(report::Ports ports, QWidget* parent = nullptr);
    ~frmReport() override;

    // Caption, the CTG options unless bFixContents, the modal loop.
    void Form_ShowEx(const QString& sCaption, clsDevice* NewDevice, bool bFixContents);
    // The same without the modal loop (tests, the probe).
    void Prepare(const QString& sCaption, clsDevice* NewDevice, bool bFixContents);

    [[nodiscard]] report::ReportDialog& Logic() { return *m_logic; }

    QGroupBox* fraPreview;
    QWidget* picPaper;
    QScrollBar* VScroll;
    QScrollBar* HScroll;
    QGroupBox* fraPrintOptions;
    QGroupBox* fraCTGOptions;
    QWidget* fraCommand;
    std::array<QLabel*, 7> lbls;
    QComboBox* cboPrinter;
    QComboBox* cboRatio;
    QComboBox* cboPage;
    QComboBox* cboRange;
    QComboBox* cboRrnCTGDirection;
    QComboBox* cboCTGWidthPerSect;
    QComboBox* cboContents;
    QPushButton* cmdPrint;
    QPushButton* cmdExport;
    QPushButton* cmdCancel;
    QTimer* tmrRefresh;
    QTimer* tmrTessaroInit;
    QTimer* tmrTessaroTimeOut;

    // The timers' procedures.
    void tmrRefresh_Timer();
    void tmrTessaroInit_Timer() { m_logic->Tessaro_InitCheck(); }
    void tmrTessaroTimeOut_Timer() { m_logic->Tessaro_TimeOutCheck(); }

    // The picture the preview shows (its visible part).
    [[nodiscard]] const QImage& PreviewPicture() const { return m_picture; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Sync();
    void Layout();
    prn::PrintTarget* PreviewTarget();
    void FinishPreview();

    std::unique_ptr<report::ReportDialog> m_logic;
    QImage m_picture;
    std::unique_ptr<QPainter> m_painter;
    std::unique_ptr<prn::PainterTarget> m_target;
    bool m_bSyncing = false;
};
