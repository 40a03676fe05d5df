// The window, view, tag, age and name helpers of mdlApp.
#include "Viewer/framework/ViewRegistry.h"
#include "Viewer/framework/mdlApp.h"
#include "common/funlib/ErrorLog.h"
#include "common/mdlDefine.h"

namespace mdlApp {

Qt::WindowFlags SysMenuFlags(Qt::WindowFlags flags, bool bShow) {
    // The minimise and maximise buttons belong to the system menu: the window system shows the menu
    // whenever one of them is asked for, so they go and come back with it.
    constexpr Qt::WindowFlags kMenu =
        Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint;
    if (bShow) return flags | kMenu;
    // Without the customise hint the window system would add the default buttons back.
    return (flags | Qt::CustomizeWindowHint | Qt::WindowTitleHint) & ~kMenu;
}

int32_t CountViews(int32_t nTypeMask) {
    int32_t n = 0;
    for (const BedViewPort* v : RegisteredViews())
        if (v->IsViewVisible() && (v->ViewDataType() & nTypeMask) != 0) ++n;
    return n;
}

QString DataSourceTag(int32_t nDataType) {
    if (nDataType == kDataLive) return QStringLiteral("Dev");
    if (nDataType == kDataArchive) return QStringLiteral("Rec");
    return QStringLiteral("Fil");
}

int32_t GetAge(vb::Date tNow, vb::Date tBirthday) {
    int32_t years = vb::Year(tNow) - vb::Year(tBirthday);
    const int nowMonth = vb::Month(tNow), birthMonth = vb::Month(tBirthday);
    if (nowMonth < birthMonth || (nowMonth == birthMonth && vb::Day(tNow) < vb::Day(tBirthday))) --years;
    return years;
}

bool CheckDisabledChar(const QString& sText) {
    if (sText.isEmpty()) return true;
    for (const QChar c : conDisabledChar) {
        if (sText.contains(c)) {
            mdlFunLib::MyMsgBox(LangStr(285) + QStringLiteral("\r\n") + conDisabledChar, msgbox::kCritical,
                                QString());
            return false;
        }
    }
    return true;
}

}  // namespace mdlApp
