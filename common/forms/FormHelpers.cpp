/*
 * Gives forms their shared behaviour: fonts and input limits, value lookup in lists, Enter acting
 * as Tab, a help hook and the closing of modal windows. The lookups share one comparison that
 * bridges numbers and texts. SetFormFont walks the widgets a form has at that moment, so it
 * belongs after the form is built. CloseModalWindows works in timed rounds and reports through a
 * callback, so its caller must not expect the windows to be gone on return.
 */
#include "common/forms/FormHelpers.h"

#include <algorithm>
#include <climits>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFont>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QTreeWidget>
#include <QWidget>

#include "common/funlib/Settings.h"
#include "common/mdlDefine.h"
#include "common/vb/Convert.h"

namespace mdlFunLib {

namespace {

// A static inside the function is built on first use, so the handler can be set whatever the order
// in which other globals are built.
std::function<void()>& HelpHandler() {
    static std::function<void()> handler;
    return handler;
}

bool IsNumber(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Bool:
            return true;
        default:
            return false;
    }
}

// Variant comparison: numbers by value, a number against a text by the text's number (a text that
// is no number is unequal), texts exactly.
bool SameValue(const QVariant& a, const QVariant& b) {
    const bool na = IsNumber(a);
    const bool nb = IsNumber(b);
    // Bool counts as a number here, so true equals 1.
    if (na && nb) return a.toDouble() == b.toDouble();
    if (na != nb) {
        bool ok = false;
        // The number 7 equals the text " 07 ", while the texts "7" and "07" differ. An item
        // without data gives an empty text, which is no number and so does not match 0.
        const double t = (na ? b : a).toString().trimmed().toDouble(&ok);
        return ok && t == (na ? a : b).toDouble();
    }
    return a.toString() == b.toString();
}

// The edit field of a combo or spin box is part of that box, not a text box of its own.
bool IsInnerEdit(const QWidget* w) {
    const QWidget* p = w->parentWidget();
    return p && (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p));
}

// The input limit of a multi-line text box, which has none of its own: what is typed or pasted
// beyond the limit is cut from the end of the insertion, so the text already there stays.
class TextLimit final : public QObject {
public:
    TextLimit(QPlainTextEdit* box, int nMax) : QObject(box), m_box(box), m_nMax(nMax) {
        // SetFormFont finds an existing limit by this name; the two must stay the same.
        setObjectName(QStringLiteral("TextLimit"));
        // The document reports the position of a change before textChanged fires, so Cut already
        // knows where the insertion ended.
        connect(box->document(), &QTextDocument::contentsChange, this,
                [this](int pos, int, int added) { m_nInsertEnd = pos + added; });
        connect(box, &QPlainTextEdit::textChanged, this, &TextLimit::Cut);
        Cut();
    }
    void SetMax(int nMax) {
        m_nMax = nMax;
        Cut();
    }

private:
    void Cut() {
        QTextDocument* doc = m_box->document();
        const int len = doc->characterCount() - 1;  // without the closing paragraph mark
        // Removing text fires textChanged again; the flag stops that nested call.
        if (m_bCutting || len <= m_nMax) return;
        const int excess = len - m_nMax;
        // With a limit of 10, five characters pasted at position 3 of an 8-character text give len
        // 13, excess 3 and end 8, so positions 5 to 7 go: the tail of the paste. The lower bound
        // keeps the start at 0 or above, and the initial INT_MAX cuts from the end of the text.
        const int end = std::clamp(m_nInsertEnd, excess, len);
        QTextCursor c(doc);
        c.setPosition(end - excess);
        c.setPosition(end, QTextCursor::KeepAnchor);
        m_bCutting = true;
        c.removeSelectedText();
        m_bCutting = false;
    }

    QPlainTextEdit* m_box;
    int m_nMax;
    int m_nInsertEnd = INT_MAX;
    bool m_bCutting = false;
};

}  // namespace

int ScreenWidthTwips() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int screenTw = screen ? PixelsToTwips(screen->geometry().width()) : 0;
    const double w = vb::Val(MyGetSetting(QStringLiteral("Calvora"), QStringLiteral("GUIAttr"),
                                          QStringLiteral("ScreenWidth"), screenTw));
    // A stored width of 0 or below falls back to the primary screen, which itself gives 0 when
    // there is none.
    return w > 0 ? vb::CLng(w) : screenTw;
}

int ScreenHeightTwips() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? PixelsToTwips(screen->geometry().height()) : 0;
}

void SetReadOnlyBox(QLineEdit* box) {
    if (!box) return;
    box->setReadOnly(true);
    QPalette pal = box->palette();
    const QColor face(0xd4, 0xd0, 0xc8);
    pal.setColor(QPalette::Base, face);
    box->setPalette(pal);
}

