#include "tests/support/TierCheck.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <QByteArray>
#include <atomic>

namespace {

std::atomic<bool> g_bUnitTier{false};
std::atomic<const ::testing::TestInfo*> g_reported{nullptr};

void ReportSocket(int nDomain) {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // Outside a test (start-up, discovery) there is nothing to blame; each test is told once.
    if (test == nullptr || g_reported.exchange(test) == test) return;
    ADD_FAILURE() << "a test of the unit tier opened a socket (domain " << nDomain
                  << "): list it among its program's INTEGRATION patterns in tests/CMakeLists.txt";
}

}  // namespace

void testsupport::InstallTierCheck() {
    g_bUnitTier = qgetenv("CALVORA_TEST_TIER") == "unit";
}

bool testsupport::SetUnitTier(bool bUnit) {
    g_reported = nullptr;
    return g_bUnitTier.exchange(bUnit);
}

// Every socket the test program opens, its libraries' included, comes through here first.
extern "C" int socket(int domain, int type, int protocol) {
    using Socket = int (*)(int, int, int);
    static const auto real = reinterpret_cast<Socket>(dlsym(RTLD_NEXT, "socket"));
    if (g_bUnitTier && (domain == AF_INET || domain == AF_INET6 || domain == AF_UNIX)) ReportSocket(domain);
    return real(domain, type, protocol);
}
