#include "Viewer/framework/forms/FieldHints.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include "Viewer/framework/forms/ValidateOnLeave.h"
#include "common/forms/FormHelpers.h"

FieldHints::FieldHints(QWidget* form, QLabel* lblTips) : QObject(form), m_form(form), m_lblTips(lblTips) {
    // F1 on a button, an option or a list reaches the form unanswered: the help opens from there too.
    if (form) form->installEventFilter(this);
}

void FieldHints::Add(QWidget* box, std::function<QString()> tip) {
    if (!box) return;
    box->installEventFilter(this);
    m_entries.push_back({box, std::move(tip)});
    Rewatch(box);
}

void FieldHints::Rewatch(QWidget* box) {
    // The line edit inside an editable combo box is what holds the focus and gets the keys.
    if (auto* cbo = qobject_cast<QComboBox*>(box); cbo && cbo->lineEdit()) {
        cbo->lineEdit()->removeEventFilter(this);
        cbo->lineEdit()->installEventFilter(this);
    }
}

bool FieldHints::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_form) {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
            mdlFunLib::ShowFormHelp();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
    const Entry* entry = nullptr;
    for (const Entry& e : m_entries)
        if (e.box && (watched == e.box || watched->parent() == e.box)) {
            entry = &e;
            break;
        }
    if (!entry || !m_form || !m_lblTips) return QObject::eventFilter(watched, event);
    // A box without a hint only takes the keys. The hint is asked for only when it shows: a form
    // going away moves the focus after its fields are gone.
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && !entry->tip) return QObject::eventFilter(watched, event);
    const QString sTips = type == QEvent::FocusIn ? entry->tip() : QString();
    if (InputBoxEvent(m_form, event, m_lblTips, sTips)) return true;
    return QObject::eventFilter(watched, event);
}
