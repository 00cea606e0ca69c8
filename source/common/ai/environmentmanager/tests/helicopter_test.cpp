// The gunship: its smoke, its bullet and prop damage weighted by box with the cooldown and the kill
// test, the gun's turning and its two aims, rotors, velocities, the set piece it rides, and the
// environment and combat managers handing it the strikes.
#include "source/common/ai/environmentmanager/helicopter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "library/physicslib/common/physicsobject.h"
#include "source/common/ai/animatedsetpiece/animatedsetpiece.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/combatmanager/combatmanager.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/npcai/bosstuning.h"
#include "source/common/assets/assetfactoryobjects/item/vehicleitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

using testsupport::MakeItem;

// One logged SpawnEffect call. The prop argument is dropped, so tests compare effect id, position
// and flag.
struct tSpawn {
    int32_t mId;
    COORD3 mPosition;
    int32_t mFlag;
};

class cRecordingHelicopterServices : public cHelicopterServices {
public:
    int32_t GetActiveBattleIndex(cScene*) override { return mBattle; }
    cAnimatedSetPiece* GetSetPiece(cScene*) override { return mSetPiece; }
    float GetClockSeconds(cScene*) override { return mClock; }
    // The upper body sits one unit above the actor's position. The near-target check in the sweep
    // test counts on that extra 1 in y.
    COORD3 GetUpperBodyPosition(const cGameActor& actor) override { return actor.GetPosition() + COORD3(0, 1, 0); }
    bool IsPlayerControlState2(const cGameActor&) override { return mControlState2; }
    // The handle returned is the log's size after the push, so handles run 1, 2, 3 in spawn order.
    // The smoke test relies on this when it expects handles 1 and 2 stopped and 3 moved. Clearing
    // mSpawns restarts the numbering.
    int32_t SpawnEffect(cDynamicProp&, int32_t id, const COORD3& position, int32_t flag) override {
        mSpawns.push_back({id, position, flag});
        return static_cast<int32_t>(mSpawns.size());
    }
    void MoveEffect(cScene*, int32_t handle, const COORD3& position) override {
        mMovedHandle = handle;
        mMovedTo = position;
    }
    void StopEffect(cScene*, int32_t handle) override { mStopped.push_back(handle); }
    void PlayGunSound(cDynamicProp&, int32_t type, const COORD3&) override { mGunSounds.push_back(type); }
    void PlayCue(cDynamicProp&, const char* cue, const COORD3&) override { mCues.push_back(cue); }
    // Compared by address, so with mPickup left null no prop counts as a pickup.
    bool IsPickupCandidate(const cDynamicProp& prop) override { return &prop == mPickup; }
    void ReactToHit(cDynamicProp& prop) override { mReactions.push_back(&prop); }
    void SetCollisionLayer(cPhysicsObject& object, uint32_t layer) override { mLayers.push_back({&object, layer}); }

    // -1 stands for no running battle. A test must set a battle id here before Update places the
    // burst line or the sweep; otherwise the aim point stays where the test put it.
    int32_t mBattle = -1;
    cAnimatedSetPiece* mSetPiece = nullptr;
    float mClock = 0.0f;
    bool mControlState2 = false;
    const cDynamicProp* mPickup = nullptr;
    std::vector<tSpawn> mSpawns;
    std::vector<int32_t> mStopped;
    int32_t mMovedHandle = -1;
    COORD3 mMovedTo;
    std::vector<int32_t> mGunSounds;
    std::vector<std::string> mCues;
    std::vector<cDynamicProp*> mReactions;
    std::vector<std::pair<cPhysicsObject*, uint32_t>> mLayers;
};

