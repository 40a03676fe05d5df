#pragma once
// A test's own world: a temporary program folder, settings folder, data root and runtime folder,
// and fakes for the
// message box and the application object. Everything is restored when the object goes.
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <vector>

#include "common/platform/Ports.h"

namespace testsupport {

// Records every message box and answers with a preset result (1 for OK boxes, or what was set).
class FakeMsgBox final : public platform::MsgBoxPort {
public:
    struct Shown {
        QString sPrompt;
        int nStyle;
        QString sTitle;
    };
    int MsgBoxEx(const QString& sPrompt, int nStyle, const QString& sTitle) override;
    std::vector<Shown> shown;
    int answer = 0;  // 0: OK boxes 1, Yes/No boxes 7
};

class FakeApp final : public platform::AppPort {
public:
    struct Event {
        QString sType, sSource, sMessage;
    };
    [[nodiscard]] int DebugLevel() const override { return debug; }
    void LogEvent(const QString& sType, const QString& sSource, const QString& sMessage) override {
        events.push_back({sType, sSource, sMessage});
    }
    void Over() override { ++overCalls; }
    int debug = 0;
    int overCalls = 0;
    std::vector<Event> events;
};

class TestEnv {
public:
    // Copies the shipped data/ files into the program folder when withData is true.
    explicit TestEnv(bool withData = false);
    ~TestEnv();
    TestEnv(const TestEnv&) = delete;
    TestEnv& operator=(const TestEnv&) = delete;

    [[nodiscard]] QString ProgramDir() const { return m_root.path() + QStringLiteral("/prog"); }
    [[nodiscard]] QString ConfigDir() const { return m_root.path() + QStringLiteral("/config"); }
    [[nodiscard]] QString DataDir() const { return m_root.path() + QStringLiteral("/data"); }
    // The runtime folder (locks, window servers, the print spool); made owner-only on first use.
    [[nodiscard]] QString RuntimeDir() const { return m_root.path() + QStringLiteral("/runtime"); }
    [[nodiscard]] QString Root() const { return m_root.path(); }

    // Writes a text file (Latin-1) under the program folder and returns its path.
    QString WriteProgramFile(const QString& name, const QByteArray& content) const;

    FakeMsgBox msgBox;
    FakeApp app;

private:
    QTemporaryDir m_root;
    QByteArray m_oldConfig, m_oldData, m_oldRuntime;
};

// The source tree's folder, and the folder of the shared real recordings.
[[nodiscard]] QString SourceDir();
[[nodiscard]] QString SharedDataDir();
// The program folder the build made (programs and data/).
[[nodiscard]] QString BuiltProgramDir();
// The probe tool the build made.
[[nodiscard]] QString ProbePath();

}  // namespace testsupport
