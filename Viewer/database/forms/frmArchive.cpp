// The archive window: building it, its layout and the paging and query modes.
#include "Viewer/database/forms/frmArchive.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>

#include "Viewer/database/clsDB.h"
#include "Viewer/database/forms/ArchivePaging.h"
#include "Viewer/database/forms/DbForms.h"
#include "Viewer/database/forms/frmBackup.h"
#include "Viewer/database/forms/frmCopyTo.h"
#include "Viewer/database/forms/frmStatistic.h"
#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsAppAttr.h"
#include "Viewer/framework/clsExamInfoAttr.h"
#include "Viewer/framework/forms/clsVarCtrl.h"
#include "common/Globals.h"
#include "common/clsAppEx.h"
#include "common/forms/FormHelpers.h"
#include "common/mdlDefine.h"
#include "common/mdlFunLib.h"

namespace {

using mdlFunLib::PixelsToTwips;
using mdlFunLib::TwipsRect;
using mdlFunLib::TwipsToPixels;

// Sizes here are in twips; they become pixels only where a widget is sized or placed, through
// TwipsToPixels or TwipsRect.
constexpr int kFormWidth = 13500;
constexpr int kFormHeight = 9000;
constexpr int kSearchWidth = 2535;
constexpr int kSearchHeight = 2175;
constexpr int kManageHeight = 1335;  // cut from 1815 so that the hidden Statistic slot does not show
constexpr int kButtonWidth = 2055;
constexpr int kButtonHeight = 375;
constexpr int kStripWidth = 3045;
constexpr int kStripHeight = 285;

// A column of the exam list: key, width in twips when shown, and whether it is shown (read when
// the window loads). The headers are in ColumnHeaders, in the same order.
struct Column {
    const char* key;
    int nWidth;
    // A function rather than a bool, so the static table can be built before gExamInfoAttr and
    // gAppEx are set; InitExamList asks it once for each window built.
    bool (*shown)();
};

bool Always() {
    return true;
}
bool Never() {
    return false;
}
// Taking the member pointer as a template argument makes each flag a plain function that fits
// Column::shown, which could not hold a capturing lambda. With no gExamInfoAttr the column counts
// as not shown.
template <int32_t clsExamInfoAttr::*flag>
bool Flag() {
    return gExamInfoAttr != nullptr && gExamInfoAttr->*flag != 0;
}
bool Debugging() {
    return gAppEx != nullptr && gAppEx->nDEBUG != 0;
}

// The position of a column is a contract: the commands read the exam ID from cell 0 and the file
// stem from cell 14 (sFilePath), and ColumnHeaders lists its texts in this order. Hide a column by
// its shown function; removing or moving one shifts the cells the commands read.
const Column kColumns[] = {
    {"nExamID", 900, Always},
    {"sID", 1500, Flag<&clsExamInfoAttr::nID>},
    {"sName", 1500, Always},
    {"tBirthday", 1500, Flag<&clsExamInfoAttr::nBirthday>},
    {"nAge", 750, Flag<&clsExamInfoAttr::nAge>},
    {"sFetationTimes_LaborTimes", 750, Flag<&clsExamInfoAttr::nGP>},
    {"tEDC", 1500, Flag<&clsExamInfoAttr::nEDC>},
    {"sGesWeek_GesDay", 750, Flag<&clsExamInfoAttr::nGesWeek>},
    {"sInHospID", 1500, Flag<&clsExamInfoAttr::nInHospID>},
    {"sBedNo", 1500, Flag<&clsExamInfoAttr::nBedNo>},
    {"sClinicID", 1500, Flag<&clsExamInfoAttr::nClinicID>},
    {"sStyle", 1500, Flag<&clsExamInfoAttr::nStyle>},
    {"tStart", 2250, Always},
    {"nTimeLen", 750, Always},
    {"sFilePath", 3750, Always},
    {"sDoctor", 0, Never},
    {"tDoctorSignature", 0, Never},
    {"sTechnologist", 0, Never},
    {"tTechSignature", 0, Never},
    {"sDevName", 1500, Debugging},
    {"nDevNo", 0, Never},
    {"sStation", 1500, Debugging},
};

QStringList ColumnHeaders() {
    // One text for each entry of kColumns, 22 in all; the two signature dates (columns 16 and 18)
    // share text 250.
    return {LangStr(325), LangStr(310), LangStr(311), LangStr(309), LangStr(316), LangStr(330),
            LangStr(308), LangStr(312), LangStr(318), LangStr(319), LangStr(317), LangStr(323),
            LangStr(320), LangStr(321), LangStr(333), LangStr(249), LangStr(250), LangStr(251),
            LangStr(250), LangStr(331), LangStr(332), LangStr(334)};
}

}  // namespace

