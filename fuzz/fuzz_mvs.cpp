// The vital-sign trend file (.mvs).
#include "Viewer/recording/clsMVSTrend.h"
#include "fuzz/ListStoreRoundTrip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzz::ListStoreRoundTrip<clsMVSTrend>(data, size, QStringLiteral(".mvs"));
}
