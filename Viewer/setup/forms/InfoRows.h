#pragma once
// The rows of the system information window: the facts gathered from the program, the database,
// the storage, the network and the printers, and the pure step that turns them into the table of
// item and value texts. Gathering is separate so that the rows can be checked for any machine.
#include <QPair>
#include <QString>
#include <QVector>
#include <cstdint>

#include "common/vb/Date.h"

namespace info {

using Row = QPair<QString, QString>;

struct PrinterFacts {
    int nCount = 0;
    bool bDefault = false;  // a default printer exists
    QString sDeviceName;
    QString sDriverName;
    int nOrientation = 1;  // 1 portrait, 2 landscape
    int nPaperSize = 0;    // the drivers' paper-size code
    QString sPort;
    int nColorMode = 2;  // 1 monochrome, 2 colour
};

struct Facts {
    QString sVersion;      // the constants file's version
    QString sCodeVersion;  // the program's major.minor.revision
    vb::Date tStart = vb::kNullDate;
    vb::Date tRunTime = vb::kNullDate;  // now - tStart, in days
    QString sOSVer;
    QString sLangName;
    int32_t nLangID = 0;
    QString sDefaultLang;
    QString sComputerName;
    QString sIP;
    QString sDBType;
    QString sDBSource;
    QString sDBPath;
    double fUsedMB = -1;  // negative: not available
    double fFreeMB = -1;
    int32_t nRecordCount = 0;
    int32_t nPatientCount = 0;
    int32_t nTimeLen = 0;
    PrinterFacts printer;
};

// "<days> days hh:mm:ss" of a running time in days; the days keep counting, the time wraps.
[[nodiscard]] QString RunTimeText(vb::Date tRunTime);
// "1,234.56MB", or "Not Available" for a negative value.
[[nodiscard]] QString SpaceText(double fMB);
// "English(US), 0x409".
[[nodiscard]] QString LangText(const QString& sName, int32_t nLangID);
// The window's rows in order, empty rows between the groups.
[[nodiscard]] QVector<Row> BuildRows(const Facts& f);

// A drive the archive's space may be counted on: a local disk, not a network share or a removable
// medium (mounted under /media or /run/media).
[[nodiscard]] bool IsFixedDrive(const QString& sFsType, const QString& sRootPath);

// Free space of the folder's drive and the size of the folder's tree, in MB; both -1 when the
// drive is not fixed or cannot be read, 0 for a value of a fixed drive that cannot be read.
void Space(const QString& sFolder, double& fUsedMB, double& fFreeMB);
// The machine's first non-loopback IPv4 address, else the loopback's.
[[nodiscard]] QString LocalIP();
// The installed printers and the default one, from the system.
[[nodiscard]] PrinterFacts SystemPrinters();
// Everything else from the program's objects (gAppEx, gDB); running time against now.
[[nodiscard]] Facts Gather(vb::Date tNow);

}  // namespace info
