#pragma once
// The partogram window of one bed: its labour records as a table and as a 24-hour chart of
// dilatation and station, and the commands that add, change and delete a record (each through the
// record editor, each written to the bed's .ptg file at once) and print the partogram. A file that
// cannot be written is told to the user; a file that exists but cannot be read opens read-only, so
// the next record never overwrites it.
#include <QDialog>
#include <QString>
#include <functional>

#include "Viewer/recording/clsPTG.h"
#include "common/vb/Date.h"

class QFrame;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class clsDevice;

class frmPartogram final : public QDialog {
    Q_OBJECT

public:
    // What the window reaches beyond itself, injected: the record editor, modal over owner, which
    // edits the record within the bounds and answers true when confirmed (tests answer themselves;
    // an empty one edits nothing).
    struct Ports {
        std::function<bool(clsPTG& rec, vb::Date tMin, vb::Date tMax, QWidget* owner)> editRecord;
    };
    // The real record editor.
    [[nodiscard]] static Ports RealPorts();

    explicit frmPartogram(QWidget* parent = nullptr, Ports ports = RealPorts());  // the form's load
    ~frmPartogram() override;

    // Opens the window for the bed's partogram (modal unless bModal is false: tests drive a shown
    // window) and returns when it has closed.
    void Form_ShowEx(clsDevice& NewDevice, const QString& sCaption, bool bNewWritable, bool bModal = true);

    QFrame* fraPartogram;
    QWidget* picPTGBack;
    QTreeWidget* lsvPartogram;
    QPushButton* cmdAdd;
    QPushButton* cmdEdit;
    QPushButton* cmdDel;
    QPushButton* cmdPrint;
    QPushButton* cmdCancel;

    [[nodiscard]] const cltPTG& List() const { return m_list; }
    [[nodiscard]] bool Writable() const { return m_bWritable; }

    // --- procedures the tests drive like the user's events ---
    void cmdAdd_Click();
    void cmdEdit_Click();
    void cmdDel_Click();
    void cmdPrint_Click();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Buttons_Refresh();
    void ListView_Fill();
    void ListItem_Show(QTreeWidgetItem* item, const clsPTG& rec) const;
    void SelectRow(int nRow);
    [[nodiscard]] int SelectedRow() const;  // 1-based; 0 when none
    // Writes the file; a failure is told to the user (the change stays shown and in memory).
    void SaveList();
    // Opens the record editor; false when it was not confirmed.
    [[nodiscard]] bool EditRecord(clsPTG& rec, vb::Date tMin, vb::Date tMax);

    Ports m_ports;
    cltPTG m_list;
    clsDevice* m_device = nullptr;
    QString m_sCaption;
    bool m_bWritable = false;
};
