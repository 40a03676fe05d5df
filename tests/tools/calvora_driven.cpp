// The viewer as main.cpp starts it, with a midwife's clicks played into its own windows: a check
// copies this program into its program folder under the viewer's name and runs it with
// CALVORA_DRIVE naming what to open. The clicks go through the windows' own buttons and actions,
// after the main window is up; once the window asked for stands in the state the check wants, the
// program prints "ready <what>" on its standard output, and from then on it is the viewer, left to
// what comes (the system's end request, typically). With CALVORA_DRIVE_SHOT naming a file, a picture of
// the windows at that moment is saved there.
//   patient  Patient Information of the live bed, a name typed, then closed: "Close anyway?" stands
//   backup   the archive window's Backup, the backup started (the folder from the settings) and running
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <cstdio>

#include "Viewer/app/WindowedStartup.h"
#include "Viewer/database/forms/frmArchive.h"
#include "Viewer/database/forms/frmBackup.h"
#include "Viewer/mainwindow/frmMDI.h"
#include "Viewer/mainwindow/frmPatient.h"
#include "common/forms/frmMsgBox.h"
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
        if (mdi == nullptr || m_bReady) return;
        QWidget* modal = QApplication::activeModalWidget();
        // What stands, whenever it changes: a check that waits in vain says why.
        const QString sState =
            QStringLiteral("step %1, modal %2")
                .arg(m_nStep)
                .arg(modal != nullptr
                         ? QString::fromLatin1(modal->metaObject()->className()) + u' ' + modal->windowTitle()
                         : QStringLiteral("none"));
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
                // The midwife clicks into the bed's view first: the command is the active view's.
                if (mdi->mdiArea->currentSubWindow() == nullptr) {
                    QApplication::setActiveWindow(mdi);
                    for (QMdiSubWindow* sub : mdi->mdiArea->subWindowList())
                        if (sub->isVisible()) {
                            mdi->mdiArea->setActiveSubWindow(sub);
                            break;
                        }
                    return;
                }
                QAction* a = mdi->ToolButton(QStringLiteral("PatientInfo"));
                if (a == nullptr || !a->isEnabled()) return;
                m_nStep = 1;
                Later([a] { a->trigger(); });
            } else if (m_nStep == 1) {
                auto* dlg = qobject_cast<frmPatient*>(modal);
                if (dlg == nullptr) return;
                QLineEdit* name = dlg->Box(QStringLiteral("sName"));
                if (name == nullptr) return;
                name->setFocus();
                name->setText(QStringLiteral("Berg Anna"));
                m_nStep = 2;
                Later([dlg] { dlg->reject(); });
            } else if (m_nStep == 2 && qobject_cast<frmMsgBox*>(modal) != nullptr) {
                Ready();
            }
        } else if (m_sWhat == QLatin1String("backup")) {
            if (m_nStep == 0 && modal == nullptr) {
                QAction* a = mdi->ToolButton(QStringLiteral("Archives"));
                if (a == nullptr || !a->isEnabled()) return;
                m_nStep = 1;
                Later([a] { a->trigger(); });
            } else if (m_nStep == 1) {
                auto* dlg = qobject_cast<frmArchive*>(modal);
                if (dlg == nullptr) return;
                m_nStep = 2;
                Later([dlg] { dlg->cmdBackup->click(); });
            } else if (m_nStep == 2) {
                auto* dlg = qobject_cast<frmBackup*>(modal);
                if (dlg == nullptr) return;
                m_nStep = 3;
                Later([dlg] { dlg->cmdBackup->click(); });
            } else if (m_nStep == 3) {
                auto* dlg = qobject_cast<frmBackup*>(modal);
                if (dlg != nullptr && dlg->cmdBackup->text() == LangStr(837)) Ready();
            }
        }
    }

    QString m_sWhat;
    QString m_sLastState;
    QTimer m_poll;
    int m_nStep = 0;
    int m_nSamePolls = 0;
    bool m_bReady = false;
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
