// The system's end request while a user's window stands in the viewer, on a real X display: the
// real program (not a driven copy), its windows opened by a mouse and a keyboard as a midwife uses
// them (xdotool on an Xvfb server of the check's own), the question asked inside a window's close
// standing. Nobody answers: SIGTERM ends the viewer and its gateway within seconds, typed text is
// dropped, a running backup stops as if cancelled, the login without Cancel closes with nobody
// logged in, the download's session ends with the leave order to the monitor, an export's Tessaro
// ends with the viewer, the setup's rebuild of the database is abandoned with the rows as they were.
#include <gtest/gtest.h>
#include <signal.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>

#include "common/forms/FormHelpers.h"
#include "common/mdlDefine.h"
#include "tests/support/EventWait.h"
#include "tests/support/SocatPair.h"
#include "tests/support/TestEnv.h"
#include "tests/tools_tests/CalvoraRun.h"
#include "tests/tools_tests/EndUnderDialogs.h"
#include "tests/tools_tests/XDisplay.h"

namespace {

using mdlFunLib::TwipsToPixels;
using toolstest::RunningFrom;
using toolstest::XHands;
using toolstest::XServer;

// How long a window or a button may take to come on a loaded machine (the sanitized viewer's start).
constexpr int kComesWithinMs = 120000;

// The toolbar's picture of a button as the program draws it.
QImage ToolPicture(const char* sPicture) {
    return QImage(testsupport::SourceDir() +
                  QStringLiteral("/Viewer/mainwindow/icons/%1.xpm").arg(QString::fromLatin1(sPicture)));
}

// Clicks the toolbar button with the picture once it is drawn enabled (a disabled one is greyed);
// false when it was not within the bound.
bool ClickTool(const XServer& x, const XHands& hands, const char* sPicture) {
    const QImage pic = ToolPicture(sPicture);
    if (pic.isNull()) return false;
    // A button under the mouse is drawn raised, its picture with it: the mouse goes to the screen's
    // far corner first.
    if (!hands.Run({QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("1279"),
                    QStringLiteral("1023")}))
        return false;
    std::optional<QPoint> at;
    if (!testsupport::WaitFor(
            [&] {
                // The toolbar is the main window's top row.
                at = toolstest::FindPicture(x.Screen(120), pic);
                return at.has_value();
            },
            kComesWithinMs)) {
        // What stood instead, for the eye.
        if (const QString sShots = qEnvironmentVariable("CALVORA_X_SHOT"); !sShots.isEmpty())
            (void)x.Screen().save(sShots + QStringLiteral("/no-%1.png").arg(QString::fromLatin1(sPicture)));
        return false;
    }
    return hands.Click(QString(), *at);
}

// The centre of a control placed at a rectangle in twips inside the window (the forms' layout).
QPoint Centre(int nLeft, int nTop, int nWidth, int nHeight) {
    return {TwipsToPixels(nLeft + nWidth / 2), TwipsToPixels(nTop + nHeight / 2)};
}

// What the screen shows of a rectangle (twips) inside the window now; null when unread.
QImage ShownOf(const XServer& x, const XHands& hands, const QString& sWindow, const QRect& twips) {
    const QRect at = hands.Geometry(sWindow);
    if (at.isEmpty()) return {};
    const QRect part =
        mdlFunLib::TwipsRect(twips.x(), twips.y(), twips.width(), twips.height()).translated(at.topLeft());
    return x.Screen(part.bottom() + 1).copy(part);
}

// Whether a picture is all of one colour (a line with nothing written on it).
bool Blank(const QImage& img) {
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != img.pixel(0, 0)) return false;
    return true;
}

