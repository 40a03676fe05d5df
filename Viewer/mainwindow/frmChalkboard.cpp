/*
 * Shows a table of live beds in a modal dialog and keeps the device number of the one chosen.
 * Columns, Widths and Cells follow one column order and must change together. The constructor
 * makes the rows, and a timer refills them each second from gDeviceList, using the key stored in
 * the row. Form_ShowEx prepares and runs the dialog; the choice is left in nSelectedDevNo, and the
 * ways out stop the timer.
 */
#include "Viewer/mainwindow/frmChalkboard.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include "Viewer/bed/Globals.h"
#include "Viewer/bed/clsDevice.h"
#include "Viewer/bed/cltDevice.h"
#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsExamInfoAttr.h"
#include "Viewer/framework/mdlApp.h"
#include "common/Globals.h"
#include "common/clsAppEx.h"
#include "common/forms/FormHelpers.h"
#include "common/funlib/ErrorLog.h"
#include "common/mdlDefine.h"

namespace chalkboard {

// The table is built at the first call and shared afterwards. Captions are functions, so LangStr
// is asked when a header is made and not when the table is built.
const std::array<Column, kColumnCount>& Columns() {
    static const std::array<Column, kColumnCount> kColumns = {{
        {"nDevNo", [] { return LangStr(332); }, 100},
        {"sCaption", [] { return LangStr(126); }, 100},
        {"sDevName", [] { return LangStr(331); }, 100},
        {"sAreaCaption", [] { return LangStr(137); }, 100},
        {"bLinked", [] { return LangStr(705); }, 50},
        {"bAlarm", [] { return LangStr(445); }, 100},
        {"sLatestAlarmMsg", [] { return LangStr(446); }, 400},
        {"sID", [] { return LangStr(310); }, 100},
        {"sName", [] { return LangStr(311); }, 100},
        {"nAge", [] { return LangStr(316); }, 50},
        {"sFetationTimes_LaborTimes", [] { return LangStr(330); }, 50},
        {"sGesWeek_GesDay", [] { return LangStr(312); }, 50},
        {"sInHospID", [] { return LangStr(318); }, 100},
        {"sBedNo", [] { return LangStr(319); }, 100},
        {"sClinicID", [] { return LangStr(317); }, 100},
        {"tStart", [] { return LangStr(320); }, 150},
        {"nTimeLen", [] { return LangStr(321); }, 100},
        {"sMemo", [] { return LangStr(324); }, 100},
        {"sDiagnose", [] { return LangStr(327); }, 100},
        {"sDoctor", [] { return LangStr(249); }, 100},
        {"sFilePath", [] { return QStringLiteral("FilePath"); }, 150},
    }};
    return kColumns;
}

ColumnSwitches CurrentSwitches() {
    ColumnSwitches s;
    s.nDEBUG = gAppEx != nullptr ? gAppEx->nDEBUG : 0;
    s.nAreaCount = gDeviceList != nullptr ? gDeviceList->nAreaCount : 0;
    if (const clsExamInfoAttr* a = gExamInfoAttr) {
        s.nID = a->nID;
        s.nAge = a->nAge;
        s.nGP = a->nGP;
        s.nGesWeek = a->nGesWeek;
        s.nInHospID = a->nInHospID;
        s.nBedNo = a->nBedNo;
        s.nClinicID = a->nClinicID;
        s.nMemo = a->nMemo;
    }
    return s;
}

// A flag belongs to the column at the same place in Columns, so a column inserted there needs a
// flag here. Column 6, the latest alarm message, is never shown. With nAreaCount 1 the area column
// gets 0, with 2 it gets its 100.
std::array<int, kColumnCount> Widths(const ColumnSwitches& s) {
    // Whether each column is shown, in column order.
    const std::array<bool, kColumnCount> bShown = {true,
                                                   true,
                                                   s.nDEBUG != 0,
                                                   s.nAreaCount > 1,
                                                   true,
                                                   true,
                                                   false,
                                                   s.nID != 0,
                                                   true,
                                                   s.nAge != 0,
                                                   s.nGP != 0,
                                                   s.nGesWeek != 0,
                                                   s.nInHospID != 0,
                                                   s.nBedNo != 0,
                                                   s.nClinicID != 0,
                                                   true,
                                                   s.nDEBUG != 0,
                                                   s.nMemo != 0,
                                                   true,
                                                   true,
                                                   s.nDEBUG != 0};
    std::array<int, kColumnCount> w{};
    for (size_t i = 0; i < w.size(); ++i) w[i] = bShown[i] ? Columns()[i].nWidth : 0;
    return w;
}

// Column 0, the device number, is not included: it is written once when the row is made, so entry
// 0 here lands in column 1. Hidden columns get their text as well, which keeps the positions
// fixed.
QStringList Cells(const clsDevice& bed) {
    const clsExamInfo& e = bed.ExamInfo;
    return {bed.sCaption,
            bed.sName,
            gDeviceList != nullptr ? gDeviceList->GetAreaCaption(bed.nAreaIndex) : QString(),
            bed.bLinked ? LangStr(136) : LangStr(135),
            mdlApp::AlarmLevelText(bed.AlarmList.nTopLevel),
            bed.AlmMsgList.ShowLatest(),
            e.sID,
            e.sName,
            e.ShowAge(),
            e.ShowFetationTimes_LaborTimes(),
            e.ShowGesWeek(),
            e.sInHospID,
            e.sBedNo,
            e.sClinicID,
            e.ShowStartTime(),
            e.ShowTimeLen(),
            e.sMemo,
            e.sDiagnose,
            e.sDoctor,
            bed.sFileName};
}

}  // namespace chalkboard

