#pragma once
// The main window's status strip along its bottom: the area list, one button per bed coloured by
// the bed's alarm indicator, the user's name, the silence button, the gateway's bus load bar and the
// clock. The program keeps the strip hidden, but its procedures run: the clock and load bar are
// refreshed every second, the area selection at start-up shows the live bed views, and the silence
// switch is what an alarm that starts sounding turns off again.
#include <QColor>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <map>

#include "Viewer/bed/BedPorts.h"

class QButtonGroup;
class QComboBox;
class QLabel;
class QToolButton;
class frmView;

// What the strip asks of the main window.
class StatusStripHost {
public:
    virtual ~StatusStripHost() = default;
    virtual void CMD_SelectBed(int32_t nDeviceNo) = 0;
    virtual void CMD_ViewBed(int32_t nMode) = 0;
    virtual void CMD_ViewBedExit() = 0;
    // The loaded bed view under its key (data source tag & device number), or null.
    [[nodiscard]] virtual frmView* MDIs_FindView(const QString& sKey) = 0;
    virtual void Form_ResizeEx() = 0;
};

namespace statusstrip {

// The load bar's picture for a bus cycle of n ms in a box of that size: its colour and the filled
// rectangle, rising from the bottom and full from 1000 ms on.
struct LoadBar {
    QColor color;
    QRect rect;
};
[[nodiscard]] LoadBar LoadBarFor(int32_t n, int32_t nWidth, int32_t nHeight);

// The silence button's pictures: sound on (110) and silenced (111).
[[nodiscard]] QPixmap SilencePicture(int32_t nResID);

}  // namespace statusstrip

class DevLEDButton;

class StatusStrip : public QWidget, public bed::SilencePort {
    Q_OBJECT

public:
    explicit StatusStrip(StatusStripHost& host, QWidget* parent = nullptr);
    ~StatusStrip() override;
    StatusStrip(const StatusStrip&) = delete;
    StatusStrip& operator=(const StatusStrip&) = delete;

    // Set-up, when the main window loads.
    void StatusBar_Init();
    // Once a second: the load bar and the clock.
    void StatusBar_Refresh();
    void StatusBar_ShowUserInfo();
    // One button per bed of the bed collection, bound to the bed's indicator.
    void DevLEDList_Init();
    // Selects the bed's button without acting on the click.
    void DevLEDList_SetFocus(int32_t nDeviceNo);
    // Fills the area list and selects this computer's area, which shows its live views.
    void AreaList_Init();
    void Area_Switch();
    // Chooses the area in the list, which switches to it as the user's choice does.
    void SelectArea(int32_t nAreaIndex);
    void Area_Notify() {}
    void CMD_Silence(bool bNewSilence);
    void CMD_BreakSilence();
    void BreakSilence() override { CMD_BreakSilence(); }
    // The right-hand controls placed again for a frame nFrameWidthPx pixels wide.
    void PlaceControls(int32_t nFrameWidthPx);
    [[nodiscard]] bool Silence() const { return bSilence; }
    [[nodiscard]] int32_t FocusDevNo() const { return nFocusDevNo; }

    // --- the controls' events (the tests drive them like the user) ---
    void optDevLED_Click(int32_t Index);
    void optDevLED_DblClick(int32_t Index);
    void cboArea_Click();
    void cmdSilence_Click() { CMD_Silence(!bSilence); }

    // --- state and controls the tests read ---
    [[nodiscard]] int32_t CurAreaIndex() const { return nCurAreaIndex; }
    // The bed's button, or null when it has none.
    [[nodiscard]] QToolButton* DevLED(int32_t nDeviceNo) const;
    [[nodiscard]] int32_t SilencePicID() const { return nSilencePicID; }
    QComboBox* cboArea;
    QToolButton* cmdSilence;
    QToolButton* optDevLED0;  // the template of the bed buttons
    QLabel* lblUserInfo;
    QWidget* picRS485Load;
    QLabel* lblTime;

private:
    void StatusBar_RS485Load_Refresh();
    void DevLEDList_SetPos(int32_t nDeviceNo, int32_t nLeft, int32_t nTop);
    void SetSilencePicture(int32_t nResID);
    void UnbindLEDs();

    StatusStripHost& m_host;
    QButtonGroup* m_group;
    std::map<int32_t, DevLEDButton*> m_optDevLED;
    bool bSilence = false;
    int32_t nFocusDevNo = -1;
    bool bDevLEDClickEn = true;
    int32_t nCurAreaIndex = -1;
    int32_t nSilencePicID = 110;
};
