// The main window's status strip: set-up and the once-a-second refresh, the bed buttons, the
// display areas and the silence switch.
#include "Viewer/mainwindow/StatusStrip.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <algorithm>
#include <functional>
#include <vector>

#include "Viewer/bed/Globals.h"
#include "Viewer/bed/clsAlarmLED.h"
#include "Viewer/bed/clsAlarmSound.h"
#include "Viewer/bed/clsDevice.h"
#include "Viewer/bed/cltDevice.h"
#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsAppAttr.h"
#include "Viewer/framework/clsGUIAttr.h"
#include "Viewer/framework/mdlApp.h"
#include "Viewer/mainwindow/frmView.h"
#include "Viewer/setup/cltUser.h"
#include "common/Globals.h"
#include "common/clsAppEx.h"
#include "common/forms/TextDraw.h"
#include "common/funlib/Settings.h"
#include "common/funlib/Tick.h"
#include "common/vb/Convert.h"
#include "common/vb/Format.h"

namespace {

// The strip's back colour, &H808000 as a stored colour (blue-green-red).
const QColor kStripBack(0x00, 0x80, 0x80);
// Fixed in pixels; the controls' tops and heights below are chosen to fit it.
constexpr int kStripHeight = 24;  // 360 twips
constexpr int kLEDLeft = 2, kLEDTop = 2, kLEDWidth = 27, kLEDHeight = 20;

void SetWhiteText(QLabel* l) {
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, Qt::white);
    l->setPalette(p);
}

// The system's window background colour, the load bar's box behind the bar.
QColor WindowBackground() {
    return QGuiApplication::palette().color(QPalette::Base);
}

}  // namespace

// One bed button: a button that stays down while selected (one of the group at a time), whose
// colours the bed's indicator sets on every tick.
class DevLEDButton final : public QToolButton, public LEDControl {
public:
    DevLEDButton(QWidget* parent, std::function<void()> onDblClick)
        : QToolButton(parent), m_onDblClick(std::move(onDblClick)) {
        setCheckable(true);
        SetBackColor(clsAlarmLED::kBlack);
        SetForeColor(clsAlarmLED::kWhite);
    }
    // Both setters pass their own remembered colour to SetRole, which compares and updates it.
    void SetBackColor(int32_t nColor) override { SetRole(QPalette::Button, nColor, m_nBack); }
    void SetForeColor(int32_t nColor) override { SetRole(QPalette::ButtonText, nColor, m_nFore); }

protected:
    // Drawn by hand: a style's margins and gradients would hide the number and the indicator's colour
    // on a button this small.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QRect r = rect();
        p.fillRect(r, mdlFunLib::ColorOf(m_nBack));
        const QColor light(255, 255, 255), dark(64, 64, 64);
        // A button that is down swaps the light and dark edges and moves its number by one pixel,
        // which makes it look pressed in.
        const bool down = isChecked() || isDown();
        p.setPen(down ? dark : light);
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(down ? light : dark);
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
        p.setPen(mdlFunLib::ColorOf(m_nFore));
        // The configured size where the number fits, else as large as fits: "255" must stay readable.
        QFont f = font();
        // The size falls in half points until the number fits with a pixel free on either side,
        // and stops at 6 points. A font set in pixels reports a point size of -1 and is left
        // alone.
        while (f.pointSizeF() > 6 && QFontMetrics(f).horizontalAdvance(text()) > r.width() - 2)
            f.setPointSizeF(f.pointSizeF() - 0.5);
        p.setFont(f);
        p.drawText(down ? r.translated(1, 1) : r, Qt::AlignCenter, text());
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        QToolButton::mouseDoubleClickEvent(e);
        // Runs after the base class has handled the event, and for the left button only.
        if (e->button() == Qt::LeftButton && m_onDblClick) m_onDblClick();
    }

private:
    // The indicator repaints its colours ten times a second; only a change touches the palette.
    void SetRole(QPalette::ColorRole role, int32_t nColor, int32_t& nShown) {
        if (nColor == nShown) return;
        nShown = nColor;
        QPalette p = palette();
        p.setColor(role, mdlFunLib::ColorOf(nColor));
        setPalette(p);
        update();
    }

    std::function<void()> m_onDblClick;
    // No three-byte colour equals -1, so the first colours set by the constructor pass the
    // comparison in SetRole.
    int32_t m_nBack = -1;
    int32_t m_nFore = -1;
};

