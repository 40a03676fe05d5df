// The language file (<language>.lan). Its entries, written back as a language file, read back as the
// same entries.
#include "common/LangFile.h"
#include "fuzz/FuzzEnv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = fuzz::Bytes(data, size);
    const mdlLang::LangFileResult table = mdlLang::ParseLangFile(bytes, 1000);
    FUZZ_CHECK(table.table.size() == 1000);
    const std::map<int32_t, QString> entries = mdlLang::ReadLangEntries(bytes);
    FUZZ_CHECK(mdlLang::ReadLangEntries(mdlLang::EncodeLangFile(entries)) == entries);
    return 0;
}
