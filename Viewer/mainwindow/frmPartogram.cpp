/*
 * Shows a bed's partogram as a chart and a table, both fed from m_list, which is loaded from the
 * bed's .ptg file. Form_ShowEx has to run before the commands, as it sets the device, the write
 * permission and the list. Add, edit and delete check the permission, ask the user, change the
 * list, save it, and then bring the table and chart into line. Row n of the table and record n of
 * the list, both counted from 1, must stay the same record, because the selected row is what picks
 * the record to edit or delete.
 */
#include "Viewer/mainwindow/frmPartogram.h"

#include <QApplication>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QTreeWidget>
#include <exception>
#include <utility>

#include "Viewer/bed/clsDevice.h"
#include "Viewer/mainwindow/ViewCommands.h"
#include "Viewer/mainwindow/frmPTGEdit.h"
#include "Viewer/recording/PartogramChart.h"
#include "Viewer/recording/PartogramEdit.h"
#include "common/forms/FormHelpers.h"
#include "common/funlib/ErrorLog.h"
#include "common/funlib/Tick.h"
#include "common/mdlDefine.h"
#include "common/vb/Format.h"

namespace {

using mdlFunLib::PixelsToTwips;
using mdlFunLib::TwipsToPixels;

constexpr int kButtonWidth = 1455, kButtonHeight = 375;

// The chart's picture: drawn whole at every paint from the window's record list.
class PartogramPicture final : public QWidget {
public:
    // Only the reference may be stored here: the window creates this picture before its own m_list
    // member is constructed, so the list cannot be read until painting.
    PartogramPicture(const cltPTG& list, QWidget* parent) : QWidget(parent), m_list(list) {
        setObjectName(QStringLiteral("picPTGBack"));
    }

protected:
    void paintEvent(QPaintEvent* /*event*/) override {
        QPainter p(this);
        p.setFont(font());
        partogram::DrawPartogram(p, rect(), m_list, LangStr(491), LangStr(492),
                                 palette().color(QPalette::Base));
    }

private:
    // Changes to the window's list show at the next paint, so whoever changes it calls update().
    // Child widgets are destroyed after the window's members, so a destructor here must not use
    // it.
    const cltPTG& m_list;
};

// A single as the general number text: the seven digits a single holds, the user's decimal mark.
QString SingleText(float f) {
    // Widening alone would show the single's rounding error: 4.3 becomes 4.30000019 as a double.
    // Seven digits give "4.3", which is read back as the double nearest 4.3. Both conversions use
    // a point whatever the locale, and only GeneralNumber brings in the user's mark.
    return vb::GeneralNumber(QString::number(static_cast<double>(f), 'g', 7).toDouble());
}

}  // namespace

frmPartogram::Ports frmPartogram::RealPorts() {
    Ports p;
    p.editRecord = [](clsPTG& rec, vb::Date tMin, vb::Date tMax, QWidget* owner) {
        frmPTGEdit dlg(owner);
        // Runs modal by default, so bOK is final when it is read on the next line.
        dlg.Form_ShowEx(rec, tMin, tMax);
        return dlg.bOK;
    };
    return p;
}

