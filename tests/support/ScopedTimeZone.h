#pragma once
// The local time zone of one test, given as a POSIX TZ rule (no zone database needed); the zone as
// it was comes back when the object goes.
#include <QByteArray>
#include <QtGlobal>
#include <ctime>

namespace testsupport {

// Central European time: the clocks skip 02:00-03:00 on the last Sunday of March.
inline constexpr const char* kSpringForwardZone = "CET-1CEST,M3.5.0,M10.5.0/3";

class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* tz) : m_had(qEnvironmentVariableIsSet("TZ")), m_old(qgetenv("TZ")) {
        qputenv("TZ", tz);
        tzset();
    }
    ~ScopedTimeZone() {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    bool m_had;
    QByteArray m_old;
};

}  // namespace testsupport
