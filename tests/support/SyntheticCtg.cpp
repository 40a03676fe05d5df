#include "tests/support/SyntheticCtg.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace monitorsim {

namespace {

// A fixed sequence of numbers in [-1, 1): the variability is the same on every run.
class Noise {
public:
    explicit Noise(uint32_t nSeed) : m_n(nSeed) {}
    double Next() {
        m_n ^= m_n << 13;
        m_n ^= m_n >> 17;
        m_n ^= m_n << 5;
        return static_cast<double>(m_n % 20000U) / 10000.0 - 1.0;
    }

private:
    uint32_t m_n;
};

double Bell(double t, double centre, double width) {
    const double d = (t - centre) / width;
    return std::exp(-d * d);
}

// Contractions every 170 to 230 seconds, each 60 to 90 seconds long; the decelerations that go
// with some of them.
struct Contraction {
    double centre, width, height;
    int decel;  // 0 none, 1 early (with the peak), 2 late (after it)
};

std::vector<Contraction> Contractions(int nSeconds) {
    std::vector<Contraction> out;
    Noise n(0x5eed1u);
    int i = 0;
    for (double t = 90; t < nSeconds + 120; ++i) {
        const double width = 16 + 4 * n.Next();
        const double height = 45 + 20 * n.Next();
        out.push_back({t, width, height, i % 3 == 1 ? 1 : (i % 3 == 2 ? 2 : 0)});
        t += 200 + 30 * n.Next();
    }
    return out;
}

uint8_t Byte(double v, double lo, double hi) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, lo, hi)));
}

}  // namespace

testsupport::RealCtg SyntheticCtg(int nSeconds) {
    testsupport::RealCtg r;
    nSeconds = std::max(nSeconds, 0);
    r.fhr1.resize(nSeconds);
    r.fhr2.resize(nSeconds);
    r.ua.resize(nSeconds);
    const std::vector<Contraction> contractions = Contractions(nSeconds);
    Noise n1(0xc7a1u), n2(0x7f02u), nu(0x0a11u);
    double v1 = 0, v2 = 0, vu = 0;
    for (int s = 0; s < nSeconds; ++s) {
        const double t = s;
        // Beat-to-beat variability: smoothed noise of about 5 bpm, with a slower wander of the
        // baseline over twenty minutes.
        v1 = 0.7 * v1 + 3.0 * n1.Next();
        v2 = 0.7 * v2 + 3.0 * n2.Next();
        vu = 0.6 * vu + 1.5 * nu.Next();
        double fhr1 = 138 + 6 * std::sin(2 * std::numbers::pi * t / 1200) + v1;
        double fhr2 = 147 - 5 * std::sin(2 * std::numbers::pi * t / 900) + v2;
        double ua = 12 + vu;
        // Accelerations: 20 bpm for about 20 seconds every seven minutes.
        const double acc = Bell(std::fmod(t, 420), 300, 9);
        fhr1 += 22 * acc;
        fhr2 += 18 * Bell(std::fmod(t + 60, 420), 300, 8);
        for (const Contraction& c : contractions) {
            if (std::fabs(t - c.centre) > 4 * c.width + 60) continue;
            ua += c.height * Bell(t, c.centre, c.width);
            if (c.decel == 1) fhr1 -= 25 * Bell(t, c.centre, c.width * 0.9);
            if (c.decel == 2) fhr1 -= 30 * Bell(t, c.centre + 25, c.width);
        }
        r.fhr1[s] = static_cast<char>(Byte(fhr1, 50, 210));
        r.fhr2[s] = static_cast<char>(Byte(fhr2, 50, 210));
        r.ua[s] = static_cast<char>(Byte(ua, 0, 100));
        // Signal lost: FHR1 for 12 seconds every ten minutes, FHR2 for 40 seconds every quarter
        // hour, the contraction transducer for 25 seconds at the middle of every half hour.
        if (s % 600 >= 500 && s % 600 < 512) r.fhr1[s] = static_cast<char>(255);
        if (s % 900 >= 700 && s % 900 < 740) r.fhr2[s] = static_cast<char>(255);
        if (s % 1800 >= 900 && s % 1800 < 925) r.ua[s] = static_cast<char>(255);
    }
    return r;
}

}  // namespace monitorsim
