/*
 * Holds the toolbar as one constant table and answers questions about it by key or by entry, with
 * no window involved. Visibility comes from an entry's rule and the start-up settings, while the
 * enabled state comes from the key and the active view's state, so the two are decided
 * independently. Nothing here remembers button state or press times; callers pass them in on each
 * call.
 */
#include "Viewer/mainwindow/ToolBar.h"

#include <QFile>

#include "common/funlib/Tick.h"
#include "common/mdlDefine.h"

// The pictures live in this static library's resources, which need their own start.
static void InitToolBarIcons() {
    // The macro declares an external function, so it has to be used outside any namespace; that is
    // why this helper stands before the toolbar namespace opens.
    Q_INIT_RESOURCE(ToolBarIcons);
}

namespace toolbar {

const std::array<ButtonDef, kButtonCount>& Buttons() {
    // Captions are functions, so a language text is looked up when the caption is asked for, not
    // when the table is built. The picture name is separate from the key: Login shows "Logout".
    static const std::array<ButtonDef, kButtonCount> kButtons = {{
        {"Start", [] { return LangStr(800); }, "Start", Shown::UnlessAutoStart},
        {"Download", [] { return LangStr(804); }, "Download", Shown::Always},
        {"OpenFile", [] { return LangStr(802); }, "OpenFile", Shown::Always},
        {"Arrange", [] { return LangStr(803); }, "MainScreen", Shown::Always},
        {"MainScreen", [] { return LangStr(60); }, "MainScreen", Shown::Never},
        {"ViewBed", [] { return LangStr(61); }, "ViewBed", Shown::Never},
        {"Chalkboard", [] { return LangStr(74); }, "Chalkboard", Shown::Never},
        {"Null0", nullptr, nullptr, Shown::Always},
        {"PatientInfo", [] { return LangStr(62); }, "PatientInfo", Shown::Always},
        {"MoveBed", [] { return LangStr(63); }, "MoveBed", Shown::Never},
        {"Diagnose", [] { return LangStr(64); }, "Diagnose", Shown::Always},
        {"Partogram", [] { return LangStr(75); }, "Partogram", Shown::Never},
        {"Print", [] { return LangStr(65); }, "Print", Shown::Always},
        {"Archive", [] { return LangStr(66); }, "Archive", Shown::Always},
        {"Null1", nullptr, nullptr, Shown::Always},
        {"Archives", [] { return LangStr(67); }, "Archives", Shown::Always},
        {"Setup", [] { return LangStr(68); }, "Setup", Shown::Always},
        {"Help", [] { return LangStr(69); }, "Help", Shown::Always},
        {"Null2", nullptr, nullptr, Shown::Always},
        {"Login", [] { return LangStr(71); }, "Logout", Shown::ClassifiedUser},
        {"Info", [] { return QStringLiteral("Info"); }, "Info", Shown::Debug},
        {"Close", [] { return LangStr(72); }, "Close", Shown::Always},
    }};
    return kButtons;
}

const ButtonDef* Find(const QString& sKey) {
    for (const ButtonDef& b : Buttons())
        if (sKey == QLatin1String(b.sKey)) return &b;
    return nullptr;
}

bool IsShown(const ButtonDef& def, const ShowSettings& s) {
    switch (def.shown) {
        case Shown::Always:
            return true;
        case Shown::Never:
            return false;
        case Shown::UnlessAutoStart:
            // The complement is zero only for -1, so 0 and 1 both show the button.
            return ~s.nAutoStart != 0;
        case Shown::ClassifiedUser:
            return s.nClassifiedUser != 0;
        case Shown::Debug:
            return s.nDEBUG != 0;
    }
    return false;
}

std::optional<bool> Enabled(const QString& sKey, const ViewState& v) {
    const auto is = [&sKey](std::initializer_list<const char*> keys) {
        for (const char* k : keys)
            if (sKey == QLatin1String(k)) return true;
        return false;
    };
    if (is({"OpenFile", "Archives", "Setup", "Help", "Close"})) return v.bOver1;
    // Keys such as Start, Login or a separator leave here with no value, which the caller must
    // tell apart from false, meaning disable.
    if (!is({"Arrange", "MainScreen", "ViewBed", "Chalkboard", "PatientInfo", "Diagnose", "Partogram",
             "Print", "MoveBed", "Archive"}))
        return std::nullopt;
    if (!v.bActiveView || !v.bOver1) return false;
    if (is({"Arrange", "MainScreen", "ViewBed", "Chalkboard"})) return true;
    if (is({"PatientInfo", "Diagnose", "Partogram", "Print"})) return v.bWritable;
    if (is({"MoveBed"})) return v.bWritable && v.bLive;
    // A key added to the list above without its own rule would land here and follow Archive's.
    return v.bArchiveEn && v.bWritable;  // "Archive"
}

bool Debounced(int32_t nLast, int32_t nNow, int32_t nDelay) {
    // Zero in nLast means no earlier press. With nLast 1000 and a delay of 500, a press at 1300 is
    // ignored and one at 1500 is accepted.
    return nLast != 0 && mdlFunLib::TickDiff(nNow, nLast) < nDelay;
}

QIcon Picture(const QString& sKey) {
    // Runs the registration once, before the first lookup; without it the paths below would not be
    // found.
    static const bool bInit = (InitToolBarIcons(), true);
    (void)bInit;
    const QString sPath = QStringLiteral(":/toolbar/") + sKey + QStringLiteral(".xpm");
    // An icon built from a missing path is still not null, so existence is tested first.
    return QFile::exists(sPath) ? QIcon(sPath) : QIcon();
}

}  // namespace toolbar
