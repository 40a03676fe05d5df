// The installation medium's language list (Lang.txt). Every entry is one whole, non-empty line, and
// the entry offered first is one of them.
#include "fuzz/FuzzEnv.h"
#include "launcher/KovariLogic.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = fuzz::Bytes(data, size);
    const QStringList entries = kovari::ParseLangList(bytes);
    FUZZ_CHECK(entries.size() <= bytes.size());
    for (const QString& e : entries) FUZZ_CHECK(!e.isEmpty() && !e.contains(u'\r') && !e.contains(u'\n'));
    const QStringList sorted = kovari::SortLangList(entries);
    FUZZ_CHECK(sorted.size() == entries.size());
    const int i = kovari::PickEntry(sorted, kovari::GetLangNameByID(1031));
    FUZZ_CHECK(entries.isEmpty() ? i == -1 : (i >= 0 && i < sorted.size()));
    // Written back one per line, the list reads as the same entries.
    FUZZ_CHECK(
        kovari::ParseLangList(
            kovari::ParseLangList(bytes).join(QStringLiteral("\r\n")).toUtf8().prepend("\xEF\xBB\xBF")) ==
        entries);
    return 0;
}
