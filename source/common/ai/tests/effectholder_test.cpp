// The effect holder's stop: the effect, the positions, the track, then the holder's own reset.
#include "source/common/ai/effectspawner/effectholder.h"

#include <gtest/gtest.h>

#include "library/renderlib/common/particleeffectmanager.h"
#include "source/common/audio/audiomanager.h"

namespace {

// StopEffects calls Reset virtually, so the override catches the holder's fields at that very
// moment. Checks made after StopEffects returns could not tell whether a field was cleared before
// the reset or after it. The override does not call the base Reset.
class cCountingHolder : public cEffectHolder {
public:
    void Reset() override {
        ++mResets;
        // The reset runs last: everything else is already forgotten.
        mSawEverythingStopped = mEffectManager == nullptr && mEffect == -1 && mSoundTrack == -1;
    }
    int32_t mResets = 0;
    bool mSawEverythingStopped = false;
};

class EffectHolder : public ::testing::Test {
protected:
    void SetUp() override {
        mParticles.ResetAll();
        // The audio manager is one instance shared by the cases, so it is cleared on both sides of
        // a case. The exact stopped-track counts expected below, 1 and 0, rest on starting from a
        // cleared manager.
        cAudioManager::Instance().ClearPropAudio();
    }
    void TearDown() override {
        mParticles.ResetAll();
        cAudioManager::Instance().ClearPropAudio();
    }
    cParticleEffectManager mParticles;
};

TEST_F(EffectHolder, StopEffectsStopsTheEffectAndTheTrackThenResets) {
    cParticleEffect* definition = mParticles.GetDefinition(mParticles.AddDefinition("spark"));
    definition->mBurstLength = 300;
    definition->mParticleLife = 1.0f;
    cAudioManager& audio = cAudioManager::Instance();
    const int32_t track = audio.StartSound("hiss", "props", COORD3(), COORD3(), "Default");
    ASSERT_NE(track, -1);

    cCountingHolder holder;
    holder.mEffectManager = &mParticles;
    holder.mEffect = mParticles.StartEffectAt(0, PARTICLE_NO_OWNER, COORD3(1.0f, 2.0f, 3.0f), 0, 0);
    ASSERT_NE(holder.mEffect, -1);
    // The handle is copied first because StopEffects overwrites the holder's own with -1.
    const int32_t effect = holder.mEffect;
    holder.mPositions[0] = COORD3(1.0f, 2.0f, 3.0f);
    holder.mPositions[1] = COORD3(4.0f, 5.0f, 6.0f);
    holder.mSoundTrack = track;

    holder.StopEffects();
    // A stop is a request: with no particle update since, the instance still exists and carries
    // the flag.
    ASSERT_NE(mParticles.GetEffect(effect), nullptr);
    EXPECT_NE(mParticles.GetEffect(effect)->mFlags & tParticleEffectInstance::FLAG_STOP_REQUESTED, 0);
    EXPECT_EQ(holder.mEffectManager, nullptr);
    EXPECT_EQ(holder.mEffect, -1);
    EXPECT_EQ(holder.mPositions[0], COORD3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(holder.mPositions[1], COORD3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(holder.mSoundTrack, -1);
    EXPECT_EQ(audio.GetStoppedTrackCount(), 1);
    EXPECT_EQ(audio.GetLastStoppedTrack(), track);
    EXPECT_EQ(audio.GetLastStopTrackArgument(), -2);
    EXPECT_EQ(audio.GetSound(track), nullptr);
    EXPECT_EQ(holder.mResets, 1);
    EXPECT_TRUE(holder.mSawEverythingStopped);
}

TEST_F(EffectHolder, NothingHeldOrAudioOffStopsNothing) {
    cAudioManager& audio = cAudioManager::Instance();
    cCountingHolder empty;
    empty.StopEffects();
    EXPECT_EQ(audio.GetStoppedTrackCount(), 0);
    EXPECT_EQ(empty.mResets, 1);

    // An effect handle without a manager is forgotten all the same.
    cCountingHolder managerless;
    // 7 comes from no started effect, and with no manager there is nobody to pass it to.
    managerless.mEffect = 7;
    managerless.StopEffects();
    EXPECT_EQ(managerless.mEffect, -1);

    const int32_t track = audio.StartSound("hiss", "props", COORD3(), COORD3(), "Default");
    // Audio goes off after the track has started, so there is a real track that could have been
    // stopped and that GetSound can still find.
    audio.SetAudioEnabled(false);
    cCountingHolder holder;
    holder.mSoundTrack = track;
    holder.StopEffects();
    EXPECT_EQ(holder.mSoundTrack, -1);
    EXPECT_EQ(audio.GetStoppedTrackCount(), 0);  // audio off: the track is left to the engine's own shutdown
    EXPECT_NE(audio.GetSound(track), nullptr);
}

}  // namespace