frmPartogram::frmPartogram(QWidget* parent, Ports ports)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      fraPartogram(new QFrame(this)),
      picPTGBack(new PartogramPicture(m_list, fraPartogram)),
      lsvPartogram(new QTreeWidget(fraPartogram)),
      cmdAdd(new QPushButton(fraPartogram)),
      cmdEdit(new QPushButton(fraPartogram)),
      cmdDel(new QPushButton(fraPartogram)),
      cmdPrint(new QPushButton(this)),
      cmdCancel(new QPushButton(this)),
      m_ports(std::move(ports)) {
    setObjectName(QStringLiteral("frmPartogram"));
    setModal(true);
    setWindowTitle(LangStr(75));
    fraPartogram->setObjectName(QStringLiteral("fraPartogram"));
    fraPartogram->setFrameShape(QFrame::StyledPanel);
    lsvPartogram->setObjectName(QStringLiteral("lsvPartogram"));
    lsvPartogram->setRootIsDecorated(false);
    lsvPartogram->setSelectionMode(QAbstractItemView::SingleSelection);
    lsvPartogram->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lsvPartogram->setAllColumnsShowFocus(true);
    lsvPartogram->setHeaderLabels({LangStr(490), LangStr(491), LangStr(492), LangStr(493), LangStr(494),
                                   LangStr(495), LangStr(496), LangStr(497)});
    // In the order of the header labels, which ListItem_Show also follows when it fills the
    // columns.
    const int widths[] = {150, 60, 60, 120, 60, 120, 240, 120};
    for (int i = 0; i < 8; ++i) lsvPartogram->setColumnWidth(i, widths[i]);
    // The selection stays visible while the table has no focus.
    QPalette pal = lsvPartogram->palette();
    pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
                 pal.color(QPalette::Active, QPalette::HighlightedText));
    lsvPartogram->setPalette(pal);
    const std::pair<QPushButton*, QString> buttons[] = {{cmdAdd, LangStr(8)},
                                                        {cmdEdit, LangStr(10)},
                                                        {cmdDel, LangStr(9)},
                                                        {cmdPrint, LangStr(65)},
                                                        {cmdCancel, LangStr(7)}};
    for (const auto& [b, s] : buttons) {
        b->setText(s);
        // Push buttons in a dialog are auto-default unless told otherwise, and Enter in the table
        // could then press one of them.
        b->setAutoDefault(false);
        b->resize(TwipsToPixels(kButtonWidth), TwipsToPixels(kButtonHeight));
    }
    cmdAdd->setObjectName(QStringLiteral("cmdAdd"));
    cmdEdit->setObjectName(QStringLiteral("cmdEdit"));
    cmdDel->setObjectName(QStringLiteral("cmdDel"));
    cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(cmdAdd, &QPushButton::clicked, this, &frmPartogram::cmdAdd_Click);
    connect(cmdEdit, &QPushButton::clicked, this, &frmPartogram::cmdEdit_Click);
    connect(cmdDel, &QPushButton::clicked, this, &frmPartogram::cmdDel_Click);
    connect(cmdPrint, &QPushButton::clicked, this, &frmPartogram::cmdPrint_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    mdlFunLib::SetFormFont(this);
    resize(900, 640);
}

frmPartogram::~frmPartogram() = default;

// The permission from the caller can only be withdrawn here, never widened. The list is loaded
// before the table is filled from it, and the buttons come after both because they depend on the
// permission and the row count.
void frmPartogram::Form_ShowEx(clsDevice& NewDevice, const QString& sCaption, bool bNewWritable,
                               bool bModal) {
    m_device = &NewDevice;
    m_bWritable = bNewWritable;
    const partogram::FileState state = partogram::OpenFile(m_list, NewDevice.OwnFile(QStringLiteral(".ptg")));
    // A file the reader refused is kept as it is: shown empty, and nothing is written over it.
    if (state == partogram::FileState::kUnreadable) m_bWritable = false;
    ListView_Fill();
    // Opens on the last record, with 5 rows on row 5; an empty table has no selection.
    if (lsvPartogram->topLevelItemCount() > 0) SelectRow(lsvPartogram->topLevelItemCount());
    Buttons_Refresh();
    m_sCaption = sCaption;
    setWindowTitle(LangStr(75) + QStringLiteral(" ( ") + sCaption + QStringLiteral(" )"));
    if (state == partogram::FileState::kUnreadable)
        (void)mdlFunLib::MyMsgBox(LangStr(498) + QStringLiteral("\r\n") + m_list.sFileName,
                                  msgbox::kCritical);
    if (bModal)
        exec();
    else
        show();
}

// Printing changes nothing, so it needs rows but no write permission. This must run whenever the
// row count may have changed: after loading, adding and deleting, but not after an edit.
void frmPartogram::Buttons_Refresh() {
    const bool bRows = lsvPartogram->topLevelItemCount() > 0;
    cmdAdd->setEnabled(m_bWritable);
    cmdEdit->setEnabled(m_bWritable && bRows);
    cmdDel->setEnabled(m_bWritable && bRows);
    cmdPrint->setEnabled(bRows);
}

