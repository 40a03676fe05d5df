#include "common/platform/WindowTitles.h"

#include <sys/types.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSysInfo>
#include <cerrno>
#include <csignal>
#include <limits>

#include "common/funlib/PlainFile.h"
#include "common/funlib/WholeFile.h"
#include "common/platform/Instance.h"
#include "common/platform/Paths.h"

namespace platform {

namespace {

const QString kPrefix = QStringLiteral("win-");
const QString kTitleExt = QStringLiteral(".title");
constexpr qint64 kMaxTitleBytes = 4096;
constexpr int kConnectMs = 500;

QByteArray RequestText(WindowRequest r) {
    return r == WindowRequest::Close ? "close\n" : "show\n";
}

struct Registered {
    WindowHandle handle;
    QString sTitle;
};

// Every window registered in the runtime folder whose server still answers; stale entries of a
// program that ended without removing them are cleared on the way.
template <typename Match>
WindowHandle FindFirst(Match match) {
    const QString sRuntime = RuntimeFolder();
    if (sRuntime.isEmpty()) return {};
    const QDir dir(sRuntime);
    const QStringList files =
        dir.entryList({kPrefix + QStringLiteral("*") + kTitleExt}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& file : files) {
        const QString sTitleFile = dir.filePath(file);
        QFile f;
        if (!mdlFunLib::OpenPlainFile(sTitleFile, f)) continue;
        const QString title = QString::fromUtf8(f.read(kMaxTitleBytes));
        f.close();
        if (!match(file, title)) continue;
        const QString server = dir.filePath(file.left(file.size() - kTitleExt.size()));
        QLocalSocket probe;
        probe.connectToServer(server);
        if (probe.waitForConnected(kConnectMs)) {
            probe.disconnectFromServer();
            return server;
        }
        if (probe.error() == QLocalSocket::ServerNotFoundError ||
            probe.error() == QLocalSocket::ConnectionRefusedError) {
            QFile::remove(sTitleFile);
            QLocalServer::removeServer(server);
        }
    }
    return {};
}

int g_counter = 0;

}  // namespace

TitledWindow::TitledWindow(const QString& sTitle, QObject* parent) : QObject(parent), m_sTitle(sTitle) {
    const QString sRuntime = RuntimeFolder();
    if (sRuntime.isEmpty()) return;  // no folder of this user's own: the window cannot be found
    const QString name = JoinPath(sRuntime, kPrefix + QString::number(QCoreApplication::applicationPid()) +
                                                u'-' + QString::number(++g_counter));
    QLocalServer::removeServer(name);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(name)) return;
    connect(m_server, &QLocalServer::newConnection, this, &TitledWindow::OnConnection);
    // The title goes beside the server only once the server answers, so a title without a live
    // server is always a leftover.
    if (mdlFunLib::WriteWhole(name + kTitleExt, sTitle.toUtf8(), nullptr, 0600))
        m_sTitleFile = name + kTitleExt;
}

TitledWindow::~TitledWindow() {
    if (!m_sTitleFile.isEmpty()) QFile::remove(m_sTitleFile);
    if (m_server) m_server->close();
}

bool TitledWindow::IsRegistered() const {
    return m_server && m_server->isListening() && !m_sTitleFile.isEmpty();
}

WindowHandle TitledWindow::Handle() const {
    return IsRegistered() ? m_server->fullServerName() : WindowHandle();
}

void TitledWindow::OnConnection() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { ReadRequests(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            ReadRequests(socket);
            socket->deleteLater();
        });
        ReadRequests(socket);
    }
}

void TitledWindow::ReadRequests(QLocalSocket* socket) {
    while (socket->canReadLine()) {
        const QByteArray line = socket->readLine(64).trimmed();
        if (line == "close") emit closeRequested();
        if (line == "show") emit showRequested();
    }
    // Anything else that is not a whole short request is dropped.
    if (socket->bytesAvailable() > 64) socket->readAll();
}

WindowHandle FindWindowByTitle(const QString& sText) {
    return FindFirst(
        [&](const QString&, const QString& title) { return title.contains(sText, Qt::CaseInsensitive); });
}

WindowHandle FindProgramWindow(qint64 nPid, const QString& sProgram) {
    if (nPid <= 0 || sProgram.isEmpty()) return {};
    // The instance lock names the process that runs the program now; an id left from an earlier
    // run, or one that now belongs to another process, does not match it.
    const QString sLock = LockFilePath(sProgram);
    if (sLock.isEmpty()) return {};
    // Read only when a regular file stands there, never waiting: its lines are the holder's id,
    // its program and its host.
    const std::optional<QByteArray> bytes = mdlFunLib::ReadPlainFile(sLock);
    if (!bytes) return {};
    const LockHolder holder = ReadLockHolder(*bytes);
    if (holder.nPid != nPid) return {};
    if (!holder.sHost.isEmpty() && holder.sHost != QSysInfo::machineHostName()) return {};
    const QString prefix = kPrefix + QString::number(nPid) + u'-';
    return FindFirst([&](const QString& file, const QString&) { return file.startsWith(prefix); });
}

bool ProcessRunning(qint64 nPid) {
    if (nPid <= 0 || nPid > std::numeric_limits<pid_t>::max()) return false;
    if (::kill(static_cast<pid_t>(nPid), 0) != 0 && errno != EPERM) return false;
    // A process that has ended but is not reaped yet still answers kill: its state is 'Z'.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(nPid));
    if (!stat.open(QIODevice::ReadOnly)) return true;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close < 0 || close + 2 >= line.size() || line.at(close + 2) != 'Z';
}

bool PostWindowRequest(const WindowHandle& hWnd, WindowRequest request) {
    if (hWnd.isEmpty()) return false;
    QLocalSocket socket;
    socket.connectToServer(hWnd);
    if (!socket.waitForConnected(kConnectMs)) return false;
    socket.write(RequestText(request));
    const bool ok = socket.waitForBytesWritten(kConnectMs);
    socket.disconnectFromServer();
    return ok;
}

WindowHandle FindWindowWithTitle(const QString& sTitle) {
    if (sTitle.isEmpty()) return {};
    return FindFirst([&](const QString&, const QString& title) { return title == sTitle; });
}

void CloseWindowByTitle(const QString& sTitle) {
    PostWindowRequest(FindWindowWithTitle(sTitle), WindowRequest::Close);
}

}  // namespace platform
