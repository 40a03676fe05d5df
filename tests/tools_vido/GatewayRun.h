#pragma once
// The gateway as its own process for a test: its program file in the test's program folder, a test
// station that asks for the live bed and collects the frames the gateway forwards, and the process
// ended by its own id when the test ends.
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>
#include <csignal>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "Viewer/framework/mdlApp.h"
#include "common/funlib/Settings.h"
#include "tests/Vido/PortPick.h"
#include "tests/support/EventWait.h"
#include "tests/support/TestEnv.h"

namespace gatewayrun {

struct Frame {
    int device = -1, style = -1;
    QByteArray payload;
};

// Cuts whole link frames off the front of buf.
inline std::vector<Frame> TakeFrames(QByteArray& buf) {
    std::vector<Frame> out;
    while (buf.size() >= 6) {
        const int L = static_cast<uint8_t>(buf[0]) | (static_cast<uint8_t>(buf[1]) << 8);
        if (L < 4 || buf.size() < L + 2) break;
        out.push_back({static_cast<uint8_t>(buf[2]), static_cast<uint8_t>(buf[3]), buf.mid(6, L - 4)});
        buf.remove(0, L + 2);
    }
    return out;
}

inline bool Alive(qint64 pid) {
    return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) == 0;
}

// Runs the event loop until done() or ms have passed.
using testsupport::WaitFor;

inline QString ReadSetting(const char* section, const char* key) {
    return mdlFunLib::MyGetSetting("Calvora", section, key, "0");
}

class Gateway {
public:
    Gateway() = default;
    ~Gateway() {
        // Only ever the gateway this test started, by its own id.
        if (Alive(pid)) ::kill(static_cast<pid_t>(pid), SIGKILL);
    }
    Gateway(const Gateway&) = delete;
    Gateway& operator=(const Gateway&) = delete;

    // Puts the program file into the program folder and opens the station's frame server, whose
    // port the gateway finds in the settings.
    bool Prepare(const testsupport::TestEnv& env) {
        const QString dst = env.ProgramDir() + "/" + mdlApp::kPoolFile;
        if (!QFile::exists(dst) &&
            !QFile::copy(testsupport::BuiltProgramDir() + "/" + mdlApp::kPoolFile, dst))
            return false;
        QFile::setPermissions(dst, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        fromGateway = nullptr;
        inner.clear();
        links.clear();
        station = testsupport::StationServer();
        if (!station) return false;
        mdlFunLib::MySaveSetting("Calvora", "AppAttr", "nTCPPort", QString::number(station->serverPort()));
        return true;
    }

    // Starts the gateway as the viewer does and waits for its id; false when it did not start.
    bool Start() {
        if (!mdlApp::StartPool()) return false;
        if (!WaitFor([] { return ReadSetting("Vido", "hWnd") != "0"; }, 60000)) return false;
        pid = ReadSetting("Vido", "hWnd").toLongLong();
        return Alive(pid);
    }

    // Closes it as the viewer does and waits for the process to end.
    bool Close() {
        mdlApp::ClosePool();
        return WaitFor([&] { return !Alive(pid); }, 20000);
    }

    // The station's request for the live bed, as the viewer sends it.
    void Ask() {
        request.writeDatagram(QByteArray(1, static_cast<char>(0xFF)), QHostAddress::LocalHost,
                              static_cast<quint16>(station->serverPort() + 2));
    }

    // Asks until the gateway connects to the station's frame server.
    bool WaitConnected(int ms) {
        return WaitFor(
            [&] {
                Accept();
                if (!fromGateway && (!lastAsk.isValid() || lastAsk.elapsed() >= 300)) {
                    Ask();
                    lastAsk.start();
                }
                return fromGateway != nullptr;
            },
            ms);
    }

    // Reads what arrived, keeps asking once a second, and adds the inner frames of every whole outer
    // frame to inner; false when an outer frame was not the gateway's (device 255, style 0). The
    // gateway may drop a connection and connect again (a request that meets its connection still
    // being made starts it afresh), as a viewer's server sees: every connection is read.
    bool Collect() {
        if (!lastAsk.isValid() || lastAsk.elapsed() >= 1000) {
            Ask();
            lastAsk.start();
        }
        Accept();
        bool ok = true;
        for (auto& [sock, buf] : links) {
            buf += sock->readAll();
            for (const Frame& outer : TakeFrames(buf)) {
                ok = ok && outer.device == 255 && outer.style == 0;
                QByteArray payload = outer.payload;
                for (const Frame& f : TakeFrames(payload)) inner.push_back(f);
            }
        }
        return ok;
    }

    // Connections the gateway made to the station so far.
    [[nodiscard]] size_t Connections() const { return links.size(); }

    std::unique_ptr<QTcpServer> station;
    QTcpSocket* fromGateway = nullptr;  // the newest connection
    QUdpSocket request;
    std::vector<Frame> inner;
    qint64 pid = 0;

private:
    void Accept() {
        while (station && station->hasPendingConnections()) {
            fromGateway = station->nextPendingConnection();
            links.emplace_back(fromGateway, QByteArray());
        }
    }

    std::vector<std::pair<QTcpSocket*, QByteArray>> links;
    QElapsedTimer lastAsk;
};

}  // namespace gatewayrun
