/*
 * Turns requests for an alarm level into one sound at a time. SetSound starts a level's file when
 * nothing of the same or a higher level is being held, and TaskRun must be called regularly to
 * release the hold after the level's play time. Playing goes through an AlarmSoundPlayer, so the
 * rules for levels and volume do not depend on the audio system.
 */
#include "Viewer/bed/clsAlarmSound.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>
#include <map>

#include "common/funlib/ErrorLog.h"
#include "common/funlib/Settings.h"
#include "common/funlib/Tick.h"
#include "common/funlib/Values.h"
#include "common/platform/Paths.h"
#include "common/vb/Convert.h"

namespace {

const QString kApp = QStringLiteral("Calvora");
const QString kSection = QStringLiteral("Alarm");
const QString kKey = QStringLiteral("nVolume");

class SystemSoundPlayer final : public AlarmSoundPlayer {
public:
    void Play(const QString& sFile, int32_t nVolume) override {
        // Looked up on each call, so sound works as soon as an output appears; the log flag is not
        // cleared again, which limits the message to one per player.
        if (QMediaDevices::audioOutputs().isEmpty()) {
            if (!m_bNoDeviceLogged)
                mdlFunLib::LogError(QStringLiteral("clsAlarmSound.SetSound"),
                                    QStringLiteral("No audio output: alarm sounds cannot be played."), 0);
            m_bNoDeviceLogged = true;
            return;
        }
        if (m_playing != nullptr) m_playing->stop();
        // A path not seen before gets an empty entry here, which the next lines fill. Later calls
        // reuse the loaded effect.
        auto& effect = m_effects[sFile];
        if (!effect) {
            effect = std::make_unique<QSoundEffect>();
            effect->setSource(QUrl::fromLocalFile(sFile));
        }
        effect->setVolume(static_cast<float>(nVolume) / 65535.0f);
        effect->play();
        m_playing = effect.get();
    }

private:
    std::map<QString, std::unique_ptr<QSoundEffect>> m_effects;
    // Points into m_effects and stays valid because entries are not removed from the map while the
    // player lives.
    QSoundEffect* m_playing = nullptr;
    bool m_bNoDeviceLogged = false;
};

}  // namespace

std::unique_ptr<AlarmSoundPlayer> MakeSystemSoundPlayer() {
    return std::make_unique<SystemSoundPlayer>();
}

clsAlarmSound::clsAlarmSound(std::unique_ptr<AlarmSoundPlayer> player)
    : m_player(player ? std::move(player) : MakeSystemSoundPlayer()) {
    LoadAttr();
    Reset();
    // Requests stay silent until Start has set the files, or SetSoundEn turns the switch on.
    bSoundEn = false;
}

clsAlarmSound::~clsAlarmSound() = default;

void clsAlarmSound::LoadAttr() {
    nVolume = mdlFunLib::GetSettingLong(kSection, kKey, 2, 0, 3);
}

void clsAlarmSound::SaveAttr() const {
    mdlFunLib::MySaveSetting(kApp, kSection, kKey, QString::number(nVolume));
}

void clsAlarmSound::SetSoundFile(int32_t nLevel, const QString& sFile, int32_t nKeepMs) {
    if (nLevel < 1 || nLevel > 3) return;
    sSoundFile[static_cast<size_t>(nLevel - 1)] = sFile;
    nSoundKeep[static_cast<size_t>(nLevel - 1)] = nKeepMs;
}

void clsAlarmSound::Start(const QString& sFolder) {
    for (int32_t n = 1; n <= 3; ++n) {
        const auto i = static_cast<size_t>(n - 1);
        SetSoundFile(n, platform::JoinPath(sFolder, QString::fromLatin1(kFiles[i])), kPlayMs[i]);
    }
    bSoundEn = true;
}

void clsAlarmSound::SetSound(int32_t nNewLevel) {
    // Noted before the checks, so LastRequest also reports a level that was refused.
    m_nLastRequest = nNewLevel;
    // Only the three levels have a file; the evaluation never asks for another.
    if (!bSoundEn || nSoundLevel >= nNewLevel || nNewLevel < 1 || nNewLevel > 3) return;
    // The level is held for its play time even when the volume is 0 or no file is set.
    nSoundLevel = nNewLevel;
    if (nVolume > 0) {
        // Spreads steps 1 to 3 over the player's range: step 2 gives 2 * 65535 / 3 = 43690, which
        // the system player turns into about 0.67.
        const int32_t v = vb::CLng(static_cast<double>(mdlFunLib::MinVar(nVolume, 3)) * 65535.0 / 3.0);
        const QString& sFile = sSoundFile[static_cast<size_t>(nSoundLevel - 1)];
        if (!sFile.isEmpty()) m_player->Play(sFile, v);
    }
    nSoundTick = mdlFunLib::TickCount();
}

void clsAlarmSound::TaskRun() {
    // The test for a level above 0 also guards the index. Reset only ends the hold and does not
    // stop the player: level 1 with 3000 ms may sound again once more than 3000 ms have passed.
    if (nSoundLevel > 0 && mdlFunLib::TickDiff(mdlFunLib::TickCount(), nSoundTick) >
                               nSoundKeep[static_cast<size_t>(nSoundLevel - 1)])
        Reset();
}
