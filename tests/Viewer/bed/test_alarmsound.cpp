// The alarm sound: the play switch, levels interrupting and waiting for each other, the volume on
// the sound itself, the stored volume step, and the shipped files matching their play times.
#include <gtest/gtest.h>

#include <QFile>

#include "Viewer/bed/clsAlarmSound.h"
#include "common/funlib/Settings.h"
#include "tests/Viewer/bed/AlarmFixture.h"

namespace {

class AlarmSoundTest : public bedtest::AlarmWorld {
protected:
    AlarmSoundTest() {
        auto player = std::make_unique<bedtest::FakePlayer>();
        // The record is shared with the player and has to be fetched before the move below, after
        // which the local pointer is empty.
        log = player->played;
        sound = std::make_unique<clsAlarmSound>(std::move(player));
        // A sound that was never started stays off, as OffAtCreationPlaysNothing shows, so the
        // other tests depend on this call.
        sound->Start(QStringLiteral("/p"));
    }
    // The files played so far, by their level letter.
    std::string Played() const {
        // With a four-character ending such as .wav, size - 5 is the last character before the
        // dot. A name shorter than five characters would index out of range.
        std::string s;
        for (const auto& p : *log) s += p.sFile.at(p.sFile.size() - 5).toLatin1();
        return s;
    }
    // The clock moves first, so that TaskRun already sees the elapsed time and can release a level
    // whose play time is over.
    void Wait(uint32_t ms) {
        clock.AdvanceMs(ms);
        sound->TaskRun();
    }

    std::shared_ptr<std::vector<bedtest::FakePlayer::Played>> log;
    std::unique_ptr<clsAlarmSound> sound;
};

TEST_F(AlarmSoundTest, OffAtCreationPlaysNothing) {
    auto player = std::make_unique<bedtest::FakePlayer>();
    const auto played = player->played;
    clsAlarmSound fresh(std::move(player));
    EXPECT_FALSE(fresh.SoundEn());
    fresh.SetSound(3);
    // A request made while the sound is off must not be remembered either, or it would hold back
    // later levels.
    EXPECT_EQ(fresh.SoundLevel(), 0);
    EXPECT_TRUE(played->empty());
}

// The clock stands still here, so every request falls within the play time of the first sound. The
// lower level 1 and the repeated 2 are dropped, 3 cuts in, and only Reset lets level 1 through.
TEST_F(AlarmSoundTest, HigherLevelsInterruptLowerOnesWait) {
    sound->SetSound(2);
    sound->SetSound(1);
    sound->SetSound(2);
    EXPECT_EQ(Played(), "M");
    sound->SetSound(3);
    EXPECT_EQ(Played(), "MH");
    sound->Reset();
    sound->SetSound(1);
    EXPECT_EQ(Played(), "MHL");
}

TEST_F(AlarmSoundTest, ALevelMayPlayAgainOnlyAfterItsPlayTime) {
    clock.SetMs(64000);  // the play time runs across the wrap of the tick
    sound->SetSound(3);
    // The table is indexed by level - 1. At exactly the play time the level is still held; one
    // more millisecond frees it.
    Wait(clsAlarmSound::kPlayMs[2]);
    sound->SetSound(3);
    EXPECT_EQ(Played(), "H");
    Wait(1);
    sound->SetSound(3);
    EXPECT_EQ(Played(), "HH");
}

TEST_F(AlarmSoundTest, VolumeStepsGoToTheSoundAndZeroStillHoldsTheLevel) {
    // The steps are thirds of the full 65535: 65535 / 3 = 21845, and twice that is 43690.
    const std::pair<int32_t, int32_t> steps[] = {{1, 21845}, {2, 43690}, {3, 65535}};
    for (const auto& [step, v] : steps) {
        sound->nVolume = step;
        // Without Reset the level 1 of the previous round would still be held and the next request
        // would play nothing.
        sound->Reset();
        sound->SetSound(1);
        EXPECT_EQ(log->back().nVolume, v) << step;
    }
    // Emptied so that the final check speaks only for requests made at volume 0.
    log->clear();
    sound->nVolume = 0;
    sound->Reset();
    sound->SetSound(2);
    sound->SetSound(1);
    sound->SetSound(2);
    EXPECT_EQ(sound->SoundLevel(), 2);
    sound->SetSound(3);
    EXPECT_EQ(sound->SoundLevel(), 3);
    EXPECT_TRUE(log->empty());
}

TEST_F(AlarmSoundTest, StoredVolumeIsClampedOnLoad) {
    const std::pair<const char*, int32_t> cases[] = {{"7", 3}, {"-1", 0}, {"1", 1}};
    for (const auto& [text, expected] : cases) {
        mdlFunLib::MySaveSetting("Calvora", "Alarm", "nVolume", text);
        sound->LoadAttr();
        EXPECT_EQ(sound->nVolume, expected) << text;
    }
    // With nothing stored, loading falls back to step 2. It also means that the "3" read at the
    // end can only have come from SaveAttr.
    mdlFunLib::MyDeleteSetting("Calvora", "Alarm", "nVolume");
    sound->LoadAttr();
    EXPECT_EQ(sound->nVolume, 2);
    sound->nVolume = 3;
    sound->SaveAttr();
    EXPECT_EQ(mdlFunLib::MyGetSetting("Calvora", "Alarm", "nVolume", ""), "3");
}

// The play time of each level is the length of its shipped file, so that a level repeats right
// after its sound ends.
TEST(AlarmSoundFiles, PlayTimesMatchTheShippedFiles) {
    for (size_t i = 0; i < 3; ++i) {
        QFile f(testsupport::SourceDir() + "/data/" + clsAlarmSound::kFiles[i]);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << clsAlarmSound::kFiles[i];
        const QByteArray b = f.readAll();
        ASSERT_GE(b.size(), 44);
        ASSERT_EQ(b.left(4), "RIFF");
        const auto le32 = [&b](int at) {
            // Each byte goes through uint8_t first, because a plain char may be signed and a value
            // above 127 would otherwise spread its sign over the upper bytes.
            return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) |
                   static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8 |
                   static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16 |
                   static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
        };
        // Offsets 28 and 40 hold the byte rate and the data size only in the plain 44-byte WAV
        // header, where the data chunk directly follows a 16-byte format chunk. A file with extra
        // chunks in between would be misread here.
        const uint32_t byteRate = le32(28);
        const uint32_t dataSize = le32(40);
        ASSERT_GT(byteRate, 0U);
        // Widened before multiplying, since 32 bits overflow once the data exceeds about 4.29
        // million bytes. For example, 12000 bytes at 8000 bytes per second give 1500 ms.
        EXPECT_EQ(static_cast<int64_t>(dataSize) * 1000 / byteRate, clsAlarmSound::kPlayMs[i]);
    }
}

}  // namespace
