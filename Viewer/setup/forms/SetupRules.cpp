/*
 * Answers the setup dialogs' questions from plain values and settings, without touching a widget:
 * the tabs in order, the class a page needs, the hidden keys, and checks on typed text. The
 * functions keep no state and can be called in any order.
 */
#include "Viewer/setup/forms/SetupRules.h"

#include "Viewer/database/PasswordHash.h"
#include "common/mdlDefine.h"
#include "common/platform/Paths.h"

namespace setupdlg {

std::vector<QString> TabKeys(bool bLoginOn) {
    std::vector<QString> keys{QString::fromLatin1(kMonitor), QString::fromLatin1(kGeneral)};
    if (bLoginOn) keys.push_back(QString::fromLatin1(kUser));
    keys.push_back(QString::fromLatin1(kSystem));
    return keys;
}

std::vector<QString> FullTabKeys() {
    std::vector<QString> keys;
    for (const char* k : {kMonitor, kGeneral, kMatInfo, kUser, kSystem, kService})
        keys.push_back(QString::fromLatin1(k));
    return keys;
}

bool FullPageShown(const QString& sTag, int32_t nClass) {
    if (sTag == QLatin1String(kSystem) || sTag == QLatin1String(kService)) return nClass >= 3;
    return true;
}

ServiceCode ServiceCodeOf(const QString& sEntry) {
    // Both compared every time, so the answer's time does not tell which code was near.
    const bool bService = !conSetupPassword.isEmpty() && db::SameText(sEntry, conSetupPassword);
    // The isEmpty test keeps a code that is not set from matching an empty entry.
    const bool bSpecial = !conSpecialPassword.isEmpty() && db::SameText(sEntry, conSpecialPassword);
    // Tested first, so the service level wins if both codes match.
    if (bService) return ServiceCode::kServiceLevel;
    if (bSpecial) return ServiceCode::kSpecial;
    return ServiceCode::kNone;
}

QString DeviceNoText(int32_t nDeviceNo) {
    // Padded with blanks: 7 gives two blanks and "7". From 1000 on the text is longer and "1000"
    // sorts before "200".
    return QStringLiteral("%1").arg(nDeviceNo, 3);
}

int32_t ProposedDeviceNo(const QStringList& rowTexts) {
    if (rowTexts.isEmpty()) return 1;
    // Takes the last row, not the highest number: after "  3" and "  7" it proposes 8. Text that
    // is no number counts as 0 and gives 1.
    return rowTexts.back().trimmed().toInt() + 1;
}

bool SourceAccepted(const QString& sSource) {
    return !sSource.contains(u';') && !sSource.contains(u'=');
}

int32_t PageClass(const QString& sTag) {
    return sTag == QLatin1String(kSystem) ? 3 : 2;
}

HiddenKey HiddenKeyOf(int nKey, Qt::KeyboardModifiers modifiers) {
    // Drops other flags, such as the keypad's, before the exact comparison; an added Alt or Meta
    // still refuses the key.
    const Qt::KeyboardModifiers held =
        modifiers & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
    if (held != (Qt::ControlModifier | Qt::ShiftModifier)) return HiddenKey::kNone;
    if (nKey == Qt::Key_F11) return HiddenKey::kServiceLevel;
    if (nKey == Qt::Key_F12) return HiddenKey::kMonitorLink;
    return HiddenKey::kNone;
}

bool FolderChanged(const QString& sText, const QString& sDBPath) {
    const QString s = sText.trimmed();
    return s != sDBPath && s != platform::MapWindowsPath(sDBPath);
}

}  // namespace setupdlg
