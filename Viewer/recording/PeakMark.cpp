/*
 * Maps a peak's style to a picture number and serves the matching picture from a table that is
 * loaded on the first request.
 */
#include "Viewer/recording/PeakMark.h"

#include <QString>
#include <array>

// Resources of a static library are registered by name, outside any namespace.
static void InitPeakIcons() {
    Q_INIT_RESOURCE(PeakIcons);
}

namespace chart {

int PeakIconNumber(int32_t nStyle) {
    // Any style other than the first two gives 122, so the table index below stays within 0 to 2.
    return nStyle == clsCTGPeak::kAcceleration ? 120 : nStyle == clsCTGPeak::kDeceleration ? 121 : 122;
}

QImage PeakPicture(int32_t nStyle) {
    static const std::array<QImage, 3> pictures = [] {
        InitPeakIcons();
        std::array<QImage, 3> a;
        for (int i = 0; i < 3; ++i)
            a[static_cast<size_t>(i)] = QImage(QStringLiteral(":/chart/%1.xpm").arg(120 + i))
                                            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        return a;
    }();
    return pictures[static_cast<size_t>(PeakIconNumber(nStyle) - 120)];
}

}  // namespace chart
