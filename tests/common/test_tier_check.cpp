// The unit tier's guard: a socket opened by a test ctest runs as a unit test fails that test once,
// whatever kind of network or local socket it is; the kernel's own sockets (netlink, which the
// network interface list reads) and a test run outside the unit tier are left alone.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include "tests/support/TierCheck.h"

namespace {

class UnitTier {
public:
    explicit UnitTier(bool bUnit) : m_bWas(testsupport::SetUnitTier(bUnit)) {}
    ~UnitTier() { testsupport::SetUnitTier(m_bWas); }
    UnitTier(const UnitTier&) = delete;
    UnitTier& operator=(const UnitTier&) = delete;

private:
    bool m_bWas;
};

void OpenAndClose(int nDomain, int nType) {
    const int fd = ::socket(nDomain, nType, 0);
    if (fd >= 0) ::close(fd);
}

TEST(TierCheck, ASocketInTheUnitTierFailsTheTest) {
    for (const int nDomain : {AF_INET, AF_INET6, AF_UNIX}) {
        SCOPED_TRACE(nDomain);
        const UnitTier unit(true);
        EXPECT_NONFATAL_FAILURE(OpenAndClose(nDomain, SOCK_STREAM), "INTEGRATION patterns");
    }
}

TEST(TierCheck, EachTestIsToldOnce) {
    const UnitTier unit(true);
    EXPECT_NONFATAL_FAILURE(
        {
            OpenAndClose(AF_INET, SOCK_STREAM);
            OpenAndClose(AF_INET, SOCK_DGRAM);
        },
        "unit tier");
}

TEST(TierCheck, KernelSocketsAndTheOtherTierPass) {
    {
        const UnitTier unit(true);
        OpenAndClose(AF_NETLINK, SOCK_RAW);
    }
    const UnitTier integration(false);
    OpenAndClose(AF_INET, SOCK_STREAM);
}

}  // namespace
