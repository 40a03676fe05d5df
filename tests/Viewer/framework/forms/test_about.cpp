// The splash and about window: branding, colours, logo, modes and the wait.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

#include "Viewer/framework/forms/frmAbout.h"
#include "common/forms/FormHelpers.h"
#include "common/mdlDefine.h"
#include "tests/support/FakeClock.h"
#include "tests/support/QStringPrint.h"
#include "tests/support/TestEnv.h"

namespace {

// Loads and shows one frmAbout per test and reads its labels, palette and visibility directly.
// Branding() supplies the texts, to which a test adds colours or a logo file before Form_Load or
// Form_Show. Press and Key send their events straight to a widget, and the handlers have run by
// the time they return, so visibility can be checked on the next line. env is declared before frm,
// so it exists when the window is built and outlives it.
class About : public ::testing::Test {
protected:
    AboutBranding Branding() const {
        AboutBranding b;
        b.sProductName = QStringLiteral("Calvora");
        b.sCopyright = QStringLiteral("(c) 2024");
        b.sCompanyName = QStringLiteral("Ward Systems");
        b.sWWW = QStringLiteral("www.example.org");
        b.sEmail = QStringLiteral("care@example.org");
        b.sWarning = QStringLiteral("For use by trained staff only.");
        return b;
    }
    // Sends a press with no release, so a window that closes on a click has to react to the press
    // itself.
    static void Press(QWidget* w) {
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(1, 1), w->mapToGlobal(QPointF(1, 1)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
    }
    static void Key(QWidget* w) {
        QKeyEvent e(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
    }

    testsupport::TestEnv env;
    frmAbout frm;
};

TEST_F(About, ShowsTheBrandingInItsColours) {
    AboutBranding b = Branding();
    // Colour numbers carry red in the lowest byte: 255 is expected as QColor(255, 0, 0), not as
    // blue.
    b.nForeColor = 255;
    b.nBackColor = 0;
    frm.Form_Load(b);
    EXPECT_EQ(frm.lbls[1]->text(), "Calvora");
    EXPECT_EQ(frm.lbls[2]->text(), QStringLiteral("V") + conVersion);
    EXPECT_EQ(frm.lbls[3]->text(), "(c) 2024 Ward Systems");
    EXPECT_EQ(frm.lbls[4]->text(), "www.example.org");
    EXPECT_EQ(frm.lbls[5]->text(), "care@example.org");
    EXPECT_EQ(frm.lbls[6]->text(), "For use by trained staff only.");
    EXPECT_EQ(frm.lblMsg->text(), "");
    EXPECT_TRUE(frm.lbls[1]->font().bold());
    EXPECT_EQ(frm.lbls[1]->font().pointSize(), 24);
    EXPECT_EQ(frm.lbls[2]->font().pointSize(), 12);
    EXPECT_EQ(frm.lbls[3]->font().pointSize(), conFontSize);
    EXPECT_EQ(frm.palette().color(QPalette::Window), QColor(0, 0, 0));
    for (int i = 1; i <= 6; ++i)
        EXPECT_EQ(frm.lbls[i]->palette().color(QPalette::WindowText), QColor(255, 0, 0)) << i;
    EXPECT_EQ(frm.lblMsg->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_TRUE(frm.imgLogo->pixmap().isNull());
}

TEST_F(About, LogoOnlyFromAFileWithContent) {
    AboutBranding b = Branding();
    b.sLogoFile = env.ProgramDir() + QStringLiteral("/logo.png");
    QImage logo(40, 10, QImage::Format_RGB32);
    logo.fill(Qt::blue);
    ASSERT_TRUE(logo.save(b.sLogoFile));
    frm.Form_Load(b);
    EXPECT_FALSE(frm.imgLogo->pixmap().isNull());
    // The same window is loaded a second time with a file of zero bytes. The picture from the
    // first load must go, and the unusable file must not raise a message box.
    b.sLogoFile = env.WriteProgramFile(QStringLiteral("empty.png"), QByteArray());
    frm.Form_Load(b);
    EXPECT_TRUE(frm.imgLogo->pixmap().isNull());
    EXPECT_TRUE(env.msgBox.shown.empty());
}

TEST_F(About, SplashIgnoresClicksAndKeysAboutBoxClosesOnThem) {
    testsupport::FakeClock clock;
    clock.SetStep(1);
    // The first argument is the wait in milliseconds. The call returns only after it, so the fake
    // clock must be in place beforehand or the test would really take eight seconds.
    frm.Form_Show(8000, Branding());
    // The wait ran on the program's clock, and the window is still shown and centred.
    EXPECT_GE(clock.Ms(), 8000u);
    EXPECT_TRUE(frm.isVisible());
    // Subtracting and halving are done in twips and only the result is turned into pixels, so
    // rounding happens once.
    EXPECT_EQ(frm.pos().x(), mdlFunLib::TwipsToPixels((mdlFunLib::ScreenWidthTwips() - 7080) / 2));
    // Form_Show leaves the window in run mode 0, where neither a press on a label nor a key may
    // hide it.
    Press(frm.lbls[1]);
    Key(&frm);
    EXPECT_TRUE(frm.isVisible());
    frm.lblMsg->setText(QStringLiteral("Rebuilding 3 of 10"));
    EXPECT_EQ(frm.lblMsg->text(), "Rebuilding 3 of 10");

    frm.SetRunMode(1);
    Press(frm.lblMsg);
    EXPECT_FALSE(frm.isVisible());
    // Showing the window again puts the run mode back to 0, so a caller who wants the closing
    // behaviour has to call SetRunMode(1) after Form_Show, not before.
    frm.Form_Show(0, Branding());
    EXPECT_EQ(frm.RunMode(), 0);
    frm.SetRunMode(1);
    Key(&frm);
    EXPECT_FALSE(frm.isVisible());
}

}  // namespace
