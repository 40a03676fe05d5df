#include "tests/support/MonitorSim.h"

#include <QStringList>
#include <cmath>
#include <cstring>
#include <numbers>

#include "common/LinkFrame.h"
#include "common/funlib/Text.h"

namespace monitorsim {

namespace {

constexpr uint8_t kFetalPackageFMAP = 1;
constexpr uint8_t kFetalPackageECG = 2;
constexpr uint8_t kFetalPackageSpO2 = 3;
constexpr uint8_t kFetalPackageNIBP = 4;
constexpr uint8_t kFetalPackageFMIP = 5;
// Version 0x10 numbers its packages from the Info package on.
constexpr uint8_t kV10Info = 1;
constexpr uint8_t kStyleEndOfSecond = 32;
// The maternal monitor's packages and the rates of its wave blocks.
constexpr uint8_t kPMECG = 10, kPMNIBP = 12, kPMSpO2 = 13, kPMTemp = 14;
constexpr int kPMECGRate = 256, kPMRespRate = 128, kPMPlethRate = 256;
// A monitor type for module sets that no type of the version-0x10 table has.
constexpr uint8_t kTypeAnyModules = 101;
// The maternal heart beats at about this rate; the waves follow it.
constexpr double kHeartRate = 80, kPulseRate = 81, kBreathRate = 18;

uint8_t Wave(double v) {
    return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 254L));
}

double Frac(double x) {
    return x - std::floor(x);
}

double Bump(double phase, double centre, double width, double height) {
    const double d = (phase - centre) / width;
    return height * std::exp(-d * d);
}

// The waves as continuous functions of the time in seconds.
uint8_t EcgAt(double t) {
    const double ph = Frac(t * kHeartRate / 60);
    return Wave(110 + Bump(ph, 0.12, 0.025, 12) + Bump(ph, 0.22, 0.008, -10) + Bump(ph, 0.25, 0.012, 100) +
                Bump(ph, 0.28, 0.01, -25) + Bump(ph, 0.45, 0.04, 25));
}
uint8_t RespAt(double t) {
    return Wave(128 + 45 * std::sin(2 * std::numbers::pi * t * kBreathRate / 60));
}
uint8_t PlethAt(double t) {
    const double ph = Frac(t * kPulseRate / 60);
    if (ph < 0.12) return Wave(60 + 150 * std::sin(ph / 0.12 * std::numbers::pi / 2));
    return Wave(60 + 150 * std::exp(-(ph - 0.12) * 3.5) + Bump(ph, 0.4, 0.05, 12));
}

std::vector<uint8_t> Samples(uint8_t (*at)(double), int nSecond, int nRate) {
    std::vector<uint8_t> v(static_cast<size_t>(std::max(nRate, 0)));
    for (int i = 0; i < nRate; ++i) v[static_cast<size_t>(i)] = at(nSecond + static_cast<double>(i) / nRate);
    return v;
}

void Put(QByteArray& b, int v) {
    b.append(static_cast<char>(static_cast<uint8_t>(v)));
}
void Put16(QByteArray& b, int v) {
    Put(b, v & 0xFF);
    Put(b, (v >> 8) & 0xFF);
}
void PutF32(QByteArray& b, float f) {
    char c[4];
    std::memcpy(c, &f, 4);
    b.append(c, 4);
}
void PutWave(QByteArray& b, const std::vector<uint8_t>& w) {
    b.append(reinterpret_cast<const char*>(w.data()), static_cast<qsizetype>(w.size()));
}
// Version 0x12 sends half a wave: every second sample of the full rate, then the last one (the
// decoder's doubling puts them back at the even places).
void PutHalfWave(QByteArray& b, const std::vector<uint8_t>& w, int nRate) {
    for (int i = 0; i + 1 < nRate; i += 2) Put(b, w[static_cast<size_t>(i)]);
    Put(b, w.back());
}
// Upper and lower limit and the level the monitor sends (the viewer stores 4 - level).
void PutLimits(QByteArray& b, int upper, int lower, int level = 2) {
    Put16(b, upper);
    Put16(b, lower);
    Put16(b, level);
}

// Temperature in the fetal protocol's scale: tenths of a degree minus 200.
uint8_t TempByte(float t) {
    return static_cast<uint8_t>(std::lround(t * 10 - 200));
}

}  // namespace

std::optional<Protocol> ParseProtocol(const QString& s) {
    const QString t = s.trimmed().toLower();
    if (t == QLatin1String("0x10")) return Protocol::V10;
    if (t == QLatin1String("0x11")) return Protocol::V11;
    if (t == QLatin1String("0x12")) return Protocol::V12;
    if (t == QLatin1String("pm")) return Protocol::Maternal;
    return std::nullopt;
}

QString ProtocolName(Protocol p) {
    switch (p) {
        case Protocol::V10:
            return QStringLiteral("0x10");
        case Protocol::V11:
            return QStringLiteral("0x11");
        case Protocol::V12:
            return QStringLiteral("0x12");
        case Protocol::Maternal:
            break;
    }
    return QStringLiteral("pm");
}

