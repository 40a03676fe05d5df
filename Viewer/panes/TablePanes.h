#pragma once
// The two table panes of a bed view: the alarm settings of the bed (with the buttons that edit the
// selected alarm and restore every alarm's defaults) and the key/value pairs the monitor link
// stored for the bed. Each repaints its whole table on its own clock while visible.
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "Viewer/panes/clsTableView.h"

class QPoint;
class QPushButton;
class QWidget;
class PanePicture;
class clsAlarm;
class clsDevice;

class AlarmSettingPane {
public:
    // What the pane reaches beyond itself, injected: the alarm dialog, modal, centred on owner's
    // window, true on OK (tests answer themselves; an empty one edits nothing).
    struct Ports {
        std::function<bool(clsAlarm& alarm, QWidget* owner)> editAlarm;
    };
    // The real alarm dialog.
    [[nodiscard]] static Ports RealPorts();

    explicit AlarmSettingPane(QWidget* back, Ports ports = RealPorts());
    void SetDevice(clsDevice* device) { Device = device; }
    // The view's load: button captions, the clock, the seven-column table.
    void Init(int32_t nNow);
    void Resize();
    void TaskRun(int32_t nTick);
    void Draw();
    void Fill();
    // The seven texts of the alarm's row: parameter, switch, lower, upper, delay, level, key.
    [[nodiscard]] static std::vector<QString> MakeRow(const clsAlarm& alarm);
    // May the user change this bed's alarms now: alarms, rights, and the station's own limits.
    [[nodiscard]] bool ChangeAllowed() const;
    void AlarmButton_Refresh();
    void MouseDown(QPoint at);
    void cmdSetAlarm_Click();
    void cmdDefaultAlarm_Click();

    QWidget* picBack;
    PanePicture* picTable;
    QPushButton* cmdSetAlarm;
    QPushButton* cmdDefaultAlarm;
    clsDevice* Device = nullptr;
    clsTableView Table;
    int32_t nClock = 0;

private:
    Ports m_ports;
};

class DevInfoPane {
public:
    explicit DevInfoPane(QWidget* back);
    void SetDevice(const clsDevice* device) { Device = device; }
    void Init(int32_t nNow);
    void Resize();
    void TaskRun(int32_t nTick);
    void Fill();
    void Draw();
    void MouseDown(QPoint at);

    QWidget* picBack;
    PanePicture* picTable;
    const clsDevice* Device = nullptr;
    clsTableView Table;
    int32_t nClock = 0;
};

// Paints a table on a picture: the palette background, black or white rules and texts.
void PaintTable(PanePicture* pic, const clsTableView& table);
