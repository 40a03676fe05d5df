// The bed view's side of its CTG pane and overview: the pane's controls, auto play, the
// right-click menu with its enabling rules and commands, Copy To, the double click, and the
// overview's sections.
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenu>
#include <QScrollBar>
#include <QToolButton>

#include "Viewer/bed/BedFiles.h"
#include "Viewer/bed/clsDevice.h"
#include "Viewer/database/forms/frmCopyTo.h"
#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsAppAttr.h"
#include "Viewer/mainwindow/frmView.h"
#include "Viewer/panes/ChartPaint.h"
#include "Viewer/panes/PaneWidgets.h"
#include "Viewer/panes/clsFullCTG.h"
#include "Viewer/recording/RecordingIO.h"
#include "Viewer/setup/cltUser.h"
#include "common/funlib/ErrorLog.h"
#include "common/funlib/Files.h"
#include "common/funlib/FolderWalk.h"
#include "common/funlib/Settings.h"
#include "common/mdlDefine.h"
#include "common/platform/Paths.h"
#include "common/vb/Convert.h"

namespace {

// The auto-play strip: 975 x 255 twips, four buttons of 255 x 225 twips 240 twips apart.
constexpr int kStripWidth = 65;
// At 15 twips to the pixel the strip is 65 x 17 and a button 17 x 15. The pitch of 16 is one less
// than the button width, so neighbours share a pixel column and the fourth button ends at 3 * 16 +
// 17 = 65, exactly the strip's width.
constexpr int kStripHeight = 17;
constexpr int kButtonWidth = 17;
constexpr int kButtonHeight = 15;
constexpr int kButtonPitch = 16;

// Walks up the parent chain starting with w itself, so the container counts as inside itself. A
// null w, which Qt reports when no widget has the focus, gives false.
bool Inside(const QWidget* w, const QWidget* container) {
    for (; w; w = w->parentWidget())
        if (w == container) return true;
    return false;
}

}  // namespace

std::function<bool(QString&, QWidget*)> frmView::askCopyFolder = &frmCopyTo::Ask;

