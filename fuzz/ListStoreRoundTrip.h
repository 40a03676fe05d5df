#pragma once
// The trend (.mvs) and NIBP (.nbp) files are one reader over two column counts: a file that loads is
// saved, loaded again and saved again, and both saves must be the same bytes and entry count.
#include <QFile>

#include "fuzz/FuzzEnv.h"

namespace fuzz {

template <typename Store>
int ListStoreRoundTrip(const uint8_t* data, size_t size, const QString& ext) {
    const Env& env = Env::Get();
    Store first;
    first.SetFileName(env.Write(QStringLiteral("in") + ext, data, size));
    if (first.LoadFile(false)) {
        FUZZ_CHECK(first.Count() > 0 && first.Count() <= first.Capacity());
        const QString out1 = env.Dir() + QStringLiteral("/out1") + ext;
        const QString out2 = env.Dir() + QStringLiteral("/out2") + ext;
        FUZZ_CHECK(first.SaveToFile(out1));
        Store second;
        second.SetFileName(out1);
        FUZZ_CHECK(second.LoadFile(false));
        FUZZ_CHECK(second.Count() == first.Count());
        FUZZ_CHECK(second.SaveToFile(out2));
        QFile a(out1), b(out2);
        FUZZ_CHECK(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        FUZZ_CHECK(a.readAll() == b.readAll());
    }
    env.ClearLog();
    return 0;
}

}  // namespace fuzz
