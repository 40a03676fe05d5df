#pragma once
// The program's own start-up port: the message box and help, the splash window, the login dialog,
// the gateway program and the main window.
#include <memory>

#include "Viewer/app/mdlSubMain.h"

class frmAbout;
class frmLogin;
class frmMDI;

namespace platform {
class TerminationRequests;
class TitledWindow;
}

namespace mdlSubMain {

class WindowedPort final : public StartupPort {
public:
    WindowedPort();
    ~WindowedPort() override;
    WindowedPort(const WindowedPort&) = delete;
    WindowedPort& operator=(const WindowedPort&) = delete;

    void RegisterWindowServices() override;
    void ShowSplash(int32_t nDelay) override;
    [[nodiscard]] db::Progress SplashLine() override;
    void UnloadSplash() override;
    bool Login() override;
    void StartPool() override;
    void ClosePool() override;
    void ShowMainWindow() override;
    [[nodiscard]] bool EndRequested() const override { return m_bEndRequested; }

    [[nodiscard]] frmMDI* MainWindow() const { return m_mdi.get(); }

private:
    void OnEndRequest();

    bool m_bEndRequested = false;
    bool m_bRunning = false;
    frmLogin* m_login = nullptr;
    std::unique_ptr<frmAbout> m_splash;
    std::unique_ptr<frmMDI> m_mdi;
    std::unique_ptr<platform::TitledWindow> m_titled;
    std::unique_ptr<platform::TerminationRequests> m_terminate;
};

}  // namespace mdlSubMain