// The start's login: Service chosen in the user list (above the password box, which has the
// keyboard), its password typed, Enter.
::testing::AssertionResult LogInAsService(const XHands& hands) {
    const QString login = hands.Window(QStringLiteral("^Login$"), 0, kComesWithinMs);
    if (login.isEmpty()) return ::testing::AssertionFailure() << "no login at the start";
    if (!hands.Keys(login, {QStringLiteral("shift+Tab")}) || !hands.Type(login, QStringLiteral("Service")) ||
        !hands.Keys(login, {QStringLiteral("Tab")}) || !hands.Type(login, conSetupPassword) ||
        !hands.Keys(login, {QStringLiteral("Return")}))
        return ::testing::AssertionFailure() << "xdotool failed at the login";
    return ::testing::AssertionSuccess();
}

struct XCase {
    const char* what;
};

class EndUnderDialogsOnX : public ::testing::TestWithParam<XCase> {};

TEST_P(EndUnderDialogsOnX, AnEndRequestEndsBothProgramsWhateverWasClickedOpen) {
    const QString sWhat = QString::fromLatin1(GetParam().what);
    const auto is = [&sWhat](const char* s) { return sWhat == QLatin1String(s); };
    XServer x;
    const QString sNoX = x.Start();
    ASSERT_TRUE(sNoX.isEmpty()) << sNoX.toStdString();
    const XHands hands(x.Display());

    testsupport::TestEnv env(true);
    const toolstest::EndsProgramsIn ends{env.ProgramDir()};
    const QString calvora = toolstest::ProgramCopy(env, QStringLiteral("Calvora"));
    ASSERT_FALSE(calvora.isEmpty());
    toolstest::SetViewer("AppAttr", "nCommPort", "1");
    // A serial cable where nobody answers: the gateway has its port, and no box of its own stands
    // among the viewer's windows.
    testsupport::SocatPair cable;
    ASSERT_TRUE(cable.Start()) << cable.output.toStdString();
    toolstest::SetViewer("CommPorts", "COM1", cable.ends[0]);
    toolstest::FarEnd monitor(cable.ends[1]);
    ASSERT_TRUE(monitor.IsOpen());
    if (is("download")) toolstest::SetViewer("AppAttr", "nDownloadExecDelay", "0");
    const QString sArchive = env.DataDir() + QStringLiteral("/fmfiles");
    const QString sBackup = env.DataDir() + QStringLiteral("/backup");
    constexpr int kFiles = 5000;
    if (is("backup")) {
        ASSERT_TRUE(toolstest::FillArchive(sArchive, kFiles));
        ASSERT_TRUE(QDir().mkpath(sBackup));
        toolstest::SetViewer("Database", "sDBPath", sArchive);
        toolstest::SetViewer("AppAttr", "sBackupPath", sBackup);
    }
    // A login configured: Service logs in at the start (the setup's System page, which holds the
    // rebuild, is the service level's).
    if (is("login") || is("rebuild")) toolstest::SetViewer("AppAttr", "nClassifiedUser", "1");
    const QString sExport = env.DataDir() + QStringLiteral("/export");
    if (is("export")) {
        ASSERT_FALSE(toolstest::ProgramCopy(env, QStringLiteral("Tessaro")).isEmpty());
        ASSERT_TRUE(QDir().mkpath(sExport));
        toolstest::SetViewer("AppAttr", "sExportPath", sExport);
        ASSERT_TRUE(toolstest::WriteExam(sArchive, 1));
        toolstest::SetViewer("Database", "sDBPath", sArchive);
    }
    int32_t nGhost = 0;
    if (is("rebuild"))
        ASSERT_NO_FATAL_FAILURE(toolstest::ArchiveForRebuild(env.ProgramDir(), sArchive, nGhost));

    QProcess viewer;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("DISPLAY"), x.Display());
    e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    e.remove(QStringLiteral("XAUTHORITY"));
    // The program's own boxes, on the screen: nobody will click them.
    e.remove(QStringLiteral("CALVORA_MSGBOX_STDERR"));
    viewer.setProcessEnvironment(e);
    viewer.start(calvora, {});
    ASSERT_TRUE(viewer.waitForStarted(60000));
    const toolstest::KillsOnFailure kills{viewer};

    if (is("login") || is("rebuild")) {
        ASSERT_TRUE(LogInAsService(hands));
    }
    const QString main = hands.Window(QStringLiteral("^Calvora V"), 0, kComesWithinMs);
    ASSERT_FALSE(main.isEmpty()) << "no main window: " << viewer.readAllStandardError().constData();
    // The question box inside the window's close, where the case has one (the program's title).
    QString sBox;
    std::vector<pid_t> gateways;
    const QString sRebuildTitle = QStringLiteral("^Rebuild the exam database$");
    if (is("patient")) {
        // A name typed into Patient Information, then Cancel: "Close anyway?".
        ASSERT_TRUE(ClickTool(x, hands, "PatientInfo")) << "Patient Information never became available";
        const QString dlg = hands.Window(QStringLiteral("^Patient Information"));
        ASSERT_FALSE(dlg.isEmpty());
        // The name box is the frame's first line; the frame stands at (120, 120).
        ASSERT_TRUE(hands.Click(dlg, Centre(120 + 240, 120 + 600, 2055, 315)));
        ASSERT_TRUE(hands.Type(dlg, QStringLiteral("Berg Anna")));
        ASSERT_TRUE(hands.Click(dlg, Centre(3360, 720, 1455, 375)));
        sBox = hands.Window(QStringLiteral("^Calvora$"), viewer.processId());
        ASSERT_FALSE(sBox.isEmpty()) << "Cancel asked nothing";
    } else if (is("backup")) {
        // The archive window over the main window's free area, its Backup (the right column's
        // second frame), the backup window's Start; then Esc while it copies: the backup window
        // refuses its close with a box.
        ASSERT_TRUE(ClickTool(x, hands, "Archives"));
        const QString archive = hands.Window(QStringLiteral("^Archives$"));
        ASSERT_FALSE(archive.isEmpty());
        const int nRight = mdlFunLib::PixelsToTwips(hands.Geometry(archive).width()) - 2535 - 180;
        ASSERT_TRUE(hands.Click(archive, Centre(nRight + 240, 120 + 2175 + 120 + 720, 2055, 375)));
        const QString backup = hands.Window(QStringLiteral("^Backup$"));
        ASSERT_FALSE(backup.isEmpty()) << "the archive window's Backup opened nothing";
        ASSERT_TRUE(hands.Click(backup, Centre(120 + 240, 1935 + 360, 1335, 420)));
        ASSERT_TRUE(testsupport::WaitFor([&] { return toolstest::CountCopiedFiles(sBackup) > 0; }, 30000))
            << "the backup did not start";
        ASSERT_TRUE(hands.Keys(backup, {QStringLiteral("Escape")}));
        sBox = hands.Window(QStringLiteral("^Calvora$"), viewer.processId());
        ASSERT_FALSE(sBox.isEmpty()) << "Esc during the backup asked nothing";
        ASSERT_LT(toolstest::CountCopiedFiles(sBackup), kFiles) << "the backup was over before the request";
    } else if (is("login")) {
        // The toolbar's Login logs the Service out and asks for a login without Cancel.
        ASSERT_TRUE(ClickTool(x, hands, "Logout"));
        ASSERT_FALSE(hands.Window(QStringLiteral("^Login$")).isEmpty())
            << "the toolbar's Login opened nothing";
    } else if (is("export")) {
        // The archived exam opened from the archive window (its one row is the current one), then
        // printed: Print does nothing until the new view has laid out, and prints the live bed
        // while that is still the active view, so it is pressed again until the print dialog
        // names the archived exam. Then Export, the name typed, OK: Tessaro exports.
        ASSERT_TRUE(ClickTool(x, hands, "Archives"));
        const QString archive = hands.Window(QStringLiteral("^Archives$"));
        ASSERT_FALSE(archive.isEmpty());
        const int nRight = mdlFunLib::PixelsToTwips(hands.Geometry(archive).width()) - 2535 - 180;
        ASSERT_TRUE(hands.Click(archive, Centre(nRight + 240, 120 + 2175 + 120 + 240, 2055, 375)));
        QString report;
        QStringList seen;
        for (int i = 0; i < 10 && report.isEmpty(); ++i) {
            ASSERT_TRUE(ClickTool(x, hands, "Print")) << seen.join(u',').toStdString();
            const QString shown = hands.Window(QStringLiteral("^Print \\( "), viewer.processId(), 5000);
            if (shown.isEmpty()) continue;
            seen << hands.Title(shown);
            if (seen.back().contains(QLatin1String("Berg")))
                report = shown;
            else
                ASSERT_TRUE(hands.Keys(shown, {QStringLiteral("Escape")}));
        }
        ASSERT_FALSE(report.isEmpty())
            << "the archived exam's print dialog never came: " << seen.join(u',').toStdString();
        // The command frame stands in the right column under the print and trace options.
        const int nW = mdlFunLib::PixelsToTwips(hands.Geometry(report).width());
        const int nLeft = 120 + std::max(1200, nW - 3900 - 810) + 180;
        const int nCommandTop = 120 + (300 + 4 * 420 + 120) + 120 + (300 + 3 * 420 + 120) + 120;
        ASSERT_TRUE(hands.Click(report, Centre(nLeft, nCommandTop + 540, 3900, 420)));
        const QString exportDlg = hands.Window(QStringLiteral("^Export$"), viewer.processId());
        ASSERT_FALSE(exportDlg.isEmpty()) << "Export opened nothing";
        ASSERT_TRUE(hands.Type(exportDlg, QStringLiteral("Berg")));
        ASSERT_TRUE(hands.Click(exportDlg, Centre(1560, 2760, 1335, 420)));
        ASSERT_TRUE(testsupport::WaitFor(
            [&] { return !RunningFrom(env.ProgramDir(), QStringLiteral("Tessaro")).empty(); }, 30000))
            << "no export runs";
    } else if (is("download")) {
        // The dialog borrows the port from the gateway and asks the monitor into its download mode:
        // the hand-over, where nobody answers. Clicked once the gateway has its port (its leave
        // order came), as a midwife's click comes long after the start: a gateway that starts after
        // the dialog's request takes the port back.
        ASSERT_TRUE(testsupport::WaitFor(
            [&] { return monitor.Heard().contains(toolstest::FarEnd::LeaveOrder()); }, 60000))
            << "the gateway never opened its port: " << monitor.Heard().toHex().constData();
        ASSERT_TRUE(ClickTool(x, hands, "Download"));
        ASSERT_FALSE(hands.Window(QStringLiteral("^Download$"), viewer.processId()).isEmpty());
        ASSERT_TRUE(testsupport::WaitFor(
            [&] { return monitor.Heard().contains(toolstest::FarEnd::EnterOrder()); }, 15000))
            << "no enter order: " << monitor.Heard().toHex().constData();
        const QByteArray heard = monitor.Heard();
        ASSERT_EQ(
            heard.indexOf(toolstest::FarEnd::LeaveOrder(), heard.indexOf(toolstest::FarEnd::EnterOrder())),
            -1)
            << "the hand-over was over before the request";
    } else if (is("rebuild")) {
        // The rebuild closes the gateway before it starts: the one that ran is seen first.
        ASSERT_TRUE(testsupport::WaitFor(
            [&] { return !(gateways = RunningFrom(env.ProgramDir(), QStringLiteral("vade.vuz"))).empty(); },
            kComesWithinMs))
            << "no gateway started";
        // The setup's System page, the last tab: the mouse wheel over the tab strip turns to it.
        // Its Database frame's Rebuild (the frame at (120, 1980) on the page) opens the progress
        // window, which starts at once.
        ASSERT_TRUE(ClickTool(x, hands, "Setup"));
        const QString setup = hands.Window(QStringLiteral("^Setup$"), viewer.processId());
        ASSERT_FALSE(setup.isEmpty()) << "the toolbar's Setup opened nothing";
        ASSERT_TRUE(hands.Click(setup, Centre(120, 120, 600, 300)));
        for (int i = 0; i < 4; ++i) ASSERT_TRUE(hands.Run({QStringLiteral("click"), QStringLiteral("5")}));
        ASSERT_TRUE(hands.Click(setup, Centre(240 + 120 + 240, 480 + 1980 + 1140, 3600, 375)));
        const QString rebuild = hands.Window(sRebuildTitle, viewer.processId());
        ASSERT_FALSE(rebuild.isEmpty()) << "the System page's Rebuild opened nothing";
        // At work: its progress line written, then written anew, as the rebuild goes through the
        // archive. The window opens under the mouse, whose picture changes as the work starts: the
        // mouse goes out of the way first.
        ASSERT_TRUE(hands.Run({QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("1279"),
                               QStringLiteral("1023")}));
        const QRect line(240, 300, 6720, 495);
        QImage first;
        ASSERT_TRUE(testsupport::WaitFor(
            [&] {
                first = ShownOf(x, hands, rebuild, line);
                return !first.isNull() && !Blank(first);
            },
            30000))
            << "the rebuild shows no progress";
        ASSERT_TRUE(testsupport::WaitFor(
            [&] {
                const QImage now = ShownOf(x, hands, rebuild, line);
                return !now.isNull() && !Blank(now) && now != first;
            },
            30000))
            << "the rebuild's progress does not move";
    }
    ASSERT_EQ(viewer.state(), QProcess::Running);
    if (gateways.empty()) gateways = RunningFrom(env.ProgramDir(), QStringLiteral("vade.vuz"));
    ASSERT_FALSE(gateways.empty()) << "no gateway started";
    if (!sBox.isEmpty()) {
        ASSERT_TRUE(hands.Shows(QStringLiteral("^Calvora$"), viewer.processId()))
            << "the box went before the request";
    }
    // A picture of the screen at the request, for the eye.
    if (const QString sShots = qEnvironmentVariable("CALVORA_X_SHOT"); !sShots.isEmpty())
        (void)x.Screen().save(sShots + u'/' + sWhat + QStringLiteral(".png"));
    if (is("rebuild")) {
        ASSERT_TRUE(hands.Shows(sRebuildTitle, viewer.processId()))
            << "the rebuild was over before the request";
    }

    const auto nHeardBefore = monitor.Heard().size();
    ASSERT_NO_FATAL_FAILURE(
        toolstest::RequestEndAndExpectBothEnded(viewer, env.ProgramDir(), gateways.size()));
    if (is("login")) toolstest::ExpectLoggedOutAndNobodyIn(env.ProgramDir());
    if (is("backup")) toolstest::ExpectBackupStopped(sBackup, kFiles);
    if (is("rebuild")) toolstest::ExpectRebuildAbandoned(env.ProgramDir(), sArchive, nGhost);
    if (is("export")) {
        EXPECT_TRUE(testsupport::WaitFor(
            [&] { return RunningFrom(env.ProgramDir(), QStringLiteral("Tessaro")).empty(); }, 10000))
            << "Tessaro is left running";
    }
    if (is("download")) {
        EXPECT_TRUE(testsupport::WaitFor(
            [&] { return monitor.Heard().indexOf(toolstest::FarEnd::LeaveOrder(), nHeardBefore) >= 0; },
            5000))
            << "the session did not end with the leave order: " << monitor.Heard().toHex().constData();
    }
}

INSTANTIATE_TEST_SUITE_P(XWindows, EndUnderDialogsOnX,
                         ::testing::Values(XCase{"patient"}, XCase{"backup"}, XCase{"login"},
                                           XCase{"download"}, XCase{"export"}, XCase{"rebuild"}),
                         [](const ::testing::TestParamInfo<XCase>& i) { return std::string(i.param.what); });

}  // namespace