std::optional<uint8_t> ParseModules(const QString& s) {
    static const std::pair<const char*, uint8_t> names[] = {{"ap", fetalproto::kFMAP},
                                                            {"ip", fetalproto::kFMIP},
                                                            {"ecg", fetalproto::kECG},
                                                            {"spo2", fetalproto::kSpO2},
                                                            {"nibp", fetalproto::kNIBP}};
    uint8_t bits = 0;
    for (const QString& part : s.toLower().split(u',', Qt::SkipEmptyParts)) {
        const QString name = part.trimmed();
        const auto it = std::find_if(std::begin(names), std::end(names),
                                     [&](const auto& n) { return name == QLatin1String(n.first); });
        if (it == std::end(names)) return std::nullopt;
        bits |= it->second;
    }
    if (bits == 0) return std::nullopt;
    return bits;
}

Generator::Generator(Protocol protocol, uint8_t nModules, testsupport::RealCtg ctg, Rates rates)
    : m_protocol(protocol), m_nModules(nModules), m_ctg(std::move(ctg)), m_rates(rates) {
    if (m_protocol == Protocol::Maternal) {
        m_nModules = fetalproto::kECG | fetalproto::kSpO2 | fetalproto::kNIBP;
        m_nType = kTypeAnyModules;
        return;
    }
    // The first type whose version-0x10 modules are these, so that every version can name it.
    const auto& table = fetalproto::ConfigTable();
    for (int t = 1; t < 256 && m_nType == 0; ++t)
        if (table[static_cast<size_t>(t)] == nModules) m_nType = static_cast<uint8_t>(t);
    if (m_nType == 0 && m_protocol != Protocol::V10) m_nType = kTypeAnyModules;
}

bool Generator::Valid() const {
    return m_nType != 0 && m_nModules != 0 && Rows() > 0 && m_rates.ecg > 0 && m_rates.resp > 1 &&
           m_rates.pleth > 1;
}

Second Generator::Values(int nSecond) const {
    Second v;
    if (Rows() > 0) {
        v.nRow = nSecond % Rows();
        const auto at = [&](const QByteArray& ch) { return static_cast<uint8_t>(ch[v.nRow]); };
        v.fhr1 = at(m_ctg.fhr1);
        v.fhr2 = at(m_ctg.fhr2);
        v.ua = at(m_ctg.ua);
    }
    const double s = nSecond;
    v.hr = static_cast<uint8_t>(kHeartRate + std::lround(3 * std::sin(2 * std::numbers::pi * s / 300)));
    v.rr = static_cast<uint8_t>(kBreathRate + std::lround(2 * std::sin(2 * std::numbers::pi * s / 240)));
    v.spo2 = static_cast<uint8_t>(98 + (nSecond / 60) % 2);
    v.pr = static_cast<uint8_t>(v.hr + 1);
    v.temp1 = 36.8F;
    v.temp2 = 36.6F;
    // A blood pressure measurement every five minutes; the monitor repeats the last one.
    const int k = nSecond / 300;
    v.sys = static_cast<uint16_t>(115 + (k * 7) % 13);
    v.dia = static_cast<uint16_t>(72 + (k * 5) % 9);
    v.map = static_cast<uint16_t>(std::lround((v.sys + 2.0 * v.dia) / 3));
    v.ecg = Samples(EcgAt, nSecond, m_rates.ecg);
    v.resp = Samples(RespAt, nSecond, m_rates.resp);
    v.pleth = Samples(PlethAt, nSecond, m_rates.pleth);
    return v;
}

QByteArray Generator::Head(int nSecond) const {
    return Payload(nSecond).left(7);
}

