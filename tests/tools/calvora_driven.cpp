// The viewer as main.cpp starts it, with a midwife's clicks played into its own windows: a check
// copies this program into its program folder under the viewer's name and runs it with
// CALVORA_DRIVE naming what to open. The clicks go through the windows' own buttons and actions,
// after the main window is up; once the window asked for stands in the state the check wants, the
// program prints "ready <what>" on its standard output, and from then on it is the viewer, left to
// what comes (the system's end request, typically). With CALVORA_DRIVE_SHOT naming a file, a picture of
// the windows at that moment is saved there.
//   patient  Patient Information of the live bed, a name typed, then closed: "Close anyway?" stands
//   backup   the archive window's Backup, the backup started (the folder from the settings) and running
//   login    logged in at the start as Service, then the toolbar's Login: the log-out, and the login
//            without Cancel stands
//   export   an archived exam opened from the archive window, its print dialog, Export, the name
//            given: Tessaro started, the export running
//   download the toolbar's Download: the dialog stands, the serial port borrowed from the gateway
//   rebuild  logged in at the start as Service (the setup's System page is the service level's), then
//            Setup's rebuild of the database (the archive from the settings), its progress running
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <cstdio>

#include "Viewer/app/WindowedStartup.h"
#include "Viewer/database/forms/frmArchive.h"
#include "Viewer/database/forms/frmBackup.h"
#include "Viewer/database/forms/frmExport.h"
#include "Viewer/database/forms/frmReBuildDB.h"
#include "Viewer/link/forms/frmDownload.h"
#include "Viewer/mainwindow/frmMDI.h"
#include "Viewer/mainwindow/frmPatient.h"
#include "Viewer/mainwindow/frmView.h"
#include "Viewer/printing/ReportDialog.h"
#include "Viewer/printing/forms/frmReport.h"
#include "Viewer/setup/forms/SetupDialog.h"
#include "Viewer/setup/forms/frmLogin.h"
#include "common/forms/frmMsgBox.h"
#include "common/funlib/Settings.h"
#include "common/mdlDefine.h"
#include "common/platform/Termination.h"

