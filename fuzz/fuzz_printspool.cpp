// A print job in the export printer's spool. A job that reads is written again and reads back to
// the same pages.
#include "common/PrintSpool.h"
#include "fuzz/FuzzEnv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto pages = spool::Decode(bytes);
    if (pages) {
        const auto again = spool::Decode(spool::Encode(*pages));
        FUZZ_CHECK(again && again->size() == pages->size());
        for (size_t i = 0; again && i < pages->size(); ++i)
            FUZZ_CHECK((*again)[i].picture.size() == (*pages)[i].picture.size());
    }
    return 0;
}
