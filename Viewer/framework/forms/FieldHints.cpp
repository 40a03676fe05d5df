#include "Viewer/framework/forms/FieldHints.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include "common/forms/FormHelpers.h"

FieldHints::FieldHints(QWidget* form, QLabel* lblTips) : QObject(form), m_form(form), m_lblTips(lblTips) {}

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
    const Entry* entry = nullptr;
    for (const Entry& e : m_entries)
        if (e.box && (watched == e.box || watched->parent() == e.box)) {
            entry = &e;
            break;
        }
    if (!entry || !m_form) return QObject::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::FocusIn:
            if (m_lblTips && entry->tip) m_lblTips->setText(entry->tip());
            break;
        case QEvent::FocusOut:
            if (m_lblTips && entry->tip) m_lblTips->clear();
            break;
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_F1) {
                mdlFunLib::ShowFormHelp();
                return true;
            }
            if (mdlFunLib::EnterToTab(m_form, key)) return true;
            break;
        }
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}
