// The download dialog, the archive window and the overview board open over the main window's work
// area (between the toolbar and the status strip), not over its whole frame; the archive window
// keeps the size it was given.
#include <QApplication>
#include <QDialog>
#include <QLayout>
#include <QMdiArea>
#include <QTimer>
#include <QToolBar>
#include <functional>

#include "Viewer/mainwindow/MainOpeners.h"
#include "Viewer/mainwindow/StatusStrip.h"
#include "tests/Viewer/mainwindow/MdiWorld.h"

namespace {

using mditest::MainWindow;

struct Seen {
    QString name;
    QRect geometry;
    bool fixed = false;
};

// Runs an opener; as soon as its window is up, notes where it lies and closes it.
// The clock moves on between tries: the download dialog closes only after its start-up delay.
Seen Placed(const std::function<void()>& open, testsupport::FakeClock& clock) {
    Seen seen;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&seen, &clock] {
        auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dlg == nullptr || !dlg->isVisible()) return;
        if (seen.name.isEmpty())
            seen = {dlg->objectName(), dlg->geometry(), dlg->minimumSize() == dlg->maximumSize()};
        // A dialog still busy with its links refuses the first close; it is asked again.
        clock.AdvanceMs(1000);
        dlg->reject();
    });
    poll.start();
    open();
    poll.stop();
    return seen;
}

TEST_F(MainWindow, TheDownloadArchiveAndOverviewBoardCoverTheWorkArea) {
    Open();
    mdi->resize(1100, 760);
    mdi->layout()->activate();
    mdi->centralWidget()->layout()->activate();
    QApplication::processEvents();
    const QRect work(mdi->mdiArea->mapToGlobal(QPoint(0, 0)), mdi->mdiArea->size());
    EXPECT_EQ(maincmd::WorkArea(mdi.get()), work);
    // The work area leaves out the toolbar above it.
    EXPECT_NE(work, mdi->geometry());
    EXPECT_GE(work.top(), mdi->geometry().top() + mdi->tbrMain->height());

    maincmd::Openers& o = maincmd::MainOpeners();
    const Seen download = Placed([&] { (void)o.download(mdi.get()); }, clock);
    const Seen archive = Placed([&] { (void)o.archive(mdi.get()); }, clock);
    const Seen board = Placed([&] { (void)o.chalkboard(-1, mdi.get()); }, clock);
    for (const Seen& s : {download, archive, board}) {
        EXPECT_FALSE(s.name.isEmpty());
        EXPECT_EQ(s.geometry, work) << s.name.toStdString();
    }
    EXPECT_TRUE(archive.fixed) << "the archive window has a fixed border";
}

}  // namespace