// The load bar's box: it keeps the picture last drawn into it.
class LoadBox final : public QWidget {
public:
    using QWidget::QWidget;
    // Drawn by StatusBar_RS485Load_Refresh; a repaint between two refreshes just copies it.
    QImage image;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.drawImage(0, 0, image);
    }
};

namespace statusstrip {

LoadBar LoadBarFor(int32_t n, int32_t nWidth, int32_t nHeight) {
    LoadBar bar;
    // The limits belong to the lower colour: 500 is still green and 750 still yellow.
    bar.color = n <= 500 ? QColor(0, 255, 0) : n <= 750 ? QColor(255, 255, 0) : QColor(255, 0, 0);
    const double fraction = std::min(1.0, static_cast<double>(n) / 1000.0);
    // A negative cycle time (a damaged value) draws nothing rather than below the box.
    const int h = std::max(0, static_cast<int>(vb::RoundHalfEven(nHeight * fraction)));
    bar.rect = QRect(0, nHeight - h, nWidth, h);
    return bar;
}

QPixmap SilencePicture(int32_t nResID) {
    // A loudspeaker; sound on shows two waves beside it, silenced a red cross.
    constexpr int kSize = 16;
    QPixmap pm(kSize, kSize);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath speaker;
    speaker.moveTo(2, 6);
    speaker.lineTo(5, 6);
    speaker.lineTo(9, 2);
    speaker.lineTo(9, 14);
    speaker.lineTo(5, 10);
    speaker.lineTo(2, 10);
    speaker.closeSubpath();
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(40, 40, 40));
    p.drawPath(speaker);
    // 111 draws the cross; any other number draws the waves.
    if (nResID == 111) {
        p.setPen(QPen(QColor(220, 0, 0), 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(10.5, 5.5), QPointF(14.5, 10.5));
        p.drawLine(QPointF(14.5, 5.5), QPointF(10.5, 10.5));
    } else {
        p.setPen(QPen(QColor(0, 110, 0), 1.3));
        p.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree, so this runs from -60 to +60 degrees,
        // open towards the speaker.
        p.drawArc(QRectF(7, 5, 5, 6), -60 * 16, 120 * 16);
        p.drawArc(QRectF(7, 2.5, 8, 11), -60 * 16, 120 * 16);
    }
    return pm;
}

}  // namespace statusstrip

StatusStrip::StatusStrip(StatusStripHost& host, QWidget* parent)
    : QWidget(parent), m_host(host), m_group(new QButtonGroup(this)) {
    setObjectName(QStringLiteral("picStatus"));
    setFixedHeight(kStripHeight);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kStripBack);
    setPalette(pal);
    // The group lets one bed button at most be down; DevLEDList_SetFocus has to lift this to
    // release the last one.
    m_group->setExclusive(true);

    cboArea = new QComboBox(this);
    cboArea->setGeometry(2, 2, 100, 20);
    // activated fires for the user's choice only, not for setCurrentIndex, so code that changes
    // the area must call cboArea_Click itself.
    connect(cboArea, &QComboBox::activated, this, [this] { cboArea_Click(); });

    // A pattern for the bed buttons, which take their size and font from it. It stays outside the
    // group and is hidden by StatusBar_Init.
    optDevLED0 = new QToolButton(this);
    optDevLED0->setCheckable(true);
    optDevLED0->setText(QStringLiteral("32"));

    lblUserInfo = new QLabel(this);
    lblUserInfo->setGeometry(0, 5, 100, 16);
    lblUserInfo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    SetWhiteText(lblUserInfo);

    cmdSilence = new QToolButton(this);
    cmdSilence->setObjectName(QStringLiteral("cmdSilence"));
    cmdSilence->setGeometry(0, 2, 24, 20);
    cmdSilence->setIconSize(QSize(16, 16));
    connect(cmdSilence, &QToolButton::clicked, this, [this] { cmdSilence_Click(); });
    SetSilencePicture(110);

    auto* box = new LoadBox(this);
    box->setGeometry(0, 4, 40, 16);
    // A new QImage holds undefined pixels, so it is filled before the first paint can show it.
    box->image = QImage(box->size(), QImage::Format_RGB32);
    box->image.fill(WindowBackground());
    picRS485Load = box;

    lblTime = new QLabel(QStringLiteral("2000-12-30 11:22:33"), this);
    lblTime->setGeometry(0, 5, 130, 16);
    lblTime->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    SetWhiteText(lblTime);
}

