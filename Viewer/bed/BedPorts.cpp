#include "Viewer/bed/BedPorts.h"

namespace bed {
namespace {
SilencePort* g_silence = nullptr;
}  // namespace

void SetSilencePort(SilencePort* port) {
    g_silence = port;
}

SilencePort* GetSilencePort() {
    return g_silence;
}

}  // namespace bed
