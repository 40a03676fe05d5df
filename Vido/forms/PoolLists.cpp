// The gateway window's status lists: one row per monitor or station, written once a second while
// the window can be seen.
#include <QHeaderView>
#include <QTreeWidget>

#include "Vido/EthServer.h"
#include "Vido/Globals.h"
#include "Vido/SerialLink.h"
#include "Vido/TovraLink.h"
#include "Vido/clsDevice.h"
#include "Vido/clsTovra.h"
#include "Vido/cltEthDev.h"
#include "Vido/forms/PoolView.h"
#include "Vido/forms/frmDevConfig.h"
#include "Vido/forms/frmPool.h"
#include "common/mdlDefine.h"
#include "common/mdlFunLib.h"
#include "common/vb/Format.h"

namespace vido {

namespace {

using Columns = std::vector<std::pair<QString, int>>;

// The pattern's final 0 keeps a zero total visible as 0 instead of an empty cell. A total of
// 1234567 is split into groups of three digits.
QString Thousands(double n) {
    return vb::FormatNumber(n, QStringLiteral("#,##0"));
}

// Columns 1 to 8, the same in the three monitor lists.
Columns MonitorColumns() {
    // Tree indexes count from 0, so these fill indexes 0 to 7 and a list's own columns start at
    // index 8. The second value of each pair is the column width in pixels.
    return {{LangStr(332), 48},  {LangStr(700), 56}, {LangStr(331), 88},  {LangStr(703), 56},
            {LangStr(704), 152}, {LangStr(705), 48}, {LangStr(706), 112}, {LangStr(709), 80}};
}

// Writes indexes 1 to 7 in the order of MonitorColumns; a column moved there must move here too.
// Index 0, the number, is left to Row, which sets it when it makes the row.
void WriteMonitorColumns(QTreeWidgetItem* row, const clsDevice& d) {
    // Any nonzero value counts as on; the configuration dialog stores -1 for it.
    row->setText(1, d.nAutoDetect != 0 ? LangStr(701) : LangStr(702));
    row->setText(2, d.sName);
    row->setText(3, d.GetProtocol());
    row->setText(4, d.sConfig);
    row->setText(5, d.bLinked ? LangStr(136) : LangStr(135));
    row->setText(6, vb::GeneralDate(d.tChanged));
    row->setText(7, QString::number(d.DevMsg.Count));
}

}  // namespace

// Shared by the list set-ups. A column is hidden or written by its index, so callers do that only
// after this has created the columns.
void frmPool::SetColumns(QTreeWidget* lsv, const Columns& columns) {
    QStringList headings;
    for (const auto& c : columns) headings << c.first;
    // Set explicitly because setHeaderLabels can raise the column count but does not lower it.
    lsv->setColumnCount(static_cast<int>(columns.size()));
    lsv->setHeaderLabels(headings);
    for (int i = 0; i < static_cast<int>(columns.size()); ++i)
        lsv->setColumnWidth(i, columns[static_cast<size_t>(i)].second);
    // Report view, no in-place editing, selection kept when the focus leaves, small icons; whole
    // rows are selected and rows alternate in shade.
    lsv->setRootIsDecorated(false);
    lsv->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lsv->setSelectionBehavior(QAbstractItemView::SelectRows);
    lsv->setAlternatingRowColors(true);
    lsv->setIconSize(QSize(16, 16));
    // Without this the last column would grow to fill the list and ignore its given width.
    lsv->header()->setStretchLastSection(false);
}

// Finds a row by its key and makes it at the first request, so the refreshes need no separate step
// for new devices. The search is linear, which suits short lists. nText is used only for a new
// row; a row that is found keeps the number it was made with.
QTreeWidgetItem* frmPool::Row(QTreeWidget* lsv, const QString& sKey, int32_t nText) {
    for (int i = 0; i < lsv->topLevelItemCount(); ++i)
        if (lsv->topLevelItem(i)->data(0, Qt::UserRole).toString() == sKey) return lsv->topLevelItem(i);
    // Passing the tree as parent appends the row at the end and gives the tree ownership of it.
    auto* row = new QTreeWidgetItem(lsv, QStringList{QString::number(nText)});
    // The key sits in the user data of column 0, apart from the number shown there, so the
    // displayed text plays no part in the search.
    row->setData(0, Qt::UserRole, sKey);
    row->setIcon(0, m_imgOffline);
    return row;
}

void frmPool::SetOnline(QTreeWidgetItem* row, bool bLinked) {
    row->setIcon(0, bLinked ? m_imgOnline : m_imgOffline);
}

// Adds seven columns to the common eight, indexes 8 to 14, in the order lsvEthDevStat_Refresh
// writes them. No rows are made here; the refresh adds them as records appear.
void frmPool::lsvEthDevStat_Init() {
    Columns c = MonitorColumns();
    c.insert(c.end(), {{QStringLiteral("Avg Input(BPS)"), 80},
                       {LangStr(708), 80},
                       {QStringLiteral("AvgPeriod"), 80},
                       {QStringLiteral("CacheLen"), 80},
                       {LangStr(720), 112},
                       {LangStr(721), 112},
                       {QStringLiteral("SockStatus"), 112}});
    SetColumns(m_lsvEthDevStat, c);
    // Index 12 is the host name column. It is hidden, not left out, so the refresh still fills it
    // and the indexes after it stay valid.
    m_lsvEthDevStat->setColumnHidden(12, true);
}

// The bus list gets 12 columns and the single-port list 11. lsvSerialDevStat_Refresh must be
// called with the same bBus for a list, or its values land under the wrong headings.
void frmPool::lsvSerialDevStat_Init(QTreeWidget* lsv, bool bBus) {
    Columns c = MonitorColumns();
    if (bBus)
        c.insert(c.end(), {{LangStr(707) + QStringLiteral("(BPS)"), 80},
                           {LangStr(708), 80},
                           {LangStr(711) + QStringLiteral("(ms)"), 80},
                           {LangStr(712) + QStringLiteral("(ms)"), 80}});
    else
        c.insert(c.end(), {{QStringLiteral("Avg Input(BPS)"), 80},
                           {LangStr(708), 80},
                           {QStringLiteral("AvgReceiveInterval"), 80}});
    SetColumns(lsv, c);
    // Without a link the headings are already in place and the list just stays empty.
    if (!m_serial) return;
    // Rows are made in item order, so while each item exists, item i sits at row i - 1.
    // RS485RowDevice relies on that position to get from a row back to its record.
    for (int32_t i = 1; i <= m_serial->Count(); ++i)
        if (const clsDevice* d = m_serial->Item(i)) Row(lsv, QString::number(i), d->nDeviceNo);
}

// Maps a clicked row to its record by position, not by key. A row that is not in the bus list
// gives index -1, so i becomes 0 and the range test returns null; the first row gives i = 1.
clsDevice* frmPool::RS485RowDevice(QTreeWidgetItem* row) const {
    if (!m_bBus || !m_serial || !row) return nullptr;
    const int i = m_lsvRS485DevStat->indexOfTopLevelItem(row) + 1;
    return (i >= 1 && i <= m_serial->Count()) ? m_serial->Item(i) : nullptr;
}

// A double-click on a bus monitor opens its configuration; the bus keeps running meanwhile.
void frmPool::lsvRS485DevStat_DblClick(QTreeWidgetItem* row) {
    clsDevice* d = RS485RowDevice(row);
    // The dialog runs an event loop of its own, so another double-click can arrive while it is
    // open; m_devConfig keeps that from opening a second one.
    if (!d || !gRS485 || m_devConfig) return;
    frmDevConfig dlg(*gRS485, this);
    m_devConfig = &dlg;
    // Returns only when the dialog closes. The dialog holds the record by address until then, so
    // the link must not drop its records meanwhile.
    dlg.Form_ShowEx(*d);
}

void frmPool::lsvTovraStat_Init() {
    SetColumns(m_lsvTovraStat, {{LangStr(125), 48},
                                {LangStr(720), 112},
                                {LangStr(721), 112},
                                {LangStr(705), 48},
                                {LangStr(706), 112},
                                {QStringLiteral("tLastReceive"), 112},
                                {LangStr(722) + QStringLiteral("(BPS)"), 80},
                                {LangStr(723), 80},
                                {QStringLiteral("SockStatus"), 112}});
    // Index 1 is the host name, hidden here as in the Ethernet list but still written by the
    // refresh.
    m_lsvTovraStat->setColumnHidden(1, true);
}

// Rewrites each row from the current records, so skipping calls while the window is hidden loses
// nothing: the next call that passes the test shows the present state.
void frmPool::lsvSerialDevStat_Refresh(QTreeWidget* lsv, bool bBus) {
    if (!CanBeSeen() || !m_serial) return;
    for (int32_t i = 1; i <= m_serial->Count(); ++i) {
        const clsDevice* d = m_serial->Item(i);
        if (!d) continue;
        QTreeWidgetItem* row = Row(lsv, QString::number(i), d->nDeviceNo);
        WriteMonitorColumns(row, *d);
        if (bBus) {
            // Joins the received and the required length in one cell, for example 40/64.
            row->setText(8, QStringLiteral("%1/%2").arg(d->nInput).arg(d->nRequireLen));
            row->setText(9, Thousands(d->nTotalInput));
            row->setText(10, QString::number(d->nAvgReceiveTime));
            row->setText(11, QString::number(d->nAvgKillTime));
        } else {
            row->setText(8, QString::number(d->nInput));
            row->setText(9, Thousands(d->nTotalInput));
            // The stored interval is shown multiplied by ten, so 7 reads as 70. The bus times
            // above are shown as stored.
            row->setText(10, QString::number(d->nAvgReceiveInterval * 10));
        }
        SetOnline(row, d->bLinked);
    }
}

// Rows are keyed by socket index, not by position in the list, so a row stays with its socket even
// if the record moves to another place.
void frmPool::lsvEthDevStat_Refresh() {
    if (!CanBeSeen() || !gEthDevList || !m_eth) return;
    for (int32_t i = 1; i <= gEthDevList->Count(); ++i) {
        const clsDevice* d = gEthDevList->Item(i);
        QTreeWidgetItem* row = Row(m_lsvEthDevStat, cltEthDev::Key(d->nSockIndex), d->nSockIndex);
        WriteMonitorColumns(row, *d);
        row->setText(8, QString::number(d->nInput));
        row->setText(9, Thousands(d->nTotalInput));
        row->setText(10, QString::number(d->nAvgReceiveInterval * 10));
        row->setText(11, QString::number(d->nReceiveLen));
        row->setText(12, d->sHostName);
        row->setText(13, d->sHostIP);
        // The state is asked of the link itself and not read from the record, which is why m_eth
        // is tested at the top as well as the list.
        row->setText(14, SockStateName(m_eth->SocketState(d->nSockIndex)));
        SetOnline(row, d->bLinked);
    }
}

// Works like the Ethernet refresh, with the key again built from the socket index. The first
// column shows that same index as a number.
void frmPool::lsvTovraStat_Refresh() {
    if (!CanBeSeen() || !gTovraList || !m_tovra) return;
    for (int32_t i = 1; i <= gTovraList->Count(); ++i) {
        const clsTovra* t = gTovraList->Item(i);
        QTreeWidgetItem* row = Row(m_lsvTovraStat, cltTovra::Key(t->nSockIndex), t->nSockIndex);
        row->setText(1, t->sHostName);
        row->setText(2, t->sHostIP);
        row->setText(3, t->bLinked ? LangStr(136) : LangStr(135));
        row->setText(4, vb::GeneralDate(t->tChanged));
        row->setText(5, vb::GeneralDate(t->tLastReceive));
        row->setText(6, QString::number(t->nOutput));
        row->setText(7, Thousands(t->nTotalOutput));
        row->setText(8, SockStateName(m_tovra->ClientState(t->nSockIndex)));
        SetOnline(row, t->bLinked);
    }
}

// Clears the running figure and leaves nTotalOutput alone. The list shows nOutput as a rate, so
// the refresh has to come before this reset, or the column would read 0. There is no visibility
// test: the count must restart even while the window is hidden.
void frmPool::ResetStationOutput() {
    if (!gTovraList) return;
    for (int32_t i = 1; i <= gTovraList->Count(); ++i) gTovraList->Item(i)->nOutput = 0;
}

void frmPool::picRS485LoopMsg_Refresh() {
    // Taken every second, so the bus lines cannot pile up while nobody looks.
    const QString sText = m_serial ? m_serial->TakeLoopText() : QString();
    // Text taken while the picture is not shown is dropped, not kept for later. SetText replaces
    // the old text, so the picture holds just the latest portion.
    if (CanBeSeen() && m_bShowLoop) static_cast<LoopTextPicture*>(picRS485LoopMsg())->SetText(sText);
}

}  // namespace vido
