// The launcher's two windows: the language dialog over a real list file and the settings store,
// the launcher's buttons and fonts; both rendered for the eye.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QPushButton>

#include "common/funlib/Settings.h"
#include "launcher/frmKovari.h"
#include "launcher/frmLang.h"
#include "tests/launcher/KovariMedium.h"
#include "tests/support/QStringPrint.h"

namespace {

// The default "(none)" is no language name, so a test can tell that nothing was stored.
QString SelectLang() {
    return mdlFunLib::MyGetSetting("Calvora", "AppEx", "sSelectLang", "(none)");
}

// The rendered pictures go to the folder named by CALVORA_RENDER_DIR, or to the temporary folder
// when the variable is not set.
QString RenderDir() {
    return qEnvironmentVariable("CALVORA_RENDER_DIR", QDir::tempPath());
}

// googletest builds a new fixture for each test, so each one starts with its own medium and test
// environment.
class LangDialog : public ::testing::Test {
protected:
    kovaritest::Medium medium;
};

// Runs the dialog from list file to settings store. 1031 is German(Standard) and is in the list,
// so it is offered. 2057 has no name of its own, so English(US) is offered; in the last row that
// is missing too, and the first sorted entry, "Czech " with its trailing blank, is offered and
// stored unchanged.
TEST_F(LangDialog, OffersTheSystemLanguageAndOKStoresTheNameAsSpelled) {
    const struct {
        int32_t nSystemID;
        QByteArray file;
        const char* sShown;
        QStringList entries;
    } cases[] = {
        {1031,
         "Russian\r\nEnglish(US)\r\nGerman(Standard)\r\n",
         "German(Standard)",
         {"English(US)", "German(Standard)", "Russian"}},
        {2057,
         "Russian\r\nEnglish(US)\r\nGerman(Standard)\r\n",
         "English(US)",
         {"English(US)", "German(Standard)", "Russian"}},
        {2057, "Russian\r\nGerman(Standard)\r\nCzech ", "Czech ", {"Czech ", "German(Standard)", "Russian"}},
    };
    for (const auto& c : cases) {
        frmLang form;
        form.nSystemLangID = c.nSystemID;
        // The system language and the list file are set before show(), since the filled box is
        // examined straight after it.
        form.sLangFile = medium.LangFile(c.file);
        form.show();
        QStringList entries;
        // Collects the entries in the order shown, so the comparison checks the sorting as well as
        // the contents.
        for (int i = 0; i < form.cboLang->count(); ++i) entries << form.cboLang->itemText(i);
        EXPECT_EQ(entries, c.entries);
        EXPECT_EQ(form.cboLang->currentText(), QString::fromLatin1(c.sShown));
        EXPECT_FALSE(form.bOK);
        // click() runs the connected handler before it returns, so the results can be checked at
        // once without an event loop.
        form.cmdOK->click();
        EXPECT_TRUE(form.bOK);
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(SelectLang(), QString::fromLatin1(c.sShown));
    }
}

// With 1031 the dialog would offer German(Standard) by itself. Storing Russian shows that OK takes
// the current entry and not the one first offered.
TEST_F(LangDialog, TheUsersChoiceIsStored) {
    frmLang form;
    form.nSystemLangID = 1031;
    form.sLangFile = medium.LangFile("Russian\nEnglish(US)\nGerman(Standard)\n");
    form.show();
    form.cboLang->setCurrentIndex(form.cboLang->findText("Russian"));
    form.cmdOK->click();
    EXPECT_EQ(SelectLang(), "Russian");
}

// QDialog turns the Esc key into reject(), so calling it stands for the key. Both ways out must
// hide the dialog, leave bOK false and store nothing.
TEST_F(LangDialog, CancelAndEscStoreNothing) {
    for (const bool bEsc : {false, true}) {
        frmLang form;
        form.sLangFile = medium.LangFile("English(US)\n");
        form.show();
        if (bEsc)
            form.reject();
        else
            form.cmdCancel->click();
        EXPECT_FALSE(form.bOK);
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(SelectLang(), "(none)");
    }
}

// The medium creates the folder but no list file in it. The dialog still opens, with an empty box
// whose index -1 is Qt's sign for no current entry.
TEST_F(LangDialog, AMissingListGivesAnEmptyChoice) {
    frmLang form;
    form.sLangFile = medium.Base() + "/Calvora/Lang.txt";
    form.show();
    EXPECT_EQ(form.cboLang->count(), 0);
    EXPECT_EQ(form.cboLang->currentIndex(), -1);
}

// The font settings that the launcher window follows must not reach this dialog. The checks
// compare for inequality, so they do not depend on which font the design uses.
TEST_F(LangDialog, KeepsItsDesignedFontWhateverTheStoreSays) {
    mdlFunLib::MySaveSetting("Common", "GUIAttr", "FontName", "DejaVu Serif");
    mdlFunLib::MySaveSetting("Common", "GUIAttr", "FontSize", "20");
    frmLang form;
    form.sLangFile = medium.LangFile("English(US)\n");
    form.show();
    EXPECT_NE(form.cboLang->font().pointSize(), 20);
    EXPECT_NE(form.font().family(), "DejaVu Serif");
}

// Fixture for the launcher window; Fonts() fills the settings store and has to run before the form
// is built, because the tests look at the form's fonts right after construction.
class LauncherWindow : public ::testing::Test {
protected:
    void Fonts(const char* sName, const char* sSize, const char* sBold) {
        mdlFunLib::MySaveSetting("Common", "GUIAttr", "FontName", sName);
        mdlFunLib::MySaveSetting("Common", "GUIAttr", "FontSize", sSize);
        mdlFunLib::MySaveSetting("Common", "GUIAttr", "FontBold", sBold);
    }
    kovaritest::Medium medium;
};

// Checks the window as built, without showing it: caption, button texts, positions, and the
// current folder as the base folder when no other is given.
TEST_F(LauncherWindow, ButtonsAndCaptionAreTheLaunchersOwn) {
    frmKovari form;
    EXPECT_EQ(form.windowTitle(), "Install");
    const char* captions[] = {"Calvora", "PDFCreator (Optional)", "USB -> COM (Optional)"};
    for (size_t i = 0; i < form.cmdSetup.size(); ++i) EXPECT_EQ(form.cmdSetup[i]->text(), captions[i]);
    // One above the other at the right side.
    EXPECT_GT(form.cmdSetup[0]->x(), form.width() / 2);
    EXPECT_LT(form.cmdSetup[0]->y(), form.cmdSetup[1]->y());
    EXPECT_LT(form.cmdSetup[1]->y(), form.cmdSetup[2]->y());
    EXPECT_EQ(form.launcher.BaseFolder(), QDir::currentPath());
}

TEST_F(LauncherWindow, TheStoredFontReachesTheWindowAndEveryButton) {
    const struct {
        const char *sName, *sSize, *sBold;
        bool bAdjusted;
    } cases[] = {
        {"DejaVu Serif", "14", "True", true},
        {"DejaVu Serif", "11", "False", true},
        {"", "14", "True", false},  // an empty name: as designed
    };
    for (const auto& c : cases) {
        // A plain button gives the font to expect when the stored settings must not apply.
        const QFont designed = QPushButton().font();
        Fonts(c.sName, c.sSize, c.sBold);
        frmKovari form;
        // The casts give the braced list one element type, without which the loop could not deduce
        // it.
        for (QWidget* w : {static_cast<QWidget*>(&form), static_cast<QWidget*>(form.cmdSetup[0]),
                           static_cast<QWidget*>(form.cmdSetup[2])}) {
            if (c.bAdjusted) {
                EXPECT_EQ(w->font().family(), c.sName);
                EXPECT_EQ(w->font().pointSize(), QByteArray(c.sSize).toInt());
                EXPECT_EQ(w->font().bold(), QByteArray(c.sBold) == "True");
            } else {
                // Size 14 and bold are stored in this case too, but the empty name makes the
                // launcher ignore them.
                EXPECT_EQ(w->font().family(), designed.family());
                EXPECT_EQ(w->font().pointSize(), designed.pointSize());
            }
        }
    }
}

// Joins the real dialog to the launcher: a press on the first button asks for the language, and
// the answer decides whether the setup starts. The start itself is only recorded, so no program
// runs.
TEST_F(LauncherWindow, ACancelledLanguageStopsTheViewersSetup) {
    medium.Write("Calvora/setup", "#!/bin/sh\n", true);
    medium.LangFile("English(US)\n");
    frmKovari form;
    // Points the launcher at the test medium and keeps the ports the form had set up; the two that
    // matter here are replaced below.
    form.launcher = kovari::Launcher(medium.Base(), form.launcher.ports);
    QStringList started;
    form.launcher.ports.start = [&](const QString& sProgram, const QString&) {
        started << sProgram;
        return true;
    };
    // The dialog answers as the user would: first Cancel, then OK on what it offers.
    for (const bool bOK : {false, true}) {
        // The dialog is shown without exec(), which would block with nobody there to answer it.
        // The button is clicked from here and bOK read afterwards.
        form.launcher.ports.askLanguage = [&](const QString& sLangFile) {
            frmLang dlg(&form);
            dlg.sLangFile = sLangFile;
            dlg.show();
            (bOK ? dlg.cmdOK : dlg.cmdCancel)->click();
            return dlg.bOK;
        };
        form.cmdSetup[0]->click();
        EXPECT_EQ(form.LastOutcome(), bOK ? kovari::Outcome::Started : kovari::Outcome::Cancelled);
    }
    // Two presses leave one start, because the cancelled one must not reach the start port.
    EXPECT_EQ(started, QStringList{medium.Base() + "/Calvora/setup"});
    EXPECT_EQ(SelectLang(), "English(US)");
}

// Checks only that both windows can be drawn and their pictures written; how they look is for a
// person to judge. Saving does not create the target folder, so it has to exist.
TEST_F(LauncherWindow, RendersForTheEye) {
    frmKovari form;
    form.show();
    EXPECT_TRUE(form.grab().save(RenderDir() + "/frmKovari.png"));
    frmLang lang(&form);
    lang.nSystemLangID = 1031;
    lang.sLangFile = medium.LangFile("Russian\r\nEnglish(US)\r\nGerman(Standard)\r\nChinese(Simplified)\r\n");
    lang.show();
    EXPECT_TRUE(lang.grab().save(RenderDir() + "/frmLang.png"));
}

}  // namespace
