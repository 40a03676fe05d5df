/*
 * Keeps one pointer per port for the whole program: a setter replaces it, and its getter returns
 * null until one is registered.
 */
#include "Viewer/bed/BedPorts.h"

namespace bed {
namespace {
// Not owned: a port must outlive its registration, so set null or another port before destroying
// it.
SilencePort* g_silence = nullptr;
DatabasePort* g_database = nullptr;
DecoderPort* g_decoder = nullptr;
}  // namespace

void SetSilencePort(SilencePort* port) {
    g_silence = port;
}

SilencePort* GetSilencePort() {
    return g_silence;
}

void SetDatabasePort(DatabasePort* port) {
    g_database = port;
}

DatabasePort* GetDatabasePort() {
    return g_database;
}

void SetDecoderPort(DecoderPort* port) {
    g_decoder = port;
}

DecoderPort* GetDecoderPort() {
    return g_decoder;
}

}  // namespace bed
