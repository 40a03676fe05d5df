// Form helpers: the configured font, searching lists, Enter as Tab, aligned text and lines.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <set>
#include <utility>

#include "common/forms/FormHelpers.h"
#include "common/forms/TextDraw.h"
#include "common/funlib/ErrorLog.h"
#include "common/mdlDefine.h"
#include "tests/support/EndRequest.h"
#include "tests/support/EventWait.h"
#include "tests/support/TestEnv.h"

namespace {

using mdlFunLib::FindComboItem;
using mdlFunLib::FindListItem;

// Checks the form helpers on small widgets built in each test, with no form of the program
// involved. The searches are tried on empty lists first and then on lists with repeated entries,
// and the font helper on a parent whose children already exist when it is called. Alignment and
// line drawing are checked as plain numbers and pixels. The last part runs a real modal dialog, so
// its closing must be queued on a timer before exec() blocks and is carried out from inside the
// dialog's own event loop.
TEST(FindComboItem, FirstEqualEntryByTextOrItemData) {
    QComboBox cbo;
    EXPECT_EQ(FindComboItem(QStringLiteral("a"), &cbo, false), -1);
    cbo.addItem(QStringLiteral("Doctor"), 3);
    cbo.addItem(QStringLiteral("Nurse"), 5);
    cbo.addItem(QStringLiteral("Nurse"), 7);
    EXPECT_EQ(FindComboItem(QStringLiteral("Nurse"), &cbo, false), 1);
    EXPECT_EQ(FindComboItem(QStringLiteral("nurse"), &cbo, false), -1);
    EXPECT_EQ(FindComboItem(5, &cbo, true), 1);
    // The number type does not matter: the double 7.0 finds the int 7 in row 2. Row 1 has the same
    // text, so it is the data that decides here.
    EXPECT_EQ(FindComboItem(7.0, &cbo, true), 2);
    EXPECT_EQ(FindComboItem(4, &cbo, true), -1);
    // By item data a text still compares as the number it holds.
    EXPECT_EQ(FindComboItem(QStringLiteral("3"), &cbo, true), 0);

    QListWidget lst;
    EXPECT_EQ(FindComboItem(QStringLiteral("x"), &lst, false), -1);
    lst.addItem(QStringLiteral("x"));
    // Giving the list as parent appends the item, so it becomes row 1. Row 0 has no user data and
    // must not match the search for 2 below.
    auto* item = new QListWidgetItem(QStringLiteral("y"), &lst);
    item->setData(Qt::UserRole, 2);
    EXPECT_EQ(FindComboItem(QStringLiteral("y"), &lst, false), 1);
    EXPECT_EQ(FindComboItem(2, &lst, true), 1);
}

// The result counts from 1, unlike FindComboItem: "Bed 2" stands in rows 1 and 2 counted from 0,
// and the first of them gives 2. A miss is still -1, not 0.
TEST(FindListItem, OneBasedIndexOfTheFirstItemWithThatText) {
    QTreeWidget lsv;
    EXPECT_EQ(FindListItem(QStringLiteral("Bed 1"), &lsv), -1);
    for (const char* t : {"Bed 1", "Bed 2", "Bed 2"})
        new QTreeWidgetItem(&lsv, QStringList{QString::fromLatin1(t)});
    EXPECT_EQ(FindListItem(QStringLiteral("Bed 2"), &lsv), 2);
    EXPECT_EQ(FindListItem(QStringLiteral("bed 2"), &lsv), -1);
}

TEST(SetFormFont, FontOnEveryWidgetAndLimitOnTextBoxes) {
    QWidget frm;
    auto* lbl = new QLabel(&frm);
    // The label is made bold beforehand to show that only family and size are replaced and the
    // weight stays.
    QFont bold = lbl->font();
    bold.setBold(true);
    lbl->setFont(bold);
    auto* txt = new QLineEdit(&frm);
    auto* cbo = new QComboBox(&frm);
    cbo->setEditable(true);
    mdlFunLib::SetFormFont(&frm);
    for (QWidget* w :
         {&frm, static_cast<QWidget*>(lbl), static_cast<QWidget*>(txt), static_cast<QWidget*>(cbo)}) {
        EXPECT_EQ(w->font().family(), conFontName);
        EXPECT_EQ(w->font().pointSize(), conFontSize);
    }
    EXPECT_TRUE(lbl->font().bold());
    EXPECT_EQ(txt->maxLength(), conMaxStrLen);
    // The edit inside an editable combo box is a QLineEdit too, yet it must keep Qt's default
    // length. A fresh QLineEdit supplies that default for comparison.
    EXPECT_EQ(cbo->lineEdit()->maxLength(), QLineEdit().maxLength());
}

TEST(SetFormFont, MultiLineBoxesKeepTheLimitForTypedAndPastedText) {
    QWidget frm;
    auto* txt = new QPlainTextEdit(&frm);
    mdlFunLib::SetFormFont(&frm);
    mdlFunLib::SetFormFont(&frm);  // forms may call it again; one limit stays
    // Three characters short of the limit, so of the five inserted below exactly "XYZ" fits and
    // "UV" is dropped.
    const QString head(conMaxStrLen - 3, u'a');
    txt->setPlainText(head);
    // Typing in the middle of a nearly full box: only what fits is taken, the text after it stays.
    QTextCursor c = txt->textCursor();
    c.setPosition(5);
    txt->setTextCursor(c);
    txt->insertPlainText(QStringLiteral("XYZUV"));
    EXPECT_EQ(txt->toPlainText(), head.left(5) + "XYZ" + head.mid(5));
    // A paste into a full box adds nothing.
    txt->moveCursor(QTextCursor::End);
    txt->insertPlainText(QStringLiteral("more\nlines"));
    // The three accepted characters had already filled the box, so the size is still the limit
    // after the refused paste.
    EXPECT_EQ(txt->toPlainText().size(), conMaxStrLen);
    // The limiter is a child object named TextLimit. Two of them after the second SetFormFont call
    // would mean that the helper does not notice its own earlier work.
    EXPECT_EQ(txt->findChildren<QObject*>(QStringLiteral("TextLimit")).size(), 1);
}

// The object names matter as much as the widget types, because the helper goes by the name's
// prefix. Focus moves along Qt's tab chain, which follows the order in which the widgets are
// created, so reordering them changes the expected targets.
TEST(EnterToTab, MovesOnFromTextAndComboBoxesOnly) {
    QWidget frm;
    auto* lay = new QVBoxLayout(&frm);
    auto* txtA = new QLineEdit(&frm);
    txtA->setObjectName(QStringLiteral("txtA"));
    auto* cboB = new QComboBox(&frm);
    cboB->setObjectName(QStringLiteral("cboB"));
    cboB->setEditable(true);
    auto* cmdC = new QPushButton(&frm);
    cmdC->setObjectName(QStringLiteral("cmdC"));
    auto* TxtD = new QLineEdit(&frm);
    TxtD->setObjectName(QStringLiteral("TxtD"));
    for (QWidget* w : {static_cast<QWidget*>(txtA), static_cast<QWidget*>(cboB), static_cast<QWidget*>(cmdC),
                       static_cast<QWidget*>(TxtD)})
        lay->addWidget(w);
    frm.show();
    QApplication::setActiveWindow(&frm);
    txtA->setFocus();
    EXPECT_FALSE(mdlFunLib::EnterToTab(&frm, Qt::Key_Space));
    EXPECT_EQ(frm.focusWidget(), txtA);
    EXPECT_TRUE(mdlFunLib::EnterToTab(&frm, Qt::Key_Return));
    EXPECT_EQ(frm.focusWidget(), cboB);
    EXPECT_TRUE(mdlFunLib::EnterToTab(&frm, Qt::Key_Enter));
    EXPECT_EQ(frm.focusWidget(), cmdC);
    // On the button Enter is not taken: the false result leaves the key to the caller and the
    // focus stays where it is.
    EXPECT_FALSE(mdlFunLib::EnterToTab(&frm, Qt::Key_Return));
    EXPECT_EQ(frm.focusWidget(), cmdC);
    // The prefix is compared with its letter case.
    TxtD->setFocus();
    EXPECT_FALSE(mdlFunLib::EnterToTab(&frm, 13));
}

// The text is 40 wide and 10 high, anchored at (100, 50). Horizontal code 1 puts its right edge on
// the anchor (100 - 40 = 60) and 2 its centre (100 - 20 = 80). Vertically the order differs: 1
// centres (50 - 5 = 45) and 2 puts the bottom there (50 - 10 = 40). An unknown code gives 0 for
// its own axis only.
TEST(TextAlignment, OriginForEveryCode) {
    const struct {
        int h, v;
        double left, top;
    } cases[] = {{0, 0, 100, 50}, {1, 0, 60, 50}, {2, 1, 80, 45},
                 {0, 2, 100, 40}, {5, 0, 0, 50},  {0, 7, 100, 0}};
    for (const auto& c : cases) {
        const QPointF at = mdlFunLib::AlignedTextOrigin(40, 10, 100, 50, c.h, c.v);
        EXPECT_DOUBLE_EQ(at.x(), c.left) << c.h << "/" << c.v;
        EXPECT_DOUBLE_EQ(at.y(), c.top) << c.h << "/" << c.v;
    }
}

TEST(TextAlignment, BlockOfLinesAlignedAsAWhole) {
    // Three lines of height 10 aligned to the bottom at 100: A at 70, B at 80, C at 90.
    EXPECT_DOUBLE_EQ(mdlFunLib::TextBlockTop(100, 10, 3, 2), 70);
    // Code 1 centres the block of 30 on the anchor: 100 - 15 = 85. Code 0 starts at the anchor
    // itself, and the unknown code 9 gives 0.
    EXPECT_DOUBLE_EQ(mdlFunLib::TextBlockTop(100, 10, 3, 1), 85);
    EXPECT_DOUBLE_EQ(mdlFunLib::TextBlockTop(100, 10, 3, 0), 100);
    EXPECT_DOUBLE_EQ(mdlFunLib::TextBlockTop(100, 10, 3, 9), 0);
}

// Draws one line on a white image and returns the coordinates of all pixels that changed. The
// image is 12 by 12, so coordinates must stay within 0 to 11 or the missing pixels would look like
// a drawing rule. Being a set, the result tells which pixels were drawn, not in what order.
std::set<std::pair<int, int>> Pixels(int x1, int y1, int x2, int y2) {
    QImage img(12, 12, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        // The inner scope ends the painter before the image is read.
        QPainter p(&img);
        // Width 0 is Qt's cosmetic pen, one pixel wide under any scaling.
        p.setPen(QPen(Qt::black, 0));
        mdlFunLib::DrawLine(p, x1, y1, x2, y2);
    }
    std::set<std::pair<int, int>> out;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != qRgb(255, 255, 255)) out.insert({x, y});
    return out;
}

