/*
 * Fills two tables from a bed's data and paints them into picture widgets, one for alarm settings
 * and one for key and value pairs. Each pane needs Init for its columns and clock and Resize for
 * its grid; after that TaskRun refills and repaints it at its own interval while it is visible.
 * The alarm pane also handles two buttons, which change the bed's alarms directly and check the
 * user's rights again at each click. A row is tied back to its alarm by the key in its last
 * column, not by its position.
 */
#include "Viewer/panes/TablePanes.h"

#include <QPainter>
#include <QPushButton>
#include <cmath>
#include <utility>

#include "Viewer/bed/clsAlarm.h"
#include "Viewer/bed/clsDevice.h"
#include "Viewer/bed/forms/frmAlarmEdit.h"
#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsAppAttr.h"
#include "Viewer/framework/clsBioValue.h"
#include "Viewer/framework/clsGUIAttr.h"
#include "Viewer/framework/mdlApp.h"
#include "Viewer/panes/ChartPicture.h"
#include "Viewer/panes/PaneWidgets.h"
#include "Viewer/setup/cltUser.h"
#include "common/forms/TextDraw.h"
#include "common/funlib/ErrorLog.h"
#include "common/funlib/Tick.h"
#include "common/mdlDefine.h"

namespace {
constexpr int32_t kRowHeight = 16;
}  // namespace

void PaintTable(PanePicture* pic, const clsTableView& table) {
    QImage& img = pic->Image();
    const int32_t nBack = gGUIAttr ? gGUIAttr->nBackColor : 0xFFFFFF;
    img.fill(mdlFunLib::ColorOf(nBack));
    {
        // The block ends the painter before the widget is asked to show the image.
        QPainter p(&img);
        p.setFont(pic->font());
        // Only the low 24 bits count: a full white background gets black rules and texts, and
        // other colours get white.
        p.setPen((nBack & 0xFFFFFF) == 0xFFFFFF ? QColor(0, 0, 0) : QColor(255, 255, 255));
        ChartPicture cp(p);
        table.Paint(cp);
    }
    pic->update();
}

// --- alarm settings ---

AlarmSettingPane::Ports AlarmSettingPane::RealPorts() {
    return {[](clsAlarm& alarm, QWidget* owner) {
        frmAlarmEdit dlg(alarm, owner);
        if (owner) {
            const QRect r = owner->window()->geometry();
            // Centres the dialog on the owner's window: left 100, width 800 and a dialog 300 wide
            // give 100 + 250 = 350.
            dlg.move(r.left() + (r.width() - dlg.width()) / 2, r.top() + (r.height() - dlg.height()) / 2);
        }
        dlg.exec();
        return dlg.bOK;
    }};
}

AlarmSettingPane::AlarmSettingPane(QWidget* back, Ports ports)
    : picBack(back),
      picTable(new PanePicture(back)),
      cmdSetAlarm(new QPushButton(picTable)),
      cmdDefaultAlarm(new QPushButton(picTable)),
      m_ports(std::move(ports)) {
    for (QPushButton* b : {cmdSetAlarm, cmdDefaultAlarm}) b->resize(97, 25);
    QObject::connect(cmdSetAlarm, &QPushButton::clicked, cmdSetAlarm, [this] { cmdSetAlarm_Click(); });
    QObject::connect(cmdDefaultAlarm, &QPushButton::clicked, cmdDefaultAlarm,
                     [this] { cmdDefaultAlarm_Click(); });
    picTable->onMouseDown = [this](Qt::MouseButton, QPoint at) { MouseDown(at); };
    picTable->show();
}

void AlarmSettingPane::Init(int32_t nNow) {
    cmdSetAlarm->setText(LangStr(10));
    cmdDefaultAlarm->setText(LangStr(3));
    nClock = nNow;
    Table.Init(7);
}

void AlarmSettingPane::Resize() {
    const int32_t w = picBack->width(), h = picBack->height();
    picTable->setGeometry(0, 0, w, h);
    // Halves round to the even number: 627 / 6 = 104.5 gives 104. The seventh column has width 0
    // and holds the alarm's key, which cmdSetAlarm_Click reads.
    const auto sixth = static_cast<int32_t>(std::nearbyint(w / 6.0));
    Table.SetGrid(kRowHeight, {sixth, sixth, sixth, sixth, sixth, sixth, 0});
    // Uses the picture's new height, so it must follow setGeometry: a height of 400 puts the
    // buttons at 400 - 8 - 25 = 367.
    cmdSetAlarm->move(8, picTable->height() - 8 - cmdSetAlarm->height());
    cmdDefaultAlarm->move(cmdSetAlarm->width() + 16, picTable->height() - 8 - cmdDefaultAlarm->height());
}

void AlarmSettingPane::TaskRun(int32_t nTick) {
    if (!picBack->isVisible()) return;
    if (mdlFunLib::TickDiff(nTick, nClock) < 1000) return;
    nClock = nTick;
    Draw();
}

void AlarmSettingPane::Draw() {
    Fill();
    PaintTable(picTable, Table);
}

