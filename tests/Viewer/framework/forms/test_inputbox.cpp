// The input box: OK, Cancel, trimming, length, forbidden characters, numbers and dates, driven
// while it runs modally.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "Viewer/framework/forms/frmInputBox.h"
#include "common/vb/Date.h"
#include "tests/support/QStringPrint.h"
#include "tests/support/ScopedLang.h"
#include "tests/support/TestEnv.h"

namespace {

// Runs the real modal input calls of frmInputBox without a user. Drive queues an action, then
// makes the blocking call; the action runs inside the box's own event loop, and the test reads
// bOK, vInput and the recorded messages once the call has returned. AskText wraps this for text
// entry, and Type is the usual action: fill the field and click OK. box is declared after env and
// lang, so both exist when it is built and outlive it.
class InputBox : public ::testing::Test {
protected:
    // The US locale makes the month come first, so "3/5/2024" is 5 March, and makes the point the
    // decimal sign in "7.9". The default locale holds for the whole process, so TearDown sets it
    // back.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    // Runs act inside the modal loop the input call opens. When act leaves the box open (a refused
    // entry), that is recorded and the box is cancelled so the call returns.
    void Drive(const std::function<void(frmInputBox&)>& act, const std::function<void()>& call) {
        // Reset on each run, since several tests call Drive more than once.
        stayedOpen = false;
        // Queued before the call because the call blocks; the timer fires as soon as the modal
        // loop handles events.
        QTimer::singleShot(0, [this, act] {
            act(box);
            if (box.isVisible()) {
                stayedOpen = true;
                // This also settles the result. A refused entry ends like Cancel, with bOK false
                // and vInput at the default, which the number and date tests count on.
                box.reject();
            }
        });
        call();
    }
    // The text is captured by value because the returned action runs after this function has
    // ended.
    static std::function<void(frmInputBox&)> Type(const QString& text) {
        return [text](frmInputBox& b) {
            b.txtInput->setText(text);
            b.cmdOK->click();
        };
    }
    // The default text is always "dflt", so a result of "dflt" shows that the typed text was
    // dropped.
    void AskText(const std::function<void(frmInputBox&)>& act, int nMaxLen = 20, bool bSQL = false,
                 bool bPassword = false, bool bWritable = true) {
        Drive(act, [&] {
            box.InputString(QStringLiteral("Password?"), QStringLiteral("Setup"), QStringLiteral("Password"),
                            QStringLiteral("dflt"), nMaxLen, bWritable, bSQL, bPassword);
        });
    }
    QString LastMessage() const {
        return env.msgBox.shown.empty() ? QString() : env.msgBox.shown.back().sPrompt;
    }