StatusStrip::~StatusStrip() {
    // Must run here in the destructor's body, while the buttons still exist; Qt deletes them as
    // children afterwards.
    UnbindLEDs();
    // Removes the strip only if it is still the registered port, so another one set since then
    // stays in place.
    if (bed::GetSilencePort() == this) bed::SetSilencePort(nullptr);
}

void StatusStrip::UnbindLEDs() {
    // A bed outlives the strip's buttons: it must stop painting them before they go.
    if (!gDeviceList) return;
    for (clsDevice* d : *gDeviceList)
        for (const auto& [n, button] : m_optDevLED)
            if (d->LED.DevLEDControl() == button) d->LED.SetDevLED(nullptr);
}

// Gives null for a bed number that has no button, which callers have to check.
QToolButton* StatusStrip::DevLED(int32_t nDeviceNo) const {
    const auto it = m_optDevLED.find(nDeviceNo);
    return it == m_optDevLED.end() ? nullptr : it->second;
}

// ---------------------------------------------------------------------------------------------
// Set-up and refresh

void StatusStrip::StatusBar_Init() {
    optDevLED0->hide();
    cmdSilence->setVisible(gAppAttr && gAppAttr->nTovraAlarmSelf != 0);
    SetSilencePicture(110);
    StatusBar_ShowUserInfo();
    lblTime->clear();
    picRS485Load->setVisible(gAppAttr && gAppAttr->nCommProtocol == 1);
}

void StatusStrip::StatusBar_Refresh() {
    StatusBar_RS485Load_Refresh();
    const QString sFormat = gAppAttr ? gAppAttr->sDateFormat_hhmmss : QStringLiteral("yyyy-mm-dd hh:mm:ss");
    lblTime->setText(vb::FormatDate(mdlFunLib::Now(), sFormat));
}

void StatusStrip::StatusBar_RS485Load_Refresh() {
    // The box's own switch, not whether the (hidden) strip shows it.
    if (picRS485Load->isHidden()) return;
    const QString sApp = QStringLiteral("Calvora"), sSection = QStringLiteral("RS485"),
                  sKey = QStringLiteral("nKillTime");
    // The stored value is read and then set back to 0, so each refresh shows what was written
    // since the one before. If nothing new was written, the bar is empty.
    const int32_t n = vb::ValLong(mdlFunLib::MyGetSetting(sApp, sSection, sKey, "0"));
    mdlFunLib::MySaveSetting(sApp, sSection, sKey, QStringLiteral("0"));
    auto* box = static_cast<LoadBox*>(picRS485Load);
    // The picture follows the box's size; the fill below then covers every pixel of the new image.
    if (box->image.size() != box->size()) box->image = QImage(box->size(), QImage::Format_RGB32);
    box->image.fill(WindowBackground());
    const statusstrip::LoadBar bar = statusstrip::LoadBarFor(n, box->width(), box->height());
    QPainter p(&box->image);
    p.fillRect(bar.rect, bar.color);
    // Painting on the image is finished before the box is asked to draw it.
    p.end();
    box->update();
}

void StatusStrip::StatusBar_ShowUserInfo() {
    lblUserInfo->setText(gUserList ? gUserList->UserName() : QString());
}

