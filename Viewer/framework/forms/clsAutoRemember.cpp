/*
 * Keeps the recent entries of a combo box in the settings store, with the combo box itself as the
 * working list. Only the list's name is held here, so Init comes first: without a name, loading
 * and saving do nothing. AutoRemember reorders the combo box, then SaveList writes it out whole.
 */
#include "Viewer/framework/forms/clsAutoRemember.h"

#include <QComboBox>
#include <QRegularExpression>

#include "common/forms/FormHelpers.h"
#include "common/funlib/Settings.h"
#include "common/mdlDefine.h"

namespace {

// The lists belong to the viewer whichever program writes them, so they are read and written
// under the one application name.
const QString kApp = QStringLiteral("Calvora");

}  // namespace

void clsAutoRemember::LoadList(QComboBox* cbo) const {
    if (!cbo || m_sListName.isEmpty()) return;
    for (int i = 0; i < conAutoRememberCount; ++i) {
        const QString s =
            mdlFunLib::MyGetSetting(kApp, m_sListName, m_sListName + QString::number(i), QString());
        if (!s.isEmpty()) cbo->addItem(s);
    }
}

void clsAutoRemember::SaveList(const QComboBox* cbo) const {
    if (!cbo || m_sListName.isEmpty()) return;
    const int count = cbo->count();
    for (int i = 0; i < count; ++i)
        mdlFunLib::MySaveSetting(kApp, m_sListName, m_sListName + QString::number(i), cbo->itemText(i));
    // Keys left from a longer list would come back at the next load.
    const QRegularExpression key(QStringLiteral("^%1(\\d+)$").arg(QRegularExpression::escape(m_sListName)),
                                 QRegularExpression::CaseInsensitiveOption);
    const QStringList keys = mdlFunLib::MySettingKeys(kApp, m_sListName);
    for (const QString& k : keys) {
        const auto m = key.match(k);
        bool ok = false;
        const int n = m.hasMatch() ? m.captured(1).toInt(&ok) : -1;
        // With 3 entries, the keys numbered 3 and up go; so does a number too long for an int,
        // where toInt fails. Keys of another form stay.
        if (m.hasMatch() && (!ok || n >= count)) mdlFunLib::MyDeleteSetting(kApp, m_sListName, k);
    }
}

void clsAutoRemember::AutoRemember(QComboBox* cbo, const QString& sNew) const {
    if (!cbo) return;
    const QString s = sNew.isEmpty() ? cbo->currentText() : sNew;
    if (!s.isEmpty()) {
        // Looked up before the insertion, which moves an old copy down by one: found at 2, it is
        // removed at 3.
        const int p = mdlFunLib::FindComboItem(s, cbo, false);
        cbo->insertItem(0, s);
        if (p == -1) {
            if (cbo->count() > conAutoRememberCount) cbo->removeItem(cbo->count() - 1);
        } else {
            cbo->removeItem(p + 1);
            cbo->setCurrentIndex(0);
        }
    }
    SaveList(cbo);
}
