// The open, save and folder dialogs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <functional>

#include "common/forms/FileDialogs.h"
#include "common/funlib/Files.h"
#include "common/mdlDefine.h"
#include "tests/support/FakeClock.h"
#include "tests/support/TestEnv.h"

using namespace mdlFunLib;

namespace {

// Acts on the next file dialog as soon as it is shown.
void OnDialog(std::function<void(QFileDialog*)> act) {
    // The dialog functions block until their dialog closes, so this must be called before them.
    // The timer then fires inside the dialog's own event loop.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dlg = qobject_cast<QFileDialog*>(w);
            if (dlg && dlg->isVisible()) {
                // Stopped before acting, because the action may run events itself and a second
                // tick would then act on the same dialog twice.
                poll->stop();
                // The timer is still delivering its own signal here, so it is deleted later from
                // the event loop and not at once.
                poll->deleteLater();
                act(dlg);
                return;
            }
        }
    });
    // An interval of 0 looks again on each pass of the event loop until a visible dialog turns up.
    poll->start(0);
}

void Accept(QFileDialog* dlg) {
    // The accept slot is protected in QFileDialog, so it is called by name through the
    // meta-object.
    QMetaObject::invokeMethod(dlg, "accept");
}

void Type(QFileDialog* dlg, const QString& text) {
    // The field is found by the object name Qt gives it in its own dialog; a native system dialog
    // would have no such child.
    auto* edit = dlg->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(edit, nullptr);
    edit->setText(text);
}

TEST(FileDialogStart, OpensInTheFolderOfAPatternOrProposesAName) {
    testsupport::TestEnv env;
    const QString dir = env.DataDir();
    // A name with a wildcard only chooses the folder and the proposed name stays empty, whereas
    // report.pdf below is proposed although no such file exists.
    EXPECT_EQ(FileDialogStartOf(dir + "/*.trc").sFolder, dir);
    EXPECT_EQ(FileDialogStartOf(dir + "/*.trc").sName, "");
    EXPECT_EQ(FileDialogStartOf(dir).sFolder, dir);
    EXPECT_EQ(FileDialogStartOf(dir + "/report.pdf").sName, "report.pdf");
    EXPECT_EQ(FileDialogStartOf("").sFolder, "");
    EXPECT_EQ(FileDialogFilters("trc"), QStringList({"*.trc (*.trc)", "*.* (*)"}));
}

TEST(FileDialogResult, SeveralFilesAreTheFolderAndTheNames) {
    // The separator is a real null character. It is added as a QChar because a string literal
    // would end at it.
    const QChar nul(0);
    // One file comes back as its full path. From two on, the folder comes first and the bare names
    // follow, so a reader must tell the cases apart by the separator.
    EXPECT_EQ(FileDialogResult({"/d/a.trc"}), "/d/a.trc");
    EXPECT_EQ(FileDialogResult({"/d/a.trc", "/d/b.trc"}), QString("/d") + nul + "a.trc" + nul + "b.trc");
    EXPECT_EQ(FileDialogResult({}), "");
}

class FileDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        mdlDefine::LoadConst();
        QDir().mkpath(env.DataDir() + "/trc");
        // Two files match the trc filter and one does not. The folder test below counts on exactly
        // these three.
        for (const char* n : {"a.trc", "b.trc", "c.mvs"}) {
            QFile f(env.DataDir() + "/trc/" + n);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("x");
        }
    }
    testsupport::TestEnv env;
};

TEST_F(FileDialogs, OpenReturnsTheChosenFileAndCancelLeavesTheTextAlone) {
    const QString start = env.DataDir() + "/trc/*.trc";
    QString file = start;
    QString shownFolder;
    // Capturing locals by reference works because FileDialog returns only after the dialog has
    // closed.
    OnDialog([&](QFileDialog* dlg) {
        shownFolder = dlg->directory().absolutePath();
        EXPECT_EQ(dlg->selectedNameFilter(), "*.trc (*.trc)");
        Type(dlg, "b.trc");
        Accept(dlg);
    });
    ASSERT_TRUE(FileDialog(file, "trc", false, nullptr, false));
    EXPECT_EQ(shownFolder, env.DataDir() + "/trc");
    EXPECT_EQ(file, env.DataDir() + "/trc/b.trc");

    file = start;
    OnDialog([](QFileDialog* dlg) { dlg->reject(); });
    EXPECT_FALSE(FileDialog(file, "trc", false, nullptr, false));
    // The pattern must survive a cancel unchanged, so callers have to go by the return value and
    // not by the text.
    EXPECT_EQ(file, start);
}