QByteArray Generator::Payload(int nSecond) const {
    if (m_protocol == Protocol::Maternal || !Valid()) return {};
    const Second v = Values(nSecond);
    const bool v10 = m_protocol == Protocol::V10;
    const bool v12 = m_protocol == Protocol::V12;
    // Quality 3 with a value, 0 without; every transducer connected.
    const int q1 = v.fhr1 == 255 ? 0 : 3, q2 = v.fhr2 == 255 ? 0 : 3;
    const int fmapFlags = q1 | (q2 << 2) | 0x10 | 0x20 | 0x40;
    // Lead name 1, leads on, both temperature sensors on.
    const int ecgFlags = 1 | 0x10 | 0x20 | 0x40;
    QByteArray p;
    Put(p, nMonitorNo);
    Put(p, v10 ? fetalproto::kV10 : (v12 ? fetalproto::kV12 : fetalproto::kV11));
    // Version 0x10 opens with its Info package; the others with type, modules, bed, status, events.
    const auto style = [&](uint8_t s) {
        Put(p, v10 ? s + 1 : s);
        if (v10) Put(p, 0);
    };
    if (v10) {
        Put(p, kV10Info);
        Put(p, 0);
        Put(p, m_nType);
    } else {
        Put(p, m_nType);
        Put(p, m_nModules);
        Put(p, nMonitorNo);
    }
    Put(p, 0);  // status
    Put(p, 0);  // event bits
    if (m_nModules & fetalproto::kFMAP) {
        style(kFetalPackageFMAP);
        Put(p, v.fhr1);
        Put(p, v.fhr2);
        Put(p, v.ua);
        if (!v10) Put(p, v.afm);
        Put(p, fmapFlags);
    }
    if (m_nModules & fetalproto::kECG) {
        style(kFetalPackageECG);
        if (v12) {
            PutWave(p, v.ecg);
            Put(p, 0);
            PutHalfWave(p, v.resp, m_rates.resp);
        } else {
            for (const uint8_t e : v.ecg) {
                Put(p, e);
                Put(p, 0);
            }
            PutWave(p, v.resp);
        }
        Put(p, v.hr);
        Put(p, v.rr);
        Put(p, TempByte(v.temp1));
        Put(p, TempByte(v.temp2));
        Put(p, ecgFlags);
    }
    if (m_nModules & fetalproto::kSpO2) {
        style(kFetalPackageSpO2);
        if (v12) {
            PutHalfWave(p, v.pleth, m_rates.pleth);
        } else {
            PutWave(p, v.pleth);
        }
        Put(p, v.spo2);
        Put(p, v.pr);
        Put(p, 1);  // sensor on
    }
    if (m_nModules & fetalproto::kNIBP) {
        style(kFetalPackageNIBP);
        Put16(p, v.sys);
        Put16(p, v.dia);
        Put16(p, v.map);
    }
    // Version 0x10 has no package for the IP module's channels.
    if ((m_nModules & fetalproto::kFMIP) && !v10) {
        Put(p, kFetalPackageFMIP);
        Put(p, 255);   // no direct fetal ECG
        Put(p, v.ua);  // the same contractions through the IP module's TOCO
        Put(p, 0x08);  // only the IUP/TOCO cable, of the TOCO type
    }
    return p;
}

std::vector<QByteArray> Generator::Packages(int nSecond) const {
    if (m_protocol != Protocol::Maternal) return {};
    const Second v = Values(nSecond);
    const auto head = [](uint8_t style) {
        QByteArray b;
        Put(b, style);
        Put(b, 0);
        return b;
    };
    QByteArray ecg = head(kPMECG);
    PutWave(ecg, Samples(EcgAt, nSecond, kPMECGRate));
    ecg.append(256, '\0');
    PutWave(ecg, Samples(RespAt, nSecond, kPMRespRate));
    Put16(ecg, v.hr);
    Put16(ecg, v.rr);
    PutF32(ecg, 0.05F);
    PutF32(ecg, -0.02F);
    Put16(ecg, 1);  // lead name
    Put16(ecg, 0);
    PutLimits(ecg, 120, 50);
    PutLimits(ecg, 30, 8);
    ecg.append(10, '\0');

    QByteArray spo2 = head(kPMSpO2);
    PutWave(spo2, Samples(PlethAt, nSecond, kPMPlethRate));
    Put16(spo2, v.spo2);
    Put16(spo2, v.pr);
    PutLimits(spo2, 100, 90);
    PutLimits(spo2, 120, 50);

    QByteArray temp = head(kPMTemp);
    PutF32(temp, v.temp1);
    PutF32(temp, v.temp2);
    temp.append(4, '\0');
    PutLimits(temp, 390, 350);
    PutLimits(temp, 390, 350);
    temp.append(4, '\0');

    QByteArray nibp = head(kPMNIBP);
    Put16(nibp, v.map);
    Put16(nibp, v.sys);
    Put16(nibp, v.dia);
    PutLimits(nibp, 110, 60);
    PutLimits(nibp, 160, 90);
    PutLimits(nibp, 100, 50);
    return {ecg, spo2, temp, nibp};
}

QByteArray Generator::LinkFrames(int nSecond) const {
    if (m_protocol != Protocol::Maternal) return FetalFrame(Payload(nSecond), nMonitorNo);
    QByteArray out;
    for (const QByteArray& pk : Packages(nSecond)) out += MaternalFrame(pk, nMonitorNo);
    // The end of the second: the gateway forwards what it gathered when it meets this frame.
    QByteArray end(7, '\0');
    end[0] = 5;
    end[2] = static_cast<char>(nMonitorNo);
    end[3] = static_cast<char>(kStyleEndOfSecond);
    return out + end;
}

QByteArray FetalFrame(const QByteArray& payload, uint8_t nDevNo) {
    return linkframe::Frame(linkframe::kStyleFetal, vb::AsSpan(payload), nDevNo);
}

QByteArray MaternalFrame(const QByteArray& package, uint8_t nDevNo) {
    QByteArray f;
    Put16(f, static_cast<int>(package.size()) + 2);
    Put(f, nDevNo);
    Put(f, linkframe::kStyleMaternal);
    return f + package;
}

}  // namespace monitorsim
