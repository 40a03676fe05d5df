#include "Viewer/framework/Screen.h"

#include <QGuiApplication>
#include <QScreen>

namespace screen {

namespace {
int32_t g_nFixedPixels = 0;
}  // namespace

int32_t WidthPixels() {
    if (g_nFixedPixels > 0) return g_nFixedPixels;
    // Only a GUI application has screens; the probe and the console tools run without one.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
        if (const QScreen* s = QGuiApplication::primaryScreen()) return s->geometry().width();
    }
    return 1024;
}

void SetWidthPixels(int32_t nPixels) {
    g_nFixedPixels = nPixels > 0 ? nPixels : 0;
}

}  // namespace screen
