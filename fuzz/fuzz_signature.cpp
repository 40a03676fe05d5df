// A signature picture chosen by the user: any bytes as the picture file. Nothing over the byte or
// pixel limit is decoded into a larger image; a picture taken is stored as a bitmap of the one
// signature size, a refused one leaves no file behind.
#include <QFile>
#include <QImageReader>
#include <QSize>

#include "Viewer/setup/SignaturePicture.h"
#include "fuzz/FuzzEnv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::Env& env = fuzz::Env::Get();
    const QString source = env.Write(QStringLiteral("signature.in"), data, size);
    const QString target = env.Dir() + QStringLiteral("/signature.bmp");
    QFile::remove(target);
    const QSize area(152, 52);
    if (signature::Convert(source, target, area, QStringLiteral("fuzz"))) {
        FUZZ_CHECK(QImageReader(target).size() == area);
    } else {
        FUZZ_CHECK(!QFile::exists(target));
    }
    const QImage image = signature::ReadBounded(source);
    FUZZ_CHECK(static_cast<int64_t>(image.width()) * image.height() <= signature::kMaxPixels);
    env.ClearLog();
    return 0;
}
