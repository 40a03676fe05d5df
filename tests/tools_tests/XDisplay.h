#pragma once
// A real X display of the test's own and a user's hands on it: an Xvfb server on a display number
// it picks itself (-displayfd), no TCP and no authority file, and xdotool for the mouse and the
// keyboard. The screen is Xvfb's frame buffer file, so a check can look for what it would see.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <optional>
#include <vector>

namespace toolstest {

class XServer {
public:
    XServer() = default;
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    ~XServer() {
        if (m_pid <= 0) return;
        ::kill(m_pid, SIGTERM);
        QElapsedTimer t;
        t.start();
        int status = 0;
        while (::waitpid(m_pid, &status, WNOHANG) == 0) {
            if (t.elapsed() > 5000) {
                ::kill(m_pid, SIGKILL);
                (void)::waitpid(m_pid, &status, 0);
                break;
            }
            QThread::msleep(20);
        }
    }

    // Starts the server and waits (at most 20 s) until it takes connections; the reason when not.
    QString Start() {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty()) return QStringLiteral("no Xvfb installed (scripts/common.sh installs it)");
        if (!m_fb.isValid()) return QStringLiteral("no folder for the frame buffer");
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return QStringLiteral("no pipe");
        // The server writes its display number to fd 3 once it is ready. It goes with the test:
        // a test ended by a time-out leaves no server behind.
        const QByteArray prog = xvfb.toLocal8Bit();
        const QByteArray dir = m_fb.path().toLocal8Bit();
        const char* argv[] = {
            prog.constData(), "-displayfd",    "3",    "-nolisten", "tcp", "-screen", "0", "1280x1024x24",
            "-fbdir",         dir.constData(), nullptr};
        const pid_t parent = ::getpid();
        m_pid = ::fork();
        if (m_pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent) ::_exit(127);
            if (fds[1] == 3)
                ::fcntl(3, F_SETFD, 0);
            else
                ::dup2(fds[1], 3);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::dup2(null, 2);
            ::execv(prog.constData(), const_cast<char**>(argv));
            ::_exit(127);
        }
        ::close(fds[1]);
        if (m_pid < 0) {
            ::close(fds[0]);
            m_pid = 0;
            return QStringLiteral("Xvfb did not start");
        }
        QByteArray number;
        QElapsedTimer t;
        t.start();
        while (!number.endsWith('\n') && t.elapsed() < 20000) {
            pollfd p{fds[0], POLLIN, 0};
            if (::poll(&p, 1, 200) <= 0) continue;
            char c = 0;
            if (::read(fds[0], &c, 1) != 1) break;
            number.append(c);
        }
        ::close(fds[0]);
        if (!number.endsWith('\n')) return QStringLiteral("Xvfb gave no display number within 20 s");
        m_sDisplay = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
        return {};
    }

    [[nodiscard]] const QString& Display() const { return m_sDisplay; }

    // What the screen shows now (its top nRows rows, or all): Xvfb's frame buffer (an XWD image) as a
    // picture; null when unread.
    [[nodiscard]] QImage Screen(int nRows = 8192) const {
        QFile f(m_fb.path() + QStringLiteral("/Xvfb_screen0"));
        if (!f.open(QIODevice::ReadOnly)) return {};
        const QByteArray b = f.readAll();
        if (b.size() < 100) return {};
        // The header's fields are 32-bit words in the order the file's version reads right (7).
        const bool bBig = static_cast<uchar>(b[7]) == 7;
        const auto word = [&](int i) -> quint32 {
            const auto* p = reinterpret_cast<const uchar*>(b.constData()) + 4 * i;
            return bBig ? (quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3])
                        : (quint32(p[3]) << 24 | quint32(p[2]) << 16 | quint32(p[1]) << 8 | p[0]);
        };
        const quint32 nHeader = word(0), nWidth = word(4), nHeight = word(5), nByteOrder = word(7),
                      nBits = word(11), nLine = word(12), nColors = word(19);
        const quint32 masks[3] = {word(14), word(15), word(16)};
        if (nBits != 32 || nWidth == 0 || nHeight == 0 || nWidth > 8192 || nHeight > 8192) return {};
        const qint64 nStart = qint64(nHeader) + qint64(nColors) * 12;
        if (nStart + qint64(nLine) * nHeight > b.size() || nLine < nWidth * 4) return {};
        // Each colour's mask and the shift that brings it down to the low bits.
        int shifts[3] = {0, 0, 0};
        for (int c = 0; c < 3; ++c)
            while (masks[c] != 0 && ((masks[c] >> shifts[c]) & 1u) == 0) ++shifts[c];
        const auto channel = [&](quint32 px, int c) {
            return static_cast<int>((px & masks[c]) >> shifts[c]);
        };
        const auto nShown = std::min(nHeight, static_cast<quint32>(std::max(nRows, 1)));
        QImage img(static_cast<int>(nWidth), static_cast<int>(nShown), QImage::Format_RGB32);
        for (quint32 y = 0; y < nShown; ++y) {
            const auto* row = reinterpret_cast<const uchar*>(b.constData()) + nStart + qint64(y) * nLine;
            auto* out = reinterpret_cast<QRgb*>(img.scanLine(static_cast<int>(y)));
            for (quint32 x = 0; x < nWidth; ++x) {
                const uchar* p = row + 4 * x;
                const quint32 px =
                    nByteOrder == 0 ? (quint32(p[3]) << 24 | quint32(p[2]) << 16 | quint32(p[1]) << 8 | p[0])
                                    : (quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3]);
                out[x] = qRgb(channel(px, 0), channel(px, 1), channel(px, 2));
            }
        }
        return img;
    }

