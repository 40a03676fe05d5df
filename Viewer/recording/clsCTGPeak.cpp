/*
 * Builds the label of a peak from its kind, height and duration, and lets the peak list create its
 * own entries.
 */
#include "Viewer/recording/clsCTGPeak.h"

#include <memory>

#include "common/mdlDefine.h"

namespace {

// nStyle decides first, so a contraction never looks at its class. nStyleEx is compared as a whole
// value: 0 or two bits combined get the default label.
QString TypeText(const clsCTGPeak& p) {
    if (p.nStyle == clsCTGPeak::kContraction) return LangStr(168);
    switch (p.nStyleEx) {
        case 16:
            return LangStr(160);
        case 32:
            return LangStr(161);
        case 64:
            return LangStr(162);
        case 128:
            return LangStr(163);
        case 256:
            return LangStr(164);
        case 512:
            return LangStr(165);
        case 1024:
            return LangStr(166);
        case 2048:
            return LangStr(167);
        default:
            return LangStr(190);
    }
}

}  // namespace

QString clsCTGPeak::ShowInfo() const {
    const QString unit = nStyle == kContraction ? QStringLiteral("%") : QStringLiteral("bpm");
    return TypeText(*this) + QStringLiteral(" : ") + QString::number(nHeight) + unit + u'X' +
           QString::number(nKeep) + u's';
}

// The collection receives ownership; the caller fills in the peak through the returned pointer
// after checking it for nullptr.
clsCTGPeak* cltCTGPeak::Add(const QString& sKey) {
    return Base::Add(std::make_unique<clsCTGPeak>(), sKey);
}
