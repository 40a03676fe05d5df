#pragma once
// Finding and closing another program's window by its title. A window that others may look for
// registers a TitledWindow: a local server in the runtime folder with the title written beside it.
// "Find" reads the titles and checks that the server still answers; "close" and "show" send a
// request that the owner turns into its own close or raise. Only the same user reaches the runtime
// folder.
#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

namespace platform {

// A found window: the name of its local server; empty for none.
using WindowHandle = QString;

enum class WindowRequest { Close, Show };

class TitledWindow : public QObject {
    Q_OBJECT
public:
    explicit TitledWindow(const QString& sTitle, QObject* parent = nullptr);
    ~TitledWindow() override;

    [[nodiscard]] bool IsRegistered() const;
    [[nodiscard]] QString Title() const { return m_sTitle; }
    [[nodiscard]] WindowHandle Handle() const;

signals:
    void closeRequested();
    void showRequested();

private:
    void OnConnection();
    void ReadRequests(QLocalSocket* socket);

    QString m_sTitle;
    QString m_sTitleFile;
    QLocalServer* m_server = nullptr;
};

// The first registered window whose title contains sText, letter case ignored; empty when none.
[[nodiscard]] WindowHandle FindWindowByTitle(const QString& sText);
// The first registered window whose title is exactly sTitle; empty when none (or sTitle is empty).
[[nodiscard]] WindowHandle FindWindowWithTitle(const QString& sTitle);
// The window registered by process nPid while that process is the running instance of sProgram
// (it holds the program's instance lock, "<sProgram>.lock", on this PC); empty otherwise, so a
// stored process id that is stale or names another program is never sent anything.
[[nodiscard]] WindowHandle FindProgramWindow(qint64 nPid, const QString& sProgram);
// Whether process nPid runs on this PC now (an ended process, or one that ended and waits to be
// reaped, does not).
[[nodiscard]] bool ProcessRunning(qint64 nPid);
// Sends a request to a found window without waiting for it to act. False when it is gone.
bool PostWindowRequest(const WindowHandle& hWnd, WindowRequest request);
// Asks the window with exactly this title to close; nothing when sTitle is empty or no such
// window exists.
void CloseWindowByTitle(const QString& sTitle);

}  // namespace platform
