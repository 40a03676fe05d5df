#include "common/platform/Ports.h"

namespace platform {

namespace {
MsgBoxPort* g_msgBox = nullptr;
AppPort* g_app = nullptr;
}  // namespace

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

}  // namespace platform
