/*
 * Owns the beds and passes the timer's calls on to them. Construction loads the table path from
 * the settings before it adds the live bed and the first area row, because that row copies the
 * path. LoadDevTable adds further live beds from a text file, one per line, and SaveDevTable
 * writes lines in the form the parser reads back. MainLoop, CheckSupply and LEDs_TaskRun share one
 * guarded loop that skips beds which are not live.
 */
#include "Viewer/bed/cltDevice.h"

#include <QFile>
#include <memory>

#include "Viewer/bed/MainLoopClock.h"
#include "Viewer/framework/AttrTable.h"
#include "common/Globals.h"
#include "common/clsAppEx.h"
#include "common/funlib/ErrorLog.h"
#include "common/funlib/PlainFile.h"
#include "common/funlib/Settings.h"
#include "common/funlib/Text.h"
#include "common/funlib/Tick.h"
#include "common/funlib/WholeFile.h"
#include "common/mdlDefine.h"
#include "common/platform/Clock.h"
#include "common/platform/Paths.h"
#include "common/vb/CodePage.h"
#include "common/vb/Convert.h"

namespace {

const QString kDefaultDeviceListFile = QStringLiteral("d:\\fmfiles\\devtablenew.txt");
// Outside the 1 to 99 that LoadDevTable accepts, so no table line can claim this bed's key.
constexpr int32_t kLiveDeviceNo = 255;

QString DevKey(int32_t n) {
    return QStringLiteral("Dev") + QString::number(n);
}

}  // namespace

cltDevice::cltDevice() {
    Init();
}

cltDevice::~cltDevice() {
    // Last first: each bed saves its unsaved trace as it goes.
    while (Count() > 0) (void)Remove(Count());
}

clsDevice* cltDevice::Add(const QString& sKey) {
    return m_col.Add(std::make_unique<clsDevice>(), sKey);
}

void cltDevice::Init() {
    LoadAttr();
    nAreaCount = 0;
    AddDefaultDevice();
    // Looked up by key, which finds a bed just added as well as one left from an earlier Init.
    if (Item(DevKey(kLiveDeviceNo)) == nullptr)
        mdlFunLib::LogError(QStringLiteral("cltDevice.Init"), QStringLiteral("DeviceLists Init Fail!"), 3);
}

void cltDevice::AddDefaultDevice() {
    const QString sStem =
        platform::JoinPath(platform::ProgramFolder(), QStringLiteral("dev") + QString::number(kLiveDeviceNo));
    // If Init runs again the key is taken, Add returns nullptr and the existing bed is left as it
    // is.
    if (clsDevice* d = Add(DevKey(kLiveDeviceNo)))
        d->Init(kLiveDeviceNo, 0, clsDevice::kLive, true, sStem, QString());
    bMultiArea = false;
    // Init has just set nAreaCount to 0, so this fills row 0; the table has ten rows.
    AreaRow& row = m_area[static_cast<size_t>(nAreaCount)];
    row.sCaption.clear();
    row.sSecond.clear();
    row.sName = gAppEx != nullptr ? gAppEx->sComputerName : QString();
    row.sDevTableFile = sDeviceListFile;
    ++nAreaCount;
}

void cltDevice::InitMainLoop(uint32_t nStartMs, vb::Date /*tNow*/) {
    // The subtraction is unsigned and may wrap: a start tick of 400 gives 4294966696, and the
    // unsigned distance back to 400 is still 1000.
    for (clsDevice* d : m_col) d->nReceiveData = nStartMs - 1000;
}

// One bed's failure is logged and the other beds still get their turn in this pass.
template <class F>
void cltDevice::ForEachLiveBed(F&& f) {
    // Bed indices start at 1, and Count() is read anew at each step.
    for (int i = 1; i <= Count(); ++i) {
        clsDevice* d = Item(i);
        if (d->nDataType == clsDevice::kLive) bed::RunGuarded([&] { f(*d); });
    }
}

void cltDevice::MainLoop(int32_t nNow) {
    MainLoop(nNow, mdlFunLib::WideTick(nNow));
}