namespace {

class Driver : public QObject {
public:
    explicit Driver(QString sWhat) : m_sWhat(std::move(sWhat)) {
        connect(&m_poll, &QTimer::timeout, this, [this] { Poll(); });
        m_poll.start(100);
    }

private:
    static frmMDI* MainWindow() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* mdi = qobject_cast<frmMDI*>(w); mdi != nullptr && mdi->isVisible()) return mdi;
        return nullptr;
    }

    // A click that opens a modal window runs its loop: it goes out after this poll has returned.
    void Later(std::function<void()> fn) {
        QMetaObject::invokeMethod(this, std::move(fn), Qt::QueuedConnection);
    }

    // The bed's view made the active one, as the midwife's click into it does: the commands of the
    // toolbar that act on a bed are the active view's. True once it is.
    static bool BedViewActive(frmMDI* mdi) {
        if (mdi->mdiArea->currentSubWindow() != nullptr) return true;
        QApplication::setActiveWindow(mdi);
        for (QMdiSubWindow* sub : mdi->mdiArea->subWindowList())
            if (sub->isVisible()) {
                mdi->mdiArea->setActiveSubWindow(sub);
                break;
            }
        return false;
    }

    // The toolbar's action clicked once it is enabled: the next step waits for what it opens.
    bool ClickTool(frmMDI* mdi, const char* sKey) {
        QAction* a = mdi->ToolButton(QLatin1String(sKey));
        if (a == nullptr || !a->isEnabled()) return false;
        ++m_nStep;
        Later([a] { a->trigger(); });
        return true;
    }

    // What to do in the standing modal window once it is a T: the next step follows.
    template <class T, class F>
    bool InModal(QWidget* modal, F&& act) {
        auto* dlg = qobject_cast<T*>(modal);
        if (dlg == nullptr) return false;
        ++m_nStep;
        act(dlg);
        return true;
    }

    void Ready() {
        // A picture of what stands, for the eye: the main window with the top window drawn where it is.
        if (const QString sShot = qEnvironmentVariable("CALVORA_DRIVE_SHOT"); !sShot.isEmpty()) {
            if (frmMDI* mdi = MainWindow()) {
                QPixmap shot = mdi->grab();
                QPainter p(&shot);
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (w != mdi && w->isVisible() && w->isWindow())
                        p.drawPixmap(mdi->mapFromGlobal(w->frameGeometry().topLeft()), w->grab());
                p.end();
                (void)shot.save(sShot);
            }
        }
        std::printf("ready %s\n", qPrintable(m_sWhat));
        std::fflush(stdout);
        m_bReady = true;
        m_poll.stop();
    }

    void Poll() {
        frmMDI* mdi = MainWindow();
        if (m_bReady) return;
        if (mdi == nullptr) {
            if (m_sWhat == QLatin1String("login") || m_sWhat == QLatin1String("rebuild")) StartLogin();
            return;
        }
        QWidget* modal = QApplication::activeModalWidget();
        // What stands, whenever it changes: a check that waits in vain says why.
        QString sState = QStringLiteral("step %1, modal %2")
                             .arg(m_nStep)
                             .arg(modal != nullptr ? QString::fromLatin1(modal->metaObject()->className()) +
                                                         u' ' + modal->windowTitle()
                                                   : QStringLiteral("none"));
        // A box says what it asks.
        if (auto* box = qobject_cast<frmMsgBox*>(modal)) sState += QStringLiteral(": ") + box->lblMsg->text();
        if (sState != m_sLastState) {
            std::fprintf(stderr, "calvora_driven: %s\n", qPrintable(sState));
            m_sLastState = sState;
            m_nSamePolls = 0;
        } else if (++m_nSamePolls > 20 && m_nStep == 1 && modal == nullptr) {
            // The first click opened nothing (the toolbar was still disabled): as a user would, again.
            m_nStep = 0;
            m_nSamePolls = 0;
        }
        if (m_sWhat == QLatin1String("patient")) {
            if (m_nStep == 0 && modal == nullptr) {
                if (BedViewActive(mdi)) (void)ClickTool(mdi, "PatientInfo");
            } else if (m_nStep == 1) {
                (void)InModal<frmPatient>(modal, [this](frmPatient* dlg) {
                    QLineEdit* name = dlg->Box(QStringLiteral("sName"));
                    if (name == nullptr) return;
                    name->setFocus();
                    name->setText(QStringLiteral("Berg Anna"));
                    Later([dlg] { dlg->reject(); });
                });
            } else if (m_nStep == 2 && qobject_cast<frmMsgBox*>(modal) != nullptr) {
                Ready();
            }
        } else if (m_sWhat == QLatin1String("backup")) {
            if (m_nStep == 0 && modal == nullptr) {
                (void)ClickTool(mdi, "Archives");
            } else if (m_nStep == 1) {
                (void)InModal<frmArchive>(
                    modal, [this](frmArchive* dlg) { Later([dlg] { dlg->cmdBackup->click(); }); });
            } else if (m_nStep == 2) {
                (void)InModal<frmBackup>(
                    modal, [this](frmBackup* dlg) { Later([dlg] { dlg->cmdBackup->click(); }); });
            } else if (m_nStep == 3) {
                auto* dlg = qobject_cast<frmBackup*>(modal);
                if (dlg != nullptr && dlg->cmdBackup->text() == LangStr(837)) Ready();
            }
        } else if (m_sWhat == QLatin1String("login")) {
            // The start's login was answered (StartLogin); the toolbar's Login logs out first.
            if (m_nStep == 0 && modal == nullptr) {
                (void)ClickTool(mdi, "Login");
            } else if (m_nStep == 1) {
                auto* dlg = qobject_cast<frmLogin*>(modal);
                if (dlg != nullptr && dlg->isVisible() && dlg->cmdCancel->isHidden()) Ready();
            }
        } else if (m_sWhat == QLatin1String("export")) {
            // An archived exam opened from the archive window, then printed: the live bed holds too
            // little to print.
            if (m_nStep == 0 && modal == nullptr) {
                m_nViews = static_cast<int>(mdi->mdiArea->subWindowList().size());
                (void)ClickTool(mdi, "Archives");
            } else if (m_nStep == 1) {
                auto* dlg = qobject_cast<frmArchive*>(modal);
                if (dlg == nullptr || dlg->lsvExam->topLevelItemCount() == 0) return;
                ++m_nStep;
                dlg->lsvExam->setCurrentItem(dlg->lsvExam->topLevelItem(0));
                Later([dlg] { dlg->cmdLoad->click(); });
            } else if (m_nStep == 2 && modal == nullptr) {
                const QList<QMdiSubWindow*> views = mdi->mdiArea->subWindowList();
                if (views.size() <= m_nViews) return;
                if (mdi->mdiArea->currentSubWindow() != views.back()) {
                    mdi->mdiArea->setActiveSubWindow(views.back());
                    return;
                }
                // The midwife sees the trace before she prints it: the view lays its panes out at its
                // first tick.
                const frmView* view = mdi->ActiveView();
                if (view == nullptr || view->nLayoutCount == 0) return;
                (void)ClickTool(mdi, "Print");
            } else if (m_nStep == 3) {
                // She sees the page before she exports it: the preview draws at the dialog's first
                // refresh, half a second after it opens.
                auto* dlg = qobject_cast<frmReport*>(modal);
                if (dlg == nullptr || dlg->PreviewPicture().isNull()) return;
                (void)InModal<frmReport>(
                    modal, [this](frmReport* dlg) { Later([dlg] { dlg->cmdExport->click(); }); });
            } else if (m_nStep == 4) {
                // The folder is the one the settings name.
                (void)InModal<frmExport>(modal, [this](frmExport* dlg) {
                    dlg->txtFilename->setText(QStringLiteral("Berg"));
                    Later([dlg] { dlg->cmdOK->click(); });
                });
            } else if (m_nStep == 5) {
                auto* dlg = qobject_cast<frmReport*>(modal);
                if (dlg != nullptr && dlg->Logic().bExporting) Ready();
            }
        } else if (m_sWhat == QLatin1String("download")) {
            // The dialog borrows the serial port from the gateway and asks the monitor into its
            // download mode as it opens; the check's end of the cable sees the order.
            // The click waits for the gateway's link to stand (its Calvora/nRunning written), as a
            // midwife's comes long after the start: a gateway that starts after the dialog's
            // request takes the port back and the hand-over finds no port to borrow.
            if (m_nStep == 0 && modal == nullptr) {
                if (mdlFunLib::MyGetSetting(QStringLiteral("Calvora"), QStringLiteral("Calvora"),
                                            QStringLiteral("nRunning"), "none") != QLatin1String("none"))
                    (void)ClickTool(mdi, "Download");
            } else if (m_nStep == 1 && qobject_cast<frmDownload*>(modal) != nullptr) {
                Ready();
            }
        } else if (m_sWhat == QLatin1String("rebuild")) {
            if (m_nStep == 0 && modal == nullptr) {
                (void)ClickTool(mdi, "Setup");
            } else if (m_nStep == 1) {
                (void)InModal<SetupDialog>(
                    modal, [this](SetupDialog* dlg) { Later([dlg] { dlg->cmdReBuildDB->click(); }); });
            } else if (m_nStep == 2) {
                // Running: its progress line tells the files it has come to.
                auto* dlg = qobject_cast<frmReBuildDB*>(modal);
                if (dlg != nullptr && dlg->lblMsg->text().startsWith(QLatin1String("Exam :"))) Ready();
            }
        }
    }

    // The login of the start, before the main window: Service, with its password, as a technician
    // logs in (login and rebuild).
    void StartLogin() {
        auto* dlg = qobject_cast<frmLogin*>(QApplication::activeModalWidget());
        if (dlg == nullptr || !dlg->isVisible() || m_bLoggedIn) return;
        const int nService = dlg->cboUserName->findText(QStringLiteral("Service"));
        if (nService < 0) return;
        m_bLoggedIn = true;
        dlg->cboUserName->setCurrentIndex(nService);
        dlg->txtPassword->setText(conSetupPassword);
        Later([dlg] { dlg->cmdOK->click(); });
    }

    QString m_sWhat;
    QString m_sLastState;
    QTimer m_poll;
    int m_nStep = 0;
    int m_nSamePolls = 0;
    bool m_bReady = false;
    bool m_bLoggedIn = false;
    int m_nViews = 0;
};

}  // namespace

int main(int argc, char* argv[]) {
    platform::HoldEndRequests();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Calvora"));
    Driver driver(qEnvironmentVariable("CALVORA_DRIVE"));
    mdlSubMain::WindowedPort port;
    mdlSubMain::Main(port);
    return QApplication::exec();
}