TEST_F(FileDialogs, SeveralChosenFilesSplitIntoFullPaths) {
    QString file = env.DataDir() + "/trc/*.trc";
    OnDialog([&](QFileDialog* dlg) {
        // Several names are typed the way Qt's dialog reads them, each in quotes with a space
        // between.
        Type(dlg, "\"a.trc\" \"b.trc\"");
        Accept(dlg);
    });
    ASSERT_TRUE(FileDialog(file, "trc", false, nullptr, true));
    QStringList files;
    ASSERT_EQ(SplitMultiSelect(file, files), 2);
    // Sorted so that the test does not depend on the order in which the dialog reports the
    // selection.
    files.sort();
    EXPECT_EQ(files, QStringList({env.DataDir() + "/trc/a.trc", env.DataDir() + "/trc/b.trc"}));
}

TEST_F(FileDialogs, SaveAcceptsANewName) {
    QString file = env.DataDir() + "/trc/report.pdf";
    // Accepting without typing shows that the proposed name is already in the dialog.
    OnDialog([](QFileDialog* dlg) { Accept(dlg); });
    ASSERT_TRUE(FileDialog(file, "pdf", true, nullptr, false));
    EXPECT_EQ(file, env.DataDir() + "/trc/report.pdf");
}

TEST_F(FileDialogs, BrowseFolderTakesAWritableFolder) {
    testsupport::FakeClock clock;
    QString path = env.DataDir();
    OnDialog([&](QFileDialog* dlg) {
        dlg->selectFile(env.DataDir() + "/trc");
        Accept(dlg);
    });
    BrowseFolder(path, nullptr, true);
    EXPECT_EQ(path, env.DataDir() + "/trc");
    EXPECT_TRUE(env.msgBox.shown.empty());
    // The check for a writable folder creates a file there for a moment; still counting 3 shows it
    // was removed.
    EXPECT_EQ(QDir(env.DataDir() + "/trc").entryList(QDir::Files).size(), 3);  // no test file left

    OnDialog([](QFileDialog* dlg) { dlg->reject(); });
    BrowseFolder(path, nullptr, true);
    EXPECT_EQ(path, env.DataDir() + "/trc");
}

TEST_F(FileDialogs, BrowseFolderRefusesAFolderThatCannotBeWritten) {
    testsupport::FakeClock clock;
    gLangStr[846] = "Files cannot be saved in this folder.";
    // A folder the write test cannot use: something already stands under every name its test file
    // may take (it never opens what stands there).
    const QString blocked = env.DataDir() + "/blocked";
    // The name is made of the fake clock's time and this process's id. If the clock moved, the
    // test file would get a free name and the folder would pass.
    const QString stem = blocked + "/test-20240305-070809-" + QString::number(QCoreApplication::applicationPid());
    QDir().mkpath(stem);
    // With the plain name this blocks 100 names, the numbered ones running from -1 to -99. Folders
    // are used because a file cannot be created where one stands.
    for (int i = 1; i < 100; ++i) QDir().mkpath(stem + "-" + QString::number(i));
    QString path = env.DataDir();
    OnDialog([&](QFileDialog* dlg) {
        dlg->selectFile(blocked);
        Accept(dlg);
    });
    BrowseFolder(path, nullptr, true);
    // A refused folder leaves the caller's path as it was.
    EXPECT_EQ(path, env.DataDir());
    ASSERT_EQ(env.msgBox.shown.size(), 1u);
    EXPECT_EQ(env.msgBox.shown[0].sPrompt, blocked + "\r\n" + gLangStr[846]);
    EXPECT_EQ(env.msgBox.shown[0].nStyle, 48);

    OnDialog([&](QFileDialog* dlg) {
        dlg->selectFile(blocked);
        Accept(dlg);
    });
    // With the last argument false the write check is left out, so the same blocked folder is now
    // accepted.
    BrowseFolder(path, nullptr, false);
    EXPECT_EQ(path, blocked);
    // The text table is global, so the entry is emptied again for the tests that follow.
    gLangStr[846].clear();
}

}  // namespace
