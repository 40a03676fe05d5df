#pragma once
// The one alarm sound of the viewer: a wave file per alarm level, one of four volume steps set on
// the sound itself (never on the system mixer), a higher level interrupting a lower one, and a
// play time per level after which the same or a lower level may sound again.
#include <QString>
#include <array>
#include <cstdint>
#include <memory>

// What plays the files; the real one is Qt's sound effect, tests use a fake.
class AlarmSoundPlayer {
public:
    virtual ~AlarmSoundPlayer() = default;
    // Starts sFile at once, replacing the sound playing; nVolume 0..65535 applies to this sound only.
    virtual void Play(const QString& sFile, int32_t nVolume) = 0;
};

// Plays through QSoundEffect; without an audio output it stays silent and logs that once.
[[nodiscard]] std::unique_ptr<AlarmSoundPlayer> MakeSystemSoundPlayer();

class clsAlarmSound {
public:
    // The files in the program folder for levels 1, 2, 3 and how long each plays, in ms.
    static constexpr std::array<const char*, 3> kFiles{"AlarmL.wav", "AlarmM.wav", "AlarmH.wav"};
    static constexpr std::array<int32_t, 3> kPlayMs{3000, 4000, 5000};

    // Without a player the system's is used.
    explicit clsAlarmSound(std::unique_ptr<AlarmSoundPlayer> player = nullptr);
    ~clsAlarmSound();
    clsAlarmSound(const clsAlarmSound&) = delete;
    clsAlarmSound& operator=(const clsAlarmSound&) = delete;

    void Reset() { nSoundLevel = 0; }
    void TaskRun();
    void SetSound(int32_t nNewLevel);
    void LoadAttr();
    void DefaultAttr() { nVolume = 2; }
    void SaveAttr() const;

    // The start-up's step that makes alarms audible: the three levels get the shipped files of
    // sFolder with their play times, and the play switch goes on.
    void Start(const QString& sFolder);
    // One level's file and play time (levels 1..3; others are ignored).
    void SetSoundFile(int32_t nLevel, const QString& sFile, int32_t nKeepMs);
    void SetSoundEn(bool bEn) { bSoundEn = bEn; }
    [[nodiscard]] bool SoundEn() const { return bSoundEn; }
    [[nodiscard]] int32_t SoundLevel() const { return nSoundLevel; }
    // The level of the latest request, whether or not it started a sound; 0 after ClearRequest.
    [[nodiscard]] int32_t LastRequest() const { return m_nLastRequest; }
    void ClearRequest() { m_nLastRequest = 0; }

    int32_t nVolume = 2;

private:
    std::unique_ptr<AlarmSoundPlayer> m_player;
    bool bSoundEn = false;
    int32_t nSoundLevel = 0;
    int32_t nSoundTick = 0;
    std::array<int32_t, 3> nSoundKeep{};
    std::array<QString, 3> sSoundFile;
    int32_t m_nLastRequest = 0;
};