frmArchive::Ports frmArchive::RealPorts() {
    Ports p;
    p.askCopyTo = [](QWidget* owner) {
        QString sFolder;
        // A cancelled dialog becomes an empty optional, which mnuExamCopyTo_Click takes as the
        // sign to copy nothing.
        return frmCopyTo::Ask(sFolder, owner) ? std::optional<QString>(sFolder) : std::nullopt;
    };
    p.openBackup = [](QWidget* owner) {
        frmBackup dlg(owner);
        dlg.Form_ShowEx();
    };
    p.askStatistic = [](QWidget* owner) -> std::optional<std::pair<vb::Date, vb::Date>> {
        frmStatistic dlg(owner);
        dlg.exec();
        // The dialog's own bOK decides, not the result of exec(); without it cmdStatistic_Click
        // returns before it clears the list.
        if (!dlg.bOK) return std::nullopt;
        return std::pair{dlg.tStartDate, dlg.tEndDate};
    };
    p.pause = [](int nMs) { mdlFunLib::Delay(nMs, true); };
    return p;
}

// Members are initialised in the order the header declares them, so a frame must be declared
// before the widgets that name it as parent: cmdExamMove needs picExamMove, which needs fraExam.
// The Qt parents delete the widgets; only the two clsVarCtrl objects are held by smart pointers.
frmArchive::frmArchive(QWidget* parent, Ports ports)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      fraExam(new QGroupBox(this)),
      lsvExam(new QTreeWidget(fraExam)),
      picExamMove(new QWidget(fraExam)),
      cmdExamMove{new QToolButton(picExamMove), new QToolButton(picExamMove), new QToolButton(picExamMove),
                  new QToolButton(picExamMove)},
      lblExamMove(new QLabel(picExamMove)),
      lblExamCount(new QLabel(fraExam)),
      lblExamCountCaption(new QLabel(fraExam)),
      fraSearch(new QGroupBox(this)),
      cboField(new QComboBox(fraSearch)),
      txtQueryKey(new QLineEdit(fraSearch)),
      cmdQuery(new QPushButton(fraSearch)),
      cmdRefresh(new QPushButton(fraSearch)),
      fraExamManage(new QGroupBox(this)),
      cmdLoad(new QPushButton(fraExamManage)),
      cmdBackup(new QPushButton(fraExamManage)),
      cmdStatistic(new QPushButton(fraExamManage)),
      cmdCancel(new QPushButton(this)),
      mnuExamPopup(new QMenu(this)),
      m_queryDate(std::make_unique<clsVarCtrl>()),
      m_queryKey(std::make_unique<clsVarCtrl>()),
      m_ports(std::move(ports)) {
    setObjectName(QStringLiteral("frmArchive"));
    lsvExam->setObjectName(QStringLiteral("lsvExam"));
    cboField->setObjectName(QStringLiteral("cboField"));
    txtQueryKey->setObjectName(QStringLiteral("txtQueryKey"));
    setModal(true);
    setWindowTitle(LangStr(67));
    InitExamList();
    InitExamMenu();
    InitExamManage();
    InitSearch();
    mdlFunLib::SetFormFont(this);
    resize(TwipsToPixels(kFormWidth), TwipsToPixels(kFormHeight));
    // Comes after the Init calls because it measures fraSearch and cmdCancel, which InitSearch
    // sizes, and it replaces the rows a page that InitExamManage set.
    Form_Resize();
}

// Defined here, where clsVarCtrl is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
frmArchive::~frmArchive() = default;