// Needs the pane containers and mnuCTGPopup to exist already. It builds the controls and the menu
// first and the pane's controller last, because the controller is handed the finished controls.
void frmView::CTGPic_Init() {
    QWidget* back = pane[viewlayout::picCTGBack];
    picCTG = new PanePicture(back);
    picCTG->setObjectName(QStringLiteral("picCTG"));
    hsbCTG = new QScrollBar(Qt::Horizontal, back);
    hsbCTG->setObjectName(QStringLiteral("hsbCTG"));
    picAutoPlay = new QWidget(back);
    picAutoPlay->setObjectName(QStringLiteral("picAutoPlay"));
    picAutoPlay->setFocusPolicy(Qt::StrongFocus);
    picAutoPlay->resize(kStripWidth, kStripHeight);
    const char* const pictures[4] = {"b120", "b124", "b125", "b123"};
    for (int i = 0; i < 4; ++i) {
        QToolButton* b = new QToolButton(picAutoPlay);
        b->setGeometry(i * kButtonPitch, 0, kButtonWidth, kButtonHeight);
        // A button that refuses the focus leaves it with the strip, so clicking from one button to
        // the next does not look like leaving it.
        b->setFocusPolicy(Qt::NoFocus);
        b->setIcon(QIcon(QPixmap::fromImage(chart::PaneImage(QString::fromLatin1(pictures[i])))));
        b->setIconSize(QSize(12, 12));
        connect(b, &QToolButton::clicked, this, [this, i] { cmdAutoPlay_Click(i); });
        cmdAutoPlay[static_cast<size_t>(i)] = b;
    }
    // The signal covers the whole application, so both ends are tested: only a move from inside
    // the strip to outside it stops the play. Switching to another program counts too, as the new
    // widget is then null.
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (Inside(old, picAutoPlay) && !Inside(now, picAutoPlay)) picAutoPlay_LostFocus();
    });

    mnuCTGPopup->setObjectName(QStringLiteral("mnuCTGPopup"));
    // A null handler leaves the item unconnected, for commands that need an argument or belong to
    // CTGPic. Those get a lambda that reads CTGPic or nPopupDot when the item is chosen, which is
    // why CTGPic may still be null here.
    const auto item = [this](QMenu* m, const QString& sText, void (frmView::*handler)()) {
        QAction* a = m->addAction(sText);
        if (handler) connect(a, &QAction::triggered, this, handler);
        return a;
    };
    // The hidden auto-play items and the first separator are never shown.
    const QString sPlay[4] = {LangStr(95), LangStr(96), LangStr(97), LangStr(98)};
    for (int i = 0; i < 4; ++i) {
        QAction* a = mnuCTGPopup->addAction(sPlay[i]);
        a->setVisible(false);
        connect(a, &QAction::triggered, this, [this, i] { cmdAutoPlay_Click(i); });
    }
    mnuCTGPopup->addSeparator()->setVisible(false);
    mnuEventAdd = item(mnuCTGPopup, LangStr(99), nullptr);
    connect(mnuEventAdd, &QAction::triggered, this, [this] { CTGPic->Event_Add(); });
    mnuEventEdit = item(mnuCTGPopup, LangStr(101), nullptr);
    connect(mnuEventEdit, &QAction::triggered, this, [this] { CTGPic->Event_Edit(true); });
    mnuEventDel = item(mnuCTGPopup, LangStr(100), nullptr);
    connect(mnuEventDel, &QAction::triggered, this, [this] { CTGPic->Event_Del(); });
    mnuCTGPopup->addSeparator();
    mnuSetStart = item(mnuCTGPopup, LangStr(102), &frmView::mnuSetStart_Click);
    mnuSetEnd = item(mnuCTGPopup, LangStr(103), &frmView::mnuSetEnd_Click);
    mnuCTGPopup->addSeparator();
    mnuCopyTo = item(mnuCTGPopup, LangStr(848), &frmView::mnuCopyTo_Click);
    mnuCTGPopup->addSeparator();
    mnuSaveBefore = item(mnuCTGPopup, LangStr(104), nullptr);
    connect(mnuSaveBefore, &QAction::triggered, this, [this] { CMD_SaveBefore(nPopupDot); });
    mnuSpace1 = mnuCTGPopup->addAction(QStringLiteral(" "));
    // A blank row that can never be chosen; it only puts space between the save and the clear
    // commands, and the setting read below decides whether it shows.
    mnuSpace1->setEnabled(false);
    mnuCTGPopup->addSeparator();
    mnuClearBefore = item(mnuCTGPopup, LangStr(105), nullptr);
    connect(mnuClearBefore, &QAction::triggered, this, [this] { CMD_ClearBefore(nPopupDot); });
    mnuClearAll = item(mnuCTGPopup, LangStr(106), &frmView::CMD_ClearAll);
    mnuRemoveSelected = item(mnuCTGPopup, LangStr(108), &frmView::CMD_RemoveSelected);
    mnuCTGPopup->addSeparator()->setVisible(false);
    mnuOther = mnuCTGPopup->addMenu(LangStr(94));
    // Hiding the submenu's own entry takes both of its items out of reach in the popup, although
    // PreparePopup still keeps their enabled state current.
    mnuOther->menuAction()->setVisible(false);
    mnuForceRecording = item(mnuOther, LangStr(107), &frmView::mnuForceRecording_Click);
    mnuForceRecording->setCheckable(true);
    mnuNSTTimer = item(mnuOther, LangStr(109), &frmView::mnuNSTTimer_Click);
    mnuNSTTimer->setCheckable(true);
    // Read once while the view is built, so a later change of the attribute does not reach this
    // menu. Without gAppAttr the command stays hidden.
    mnuRemoveSelected->setVisible(gAppAttr && gAppAttr->nRemoveSelectedEn != 0);
    mnuSpace1->setVisible(
        vb::CLng(vb::Val(mdlFunLib::MyGetSetting(QStringLiteral("Calvora"), QStringLiteral("GUIAttr"),
                                                 QStringLiteral("nSapceMenu"), QStringLiteral("0")))) != 0);

    CTGPic = std::make_unique<clsCTGPic>();
    CTGPic->SetGUICtrl(picCTG, hsbCTG, picAutoPlay, back, this);
    // Connected after SetGUICtrl, so a change of the bar's value during that call does not come
    // back through hsbCTG_Change.
    connect(hsbCTG, &QScrollBar::valueChanged, this, &frmView::hsbCTG_Change);
    picCTG->onMouseDown = [this](Qt::MouseButton b, QPoint at) { picCTG_MouseDown(b, at); };
    picCTG->onDblClick = [this](QPoint) { picCTG_DblClick(); };
    nPopupDot = 0;
}