void StatusStrip::PlaceControls(int32_t nFrameWidthPx) {
    // Placed from right to left, each control using the position of the one before, so the order
    // matters. For a width of 1000 the time goes to 860, the load box to 816, the silence button
    // to 784 and the user to 676. A hidden control keeps its gap.
    lblTime->move(nFrameWidthPx - lblTime->width() - 10, 5);
    picRS485Load->move(lblTime->x() - picRS485Load->width() - 4, 4);
    cmdSilence->move(picRS485Load->x() - cmdSilence->width() - 8, 2);
    lblUserInfo->move(cmdSilence->x() - lblUserInfo->width() - 8, 5);
}

// ---------------------------------------------------------------------------------------------
// Bed buttons

void StatusStrip::DevLEDList_Init() {
    // Can run again after beds were added: existing buttons are kept, and each bed in the list is
    // placed and bound once more.
    optDevLED0->setChecked(false);
    QFont f = optDevLED0->font();
    f.setPointSize(12);
    f.setBold(true);
    optDevLED0->setFont(f);
    optDevLED0->setGeometry(kLEDLeft, kLEDTop, kLEDWidth, kLEDHeight);
    int32_t x = optDevLED0->x();
    const int32_t y = optDevLED0->y(), w = optDevLED0->width();
    if (!gDeviceList) return;
    for (clsDevice* d : *gDeviceList) {
        const int32_t n = d->nDeviceNo;
        // Two beds of one number (an exam opened under a live bed's number) share its button.
        if (!m_optDevLED.count(n)) {
            auto* b = new DevLEDButton(this, [this, n] { optDevLED_DblClick(n); });
            b->setFont(f);
            b->resize(optDevLED0->size());
            // New buttons stay hidden until Area_Switch shows those of the current area.
            b->hide();
            m_group->addButton(b, n);
            connect(b, &QToolButton::clicked, this, [this, n] { optDevLED_Click(n); });
            m_optDevLED[n] = b;
        }
        DevLEDList_SetPos(n, x, y);
        // From here on the bed's indicator colours this button, so UnbindLEDs must undo the link
        // before the button goes.
        d->LED.SetDevLED(m_optDevLED[n]);
        x += w;
    }
}

void StatusStrip::DevLEDList_SetPos(int32_t nDeviceNo, int32_t nLeft, int32_t nTop) {
    QToolButton* b = DevLED(nDeviceNo);
    if (!b) return;
    b->setText(QString::number(nDeviceNo));
    b->move(nLeft, nTop);
}

void StatusStrip::DevLEDList_SetFocus(int32_t nDeviceNo) {
    // While the flag is off, optDevLED_Click passes nothing on, so moving the mark from code can't
    // select a bed again.
    bDevLEDClickEn = false;
    if (QToolButton* b = DevLED(nDeviceNo)) {
        b->setChecked(true);
    } else if (QAbstractButton* on = m_group->checkedButton()) {
        // No button (no bed selected): none stays down.
        m_group->setExclusive(false);
        // An exclusive group refuses to uncheck its checked button, which is why exclusivity is
        // off for this one call.
        on->setChecked(false);
        m_group->setExclusive(true);
    }
    nFocusDevNo = nDeviceNo;
    bDevLEDClickEn = true;
}

void StatusStrip::optDevLED_Click(int32_t Index) {
    if (bDevLEDClickEn) m_host.CMD_SelectBed(Index);
}

void StatusStrip::optDevLED_DblClick(int32_t Index) {
    // The bed is selected first because CMD_ViewBed is given no bed number.
    m_host.CMD_SelectBed(Index);
    m_host.CMD_ViewBed(2);
}

// ---------------------------------------------------------------------------------------------
// Areas

void StatusStrip::AreaList_Init() {
    const QSignalBlocker block(cboArea);
    cboArea->clear();
    const int32_t nCount = gDeviceList ? gDeviceList->nAreaCount : 0;
    for (int32_t i = 0; i < nCount; ++i) cboArea->addItem(gDeviceList->GetAreaCaption(i));
    cboArea->setVisible(gDeviceList && gDeviceList->bMultiArea);
    // Forgetting the current area makes the closing cboArea_Click count as a change, even if the
    // same index is chosen again. With no areas the index is -1 as well, and no switch takes
    // place.
    nCurAreaIndex = -1;
    const QString sComputer = gAppEx ? gAppEx->sComputerName : QString();
    // The first area is the fallback; an area named after this computer takes its place.
    int32_t nSelect = nCount > 0 ? 0 : -1;
    for (int32_t i = 0; i < nCount; ++i) {
        if (gDeviceList->GetAreaName(i) == sComputer) {
            nSelect = i;
            break;
        }
    }
    cboArea->setCurrentIndex(nSelect);
    cboArea_Click();
}

