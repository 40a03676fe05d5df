// The names a folder listing gives (bytes, any encoding an old station's copy tool kept): every name
// comes back byte for byte from its path text, and its readable form is plain text that holds no
// byte the listing could not show.
#include "common/funlib/FolderWalk.h"
#include "fuzz/FuzzEnv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = fuzz::Bytes(data, size);
    const QString text = mdlFunLib::PathText(bytes);
    FUZZ_CHECK(mdlFunLib::PathBytes(text) == bytes);
    const QString shown = mdlFunLib::ReadablePath(text);
    // What is shown encodes as UTF-8 and reads back as itself.
    FUZZ_CHECK(QString::fromUtf8(shown.toUtf8()) == shown);
    FUZZ_CHECK(mdlFunLib::PathBytes(shown) == shown.toUtf8());
    return 0;
}
