#pragma once
// F1 sent to every control of a dialog that can hold the focus: the controls the help did not open
// from (by object name, or class when unnamed).
#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QStringList>
#include <QWidget>

#include "common/forms/FormHelpers.h"

namespace analysistest {

struct HelpKeyResult {
    QStringList missed;
    int nControls = 0, nButtons = 0;
};

inline HelpKeyResult PressF1Everywhere(QWidget& dlg) {
    HelpKeyResult r;
    int helps = 0;
    mdlFunLib::SetHelpHandler([&] { ++helps; });
    for (QWidget* w : dlg.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&dlg) || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus)) continue;
        ++r.nControls;
        if (qobject_cast<QAbstractButton*>(w)) ++r.nButtons;
        w->setFocus();
        const int before = helps;
        QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
        QApplication::sendEvent(w, &f1);
        if (helps != before + 1)
            r.missed << (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                                   : w->objectName());
    }
    mdlFunLib::SetHelpHandler({});
    return r;
}

}  // namespace analysistest