void cltDevice::MainLoop(int32_t nNow, uint32_t nTaskMs) {
    // The pass is timed on the real tick counter, because nNow is the scheduled moment and may
    // already have gone by.
    const int32_t t0 = mdlFunLib::TickCount();
    ForEachLiveBed([nNow, nTaskMs](clsDevice& d) { d.TaskRun(nNow, nTaskMs); });
    nKilltime = mdlFunLib::TickDiff(mdlFunLib::TickCount(), t0);
}

void cltDevice::CheckSupply(uint32_t nNowMs) {
    ForEachLiveBed([nNowMs](clsDevice& d) { d.CheckSupply(nNowMs); });
}

bool cltDevice::CheckWaitArchive() const {
    for (const clsDevice* d : m_col)
        if (d->WaitArchive()) return true;
    return false;
}

// Number and type must both match, so an archive bed with the same number does not stand in for a
// live one.
bool cltDevice::FindDevice(int32_t nDeviceNo, int32_t nDataType) const {
    for (const clsDevice* d : m_col)
        if (d->nDeviceNo == nDeviceNo && d->nDataType == nDataType) return true;
    return false;
}

bool cltDevice::FindDeviceFile(const QString& sFileName) const {
    // The names are compared exactly, including case: two spellings of one path count as different
    // files.
    for (const clsDevice* d : m_col)
        if (d->sFileName == sFileName) return true;
    return false;
}

void cltDevice::SetDemo() {
    for (clsDevice* d : m_col)
        if (d->nDataType == clsDevice::kLive) d->SetWorkMode(1);
}

int32_t cltDevice::GetRealtimeDevCount() const {
    int32_t n = 0;
    for (const clsDevice* d : m_col)
        if (d->nDataType == clsDevice::kLive) ++n;
    return n;
}

QString cltDevice::GetAreaCaption(int32_t nAreaIndex) const {
    // The bound is the size of the table, not nAreaCount; a row not yet filled gives an empty
    // text.
    if (nAreaIndex < 0 || nAreaIndex >= static_cast<int32_t>(m_area.size())) return QString();
    return m_area[static_cast<size_t>(nAreaIndex)].sCaption;
}

QString cltDevice::GetAreaName(int32_t nAreaIndex) const {
    if (nAreaIndex < 0 || nAreaIndex >= static_cast<int32_t>(m_area.size())) return QString();
    return m_area[static_cast<size_t>(nAreaIndex)].sName;
}

void cltDevice::LEDs_Init(int32_t nStartLoop) {
    for (clsDevice* d : m_col)
        if (d->nDataType == clsDevice::kLive) d->LED.TaskInit(nStartLoop);
}

void cltDevice::LEDs_TaskRun(int32_t nNow) {
    ForEachLiveBed([nNow](clsDevice& d) { d.LED.TaskRun(nNow); });
}

QString cltDevice::ParseCaption(const QString& sLine) {
    // From "3 ,Room 1,x" this takes "Room 1". Without a second comma the caption runs to the end
    // of the line, and without a first one it is empty.
    const qsizetype p = sLine.indexOf(u',');
    if (p < 0) return QString();
    QString r = sLine.mid(p + 1);
    const qsizetype q = r.indexOf(u',');
    if (q >= 0) r = r.left(q);
    // Cut to its width, a caption still ends with no blank or NUL (it is written and read again).
    return mdlFunLib::TrimEx(mdlFunLib::TrimEx(r).left(20));
}

std::vector<cltDevice::DevTableLine> cltDevice::ParseDevTable(const QByteArray& bytes) {
    std::vector<DevTableLine> lines;
    const QString text = vb::FromAnsi(bytes);
    QStringList parts = text.split(u'\n');
    // A final line break ends the last line; it does not start another.
    if (!parts.isEmpty() && parts.back().isEmpty()) parts.removeLast();
    for (QString line : parts) {
        if (line.endsWith(u'\r')) line.chop(1);
        // Val reads the leading number and stops at the comma, so "3 ,Room 1" gives 3. A blank
        // line gives 0, which LoadDevTable skips.
        lines.push_back({vb::CLng(vb::Val(line)), ParseCaption(line)});
    }
    return lines;
}