void SetFormFont(QWidget* frm, int nCharset) {
    static_cast<void>(nCharset);
    if (!frm) return;
    auto apply = [](QWidget* w) {
        // Starting from the widget's own font keeps its other traits, such as bold; only family
        // and size are replaced.
        QFont f = w->font();
        if (!conFontName.isEmpty()) f.setFamily(conFontName);
        if (conFontSize > 0) f.setPointSize(conFontSize);
        w->setFont(f);
    };
    apply(frm);
    const auto children = frm->findChildren<QWidget*>();
    for (QWidget* w : children) apply(w);
    if (conMaxStrLen <= 0) return;
    const auto edits = frm->findChildren<QLineEdit*>();
    for (QLineEdit* e : edits)
        if (!IsInnerEdit(e)) e->setMaxLength(conMaxStrLen);
    const auto boxes = frm->findChildren<QPlainTextEdit*>();
    for (QPlainTextEdit* p : boxes) {
        // A second call for the same form changes the limit already there instead of stacking
        // another. The cast relies on the name alone, so no other direct child of the box may be
        // called "TextLimit".
        if (auto* limit = p->findChild<QObject*>(QStringLiteral("TextLimit"), Qt::FindDirectChildrenOnly))
            static_cast<TextLimit*>(limit)->SetMax(conMaxStrLen);
        else
            new TextLimit(p, conMaxStrLen);
    }
}

int FindComboItem(const QVariant& vValue, const QComboBox* cbo, bool bByItemData) {
    if (!cbo) return -1;
    for (int i = 0; i < cbo->count(); ++i) {
        const QVariant v = bByItemData ? cbo->itemData(i) : QVariant(cbo->itemText(i));
        if (SameValue(vValue, v)) return i;
    }
    return -1;
}

int FindComboItem(const QVariant& vValue, const QListWidget* lst, bool bByItemData) {
    if (!lst) return -1;
    for (int i = 0; i < lst->count(); ++i) {
        const QListWidgetItem* item = lst->item(i);
        const QVariant v = bByItemData ? item->data(Qt::UserRole) : QVariant(item->text());
        if (SameValue(vValue, v)) return i;
    }
    return -1;
}

int FindListItem(const QVariant& vValue, const QTreeWidget* lsv) {
    if (!lsv) return -1;
    // Rows count from 1 here, unlike the 0-based results of FindComboItem; no match is -1 in both.
    for (int i = 0; i < lsv->topLevelItemCount(); ++i)
        if (SameValue(vValue, QVariant(lsv->topLevelItem(i)->text(0)))) return i + 1;
    return -1;
}

bool EnterToTab(QWidget* frm, int nKey) {
    if (!frm || (nKey != Qt::Key_Return && nKey != Qt::Key_Enter && nKey != 13)) return false;
    QWidget* focus = QApplication::focusWidget();
    // When the focus lies outside the form, the widget the form itself remembers as focused is
    // used.
    if (!focus || !frm->isAncestorOf(focus)) focus = frm->focusWidget();
    if (!focus) return false;
    // The edit field inside a combo box answers for the combo box.
    const QWidget* named = IsInnerEdit(focus) ? focus->parentWidget() : focus;
    const QString name = named->objectName();
    // The name prefix decides: on a button or other widget Enter keeps its own meaning, and false
    // tells the caller that the key was not used.
    if (!name.startsWith(QLatin1String("cbo")) && !name.startsWith(QLatin1String("txt"))) return false;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Tab, Qt::NoModifier);
    // The events go to the widget that really has the focus, not to the box that lent its name.
    // sendEvent delivers before it returns, so events on the stack are enough.
    QCoreApplication::sendEvent(focus, &press);
    QCoreApplication::sendEvent(focus, &release);
    return true;
}

void SetHelpHandler(std::function<void()> handler) {
    HelpHandler() = std::move(handler);
}

void ShowFormHelp() {
    if (HelpHandler()) HelpHandler()();
}

namespace {

// One round closes the topmost modal window and comes back by timer, which lets that window's
// event loop unwind before the next is looked at. The rounds end when no modal window is left or
// keep is on top; then must hold a callable, as it is called untested.
void CloseModalRound(QObject* context, const QWidget* keep, std::function<void()> then,
                     QPointer<QWidget> last, int nRounds) {
    constexpr int kAgainMs = 200;
    constexpr int kForceAfter = 5;
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || modal == keep) {
        then();
        return;
    }
    // Counts how often the same window is met again: it is asked to close at counts 0 to 4, 200 ms
    // apart, and forced at 5, about one second after the first try. The QPointer turns null when
    // its window is deleted, so a new window at the same address starts from 0.
    nRounds = modal == last.data() ? nRounds + 1 : 0;
    if (nRounds < kForceAfter) {
        modal->close();
    } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
        // Past the dialog's own reject, which may ask or refuse.
        dialog->QDialog::done(QDialog::Rejected);
    } else {
        modal->hide();
    }
    // The timer is tied to context: if that object is destroyed first, the rounds stop and then is
    // not called.
    QTimer::singleShot(
        kAgainMs, context,
        [context, keep, then = std::move(then), last = QPointer<QWidget>(modal), nRounds]() mutable {
            CloseModalRound(context, keep, std::move(then), last, nRounds);
        });
}

}  // namespace

// The first round runs at once, so with nothing to close then is called before this returns.
void CloseModalWindows(QObject* context, const QWidget* keep, std::function<void()> then) {
    CloseModalRound(context, keep, std::move(then), nullptr, 0);
}

}  // namespace mdlFunLib
