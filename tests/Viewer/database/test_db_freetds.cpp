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

// The shipped string names the server on this PC "(local)", as SQL Server does: the program must
// hand the driver something it reaches, so a listener on this PC's loopback address at the string's
// port sees the driver connect. Only the port is changed, to one of the test's own.
TEST(FreeTDSDriver, TheShippedLocalServerIsReachedOnThisPC) {
    const QString shipped = testsupport::SourceDir() + QStringLiteral("/data/db.cfg");
    QString sConnect =
        mdlFunLib::ReadIni(shipped, QStringLiteral("SQLServer"), QStringLiteral("Init"), QString());
    ASSERT_TRUE(sConnect.contains(QStringLiteral("Data Source=(local)"))) << sConnect.toStdString();
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
    sConnect.replace(QStringLiteral("Port=1433"), QStringLiteral("Port=%1").arg(listener.serverPort()));
    ASSERT_TRUE(sConnect.contains(QStringLiteral("Port=%1").arg(listener.serverPort())));

    // The listener never answers the driver's login: the open fails by its time-out, after the
    // connection was made (the system accepts it into the listener's queue meanwhile).
    std::unique_ptr<db::DBLink> link = db::MakeQtLink(1);
    EXPECT_FALSE(link->Open(sConnect, 2));
    const QString error = link->LastError();
    EXPECT_FALSE(error.contains(QStringLiteral("Unknown host"))) << error.toStdString();
    EXPECT_TRUE(listener.waitForNewConnection(2000)) << error.toStdString();
    link->Close();
}

}  // namespace