    testsupport::TestEnv env;
    // Texts by number, as the box looks them up. Those ending in a space are followed by a limit:
    // "At most " with 5 becomes "At most 5".
    testsupport::ScopedLang lang{{1, "OK"},
                                 {2, "Cancel"},
                                 {25, "A value is required."},
                                 {27, "Whole number "},
                                 {28, "Date "},
                                 {29, "At most "},
                                 {285, "Names may not contain these characters:"}};
    frmInputBox box;
    bool stayedOpen = false;
};

TEST_F(InputBox, OkReturnsTheTrimmedTextAndCancelTheDefault) {
    AskText(Type(QStringLiteral("  night shift  ")));
    EXPECT_TRUE(box.bOK);
    EXPECT_EQ(box.vInput.toString(), "night shift");
    EXPECT_EQ(box.cmdOK->text(), "OK");
    EXPECT_EQ(box.cmdCancel->text(), "Cancel");
    EXPECT_EQ(box.windowTitle(), "Setup");

    AskText([](frmInputBox& b) {
        b.txtInput->setText(QStringLiteral("typed"));
        b.cmdCancel->click();
    });
    EXPECT_FALSE(box.bOK);
    EXPECT_EQ(box.vInput.toString(), "dflt");
    EXPECT_FALSE(stayedOpen);
    EXPECT_TRUE(env.msgBox.shown.empty());
}

TEST_F(InputBox, StartsWithTheDefaultSelected) {
    QString shown, selected;
    // Text and selection are read while the box is open, before anything is typed. Capturing by
    // reference works because AskText does not return until the action is done.
    AskText([&](frmInputBox& b) {
        shown = b.txtInput->text();
        selected = b.txtInput->selectedText();
        b.reject();
    });
    EXPECT_EQ(shown, "dflt");
    EXPECT_EQ(selected, "dflt");
    EXPECT_FALSE(box.bOK);
}

TEST_F(InputBox, TooLongTextIsRefusedAndTheBoxStaysOpen) {
    // Six characters against a limit of five.
    AskText(Type(QStringLiteral("123456")), 5);
    EXPECT_TRUE(stayedOpen);
    EXPECT_FALSE(box.bOK);
    EXPECT_EQ(LastMessage(), "At most 5");
}

TEST_F(InputBox, PasswordsAsLongAsTheUserEditorAllows) {
    // The prompts ask for 8 characters; a stored password of up to 10 must still be accepted.
    bool hidden = false;
    // The limit passed is 8, but for a password the box applies 10: nine characters pass, eleven
    // are refused, and the message names 10 rather than 8.
    AskText(
        [&](frmInputBox& b) {
            hidden = b.txtInput->echoMode() == QLineEdit::Password;
            Type(QStringLiteral("123456789"))(b);
        },
        8, false, true);
    EXPECT_TRUE(hidden);
    EXPECT_TRUE(box.bOK);
    EXPECT_EQ(box.vInput.toString(), "123456789");
    AskText(Type(QStringLiteral("12345678901")), 8, false, true);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(LastMessage(), "At most 10");
}

TEST_F(InputBox, ForbiddenCharactersAreRefusedWhenAsked) {
    AskText(Type(QStringLiteral("a/b")), 20, true);
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(LastMessage().startsWith(QStringLiteral("Names may not contain these characters:")));
    // Emptied so that the second run, with the same text but the character check off, is judged on
    // its own messages.
    env.msgBox.shown.clear();
    AskText(Type(QStringLiteral("a/b")), 20, false);
    EXPECT_TRUE(box.bOK);
    EXPECT_TRUE(env.msgBox.shown.empty());
}

TEST_F(InputBox, ReadOnlyCallCanOnlyBeCancelled) {
    bool entryEnabled = true, okEnabled = true;
    AskText(
        [&](frmInputBox& b) {
            entryEnabled = b.txtInput->isEnabled();
            okEnabled = b.cmdOK->isEnabled();
            // With field and OK disabled, Escape is the way out that is tried. stayedOpen must
            // remain false, otherwise it was Drive and not the key that closed the box.
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(&b, &esc);
        },
        20, false, false, false);
    EXPECT_FALSE(entryEnabled);
    EXPECT_FALSE(okEnabled);
    EXPECT_FALSE(stayedOpen);
    EXPECT_FALSE(box.bOK);
}

TEST_F(InputBox, EnterOnARefusedEntryDoesNotClose) {
    AskText(
        [](frmInputBox& b) {
            b.txtInput->setText(QStringLiteral("far too long for five"));
            b.txtInput->setFocus();
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            // The key goes to the entry field first, as it does when typed, so the refusal has to
            // hold on the keyboard path as well as for a click on OK.
            QCoreApplication::sendEvent(b.txtInput, &enter);
        },
        5);
    EXPECT_TRUE(stayedOpen);
    EXPECT_FALSE(box.bOK);
}

// One entry to type, whether OK accepts it, and the number vInput holds afterwards, which for a
// refused entry is the default.
struct NumberCase {
    const char* typed;
    bool ok;
    double value;
};

TEST_F(InputBox, NumberEntry) {
    // The call below uses default 5, range 1 to 99 and -1 for an empty entry. So "" gives -1
    // although that lies outside the range, 7.9 is cut to 7 and not rounded to 8, and "abc" and
    // "500" are refused and leave 5.
    const NumberCase cases[] = {
        {"", true, -1}, {"42", true, 42}, {"7.9", true, 7}, {"abc", false, 5}, {"500", false, 5}};
    for (const auto& c : cases) {
        Drive(Type(QString::fromLatin1(c.typed)), [&] {
            box.InputNumber(QStringLiteral("Bed"), QStringLiteral("Bed"), QStringLiteral("Bed"), 5, 1, 99, -1,
                            true);
        });
        EXPECT_EQ(box.bOK, c.ok) << c.typed;
        EXPECT_EQ(stayedOpen, !c.ok) << c.typed;
        EXPECT_EQ(box.vInput.toDouble(), c.value) << c.typed;
    }
}

TEST_F(InputBox, DateEntry) {
    const vb::Date tMin = vb::MakeDate(2000, 1, 1);
    const vb::Date tMax = vb::MakeDate(2030, 12, 31);
    // Shared by the three runs below, so they differ only in what is typed: default 2 January
    // 2024, range 2000 to 2030.
    auto ask = [&] {
        box.InputDate(QStringLiteral("From"), QStringLiteral("Statistics"), QStringLiteral("From"),
                      QStringLiteral("yyyy-mm-dd"), vb::MakeDate(2024, 1, 2), tMin, tMax, true);
    };
    QString shown;
    Drive(
        [&](frmInputBox& b) {
            // The default is shown in the format passed in, where "mm" is the month. An entry need
            // not follow that format: the next line types the date in the locale's short style.
            shown = b.txtInput->text();
            Type(QStringLiteral("3/5/2024"))(b);
        },
        ask);
    EXPECT_EQ(shown, "2024-01-02");
    EXPECT_TRUE(box.bOK);
    EXPECT_EQ(box.vInput.toDouble(), vb::MakeDate(2024, 3, 5));
    Drive(Type(QString()), ask);
    EXPECT_TRUE(box.bOK);
    // An empty date is accepted and comes back as the null date, not as the default.
    EXPECT_EQ(box.vInput.toDouble(), vb::kNullDate);
    // One day before the earliest date allowed. The refusal leaves the default in vInput.
    Drive(Type(QStringLiteral("1999-12-31")), ask);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(box.vInput.toDouble(), vb::MakeDate(2024, 1, 2));
}

// The prompt label as drawn on the form.
QImage PromptPicture(frmInputBox& box, const QString& sPrompt) {
    QImage img;
    // The label is drawn while the box is open and laid out; reject then ends the modal call, so
    // img is filled before it is returned.
    QTimer::singleShot(0, [&] {
        img = box.lblPrompt->grab().toImage();
        box.reject();
    });
    box.InputString(sPrompt, QStringLiteral("Setup"), QStringLiteral("Name"), QString(), 20, true, false,
                    false);
    return img;
}

TEST_F(InputBox, ALongPromptShowsItsFirstLineWhereAOneLinePromptStands) {
    const QImage one = PromptPicture(box, QStringLiteral("Line one"));
    const QImage three = PromptPicture(box, QStringLiteral("Line one\nLine two\nLine three"));
    ASSERT_EQ(one.size(), three.size());
    const int lineRows = box.lblPrompt->fontMetrics().height();
    // The label must be taller than one text line, or the strips compared below would reach past
    // the picture.
    ASSERT_LT(lineRows, one.height());
    // Only the top line's rows are compared. A prompt centred vertically would put the first of
    // three lines higher than a single line, and the strips would differ.
    EXPECT_EQ(one.copy(0, 0, one.width(), lineRows), three.copy(0, 0, three.width(), lineRows));
}

}  // namespace
