// Checks of the settings classes and the value descriptors, over the settings folder of
// $CALVORA_CONFIG_DIR and the program folder's const.cfg.
#include <QJsonObject>
#include <cmath>
#include <memory>

#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsBioValue.h"
#include "Viewer/framework/clsMOMAttr.h"
#include "common/mdlDefine.h"
#include "tests/support/SettingsDump.h"
#include "tests/tools/probe.h"

PROBE_COMMAND("settings", 1, "SECTION") {
    const testsupport::KeyTexts keys = testsupport::LoadedSettings(args[0]);
    if (keys.empty()) throw probe::Error("no settings class owns the section " + args[0].toStdString());
    QJsonObject o;
    for (const auto& [key, text] : keys) o.insert(key, text);
    return o;
}

PROBE_COMMAND("bio", 2, "NAME RAW") {
    const double raw = probe::ParseNumber(args[1]);
    if (raw != std::trunc(raw) || std::fabs(raw) > 2147483647.0)
        throw probe::Error("RAW must be a whole number");
    // The descriptors in the units the settings store holds, as the start-up builds them.
    const auto list = std::make_unique<cltBioValue>();
    gBioValueList = list.get();
    const clsMOMAttr mom;
    gBioValueList = nullptr;
    const clsBioValue* v = list->Item(args[0]);
    if (!v) throw probe::Error("no value descriptor " + args[0].toStdString());
    const auto n = static_cast<int32_t>(raw);
    QJsonObject o;
    o.insert(QStringLiteral("ShowText"), v->ShowText(n, false, true));
    o.insert(QStringLiteral("FixValue"), v->FixValue(n));
    // Single precision shown with its own seven digits, not the binary noise of a double.
    o.insert(QStringLiteral("ShowValue"), probe::Number(QString::number(v->ShowValue(n), 'g', 7).toDouble()));
    o.insert(QStringLiteral("GetOriginalValue"), v->GetOriginalValue(static_cast<double>(v->ShowValue(n))));
    return o;
}
