// A lock file in the runtime folder, read to find whose window a stored process id leads to: any
// bytes name at most one holder, a positive process id, and read the same again.
#include "common/platform/Instance.h"
#include "fuzz/FuzzEnv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = fuzz::Bytes(data, size);
    const platform::LockHolder h = platform::ReadLockHolder(bytes);
    FUZZ_CHECK(h.nPid >= 0);
    if (h.nPid == 0) FUZZ_CHECK(h.sApp.isEmpty() && h.sHost.isEmpty());
    const platform::LockHolder again = platform::ReadLockHolder(bytes);
    FUZZ_CHECK(again.nPid == h.nPid && again.sApp == h.sApp && again.sHost == h.sHost);
    return 0;
}
