/*
 * Reads, writes and selects the text of an input box by trying the supported widget types in turn;
 * another widget or a null pointer reads as empty and is otherwise ignored.
 */
#include "Viewer/framework/forms/BoxText.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace mdlInput {

QString BoxText(const QWidget* box) {
    if (const auto* e = qobject_cast<const QLineEdit*>(box)) return e->text();
    if (const auto* c = qobject_cast<const QComboBox*>(box)) return c->currentText();
    if (const auto* p = qobject_cast<const QPlainTextEdit*>(box)) return p->toPlainText();
    return QString();
}

void SetBoxText(QWidget* box, const QString& sText) {
    if (auto* e = qobject_cast<QLineEdit*>(box)) {
        // Setting an equal text would still move the cursor to the end and clear the undo history.
        if (e->text() != sText) e->setText(sText);
    } else if (auto* c = qobject_cast<QComboBox*>(box)) {
        if (c->isEditable() && c->currentText() != sText) c->setEditText(sText);
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(box)) {
        if (p->toPlainText() != sText) p->setPlainText(sText);
    }
}

void SelectAllText(QWidget* box) {
    if (auto* e = qobject_cast<QLineEdit*>(box)) {
        e->selectAll();
    } else if (auto* c = qobject_cast<QComboBox*>(box)) {
        // A list-only combo box has no line edit, so lineEdit() is null.
        if (c->lineEdit()) c->lineEdit()->selectAll();
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(box)) {
        p->selectAll();
    }
}

}  // namespace mdlInput
