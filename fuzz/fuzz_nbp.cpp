// The NIBP list file (.nbp).
#include "Viewer/recording/clsNIBPList.h"
#include "fuzz/ListStoreRoundTrip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzz::ListStoreRoundTrip<clsNIBPList>(data, size, QStringLiteral(".nbp"));
}
