#pragma once
// Calls the bed makes into the libraries above it. Each higher library registers its
// implementation at start-up; tests register fakes. Without one, the calls do nothing.

namespace bed {

// The main window's silence switch.
class SilencePort {
public:
    virtual ~SilencePort() = default;
    // Turns the silence switch off (and so lets every bed's alarms sound) when it is on.
    virtual void BreakSilence() = 0;
};

void SetSilencePort(SilencePort* port);
[[nodiscard]] SilencePort* GetSilencePort();

}  // namespace bed