std::vector<QString> AlarmSettingPane::MakeRow(const clsAlarm& a) {
    const clsBioValue* b = a.BioVar;
    // The order must match the header row in Fill, with the key last. An alarm without BioVar gets
    // blank caption and limits.
    return {b ? b->ShowCaption(false) : QString(),
            a.Enabled() ? LangStr(438) : LangStr(439),
            b ? b->ShowText(a.nLower, false, true) : QString(),
            b ? b->ShowText(a.nUpper, false, true) : QString(),
            QString::number(a.nKeep),
            mdlApp::AlarmLevelText(a.nLevel),
            a.sName};
}

void AlarmSettingPane::Fill() {
    Table.Clear();
    Table.AddRow({LangStr(444), LangStr(433), LangStr(434), LangStr(435),
                  LangStr(436) + QStringLiteral("(s)"), LangStr(437), QStringLiteral("Name")});
    const int32_t nCount = Device ? Device->AlarmList.Count() : 0;
    for (int32_t i = 1; i <= nCount; ++i) {
        const clsAlarm* a = Device->AlarmList.Item(i);
        // Only alarms of style 0 get a row, so rows and list positions can differ: with styles 0,
        // 1, 0, row 2 is alarm 3.
        if (a && a->nStyle == 0) Table.AddRow(MakeRow(*a));
    }
    // Row 0 is the header, so the first selection is row 1.
    if (Table.nSelRow == -1) Table.nSelRow = nCount == 0 ? -1 : 1;
    AlarmButton_Refresh();
}

bool AlarmSettingPane::ChangeAllowed() const {
    // A true result also means that Device is set, which both click handlers rely on.
    return Device && Device->AlarmList.Count() > 0 && gUserList && gUserList->Over(1) && gAppAttr &&
           gAppAttr->nTovraAlarmSelf != 0;
}

void AlarmSettingPane::AlarmButton_Refresh() {
    const bool b = ChangeAllowed();
    cmdSetAlarm->setEnabled(b);
    cmdDefaultAlarm->setEnabled(b);
}

void AlarmSettingPane::MouseDown(QPoint at) {
    Table.Hit(at.x(), at.y());
}

void AlarmSettingPane::cmdSetAlarm_Click() {
    // The rights may have changed since the buttons were last enabled; a selection left past the
    // rows of a rebuilt, shorter table points at nothing.
    if (!ChangeAllowed()) return;
    const int32_t nRow = Table.nSelRow;
    if (nRow <= 0 || nRow >= Table.nRowCount) return;
    // Looks the alarm up by its key, as the row number is no index into AlarmList.
    clsAlarm* a = Device->AlarmList.Item(Table.Item(nRow, 6));
    if (!a || a->nStyle != 0 || !m_ports.editAlarm) return;
    // On OK only this row's texts are renewed; the picture follows at the next Draw.
    if (m_ports.editAlarm(*a, picBack)) Table.SetRow(nRow, MakeRow(*a));
}

void AlarmSettingPane::cmdDefaultAlarm_Click() {
    if (!ChangeAllowed()) return;
    if (mdlFunLib::MyMsgBox(LangStr(928), msgbox::kYesNoQuestion) != msgbox::kYes) return;
    // The answer may take a while, and the bed or the rights may have changed by then, so the test
    // is repeated.
    if (!ChangeAllowed()) return;
    // Resets every alarm in the list, including those of other styles that the table leaves out.
    for (int32_t i = 1; i <= Device->AlarmList.Count(); ++i)
        if (clsAlarm* a = Device->AlarmList.Item(i)) a->DefaultAttr();
}

// --- device information ---

DevInfoPane::DevInfoPane(QWidget* back) : picBack(back), picTable(new PanePicture(back)) {
    picTable->onMouseDown = [this](Qt::MouseButton, QPoint at) { MouseDown(at); };
    picTable->show();
}

void DevInfoPane::Init(int32_t nNow) {
    nClock = nNow;
    Table.Init(2);
}

void DevInfoPane::Resize() {
    picTable->setGeometry(0, 0, picBack->width(), picBack->height());
    Table.SetGrid(kRowHeight, {150, 150});
}

void DevInfoPane::TaskRun(int32_t nTick) {
    if (!picBack->isVisible() || mdlFunLib::TickDiff(nTick, nClock) < 500) return;
    nClock = nTick;
    // Draw here only paints, unlike the alarm pane's, so Fill has to come first.
    Fill();
    Draw();
}

void DevInfoPane::Fill() {
    Table.Clear();
    Table.AddRow({LangStr(444), QStringLiteral("Original")});
    const int32_t nCount = Device ? Device->DevInfo.Count() : 0;
    for (int32_t i = 1; i <= nCount; ++i)
        if (const clsKeyItem* k = Device->DevInfo.Item(i)) Table.AddRow({k->sKey, k->sItem});
    // Each refill puts the selection back on the header row, so a cell picked by mouse stays
    // selected only until then.
    Table.nSelRow = 0;
    Table.nSelCol = 0;
}

void DevInfoPane::Draw() {
    PaintTable(picTable, Table);
}

void DevInfoPane::MouseDown(QPoint at) {
    Table.Hit(at.x(), at.y());
}
