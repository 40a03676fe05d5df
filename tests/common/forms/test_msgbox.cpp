// The program's message box: style, answers, keys, sizing and placement.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTextDocument>
#include <QTextOption>
#include <QTimer>

#include "common/forms/FormHelpers.h"
#include "common/forms/MsgBoxService.h"
#include "common/forms/frmMsgBox.h"
#include "common/funlib/ErrorLog.h"
#include "common/funlib/Settings.h"
#include "tests/support/ScopedLang.h"
#include "tests/support/TestEnv.h"

namespace {

// Checks the message box from its arithmetic up to the modal call. MsgBoxLayoutFor and MsgBoxKey
// are plain functions and are tested with tables, where 1 stands for OK, 6 for Yes and 7 for No.
// The form tests then call Prepare, which sets texts, buttons and layout, before they show the box
// and send it keys. The last tests go through MyMsgBox, where the answer has to be queued before
// the call because the call blocks until the box closes.
struct StyleCase {
    int style;
    bool yesNo;
    int result;
    bool focusNo;
    int icon;
};

// The style is a sum of parts: 36 is 32 + 4, where 4 asks for Yes and No with 7 as the starting
// answer and 32 selects icon 902. Button value 3 is not supported and falls back to a single OK,
// and a style without a known icon part, such as 0 or 0x80, gets 904 like 64. No text sizes are
// passed, as these four results do not depend on them.
TEST(MsgBoxStyle, ButtonsAnswerFocusAndIcon) {
    const StyleCase cases[] = {{0, false, 1, false, 904},    {16, false, 1, false, 901},
                               {32, false, 1, false, 902},   {36, true, 7, true, 902},
                               {48, false, 1, false, 903},   {64, false, 1, false, 904},
                               {4, true, 7, true, 904},      {3, false, 1, false, 904},
                               {0x124, true, 7, false, 902}, {0x80, false, 1, false, 904}};
    for (const auto& c : cases) {
        const MsgBoxLayout lay = MsgBoxLayoutFor(c.style, {});
        EXPECT_EQ(lay.bYesNo, c.yesNo) << c.style;
        EXPECT_EQ(lay.nResult, c.result) << c.style;
        EXPECT_EQ(lay.bFocusNo, c.focusNo) << c.style;
        EXPECT_EQ(lay.nIconId, c.icon) << c.style;
    }
}

struct KeyCase {
    bool yesNo;
    int key;
    bool closes;
    int result;  // starting from the box's own answer
};

// The return value tells whether the box closes, and the answer is changed through the pointer.
// Return gives false and leaves the 7 alone, so it is not an answer by itself at this level.
TEST(MsgBoxKeys, EscKeepsTheAnswerYAndNAnswerOnlyYesNoBoxes) {
    const KeyCase cases[] = {{false, Qt::Key_Escape, true, 1}, {false, Qt::Key_Y, false, 1},
                             {false, Qt::Key_N, false, 1},     {true, Qt::Key_Escape, true, 7},
                             {true, Qt::Key_Y, true, 6},       {true, Qt::Key_N, true, 7},
                             {true, Qt::Key_A, false, 7},      {true, Qt::Key_Return, false, 7}};
    for (const auto& c : cases) {
        // Starts from the answer the box would hold, so Esc can be seen to leave it as it is.
        int result = c.yesNo ? 7 : 1;
        EXPECT_EQ(MsgBoxKey(c.yesNo, c.key, &result), c.closes) << c.key;
        EXPECT_EQ(result, c.result) << c.key;
    }
}

struct SizeCase {
    int textWidth, labelHeight;
    int labelTop, buttonsTop, formWidth, formHeight, yesLeft, noLeft, okLeft;
};

// All sizes are in twips. The box is 1200 wider than the text area, which is kept between 2535 and
// 4215: 3000 gives 4200, and 20000 gives 5415. The height is the buttons' top plus 975. Buttons
// are centred with the half dropped: OK at (3735 - 1215) / 2 = 1260, the Yes and No pair at (3735
// - 2670) / 2 = 532, with No 1455 further right.
TEST(MsgBoxSize, WidthFollowsTheTextWithinLimitsAndHeightTheWrappedLabel) {
    const SizeCase cases[] = {
        // one word: the text width is raised to 2535, the box 3735 wide; a short label is centred
        {300, 195, 330, 825, 3735, 1800, 532, 1987, 1260},
        {3000, 195, 330, 825, 4200, 1800, 765, 2220, 1492},
        // a long text is held to the label's 4215 and wraps; the box grows downward
        {20000, 1170, 240, 1530, 5415, 2505, 1372, 2827, 2100},
        {2535, 375, 240, 735, 3735, 1710, 532, 1987, 1260}};
    for (const auto& c : cases) {
        const MsgBoxLayout lay = MsgBoxLayoutFor(64, {c.textWidth, c.labelHeight, 0, 0});
        EXPECT_EQ(lay.nLabelTop, c.labelTop) << c.textWidth;
        EXPECT_EQ(lay.nButtonsTop, c.buttonsTop) << c.textWidth;
        EXPECT_EQ(lay.nFormWidth, c.formWidth) << c.textWidth;
        EXPECT_EQ(lay.nFormHeight, c.formHeight) << c.textWidth;
        EXPECT_EQ(lay.nYesLeft, c.yesLeft) << c.textWidth;
        EXPECT_EQ(lay.nNoLeft, c.noLeft) << c.textWidth;
        EXPECT_EQ(lay.nOKLeft, c.okLeft) << c.textWidth;
    }
}

// The last two values are the screen's width and height. Halving only the width moves the box from
// 12532 to 5332, so it is centred in the left half, while the top at 6300 depends on the height
// alone.
TEST(MsgBoxSize, CentredOnTheScreenWidthOfTheDisplaySettings) {
    const MsgBoxLayout full = MsgBoxLayoutFor(0, {300, 195, 28800, 14400});
    EXPECT_EQ(full.nLeft, (28800 - 3735) / 2);
    EXPECT_EQ(full.nTop, (14400 - 1800) / 2);
    const MsgBoxLayout half = MsgBoxLayoutFor(0, {300, 195, 14400, 14400});
    EXPECT_EQ(half.nLeft, (14400 - 3735) / 2);
}

class MsgBoxForm : public ::testing::Test {
protected:
    testsupport::TestEnv env;
    // The texts the box looks up by number: 1, 13 and 14 are the button captions, and 6 is the
    // title used when the caller gives none.
    testsupport::ScopedLang lang{{1, "OK"}, {6, "Calvora"}, {13, "Yes"}, {14, "No"}};
};

// sendEvent delivers the key before it returns, so a test can check the box on the next line. It
// also leaves the event with the caller, which is why one on the stack will do.
void SendKey(QWidget* to, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(to, &press);
}

TEST_F(MsgBoxForm, YesNoBoxShowsYesAndNoWithTheFocusOnNo) {
    frmMsgBox box;
    box.Prepare(QStringLiteral("Delete?"), 36, QString());
    EXPECT_EQ(box.windowTitle(), "Calvora");
    // isHidden is asked because the box is not shown yet: isVisible would be false for every
    // button at this point, also for those meant to appear.
    EXPECT_TRUE(box.cmdOK->isHidden());
    EXPECT_FALSE(box.cmdYes->isHidden());
    EXPECT_FALSE(box.cmdNo->isHidden());
    EXPECT_EQ(box.cmdYes->text(), "Yes");
    EXPECT_EQ(box.cmdNo->text(), "No");
    EXPECT_EQ(box.Layout().nIconId, 902);
    EXPECT_FALSE(box.img->pixmap().isNull());
    box.show();
    EXPECT_EQ(box.focusWidget(), box.cmdNo);
    EXPECT_EQ(box.Result(), 7);
    // Y answers Yes whichever control has the focus.
    SendKey(box.cmdNo, Qt::Key_Y);
    EXPECT_EQ(box.Result(), 6);
    // Result() is the box's own answer and result() the code QDialog hands back from exec(). Both
    // must agree, or a modal caller would get another answer than the one chosen.
    EXPECT_EQ(box.result(), 6);
    EXPECT_FALSE(box.isVisible());
}

TEST_F(MsgBoxForm, OkBoxKeepsItsTitleAndIgnoresYAndN) {
    frmMsgBox box;
    box.Prepare(QStringLiteral("Saved."), 64, QStringLiteral("Archive"));
    EXPECT_EQ(box.windowTitle(), "Archive");
    EXPECT_FALSE(box.cmdOK->isHidden());
    EXPECT_TRUE(box.cmdYes->isHidden());
    EXPECT_EQ(box.cmdOK->text(), "OK");
    box.show();
    SendKey(box.cmdOK, Qt::Key_Y);
    SendKey(box.cmdOK, Qt::Key_N);
    EXPECT_TRUE(box.isVisible());
    // Closing from outside gives the box's own answer, not a "rejected" 0.
    box.close();
    EXPECT_EQ(box.result(), 1);
}

// The two ends of the width range: 2535 + 1200 = 3735 for a single word and 4215 + 1200 = 5415 for
// long text. Beyond that only the height can grow.
TEST_F(MsgBoxForm, OneWordIsTheNarrowestBoxAndLongTextGrowsDownward) {
    frmMsgBox small;
    small.Prepare(QStringLiteral("Done"), 0, QString());
    EXPECT_EQ(small.Layout().nFormWidth, 3735);
    frmMsgBox large;
    large.Prepare(QString(QStringLiteral("The archive drive is nearly full. ")).repeated(12), 48, QString());
    EXPECT_EQ(large.Layout().nFormWidth, 5415);
    EXPECT_GT(large.Layout().nFormHeight, small.Layout().nFormHeight);
    EXPECT_GT(large.lblMsg->height(), 2 * small.lblMsg->height());
    // The layout is kept in twips and the widgets in pixels, so the label must match the converted
    // width.
    EXPECT_EQ(large.lblMsg->width(), mdlFunLib::TwipsToPixels(kMsgLabelWidth));
}

TEST_F(MsgBoxForm, AWordWiderThanTheTextAreaWrapsInsteadOfBeingCutOff) {
    // A name with no character at which a line may break.
    const QString path = QStringLiteral(
        "fmfiles_Aufnahme_Patientin_Musterfrau_Erika_000123456789_Nachtschicht_Kreisssaal_Station3_Bett12."
        "trc");
    const QString prompt = "Cannot open\r\n" + path + " Check Fail!";
    frmMsgBox box;
    box.Prepare(prompt, 16, QString());
    const QFontMetrics fm(box.lblMsg->font());
    const int width = box.lblMsg->width();
    // Guards the test itself: with a narrower font the path might fit and nothing would be proved.
    // More than two label widths means at least three lines for the path.
    ASSERT_GT(fm.horizontalAdvance(path), 2 * width);
    // Laid out as the label lays out plain text: wrapped at word boundaries only.
    QTextDocument doc;
    // The default margin would be counted in both width and height and spoil the comparison with
    // the label.
    doc.setDocumentMargin(0);
    doc.setDefaultFont(box.lblMsg->font());
    QTextOption wrap;
    wrap.setWrapMode(QTextOption::WordWrap);
    doc.setDefaultTextOption(wrap);
    doc.setPlainText(box.lblMsg->text());
    doc.setTextWidth(width);
    // Word wrapping does not split a word, so without break chances in the path the ideal width
    // would exceed the label's.
    EXPECT_LE(doc.idealWidth(), width);
    // One pixel is allowed because the document's height is fractional and the label's a whole
    // number.
    EXPECT_LE(doc.size().height(), box.lblMsg->height() + 1);
    // One line for "Cannot open" and at least three for the path.
    EXPECT_GE(box.lblMsg->height(), 4 * fm.height());
    // Only break chances were added: the text reads as it was given.
    EXPECT_EQ(box.lblMsg->text().remove(QChar(0x200B)), "Cannot open\n" + path + " Check Fail!");
}

TEST_F(MsgBoxForm, PlacedOnTheLeftHalfWhenTheScreenIsSplit) {
    const int half = mdlFunLib::ScreenWidthTwips() / 2;
    // Stored before Prepare, which takes the screen width from this setting. Half the real width
    // stands for a screen shared by two windows.
    mdlFunLib::MySaveSetting(QStringLiteral("Calvora"), QStringLiteral("GUIAttr"),
                             QStringLiteral("ScreenWidth"), QString::number(half));
    frmMsgBox box;
    box.Prepare(QStringLiteral("Done"), 0, QString());
    EXPECT_EQ(box.Layout().nLeft, (half - 3735) / 2);
    EXPECT_EQ(box.pos().x(), mdlFunLib::TwipsToPixels(box.Layout().nLeft));
}

// MyMsgBox through the registered box, answered while the box runs modally.
int AnswerNextBox(int key, int nStyle) {
    // Queued before MyMsgBox blocks, so it fires inside the box's own loop. The key goes to the
    // control with the focus, as a typed one would, or to the window when none has it.
    QTimer::singleShot(0, [key] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            QWidget* target = w->focusWidget() ? w->focusWidget() : w;
            SendKey(target, key);
        }
    });
    return mdlFunLib::MyMsgBox(QStringLiteral("Question"), nStyle, QString());
}

