#include "Viewer/setup/forms/SetupRules.h"

namespace setupdlg {

std::vector<QString> TabKeys(bool bLoginOn) {
    std::vector<QString> keys{QString::fromLatin1(kMonitor), QString::fromLatin1(kGeneral)};
    if (bLoginOn) keys.push_back(QString::fromLatin1(kUser));
    keys.push_back(QString::fromLatin1(kSystem));
    return keys;
}

int32_t PageClass(const QString& sTag) {
    return sTag == QLatin1String(kSystem) ? 3 : 2;
}

HiddenKey HiddenKeyOf(int nKey, Qt::KeyboardModifiers modifiers) {
    const Qt::KeyboardModifiers held =
        modifiers & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
    if (held != (Qt::ControlModifier | Qt::ShiftModifier)) return HiddenKey::kNone;
    if (nKey == Qt::Key_F11) return HiddenKey::kServiceLevel;
    if (nKey == Qt::Key_F12) return HiddenKey::kMonitorLink;
    return HiddenKey::kNone;
}

bool FolderChanged(const QString& sText, const QString& sDBPath) {
    return sText.trimmed() != sDBPath;
}

}  // namespace setupdlg
