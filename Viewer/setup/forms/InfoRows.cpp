/*
 * Turns the state of the running program into the item and value texts of an information window,
 * in two steps. Gather collects a Facts value from gAppEx and gDB, with LocalIP, Space and
 * SystemPrinters asking the system for the rest; BuildRows then makes the rows from that value
 * alone. Either global may be null: its fields then keep the defaults of Facts, which the text
 * helpers still turn into rows. Gather also writes the running time back to gAppEx, so it is not a
 * pure read.
 */
#include "Viewer/setup/forms/InfoRows.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStorageInfo>
#include <cmath>

#include "Viewer/database/clsDB.h"
#include "Viewer/printing/Printers.h"
#include "common/Globals.h"
#include "common/clsAppEx.h"
#include "common/mdlDefine.h"
#include "common/mdlFunLib.h"
#include "common/vb/Format.h"

namespace info {

namespace {

// Bytes in one megabyte (1024 * 1024), a double so that dividing a byte count by it keeps the
// fraction.
constexpr double kMB = 1048576.0;

}  // namespace

// Rounds to whole seconds before splitting, so a value just under a full day cannot show 60
// seconds or 24 hours. 1.5 days is 129600 seconds: 1 day and a rest of 43200, shown as "1 days
// 12:00:00". A negative time, as after the clock was set back, counts as 0.
QString RunTimeText(vb::Date tRunTime) {
    const int64_t nSecs = std::max<int64_t>(0, std::llround(tRunTime * 86400.0));
    const int64_t nDays = nSecs / 86400;
    const int64_t nRest = nSecs % 86400;
    return QStringLiteral("%1 days %2:%3:%4")
        .arg(nDays)
        .arg(nRest / 3600, 2, 10, QLatin1Char('0'))
        .arg(nRest / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(nRest % 60, 2, 10, QLatin1Char('0'));
}

QString SpaceText(double fMB) {
    if (fMB < 0) return QStringLiteral("Not Available");
    return vb::FormatNumber(fMB, QStringLiteral("#,##0.00")) + QStringLiteral("MB");
}

// The cast to unsigned keeps a minus sign out of the hexadecimal text: 1033 gives 0x409, -1 gives
// 0xFFFFFFFF. Only the digits are put in upper case, not the "0x".
QString LangText(const QString& sName, int32_t nLangID) {
    return sName + QStringLiteral(", 0x") + QString::number(static_cast<uint32_t>(nLangID), 16).toUpper();
}

QVector<Row> BuildRows(const Facts& f) {
    const Row gap{QString(), QString()};
    QVector<Row> rows{
        {QStringLiteral("ProductionVersion"), f.sVersion},
        {QStringLiteral("CodeVersion"), f.sCodeVersion},
        gap,
        {QStringLiteral("StartTime"), vb::GeneralDate(f.tStart)},
        {QStringLiteral("RunTime"), RunTimeText(f.tRunTime)},
        gap,
        {QStringLiteral("OS Version"), f.sOSVer},
        {QStringLiteral("CurrentLanguage"), LangText(f.sLangName, f.nLangID)},
        {QStringLiteral("DefaultLanguage"), f.sDefaultLang},
        {QStringLiteral("ComputerName"), f.sComputerName},
        {QStringLiteral("IP"), f.sIP},
        gap,
        {QStringLiteral("Database"), f.sDBType},
        {QStringLiteral("DataSource"), f.sDBSource},
        {QStringLiteral("FilesPath"), f.sDBPath},
        {QStringLiteral("UsedSpace"), SpaceText(f.fUsedMB)},
        {QStringLiteral("FreeSpace"), SpaceText(f.fFreeMB)},
        gap,
        {QStringLiteral("RecordCount"), QString::number(f.nRecordCount)},
        {QStringLiteral("PatientCount"), QString::number(f.nPatientCount)},
        {QStringLiteral("TimeLen"), mdlFunLib::SecToHMS(f.nTimeLen)},
        gap,
        {QStringLiteral("PrinterCount"), QString::number(f.printer.nCount)},
    };
    // The six detail rows follow only when there is a default printer and the count is above 0.
    // The table therefore has either 23 rows, ending with PrinterCount, or 29.
    const PrinterFacts& p = f.printer;
    if (p.bDefault && p.nCount > 0) {
        rows << Row{QStringLiteral("PrinterDeviceName"), p.sDeviceName}
             << Row{QStringLiteral("PrinterDriverName"), p.sDriverName}
             << Row{QStringLiteral("PrinterOrientation"),
                    p.nOrientation == 1 ? QStringLiteral("Portrait") : QStringLiteral("Landscape")}
             << Row{QStringLiteral("PrinterPaperSize"), QString::number(p.nPaperSize)}
             << Row{QStringLiteral("PrinterPort"), p.sPort}
             << Row{QStringLiteral("PrinterColorMode"),
                    p.nColorMode == 1 ? QStringLiteral("Monochrome") : QStringLiteral("Color")};
    }
    return rows;
}

// Refuses what it knows and accepts the rest: a type missing from the list, such as "ext4", counts
// as fixed, while an empty type does not. Names are compared whole and in lower case, so a new
// network file system needs its own entry.
bool IsFixedDrive(const QString& sFsType, const QString& sRootPath) {
    static const char* const kNetwork[] = {"nfs", "nfs4", "cifs", "smb", "smb3", "smbfs", "sshfs", "fuse.sshfs",
                                           "9p",  "afs",  "ncpfs", "davfs", "fuse.davfs2", "glusterfs", "ceph"};
    const QString type = sFsType.toLower();
    for (const char* n : kNetwork)
        if (type == QLatin1String(n)) return false;
    if (sRootPath.startsWith(QLatin1String("/media/")) || sRootPath.startsWith(QLatin1String("/run/media/")))
        return false;
    return !type.isEmpty();
}

void Space(const QString& sFolder, double& fUsedMB, double& fFreeMB) {
    // Set before the checks, so that each early return below reports both values as not available.
    fUsedMB = fFreeMB = -1;
    const QStorageInfo drive(sFolder);
    if (!drive.isValid() || !drive.isReady()) return;
    if (!IsFixedDrive(QString::fromLatin1(drive.fileSystemType()), drive.rootPath())) return;
    // A negative count from the system becomes 0, because -1 is kept for a drive that is not
    // counted at all.
    fFreeMB = std::max<qint64>(0, drive.bytesAvailable()) / kMB;
    qint64 total = 0;
    // Links are left out and linked folders are not entered, so nothing outside the tree is added
    // and a link back into it cannot loop. The caller waits for the whole walk, which takes longer
    // the more files there are.
    QDirIterator it(sFolder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        total += it.fileInfo().size();
    }
    fUsedMB = total / kMB;
}

QString LocalIP() {
    for (const QHostAddress& a : QNetworkInterface::allAddresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback()) return a.toString();
    return QHostAddress(QHostAddress::LocalHost).toString();
}

PrinterFacts SystemPrinters() {
    PrinterFacts p;
    p.nCount = static_cast<int>(QPrinterInfo::availablePrinterNames().size());
    const QPrinterInfo def = QPrinterInfo::defaultPrinter();
    p.bDefault = !def.isNull();
    // Without a default printer only the count is filled; the other fields keep their defaults.
    if (!p.bDefault) return p;
    p.sDeviceName = def.printerName();
    p.sDriverName = def.makeAndModel();
    const QPrinter printer(def);
    p.nOrientation = printer.pageLayout().orientation() == QPageLayout::Landscape ? 2 : 1;
    p.nPaperSize = prn::PaperCodeOf(def.defaultPageSize().id());
    p.sPort = def.location();
    p.nColorMode = def.defaultColorMode() == QPrinter::GrayScale ? 1 : 2;
    return p;
}

Facts Gather(vb::Date tNow) {
    Facts f;
    f.sVersion = conVersion;
    if (gAppEx) {
        f.sCodeVersion = gAppEx->VersionText();
        f.tStart = gAppEx->tStart;
        // The difference of two dates is a number of days, the unit RunTimeText expects.
        gAppEx->tRunTime = tNow - gAppEx->tStart;
        f.tRunTime = gAppEx->tRunTime;
        f.sOSVer = gAppEx->sOSVer;
        f.sLangName = gAppEx->sLangName;
        f.nLangID = gAppEx->nLangID;
        f.sComputerName = gAppEx->sComputerName;
    }
    f.sDefaultLang = clsAppEx::GetDefaultLang();
    f.sIP = LocalIP();
    if (gDB) {
        f.sDBType = gDB->DBTypeStr(gDB->nDBType);
        f.sDBSource = gDB->DBSource();
        f.sDBPath = gDB->sDBPath;
        Space(gDB->sDBPath, f.fUsedMB, f.fFreeMB);
        (void)gDB->Exam_GetInfo(f.nRecordCount, f.nPatientCount, f.nTimeLen);
    }
    f.printer = SystemPrinters();
    return f;
}

}  // namespace info
