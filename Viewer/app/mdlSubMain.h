#pragma once
// The viewer's start-up and shut-down: the constants, every process-wide object in its fixed order,
// the splash, the login gate, the start of the gateway, the bed collection and the hand-over to the
// main window; and the one orderly way out, which closes the gateway, releases the objects and ends
// the program. What shows a window or reaches another process goes through a StartupPort, so the
// same steps run headless (tools) and under tests.
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "Viewer/database/clsDB.h"

#include "Viewer/bed/clsAlarmSound.h"

namespace mdlSubMain {

class StartupPort {
public:
    virtual ~StartupPort() = default;
    // The program's message box and F1 help; before the language table is loaded.
    virtual void RegisterWindowServices() = 0;
    // The splash with the branding for nDelay milliseconds; it stays until UnloadSplash.
    virtual void ShowSplash(int32_t nDelay) = 0;
    // The splash's message line, where a database rebuild writes its progress.
    [[nodiscard]] virtual db::Progress SplashLine() = 0;
    virtual void UnloadSplash() = 0;
    // The login dialog with its Cancel button; true after a confirmed login.
    virtual bool Login() = 0;
    // What plays the alarm sounds; null for the system's.
    [[nodiscard]] virtual std::unique_ptr<AlarmSoundPlayer> MakeSoundPlayer() { return nullptr; }
    virtual void StartPool() = 0;
    virtual void ClosePool() = 0;
    // Shows the main window and runs its initialisation (views, link, main timer).
    virtual void ShowMainWindow() = 0;
    // The system asked the program to end (shut-down, end of the session) before the main window
    // ran: the start-up stops at its next step and the shut-down runs over what exists.
    [[nodiscard]] virtual bool EndRequested() const { return false; }
};

// A start-up without windows: no splash, no message box (prompts go to the standard error), a login
// that is on counts as confirmed, no main window; the gateway is started and closed only when asked.
class HeadlessPort : public StartupPort {
public:
    explicit HeadlessPort(bool bWithPool) : m_bWithPool(bWithPool) {}
    void RegisterWindowServices() override {}
    void ShowSplash(int32_t) override {}
    [[nodiscard]] db::Progress SplashLine() override { return {}; }
    void UnloadSplash() override {}
    bool Login() override { return true; }
    void StartPool() override;
    void ClosePool() override;
    void ShowMainWindow() override {}

private:
    bool m_bWithPool;
};

// Steps 1 to 13 of the start-up: the constants and every process-wide object up to the peer list,
// with the splash shown meanwhile. False where ending the program returned (a second instance
// under a test's power port) or an end request came during the splash. No message box opened on
// the way holds the start: each is shown once the start has handed over to the event loop, so the
// gateway and the beds run while it is open (one that ends the program is shown before it ends).
bool CreateGlobals(StartupPort& port);
// The database kind read before the database object exists: the leading number of Database/nDBType,
// clamped to 0..1. Kind 1 (SQL Server) has its service started.
[[nodiscard]] int32_t StartupDBType();
// The login gate: true when the start-up goes on; after a refused login MainOver has run.
bool LoginGate(StartupPort& port);
// The bed collection (with the live bed 255), made after the gateway was started.
void CreateDeviceList();
// The whole start-up; returns once the main window runs (or after a refused login, or after an end
// request during the start, when the shut-down has run over what was made, the gateway included).
// A box the start kept is shown only after it returns, when the main timer runs (before a login
// dialog when there is one).
void Main(StartupPort& port);
// Closes the gateway, releases every object that exists in the shut-down's order and ends the
// program through the application object. A failing step is logged and the rest still runs.
void MainOver(StartupPort& port);

// Receives the name of each global as it is created or released, and of each outside step
// ("Splash", "Login", "StartPool", "ClosePool", "MainWindow", "Over"); empty: none.
void SetStepTrace(std::function<void(const QString&)> trace);

}  // namespace mdlSubMain
