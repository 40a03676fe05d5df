/*
 * Runs the check of an input box when the focus leaves it, by two paths that share one list of
 * entries. An application-wide event filter sees Tab and mouse presses before the focus moves and
 * can swallow them; the focusChanged signal reports the moves that have already happened. m_passed
 * tells the second path what the first has just accepted, and m_busy shuts both while a check
 * runs, since its message and its setFocus move the focus too.
 */
#include "Viewer/framework/forms/ValidateOnLeave.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QWidget>

#include "Viewer/framework/forms/BoxText.h"
#include "Viewer/framework/forms/clsVarCtrl.h"
#include "common/forms/FormHelpers.h"
#include "common/funlib/Text.h"

bool CheckBoxText(QWidget* box, clsVarCtrl& var, bool bTrim, const BoxTextCheck& extra) {
    if (!box) return false;
    QString s = mdlInput::BoxText(box);
    if (bTrim) s = mdlFunLib::TrimEx(s);
    bool ok = var.CheckVar(s, true);
    // The extra check stands left of && so that a refusal by the field does not skip it; it gets
    // the text as CheckVar left it, already reformatted.
    if (extra) ok = extra(s) && ok;
    // Written back before the selection is made, so that the selection covers the new text.
    mdlInput::SetBoxText(box, s);
    if (!ok) {
        mdlInput::SelectAllText(box);
        box->setFocus();
    }
    return ok;
}

ValidateOnLeave::ValidateOnLeave(QWidget* form) : QObject(form), m_form(form) {
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, &ValidateOnLeave::FocusChanged);
}

ValidateOnLeave::~ValidateOnLeave() {
    // qApp is null when the application object went first.
    if (qApp) qApp->removeEventFilter(this);
}

void ValidateOnLeave::Watch(QWidget* box, std::function<bool()> check) {
    if (box) m_entries.push_back({box, std::move(check)});
}

void ValidateOnLeave::Watch(QWidget* box, clsVarCtrl* var, BoxTextCheck extra, bool bTrim) {
    if (!box || !var) return;
    // var is held as a plain pointer, so the field must outlive this object; Run tests the entry's
    // box before it calls the check.
    Watch(box, [box, var, extra = std::move(extra), bTrim] { return CheckBoxText(box, *var, bTrim, extra); });
}

void ValidateOnLeave::Exclude(QWidget* control) {
    if (control) m_excluded.emplace_back(control);
}

// Climbs from w to its parents, so the line edit inside an editable combo box finds the entry of
// the combo box. The result points into m_entries and is good only until the next Watch.
const ValidateOnLeave::Entry* ValidateOnLeave::EntryOf(const QWidget* w) const {
    for (; w; w = w->parentWidget())
        for (const Entry& e : m_entries)
            if (e.box == w) return &e;
    return nullptr;
}

bool ValidateOnLeave::IsExcluded(const QWidget* w) const {
    for (; w; w = w->parentWidget())
        for (const auto& x : m_excluded)
            if (x == w) return true;
    return false;
}

// A message box or another dialog is a window of its own, so its widgets are not in the form.
bool ValidateOnLeave::InForm(const QWidget* w) const {
    return w && m_form && w->window() == m_form->window();
}

bool ValidateOnLeave::Run(const Entry& e) {
    if (!e.box || !e.check) return true;
    m_busy = true;
    const bool ok = e.check();
    m_busy = false;
    // The box is tested again because a check may show a message, and the box can be destroyed
    // while that is open.
    if (!ok && e.box) {
        mdlInput::SelectAllText(e.box);
        e.box->setFocus();
    }
    return ok;
}

bool ValidateOnLeave::CheckBox(QWidget* box) {
    const Entry* e = EntryOf(box);
    return !e || Run(*e);
}

bool ValidateOnLeave::CheckAll() {
    // isHidden is true only for a box hidden itself; one on a hidden page is still checked.
    for (const Entry& e : m_entries)
        if (e.box && e.box->isEnabled() && !e.box->isHidden() && !Run(e)) return false;
    return true;
}

bool ValidateOnLeave::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (m_busy ||
        (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick && type != QEvent::KeyPress))
        return false;
    auto* target = qobject_cast<QWidget*>(watched);
    // An event that travels up from a child to its parents may be checked more than once; a check
    // that passed passes again without a message.
    if (!InForm(target)) return false;
    // The box to check is the one that has the focus now, not the one the event goes to.
    const Entry* e = EntryOf(QApplication::focusWidget());
    if (!e || !InForm(e->box)) return false;

    if (type == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Shift+Tab arrives as Key_Backtab, so Shift is not among the modifiers ruled out.
        if ((key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab) ||
            (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return false;
        if (EntryOf(target) != e) return false;
    } else {
        // A click inside the box, on Cancel, or on something that does not take the focus leaves
        // the box where it is.
        if (EntryOf(target) == e || IsExcluded(target)) return false;
        bool takesFocus = false;
        // Looks for the widget that would take the focus from this click: the target or the
        // nearest enabled parent that accepts click focus, up to the window itself.
        for (const QWidget* w = target; w && !takesFocus; w = w->isWindow() ? nullptr : w->parentWidget())
            takesFocus = w->isEnabled() && (w->focusPolicy() & Qt::ClickFocus);
        if (!takesFocus) return false;
    }
    if (!Run(*e)) return true;
    m_passed = e->box;
    return false;
}

void ValidateOnLeave::FocusChanged(QWidget* old, QWidget* now) {
    if (m_busy) return;
    const Entry* from = EntryOf(old);
    const Entry* to = EntryOf(now);
    // Taken and cleared at once, so a pass counts for one focus move only.
    QPointer<QWidget> passed = m_passed;
    m_passed = nullptr;
    if (!from || from == to || !InForm(old)) return;
    // Leaving the window, or for an excluded control, checks nothing; nor does a move checked
    // before it happened.
    if (!InForm(now) || IsExcluded(now) || passed == from->box) return;
    Run(*from);
}

bool InputBoxEvent(QWidget* form, QEvent* event, QLabel* lblTips, const QString& sTips) {
    switch (event->type()) {
        case QEvent::FocusIn:
            lblTips->setText(sTips);
            // False lets the box handle its own focus event as well.
            return false;
        case QEvent::FocusOut:
            lblTips->clear();
            return false;
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_F1) {
                mdlFunLib::ShowFormHelp();
                return true;
            }
            return mdlFunLib::EnterToTab(form, key);
        }
        default:
            return false;
    }
}
