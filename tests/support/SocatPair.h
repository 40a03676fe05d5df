#pragma once
// Two pseudo terminals joined by socat, as a serial cable between two programs: what one end
// writes the other reads. The pair lives as long as the object.
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

namespace testsupport {

class SocatPair {
public:
    SocatPair() = default;
    ~SocatPair() { Stop(); }
    SocatPair(const SocatPair&) = delete;
    SocatPair& operator=(const SocatPair&) = delete;

    // Starts socat and waits for the two device paths; false when socat is missing or says nothing.
    bool Start() {
        m_socat.setProcessChannelMode(QProcess::MergedChannels);
        m_socat.start(QStringLiteral("socat"),
                      {QStringLiteral("-d"), QStringLiteral("-d"), QStringLiteral("pty,raw,echo=0"),
                       QStringLiteral("pty,raw,echo=0")});
        if (!m_socat.waitForStarted()) return false;
        static const QRegularExpression rx(QStringLiteral("PTY is (\\S+)"));
        while (ends.size() < 2 && m_socat.waitForReadyRead(5000)) {
            output += QString::fromLocal8Bit(m_socat.readAll());
            ends.clear();
            for (auto m = rx.globalMatch(output); m.hasNext();) ends << m.next().captured(1);
        }
        return ends.size() == 2;
    }
    [[nodiscard]] bool Started() const { return m_socat.state() != QProcess::NotRunning; }
    void Stop() {
        if (m_socat.state() == QProcess::NotRunning) return;
        m_socat.kill();
        m_socat.waitForFinished();
    }

    QStringList ends;  // the two device paths, once started
    QString output;    // what socat said

private:
    QProcess m_socat;
};

}  // namespace testsupport
