#pragma once
// A timer step that can be reached again from inside itself (a message box or a wait that lets
// events run calls the timer's slot again) runs only in its outer call. The guard holds the owner's
// busy flag for its scope and gives it back on every path, also when the step throws.
namespace mdlFunLib {

class ReentryGuard {
public:
    explicit ReentryGuard(bool& bBusy) : m_bBusy(bBusy), m_bEntered(!bBusy) { m_bBusy = true; }
    ~ReentryGuard() {
        if (m_bEntered) m_bBusy = false;
    }
    ReentryGuard(const ReentryGuard&) = delete;
    ReentryGuard& operator=(const ReentryGuard&) = delete;

    // False in a nested call: the caller returns at once.
    [[nodiscard]] bool Entered() const { return m_bEntered; }

private:
    bool& m_bBusy;
    bool m_bEntered;
};

}  // namespace mdlFunLib
