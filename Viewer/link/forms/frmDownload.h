#pragma once
// The download dialog: the file list of a monitor's memory with its ticks, the choice of new or all
// files, the download folder, and the Download and Cancel buttons. Its flow (both links, the
// hand-over with the gateway, time-outs, saving) is clsDownFlow; the dialog shows what the flow
// says and hands it the clicks.
#include <QDialog>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>

#include "Viewer/link/DownPorts.h"
#include "Viewer/link/clsDownFlow.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class frmDownload final : public QDialog, private DownView {
    Q_OBJECT

public:
    explicit frmDownload(QWidget* parent = nullptr, downlink::Ports ports = downlink::RealPorts());
    ~frmDownload() override;

    // Loads the dialog afresh and shows it modally; the exchange starts once it is on screen.
    void ShowEx(std::optional<uint16_t> nTcpPort = std::nullopt);
    // ShowEx without the modal loop (tests and the probe run the event loop themselves).
    void Prepare(std::optional<uint16_t> nTcpPort = std::nullopt);
    // The names of the files saved while the dialog was open.
    [[nodiscard]] QStringList GetDownFiles() const { return m_flow.GetDownFiles(); }
    [[nodiscard]] clsDownFlow& Flow() { return m_flow; }
    // The close was allowed and done.
    [[nodiscard]] bool Closed() const { return m_bClosed; }

    QGroupBox* fraFile;
    QTreeWidget* lsvFile;
    QGroupBox* fraOptions;
    QLabel* lbls0;
    QComboBox* cboFileType;
    QPushButton* cmdSelect0;
    QPushButton* cmdSelect1;
    QLabel* lbls1;
    QLineEdit* txtFilePath;
    QPushButton* cmdBrowsePath;
    QPushButton* cmdDownload;
    QPushButton* cmdCancel;

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ShowFileList() override;
    void ShowProgress(int32_t nRow, float fProgress) override;
    void SetControlsEnabled(bool b) override;
    void SetFetching() override;
    void SetBusy(bool b) override;
    void CloseDialog() override;

    void Form_Resize();
    void AddListItem(const down::DownFile& f, int32_t nPos, bool bTicked);
    void ItemChanged(QTreeWidgetItem* item, int column);
    void cmdBrowsePath_Click();
    bool TryClose();

    clsDownFlow m_flow;
    bool m_bFilling = false;
    bool m_bBusy = false;
    bool m_bClosed = false;
};