// Must run after CTGPic_Init: the overview receives a plain pointer to CTGPic, which the view goes
// on owning.
void frmView::FullCTG_Init() {
    QWidget* back = pane[viewlayout::picFullCTG];
    for (int i = 0; i < 2; ++i) {
        PanePicture* s = new PanePicture(back);
        s->setObjectName(QStringLiteral("picFullCTGSect%1").arg(i));
        s->onMouseDown = [this, i](Qt::MouseButton b, QPoint at) { picFullCTGSect_MouseDown(i, b, at); };
        picFullCTGSect[static_cast<size_t>(i)] = s;
    }
    vsbFullCTG = new QScrollBar(Qt::Vertical, back);
    vsbFullCTG->setObjectName(QStringLiteral("vsbFullCTG"));
    vsbFullCTG->resize(vsbFullCTG->sizeHint().width(), vsbFullCTG->height());
    FullCTG = std::make_unique<clsFullCTG>();
    FullCTG->Init(back, picFullCTGSect[0], picFullCTGSect[1], vsbFullCTG, CTGPic.get());
    // Scrolling only marks the overview for redrawing and paints nothing here, so several quick
    // steps of the bar can share one redraw.
    connect(vsbFullCTG, &QScrollBar::valueChanged, this, [this] {
        if (FullCTG) FullCTG->bFullCTGRedraw = true;
    });
}

void frmView::picFullCTGSect_MouseDown(int nIndex, Qt::MouseButton button, QPoint at) {
    if (FullCTG) FullCTG->MouseDown(nIndex, button, at.x());
}

// Runs for each change of the bar's value, whether the user or code such as cmdAutoPlay_Click made
// it. The overview is checked for null because the bar is connected before FullCTG_Init creates
// it.
void frmView::hsbCTG_Change() {
    if (CTGPic) CTGPic->Refresh();
    if (FullCTG) FullCTG->bFullCTGRedraw = true;
}

void frmView::cmdAutoPlay_Click(int nIndex) {
    // The focus must be in the strip before the play starts, because losing it is what stops the
    // play; with the focus elsewhere the watch would have nothing to notice.
    picAutoPlay->setFocus();
    switch (nIndex) {
        case 0:
            // The jumps to either end go through the scroll bar, whose change signal redraws the
            // chart and marks the overview. If the bar already stands there, no signal comes and
            // nothing is redrawn.
            hsbCTG->setValue(0);
            break;
        case 1:
            CTGPic->SetAutoPlay(-1);
            break;
        case 2:
            CTGPic->SetAutoPlay(1);
            break;
        case 3:
            hsbCTG->setValue(hsbCTG->maximum());
            break;
        default:
            break;
    }
}

void frmView::picAutoPlay_LostFocus() {
    if (CTGPic) CTGPic->SetAutoPlay(0);
}

// Expects Device and CTGPic to be set and nPopupDot to belong to the current click; PreparePopup
// sees to all three before calling. It only gathers the facts, while ctgpopup::Enabled holds the
// rules.
ctgpopup::PopupInput frmView::PopupState(bool bAddEnabled, bool bEditEnabled) const {
    ctgpopup::PopupInput in;
    in.N = Device->CTG.Count();
    in.M = conCTGDotPerMinute;
    in.nPopupDot = nPopupDot;
    in.nSelectStart = CTGPic->nSelectStart;
    in.nSelectEnd = CTGPic->nSelectEnd;
    in.bLive = Device->nDataType == clsDevice::kLive;
    in.bArchiveEn = Device->ArchiveEn();
    in.bAddEnabled = bAddEnabled;
    in.bEditEnabled = bEditEnabled;
    in.bDataCommands = true;
    return in;
}

// The checks come first, so a refused click leaves nPopupDot and the items as they were.
bool frmView::PreparePopup(Qt::MouseButton button, double x, double y) {
    if (button != Qt::RightButton || !Device || !CTGPic) return false;
    if (!gUserList || !gUserList->Over(1) || !Device->Writable()) return false;
    // Stored before PopupState reads it, and kept afterwards: the set, save and clear commands use
    // this dot when an item is chosen, not the mouse position at that moment.
    nPopupDot = CTGPic->DrawCTG.GetDotPtr(vb::CLng(x), vb::CLng(y));
    const bool bAdd = CTGPic->Event_AddEnabled(x, y);
    const bool bEdit = CTGPic->Event_EditEnabled(x, y);
    const ctgpopup::PopupEnabled e = ctgpopup::Enabled(PopupState(bAdd, bEdit));
    mnuEventAdd->setEnabled(e.bEventAdd);
    mnuEventEdit->setEnabled(e.bEventEdit);
    mnuEventDel->setEnabled(e.bEventDel);
    mnuSetStart->setEnabled(e.bSetStart);
    mnuSetEnd->setEnabled(e.bSetEnd);
    mnuCopyTo->setEnabled(e.bCopyTo);
    mnuSaveBefore->setEnabled(e.bSaveBefore);
    mnuClearBefore->setEnabled(e.bClearBefore);
    mnuClearAll->setEnabled(e.bClearAll);
    mnuRemoveSelected->setEnabled(e.bRemoveSelected);
    mnuForceRecording->setEnabled(e.bForceRecording);
    mnuNSTTimer->setEnabled(e.bNSTTimer);
    return true;
}

