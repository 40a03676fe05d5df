#pragma once
// Every bed of the viewer: the live bed and each archive exam or trace file the user opened, in
// the order they were added, under "Dev"/"Rec"/"Fil" and a number. The main window's timer drives
// them through it: the indicators and supply check on every tick, the beds' tasks once a second.
// It also holds the table of display areas and reads and writes the device table file.
#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "Viewer/bed/clsDevice.h"
#include "common/vb/Date.h"
#include "common/vb/KeyedCollection.h"

class cltDevice {
public:
    // Creates the live bed 255; a failure ends the program through the error log.
    cltDevice();
    ~cltDevice();
    cltDevice(const cltDevice&) = delete;
    cltDevice& operator=(const cltDevice&) = delete;

    // A new bed under sKey (none when empty) for the caller to Init; nullptr when the key is taken.
    clsDevice* Add(const QString& sKey);
    [[nodiscard]] clsDevice* Item(int nIndex) const { return m_col.Item(nIndex); }
    [[nodiscard]] clsDevice* Item(const QString& sKey) const { return m_col.Item(sKey); }
    [[nodiscard]] clsDevice* Item(const char* sKey) const { return m_col.Item(sKey); }
    [[nodiscard]] int Count() const { return m_col.Count(); }
    // Removing a bed destroys it, which saves its unsaved trace.
    bool Remove(int nIndex) { return m_col.Remove(nIndex); }
    bool Remove(const QString& sKey) { return m_col.Remove(sKey); }
    [[nodiscard]] auto begin() const { return m_col.begin(); }
    [[nodiscard]] auto end() const { return m_col.end(); }

    void Init();
    // Every bed's supply clock one second before the main loop's start tick.
    void InitMainLoop(uint32_t nStartMs, vb::Date tNow);
    // The per-second task of every live bed for the scheduled tick nNow of this second (nTaskMs:
    // the same moment on the clock's wide millisecond counter, which the main loop keeps).
    void MainLoop(int32_t nNow);
    void MainLoop(int32_t nNow, uint32_t nTaskMs);
    void CheckSupply(uint32_t nNowMs);
    [[nodiscard]] bool CheckWaitArchive() const;
    [[nodiscard]] bool FindDevice(int32_t nDeviceNo, int32_t nDataType) const;
    [[nodiscard]] bool FindDeviceFile(const QString& sFileName) const;
    // Puts every live bed into demo mode.
    void SetDemo();
    [[nodiscard]] int32_t GetRealtimeDevCount() const;
    [[nodiscard]] QString GetAreaCaption(int32_t nAreaIndex) const;
    [[nodiscard]] QString GetAreaName(int32_t nAreaIndex) const;
    void LEDs_Init(int32_t nStartLoop);
    void LEDs_TaskRun(int32_t nNow);
    void LoadDevTable(const QString& sDevTableFile, int32_t nAreaIndex, bool bWritable);
    // Replaces the device table file with the first nCount pairs; the old file stays until the
    // new one is completely written.
    void SaveDevTable(const std::vector<int32_t>& nDeviceNo, const std::vector<QString>& sCaption,
                      int32_t nCount);
    void LoadAttr();
    void DefaultAttr();
    void SaveAttr() const;

    // One line of the device table file.
    struct DevTableLine {
        int32_t nDeviceNo = 0;
        QString sCaption;
    };
    // The lines of a device table file's bytes (text in the ANSI code page).
    [[nodiscard]] static std::vector<DevTableLine> ParseDevTable(const QByteArray& bytes);
    // The lines of the device table file (a stored Windows path is mapped); nothing when it cannot
    // be read.
    [[nodiscard]] static std::optional<std::vector<DevTableLine>> ReadDevTable(const QString& sDevTableFile);
    // The caption of one line: between its first and second comma, trimmed, at most 20 characters.
    [[nodiscard]] static QString ParseCaption(const QString& sLine);
    // One written line: blank or minus, the number, a blank, a comma, the caption.
    [[nodiscard]] static QString DevTableLineText(int32_t nDeviceNo, const QString& sCaption);

    int32_t nKilltime = 0;
    QString sDeviceListFile;
    int32_t nAreaCount = 0;
    bool bMultiArea = false;

private:
    void AddDefaultDevice();
    template <class F>
    void ForEachLiveBed(F&& f);

    struct AreaRow {
        QString sCaption;
        QString sSecond;
        QString sName;
        QString sDevTableFile;
    };

    vb::KeyedCollection<clsDevice> m_col;
    QString sDeviceDir;
    std::array<AreaRow, 10> m_area;
};