private:
    pid_t m_pid = 0;
    QString m_sDisplay;
    QTemporaryDir m_fb;
};

// Where a picture's opaque pixels stand on the screen, exactly as drawn (a toolbar button's picture
// drawn 1:1; a disabled button's greyed one does not match): the picture's centre, top-most first.
inline std::optional<QPoint> FindPicture(const QImage& screen, const QImage& picture) {
    const QImage pic = picture.convertToFormat(QImage::Format_ARGB32);
    std::vector<std::pair<QPoint, QRgb>> opaque;
    for (int y = 0; y < pic.height(); ++y)
        for (int x = 0; x < pic.width(); ++x)
            if (qAlpha(pic.pixel(x, y)) == 255)
                opaque.emplace_back(QPoint(x, y), pic.pixel(x, y) | 0xff000000u);
    if (opaque.empty() || screen.isNull()) return std::nullopt;
    for (int y = 0; y + pic.height() <= screen.height(); ++y)
        for (int x = 0; x + pic.width() <= screen.width(); ++x) {
            bool bAll = true;
            for (const auto& [at, rgb] : opaque)
                if ((screen.pixel(x + at.x(), y + at.y()) | 0xff000000u) != rgb) {
                    bAll = false;
                    break;
                }
            if (bAll) return QPoint(x + pic.width() / 2, y + pic.height() / 2);
        }
    return std::nullopt;
}

// xdotool on one display: every call bounded, a window named by the regular expression of its
// title, coordinates relative to the window found.
class XHands {
public:
    explicit XHands(QString sDisplay) : m_sDisplay(std::move(sDisplay)) {}

    // xdotool's output, or nullopt when it failed or took longer than msBound.
    std::optional<QString> Run(const QStringList& args, int msBound = 15000) const {
        QProcess p;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("DISPLAY"), m_sDisplay);
        e.remove(QStringLiteral("XAUTHORITY"));
        p.setProcessEnvironment(e);
        p.start(QStringLiteral("xdotool"), args);
        if (!p.waitForStarted(10000)) return std::nullopt;
        if (!p.waitForFinished(msBound)) {
            p.kill();
            p.waitForFinished(5000);
            return std::nullopt;
        }
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return std::nullopt;
        return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
    }

    // The shown window whose title matches (of process nPid, when given), waited for at most msBound;
    // empty when none came.
    [[nodiscard]] QString Window(const QString& sTitle, qint64 nPid = 0, int msBound = 30000) const {
        const std::optional<QString> ids = Run(Search(sTitle, nPid, true), msBound);
        return ids ? ids->section(u'\n', 0, 0) : QString();
    }

    // Whether such a window is shown now.
    [[nodiscard]] bool Shows(const QString& sTitle, qint64 nPid = 0) const {
        const std::optional<QString> ids = Run(Search(sTitle, nPid, false), 5000);
        return ids && !ids->isEmpty();
    }

    [[nodiscard]] QString Title(const QString& sWindow) const {
        return Run({QStringLiteral("getwindowname"), sWindow}).value_or(QString());
    }

    [[nodiscard]] QRect Geometry(const QString& sWindow) const {
        const std::optional<QString> out =
            Run({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), sWindow});
        QRect r;
        if (!out) return r;
        for (const QString& line : out->split(u'\n')) {
            const int n = line.section(u'=', 1).toInt();
            if (line.startsWith(QLatin1String("X="))) r.moveLeft(n);
            if (line.startsWith(QLatin1String("Y="))) r.moveTop(n);
            if (line.startsWith(QLatin1String("WIDTH="))) r.setWidth(n);
            if (line.startsWith(QLatin1String("HEIGHT="))) r.setHeight(n);
        }
        return r;
    }

    // A left click at a point of the window (or of the screen when sWindow is empty).
    bool Click(const QString& sWindow, QPoint at) const {
        QStringList args{QStringLiteral("mousemove")};
        if (!sWindow.isEmpty()) args << QStringLiteral("--window") << sWindow;
        args << QStringLiteral("--sync") << QString::number(at.x()) << QString::number(at.y())
             << QStringLiteral("click") << QStringLiteral("1");
        return Run(args).has_value();
    }

    // Keys (xdotool's names) or text typed into the window, which gets the keyboard first.
    bool Keys(const QString& sWindow, const QStringList& keys) const {
        return Run(QStringList{QStringLiteral("windowfocus"), QStringLiteral("--sync"), sWindow,
                               QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("60")} +
                   keys)
            .has_value();
    }
    bool Type(const QString& sWindow, const QString& sText) const {
        return Run({QStringLiteral("windowfocus"), QStringLiteral("--sync"), sWindow, QStringLiteral("type"),
                    QStringLiteral("--delay"), QStringLiteral("40"), sText})
            .has_value();
    }

private:
    static QStringList Search(const QString& sTitle, qint64 nPid, bool bWait) {
        QStringList args{QStringLiteral("search"), QStringLiteral("--onlyvisible")};
        if (bWait) args << QStringLiteral("--sync");
        // Both the title and the process (xdotool's default takes either).
        if (nPid > 0) args << QStringLiteral("--all") << QStringLiteral("--pid") << QString::number(nPid);
        return args << QStringLiteral("--name") << sTitle;
    }

    QString m_sDisplay;
};

}  // namespace toolstest