namespace {

using mdlFunLib::TwipsToPixels;

// Device 5 gives "Dev5". lsvInfo_Init stores this key in the row, lsvInfo_Refresh looks the bed up
// by it and Prepare compares with it, so all three need the same form.
QString RowKey(int32_t nDeviceNo) {
    return QStringLiteral("Dev") + QString::number(nDeviceNo);
}

}  // namespace

frmChalkboard::frmChalkboard(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      lsvInfo(new QTreeWidget(this)),
      cmdSelect(new QPushButton(this)),
      cmdCancel(new QPushButton(this)),
      tmrLoop(new QTimer(this)) {
    setObjectName(QStringLiteral("frmChalkboard"));
    lsvInfo->setObjectName(QStringLiteral("lsvInfo"));
    cmdSelect->setObjectName(QStringLiteral("cmdSelect"));
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    setModal(true);
    setWindowTitle(LangStr(74));
    resize(TwipsToPixels(7350), TwipsToPixels(4155));
    lsvInfo_Init();
    cmdSelect->setText(LangStr(145));
    cmdCancel->setText(LangStr(7));
    for (QPushButton* b : {cmdSelect, cmdCancel}) {
        b->resize(TwipsToPixels(1455), TwipsToPixels(375));
        // Otherwise QDialog would let Enter press one of the buttons while the table has the
        // focus.
        b->setAutoDefault(false);
    }
    connect(cmdSelect, &QPushButton::clicked, this, &frmChalkboard::cmdSelect_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmChalkboard::cmdCancel_Click);
    connect(lsvInfo, &QTreeWidget::itemDoubleClicked, this, [this] { cmdSelect_Click(); });
    nSelectedDevNo = -1;
    tmrLoop->setInterval(1000);
    connect(tmrLoop, &QTimer::timeout, this, &frmChalkboard::lsvInfo_Refresh);
    mdlFunLib::SetFormFont(this);
}

frmChalkboard::~frmChalkboard() = default;

void frmChalkboard::lsvInfo_Init() {
    const auto& cols = chalkboard::Columns();
    QStringList headers;
    for (const chalkboard::Column& c : cols) headers << c.Caption();
    lsvInfo->setColumnCount(chalkboard::kColumnCount);
    lsvInfo->setHeaderLabels(headers);
    // Rows and columns, no editing, the selection kept visible without the focus; a flat table
    // with the whole row selected and grid-like alternating rows, as on the program's other lists.
    lsvInfo->setRootIsDecorated(false);
    lsvInfo->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lsvInfo->setSelectionMode(QAbstractItemView::SingleSelection);
    lsvInfo->setSelectionBehavior(QAbstractItemView::SelectRows);
    lsvInfo->setAllColumnsShowFocus(true);
    lsvInfo->setAlternatingRowColors(true);
    QPalette pal = lsvInfo->palette();
    pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
                 pal.color(QPalette::Active, QPalette::HighlightedText));
    lsvInfo->setPalette(pal);
    // Otherwise the header would widen the last visible column past its designed width to fill the
    // table.
    lsvInfo->header()->setStretchLastSection(false);
    const auto w = chalkboard::Widths(chalkboard::CurrentSwitches());
    for (int i = 0; i < chalkboard::kColumnCount; ++i) {
        lsvInfo->setColumnWidth(i, w[static_cast<size_t>(i)]);
        lsvInfo->setColumnHidden(i, w[static_cast<size_t>(i)] == 0);
    }
    if (gDeviceList == nullptr) return;
    // Rows are made only here, for live beds; lsvInfo_Refresh fills or drops them but adds none.
    for (const clsDevice* d : *gDeviceList) {
        if (d->nDataType != clsDevice::kLive) continue;
        auto* row = new QTreeWidgetItem(lsvInfo);
        row->setText(0, QString::number(d->nDeviceNo));
        // The row keeps the key and no pointer to the bed, so a bed deleted meanwhile is noticed
        // at the lookup and not reached through a stale address.
        row->setData(0, Qt::UserRole, RowKey(d->nDeviceNo));
    }
}

