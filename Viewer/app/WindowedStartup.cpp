#include "Viewer/app/WindowedStartup.h"

#include <QApplication>
#include <QLabel>

#include "Viewer/app/AllAttr.h"
#include "Viewer/framework/forms/frmAbout.h"
#include "Viewer/framework/mdlApp.h"
#include "Viewer/mainwindow/frmMDI.h"
#include "Viewer/setup/forms/frmCalvoraSetup.h"
#include "Viewer/setup/forms/frmLogin.h"
#include "common/Globals.h"
#include "common/clsAppEx.h"
#include "common/forms/FormHelpers.h"
#include "common/forms/MsgBoxService.h"
#include "common/funlib/ErrorLog.h"
#include "common/platform/Termination.h"
#include "common/platform/WindowTitles.h"

namespace mdlSubMain {

WindowedPort::WindowedPort() = default;
WindowedPort::~WindowedPort() = default;

void WindowedPort::RegisterWindowServices() {
    // Taken before anything is started: a request during the start ends it the orderly way and
    // closes the gateway once it was started (main() holds the signals back until here).
    m_terminate = std::make_unique<platform::TerminationRequests>();
    QObject::connect(m_terminate.get(), &platform::TerminationRequests::requested, m_terminate.get(),
                     [this] { OnEndRequest(); });
    // A run without anyone at the screen (set by whoever starts it so) keeps its prompts on the
    // standard error instead of waiting on a box nobody can answer.
    if (qEnvironmentVariableIsEmpty("CALVORA_MSGBOX_STDERR")) mdlFunLib::RegisterMsgBox();
    mdlFunLib::SetHelpHandler([] {
        if (gAppEx != nullptr) gAppEx->ShowHelp();
    });
}

void WindowedPort::ShowSplash(int32_t nDelay) {
    AboutBranding b;
    b.sProductName = gAppEx->sProductName;
    b.sCopyright = gAppEx->sCopyright;
    b.sCompanyName = gAppEx->sCompanyName;
    b.sWWW = gAppEx->sWWW;
    b.sEmail = gAppEx->sEmail;
    b.sWarning = gAppEx->sWarning;
    b.sLogoFile = gAppEx->sLogoFile;
    b.nBackColor = static_cast<uint32_t>(gAppEx->nBackColor);
    b.nForeColor = static_cast<uint32_t>(gAppEx->nForeColor);
    m_splash = std::make_unique<frmAbout>();
    // The system's end request ends the splash's wait: the start then ends the orderly way.
    m_splash->Form_Show(nDelay, b, [this] { return m_bEndRequested; });
}

db::Progress WindowedPort::SplashLine() {
    if (!m_splash) return {};
    QLabel* line = m_splash->lblMsg;
    return [line](const QString& sText) {
        line->setText(sText);
        QCoreApplication::processEvents();
    };
}

void WindowedPort::UnloadSplash() {
    m_splash.reset();
}

void WindowedPort::OnEndRequest() {
    // Nobody will answer a box the start kept while the machine goes down: shown at the end, it
    // would hold the end.
    mdlFunLib::BoxesAfterStep::NobodyToAnswer();
    if (m_bRunning) {
        m_mdi->ExitForSystem();
        return;
    }
    m_bEndRequested = true;
    // Nobody answers the login, nor the boxes standing over it, while the machine goes down.
    mdlFunLib::CloseModalWindows(m_terminate.get(), m_login, [this] {
        if (m_login != nullptr) m_login->done(QDialog::Rejected);
    });
}

bool WindowedPort::Login() {
    if (m_bEndRequested) return false;
    frmLogin login;
    m_login = &login;
    login.Form_ShowEx(true);
    m_login = nullptr;
    return login.bOK && !m_bEndRequested;
}

void WindowedPort::StartPool() {
    (void)mdlApp::StartPool();
}

void WindowedPort::ClosePool() {
    mdlApp::ClosePool();
}

void WindowedPort::ShowMainWindow() {
    m_mdi = std::make_unique<frmMDI>();
    setupdlg::SetupHost().SaveAllAttr = [] { mdlApp::SaveAllAttr(); };
    setupdlg::SetupHost().DefaultAllAttr = [] { mdlApp::DefaultAllAttr(); };
    m_mdi->SetMainOver([this] { MainOver(*this); });
    // Found and closed by its title like the gateway's window, so an orderly close can be asked
    // from outside (it still goes through the close decision).
    m_titled = std::make_unique<platform::TitledWindow>(m_mdi->windowTitle());
    QObject::connect(m_titled.get(), &platform::TitledWindow::closeRequested, m_mdi.get(),
                     [this] { m_mdi->close(); });
    m_mdi->showMaximized();
    m_mdi->Form_Init();
    if (gAppEx->nRunMode == 1) m_mdi->Form_SetDemoInfo();
    m_bRunning = true;
    // A request that came while the window was being made is carried out once it runs.
    if (m_bEndRequested)
        QMetaObject::invokeMethod(
            m_mdi.get(), [this] { m_mdi->ExitForSystem(); }, Qt::QueuedConnection);
}

}  // namespace mdlSubMain
