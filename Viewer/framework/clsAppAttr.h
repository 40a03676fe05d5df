#pragma once
// The viewer's application-wide settings (sections AppAttr, Ethernet and RS485): feature switches,
// folders, the user's date format, the port of the link to Vido and the serial-link timing.
// The folder defaults are the installation's Windows-style names ("D:\fmBackup"); whoever uses a
// folder maps it with platform::MapWindowsPath.
#include <QString>
#include <cstdint>
#include <span>

#include "Viewer/framework/AttrTable.h"
#include "common/vb/Date.h"

class clsAppAttr : public attr::Settings<clsAppAttr> {
public:
    // Loads at once. LoadAttr, DefaultAttr and SaveAttr walk Keys(); DefaultAttr leaves
    // nRemoveSelectedEn and the backup time as they are.
    clsAppAttr();

    // Any value other than 0 counts as on.
    [[nodiscard]] int32_t DisableOS() const { return m_nDisableOS; }
    void SetDisableOS(int32_t n) { m_nDisableOS = n; }

    // The last backup as a text in sDateFormat_hhmm; empty when none is stored.
    [[nodiscard]] QString BackupTime() const;
    // Stores a text that reads as a date-time as the internal stamp, anything else as empty.
    void SetBackupTime(const QString& sText);
    // A date or date-time as typed or shown: the internal stamp, the user's date format, the
    // locale's short date. False when the text reads as none of them.
    [[nodiscard]] bool ReadDateText(const QString& sText, vb::Date* out) const;

    [[nodiscard]] int32_t DateFormat() const { return m_nDateFormat; }
    // 0 system short date, 1 mm/dd/yyyy, 2 dd/mm/yyyy, 3 and any other value yyyy-mm-dd.
    void SetDateFormat(int32_t n);

    // Every key of the class, in reading order.
    [[nodiscard]] static std::span<const attr::Key<clsAppAttr>> Keys();

    // The settings, set by LoadAttr from the key table.
    int32_t nProtectSetup = 0;
    int32_t nProtectArchive = 0;
    int32_t nChalkboardEn = 0;
    int32_t nPartogramEn = 0;
    int32_t nMoveBedEn = 0;
    int32_t nTimeConflictEn = 0;
    int32_t nRemoveSelectedEn = 0;
    int32_t nClassifiedUser = 0;
    int32_t nTovraAlarmSelf = 0;
    int32_t nRemoteWritable = 0;
    int32_t nModifyArchive = 0;
    QString sBackupPath;
    int32_t nBackupRemind = 0;
    QString sExportPath;
    int32_t nExportFormat = 0;
    QString sCopyTo;
    int32_t nOpenFileArchive = 0;
    int32_t nAutoStart = 0;
    int32_t nDownLoadFileType = 0;
    QString sDownloadPath;
    int32_t nTCPPort = 0;
    int32_t nListenPort = 0;
    int32_t nCommProtocol = 0;
    int32_t nCommPort = 0;
    int32_t nOpenCOMDelay = 0;
    int32_t nCloseCOMDelay = 0;
    int32_t nBaseDelay = 0;
    float fmsPerByte = 0;
    int32_t nRequireInterval = 0;
    int32_t nTavolinBWaitForCloseRTS = 0;
    int32_t nTavolinBAddBaseDelay = 0;
    int32_t nMaxDeviceNo = 0;

    // Set with DateFormat.
    QString sDateFormat;
    QString sDateFormat_hhmm;
    QString sDateFormat_hhmmss;
    QString sDateFormatIndication;

private:
    [[nodiscard]] static QString GetDateFormatIndication(const QString& sFormat);
    [[nodiscard]] QString BackupTimeStamp() const { return m_sBackupTime; }

    int32_t m_nDisableOS = 0;
    QString m_sBackupTime;  // "yyyy-mm-dd hh:mm:ss" or empty
    int32_t m_nDateFormat = 0;
};