// The pixel left out is the end point as passed, not the one on the right or at the bottom: 2 to 6
// colours 2 to 5, while 6 to 2 colours 6 to 3. A line of no length therefore draws nothing.
TEST(DrawLine, LeavesOutTheLastPixelInEveryDirection) {
    using P = std::set<std::pair<int, int>>;
    EXPECT_EQ(Pixels(2, 2, 6, 2), (P{{2, 2}, {3, 2}, {4, 2}, {5, 2}}));
    EXPECT_EQ(Pixels(6, 2, 2, 2), (P{{6, 2}, {5, 2}, {4, 2}, {3, 2}}));
    EXPECT_EQ(Pixels(3, 1, 3, 4), (P{{3, 1}, {3, 2}, {3, 3}}));
    EXPECT_EQ(Pixels(3, 4, 3, 1), (P{{3, 4}, {3, 3}, {3, 2}}));
    EXPECT_EQ(Pixels(2, 2, 5, 5), (P{{2, 2}, {3, 3}, {4, 4}}));
    EXPECT_EQ(Pixels(2, 2, 3, 2), (P{{2, 2}}));
    EXPECT_TRUE(Pixels(4, 4, 4, 4).empty());
}

}  // namespace

namespace {

// A dialog whose close refuses, or asks a question first and stays on No.
class StubbornDialog : public QDialog {
public:
    explicit StubbornDialog(bool bAsks) : m_bAsks(bAsks) { setModal(true); }
    // Without bAsks the condition stops at once and the dialog just stays open. Since QDialog
    // sends both Esc and a close through reject(), this one override blocks the ordinary ways out.
    void reject() override {
        if (m_bAsks &&
            mdlFunLib::MyMsgBox(QStringLiteral("Close anyway?"), msgbox::kYesNoQuestion) == msgbox::kYes)
            QDialog::reject();
    }
    int nCloses = 0;

protected:
    void closeEvent(QCloseEvent* event) override {
        // Counted before the base class runs, because that calls reject() and the attempt has to
        // show even when it is refused.
        ++nCloses;
        QDialog::closeEvent(event);
    }

private:
    bool m_bAsks;
};

// The system's end request closes every modal window, also one that refuses or asks inside its own
// close (nobody answers then): it is asked the usual way first, then shut past its reject, and what
// comes after the windows runs.
TEST(CloseModalWindows, AWindowThatRefusesOrAsksIsShutAndTheEndGoesOn) {
    const testsupport::TestEnv env;
    for (const bool bAsks : {false, true}) {
        SCOPED_TRACE(bAsks ? "asks" : "refuses");
        const testsupport::ScopedEndRequest ending;
        StubbornDialog dlg(bAsks);
        QObject context;
        bool bThen = false;
        // exec() below blocks, so the call is queued first and runs in the dialog's loop. The
        // callback sets bThen by reference, which is why bThen is declared outside.
        QTimer::singleShot(0, &context,
                           [&] { mdlFunLib::CloseModalWindows(&context, nullptr, [&] { bThen = true; }); });
        // Only a failure reaches this: the window would stand for good.
        QTimer::singleShot(20000, &dlg, [&] { dlg.QDialog::done(2); });
        EXPECT_EQ(dlg.exec(), QDialog::Rejected);
        EXPECT_GE(dlg.nCloses, 1) << "the window was not asked to close first";
        // The callback may come after exec() has returned, so the event loop gets up to two
        // seconds more.
        testsupport::WaitFor([&] { return bThen; }, 2000);
        EXPECT_TRUE(bThen);
    }
}

}  // namespace
