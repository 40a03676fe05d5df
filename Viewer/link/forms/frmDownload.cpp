/*
 * Builds the download dialog and links its widgets to m_flow, which holds the file list, the ticks
 * and the decision whether the dialog may close. Prepare fills the captions, columns and folder
 * and then loads the flow; ShowEx adds the modal loop. Clicks go to the flow, and the flow answers
 * through the private DownView overrides that fill the list, show progress and lock the controls.
 * Changes made by code are kept from coming back as user input by m_bFilling. Cancel, Escape, the
 * close button and the flow's own request all meet in TryClose.
 */
#include "Viewer/link/forms/frmDownload.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsAppAttr.h"
#include "common/forms/FileDialogs.h"
#include "common/forms/FormHelpers.h"
#include "common/funlib/Files.h"
#include "common/funlib/Text.h"
#include "common/funlib/Tick.h"
#include "common/mdlDefine.h"
#include "common/vb/Format.h"

namespace {

using mdlFunLib::TwipsRect;
using mdlFunLib::TwipsToPixels;

constexpr int kFormWidth = 14400;
constexpr int kFormHeight = 6600;
constexpr int kOptionsWidth = 2535;
constexpr int kOptionsHeight = 3000;

// The widths of the list's columns in twips (the last one, the file's list position, is hidden).
constexpr int kColumnWidths[] = {900, 1800, 2400, 1200, 1200, 900, 900, 0};
constexpr int kColProgress = 6;
constexpr int kColPos = 7;

}  // namespace