TEST_F(MsgBoxForm, MyMsgBoxRunsTheRegisteredBoxModally) {
    // Puts the real box behind MyMsgBox in place of the recording one of the test environment. The
    // empty list at the end proves that no question went to the recorder.
    mdlFunLib::RegisterMsgBox();
    EXPECT_EQ(AnswerNextBox(Qt::Key_Escape, 36), 7);
    EXPECT_EQ(AnswerNextBox(Qt::Key_Y, 36), 6);
    EXPECT_EQ(AnswerNextBox(Qt::Key_Escape, 16), 1);
    // A button click answers too.
    QTimer::singleShot(0, [] {
        if (auto* box = qobject_cast<frmMsgBox*>(QApplication::activeModalWidget())) box->cmdYes->click();
    });
    EXPECT_EQ(mdlFunLib::MyMsgBox(QStringLiteral("Go on?"), 36, QString()), 6);
    EXPECT_TRUE(env.msgBox.shown.empty());
}

// This box must work before any language file is loaded, so its OK caption cannot come from the
// texts. CR LF pairs become plain line feeds.
TEST(StandardBox, IsTheCriticalBoxWithItsOwnOKCaptionWhenNoLanguageTextIsLoaded) {
    testsupport::ScopedLang none{};
    const auto box = mdlFunLib::MakeStandardBox(QStringLiteral("Time : 1\r\nSource : s\r\n\r\nx.lan"),
                                                QStringLiteral("Calvora"));
    EXPECT_EQ(box->icon(), QMessageBox::Critical);
    EXPECT_EQ(box->windowTitle(), "Calvora");
    EXPECT_EQ(box->text(), "Time : 1\nSource : s\n\nx.lan");
    ASSERT_EQ(box->buttons().size(), 1);
    // Qt or the platform theme may put a mnemonic mark into the caption, so it is removed before
    // comparing.
    EXPECT_EQ(box->buttons().front()->text().remove(u'&'), "OK");
}

}  // namespace
