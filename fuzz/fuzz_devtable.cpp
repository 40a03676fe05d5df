// The device table file: any bytes give lines of a number and a caption of at most 20 characters,
// and a table written from those lines reads back the same.
#include <QByteArray>

#include "Viewer/bed/cltDevice.h"
#include "common/vb/CodePage.h"
#include "fuzz/FuzzEnv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)fuzz::Env::Get();
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto lines = cltDevice::ParseDevTable(bytes);
    QByteArray written;
    for (const auto& line : lines) {
        FUZZ_CHECK(line.sCaption.size() <= 20);
        FUZZ_CHECK(!line.sCaption.contains(u','));
        written +=
            vb::ToAnsi(cltDevice::DevTableLineText(line.nDeviceNo, line.sCaption) + QStringLiteral("\r\n"));
    }
    const auto again = cltDevice::ParseDevTable(written);
    FUZZ_CHECK(again.size() == lines.size());
    for (size_t i = 0; i < lines.size() && i < again.size(); ++i) {
        FUZZ_CHECK(again[i].nDeviceNo == lines[i].nDeviceNo);
        // A byte the code page does not define has no way back; every other caption returns.
        if (!lines[i].sCaption.contains(QChar(0xFFFD))) FUZZ_CHECK(again[i].sCaption == lines[i].sCaption);
    }
    return 0;
}
