#pragma once
// The gateway's one window. It starts the links, runs them once a second on the fixed grid of the
// main loop, shows their status lists when it is visible (only while Main/nVisible is set), and
// closes in two steps: the first close request only marks the close, the next due second posts it
// again and the second close stops the links and ends the program.
#include <QIcon>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <array>
#include <memory>

#include "Vido/PoolLoop.h"

class QFrame;
class QGroupBox;
class QTabBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace platform {
class TerminationRequests;
class TitledWindow;
}

namespace vido {

class clsDevice;
class EthServer;
class frmDevConfig;
class HistogramPicture;
class LoopTextPicture;
class SerialLink;
class TovraLink;

class frmPool : public QWidget {
    Q_OBJECT
public:
    explicit frmPool(QWidget* parent = nullptr);
    ~frmPool() override;

    void Form_Init();
    void TaskInit();
    void TaskRun();

    // What tests and the window's own parts look at.
    [[nodiscard]] PoolLoop& Loop() { return m_loop; }
    [[nodiscard]] EthServer* Eth() const { return m_eth.get(); }
    [[nodiscard]] TovraLink* Tovra() const { return m_tovra.get(); }
    [[nodiscard]] SerialLink* Serial() const { return m_serial.get(); }
    [[nodiscard]] QTabBar* Tabs() const { return m_tabMain; }
    [[nodiscard]] QTreeWidget* lsvEthDevStat() const { return m_lsvEthDevStat; }
    [[nodiscard]] QTreeWidget* lsvRS485DevStat() const { return m_lsvRS485DevStat; }
    [[nodiscard]] QTreeWidget* lsvCalvoraDevStat() const { return m_lsvCalvoraDevStat; }
    [[nodiscard]] QTreeWidget* lsvTovraStat() const { return m_lsvTovraStat; }
    [[nodiscard]] QWidget* Page(int i) const;
    [[nodiscard]] QWidget* picRS485LoopMsg() const;
    [[nodiscard]] QWidget* picDevHistogram() const;
    [[nodiscard]] QString SockStateName(int nState) const;
    // The bus monitor of a row of the RS485 list; null for no row or on the single-port link.
    [[nodiscard]] clsDevice* RS485RowDevice(QTreeWidgetItem* row) const;
    // Whether the last second found the window visible (the lists are refreshed only then).
    [[nodiscard]] bool CanBeSeen() const;

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void Form_Load();
    void Form_Resize();
    void SecondWork();
    void TaskOver();
    void TaskStop();
    void tabMain_Click();
    void ApplyVisible(bool bFirst);
    void PostClose();

    // The status lists (PoolLists.cpp).
    void lsvEthDevStat_Init();
    void lsvSerialDevStat_Init(QTreeWidget* lsv, bool bBus);
    void lsvTovraStat_Init();
    void lsvEthDevStat_Refresh();
    void lsvSerialDevStat_Refresh(QTreeWidget* lsv, bool bBus);
    void lsvTovraStat_Refresh();
    void lsvRS485DevStat_DblClick(QTreeWidgetItem* row);
    void picRS485LoopMsg_Refresh();
    void ResetStationOutput();
    QTreeWidgetItem* Row(QTreeWidget* lsv, const QString& sKey, int32_t nText);
    void SetColumns(QTreeWidget* lsv, const std::vector<std::pair<QString, int>>& columns);
    void SetOnline(QTreeWidgetItem* row, bool bLinked);

    PoolLoop m_loop;
    QTimer m_tmrBack;
    std::array<QString, 11> m_sSockStateName;
    std::unique_ptr<platform::TitledWindow> m_titled;
    std::unique_ptr<platform::TerminationRequests> m_terminate;
    std::unique_ptr<EthServer> m_eth;
    std::unique_ptr<TovraLink> m_tovra;
    std::unique_ptr<SerialLink> m_serial;
    // The device dialog while it is open: closed before the bus and its records go.
    QPointer<frmDevConfig> m_devConfig;
    bool m_bBus = false;
    bool m_bShowLoop = false;
    bool m_bSeen = false;

    QTabBar* m_tabMain = nullptr;
    QFrame* m_tabPanel = nullptr;
    QGroupBox* m_fraEthernet = nullptr;
    QGroupBox* m_fraRS485 = nullptr;
    QGroupBox* m_fraCalvora = nullptr;
    QGroupBox* m_fraTovra = nullptr;
    QTreeWidget* m_lsvEthDevStat = nullptr;
    QTreeWidget* m_lsvRS485DevStat = nullptr;
    QTreeWidget* m_lsvCalvoraDevStat = nullptr;
    QTreeWidget* m_lsvTovraStat = nullptr;
    LoopTextPicture* m_picRS485LoopMsg = nullptr;
    HistogramPicture* m_picDevHistogram = nullptr;
    QIcon m_imgOffline, m_imgOnline;
};

// The one window while the gateway runs.
extern frmPool* gPool;

}  // namespace vido
