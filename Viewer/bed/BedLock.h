#pragma once
// The bed's lock for the time of one change (a command, a note edited in the chart, an automatic
// archive): given back when the scope ends, whichever way it ends.
#include <cstdint>

#include "Viewer/bed/clsDevice.h"

namespace bed {

class BedLock {
public:
    BedLock(clsDevice& bed, int64_t hWnd) : m_bed(&bed), m_bHeld(bed.LockDevice(hWnd)) {}
    ~BedLock() { Release(); }
    BedLock(const BedLock&) = delete;
    BedLock& operator=(const BedLock&) = delete;
    // False when the bed was locked by someone else (or the lock file could not be written).
    explicit operator bool() const { return m_bHeld; }
    void Release() {
        if (m_bHeld) (void)m_bed->UnlockDevice();
        m_bHeld = false;
    }

private:
    clsDevice* m_bed;
    bool m_bHeld;
};

}  // namespace bed