// The child widgets belong to their Qt parents, so nothing here deletes them. The flow receives
// this dialog as its view while the dialog is still under construction.
frmDownload::frmDownload(QWidget* parent, downlink::Ports ports)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      fraFile(new QGroupBox(this)),
      lsvFile(new QTreeWidget(fraFile)),
      fraOptions(new QGroupBox(this)),
      lbls0(new QLabel(fraOptions)),
      cboFileType(new QComboBox(fraOptions)),
      cmdSelect0(new QPushButton(fraOptions)),
      cmdSelect1(new QPushButton(fraOptions)),
      lbls1(new QLabel(fraOptions)),
      txtFilePath(new QLineEdit(fraOptions)),
      cmdBrowsePath(new QPushButton(fraOptions)),
      cmdDownload(new QPushButton(this)),
      cmdCancel(new QPushButton(this)),
      m_flow(std::move(ports), *this) {
    setObjectName(QStringLiteral("frmDownload"));
    lsvFile->setObjectName(QStringLiteral("lsvFile"));
    cboFileType->setObjectName(QStringLiteral("cboFileType"));
    txtFilePath->setObjectName(QStringLiteral("txtFilePath"));
    cmdDownload->setObjectName(QStringLiteral("cmdDownload"));
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    setModal(true);
    lsvFile->setRootIsDecorated(false);
    lsvFile->setSelectionBehavior(QAbstractItemView::SelectRows);
    lsvFile->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lsvFile->setAllColumnsShowFocus(true);
    txtFilePath->setReadOnly(true);
    // A read-only line edit keeps its white base, so it gets the window's colour to look like a
    // field that can't be typed in.
    QPalette grey = txtFilePath->palette();
    grey.setColor(QPalette::Base, palette().color(QPalette::Window));
    txtFilePath->setPalette(grey);
    cmdBrowsePath->setText(QStringLiteral("..."));
    lbls0->setGeometry(TwipsRect(120, 300, kOptionsWidth - 240, 255));
    cboFileType->setGeometry(TwipsRect(120, 560, kOptionsWidth - 240, 315));
    cmdSelect0->setGeometry(TwipsRect(120, 1080, kOptionsWidth - 240, 375));
    cmdSelect1->setGeometry(TwipsRect(120, 1560, kOptionsWidth - 240, 375));
    lbls1->setGeometry(TwipsRect(120, 2100, kOptionsWidth - 240, 255));
    txtFilePath->setGeometry(TwipsRect(120, 2360, kOptionsWidth - 660, 315));
    cmdBrowsePath->setGeometry(TwipsRect(kOptionsWidth - 495, 2360, 375, 315));
    // Push buttons in a QDialog are auto-default, so without this Enter could press one of them,
    // such as Download.
    for (QPushButton* b : {cmdSelect0, cmdSelect1, cmdBrowsePath, cmdDownload, cmdCancel})
        b->setAutoDefault(false);
    connect(cmdDownload, &QPushButton::clicked, this, [this] { m_flow.cmdDownload_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { TryClose(); });
    connect(cmdSelect0, &QPushButton::clicked, this, [this] { m_flow.cmdSelect_Click(0); });
    connect(cmdSelect1, &QPushButton::clicked, this, [this] { m_flow.cmdSelect_Click(1); });
    connect(cmdBrowsePath, &QPushButton::clicked, this, &frmDownload::cmdBrowsePath_Click);
    // The signal also fires when code fills the box, and with -1 when it is cleared; neither is a
    // choice by the user.
    connect(cboFileType, &QComboBox::currentIndexChanged, this, [this](int n) {
        if (!m_bFilling && n >= 0) m_flow.cboFileType_Click(n);
    });
    connect(lsvFile, &QTreeWidget::itemChanged, this, &frmDownload::ItemChanged);
    mdlFunLib::SetFormFont(this);
    resize(TwipsToPixels(kFormWidth), TwipsToPixels(kFormHeight));
}

frmDownload::~frmDownload() {
    // Override cursors form a stack for the whole application, so a dialog destroyed while busy
    // must take its own entry off or the wait cursor would stay.
    if (m_bBusy) QApplication::restoreOverrideCursor();
}

void frmDownload::Prepare(std::optional<uint16_t> nTcpPort) {
    setWindowTitle(LangStr(804));
    cmdDownload->setText(LangStr(804));
    cmdCancel->setText(LangStr(7));
    fraOptions->setTitle(LangStr(810));
    lbls0->setText(LangStr(811));
    cmdSelect0->setText(LangStr(814));
    cmdSelect1->setText(LangStr(815));
    lbls1->setText(LangStr(843));
    // The list's columns.
    lsvFile->clear();
    lsvFile->setColumnCount(static_cast<int>(std::size(kColumnWidths)));
    lsvFile->setHeaderLabels({LangStr(806), LangStr(310), LangStr(320), LangStr(321), LangStr(807), LangStr(808),
                              LangStr(809), LangStr(125)});
    for (int i = 0; i < static_cast<int>(std::size(kColumnWidths)); ++i)
        lsvFile->setColumnWidth(i, TwipsToPixels(kColumnWidths[i]));
    lsvFile->setColumnHidden(kColPos, true);
    // Clearing the box, adding the first entry and setting the index each change the current
    // index; the flag keeps these from reaching the flow as clicks.
    m_bFilling = true;
    cboFileType->clear();
    cboFileType->addItem(LangStr(812));
    cboFileType->addItem(LangStr(813));
    cboFileType->setCurrentIndex(gAppAttr != nullptr ? gAppAttr->nDownLoadFileType : 0);
    m_bFilling = false;
    // The folder the files land in, not the stored Windows form.
    txtFilePath->setText(m_flow.DownloadFolder());
    // Clears the mark of an earlier showing. If it stayed set, TryClose would return true without
    // asking the flow or ending the dialog.
    m_bClosed = false;
    m_flow.Load(nTcpPort);
    mdlFunLib::SetFormFont(this);
    // Lays the controls out at once, because the resize made in the constructor may not have
    // delivered a resize event yet.
    Form_Resize();
}

void frmDownload::ShowEx(std::optional<uint16_t> nTcpPort) {
    Prepare(nTcpPort);
    exec();
}

void frmDownload::Form_Resize() {
    const int nInnerW = mdlFunLib::PixelsToTwips(width());
    const int nInnerH = mdlFunLib::PixelsToTwips(height());
    // All in twips. At the starting width of 14400 the list frame gets 14400 - 2535 - 540 = 11325,
    // so the options begin at 120 + 11325 + 180 = 11625 and end at 14160, 240 short of the edge.
    // The lower bound of 1200 keeps the sizes positive in a very small window.
    const int nFileW = std::max(1200, nInnerW - kOptionsWidth - 540);
    const int nFileH = std::max(1200, nInnerH - 240);
    fraFile->setGeometry(TwipsRect(120, 120, nFileW, nFileH));
    lsvFile->setGeometry(TwipsRect(150, 240, nFileW - 300, nFileH - 360));
    const int nRight = 120 + nFileW;
    fraOptions->setGeometry(TwipsRect(nRight + 180, 120, kOptionsWidth, kOptionsHeight));
    cmdDownload->setGeometry(TwipsRect(nRight + 480, nInnerH - 1200, kOptionsWidth - 600, 375));
    cmdCancel->setGeometry(TwipsRect(nRight + 480, nInnerH - 660, kOptionsWidth - 600, 375));
}

void frmDownload::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    Form_Resize();
}

void frmDownload::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        mdlFunLib::ShowFormHelp();
        return;
    }
    QDialog::keyPressEvent(event);
}

// --- what the flow shows -----------------------------------------------------------------------------

