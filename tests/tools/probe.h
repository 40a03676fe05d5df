#pragma once
// Subcommands of the probe register themselves here; each file adds the checks of its area.
#include <QJsonValue>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <stdexcept>

namespace probe {

// A handler returns the JSON value to print, or throws Error with the message to print.
using Handler = std::function<QJsonValue(const QStringList& args)>;

struct Error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// What a subcommand needs of the program's environment beyond the default. Every subcommand runs as
// the program does: program folder, constants, application object, language table. The settings
// store it sees is a private copy unless it is a subcommand whose purpose is the store itself, so
// that reading something never changes the store it was pointed at.
struct Options {
    int nProgDirArg = -1;     // the argument that names the program folder, if one does
    bool bRealStore = false;  // works on the settings store itself (import, export)
    bool bGui = false;        // draws (fonts, images): runs under a headless GUI application
    bool bWidgets = false;    // runs a window offscreen: a widget application
};

struct Registrar {
    Registrar(const char* name, int nArgs, const char* usage, Handler fn, Options options = {});
};

// Whole-number doubles print as integers.
[[nodiscard]] QJsonValue Number(double v);
[[nodiscard]] double ParseNumber(const QString& s);
// A whole number in the signed 32-bit range; anything else is a usage error, not a wrapped value.
[[nodiscard]] int32_t ParseInt32(const QString& s);
// A rebuild's progress texts on stderr, a line each, flushed. With CALVORA_PROBE_STOP_AT set the
// process stops itself (SIGSTOP) at the first text that begins with it, so that a check can end it
// at exactly that moment.
[[nodiscard]] std::function<void(const QString&)> RebuildProgress();

}  // namespace probe

#define PROBE_CONCAT2(a, b) a##b
#define PROBE_CONCAT(a, b) PROBE_CONCAT2(a, b)
#define PROBE_COMMAND(name, nArgs, usage, ...)                                                \
    static QJsonValue PROBE_CONCAT(probe_fn_, __LINE__)(const QStringList& args);             \
    static const probe::Registrar PROBE_CONCAT(probe_reg_, __LINE__)(                         \
        name, nArgs, usage, &PROBE_CONCAT(probe_fn_, __LINE__), probe::Options{__VA_ARGS__}); \
    static QJsonValue PROBE_CONCAT(probe_fn_, __LINE__)([[maybe_unused]] const QStringList& args)
