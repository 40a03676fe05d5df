#pragma once
// The system information window: one two-column list of the installation's state (versions,
// running time, languages, computer, database, archive space, exam totals, default printer). It
// only reads; the rows come from info::Gather and info::BuildRows. The first fill runs from a timer
// so that the window is on the screen before the archive tree is walked.
#include <QDialog>
#include <functional>

#include "Viewer/setup/forms/InfoRows.h"

class QPushButton;
class QTimer;
class QTreeWidget;

class frmInfo final : public QDialog {
    Q_OBJECT

public:
    // What the window reaches beyond itself, injected: the facts a refresh gathers (tests put
    // their own; an empty one leaves the list empty).
    struct Ports {
        std::function<info::Facts()> gather;
    };
    // The installation's facts now.
    [[nodiscard]] static Ports RealPorts();

    explicit frmInfo(QWidget* parent = nullptr, Ports ports = RealPorts());

    // Appends one row.
    void AddInfoRow(const QString& sItem, const QString& sValue);
    // Rebuilds the whole list.
    void RefreshInfo();

    QTreeWidget* lsvInfo;
    QTimer* tmrMain;
    QPushButton* cmdRefresh;
    QPushButton* cmdCancel;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    Ports m_ports;
};

namespace info {
// Opens the window modal, centred over the given widget (the main window's free area).
void ShowInfo(QWidget* over);
}  // namespace info
