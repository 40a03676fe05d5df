/*
 * Works out the numbers the archive window pages by (pointer, label text, rows a page) from its
 * arguments alone, keeping no state between calls.
 */
#include "Viewer/database/forms/ArchivePaging.h"

#include <algorithm>

#include "common/vb/Convert.h"

namespace archivepaging {

namespace {

int32_t Whole(double v) {
    return static_cast<int32_t>(vb::RoundHalfEven(v));
}

}  // namespace

int32_t NewPointer(int nButton, int32_t nPtr, int32_t nPerPage, int32_t nCount) {
    // The step keeps its fraction and only the sum is rounded: 46 rows a page give 41.4, so Next
    // from 10 lands on Whole(51.4) = 51, if the count allows.
    const double step = 0.9 * nPerPage;
    switch (nButton) {
        case kFirst:
            return 0;
        case kPrevious:
            return std::max(0, Whole(nPtr - step));
        case kNext:
            return nCount >= nPerPage ? std::min(nCount - nPerPage, Whole(nPtr + step)) : 0;
        case kLast:
            return std::max(0, nCount - nPerPage);
        default:
            return nPtr;
    }
}

QString PageLabel(int32_t nPtr, int32_t nCount) {
    if (nCount <= 0) return QStringLiteral("0/0");
    return QString::number(nPtr + 1) + u'/' + QString::number(nCount);
}

int32_t RowsPerPage(int nListHeightTwips) {
    // A list too low for one row still reads one row a page.
    return std::max(1, Whole((nListHeightTwips - 1050) / 195.0));
}

}  // namespace archivepaging
