#pragma once
// The demo curves a bed plays in demo mode: four fetal curves of one byte per second and three
// maternal waveforms handed out one second at a time in an endless loop. Read once at start-up
// from the files in the folder demo below the program folder; all zero until then.
#include <QString>
#include <array>
#include <cstdint>
#include <span>

namespace mdlDemo {

inline constexpr int32_t kFetalCount = 2400;  // 40 minutes, one value per second
inline constexpr int32_t kECGCount = 4288;    // every second byte is played
inline constexpr int32_t kRespCount = 120;
inline constexpr int32_t kPlethCount = 48;

extern std::array<uint8_t, kFetalCount> FHR1Demo;
extern std::array<uint8_t, kFetalCount> FHR2Demo;
extern std::array<uint8_t, kFetalCount> UADemo;
extern std::array<uint8_t, kFetalCount> AFMDemo;
extern std::array<uint8_t, kECGCount> ECGDemo;
extern std::array<uint8_t, kRespCount> RespDemo;
extern std::array<uint8_t, kPlethCount> PlethDemo;

// Fills the seven buffers from their files; a missing file leaves its buffer as it is.
void LoadDemoData();

// Reads the start of a file into buf (a shorter file leaves the rest zero). A missing or empty file
// shows the file check's message and leaves buf unchanged; true unless reading failed (then logged).
bool LoadFileToBuf(const QString& sFile, std::span<uint8_t> buf);

// One second of samples (conECGRate, conRESPRate, conPlethRate of them, at most buf's size), from
// the caller's position nPos onwards; nPos moves on and wraps at the end of the loop. A position
// outside the loop starts again at 0.
void GetDemoECG(std::span<uint8_t> buf, int32_t& nPos);
void GetDemoResp(std::span<uint8_t> buf, int32_t& nPos);
void GetDemoPleth(std::span<uint8_t> buf, int32_t& nPos);

}  // namespace mdlDemo