void frmDownload::AddListItem(const down::DownFile& f, int32_t nPos, bool bTicked) {
    // Giving the list as parent appends the item as the last row. The texts and the check state
    // set below raise itemChanged, so the caller must hold m_bFilling.
    auto* item = new QTreeWidgetItem(lsvFile);
    item->setText(0, QString::number(f.nFileNo));
    item->setText(1, f.sID);
    const QString sFormat =
        gAppAttr != nullptr ? gAppAttr->sDateFormat_hhmmss : QStringLiteral("yyyy-mm-dd hh:nn:ss");
    item->setText(2, f.tStart == vb::kNullDate ? QString() : vb::FormatDate(f.tStart, sFormat));
    item->setText(3, mdlFunLib::SecToHMS(f.nCTGLen));
    item->setText(4, mdlFunLib::SizeToStr(f.nFileSize));
    item->setText(5, f.bNew ? QStringLiteral("Yes") : QStringLiteral("No"));
    // This is the index into the flow's FileList, which is separate from the row the file is shown
    // in.
    item->setText(kColPos, QString::number(nPos));
    item->setFlags((item->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsEditable);
    item->setCheckState(0, bTicked ? Qt::Checked : Qt::Unchecked);
}

void frmDownload::ShowFileList() {
    // Without the flag, each new item's check state would be reported to the flow as a tick by the
    // user while its rows are being walked.
    m_bFilling = true;
    lsvFile->clear();
    for (const clsDownFlow::Row& r : m_flow.Rows())
        AddListItem(m_flow.FileList()[static_cast<size_t>(r.nPos)], r.nPos, r.bTicked);
    m_bFilling = false;
}

void frmDownload::ItemChanged(QTreeWidgetItem* item, int column) {
    // Column 0 carries the check box. Progress texts change another column and raise the same
    // signal, so they must be passed over.
    if (m_bFilling || column != 0) return;
    // The flow counts rows from 1 and the tree from 0, so the first item is reported as row 1.
    m_flow.SetTicked(lsvFile->indexOfTopLevelItem(item) + 1, item->checkState(0) == Qt::Checked);
}

void frmDownload::ShowProgress(int32_t nRow, float fProgress) {
    // Rows count from 1 here too. A row outside the list, such as 0, gives a null item and is
    // ignored.
    QTreeWidgetItem* item = lsvFile->topLevelItem(nRow - 1);
    if (item == nullptr) return;
    // The progress is a fraction: 0.256 is shown as "25.6%".
    item->setText(kColProgress,
                  vb::FormatNumber(static_cast<double>(fProgress) * 100.0, QStringLiteral("0.0")) +
                      QStringLiteral("%"));
    lsvFile->scrollToItem(item);
}

void frmDownload::SetControlsEnabled(bool b) {
    fraFile->setEnabled(b);
    fraOptions->setEnabled(b);
    cmdDownload->setEnabled(b);
    // Cancel stays usable even when the rest is locked, so a running download can still be asked
    // to stop.
    cmdCancel->setEnabled(true);
}

void frmDownload::SetFetching() {
    fraFile->setEnabled(false);
    fraOptions->setEnabled(false);
    cmdCancel->setEnabled(false);
    cmdDownload->setText(LangStr(837));
}

void frmDownload::SetBusy(bool b) {
    // Only a change of state touches the cursor stack, so repeated calls with the same value still
    // leave one push for one pop.
    if (b == m_bBusy) return;
    m_bBusy = b;
    if (b)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void frmDownload::CloseDialog() {
    // The flow's request passes the same QueryUnload question as a click on Cancel.
    TryClose();
}

// --- the user's side ---------------------------------------------------------------------------------

void frmDownload::cmdBrowsePath_Click() {
    QString sPath = mdlFunLib::TrimEx(txtFilePath->text());
    // BrowseFolder works on sPath itself, so comparing it with the field's text afterwards shows
    // whether another folder was chosen.
    mdlFunLib::BrowseFolder(sPath, this, true);
    // Without a new choice the stored text stays as it is.
    if (sPath == mdlFunLib::TrimEx(txtFilePath->text())) return;
    txtFilePath->setText(sPath);
    m_flow.SetDownloadPath(sPath);
}

// Returns true once the dialog is closed, and false when the flow refuses, in which case nothing
// has changed. A second call after a close does nothing more.
bool frmDownload::TryClose() {
    if (m_bClosed) return true;
    if (!m_flow.QueryUnload()) return false;
    // Set before done(), so a close event or a reject arriving from within it finds the dialog
    // already closed and doesn't ask the flow again.
    m_bClosed = true;
    SetBusy(false);
    done(QDialog::Rejected);
    return true;
}

// QDialog calls this for Escape; without the override the dialog would close without asking the
// flow.
void frmDownload::reject() {
    TryClose();
}

void frmDownload::closeEvent(QCloseEvent* event) {
    if (m_bClosed || TryClose())
        event->accept();
    else
        event->ignore();
}
