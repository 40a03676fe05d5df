#pragma once
// What every fuzz harness shares: one temporary program, settings and data folder for the whole
// run (on tmpfs where there is one), the constants at their defaults, a message box that answers
// at once, and a check that stops the run with the input saved when a property does not hold.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

namespace fuzz {

class Env {
public:
    // Set up on first use; lives until the process ends.
    static Env& Get();

    [[nodiscard]] QString Dir() const { return m_dir; }
    // Writes the bytes as a file of that name in the folder and returns its path.
    QString Write(const QString& name, const QByteArray& bytes) const;
    QString Write(const QString& name, const uint8_t* data, size_t size) const;
    // Removes the error log, so that a long run does not fill the disk with it.
    void ClearLog() const;
    // A QCoreApplication, made on first call, for readers that need one (Qt SQL's driver plugins,
    // sockets).
    void NeedApp() const;

private:
    Env();
    QString m_dir;
};

// The input as bytes (no copy made of data; valid while data is).
[[nodiscard]] QByteArray Bytes(const uint8_t* data, size_t size);

[[noreturn]] void Fail(const char* what, const char* file, int line);

}  // namespace fuzz

// A property of the reader that must hold for every input; libFuzzer keeps the input that breaks it.
#define FUZZ_CHECK(cond)                                    \
    do {                                                    \
        if (!(cond)) fuzz::Fail(#cond, __FILE__, __LINE__); \
    } while (false)
