// The check on leaving an input box: Tab and clicks are held by a refused box, Cancel is free.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "Viewer/framework/forms/ValidateOnLeave.h"
#include "Viewer/framework/forms/clsVarCtrl.h"
#include "tests/support/QStringPrint.h"
#include "tests/support/ScopedLang.h"
#include "tests/support/TestEnv.h"

namespace {

// A dialog with two checked boxes, a free box, OK and Cancel.
class LeaveBox : public ::testing::Test {
protected:
    // Builds the dialog, sets the rules for the two checked boxes and hands them to the guard.
    // Focus is set last, so each test starts in txtAge with the rules already in force.
    void SetUp() override {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        auto* lay = new QVBoxLayout(&dlg);
        for (QWidget* w :
             {static_cast<QWidget*>(txtAge), static_cast<QWidget*>(txtName), static_cast<QWidget*>(txtFree),
              static_cast<QWidget*>(cmdOK), static_cast<QWidget*>(cmdCancel)})
            lay->addWidget(w);
        age.InitNumber(QStringLiteral("Age"), QStringLiteral("#0"), QString(), 1, 99, -1, true);
        // At most five characters. The final false means that an empty name is refused, as the
        // CheckAll test shows.
        name.InitString(QStringLiteral("Name"), 5, false);
        guard->Watch(txtAge, &age);
        // The extra check refuses a slash without showing a message and counts its runs, so tests
        // can tell it apart from the length check, which does show one.
        guard->Watch(txtName, &name, [this](const QString& s) {
            ++extraRuns;
            return !s.contains(u'/');
        });
        guard->Exclude(cmdCancel);
        QObject::connect(cmdOK, &QPushButton::clicked, [this] { ++okClicks; });
        dlg.show();
        // Qt gives keyboard focus to widgets of the active window, so without this the setFocus
        // calls might not cause the focus changes the guard reacts to.
        QApplication::setActiveWindow(&dlg);
        txtAge->setFocus();
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    static void Key(QWidget* to, int key) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(to, &press);
    }
    // A button reports a click on release, and only if it received the press before. Both are
    // sent, so a press held back by the guard leaves okClicks unchanged.
    static void Click(QWidget* on) {
        const QPointF at(2, 2);
        QMouseEvent press(QEvent::MouseButtonPress, at, on->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(on, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, on->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(on, &release);
    }
    size_t Messages() const { return env.msgBox.shown.size(); }

    testsupport::TestEnv env;
    testsupport::ScopedLang lang{{25, "A value is required."}, {27, "Whole number "}, {29, "At most "}};
    QDialog dlg;
    // The dialog owns all these widgets and deletes them. Their order of creation is also Qt's
    // default tab order, which is why Tab in txtAge leads to txtName.
    QLineEdit* txtAge = new QLineEdit(&dlg);
    QLineEdit* txtName = new QLineEdit(&dlg);
    QLineEdit* txtFree = new QLineEdit(&dlg);
    QPushButton* cmdOK = new QPushButton(QStringLiteral("OK"), &dlg);
    QPushButton* cmdCancel = new QPushButton(QStringLiteral("Cancel"), &dlg);
    ValidateOnLeave* guard = new ValidateOnLeave(&dlg);
    clsVarCtrl age;
    clsVarCtrl name;
    int okClicks = 0;
    int extraRuns = 0;
};

// 0 is a number but lies below the range 1 to 99, so this tests the range and not the parsing. The
// refused text is selected, ready to be typed over.
TEST_F(LeaveBox, TabFromARefusedBoxKeepsTheFocusAndSelectsTheText) {
    txtAge->setText(QStringLiteral("0"));
    Key(txtAge, Qt::Key_Tab);
    EXPECT_EQ(dlg.focusWidget(), txtAge);
    EXPECT_EQ(txtAge->selectedText(), "0");
    ASSERT_EQ(Messages(), 1u);
    EXPECT_EQ(env.msgBox.shown[0].sPrompt, "Whole number 1 - 99");
}

TEST_F(LeaveBox, TabFromAValidBoxWritesTheCheckedTextAndMovesOn) {
    txtAge->setText(QStringLiteral(" 42.7 "));
    Key(txtAge, Qt::Key_Tab);
    // The checked value replaces the typed text: " 42.7 " loses its spaces and its decimals.
    EXPECT_EQ(txtAge->text(), "42");
    EXPECT_EQ(dlg.focusWidget(), txtName);
    EXPECT_EQ(Messages(), 0u);
}

TEST_F(LeaveBox, AClickOnOkIsHeldButCancelIsNeverChecked) {
    txtAge->setText(QStringLiteral("abc"));
    Click(cmdOK);
    EXPECT_EQ(okClicks, 0);
    EXPECT_EQ(dlg.focusWidget(), txtAge);
    EXPECT_EQ(Messages(), 1u);
    // Cancel is excluded, so the invalid "abc" raises no second message and stays as typed.
    Click(cmdCancel);
    EXPECT_EQ(Messages(), 1u);
    EXPECT_EQ(txtAge->text(), "abc");
    // Once the box holds a valid value, the click goes through.
    txtAge->setFocus();
    txtAge->setText(QStringLiteral("7"));
    Click(cmdOK);
    EXPECT_EQ(okClicks, 1);
    EXPECT_EQ(Messages(), 1u);
}

TEST_F(LeaveBox, BothChecksRunAndAFocusMoveByTheProgramIsBroughtBack) {
    txtName->setFocus();
    // Nine characters against a limit of five, and slashes as well, so both checks have a reason
    // to refuse.
    txtName->setText(QStringLiteral("a/b/c/d/e"));
    txtFree->setFocus();
    // No event loop runs between the two lines, so the guard has to bring the focus back within
    // the setFocus call itself.
    EXPECT_EQ(dlg.focusWidget(), txtName);
    // The length refusal and the extra check both ran.
    EXPECT_EQ(Messages(), 1u);
    EXPECT_EQ(extraRuns, 1);
    // Three characters pass the length check, leaving the extra check alone to refuse: its count
    // rises to 2 while the messages stay at 1.
    txtName->setText(QStringLiteral("a/b"));
    EXPECT_FALSE(guard->CheckBox(txtName));
    EXPECT_EQ(extraRuns, 2);
    EXPECT_EQ(Messages(), 1u);
}

// The age 5 passes, then the empty name is refused and receives the focus. Once disabled, the same
// empty name no longer counts and the whole check succeeds.
TEST_F(LeaveBox, CheckAllStopsAtTheFirstRefusalAndSkipsDisabledBoxes) {
    txtAge->setText(QStringLiteral("5"));
    txtName->setText(QString());
    EXPECT_FALSE(guard->CheckAll());
    EXPECT_EQ(dlg.focusWidget(), txtName);
    EXPECT_EQ(env.msgBox.shown.back().sPrompt, "A value is required.");
    txtName->setEnabled(false);
    EXPECT_TRUE(guard->CheckAll());
}

}  // namespace
