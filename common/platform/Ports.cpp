/*
 * Keeps the two registered ports as plain pointers, so whoever registers one must keep it alive
 * until it is replaced or cleared with null.
 */
#include "common/platform/Ports.h"

#include <cstdio>

namespace platform {

namespace {
MsgBoxPort* g_msgBox = nullptr;
AppPort* g_app = nullptr;
}  // namespace

void MsgBoxPort::StandardBox(const QString& sPrompt, const QString& sTitle) {
    std::fprintf(stderr, "%s: %s\n", qPrintable(sTitle), qPrintable(sPrompt));
}

void SetMsgBoxPort(MsgBoxPort* port) {
    g_msgBox = port;
}
MsgBoxPort* GetMsgBoxPort() {
    return g_msgBox;
}
void SetAppPort(AppPort* port) {
    g_app = port;
}
AppPort* GetAppPort() {
    return g_app;
}
bool Debugging() {
    // The null test comes first, so without an application object debugging counts as off.
    return g_app != nullptr && g_app->DebugLevel() != 0;
}

}  // namespace platform
