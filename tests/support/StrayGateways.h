#pragma once
// Gateways that a test left running: a test killed from outside (its time-out) cannot end the
// vade.vuz it started, which then holds its ports and serial pty until the machine restarts. The
// clean-up after the integration tests ends exactly these: a process running the copy in a test's
// own program folder (<temp>/test_*/prog/vade.vuz) and started under this build's tests (its
// environment names this build's program folder), never any other process.
#include <QByteArray>
#include <QString>
#include <vector>

namespace testsupport {

// sExe: the process's program as /proc/<id>/exe names it (" (deleted)" when its folder went);
// sEnviron: its environment, NUL-separated; sTempRoot: the tests' temporary folder, sBuildBin: the
// build's program folder that the tests ran with.
[[nodiscard]] bool IsStrayGateway(const QString& sExe, const QByteArray& sEnviron, const QString& sTempRoot,
                                  const QString& sBuildBin);

struct EndedProcess {
    qint64 nPid;
    QString sExe;
};
// Ends every process of this user that IsStrayGateway names; what was ended.
std::vector<EndedProcess> EndStrayGateways(const QString& sTempRoot, const QString& sBuildBin);

}  // namespace testsupport
