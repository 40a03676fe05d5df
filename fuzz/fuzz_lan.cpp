// The language file (<language>.lan). Its entries, written back as a language file, read back as the
// same entries; the table sized for it stays within its bounds.
#include "common/LangFile.h"
#include "fuzz/FuzzEnv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = fuzz::Bytes(data, size);
    const mdlLang::LangFileResult table = mdlLang::ParseLangFile(bytes, 1000);
    FUZZ_CHECK(table.table.size() == 1000);
    const std::map<int32_t, QString> entries = mdlLang::ReadLangEntries(bytes);
    FUZZ_CHECK(mdlLang::ReadLangEntries(mdlLang::EncodeLangFile(entries)) == entries);
    // The table the program loads holds every number of the file, within its bounds.
    const int32_t nSize = mdlLang::TableSizeFor(bytes, 1000, 100000);
    FUZZ_CHECK(nSize >= 1000 && nSize <= 100000);
    FUZZ_CHECK(entries.empty() || entries.rbegin()->first < 1000 || entries.rbegin()->first >= 100000 ||
               entries.rbegin()->first < nSize);
    return 0;
}