void StatusStrip::cboArea_Click() {
    const int32_t nIndex = cboArea->currentIndex();
    // Choosing the current area again must do nothing, since a switch closes the views of exams
    // and files.
    if (nIndex == nCurAreaIndex) return;
    nCurAreaIndex = nIndex;
    Area_Switch();
}

void StatusStrip::SelectArea(int32_t nAreaIndex) {
    cboArea->setCurrentIndex(nAreaIndex);
    // Needed because setCurrentIndex doesn't raise activated.
    cboArea_Click();
}

void StatusStrip::Area_Switch() {
    m_host.CMD_ViewBedExit();
    // Buttons start after the area box, at 2 + 100 + 2 = 104, or at 2 when the box is hidden.
    // isHidden asks for the box's own switch, so the result is right even while the strip itself
    // isn't on screen.
    int32_t x = cboArea->isHidden() ? 2 : cboArea->x() + cboArea->width() + 2;
    const int32_t w = optDevLED0->width();
    // Closing an exam's or a file's view removes its bed from the collection: walk a copy of the keys.
    struct Entry {
        QString sKey;
        int32_t nDeviceNo, nDataType, nAreaIndex;
    };
    std::vector<Entry> beds;
    if (gDeviceList)
        for (clsDevice* d : *gDeviceList)
            beds.push_back({mdlApp::DataSourceTag(d->nDataType) + QString::number(d->nDeviceNo), d->nDeviceNo,
                            d->nDataType, d->nAreaIndex});
    // Only copied values are used in the loop, so a bed that disappears when its view closes can't
    // leave a dangling pointer here.
    for (const Entry& e : beds) {
        frmView* view = m_host.MDIs_FindView(e.sKey);
        QToolButton* button = DevLED(e.nDeviceNo);
        // Live beds of this area are shown and their buttons packed without gaps, while live beds
        // of other areas are only hidden and so can return. Anything that isn't live has its view
        // closed.
        if (e.nDataType == clsDevice::kLive && e.nAreaIndex == nCurAreaIndex) {
            if (view) view->Form_ShowEx();
            if (button) {
                button->move(x, button->y());
                button->show();
                x += w;
            }
        } else if (e.nDataType == clsDevice::kLive) {
            if (view) view->hide();
            if (button) button->hide();
        } else if (view) {
            view->close();
        }
    }
    // Counted after the loop, when the views of the new area are shown and the others hidden or
    // closed.
    if (mdlApp::CountViews(7) > 1 && gGUIAttr && gGUIAttr->ScreenSplit() == 3) m_host.CMD_ViewBed(1);
    m_host.Form_ResizeEx();
}

// ---------------------------------------------------------------------------------------------
// Silence

void StatusStrip::SetSilencePicture(int32_t nResID) {
    // The number is remembered next to the icon, because the icon itself can't tell which state it
    // shows.
    nSilencePicID = nResID;
    cmdSilence->setIcon(QIcon(statusstrip::SilencePicture(nResID)));
}

void StatusStrip::CMD_Silence(bool bNewSilence) {
    // The flag, the picture, the sound and the beds' alarm lists must change together, so other
    // code should switch silence through this method.
    bSilence = bNewSilence;
    SetSilencePicture(bSilence ? 111 : 110);
    // The sound is reset only when silence begins; ending it leaves the sound object alone.
    if (bSilence && gAlarmSound) gAlarmSound->Reset();
    if (gDeviceList)
        for (clsDevice* d : *gDeviceList) d->AlarmList.SetSilence(bSilence);
}

void StatusStrip::CMD_BreakSilence() {
    // Does nothing while sound is on, so it can be called repeatedly without touching every bed.
    if (bSilence) CMD_Silence(false);
}