void frmArchive::InitExamList() {
    fraExam->setTitle(LangStr(269));
    lsvExam->setColumnCount(static_cast<int>(std::size(kColumns)));
    lsvExam->setHeaderLabels(ColumnHeaders());
    lsvExam->setRootIsDecorated(false);
    lsvExam->setUniformRowHeights(true);
    lsvExam->setAllColumnsShowFocus(true);
    // Several rows can be chosen: Load and Copy to take every selected row, while Delete takes
    // only the current one.
    lsvExam->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lsvExam->setSelectionBehavior(QAbstractItemView::SelectRows);
    lsvExam->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lsvExam->setContextMenuPolicy(Qt::CustomContextMenu);
    lsvExam->header()->setStretchLastSection(false);
    for (int i = 0; i < static_cast<int>(std::size(kColumns)); ++i) {
        const Column& c = kColumns[i];
        // The width counts as well: an entry of width 0 stays hidden even if its function says it
        // is shown.
        const bool bShown = c.shown() && c.nWidth > 0;
        // A column not shown keeps its place, with no width.
        lsvExam->setColumnWidth(i, bShown ? TwipsToPixels(c.nWidth) : 0);
        lsvExam->setColumnHidden(i, !bShown);
    }
    // The lambda drops the item and column the signal passes. Loading goes by the selection, not
    // by the row that was double-clicked.
    connect(lsvExam, &QTreeWidget::itemDoubleClicked, this, [this] { cmdLoad_Click(); });
    // The signal carries no button, so the right one is passed on to satisfy the check in
    // lsvExam_MouseDown. The position is relative to the list's viewport, which is what that
    // method maps from.
    connect(lsvExam, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { (void)lsvExam_MouseDown(Qt::RightButton, pos); });
}

void frmArchive::InitExamMenu() {
    // The actions are kept in members because RefreshExamState switches them on and off with the
    // list's contents.
    mnuExamCopyTo = mnuExamPopup->addAction(LangStr(848), this, &frmArchive::mnuExamCopyTo_Click);
    mnuExamMailTo = mnuExamPopup->addAction(LangStr(849));
    mnuExamDepart1 = mnuExamPopup->addSeparator();
    mnuExamReviewReport = mnuExamPopup->addAction(LangStr(850));
    mnuExamDepart2 = mnuExamPopup->addSeparator();
    mnuExamDelete = mnuExamPopup->addAction(LangStr(9), this, &frmArchive::mnuExamDelete_Click);
    // Mail to and the review report have no command behind them.
    mnuExamMailTo->setVisible(false);
    mnuExamDepart1->setVisible(false);
    mnuExamReviewReport->setVisible(false);
}

void frmArchive::InitExamManage() {
    cmdLoad->setText(LangStr(261));
    cmdBackup->setText(LangStr(832));
    cmdStatistic->setText(LangStr(262));
    // Hidden but still laid out and connected, so cmdStatistic_Click can be reached by showing the
    // button. Its slot at 1200 twips lies partly inside the frame, which is 1335 high.
    cmdStatistic->setVisible(false);
    fraExamManage->resize(TwipsToPixels(kSearchWidth), TwipsToPixels(kManageHeight));
    cmdLoad->setGeometry(TwipsRect(240, 240, kButtonWidth, kButtonHeight));
    cmdBackup->setGeometry(TwipsRect(240, 720, kButtonWidth, kButtonHeight));
    cmdStatistic->setGeometry(TwipsRect(240, 1200, kButtonWidth, kButtonHeight));
    connect(cmdLoad, &QPushButton::clicked, this, &frmArchive::cmdLoad_Click);
    connect(cmdBackup, &QPushButton::clicked, this, &frmArchive::cmdBackup_Click);
    connect(cmdStatistic, &QPushButton::clicked, this, &frmArchive::cmdStatistic_Click);

    picExamMove->resize(TwipsToPixels(kStripWidth), TwipsToPixels(kStripHeight));
    // The order must match archivepaging::Button, since the index of a button is handed to
    // NewPointer as it is: 0 first, 1 previous, 2 next, 3 last.
    const QStyle::StandardPixmap icons[] = {QStyle::SP_MediaSkipBackward, QStyle::SP_MediaSeekBackward,
                                            QStyle::SP_MediaSeekForward, QStyle::SP_MediaSkipForward};
    // Neighbours overlap by 15 twips so that their borders meet: button 0 ends at 255 and button 1
    // starts at 240; the label runs from 480 to 2535 and button 2 starts at 2520.
    const int lefts[] = {0, 240, 2520, 2760};
    for (int i = 0; i < 4; ++i) {
        cmdExamMove[i]->setObjectName(QStringLiteral("cmdExamMove%1").arg(i));
        cmdExamMove[i]->setIcon(style()->standardIcon(icons[i]));
        cmdExamMove[i]->setGeometry(TwipsRect(lefts[i], 0, 255, 255));
        cmdExamMove[i]->setAutoRaise(false);
        // The index is captured by value, as the loop variable is gone by the time a button is
        // clicked.
        connect(cmdExamMove[i], &QToolButton::clicked, this, [this, i] { cmdExamMove_Click(i); });
    }
    lblExamMove->setGeometry(TwipsRect(480, 0, 2055, 255));
    lblExamMove->setAlignment(Qt::AlignCenter);
    lblExamMove->setFrameShape(QFrame::Panel);
    lblExamMove->setFrameShadow(QFrame::Sunken);
    lblExamCountCaption->resize(TwipsToPixels(1200), TwipsToPixels(255));
    lblExamCount->resize(TwipsToPixels(1200), TwipsToPixels(255));
    nExamRecCount = 0;
    nExamRecPtr = 0;
    // Only a starting value: Form_Resize overwrites it from the real list height before the first
    // page is read.
    nExamRecPerPage = 46;
}

