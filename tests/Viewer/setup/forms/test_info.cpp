// The system information window: its formatters, the rows for a machine with and without printers
// and with an archive on a drive that is not fixed, a refresh that rebuilds the list, the facts of
// the program's own objects; and a picture of it for the eye.
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include "Viewer/setup/forms/InfoRows.h"
#include "Viewer/setup/forms/frmInfo.h"
#include "common/Globals.h"
#include "common/clsAppEx.h"
#include "tests/Viewer/setup/UserFixture.h"
#include "tests/support/EventWait.h"
#include "tests/support/ScopedGlobal.h"

namespace {

using info::Row;

// The space texts follow the user's number separators, as every number shown does.
QString MB(const char* sUS) {
    // The comma is parked as character 1 while the point is replaced, because a locale may swap
    // the two signs. With German separators "1,234.56MB" becomes "1.234,56MB"; exchanging them
    // directly would turn the new point back into a comma and give "1,234,56MB".
    QString s = QString::fromLatin1(sUS);
    s.replace(',', '\x01')
        .replace('.', QLocale().decimalPoint())
        .replace(QChar(1), QLocale().groupSeparator());
    return s;
}

// The values are chosen for what the rows make of them: 2 days plus 3:15:07 gives "2 days
// 03:15:07", 90061 seconds are 25 * 3600 + 61 and give "25:01:01", and 1234.564 is cut to two
// decimals. The printer part stays as it starts, which gives the short list of 23 rows.
info::Facts Sample() {
    info::Facts f;
    f.sVersion = "1.0";
    f.sCodeVersion = "1.2.3";
    f.tStart = vb::MakeDate(2024, 6, 2, 8, 30, 0);
    f.tRunTime = 2 + vb::TimeSerial(3, 15, 7);
    f.sOSVer = "Debian GNU/Linux 12";
    f.sLangName = "English(US)";
    f.nLangID = 0x409;
    f.sDefaultLang = "German, 0x407";
    f.sComputerName = "WARD-PC";
    f.sIP = "192.168.1.20";
    f.sDBType = "Access";
    f.sDBSource = "/data/fmfiles/exam.db";
    f.sDBPath = "/data/fmfiles";
    f.fUsedMB = 1234.564;
    f.fFreeMB = 0;
    f.nRecordCount = 12;
    f.nPatientCount = 9;
    f.nTimeLen = 90061;
    return f;
}

TEST(InfoText, FormattersForTheRange) {
    // The running time is a number of days whose fraction is the time of day. The last case lies
    // 0.2 seconds before a full day: it must round to the next second and carry into the day
    // count, not show 23:59:59 or 24:00:00.
    struct {
        double t;
        const char* text;
    } runTimes[] = {{0, "0 days 00:00:00"},
                    {vb::TimeSerial(23, 59, 59), "0 days 23:59:59"},
                    {1, "1 days 00:00:00"},
                    {2 + vb::TimeSerial(3, 15, 7), "2 days 03:15:07"},
                    {400 + vb::TimeSerial(12, 0, 1), "400 days 12:00:01"},
                    {1.0 - 0.2 / 86400, "1 days 00:00:00"}};
    for (const auto& c : runTimes) EXPECT_EQ(info::RunTimeText(c.t), QLatin1String(c.text)) << c.t;
    EXPECT_EQ(info::SpaceText(1234.564), MB("1,234.56MB"));
    EXPECT_EQ(info::SpaceText(0), MB("0.00MB"));
    // A negative size stands for "not known", while 0 is a real size and is shown as a number.
    EXPECT_EQ(info::SpaceText(-1), "Not Available");
    EXPECT_EQ(info::LangText("English(US)", 0x409), "English(US), 0x409");
    EXPECT_EQ(info::LangText("Chinese", 0x804), "Chinese, 0x804");
    // An empty file system type counts as not fixed even at the root, so an unknown drive is never
    // taken for a fixed one.
    for (const auto& [type, root, fixed] : {std::tuple{"ext4", "/", true},
                                            {"xfs", "/srv", true},
                                            {"nfs4", "/mnt/archive", false},
                                            {"cifs", "/mnt/share", false},
                                            {"vfat", "/media/usb", false},
                                            {"exfat", "/run/media/nurse/X", false},
                                            {"", "/", false}})
        EXPECT_EQ(info::IsFixedDrive(type, root), fixed) << type << " " << root;
}

// The list has 22 rows before the printers and then the count, 23 in all; a default printer adds
// six more and makes 29. The positions checked here are fixed, so a row inserted in the middle
// shifts those after it.
TEST(InfoText, RowsInOrderWithPrintersOnlyWhenADefaultExists) {
    info::Facts f = Sample();
    QVector<Row> rows = info::BuildRows(f);
    ASSERT_EQ(rows.size(), 23);
    EXPECT_EQ(rows[0], Row("ProductionVersion", "1.0"));
    EXPECT_EQ(rows[2], Row("", ""));
    EXPECT_EQ(rows[4], Row("RunTime", "2 days 03:15:07"));
    EXPECT_EQ(rows[7], Row("CurrentLanguage", "English(US), 0x409"));
    EXPECT_EQ(rows[15], Row("UsedSpace", MB("1,234.56MB")));
    EXPECT_EQ(rows[16], Row("FreeSpace", MB("0.00MB")));
    EXPECT_EQ(rows[20], Row("TimeLen", "25:01:01"));
    EXPECT_EQ(rows[22], Row("PrinterCount", "0"));

    f.fUsedMB = f.fFreeMB = -1;
    // Orientation 2 must come out as "Landscape" and colour mode 1 as "Monochrome", whereas paper
    // size 9 stays a bare number.
    f.printer = {2, true, "Ward Laser", "HP LaserJet", 2, 9, "LPT1", 1};
    rows = info::BuildRows(f);
    ASSERT_EQ(rows.size(), 29);
    EXPECT_EQ(rows[15].second, "Not Available");
    EXPECT_EQ(rows[16].second, "Not Available");
    const QVector<Row> printer(rows.begin() + 22, rows.end());
    EXPECT_EQ(printer, (QVector<Row>{{"PrinterCount", "2"},
                                     {"PrinterDeviceName", "Ward Laser"},
                                     {"PrinterDriverName", "HP LaserJet"},
                                     {"PrinterOrientation", "Landscape"},
                                     {"PrinterPaperSize", "9"},
                                     {"PrinterPort", "LPT1"},
                                     {"PrinterColorMode", "Monochrome"}}));
    // Both conditions are taken away in turn: a printer without the default mark and a default
    // mark with a count of 0 each lead back to the short list.
    f.printer.bDefault = false;
    EXPECT_EQ(info::BuildRows(f).size(), 23);
    f.printer.bDefault = true;
    f.printer.nCount = 0;
    EXPECT_EQ(info::BuildRows(f).size(), 23);
}

class Info : public usertest::Users {};

TEST_F(Info, TheProgramsFactsAndTheArchivesSizeAreGathered) {
    Start(false);
    clsAppEx app;
    app.tStart = vb::MakeDate(2024, 6, 1, 9, 0, 0);
    // Three megabytes are put into the archive folder, so the used space has a known lower bound.
    // The file is closed before the facts are gathered, so that buffered bytes are on the disk
    // when sizes are read.
    QFile f(database->sDBPath + "/sizer.bin");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(QByteArray(3 * 1048576, 'x')), 3 * 1048576);
    f.close();
    // The lambda limits the replaced gAppEx to the one call of Gather. From 1 June 09:00:00 to 2
    // June 10:00:01 is one day, one hour and one second.
    const info::Facts facts = [&] {
        const testsupport::ScopedGlobal setApp(gAppEx, &app);
        return info::Gather(vb::MakeDate(2024, 6, 2, 10, 0, 1));
    }();
    EXPECT_EQ(info::RunTimeText(facts.tRunTime), "1 days 01:00:01");
    // Gather also writes the running time back into the program's object, not only into the facts
    // it returns.
    EXPECT_DOUBLE_EQ(app.tRunTime, facts.tRunTime);
    EXPECT_EQ(facts.sDBPath, database->sDBPath);
    EXPECT_EQ(facts.sDBType, database->DBTypeStr(database->nDBType));
    EXPECT_EQ(facts.nRecordCount, 0);
    EXPECT_FALSE(facts.sIP.isEmpty());
    // The test's folder lies on whatever the build machine has; on a fixed disk the file counts.
    if (facts.fUsedMB >= 0) {
        EXPECT_GE(facts.fUsedMB, 3.0);
        EXPECT_GE(facts.fFreeMB, 0.0);
    } else {
        EXPECT_LT(facts.fFreeMB, 0.0);
    }
}