void frmPartogram::ListItem_Show(QTreeWidgetItem* item, const clsPTG& rec) const {
    item->setText(0, rec.ShowTime());
    item->setText(1, SingleText(rec.fDilatation));
    item->setText(2, SingleText(rec.fStation));
    item->setText(3, rec.sBP);
    item->setText(4, QString::number(rec.nFHR));
    item->setText(5, rec.sContraction);
    item->setText(6, rec.sRemarks);
    item->setText(7, rec.sDoctor);
}

// Each item appends itself to the tree that is its parent, which then owns it, so the rows take
// the order of the list.
void frmPartogram::ListView_Fill() {
    lsvPartogram->clear();
    for (const clsPTG* rec : m_list) ListItem_Show(new QTreeWidgetItem(lsvPartogram), *rec);
}

void frmPartogram::SelectRow(int nRow) {
    // Rows count from 1 and tree items from 0, so row 3 is item 2. A row out of range gives null
    // and changes nothing.
    QTreeWidgetItem* item = lsvPartogram->topLevelItem(nRow - 1);
    if (item == nullptr) return;
    lsvPartogram->setCurrentItem(item);
    lsvPartogram->scrollToItem(item);
}

int frmPartogram::SelectedRow() const {
    // Asks for the selection and not the current item, because an item can be current without
    // being selected.
    const QList<QTreeWidgetItem*> sel = lsvPartogram->selectedItems();
    return sel.isEmpty() ? 0 : lsvPartogram->indexOfTopLevelItem(sel.front()) + 1;
}

void frmPartogram::SaveList() {
    if (!m_list.SaveFile())
        (void)mdlFunLib::MyMsgBox(LangStr(499) + QStringLiteral("\r\n") + m_list.sFileName,
                                  msgbox::kCritical);
}

bool frmPartogram::EditRecord(clsPTG& rec, vb::Date tMin, vb::Date tMax) {
    // An empty std::function throws when called, so it is tested first and counts as not
    // confirmed.
    return m_ports.editRecord && m_ports.editRecord(rec, tMin, tMax, this);
}

void frmPartogram::cmdAdd_Click() {
    if (!m_bWritable) return;
    // The plan supplies the proposed time and the range allowed for it, or a refusal number other
    // than 0 that picks the message.
    const partogram::AddPlan plan = partogram::PlanAdd(m_list, mdlFunLib::Now(), conMaxPartogramCount);
    if (plan.nRefusal != 0) {
        (void)mdlFunLib::MyMsgBox(plan.nRefusal == 143 ? LangStr(143) : LangStr(144), msgbox::kCritical);
        return;
    }
    // The new record stays outside the list until it is confirmed; on a cancel the unique_ptr
    // discards it, and list and file stay as they were.
    auto rec = std::make_unique<clsPTG>();
    rec->tTime = plan.tTime;
    if (EditRecord(*rec, plan.tMin, plan.tMax)) {
        // The list takes ownership and rec is empty from here on, so the row is filled through the
        // pointer AddPTG returns. The row goes in at the bottom, which matches the list only while
        // the new record is also its last.
        const clsPTG& added = *m_list.AddPTG(std::move(rec));
        SaveList();
        ListItem_Show(new QTreeWidgetItem(lsvPartogram), added);
        SelectRow(lsvPartogram->topLevelItemCount());
        picPTGBack->update();
    }
    // After the first record, this turns on Edit, Delete and Print.
    Buttons_Refresh();
}

void frmPartogram::cmdEdit_Click() {
    const int n = SelectedRow();
    if (!m_bWritable || m_list.Count() == 0 || n == 0) return;
    const partogram::Bounds b = partogram::EditBounds(m_list, n, mdlFunLib::Now());
    // The editor works on the record in the list itself, not on a copy. The real one writes to it
    // only on OK, so a cancel needs no undoing.
    clsPTG* rec = m_list.Item(n);
    if (EditRecord(*rec, b.tMin, b.tMax)) {
        SaveList();
        ListItem_Show(lsvPartogram->topLevelItem(n - 1), *rec);
        picPTGBack->update();
    }
}

