// The leading-number conversion every setting, constant and language line goes through. Whatever the
// text, the integer reading is the rounded number reading, and a number written out in full reads
// back as itself.
#include <cmath>

#include "common/vb/Convert.h"
#include "fuzz/FuzzEnv.h"

namespace {

void Check(const QString& s) {
    const double d = vb::Val(s);
    FUZZ_CHECK(vb::ValLong(s) == vb::CLng(d));
    (void)vb::CInt(d);
    if (std::isfinite(d)) {
        FUZZ_CHECK(vb::Val(QString::number(d, 'g', 17)) == d);
        FUZZ_CHECK(vb::Val(QStringLiteral(" ") + s) == d);  // leading blanks are skipped
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = fuzz::Bytes(data, size);
    Check(QString::fromUtf8(bytes));
    Check(QString::fromLatin1(bytes));
    return 0;
}