TEST_F(Info, FilledAfterOpeningAndRefreshRebuildsTheList) {
    int calls = 0;
    // The form gets its facts through this function, so calls counts how often it asked: the first
    // answer shows 2 days and the second 3 days.
    frmInfo form(nullptr, {[&calls] {
                     info::Facts f = Sample();
                     f.tRunTime += calls++;  // the running time grows between refreshes
                     return f;
                 }});
    EXPECT_TRUE(form.tmrMain->isActive());
    // The list is still empty after construction; the timer fills it once the event loop runs. The
    // interval is set to 0 to spare the wait, and the timer must then have stopped, or it would
    // gather again and spoil the count of calls.
    EXPECT_EQ(form.lsvInfo->topLevelItemCount(), 0);
    form.show();
    form.tmrMain->setInterval(0);
    EXPECT_TRUE(testsupport::WaitFor([&form] { return form.lsvInfo->topLevelItemCount() == 23; }));
    EXPECT_FALSE(form.tmrMain->isActive());
    form.cmdRefresh->click();
    // Still 23 rows and not 46: the refresh clears the old list before it fills it again.
    EXPECT_EQ(form.lsvInfo->topLevelItemCount(), 23);
    EXPECT_EQ(form.lsvInfo->topLevelItem(4)->text(1), "3 days 03:15:07");
    EXPECT_EQ(calls, 2);
    const QString out = qEnvironmentVariable("CALVORA_RENDER_DIR", QDir::tempPath());
    EXPECT_TRUE(form.grab().save(out + "/frmInfo.png"));
    form.cmdCancel->click();
    EXPECT_FALSE(form.isVisible());
}

}  // namespace
