// The SQL Server kind through the real ODBC driver manager and the driver the shipped db.cfg names:
// with nothing listening at the address, the driver itself must answer that it cannot connect. A
// driver that is not installed or not registered under its name fails earlier, in the manager.
#include <gtest/gtest.h>

#include <QTcpServer>

#include "Viewer/database/DBLink.h"
#include "common/funlib/Ini.h"
#include "tests/support/TestEnv.h"

namespace {

// A local port nobody listens on: taken from the system, then let go.
int ClosedLocalPort() {
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0)) return 0;
    const int port = server.serverPort();
    server.close();
    return port;
}

TEST(FreeTDSDriver, TheShippedConnectionReachesTheDriverWhichReportsTheClosedPort) {
    const QString shipped = testsupport::SourceDir() + QStringLiteral("/data/db.cfg");
    QString sConnect =
        mdlFunLib::ReadIni(shipped, QStringLiteral("SQLServer"), QStringLiteral("Init"), QString());
    ASSERT_TRUE(sConnect.contains(QStringLiteral("Driver=FreeTDS"))) << sConnect.toStdString();
    const int port = ClosedLocalPort();
    ASSERT_GT(port, 0);
    sConnect.replace(QStringLiteral("Data Source=(local)"), QStringLiteral("Data Source=127.0.0.1"));
    sConnect.replace(QStringLiteral("Port=1433"), QStringLiteral("Port=%1").arg(port));
    ASSERT_TRUE(sConnect.contains(QStringLiteral("Port=%1").arg(port))) << sConnect.toStdString();

    std::unique_ptr<db::DBLink> link = db::MakeQtLink(1);
    EXPECT_FALSE(link->Open(sConnect, 5));
    const QString error = link->LastError();
    EXPECT_FALSE(error.contains(QStringLiteral("Can't open lib"))) << error.toStdString();
    EXPECT_FALSE(error.contains(QStringLiteral("not installed"))) << error.toStdString();
    EXPECT_FALSE(error.contains(QStringLiteral("Data source name not found"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("[FreeTDS]"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("Unable to connect"))) << error.toStdString();
    link->Close();
}

}  // namespace