void frmArchive::InitSearch() {
    cmdQuery->setText(LangStr(260));
    cmdRefresh->setText(LangStr(851));
    cmdCancel->setText(LangStr(7));
    lblExamCountCaption->setText(LangStr(263));
    fraSearch->resize(TwipsToPixels(kSearchWidth), TwipsToPixels(kSearchHeight));
    cboField->setGeometry(TwipsRect(240, 240, kButtonWidth, 315));
    txtQueryKey->setGeometry(TwipsRect(240, 600, kButtonWidth, 315));
    cmdQuery->setGeometry(TwipsRect(240, 1080, kButtonWidth, kButtonHeight));
    cmdRefresh->setGeometry(TwipsRect(240, 1560, kButtonWidth, kButtonHeight));
    cmdCancel->resize(TwipsToPixels(kButtonWidth), TwipsToPixels(kButtonHeight));
    // The item data is the field's index in the field table.
    const auto on = [](int32_t clsExamInfoAttr::*flag, int32_t want) {
        // A want of 0 accepts a flag with any value but 0; any other want must match exactly, so
        // with -1 a flag of 1 does not offer the field. Without gExamInfoAttr the optional fields
        // are left out.
        return gExamInfoAttr != nullptr &&
               (want == 0 ? gExamInfoAttr->*flag != 0 : gExamInfoAttr->*flag == want);
    };
    // Entries can be missing, so a position in the box is not a field index: without sID, sName
    // stands at position 0 but carries 1. DoQuery therefore reads the item data.
    if (on(&clsExamInfoAttr::nID, 0)) cboField->addItem(LangStr(310), 0);
    cboField->addItem(LangStr(311), 1);
    if (on(&clsExamInfoAttr::nInHospID, -1)) cboField->addItem(LangStr(318), 2);
    if (on(&clsExamInfoAttr::nClinicID, -1)) cboField->addItem(LangStr(317), 3);
    cboField->addItem(LangStr(320), 4);
    // Looks up the field of the last query by name. With no database, or a name that is not in
    // kFields, this stays -1 and the first entry is chosen.
    int at = -1;
    if (gDB)
        for (int i = 0; i < static_cast<int>(std::size(archivequery::kFields)); ++i)
            if (gDB->sQueryItem == QLatin1String(archivequery::kFields[i].name))
                at = mdlFunLib::FindComboItem(i, cboField, true);
    cboField->setCurrentIndex(at >= 0 ? at : 0);
    const QString sFormat = gAppAttr ? gAppAttr->sDateFormat : QStringLiteral("yyyy-mm-dd");
    // DoQuery picks one of these two checkers by the field's data type: this one for a date (type
    // 2), m_queryKey for text.
    m_queryDate->InitDate(QString(), sFormat, vb::DateSerial(2000, 1, 1), vb::DatePart(mdlFunLib::Now()),
                          false);
    m_queryKey->InitString(QString(), 20, false);
    connect(cmdQuery, &QPushButton::clicked, this, &frmArchive::DoQuery);
    connect(cmdRefresh, &QPushButton::clicked, this, &frmArchive::cmdRefresh_Click);
    // Leaves without CollectSelected, so the caller's list gains no exam IDs.
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(txtQueryKey, &QLineEdit::returnPressed, this, &frmArchive::DoQuery);
}

