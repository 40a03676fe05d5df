// The note dialog, driven while it runs modally: OK and Cancel, the remembered list "Event" in the
// settings store, the length limit on leaving the box and on OK, trimming, and the read-only form.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "Viewer/bed/forms/frmEventEdit.h"
#include "common/funlib/Settings.h"
#include "tests/support/QStringPrint.h"
#include "tests/support/ScopedLang.h"
#include "tests/support/TestEnv.h"

namespace {

class EventEdit : public ::testing::Test {
protected:
    // Runs act inside the dialog's modal loop; a dialog act leaves open is recorded and cancelled.
    void Ask(const std::function<void(frmEventEdit&)>& act, const QString& sDefault = QString(),
             bool bWritable = true) {
        stayedOpen = false;
        QTimer::singleShot(0, [this, act] {
            act(dlg);
            if (dlg.isVisible()) {
                stayedOpen = true;
                dlg.reject();
            }
        });
        dlg.InputString(QStringLiteral("Note text"), QStringLiteral("Note"), QStringLiteral("Note"), sDefault,
                        30, bWritable);
    }
    static std::function<void(frmEventEdit&)> Type(const QString& text) {
        return [text](frmEventEdit& d) {
            d.cboInput->setEditText(text);
            d.cmdOK->click();
        };
    }
    // Enter in the box presses OK without the focus leaving it.
    static std::function<void(frmEventEdit&)> TypeEnter(const QString& text) {
        return [text](frmEventEdit& d) {
            d.cboInput->setEditText(text);
            d.cboInput->setFocus();
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(d.cboInput->lineEdit(), &press);
        };
    }
    static QStringList Remembered() {
        QStringList out;
        for (int i = 0; i < 12; ++i)
            out << mdlFunLib::MyGetSetting(QStringLiteral("Calvora"), QStringLiteral("Event"),
                                           QStringLiteral("Event%1").arg(i), QString());
        while (!out.isEmpty() && out.back().isEmpty()) out.removeLast();
        return out;
    }

    testsupport::TestEnv env;
    testsupport::ScopedLang lang{{1, "OK"}, {2, "Cancel"}, {29, "At most "}};
    frmEventEdit dlg;
    bool stayedOpen = false;
};

TEST_F(EventEdit, OkRemembersTheTextFirstAndCancelKeepsTheDefault) {
    Ask(Type(QStringLiteral("CTG checked")));
    EXPECT_TRUE(dlg.bOK);
    EXPECT_EQ(dlg.vInput.toString(), "CTG checked");
    EXPECT_EQ(dlg.windowTitle(), "Note");
    EXPECT_EQ(dlg.lblTips->text(), "At most 30");
    Ask(Type(QStringLiteral("Position changed")));
    Ask(Type(QStringLiteral("CTG checked")));
    // The repeated text moves to the top without a second copy.
    EXPECT_EQ(Remembered(), (QStringList{"CTG checked", "Position changed"}));

    // The list is offered the next time, most recent first.
    QStringList offered;
    Ask(
        [&](frmEventEdit& d) {
            for (int i = 0; i < d.cboInput->count(); ++i) offered << d.cboInput->itemText(i);
            d.cboInput->setEditText(QStringLiteral("typed"));
            d.cmdCancel->click();
        },
        QStringLiteral("old"));
    EXPECT_EQ(offered, (QStringList{"CTG checked", "Position changed"}));
    EXPECT_FALSE(dlg.bOK);
    EXPECT_EQ(dlg.vInput.toString(), "old");
    EXPECT_FALSE(stayedOpen);
    EXPECT_EQ(Remembered().size(), 2);
}

TEST_F(EventEdit, AnEleventhTextDropsTheOldest) {
    for (int i = 1; i <= 11; ++i) Ask(Type(QStringLiteral("note %1").arg(i)));
    const QStringList list = Remembered();
    ASSERT_EQ(list.size(), 10);
    EXPECT_EQ(list.front(), "note 11");
    EXPECT_EQ(list.back(), "note 2");
}

TEST_F(EventEdit, EmptyOkReturnsEmptyAndKeepsTheList) {
    Ask(Type(QStringLiteral("kept")));
    Ask(Type(QString()));
    EXPECT_TRUE(dlg.bOK);
    EXPECT_EQ(dlg.vInput.toString(), "");
    EXPECT_EQ(Remembered(), QStringList{"kept"});
}

TEST_F(EventEdit, ThirtyOneCharactersAreRefusedOnLeavingAndOnEnter) {
    const QString s31(31, u'x');
    // Leaving the box for OK by a click.
    Ask(Type(s31));
    EXPECT_TRUE(stayedOpen);
    EXPECT_FALSE(dlg.bOK);
    ASSERT_FALSE(env.msgBox.shown.empty());
    EXPECT_EQ(env.msgBox.shown.back().sPrompt, "At most 30");
    // Enter inside the box: checked just the same, nothing remembered.
    env.msgBox.shown.clear();
    Ask(TypeEnter(s31));
    EXPECT_TRUE(stayedOpen);
    EXPECT_FALSE(dlg.bOK);
    EXPECT_FALSE(env.msgBox.shown.empty());
    EXPECT_TRUE(Remembered().isEmpty());
    // Thirty are taken.
    Ask(Type(QString(30, u'y')));
    EXPECT_TRUE(dlg.bOK);
    EXPECT_EQ(dlg.vInput.toString(), QString(30, u'y'));
}

TEST_F(EventEdit, BlanksAreTrimmedAlsoWhenEnterPressesOk) {
    Ask(TypeEnter(QStringLiteral("  fetal movement  ")));
    EXPECT_TRUE(dlg.bOK);
    EXPECT_EQ(dlg.vInput.toString(), "fetal movement");
    EXPECT_EQ(Remembered(), QStringList{"fetal movement"});
}

TEST_F(EventEdit, StartsWithTheDefaultSelectedAndReadOnlyDisablesInputAndOk) {
    QString selected;
    bool inputOn = true, okOn = true;
    Ask(
        [&](frmEventEdit& d) {
            selected = d.cboInput->lineEdit()->selectedText();
            inputOn = d.cboInput->isEnabled();
            okOn = d.cmdOK->isEnabled();
            d.reject();
        },
        QStringLiteral("old note"), false);
    EXPECT_EQ(selected, "old note");
    EXPECT_FALSE(inputOn);
    EXPECT_FALSE(okOn);
    EXPECT_FALSE(dlg.bOK);
    EXPECT_EQ(dlg.vInput.toString(), "old note");
}

}  // namespace
