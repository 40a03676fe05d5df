#pragma once
// The system's end request as the windows see it, for as long as the object lives: nobody answers a
// box, windows close without asking. Put back when the test ends, also after a failed assertion.
#include "common/funlib/ErrorLog.h"

namespace testsupport {

struct ScopedEndRequest {
    ScopedEndRequest() { mdlFunLib::BoxesAfterStep::NobodyToAnswer(true); }
    ~ScopedEndRequest() { mdlFunLib::BoxesAfterStep::NobodyToAnswer(false); }
    ScopedEndRequest(const ScopedEndRequest&) = delete;
    ScopedEndRequest& operator=(const ScopedEndRequest&) = delete;
};

}  // namespace testsupport