void frmArchive::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    Form_Resize();
}

// Lays the window out in twips from its current size, with the search and manage frames at the
// right and the exam frame filling the rest. At 13500 wide, left is 13500 - 2535 - 180 = 10785 and
// the exam frame is 10485 wide, so it ends at 10605, 180 short of the search frame.
void frmArchive::Form_Resize() {
    const int W = PixelsToTwips(width());
    const int H = PixelsToTwips(height());
    const int searchW = PixelsToTwips(fraSearch->width());
    const int searchH = PixelsToTwips(fraSearch->height());
    const int left = W - searchW - 180;
    fraSearch->move(TwipsToPixels(left), TwipsToPixels(120));
    fraExamManage->move(TwipsToPixels(left), TwipsToPixels(120 + searchH + 120));
    const int cancelW = PixelsToTwips(cmdCancel->width());
    const int cancelH = PixelsToTwips(cmdCancel->height());
    cmdCancel->move(TwipsToPixels(left + (searchW - cancelW) / 2), TwipsToPixels(H - cancelH - 240));
    // The clamps keep a very small window from giving the frame or the list a negative size.
    const int frameW = std::max(0, W - searchW - 480);
    const int frameH = std::max(0, H - 360);
    fraExam->setGeometry(TwipsRect(120, 120, frameW, frameH));
    const int listW = std::max(0, frameW - 480);
    const int listH = std::max(0, frameH - 1050);
    lsvExam->setGeometry(TwipsRect(240, 360, listW, listH));
    // The paging strip and the result count share this place under the list; ShowPagingMode and
    // ShowResultMode see to it that only one of them is visible.
    const int below = TwipsToPixels(360 + listH + 180);
    picExamMove->move(TwipsToPixels(240), below);
    lblExamCountCaption->move(TwipsToPixels(240), below);
    lblExamCount->move(TwipsToPixels(1500), below);
    // Sets the page size but reads no rows, so a page already in the list stays as it was until
    // the next read. A window 9000 high has a frame of 8640 and a list of 7590, which gives (7590
    // - 1050) / 195 = 33.5, so 34 rows.
    nExamRecPerPage = archivepaging::RowsPerPage(listH);
}

void frmArchive::keyPressEvent(QKeyEvent* event) {
    // F1 stops here; other keys go on to QDialog, whose Escape handling closes the window without
    // loading.
    if (dbforms::HelpKey(event)) return;
    QDialog::keyPressEvent(event);
}

void frmArchive::Prepare(QStringList& RecordNoCol) {
    // Only the address is kept, so the caller's list must live as long as the window can still be
    // used; cmdLoad_Click appends to it.
    m_records = &RecordNoCol;
    // The caller has sized the window, and the user cannot change it (a fixed border); a window not
    // yet shown gets its resize event only when it shows, and the first page must already have the
    // size's rows.
    setFixedSize(size());
    Form_Resize();
    LoadLastPage();
}

void frmArchive::Form_ShowEx(QStringList& RecordNoCol) {
    Prepare(RecordNoCol);
    exec();
}

// Used for the first page and for Refresh, and it also brings the window back from a query's
// result. The read comes before RefreshExamState, which takes the label and the enabled buttons
// from nExamRecPtr and nExamRecCount.
void frmArchive::LoadLastPage() {
    lsvExam->clear();
    if (gDB) {
        dbforms::TreeRows rows(lsvExam);
        (void)gDB->Exam_GetOnePage(rows, nExamRecPtr, nExamRecPerPage, nExamRecCount, clsDB::PageFrom::kLast);
    }
    SelectLastRow();
    RefreshExamState(true);
    ShowPagingMode();
}