void frmPartogram::cmdDel_Click() {
    // The row is read once, before anything is removed, and the same number then serves the list
    // and the table.
    const int n = SelectedRow();
    if (!m_bWritable || m_list.Count() == 0 || n == 0) return;
    if (mdlFunLib::MyMsgBox(LangStr(273), msgbox::kYesNoQuestion) != msgbox::kYes) return;
    (void)m_list.Remove(n);
    // An emptied list deletes the file.
    SaveList();
    // takeTopLevelItem only detaches the row and hands it to the caller, so it has to be deleted
    // here.
    delete lsvPartogram->takeTopLevelItem(n - 1);
    const int rows = lsvPartogram->topLevelItemCount();
    // Keeps the selection in place: after deleting row 2 of 5 the new row 2 is selected, and after
    // deleting row 5 it is min(5, 4) = 4.
    if (rows > 0) SelectRow(std::min(n, rows));
    picPTGBack->update();
    Buttons_Refresh();
}

void frmPartogram::cmdPrint_Click() {
    if (m_device == nullptr) return;
    // A std::exception from printing is logged here and must not travel on, since Qt does not
    // support exceptions passing out of a slot into its event loop.
    try {
        viewcmd::PrintJob job;
        job.sKind = QStringLiteral("Partogram");
        // The job points at the window's own list, so it prints what is in memory, and the pointer
        // holds only as long as this window does.
        job.PTGList = &m_list;
        job.over = geometry();
        const auto& print = viewcmd::ViewOpeners().print;
        if (print) print(*m_device, job, m_sCaption);
    } catch (const std::exception& e) {
        mdlFunLib::LogError(QStringLiteral("frmPartogram.CmdPrint_Click"), QStringLiteral("Print Fail!"), 1,
                            {0, QString::fromLocal8Bit(e.what())});
    }
}

void frmPartogram::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    const int cw = width(), ch = height();
    fraPartogram->setGeometry(8, 8, cw - 16, ch - 48);
    // Inside the frame the layout is in twips.
    const int fw = PixelsToTwips(fraPartogram->width()), fh = PixelsToTwips(fraPartogram->height());
    // Chart and table share what is left after 960 twips of gaps and button row. With fh = 9000, h
    // is 4020: the chart runs from 240 to 4260, the table from 4380 to 8400, and the buttons start
    // at 8520. The lower limit of 0 prevents a negative height in a very low window.
    const int w = fw - 240, h = std::max(0, (fh - 960) / 2);
    picPTGBack->setGeometry(mdlFunLib::TwipsRect(120, 240, w, h));
    lsvPartogram->setGeometry(mdlFunLib::TwipsRect(120, 240 + h + 120, w, h));
    int left = 120;
    for (QPushButton* b : {cmdAdd, cmdEdit, cmdDel}) {
        b->move(TwipsToPixels(left), TwipsToPixels(fh - 480));
        left += kButtonWidth + 120;
    }
    const QRect fr = fraPartogram->geometry();
    // QRect::right() and bottom() give the last pixel inside, so 1 is added to reach the true
    // edge: a frame at 8 that is 884 wide has right() 891 and ends at 892. Print is placed from
    // Cancel's position, so Cancel moves first.
    cmdCancel->move(fr.right() + 1 - cmdCancel->width(), fr.bottom() + 1 + 8);
    cmdPrint->move(cmdCancel->x() - 8 - cmdPrint->width(), cmdCancel->y());
}

void frmPartogram::keyPressEvent(QKeyEvent* event) {
    // F1 opens the help here only while no child widget has the focus; otherwise it goes on to
    // QDialog like other keys.
    if (event->key() == Qt::Key_F1 && focusWidget() == nullptr) {
        mdlFunLib::ShowFormHelp();
        return;
    }
    QDialog::keyPressEvent(event);
}
