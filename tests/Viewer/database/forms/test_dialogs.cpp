// The export, copy-to and statistics dialogs: what they accept, what they store, what Cancel keeps;
// and pictures of them.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "Viewer/database/forms/frmCopyTo.h"
#include "Viewer/database/forms/frmExport.h"
#include "Viewer/database/forms/frmStatistic.h"
#include "common/platform/Paths.h"
#include "tests/Viewer/database/forms/DbFormsWorld.h"

namespace {

// Drives the export, copy-to and statistics dialogs as an operator would: a test puts the settings
// in gAppAttr, builds a dialog, calls Prepare where there is one, fills the boxes and presses OK
// or Cancel. The outcome is read from bOK and the dialog's result fields, and a refusal from
// env.msgBox.shown, where the messages collect. Settings have to be in place before Prepare, since
// the boxes are filled from them. What was really stored is checked through a fresh clsAppAttr,
// which reads the saved settings instead of the running ones.
class Dialogs : public dbformstest::World {
protected:
    // Gives an empty string when nothing was shown, so a missing message fails the comparison
    // instead of calling back() on an empty container.
    [[nodiscard]] QString LastPrompt() const {
        return env.msgBox.shown.empty() ? QString() : env.msgBox.shown.back().sPrompt;
    }
    // A folder that can never be made: its parent is a file.
    [[nodiscard]] QString Unmakeable() {
        // A plain file can have no children, so making the folder fails whatever rights the test
        // runs with, root included.
        Touch(env.Root() + "/plain-file");
        return env.Root() + "/plain-file/sub";
    }
};

TEST_F(Dialogs, ExportProposesTheNameInTheStoredFolderAndFormat) {
    gAppAttr->sExportPath = env.Root() + "/exports";
    gAppAttr->nExportFormat = 0;
    frmExport dlg;
    dlg.Prepare("Anna#P1#20240602");
    dlg.show();
    EXPECT_EQ(dlg.txtFilename->text(), "Anna#P1#20240602");
    EXPECT_EQ(dlg.txtFilePath->text(), env.Root() + "/exports");
    EXPECT_EQ(dlg.lblFilePath->text(), env.Root() + "/exports/Anna#P1#20240602.pdf");
    // The folder changes through the browse button only; typing in this box is shut off.
    EXPECT_TRUE(dlg.txtFilePath->isReadOnly());
}

TEST_F(Dialogs, ExportNamesAreOneToAHundredCharactersWithoutDisabledOnes) {
    struct Case {
        QString name;
        QString prompt;  // empty: accepted
    };
    // The length limit is tried from both sides: 101 characters are refused, 100 accepted. Blanks
    // around a name are no fault; "  Anna  " is accepted and handed on as "Anna".
    const Case cases[] = {
        {"", "Please enter a value."},
        {QString(101, u'n'), "Maximum length in characters: 100"},
        {"a/b", "Names may not contain these characters:"},
        {"50%", "Names may not contain these characters:"},
        {QString(100, u'n'), ""},
        {"  Anna  ", ""},
        // Dots alone leave no name to write.
        {"..", "No file name was given."},
        {".", "No file name was given."},
        {". . .", "No file name was given."},
    };
    gAppAttr->sExportPath = env.Root() + "/exports";
    for (const Case& c : cases) {
        env.msgBox.shown.clear();
        frmExport dlg;
        dlg.Prepare(c.name);
        dlg.show();
        dlg.cmdOK_Click();
        if (c.prompt.isEmpty()) {
            EXPECT_TRUE(dlg.bOK) << c.name.toStdString();
            EXPECT_EQ(dlg.sFileName, c.name.trimmed());
        } else {
            EXPECT_FALSE(dlg.bOK) << c.name.toStdString();
            // Only the start is compared, so the prompt may go on, as after the colon of the one
            // about characters.
            EXPECT_TRUE(LastPrompt().startsWith(c.prompt)) << LastPrompt().toStdString();
            // A refused name stays in the box, wholly selected, so the next key typed replaces it.
            // For the empty name both sides are empty and the check says nothing more.
            EXPECT_EQ(dlg.txtFilename->selectedText(), dlg.txtFilename->text());
        }
    }
}

// The path box shows the name the file will be written under, and that name is the one handed on.
TEST_F(Dialogs, ExportShowsAndGivesTheNameAsItWillBeWritten) {
    gAppAttr->sExportPath = env.Root() + "/exports";
    gAppAttr->nExportFormat = 0;
    // Leading dots are dropped and a run of dots inside becomes one, so "..report" gives "report"
    // and "a..b" gives "a.b"; a "#" stays.
    const struct {
        const char* typed;
        const char* written;
    } cases[] = {{".hidden", "hidden"}, {"..report", "report"}, {"a..b", "a.b"}, {"Anna#P1", "Anna#P1"}};
    for (const auto& c : cases) {
        env.msgBox.shown.clear();
        frmExport dlg;
        dlg.Prepare(QString::fromLatin1(c.typed));
        dlg.show();
        // Read before OK is pressed: the label has to show the cleaned name already while the user
        // can still change it.
        EXPECT_EQ(dlg.lblFilePath->text(), env.Root() + "/exports/" + c.written + ".pdf") << c.typed;
        // Only the two names typed with a leading dot are pictured, as frmExporthidden.png and
        // frmExportreport.png.
        if (c.typed[0] == '.')
            EXPECT_TRUE(dlg.grab().save(qEnvironmentVariable("CALVORA_RENDER_DIR", QDir::tempPath()) +
                                        "/frmExport" + c.written + ".png"));
        dlg.cmdOK_Click();
        ASSERT_TRUE(dlg.bOK) << c.typed << " " << LastPrompt().toStdString();
        EXPECT_EQ(dlg.sFileName, QString::fromLatin1(c.written));
    }
}

// The file system counts a name in bytes: a CJK character takes three, and the name is written
// with its extension and, for a JPEG of every page, "-<page>". A name it cannot hold is refused
// here with the figures, before anything is exported.
TEST_F(Dialogs, ExportNamesAreCountedInBytesAsTheyWillBeWritten) {
    gAppAttr->sExportPath = env.Root() + "/exports";
    // The folder is made first, so a missing folder cannot be the cause of a refusal below.
    ASSERT_TRUE(QDir().mkpath(gAppAttr->sExportPath));
    // One QChar but three bytes in UTF-8. The limit of 100 characters therefore lets 84 of them
    // through, and only the byte count, 252 + 4 = 256, refuses them.
    const QString cjk = QStringLiteral("\u4E2D");
    // The page count matters for format 2 alone among these: 83 characters are 249 bytes, which
    // fit with a four-byte extension (253) but not with "-12.jpg" (249 + 7 = 256).
    const struct {
        QString name;
        int nFormat, nPages;
        bool bOK;
    } cases[] = {
        {cjk.repeated(83), 0, 1, true},    // 249 + 4 bytes
        {cjk.repeated(84), 0, 1, false},   // 252 + 4
        {cjk.repeated(95), 0, 1, false},   // 95 characters, 285 bytes
        {cjk.repeated(83), 2, 1, true},    // one page: one file without a number
        {cjk.repeated(83), 2, 12, false},  // "-12.jpg": 256 bytes
        {cjk.repeated(83), 5, 12, true},   // a TIFF holds every page in one file
        {QString(100, u'n'), 2, 12, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 characters, format %2, %3 pages")
                         .arg(c.name.size())
                         .arg(c.nFormat)
                         .arg(c.nPages)
                         .toStdString());
        env.msgBox.shown.clear();
        // Set before Prepare, because the extension, and with it the length of the written name,
        // depends on the format.
        gAppAttr->nExportFormat = c.nFormat;
        frmExport dlg;
        dlg.Prepare(c.name, c.nPages);
        dlg.show();
        dlg.cmdOK_Click();
        EXPECT_EQ(dlg.bOK, c.bOK);
        if (c.bOK) {
            EXPECT_EQ(dlg.sFileName, c.name);
            EXPECT_TRUE(env.msgBox.shown.empty());
        } else {
            EXPECT_TRUE(LastPrompt().startsWith(LangStr(975))) << LastPrompt().toStdString();
            // The figures end with the limit, 255 bytes; the count in front of it is not checked
            // here.
            EXPECT_TRUE(LastPrompt().endsWith(QStringLiteral(" / 255"))) << LastPrompt().toStdString();
        }
    }
}

// The path box follows the name box while the user types and after a refused name, so it never
// shows a name that will not be written.
TEST_F(Dialogs, ExportPathFollowsTheNameWhileTyping) {
    gAppAttr->sExportPath = env.Root() + "/exports";
    gAppAttr->nExportFormat = 0;
    frmExport dlg;
    dlg.Prepare("Anna");
    dlg.show();
    // QLineEdit::insert replaces the selection, so the box goes from "Anna" to "Berg" and the
    // label has to follow without the test calling ShowFilePath.
    dlg.txtFilename->selectAll();
    dlg.txtFilename->insert("Berg");  // as typed over the selection
    EXPECT_EQ(dlg.lblFilePath->text(), env.Root() + "/exports/Berg.pdf");
    // One character over the limit, so OK refuses it; the label must then show this long name and
    // not fall back to "Berg".
    dlg.txtFilename->setText(QString(101, u'n'));
    dlg.cmdOK_Click();
    ASSERT_FALSE(dlg.bOK);
    EXPECT_EQ(dlg.lblFilePath->text(), env.Root() + "/exports/" + QString(101, u'n') + ".pdf");
}

TEST_F(Dialogs, ExportStoresTheChosenFormatForNextTimeAndCancelStoresNothing) {
    const QString before = env.Root() + "/exports";
    gAppAttr->sExportPath = before;
    {
        frmExport dlg;
        dlg.Prepare("report");
        dlg.show();
        // Chosen by its text, so the test does not depend on the order of the list. If ".tif" were
        // missing, findText would give -1 and the path check below would fail.
        dlg.cboFormat->setCurrentIndex(dlg.cboFormat->findText(".tif"));
        dlg.ShowFilePath();
        EXPECT_TRUE(dlg.lblFilePath->text().endsWith("/report.tif"));
        dlg.cmdOK_Click();
        ASSERT_TRUE(dlg.bOK);
    }
    clsAppAttr stored;  // as the next start reads the settings
    // 5 is the stored number of ".tif", the format the byte-count test uses for its TIFF case.
    EXPECT_EQ(stored.nExportFormat, 5);
    EXPECT_EQ(stored.sExportPath, before);
    {
        frmExport dlg;
        dlg.Prepare("report");
        EXPECT_EQ(dlg.cboFormat->currentText(), ".tif");
        // The browse step answers with the folder in picked, so no folder dialog has to be
        // operated; it is made first so that it exists when chosen.
        picked = env.Root() + "/elsewhere";
        ASSERT_TRUE(QDir().mkpath(picked));
        dlg.cmdBrowsePath_Click();
        EXPECT_EQ(dlg.txtFilePath->text(), picked);
        EXPECT_EQ(dlg.lblFilePath->text(), picked + "/report.tif");
        dlg.cmdCancel->click();
        EXPECT_FALSE(dlg.bOK);
    }
    // The saved settings are checked here and the running ones by the next dialog: neither may
    // have taken the folder that was browsed to and then cancelled.
    EXPECT_EQ(clsAppAttr().sExportPath, before);
    frmExport again;
    again.Prepare("x");
    EXPECT_EQ(again.txtFilePath->text(), before);
}

TEST_F(Dialogs, ExportRefusesAFolderThatCannotBeWritten) {
    gAppAttr->sExportPath = Unmakeable();
    frmExport dlg;
    dlg.Prepare("report");
    dlg.show();
    dlg.cmdOK_Click();
    EXPECT_FALSE(dlg.bOK);
    // The dialog stays open after a refusal, so the user can pick another folder without starting
    // again.
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(LastPrompt(), Unmakeable() + "\r\n" + LangStr(846));
    EXPECT_EQ(env.msgBox.shown.back().nStyle, 48);
}

TEST_F(Dialogs, CopyToMakesAMissingFolderAgainOrRefusesIt) {
    gAppAttr->sCopyTo = env.Root() + "/stick/gone";
    {
        frmCopyTo dlg;
        dlg.Prepare();
        dlg.show();
        EXPECT_EQ(dlg.txtFilePath->text(), env.Root() + "/stick/gone");
        // Nothing in the test makes the folder, so the isDir check below proves that OK did,
        // parent folder included.
        dlg.cmdOK_Click();
        EXPECT_TRUE(dlg.bOK);
        EXPECT_EQ(dlg.sFilePath, env.Root() + "/stick/gone");
        EXPECT_TRUE(QFileInfo(dlg.sFilePath).isDir());
    }
    picked = env.Root() + "/other";
    ASSERT_TRUE(QDir().mkpath(picked));
    {
        frmCopyTo dlg;
        dlg.Prepare();
        dlg.show();
        dlg.cmdBrowsePath_Click();
        EXPECT_EQ(dlg.txtFilePath->text(), picked);
        dlg.cmdCancel->click();
        EXPECT_FALSE(dlg.bOK);
    }
    // Still the folder the first dialog accepted: browsing followed by Cancel stores nothing.
    EXPECT_EQ(clsAppAttr().sCopyTo, env.Root() + "/stick/gone");
    gAppAttr->sCopyTo = Unmakeable();
    frmCopyTo dlg;
    dlg.Prepare();
    dlg.show();
    dlg.cmdOK_Click();
    EXPECT_FALSE(dlg.bOK);
    EXPECT_EQ(LastPrompt(), Unmakeable() + "\r\n" + LangStr(846));
}

TEST_F(Dialogs, StatisticsTakeDatesFrom2000UpToTheDayTheDialogOpened) {
    struct Case {
        const char* start;
        const char* end;
        bool ok;
        int nFocus;  // the box that keeps the focus when refused
    };
    // Today is 2024-06-02 in this test, so the accepted range runs from 2000-01-01 to that day,
    // and 1999-12-31 and 2024-06-03 lie just outside it. With both boxes empty the first one is
    // refused and gets the focus.
    const Case cases[] = {
        {"2024-06-02", "2024-06-02", true, -1},  // today as either date
        {"2024-05-01", "2023-01-01", true, -1},  // the order is not checked
        {"2024-06-03", "2024-06-01", false, 0},  // tomorrow
        {"2024-06-01", "2024-06-03", false, 1}, {"1999-12-31", "2024-06-01", false, 0}, {"", "", false, 0},
    };
    for (const Case& c : cases) {
        env.msgBox.shown.clear();
        frmStatistic dlg;
        dlg.show();
        dlg.txtDate[0]->setText(QString::fromLatin1(c.start));
        dlg.txtDate[1]->setText(QString::fromLatin1(c.end));
        dlg.cmdOK_Click();
        EXPECT_EQ(dlg.bOK, c.ok) << c.start << " " << c.end;
        if (c.ok) {
            // Parsed from the same text to compare date values; in the second case a start later
            // than the end has to come through unswapped.
            vb::Date s = 0, e = 0;
            ASSERT_TRUE(vb::ParseIsoDate(QString::fromLatin1(c.start), &s));
            ASSERT_TRUE(vb::ParseIsoDate(QString::fromLatin1(c.end), &e));
            EXPECT_EQ(dlg.tStartDate, s);
            EXPECT_EQ(dlg.tEndDate, e);
        } else {
            ASSERT_EQ(env.msgBox.shown.size(), 1U) << "one message, for the first box refused";
            EXPECT_EQ(env.msgBox.shown[0].nStyle, 16);
            // focusWidget() names the child that would have the focus even when the window is not
            // the active one, as can happen in a test run.
            EXPECT_EQ(dlg.focusWidget(), dlg.txtDate[c.nFocus]) << c.start << " " << c.end;
        }
    }
}

TEST_F(Dialogs, StatisticsCancelWithABadDateSaysNothing) {
    frmStatistic dlg;
    dlg.show();
    // Text that is no date may stand in the box until OK judges it; Cancel must leave without
    // judging it.
    dlg.txtDate[0]->setText("nonsense");
    dlg.cmdCancel->click();
    EXPECT_FALSE(dlg.bOK);
    EXPECT_TRUE(env.msgBox.shown.empty());
}

TEST_F(Dialogs, RenderForTheEye) {
    gAppAttr->sExportPath = env.Root() + "/exports";
    gAppAttr->nExportFormat = 2;
    // This folder need not exist: the dialog is only shown and pictured, and OK is never pressed.
    gAppAttr->sCopyTo = "/media/usb-stick/Exams";
    frmExport exp;
    exp.Prepare("Anna Adler#ID17#20240602101500");
    exp.show();
    // The tests check only that a picture could be saved; how it looks is for a person to judge.
    EXPECT_TRUE(exp.grab().save(RenderDir() + "/frmExport.png"));
    frmCopyTo copy;
    copy.Prepare();
    copy.show();
    EXPECT_TRUE(copy.grab().save(RenderDir() + "/frmCopyTo.png"));
    frmStatistic stat;
    stat.show();
    stat.txtDate[0]->setText("2024-05-01");
    stat.txtDate[1]->setText("2024-06-02");
    EXPECT_TRUE(stat.grab().save(RenderDir() + "/frmStatistic.png"));
}

}  // namespace