void frmArchive::SelectLastRow() {
    const int n = lsvExam->topLevelItemCount();
    if (n == 0) return;
    QTreeWidgetItem* last = lsvExam->topLevelItem(n - 1);
    // Making the row current also selects it, so Load, Copy to and Delete have a row to work on
    // straight after a read.
    lsvExam->setCurrentItem(last);
    lsvExam->scrollToItem(last);
}

void frmArchive::SelectFirstRow() {
    if (lsvExam->topLevelItemCount() == 0) return;
    QTreeWidgetItem* first = lsvExam->topLevelItem(0);
    lsvExam->setCurrentItem(first);
    lsvExam->scrollToItem(first);
}

void frmArchive::ShowPagingMode() {
    picExamMove->setVisible(true);
    lblExamCount->setVisible(false);
    lblExamCountCaption->setVisible(false);
}

void frmArchive::ShowResultMode() {
    picExamMove->setVisible(false);
    lblExamCount->setVisible(true);
    lblExamCountCaption->setVisible(true);
    // Lets the arrow keys move through the results at once, without a click in the list.
    lsvExam->setFocus();
}

// Brings buttons and menu in line with the list; call it after each change of the rows. Load and
// the menu depend on the rows now listed, the rest on the exam count of the database.
void frmArchive::RefreshExamState(bool bPaging) {
    const bool bRows = lsvExam->topLevelItemCount() > 0;
    lblExamCount->setText(QString::number(lsvExam->topLevelItemCount()));
    for (QAction* a : {mnuExamCopyTo, mnuExamMailTo, mnuExamReviewReport, mnuExamDelete})
        a->setEnabled(bRows);
    cmdLoad->setEnabled(bRows);
    // After a query or statistic these are left as the last page read set them, so a search that
    // found nothing does not switch off Query itself.
    if (bPaging) {
        const bool bAny = nExamRecCount > 0;
        picExamMove->setEnabled(bAny);
        cmdQuery->setEnabled(bAny);
        cmdBackup->setEnabled(bAny);
        cmdStatistic->setEnabled(bAny);
        lblExamMove->setText(archivepaging::PageLabel(nExamRecPtr, nExamRecCount));
    }
}

void frmArchive::cmdExamMove_Click(int nIndex) {
    // Focus leaves the clicked button before the buttons are disabled below.
    lsvExam->setFocus();
    // A second step arriving during the pause would clear and refill the list inside the first
    // one, so it is dropped.
    if (m_bExamMoving) return;
    m_bExamMoving = true;
    // Disabled one by one, because RefreshExamState enables the strip around them before the
    // pause; a button switched off itself stays off when its parent is enabled.
    for (QToolButton* b : cmdExamMove) b->setEnabled(false);
    // Override cursors stack, so this needs exactly one restoreOverrideCursor; a return added in
    // between would leave the wait cursor on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // With 34 rows a page and 87 exams, Last gives 53, Previous then 53 - 30.6 = 22.4, so 22, and
    // Next from there min(53, 53) = 53. Steps shorter than a page leave some rows in common.
    nExamRecPtr = archivepaging::NewPointer(nIndex, nExamRecPtr, nExamRecPerPage, nExamRecCount);
    lsvExam->clear();
    if (gDB) {
        dbforms::TreeRows rows(lsvExam);
        (void)gDB->Exam_GetOnePage(rows, nExamRecPtr, nExamRecPerPage, nExamRecCount,
                                   clsDB::PageFrom::kPointer);
    }
    lblExamMove->setText(archivepaging::PageLabel(nExamRecPtr, nExamRecCount));
    SelectLastRow();
    // A reading of a page again leaves the result mode of a query.
    RefreshExamState(true);
    ShowPagingMode();
    // The buttons stay off a moment; the pause lets window messages run, hence the guard.
    if (m_ports.pause) m_ports.pause(500);
    // Released only after the pause, so that clicks handled while it runs still meet the guard.
    m_bExamMoving = false;
    QApplication::restoreOverrideCursor();
    for (QToolButton* b : cmdExamMove) b->setEnabled(true);
}