void frmView::picCTG_MouseDown(Qt::MouseButton button, QPoint at) {
    // popup returns at once and the commands run later from their own signals, which is why the
    // clicked place is kept in a member. The menu opens at the cursor's screen position, since the
    // given point is in chart coordinates.
    if (PreparePopup(button, at.x(), at.y())) mnuCTGPopup->popup(QCursor::pos());
}

void frmView::picCTG_DblClick() {
    // An event under the mouse takes the double click first. Otherwise, and also on a bed that
    // cannot be written, it switches the window between maximized and normal.
    if (Device && CTGPic && Device->Writable() && CTGPic->Event_DblClick(true)) return;
    if (isMaximized())
        showNormal();
    else
        showMaximized();
}

// Uses Device and CTGPic unchecked, like the other menu handlers, relying on PreparePopup to open
// the menu only when both exist.
void frmView::mnuSetStart_Click() {
    CTGPic->nSelectStart = nPopupDot;
    CTGPic->Refresh();
}

void frmView::mnuSetEnd_Click() {
    CTGPic->nSelectEnd = nPopupDot;
    CTGPic->Refresh();
}

void frmView::mnuForceRecording_Click() {
    // A triggered checkable item has already flipped its mark.
    Device->bForceRecord = mnuForceRecording->isChecked();
}

void frmView::mnuNSTTimer_Click() {
    Device->SetNSTTimer(mnuNSTTimer->isChecked());
}

// Each file is handled on its own, so one failure does not stop the rest. A file that is absent or
// that the user declines to replace counts neither as copied nor as failed: with three files
// present, one declined and one failing, the count is 1 and the list holds one name.
QStringList frmView::CopyCompanionFiles(const QString& sStem, const QString& sTraceSpelling,
                                        const QString& sFolder, int* pCopied) {
    QStringList failed;
    int nCopied = 0;
    for (const QString& ext : mdlBedFiles::CompanionExtensions()) {
        // The lock belongs to this station's work on the bed, not to the recording.
        if (ext == QStringLiteral(".lock")) continue;
        // By the name's bytes (a bed's name may be no text, which Qt's file classes cannot name),
        // its extension in whatever letter case it stands (beside a case twin, in its trace's case).
        const QString sSrc = mdlBedFiles::SpelledFile(sStem, ext, sTraceSpelling);
        if (!recording::IsPlainFile(sSrc)) continue;
        // Cuts off the folder: for "/x/b1.trc" the last slash is at 2 and the name starts at 3.
        // Without a slash the index is -1, and the whole string is the name.
        const QString sName = sSrc.mid(sSrc.lastIndexOf(u'/') + 1);
        const QString sDst = platform::JoinPath(sFolder, sName);
        // A file of that name in the folder is replaced only after a Yes (text 900, as every copy asks).
        if (mdlFunLib::EntryExists(sDst) &&
            mdlFunLib::MyMsgBox(mdlFunLib::ReadablePath(sDst) + QStringLiteral("\r\n") + LangStr(900),
                                msgbox::kYesNoQuestion) != msgbox::kYes)
            continue;
        QString sWhy;
        if (mdlFunLib::ReplaceWithCopy(sSrc, sDst, false, &sWhy)) {
            ++nCopied;
        } else {
            // The user's list gets the bare name, while the log gets both full paths and the
            // reason.
            failed << mdlFunLib::ReadablePath(sName);
            mdlFunLib::LogError(QStringLiteral("frmView.mnuCopyTo_Click"),
                                mdlFunLib::ReadablePath(sSrc) + QStringLiteral(" Copy to ") +
                                    mdlFunLib::ReadablePath(sDst) + QStringLiteral(" Fail!"),
                                0, {0, sWhy});
        }
    }
    if (pCopied != nullptr) *pCopied = nCopied;
    return failed;
}

void frmView::mnuCopyTo_Click() {
    if (!Device) return;
    QString sFolder;
    // The first test matters because calling an empty std::function throws. A cancelled dialog
    // ends the command without a message.
    if (!askCopyFolder || !askCopyFolder(sFolder, this)) return;
    int nCopied = 0;
    const QStringList failed =
        CopyCompanionFiles(Device->sFileName, Device->sTraceSpelling, sFolder, &nCopied);
    // Failures are reported even if other files were copied. The second message also appears when
    // the user declined every replacement, and a copy without failures ends silently.
    if (!failed.isEmpty())
        (void)mdlFunLib::MyMsgBox(LangStr(927) + QStringLiteral("\n") + failed.join(u'\n'),
                                  msgbox::kCritical);
    else if (nCopied == 0)
        (void)mdlFunLib::MyMsgBox(LangStr(982), msgbox::kExclamation);
}
