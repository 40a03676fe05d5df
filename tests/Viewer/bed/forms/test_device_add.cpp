// The device entry dialog: the proposed number shown or left empty, the checks of both boxes with
// their messages, the whole number kept of a fraction, an empty caption, and Cancel.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "Viewer/bed/forms/frmDeviceAdd.h"
#include "common/Globals.h"
#include "common/mdlDefine.h"
#include "tests/support/QStringPrint.h"
#include "tests/support/ScopedLang.h"
#include "tests/support/ScopedLocale.h"
#include "tests/support/TestEnv.h"

namespace {

class DeviceAdd : public ::testing::Test {
protected:
    DeviceAdd() { dlg.show(); }
    // Types into the boxes and presses OK.
    void Enter(const QString& sNumber, const QString& sCaption) {
        dlg.txtDeviceNo->setText(sNumber);
        dlg.txtCaption->setText(sCaption);
        dlg.cmdOK->click();
    }
    QStringList Messages() {
        QStringList out;
        for (const auto& m : env.msgBox.shown) {
            EXPECT_EQ(m.nStyle, 16);
            out << m.sPrompt;
        }
        env.msgBox.shown.clear();
        return out;
    }

    testsupport::TestEnv env{true};
    testsupport::ScopedLang lang{testsupport::ScopedLang::Shipped{}};
    // The number is typed as the user's locale writes it; here with a decimal point.
    testsupport::ScopedLocale locale{"C"};
    frmDeviceAdd dlg;
};

TEST_F(DeviceAdd, ShowsTheProposedNumberAndChecksBothBoxesOnOK) {
    struct Case {
        int32_t nProposed;
        QString sNumber, sCaption;
        bool bOK;
        int32_t nDeviceNo;
        QString sCaptionOut;
        QString sMessage;
        QString sNumberShown;  // the proposed number as first shown
    };
    const QString range = LangStr(27) + "1 - 99";
    const std::vector<Case> cases = {
        {100, "", "Bed A", false, 0, "", LangStr(25), ""},
        {7, "12.7", "Bed A", true, 12, "Bed A", "", "7"},
        {7, " 5 ", "  ", true, 5, "", "", "7"},
        {7, "0", "x", false, 0, "", range, "7"},
        {7, "abc", "x", false, 0, "", range, "7"},
        {7, "99", "12345678901", false, 0, "", LangStr(29) + "10", "7"},
        {0, "99", " 1234567890 ", true, 99, "1234567890", "", ""},
    };
    for (const Case& c : cases) {
        dlg.Prepare(c.nProposed);
        EXPECT_EQ(dlg.windowTitle(), LangStr(623));
        EXPECT_EQ(dlg.txtDeviceNo->text(), c.sNumberShown) << c.nProposed;
        EXPECT_TRUE(dlg.txtCaption->text().isEmpty());
        dlg.nDeviceNo = 0;
        dlg.sCaption.clear();
        Enter(c.sNumber, c.sCaption);
        EXPECT_EQ(dlg.bOK, c.bOK) << c.sNumber.toStdString();
        EXPECT_EQ(dlg.nDeviceNo, c.nDeviceNo) << c.sNumber.toStdString();
        EXPECT_EQ(dlg.sCaption, c.sCaptionOut) << c.sNumber.toStdString();
        const QStringList shown = Messages();
        if (c.sMessage.isEmpty()) {
            EXPECT_TRUE(shown.isEmpty()) << c.sNumber.toStdString();
        } else {
            EXPECT_EQ(shown, QStringList{c.sMessage}) << c.sNumber.toStdString();
        }
        if (c.bOK) {
            EXPECT_EQ(dlg.txtDeviceNo->text(), QString::number(c.nDeviceNo));
            dlg.show();
        }
    }
}

// Leaving the number box re-formats it; Cancel returns bOK false after a valid entry and keeps the
// values an earlier OK left.
TEST_F(DeviceAdd, CancelLeavesTheEarlierResult) {
    dlg.Prepare(4);
    Enter("4", "Four");
    ASSERT_TRUE(dlg.bOK);
    dlg.show();
    dlg.Prepare(5);
    EXPECT_FALSE(dlg.bOK);
    QApplication::setActiveWindow(&dlg);
    dlg.txtDeviceNo->setFocus();
    dlg.txtDeviceNo->setText("12.7");
    // Enter moves on to the caption, which checks the number on its way.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(dlg.txtDeviceNo, &enter);
    EXPECT_EQ(QApplication::focusWidget(), dlg.txtCaption);
    EXPECT_EQ(dlg.txtDeviceNo->text(), "12");
    if (!qEnvironmentVariableIsEmpty("CALVORA_SHOT_DIR"))
        dlg.grab().save(qEnvironmentVariable("CALVORA_SHOT_DIR") + "/frmDeviceAdd.png");
    dlg.cmdCancel->click();
    EXPECT_FALSE(dlg.bOK);
    EXPECT_EQ(dlg.nDeviceNo, 4);
    EXPECT_EQ(dlg.sCaption, "Four");
    EXPECT_TRUE(Messages().isEmpty());
}

}  // namespace
