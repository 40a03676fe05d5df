#pragma once
// The text of an input box, whatever widget stands for it: a line edit, an editable combo box or
// a multi-line text box.
#include <QString>

class QWidget;

namespace mdlInput {

[[nodiscard]] QString BoxText(const QWidget* box);
// A box that holds no editable text (a list-only combo box) is left alone.
void SetBoxText(QWidget* box, const QString& sText);
// Selects the whole text (SelStart 0, SelLength its length).
void SelectAllText(QWidget* box);

}  // namespace mdlInput
