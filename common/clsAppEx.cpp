#include "common/clsAppEx.h"

#include <QFile>
#include <QSysInfo>

#include "BuildVersion.h"
#include "common/funlib/ErrorLog.h"
#include "common/funlib/Settings.h"
#include "common/funlib/Text.h"
#include "common/funlib/Tick.h"
#include "common/funlib/WholeFile.h"
#include "common/mdlDefine.h"
#include "common/platform/Desktop.h"
#include "common/platform/Instance.h"
#include "common/platform/Paths.h"
#include "common/platform/Power.h"
#include "common/platform/WindowTitles.h"
#include "common/vb/CodePage.h"
#include "common/vb/Convert.h"
#include "common/vb/Format.h"

namespace {

const QString kApp = QStringLiteral("Calvora");
const QString kSection = QStringLiteral("AppEx");

QString Get(const QString& section, const QString& key, const char* def) {
    return mdlFunLib::MyGetSetting(kApp, section, key, def);
}

}  // namespace

clsAppEx::clsAppEx()
    : m_sEventLog(
          platform::JoinPath(platform::ProgramFolder(), platform::ExeName() + QStringLiteral(".log"))) {}

clsAppEx::~clsAppEx() {
    if (platform::GetAppPort() == this) platform::SetAppPort(m_previousPort);
}

bool clsAppEx::Init(bool bReEnterEn, bool bShowMsg) {
    if (platform::GetAppPort() != this) m_previousPort = platform::GetAppPort();
    platform::SetAppPort(this);
    LoadAttr();
    Language_Init();
    LoadAllStr();

    if (!bReEnterEn) {
        m_lock = std::make_unique<platform::InstanceLock>(platform::ExeName());
        const auto r = m_lock->TryLock();
        if (r == platform::InstanceLock::Result::HeldByOther) {
            if (bShowMsg) mdlFunLib::MyMsgBox(LangStr(52), msgbox::kCritical, QString());
            // Nothing has been written yet: the running instance keeps its settings as they are.
            m_lock.reset();
            EndProgram(1);
            return false;
        }
        if (r == platform::InstanceLock::Result::Unavailable)
            mdlFunLib::LogError(QStringLiteral("clsAppEx.Init"),
                                m_lock->FileName() + QStringLiteral(" : single-instance lock not available"),
                                0);
    }

    VersionCheck();
    // The 1 ms timer resolution of the original platform needs no request here: Qt's precise timers
    // and the monotonic clock already run at that resolution.

    sComputerName = mdlFunLib::TrimEx(QSysInfo::machineHostName()).toLower();
    m_sVersion = QString::fromLatin1(calvora::kBuildVersion);
    PrjName = platform::ExeName() + QStringLiteral(" V") + m_sVersion;

    const QString sFirst = Get(QStringLiteral("AppAttr"), QStringLiteral("tFirstRun"), "");
    vb::Date t = vb::kNullDate;
    if (vb::ParseIsoDate(sFirst, &t)) {
        tFirstRun = t;
    } else {
        tFirstRun = mdlFunLib::Now();
        mdlFunLib::MySaveSetting(kApp, QStringLiteral("AppAttr"), QStringLiteral("tFirstRun"),
                                 mdlFunLib::DateTimeToStr(tFirstRun));
    }

    nRunMode = 0;
    tStart = mdlFunLib::Now();
    bEnsureExit = false;
    m_sEventLog = platform::JoinPath(platform::ProgramFolder(), platform::ExeName() + QStringLiteral(".log"));
    return true;
}

void clsAppEx::VersionCheck() {
    // Every Linux this program builds on passes: the text is kept for the system information.
    sOSVer = QSysInfo::prettyProductName() + QStringLiteral(" Version ") + QSysInfo::kernelVersion() +
             QStringLiteral(" (") + QSysInfo::currentCpuArchitecture() + u')';
}

void clsAppEx::EndProgram(int nExitCode) {
    // A message kept back by a step that may not wait (the start, a timer's second) is shown
    // before the program goes: it may be the reason why it goes.
    mdlFunLib::BoxesAfterStep::ShowKeptNow();
    if (m_lock) m_lock->Unlock();
    platform::power().EndProgram(nExitCode);
}

void clsAppEx::Over() {
    CloseHelp();
    if (nShutDownEnd != 0) {
        mdlFunLib::Delay(conShutDownDelay, true);
        platform::power().ShutDown(bReboot);
    }
    // The program ends here also after asking for the power-off: a fatal path that called Over must
    // not run on while the machine goes down.
    EndProgram(0);
}

void clsAppEx::LogEvent(const QString& sType, const QString& sSource, const QString& sMsg) {
    const QString line = vb::GeneralDate(mdlFunLib::Now()) + QStringLiteral(", ") + sType +
                         QStringLiteral(", ") + sSource + QStringLiteral(", ") + sMsg +
                         QStringLiteral("\r\n");
    // Never through a link planted in the program folder.
    (void)mdlFunLib::AppendToLog(m_sEventLog, vb::ToAnsi(line));
}

void clsAppEx::ShowHelp() {
    if (m_sHelpFile.isEmpty()) return;
    const int32_t now = mdlFunLib::TickCount();
    if (m_nLastHelpTick != 0 && mdlFunLib::TickDiff(now, m_nLastHelpTick) < conHelpKeyDelay) return;
    m_nLastHelpTick = now == 0 ? 1 : now;
    const platform::WindowHandle h = platform::FindWindowByTitle(conWinHelpCaption);
    if (!h.isEmpty() && platform::PostWindowRequest(h, platform::WindowRequest::Show)) return;
    platform::OpenDocument(m_sHelpFile);
}

void clsAppEx::CloseHelp() {
    if (m_sHelpFile.isEmpty()) return;
    const platform::WindowHandle h = platform::FindWindowByTitle(conWinHelpCaption);
    if (!h.isEmpty()) platform::PostWindowRequest(h, platform::WindowRequest::Close);
}

void clsAppEx::LoadAttr() {
    SetLanguage(vb::ValLong(Get(kSection, QStringLiteral("nLanguage"), "0")));
    nChartset = CharsetOfLang(nLangID);
    sOrganize = Get(kSection, QStringLiteral("sOrganize"), "");
    nShutDownEnd = vb::ValLong(Get(kSection, QStringLiteral("nShutDownEnd"), "0"));
    nDEBUG = vb::ValLong(Get(kSection, QStringLiteral("nDEBUG"), "0"));
    bReboot = false;
}

void clsAppEx::DefaultAttr() {
    SetLanguage(0);
    sOrganize.clear();
    nDEBUG = 0;
    nShutDownEnd = 0;
}

void clsAppEx::SaveAttr() {
    mdlFunLib::MySaveSetting(kApp, kSection, QStringLiteral("nLanguage"), QString::number(m_nLanguage));
    mdlFunLib::MySaveSetting(kApp, kSection, QStringLiteral("sOrganize"), sOrganize);
    mdlFunLib::MySaveSetting(kApp, kSection, QStringLiteral("nShutDownEnd"), QString::number(nShutDownEnd));
    mdlFunLib::MySaveSetting(kApp, kSection, QStringLiteral("nDEBUG"), QString::number(nDEBUG));
}
