#pragma once
// Presence of one measured channel, and coincidence of two heart-rate channels over the last minute.
#include <array>
#include <cstdint>

class clsExist {
public:
    // One second of the channel: present after three consecutive values other than 255, and
    // present from then on until nExist is cleared from outside.
    void TaskRun(int32_t nValue);

    int32_t nExist = 0;

private:
    int32_t nCount = 0;
};

class clsSOV {
public:
    clsSOV() { Reset(); }
    // Starts a new window; the old entries are overwritten before they count again.
    void Reset();
    // Enters one second; true when a full window of 60 seconds holds at least conSOVCount seconds
    // in which both rates had a value and lay within conSOVLimit of each other.
    [[nodiscard]] bool CheckSOV(int32_t nValue1, int32_t nValue2);

private:
    std::array<int32_t, 60> nSOVBuf{};
    int32_t nPos = 0;
    int32_t nCount = 0;
};