void frmChalkboard::lsvInfo_Refresh() {
    // i moves on only after a row is kept. Deleting row 1 of rows 0 to 2 takes it out of the tree
    // and moves row 2 to place 1, which the next turn must visit.
    for (int i = 0; i < lsvInfo->topLevelItemCount();) {
        QTreeWidgetItem* row = lsvInfo->topLevelItem(i);
        const QString sKey = row->data(0, Qt::UserRole).toString();
        const clsDevice* bed = gDeviceList != nullptr ? gDeviceList->Item(sKey) : nullptr;
        if (bed == nullptr) {
            // A bed that left the collection: told to the log once, and its row goes with it, so
            // the board does not stop every second on the same error.
            mdlFunLib::LogError(QStringLiteral("frmChalkboard.lsvInfo_Refresh"),
                                sKey + QStringLiteral(" not found"), 0);
            delete row;
            continue;
        }
        const QStringList cells = chalkboard::Cells(*bed);
        for (int c = 0; c < cells.size(); ++c) row->setText(c + 1, cells[c]);
        ++i;
    }
}

// The refresh comes first so that rows of vanished beds are gone before the search, and the cells
// are filled without waiting a second for the first tick. A number of 0 or below, or one without a
// row, leaves the selection as it is.
void frmChalkboard::Prepare(int32_t nCurrentSelectedDevNo) {
    lsvInfo_Refresh();
    if (lsvInfo->topLevelItemCount() > 0 && nCurrentSelectedDevNo > 0) {
        for (int i = 0; i < lsvInfo->topLevelItemCount(); ++i) {
            QTreeWidgetItem* row = lsvInfo->topLevelItem(i);
            if (row->data(0, Qt::UserRole).toString() != RowKey(nCurrentSelectedDevNo)) continue;
            lsvInfo->setCurrentItem(row);
            lsvInfo->scrollToItem(row);
            break;
        }
    }
    tmrLoop->start();
}

// exec returns only when the dialog is closed, and the timer is stopped here whichever way it
// ended. A cancelled board leaves nSelectedDevNo as it was, -1 on a new one.
void frmChalkboard::Form_ShowEx(int32_t nCurrentSelectedDevNo) {
    Prepare(nCurrentSelectedDevNo);
    exec();
    tmrLoop->stop();
}

// Reads the number back from the text of column 0, which the refresh does not touch. Text that is
// no number gives -1, like an empty selection.
int32_t frmChalkboard::GetSelectedDevNo() const {
    const QList<QTreeWidgetItem*> sel = lsvInfo->selectedItems();
    if (sel.isEmpty()) return -1;
    bool ok = false;
    const int32_t n = sel.first()->text(0).toInt(&ok);
    return ok ? n : -1;
}

void frmChalkboard::cmdSelect_Click() {
    if (lsvInfo->topLevelItemCount() == 0) return;
    // Rows but none selected: the board stays open, as without rows.
    const int32_t n = GetSelectedDevNo();
    if (n == -1) return;
    // Stored before accept, which ends the loop in Form_ShowEx, so that the number is there when
    // that returns.
    nSelectedDevNo = n;
    tmrLoop->stop();
    accept();
}

void frmChalkboard::cmdCancel_Click() {
    tmrLoop->stop();
    reject();
}

// The title bar's close button comes here and not through cmdCancel_Click, so the timer is stopped
// here too; the base class then rejects the dialog.
void frmChalkboard::closeEvent(QCloseEvent* event) {
    tmrLoop->stop();
    QDialog::closeEvent(event);
}

// The buttons are placed from the list, so its geometry must be set first. At 15 twips to the
// pixel the designed size is 490 x 277: the list is 474 x 229 and ends at 237, the buttons start
// at 245, cmdCancel at x 385 and cmdSelect at 280.
void frmChalkboard::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    const int w = width(), h = height();
    lsvInfo->setGeometry(8, 8, std::max(0, w - 16), std::max(0, h - 48));
    const int nTop = lsvInfo->y() + lsvInfo->height() + 8;
    cmdCancel->move(lsvInfo->x() + lsvInfo->width() - cmdCancel->width(), nTop);
    cmdSelect->move(cmdCancel->x() - 8 - cmdSelect->width(), nTop);
}

void frmChalkboard::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        if (gAppEx != nullptr) gAppEx->ShowHelp();
        return;
    }
    // Handled here so that Escape takes the same way out as cmdCancel; QDialog alone would reject
    // without going through cmdCancel_Click.
    if (event->key() == Qt::Key_Escape) {
        cmdCancel_Click();
        return;
    }
    QDialog::keyPressEvent(event);
}
