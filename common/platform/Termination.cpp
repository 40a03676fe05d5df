#include "common/platform/Termination.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <pthread.h>

namespace platform {

namespace {

// A handler may only write to a descriptor: the self-pipe carries the signal number to the loop.
int g_pipe[2] = {-1, -1};
std::atomic<bool> g_taken{false};
constexpr std::array<int, 3> kSignals{SIGTERM, SIGHUP, SIGINT};
struct sigaction g_previous[kSignals.size()];

extern "C" void OnSignal(int nSignal) {
    const int saved = errno;
    const unsigned char b = static_cast<unsigned char>(nSignal);
    (void)!::write(g_pipe[1], &b, 1);
    errno = saved;
}

sigset_t EndSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (const int s : kSignals) sigaddset(&set, s);
    return set;
}

}  // namespace

void HoldEndRequests() {
    const sigset_t set = EndSignals();
    ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

TerminationRequests::TerminationRequests(QObject* parent) : QObject(parent) {
    if (g_taken.exchange(true)) return;
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_taken = false;
        // Without a way to take the request, the system's default (the program ends) is better
        // than a request held back for good.
        const sigset_t set = EndSignals();
        ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
        return;
    }
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { Drain(); });
    for (size_t i = 0; i < kSignals.size(); ++i) {
        struct sigaction sa {};
        sa.sa_handler = OnSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        ::sigaction(kSignals[i], &sa, &g_previous[i]);
    }
    // Only now that the handler stands: a request held back until here arrives on the loop.
    const sigset_t set = EndSignals();
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    m_bInstalled = true;
}

TerminationRequests::~TerminationRequests() {
    if (!m_bInstalled) return;
    for (size_t i = 0; i < kSignals.size(); ++i) ::sigaction(kSignals[i], &g_previous[i], nullptr);
    delete m_notifier;
    m_notifier = nullptr;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
    g_taken = false;
}

void TerminationRequests::Drain() {
    unsigned char b = 0;
    while (::read(g_pipe[0], &b, 1) == 1) emit requested(b);
}

}  // namespace platform
