#pragma once
// Every key the viewer's settings classes own in one section, as a freshly created object loads it
// (after clamping), in table order. Header-only: it needs the framework library, which the
// executables that include it link.
#include <QString>
#include <utility>
#include <vector>

#include "Viewer/framework/AttrTable.h"
#include "Viewer/framework/clsAppAttr.h"
#include "Viewer/framework/clsCTGAttr.h"
#include "Viewer/framework/clsExamInfoAttr.h"
#include "Viewer/framework/clsGUIAttr.h"
#include "Viewer/framework/clsMOMAttr.h"
#include "Viewer/framework/clsRpt1Attr.h"

namespace testsupport {

using KeyTexts = std::vector<std::pair<QString, QString>>;

template <class C>
void AddLoadedKeys(const QString& sSection, KeyTexts& out) {
    const auto keys = C::Keys();
    auto owns = [&](const attr::Key<C>& k) {
        return sSection.compare(QLatin1String(k.section), Qt::CaseInsensitive) == 0;
    };
    bool any = false;
    for (const auto& k : keys) any = any || owns(k);
    if (!any) return;  // only the owners are created: creating a palette writes ScreenWidth
    const C obj;
    for (const auto& k : keys)
        if (owns(k)) out.emplace_back(QString::fromLatin1(k.key), attr::Text(obj, k));
}

[[nodiscard]] inline KeyTexts LoadedSettings(const QString& sSection) {
    KeyTexts out;
    AddLoadedKeys<clsAppAttr>(sSection, out);
    AddLoadedKeys<clsGUIAttr>(sSection, out);
    AddLoadedKeys<clsCTGAttr>(sSection, out);
    AddLoadedKeys<clsMOMAttr>(sSection, out);
    AddLoadedKeys<clsExamInfoAttr>(sSection, out);
    AddLoadedKeys<clsRpt1Attr>(sSection, out);
    return out;
}

[[nodiscard]] inline QString LoadedSetting(const QString& sSection, const QString& sKey) {
    for (const auto& [key, text] : LoadedSettings(sSection))
        if (key.compare(sKey, Qt::CaseInsensitive) == 0) return text;
    return QStringLiteral("<not owned>");
}

}  // namespace testsupport
