// The gunship battle's bomb-fly trail over a scene's AI manager: its effect and fly sound follow the
// lerped point and stop where they are once the trail time has passed.
#include <gtest/gtest.h>

#include "library/renderlib/common/particleeffectmanager.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/effectspawner/effectspawner.h"
#include "source/common/ai/npcai/bossstates/bosslogic.h"
#include "source/common/ai/npcai/bosstuning.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

// Steps a bomb-fly trail by hand and checks the particle effect and the sound request it drives
// through the scene's AI manager. Set-up leaves an active trail from (0, 10, 0) to (3, 4, 0) with
// its effect started at the first point, so a test only has to pass time steps to Update. The
// audio manager and the boss tuning are global, so what one test leaves in them is cleared before
// the next.
class BombFlyTrail : public ::testing::Test {
protected:
    void SetUp() override {
        cAudioManager::Instance().ClearPropAudio();
        mParticles = &mWorld.Scene().GetAIManager()->GetEffectSpawner()->GetParticleManager();
        cParticleEffect* definition = mParticles->GetDefinition(mParticles->AddDefinition("bombfly"));
        definition->mBurstLength = 300;
        definition->mParticleLife = 10.0f;
        mTrail.mStart = COORD3(0.0f, 10.0f, 0.0f);
        mTrail.mEnd = COORD3(3.0f, 4.0f, 0.0f);
        mTrail.mActive = true;
        mTrail.mEffect = mParticles->StartEffectAt(0, PARTICLE_NO_OWNER, mTrail.mStart, 0, 0);
        ASSERT_NE(mTrail.mEffect, tBombFlyTrail::NONE);
    }
    void TearDown() override {
        // The zero trail time of the second test would otherwise reach later tests, and the first
        // one expects 1.5.
        gVodevidaBossTuning = tVodevidaBossTuning{};
        cAudioManager::Instance().ClearPropAudio();
    }
    cAIManager* AI() { return mWorld.Scene().GetAIManager(); }
    gametest::cGameWorld mWorld;
    cParticleEffectManager* mParticles = nullptr;
    tBombFlyTrail mTrail;
};

TEST_F(BombFlyTrail, TheEffectAndTheFlySoundFollowTheLerpedPointUntilTheTrailTime) {
    EXPECT_EQ(gVodevidaBossTuning.mBarrageTrailTime, 1.5f) << "the trail lasts 1.5 s unless a file says";
    // Kept here because the trail drops its own handle when it ends, while the instance is still
    // looked up afterwards.
    const int32_t effect = mTrail.mEffect;
    mTrail.Update(0.5f, AI());
    // 0.5 s of 1.5 s is a third of the way: x = 3 / 3 = 1 and y = 10 - 6 / 3 = 8.
    const COORD3 third(1.0f, 8.0f, 0.0f);
    ASSERT_NE(mParticles->GetEffect(effect), nullptr);
    EXPECT_EQ(mParticles->GetEffect(effect)->mPosition, third);
    cAudioManager& audio = cAudioManager::Instance();
    const int32_t request = mTrail.mAudioRequest;
    ASSERT_NE(request, tBombFlyTrail::NONE);
    const cAudioManager::tPropSound* sound = audio.GetSound(request);
    ASSERT_NE(sound, nullptr);
    EXPECT_STREQ(sound->mName, "GunshipBombFly");
    EXPECT_STREQ(sound->mBank, "fx_gunship");
    EXPECT_STREQ(sound->mSubMix, cAudioManager::GetActorAudioRole(nullptr));
    EXPECT_EQ(sound->mPosition, third);
    // Not the trail's own speed, which is 3 / 1.5 = 2 along x and -6 / 1.5 = -4 along y.
    EXPECT_EQ(sound->mVelocity, COORD3(3.0f, 3.0f, 3.0f));
    // Later posts move the sound already playing.
    mTrail.Update(0.5f, AI());
    EXPECT_EQ(mTrail.mAudioRequest, request);
    EXPECT_EQ(audio.GetSound(request)->mPosition, COORD3(2.0f, 6.0f, 0.0f));
    // Elapsed equal to the trail time ends it: both stop where they were, unmoved.
    mTrail.Update(0.5f, AI());
    EXPECT_FALSE(mTrail.mActive);
    EXPECT_EQ(mTrail.mEffect, tBombFlyTrail::NONE);
    EXPECT_EQ(mTrail.mAudioRequest, tBombFlyTrail::NONE);
    ASSERT_NE(mParticles->GetEffect(effect), nullptr);
    // The effect is asked to stop, not removed, so its instance can still be found.
    EXPECT_NE(mParticles->GetEffect(effect)->mFlags & tParticleEffectInstance::FLAG_STOP_REQUESTED, 0);
    EXPECT_EQ(mParticles->GetEffect(effect)->mPosition, COORD3(2.0f, 6.0f, 0.0f));
    EXPECT_EQ(audio.GetSound(request), nullptr);
    // An inactive trail does nothing.
    mTrail.Update(1.0f, AI());
    EXPECT_FLOAT_EQ(mTrail.mElapsed, 1.5f);
}

TEST_F(BombFlyTrail, ATrailTimeOfZeroEndsAtOnceWithoutANaN) {
    gVodevidaBossTuning.mBarrageTrailTime = 0.0f;
    const int32_t effect = mTrail.mEffect;
    // Zero elapsed over a zero trail time would be 0 / 0; the trail ends before that can reach the
    // effect's position.
    mTrail.Update(0.0f, AI());
    EXPECT_FALSE(mTrail.mActive);
    EXPECT_EQ(mParticles->GetEffect(effect)->mPosition, COORD3(0.0f, 10.0f, 0.0f));
    EXPECT_EQ(mTrail.mAudioRequest, tBombFlyTrail::NONE) << "no sound was started";
}

}  // namespace