// Compares axis by axis, so a failure names the component that is off. The tolerance applies to
// each axis, not to the distance between the points.
void ExpectNear(const COORD3& a, const COORD3& b, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// Puts one helicopter prop into a small game world with a player as shooter and three spare props.
// The services, both boss tunings and the one-hit switch are global, so the fixture installs or
// saves them before a test and restores them afterwards.
class HelicopterTest : public ::testing::Test {
protected:
    static constexpr int32_t HELICOPTER_ID = 900;
    const COORD3 POSITION{100.0f, 20.0f, -50.0f};

    void SetUp() override {
        // Tests may overwrite the global tunings, so copies are taken before anything else and
        // written back in TearDown.
        mSavedTuning = gHelicopterBossTuning;
        mSavedArmy = gArmyBossTuning;
        // Installed before the prop is created, so that anything the helicopter asks for while it
        // is being built already reaches the recorder.
        SetHelicopterServices(&mServices);
        mServices.mSetPiece = &mSetPiece;
        mItem = MakeItem<cHelicopterItem>("Helicopter");
        mPropItem = MakeItem<cPhysicsItem>("Crate");
        tDynamicPropParams params;
        params.mItem = mItem.get();
        params.mPosition = POSITION;
        params.mInstanceId = HELICOPTER_ID;
        mProp = Environment().CreateDynamicProp(params);
        ASSERT_NE(mProp, nullptr);
        // The transform gets the position directly as well, because At() and the expected values
        // below measure from POSITION.
        mProp->mTransform->mPosition = POSITION;
        mProp->mTransform->mFlag2 |= tPropFlags::FLAG2_READY;
        // Creating the prop may already have attached a helicopter as its extension. If not, the
        // fixture builds one, owns it and attaches it by hand. mOwnHelicopter stays null in the
        // first case, which is how TearDown knows whether there is anything to detach.
        mHelicopter = mProp->GetExtension() != nullptr ? mProp->GetExtension()->AsHelicopter() : nullptr;
        if (mHelicopter == nullptr) {
            mOwnHelicopter = std::make_unique<cHelicopter>(mProp);
            mHelicopter = mOwnHelicopter.get();
            mProp->SetExtension(mHelicopter);
        }
        mShooter = std::make_unique<cPlayerActor>(&mWorld.Scene(), 0, 0);
        mGun = NewProp(COORD3(0, 0, 0));
        mStriker = NewProp(COORD3(0, 0, 0));
        mOther = NewProp(COORD3(0, 0, 0));
        // Sounds logged during set-up are dropped, so a test that looks at the log sees its own
        // sounds.
        mServices.mGunSounds.clear();
    }
    void TearDown() override {
        // The prop belongs to the world, which outlives this helicopter. The extension pointer is
        // therefore cleared first, or the prop would be left pointing at a destroyed object.
        if (mOwnHelicopter != nullptr) {
            mProp->SetExtension(nullptr);
            mOwnHelicopter.reset();
        }
        // mServices is a member of the fixture, so the global pointer to it must be gone before
        // the fixture is destroyed.
        SetHelicopterServices(nullptr);
        gHelicopterBossTuning = mSavedTuning;
        gArmyBossTuning = mSavedArmy;
        // Reset here rather than in the test that sets it, so a failed assertion there cannot
        // leave the switch on for later tests.
        gBossOneHitKills = false;
    }
    cEnvironmentManager& Environment() { return *mWorld.Scene().GetAIManager()->GetEnvironmentManager(); }
    cDynamicProp* NewProp(const COORD3& position) {
        tDynamicPropParams params;
        params.mItem = mPropItem.get();
        params.mPosition = position;
        cDynamicProp* prop = Environment().CreateDynamicProp(params);
        // Without this flag a strike would not be one that counts for damage. The strike table
        // assigns mFlag2 afresh and so has to put the flag back itself.
        prop->mTransform->mFlag2 |= cHelicopter::FLAG2_COUNTS_AS_THROWN;
        return prop;
    }
    // A model-space point of the helicopter in the world.
    COORD3 At(const COORD3& model) const { return POSITION + mProp->mTransform->mRotation.RotateVector(model); }

    // Declared first and so destroyed last: the shooter is built on this world's scene, and the
    // helicopter sits on a prop inside it.
    gametest::cGameWorld mWorld;
    tHelicopterBossTuning mSavedTuning;
    tArmyBossTuning mSavedArmy;
    cRecordingHelicopterServices mServices;
    cAnimatedSetPiece mSetPiece{nullptr};
    std::unique_ptr<cHelicopterItem> mItem;
    std::unique_ptr<cPhysicsItem> mPropItem;
    cDynamicProp* mProp = nullptr;
    cHelicopter* mHelicopter = nullptr;
    std::unique_ptr<cHelicopter> mOwnHelicopter;
    std::unique_ptr<cPlayerActor> mShooter;
    cDynamicProp* mGun = nullptr;
    cDynamicProp* mStriker = nullptr;
    cDynamicProp* mOther = nullptr;
};

TEST_F(HelicopterTest, StartsWithTheTunedHealthAndMarksItsProp) {
    EXPECT_EQ(mHelicopter->GetHealth(), 8000.0f);
    EXPECT_EQ(mHelicopter->GetMaxHealth(), 8000.0f);
    EXPECT_NE(mProp->mTransform->mFlag & cHelicopter::FLAG_HELICOPTER, 0u);
    EXPECT_STREQ(mHelicopter->GetTypeName(), "cHelicopter");
    EXPECT_EQ(mHelicopter->GetNumAttachSlots(), 5);
    EXPECT_TRUE(mHelicopter->HandlesNetworkRead() && mHelicopter->HandlesNetworkWrite());
}

// The steps lie at three quarters, half and a quarter of 8000, and the comparison is strict:
// exactly 6000 still shows no smoke and 5999 shows 346; exactly 2000 still shows 347 and 1999
// shows 348.
TEST_F(HelicopterTest, SmokeFollowsTheHealthAndAQuarterLeftShowsTheMiddleSmoke) {
    const struct {
        float mHealth;
        int32_t mSmoke;
    } cases[] = {{6000.0f, 0}, {5999.0f, 346}, {4000.0f, 346}, {3999.0f, 347}, {2000.0f, 347}, {1999.0f, 348}};
    int32_t spawns = 0;
    for (const auto& c : cases) {
        // Read before the update, because a spawn and a sound are expected just when the smoke
        // changes. The rows 4000 and 2000 keep the running effect and must not add a spawn.
        const int32_t before = mHelicopter->GetSmokeEffectId();
        // Health is written directly instead of through a hit, so no hit cue, timer or kill effect
        // mixes into the logs.
        mHelicopter->mHealth = c.mHealth;
        mHelicopter->Update(0.01f);
        EXPECT_EQ(mHelicopter->GetSmokeEffectId(), c.mSmoke) << c.mHealth;
        if (c.mSmoke != before) {
            ASSERT_EQ(mServices.mSpawns.size(), static_cast<size_t>(++spawns));
            EXPECT_EQ(mServices.mSpawns.back().mId, c.mSmoke);
            EXPECT_EQ(mServices.mSpawns.back().mFlag, 1);
            EXPECT_EQ(mServices.mGunSounds.back(), cHelicopter::GUN_SOUND_SMOKE);
        }
    }
    EXPECT_EQ(mServices.mStopped, (std::vector<int32_t>{1, 2})) << "each smoke stops when the next starts";
    EXPECT_EQ(mServices.mMovedHandle, 3) << "the running smoke follows the rotor";
}

// The cooldown is separate from mHitTimer. The first hit lands outside the boxes and leaves the
// timer at 0, yet the next one is already halved. The damage taken is the halved value, while the
// kill test compares health with the unhalved one.
TEST_F(HelicopterTest, BulletsWeighByBoxAndTheCooldownHalvesWhileTheKillTestUsesTheFullDamage) {
    // One radian of yaw makes world and model axes differ, so the rotor hit below passes only if
    // the point is taken back into model space before the box test.
    mProp->mTransform->mRotation = QUAT::FromAxisAngle(COORD3(0, 1, 0), 1.0f, false);
    // Outside both boxes: damage, but no answer, no timer and no cue.
    EXPECT_FALSE(mHelicopter->OnBulletHit(mShooter.get(), mProp, At(COORD3(0, 10, 0)), 0.0f));
    // A full bullet hit costs 20: 8000 - 20 = 7980.
    EXPECT_FLOAT_EQ(mHelicopter->GetHealth(), 7980.0f);
    EXPECT_EQ(mHelicopter->mHitTimer, 0);
    EXPECT_TRUE(mServices.mCues.empty());

    // In the rotor box of the turned helicopter, and within the cooldown now running.
    EXPECT_TRUE(mHelicopter->OnBulletHit(mShooter.get(), mProp, At(COORD3(6.5f, 1.5f, 1.0f)), 0.0f));
    // Half of 20 this time: 7980 - 10 = 7970.
    EXPECT_FLOAT_EQ(mHelicopter->GetHealth(), 7970.0f);
    EXPECT_EQ(mHelicopter->mHitTimer, 30);
    EXPECT_EQ(mServices.mCues, (std::vector<std::string>{"BulletHitRotor"}));
    // A point on a face lies inside.
    mProp->mTransform->mRotation = QUAT();
    // The rotation has just been reset, so these coordinates line up with the box faces: x = 7 is
    // still inside and 7.01 is out.
    EXPECT_TRUE(mHelicopter->IsInRotorBox(At(COORD3(7.0f, 1.5f, 1.0f))));
    EXPECT_FALSE(mHelicopter->IsInRotorBox(At(COORD3(7.01f, 1.5f, 1.0f))));
    EXPECT_TRUE(mHelicopter->IsInTailBox(At(COORD3(0.75f, -0.65f, -8.0f))));

    // Full damage would end the life: the killer and effect 52, though the halved hit leaves health.
    mHelicopter->mHealth = 15.0f;
    EXPECT_TRUE(mHelicopter->OnBulletHit(mShooter.get(), mProp, At(COORD3(0, 1.5f, 1)), 0.0f));
    // 15 - 20 is below zero, which names the killer and spawns the effect, but the halved hit
    // takes 10 and leaves 5.
    EXPECT_FLOAT_EQ(mHelicopter->GetHealth(), 5.0f);
    EXPECT_EQ(mHelicopter->GetKiller(), mShooter.get());
    ASSERT_EQ(mServices.mSpawns.size(), 1u);
    EXPECT_EQ(mServices.mSpawns[0].mId, cHelicopter::KILL_EFFECT);
    // This hit takes health from 5 to -5. The kill was already announced by the hit before, so no
    // second effect may follow.
    mHelicopter->OnBulletHit(mShooter.get(), mProp, At(COORD3(0, 1.5f, 1)), 0.0f);
    EXPECT_EQ(mServices.mSpawns.size(), 1u) << "one kill effect for one life";

    // No shooter, or one in control state 2: nothing at all.
    mHelicopter->mHealth = 1000.0f;
    // Both refusals come before any damage: the result is false and health stays at exactly 1000.
    EXPECT_FALSE(mHelicopter->OnBulletHit(nullptr, mProp, At(COORD3(0, 1.5f, 1)), 0.0f));
    mServices.mControlState2 = true;
    EXPECT_FALSE(mHelicopter->OnBulletHit(mShooter.get(), mProp, At(COORD3(0, 1.5f, 1)), 0.0f));
    EXPECT_EQ(mHelicopter->GetHealth(), 1000.0f);
}

TEST_F(HelicopterTest, TheOneHitSwitchKillsAndACooldownNeverEndsWithoutAnAnimation) {
    mHelicopter->OnBulletHit(mShooter.get(), mProp, At(COORD3(0, 1.5f, 1)), 0.0f);
    // Ten seconds would outlast the 6 s cooldown, but no animation is playing, so the cooldown
    // does not count down.
    mHelicopter->Update(10.0f);
    mHelicopter->OnBulletHit(mShooter.get(), mProp, At(COORD3(0, 1.5f, 1)), 0.0f);
    // 20 for the first hit and 10 for the second: 8000 - 30 = 7970.
    EXPECT_FLOAT_EQ(mHelicopter->GetHealth(), 7970.0f) << "the cooldown still halves";
    gBossOneHitKills = true;
    mHelicopter->OnBulletHit(mShooter.get(), mProp, At(COORD3(0, 1.5f, 1)), 0.0f);
    // The loss is 50000 even with the cooldown still running, and health is not clamped at zero:
    // it ends at -42030.
    EXPECT_FLOAT_EQ(mHelicopter->GetHealth(), 7970.0f - 50000.0f);
}

TEST_F(HelicopterTest, PropStrikesTakeTheirDamageFromTheKindOfPropAndTheBox) {
    // The rotor and tail points lie in their boxes. The body point, three units below the origin,
    // lies in neither and stands for a hit anywhere else on the hull. Unlike a bullet, a prop
    // striking there still returns true, starts the timer and plays a cue.
    const COORD3 rotor(0, 1.5f, 1), tail(0.25f, 0.6f, -7), body(0, -3, 0);
    const struct {
        bool mLight;
        bool mPickup;
        COORD3 mPoint;
        float mDamage;
        const char* mCue;
    } cases[] = {
        {true, false, rotor, 150, "ObjectHitRotor"},
        {true, false, tail, 300, "ObjectHitRotor"},
        {true, false, body, 50, "ObjectHitHelicopterBody"},
        {false, true, rotor, 1700, "ObjectHitRotor"},
        {false, true, tail, 2000, "ObjectHitRotor"},
        {false, true, body, 1000, "ObjectHitHelicopterBody"},
        {false, false, rotor, 2700, "ObjectHitRotor"},
        {false, false, tail, 3000, "ObjectHitRotor"},
        {false, false, body, 2000, "ObjectHitHelicopterBody"},
        // Where both boxes meet the rotor box is tried first.
        {false, false, COORD3(0.25f, 1.5f, -6.0f), 2700, "ObjectHitRotor"},
    };
    for (const auto& c : cases) {
        // The same prop strikes in each row, so the state must be reset: otherwise the repeat rule
        // would refuse the second row, and a running cooldown would halve its damage.
        mHelicopter->ResetHelicopterState();
        mServices.mCues.clear();
        mServices.mSpawns.clear();
        mServices.mReactions.clear();
        // Assigned rather than or-ed in, so the light bit from an earlier row does not carry over.
        mStriker->mTransform->mFlag2 =
            cHelicopter::FLAG2_COUNTS_AS_THROWN | (c.mLight ? cHelicopter::FLAG2_LIGHT_PROP : 0);
        mServices.mPickup = c.mPickup ? mStriker : nullptr;
        EXPECT_TRUE(mHelicopter->OnPropHit(mStriker, At(c.mPoint)));
        // Measured from 8000, the health the reset restores, so the loss is this row's full,
        // unhalved damage.
        EXPECT_FLOAT_EQ(8000.0f - mHelicopter->GetHealth(), c.mDamage) << c.mCue;
        EXPECT_EQ(mServices.mCues, (std::vector<std::string>{c.mCue}));
        EXPECT_EQ(mHelicopter->mHitTimer, 30);
        ASSERT_EQ(mServices.mSpawns.size(), 1u);
        EXPECT_EQ(mServices.mSpawns[0].mId, c.mLight ? 153 : 241);
        EXPECT_EQ(mServices.mReactions, (std::vector<cDynamicProp*>{mStriker}));
    }
}

// The repeat rule remembers just the last prop that counted. Striker twice in a row counts once,
// but striker, other, striker counts three times.
TEST_F(HelicopterTest, TheSamePropCountsOnceInARowCompanionsNeverAndAGoneOneIsForgotten) {
    const COORD3 rotor = At(COORD3(0, 1.5f, 1));
    EXPECT_TRUE(mHelicopter->OnPropHit(mStriker, rotor));
    EXPECT_FALSE(mHelicopter->OnPropHit(mStriker, rotor));
    EXPECT_FLOAT_EQ(mHelicopter->GetHealth(), 8000.0f - 2700.0f);
    EXPECT_EQ(mServices.mReactions.size(), 1u) << "a repeat does nothing at all";
    EXPECT_TRUE(mHelicopter->OnPropHit(mOther, rotor));
    EXPECT_TRUE(mHelicopter->OnPropHit(mStriker, rotor)) << "another counted in between";

    mHelicopter->SetCompanions(mOther, nullptr, false);
    // With no last prop remembered, the refusal that follows can come from mOther being a
    // companion and not from the repeat rule.
    mHelicopter->mLastHitProp.Clear();
    EXPECT_FALSE(mHelicopter->OnPropHit(mOther, rotor));

    // A prop that does not count still gets the hit reaction when it strikes a box, but no damage.
    mHelicopter->SetCompanions(nullptr, nullptr, false);
    const float health = mHelicopter->GetHealth();
    mServices.mReactions.clear();
    mServices.mSpawns.clear();
    // A prop already marked as recently hit does not count, even though it still carries the
    // thrown flag.
    mOther->mStateBits |= cDynamicProp::STATE_RECENTLY_HIT;
    EXPECT_FALSE(mHelicopter->OnPropHit(mOther, rotor));
    EXPECT_EQ(mHelicopter->GetHealth(), health);
    EXPECT_EQ(mServices.mReactions, (std::vector<cDynamicProp*>{mOther}));
    EXPECT_TRUE(mServices.mSpawns.empty());
    EXPECT_FALSE(mHelicopter->OnPropHit(mOther, At(COORD3(0, -3, 0)))) << "nor outside the boxes";
    EXPECT_EQ(mServices.mReactions.size(), 1u);

    // Makes mStriker the remembered prop again, so there is something for its removal to clear.
    EXPECT_TRUE(mHelicopter->OnPropHit(mStriker, rotor));
    mHelicopter->SetGun(mGun);
    // Removal must drop the stored references, or the helicopter would go on holding props that
    // have left the world. The last strike shows the effect: mStriker counts again at once, where
    // a remembered one would be refused as a repeat.
    mHelicopter->OnPropRemoved(mStriker);
    mHelicopter->OnPropRemoved(mGun);
    EXPECT_FALSE(mHelicopter->mLastHitProp.IsSet());
    EXPECT_FALSE(mHelicopter->mGun.IsSet());
    EXPECT_TRUE(mHelicopter->OnPropHit(mStriker, rotor));
}

TEST_F(HelicopterTest, TheGunTurnsThreeDegreesAnUpdateWithinItsPitchAndYawLimits) {
    mHelicopter->SetTargetActor(mShooter.get());
    mHelicopter->SetGun(mGun);
    mGun->mTransform->mPosition = POSITION;
    // No battle runs: only the turning towards the last aim point.
    mHelicopter->mAimPoint = POSITION + COORD3(10.0f, 0.0f, 10.0f);
    // Ten units along x and ten along z give a desired yaw of 45 degrees, pi/4. One update covers
    // 3 of them, 0.05236 rad, whatever the frame time.
    mHelicopter->Update(0.01f);
    EXPECT_NEAR(mHelicopter->mDesiredYaw, 0.7853982f, 1e-5f);
    EXPECT_NEAR(mHelicopter->mGunYaw, 0.05235988f, 1e-5f);
    EXPECT_FALSE(mHelicopter->IsOnTarget());
    // Fourteen more updates make fifteen in all, and 15 * 3 = 45 degrees, so the gun has just
    // arrived.
    for (int32_t i = 0; i < 14; ++i) mHelicopter->Update(0.01f);
    EXPECT_TRUE(mHelicopter->IsOnTarget());

    // Behind the helicopter the gun stops 60 degrees off the heading; straight up it stops at 45.
    mHelicopter->mAimPoint = POSITION + COORD3(0.0f, 100.0f, -1.0f);
    // Eighty updates would allow 240 degrees of turning, far more than needed, so what stops the
    // gun is its limits: pi/3 in yaw and pi/4 in pitch.
    for (int32_t i = 0; i < 80; ++i) mHelicopter->Update(0.01f);
    EXPECT_NEAR(mHelicopter->mGunYaw, 1.0471976f, 1e-4f);
    EXPECT_NEAR(mHelicopter->mGunPitch, 0.7853982f, 1e-5f);
}

// Walks one burst through its states by moving the clock by hand: warming up, shooting, resting.
// The delay and warm-up are blended from the target's distance to the winch, and the line of fire
// is laid out from the target's position.
TEST_F(HelicopterTest, TheBurstAimTakesItsTimingFromTheTargetsDistanceToTheWinch) {
    tHelicopterBossTuning& tuning = gHelicopterBossTuning;
    // With the winch at the origin and the target on the z axis, the target's z is its distance to
    // the winch.
    tuning.mWinchPosition = COORD3(0, 0, 0);
    tuning.mMinShootDelay = 1.0f, tuning.mMidShootDelay = 2.0f, tuning.mMaxShootDelay = 3.0f;
    tuning.mMinShootWarmup = 4.0f, tuning.mMidShootWarmup = 5.0f, tuning.mMaxShootWarmup = 6.0f;
    tuning.mShootLineLen = 10.0f;
    tuning.mShotLagFactor = 1.0f;
    tuning.mShootTime = 2.0f;
    mServices.mBattle = cBattleManager::BATTLE_HELICOPTER;
    mHelicopter->SetTargetActor(mShooter.get());
    mHelicopter->SetGun(mGun);

    mShooter->SetPosition(COORD3(0, 0, 30.0f));
    mHelicopter->Update(0.01f);
    EXPECT_FLOAT_EQ(mHelicopter->mShootDelay, 3.0f) << "beyond the far distance";
    EXPECT_FLOAT_EQ(mHelicopter->mWarmup, 6.0f);
    mShooter->SetPosition(COORD3(0, 0, 10.15f));
    mHelicopter->Update(0.01f);
    // Half-way through the nearer span: 1.5 lies between the delays 1 and 2, and 4.5 between the
    // warm-ups 4 and 5.
    EXPECT_FLOAT_EQ(mHelicopter->mShootDelay, 1.5f);
    EXPECT_FLOAT_EQ(mHelicopter->mWarmup, 4.5f);
    // The gun was created at the origin, so finding it at the helicopter's x shows that Update
    // moved it.
    EXPECT_NEAR(mGun->mTransform->mPosition.x, POSITION.x, 1e-4f) << "placed at the gun offset";

    // The line runs from 0.8 of its length behind the aim, pulled towards the winch near it.
    mShooter->SetPosition(COORD3(0, 0, 20.0f));
    mHelicopter->StartShooting();
    EXPECT_TRUE(mHelicopter->IsWarmingUp());
    EXPECT_EQ(mServices.mGunSounds.back(), cHelicopter::GUN_SOUND_BURST);
    // The burst was started at clock 0, so 5.5 is past the warm-up. The shooting time is counted
    // from this update, not from the end of the warm-up.
    mServices.mClock = 5.5f;
    mHelicopter->Update(0.01f);
    EXPECT_TRUE(mHelicopter->IsShooting());
    // The line is 10 long and begins 0.8 * 10 = 8 short of the target: 20 - 8 = 12.
    ExpectNear(mHelicopter->mLineStart, COORD3(0, 0, 12.0f));
    ExpectNear(mHelicopter->mAimPoint, COORD3(0, 0, 12.0f));
    mServices.mClock = 6.5f;
    mShooter->SetPosition(COORD3(0, 0, 25.0f));
    mHelicopter->Update(0.01f);
    // Mid-burst the start stays.
    ExpectNear(mHelicopter->mLineStart, COORD3(0, 0, 12.0f));
    // One of the 2 seconds has passed, so the aim is half-way along the line: 12 + 5 = 17. Had the
    // start followed the target to 25, it would be at 17 and the aim at 22.
    ExpectNear(mHelicopter->mAimPoint, COORD3(0, 0, 17.0f));
    mServices.mClock = 7.6f;
    mHelicopter->Update(0.01f);
    // The burst began at 5.5 and lasts 2 s, so 7.6 is just past its end at 7.5.
    EXPECT_EQ(mHelicopter->GetShootState(), cHelicopter::SHOOT_RESTING);
    EXPECT_FLOAT_EQ(mHelicopter->mRestStart, 7.6f);
    // Near the winch the start is pulled towards it: half-way at half the middle distance.
    mShooter->SetPosition(COORD3(0, 0, 10.0f));
    mHelicopter->Update(0.01f);
    // 10 - 8 = 2 would be the plain start. The target is at half the middle distance of 20, so
    // half of that is kept: 1.
    ExpectNear(mHelicopter->mLineStart, COORD3(0, 0, 1.0f));
    // At rest the aim is the line's start.
    ExpectNear(mHelicopter->mAimPoint, COORD3(0, 0, 1.0f));
}

// Two aims share this battle. A target 100 units off gets a sweep beside the helicopter that
// ignores the target's position, while one 10 units off is followed directly with smoothing.
TEST_F(HelicopterTest, TheArmySweepRunsBetweenItsEndsAndAimsAtANearTarget) {
    mServices.mBattle = cBattleManager::BATTLE_ARMY;
    mHelicopter->SetTargetActor(mShooter.get());
    mHelicopter->SetGun(mGun);
    mShooter->SetPosition(POSITION + COORD3(0, 0, 100.0f));
    mHelicopter->Update(0.01f);
    EXPECT_TRUE(mHelicopter->IsShooting());
    ExpectNear(mHelicopter->mAimPoint, POSITION + COORD3(10, -10, 10));
    mServices.mClock = 2.5f;
    mHelicopter->Update(0.01f);
    // Half-way between the ends at z = 10 and z = -10.
    ExpectNear(mHelicopter->mAimPoint, POSITION + COORD3(10, -10, 0));
    mServices.mClock = 4.6f;
    mHelicopter->Update(0.01f);
    // The flipped side swaps the ends, so the next sweep begins where the last one finished and
    // the aim does not jump.
    EXPECT_TRUE(mHelicopter->mSweepSide);
    // The sweep restarts from the other end.
    ExpectNear(mHelicopter->mAimPoint, POSITION + COORD3(10, -10, -10));

    mShooter->SetPosition(POSITION + COORD3(0, 0, 10.0f));
    // Zeroed so that the smoothing starts from a known point.
    mHelicopter->mSmoothedAim = COORD3(0, 0, 0);
    mHelicopter->Update(0.01f);
    // One update covers a quarter of the way from the old aim to the upper body: (100, 21, -40) /
    // 4 = (25, 5.25, -10).
    ExpectNear(mHelicopter->mAimPoint, (POSITION + COORD3(0, 1, 10.0f)) * 0.25f);
}

TEST_F(HelicopterTest, RotorsSpinAndVelocitiesComeFromTheMotionKeptOverAnEmptyFrame) {
    mHelicopter->Update(0.0f);
    mHelicopter->Update(0.5f);
    // The first rotor turns at pi radians a second. The second is six times as fast and its angle
    // wraps at 2 pi, so half a second gives 3 pi - 2 pi = pi.
    EXPECT_NEAR(mHelicopter->mRotorAngleA, 0.5f * PI, 1e-5f);
    EXPECT_NEAR(mHelicopter->mRotorAngleB, PI, 1e-4f) << "3 pi less one turn";
    mProp->mTransform->mPosition = POSITION + COORD3(1, 0, 0);
    mProp->mTransform->mRotation = QUAT::FromAxisAngle(COORD3(0, 1, 0), 0.1f, false);
    mHelicopter->Update(0.5f);
    // One unit in half a second gives 2 units a second.
    ExpectNear(mHelicopter->GetLinearVelocity(), COORD3(2, 0, 0));
    // The spin comes from the vector part of the rotation between frames: 2 * sin(0.1 / 2) / 0.5 =
    // 4 * sin(0.05), a touch below the exact 0.2.
    ExpectNear(mHelicopter->GetAngularVelocity(), COORD3(0, 4.0f * std::sin(0.05f), 0));
    // A frame of no length has no motion to divide by, so the earlier velocity must be kept rather
    // than become zero or infinite.
    mHelicopter->Update(0.0f);
    ExpectNear(mHelicopter->GetLinearVelocity(), COORD3(2, 0, 0));

    // The rotor tips turn with the first rotor.
    ExpectNear(mHelicopter->GetNamedPoint(cHelicopter::POINT_TAIL),
               mProp->mTransform->mPosition + mProp->mTransform->mRotation.RotateVector(COORD3(0.25f, 0.6f, -7)));
    mProp->mTransform->mRotation = QUAT();
    // The tip is 7 units out from a hub at (0, 1.5, 1). A quarter turn brings the front tip to the
    // -x side, hence (-7, 1.5, 1).
    mHelicopter->mRotorAngleA = 0.5f * PI;
    ExpectNear(mHelicopter->GetNamedPoint(cHelicopter::POINT_ROTOR_TIP_FRONT),
               mProp->mTransform->mPosition + COORD3(-7, 1.5f, 1));
    ExpectNear(mHelicopter->GetNamedPoint(0), mProp->mTransform->mPosition);
}

TEST_F(HelicopterTest, AnimationsRideTheSetPieceWithTheCompanionsAndTheCooldownRunsOnlyMeanwhile) {
    // The order is crossed on the set piece: the first companion rides point 2 and the second
    // rides point 1, with the helicopter itself on point 0.
    mHelicopter->SetCompanions(mStriker, mOther, false);
    // Lives on this test's stack, so the prop's pointer to it has to be cleared before the test
    // returns.
    cPhysicsObject body;
    mProp->mPhysicsObject = &body;
    mHelicopter->PlayAnimation("battle_helicopter_idle~prop.anm", true);
    // Looks the point up anew at each call, since a point disappears when its prop is taken off
    // the set piece.
    const auto point = [&](int32_t at) { return mSetPiece.FindPoint(0, at); };
    ASSERT_NE(point(0), nullptr);
    ASSERT_NE(point(1), nullptr);
    ASSERT_NE(point(2), nullptr);
    EXPECT_EQ(point(0)->mProp.Get(), mProp);
    EXPECT_EQ(point(0)->mFlags, 1u);
    EXPECT_EQ(point(2)->mProp.Get(), mStriker);
    EXPECT_EQ(point(2)->mFlags, 2u);
    EXPECT_EQ(point(1)->mProp.Get(), mOther);
    EXPECT_NE(mProp->GetDynamicTransform()->mFlag3 & cAnimatedSetPiece::FLAG3_ON_SET_PIECE, 0u);
    EXPECT_TRUE(mHelicopter->mAnimPlaying);
    EXPECT_TRUE(mHelicopter->mAnimFlag);
    ASSERT_FALSE(mServices.mLayers.empty());
    EXPECT_EQ(mServices.mLayers.back(), std::make_pair(&body, cHelicopter::LAYER_NORMAL));

    // Starts the cooldown with a full hit, 8000 - 20 = 7980. No update runs before the animation
    // stops, so none of it has elapsed yet.
    mHelicopter->OnBulletHit(mShooter.get(), mProp, At(COORD3(0, 1.5f, 1)), 0.0f);
    mHelicopter->StopAnimation();
    EXPECT_EQ(point(0), nullptr);
    EXPECT_EQ(mProp->GetDynamicTransform()->mFlag3 & cAnimatedSetPiece::FLAG3_ON_SET_PIECE, 0u);
    EXPECT_EQ(point(1), nullptr);

    // No bank holds the animation here, so it has no length and plays through this frame: the cooldown
    // runs its 6 s, then stops.
    mHelicopter->PlayAnimation("battle_helicopter_idle~prop.anm", false);
    mHelicopter->Update(6.0f);
    EXPECT_FALSE(mHelicopter->mAnimPlaying);
    mHelicopter->OnBulletHit(mShooter.get(), mProp, At(COORD3(0, 1.5f, 1)), 0.0f);
    // Two full hits: 8000 - 20 - 20. A cooldown still running would have left 7970.
    EXPECT_FLOAT_EQ(mHelicopter->GetHealth(), 7960.0f) << "the cooldown ended while the animation played";

    mHelicopter->SetNoCollide();
    EXPECT_EQ(mServices.mLayers.back().second, cHelicopter::LAYER_NO_COLLIDE);
    mProp->mPhysicsObject = nullptr;
}

TEST_F(HelicopterTest, TheEnvironmentAndCombatManagersHandItTheStrikes) {
    const COORD3 rotor = At(COORD3(0, 1.5f, 1));
    EXPECT_TRUE(Environment().OnPropContact(mStriker, mProp, rotor));
    // The helicopter may be either side of the contact. A different striker is used here, because
    // the first one would be refused as a repeat.
    EXPECT_TRUE(Environment().OnPropContact(mProp, mOther, rotor));
    EXPECT_FALSE(Environment().OnPropContact(mStriker, mOther, rotor)) << "no helicopter among them";
    // The second strike falls in the cooldown of the first: 2700 + 1350 = 4050, which is 2 * 2700
    // * 0.75.
    EXPECT_FLOAT_EQ(mHelicopter->GetHealth(), 8000.0f - 2 * 2700.0f * 0.75f);

    cCombatManager combat(&mWorld.Scene());
    tBulletHitRecord record;
    record.mPosition = rotor;
    // The record carries an instance id and no pointer, so the combat manager has to find the
    // helicopter through the scene. The id must match the one given to the prop in SetUp.
    record.mHitPropId = HELICOPTER_ID;
    const float health = mHelicopter->GetHealth();
    combat.OnBulletHitProp(reinterpret_cast<tAIWord>(mShooter.get()), reinterpret_cast<tAIWord>(&record));
    // Props and bullets share one cooldown: the strikes above halve this bullet from 20 to 10.
    EXPECT_FLOAT_EQ(mHelicopter->GetHealth(), health - 10.0f);
    EXPECT_EQ(mHelicopter->mHitTimer, 30);
}

TEST_F(HelicopterTest, KeepsTheReceivedStateDoubleBuffered) {
    cVehicleNetState base;
    uint8_t input[cVehicleNetState::INPUT_WIRE_SIZE] = {};
    // Four bytes are fewer than the wire size, so the read is refused and the received state stays
    // unmarked. The full-sized buffer below is accepted and marks it dirty.
    EXPECT_FALSE(mHelicopter->ReadNetworkExtra(base, input, 4));
    EXPECT_EQ(mHelicopter->GetReceivedState().mDirty, 0);
    EXPECT_TRUE(mHelicopter->ReadNetworkExtra(base, input, sizeof(input)));
    EXPECT_EQ(mHelicopter->GetReceivedState().mDirty, 1);
}

}  // namespace