std::optional<std::vector<cltDevice::DevTableLine>> cltDevice::ReadDevTable(const QString& sDevTableFile) {
    QFile f;
    // An unreadable file is told apart from an empty one, which yields an empty list and no error.
    if (!mdlFunLib::OpenPlainFile(platform::MapWindowsPath(sDevTableFile), f)) return std::nullopt;
    // A device table is a short list of beds; more than this is not one.
    return ParseDevTable(f.read(1 << 20));
}

void cltDevice::LoadDevTable(const QString& sDevTableFile, int32_t nAreaIndex, bool bWritable) {
    const auto lines = ReadDevTable(sDevTableFile);
    // A table that cannot be read is logged and leaves the beds as they are.
    if (!lines) {
        mdlFunLib::LogError(QStringLiteral("cltDevice.LoadDevTable"),
                            sDevTableFile + QStringLiteral("\r\n") + LangStr(450), 2);
        return;
    }
    // Nothing sets a folder for these beds: their stems lie in the program folder like the live bed's.
    const QString sDir = sDeviceDir.isEmpty() ? platform::ProgramFolder() : sDeviceDir;
    for (const DevTableLine& line : *lines) {
        // Counts every bed in the collection, opened files and the live bed included. Beds added
        // from earlier lines stay when the limit ends the loop.
        if (Count() >= conMaxDeviceCount) {
            (void)mdlFunLib::MyMsgBox(LangStr(622), msgbox::kCritical);
            break;
        }
        const int32_t n = line.nDeviceNo;
        // Numbers outside 1 to 99 are passed over without a message.
        if (n <= 0 || n >= 100) continue;
        // The first line with a number wins; a repeat is reported and the rest of the table is
        // still read.
        if (FindDevice(n, clsDevice::kLive)) {
            (void)mdlFunLib::MyMsgBox(QString::number(n) + QStringLiteral("\r\n") + LangStr(624),
                                      msgbox::kCritical);
            continue;
        }
        if (clsDevice* d = Add(DevKey(n)))
            d->Init(n, nAreaIndex, clsDevice::kLive, bWritable,
                    platform::JoinPath(sDir, QStringLiteral("dev") + QString::number(n)), line.sCaption);
    }
}

QString cltDevice::DevTableLineText(int32_t nDeviceNo, const QString& sCaption) {
    // A number is written with its sign place (a blank when positive) and one blank after it.
    const QString sNumber = nDeviceNo < 0 ? QString::number(nDeviceNo) : u' ' + QString::number(nDeviceNo);
    // Number 3 with caption "Room 1" becomes " 3 ,Room 1", which ParseDevTable turns back into the
    // same pair.
    return sNumber + QStringLiteral(" ,") + sCaption;
}

void cltDevice::SaveDevTable(const std::vector<int32_t>& nDeviceNo, const std::vector<QString>& sCaption,
                             int32_t nCount) {
    // The shortest of the three lengths counts: nCount 5 with 3 numbers and 4 captions writes 3
    // lines. A negative nCount is raised to 0 before the cast, which would otherwise make it huge;
    // the table is then written empty.
    const size_t n = std::min({static_cast<size_t>(std::max(nCount, 0)), nDeviceNo.size(), sCaption.size()});
    QByteArray bytes;
    for (size_t i = 0; i < n; ++i)
        bytes += vb::ToAnsi(DevTableLineText(nDeviceNo[i], sCaption[i]) + QStringLiteral("\r\n"));
    // The new table replaces the old one only once it is completely written.
    if (!mdlFunLib::WriteWhole(platform::MapWindowsPath(sDeviceListFile), bytes))
        mdlFunLib::LogError(QStringLiteral("cltDevice.SaveDevTable"),
                            sDeviceListFile + QStringLiteral("\r\n") + LangStr(451), 1);
}

void cltDevice::LoadAttr() {
    sDeviceListFile = mdlFunLib::MyGetSetting(attr::App(), QStringLiteral("AppAttr"),
                                              QStringLiteral("sDeviceListFile"), kDefaultDeviceListFile);
}

// Changes only the member; the stored setting keeps its old path until SaveAttr is called.
void cltDevice::DefaultAttr() {
    sDeviceListFile = kDefaultDeviceListFile;
}

void cltDevice::SaveAttr() const {
    mdlFunLib::MySaveSetting(attr::App(), QStringLiteral("AppAttr"), QStringLiteral("sDeviceListFile"),
                             sDeviceListFile);
}
