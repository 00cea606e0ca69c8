// A zombie's fire, freeze and electrify effects frame by frame over a recording stand-in for the
// game: lighting, burning, charring and putting out; the freeze machine and thawing; the electrify
// hold and drain; torch touches; and the burning-zombie ambience's slots.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/tests/zombietestworld.h"
#include "source/common/ai/zombieeffects.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/audio/zombiencemanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/packetbuffer.h"

namespace {

using zombietest::cZombieTestWorld;

// Records each request the effect code makes and answers with fixed values, so a test reads back
// what was asked for. Nothing is carried out: a hit takes no health and an event reaches no
// handler. The lists grow until a test clears them.
class cRecordingEffects : public cZombieEffectServices {
public:
    struct tFlame {
        std::string mName;
        COORD3 mPosition;
    };
    std::vector<tHitInfo> mHits;
    std::vector<int32_t> mBroadcasts;
    // Only the latest event of this type is kept, as a copy, so it can be read after the sender's
    // own event is gone. Count tells how many were sent.
    cTimedEffectBroadcastEvent mLastTimedEffect;
    cZombieExplodeLimbsBroadcastEvent mLastExplode;
    std::vector<tFlame> mFlames;
    std::vector<int32_t> mStopped;
    std::map<int32_t, COORD3> mMoved;
    std::vector<int32_t> mSparks;
    std::vector<float> mSparkEnds;
    int32_t mFreezeSounds = 0;
    int32_t mElectrifySounds = 0;
    std::vector<int32_t> mRegistered;
    std::vector<int32_t> mForgotten;
    // RandomFloat returns this share of the range asked for, so 0.5 gives the midpoint: a time
    // between 40 and 70 s comes out as 55.
    float mRandom = 0.5f;  // of the range
    // Makes SpawnFlame return -1 and record nothing, as when no flame could be made.
    bool mFlamesFail = false;
    // Keyed by prop id; a prop with no entry is held by nobody.
    std::map<int32_t, cGameActor*> mHolders;
    std::map<int32_t, cGameActor*> mPlayers;
    // Compared by address. While it is null, no actor counts as the local player.
    const cGameActor* mLocal = nullptr;

    int32_t ProcessHit(cZombieInfo&, tHitInfo& hit) override {
        mHits.push_back(hit);
        return 1;
    }
    void Broadcast(cZombieInfo&, cBroadcastEvent& event, int32_t) override {
        mBroadcasts.push_back(event.mBroadcastType);
        // The type tag must be checked before the cast, because the event arrives as its base
        // class.
        if (event.mBroadcastType == cTimedEffectBroadcastEvent::TYPE)
            mLastTimedEffect = static_cast<cTimedEffectBroadcastEvent&>(event);
        if (event.mBroadcastType == cZombieExplodeLimbsBroadcastEvent::TYPE)
            mLastExplode = static_cast<cZombieExplodeLimbsBroadcastEvent&>(event);
    }
    float RandomFloat(float range) override { return mRandom * range; }
    int32_t SpawnFlame(cZombieInfo&, const char* name, const COORD3& position) override {
        if (mFlamesFail) return -1;
        mFlames.push_back({name, position});
        // The size is read after the push, so the first flame is 101 and the second 102. Clearing
        // mFlames starts the numbering again.
        return 100 + static_cast<int32_t>(mFlames.size());
    }
    void StopEffect(cZombieInfo&, int32_t handle) override { mStopped.push_back(handle); }
    void SetEffectPosition(cZombieInfo&, int32_t handle, const COORD3& position) override { mMoved[handle] = position; }
    // The handle is 7 whatever the effect, so a zombie holding 7 did spawn sparks, and one holding
    // -1 did not.
    int32_t SpawnSparks(cZombieInfo&, int32_t effectId, int32_t) override {
        mSparks.push_back(effectId);
        return 7;
    }
    // The time is on the scene's clock, not a length from now.
    void EndSparksAt(cZombieInfo&, int32_t, float time) override { mSparkEnds.push_back(time); }
    void PlayFreezeSound(cZombieInfo&) override { ++mFreezeSounds; }
    void PlayElectrifySound(cZombieInfo&) override { ++mElectrifySounds; }
    void RegisterBurningZombie(int32_t index) override { mRegistered.push_back(index); }
    void ForgetBurningZombie(int32_t index) override { mForgotten.push_back(index); }
    bool IsIncapacitated(const cGameActor& actor) override { return actor.IsDown(); }
    cGameActor* GetPropHolder(cZombieInfo&, int32_t propId) override {
        auto found = mHolders.find(propId);
        return found != mHolders.end() ? found->second : nullptr;
    }
    const cBaseItem* GetPropItem(cZombieInfo&, int32_t) override { return nullptr; }
    cProp* GetProp(cZombieInfo&, int32_t) override { return nullptr; }
    cGameActor* GetPlayer(cZombieInfo&, int32_t index) override {
        auto found = mPlayers.find(index);
        return found != mPlayers.end() ? found->second : nullptr;
    }
    bool IsLocalPlayer(cZombieInfo&, const cGameActor& actor) override { return &actor == mLocal; }
    const cZombieAnimSetItem* PickFireAnimSet(cZombieInfo&) override { return nullptr; }
    int32_t Count(int32_t type) const {
        int32_t count = 0;
        for (int32_t sent : mBroadcasts) count += sent == type ? 1 : 0;
        return count;
    }
};

// Lets a test put the actor down by setting mDown directly; IsIncapacitated above goes by IsDown.
class cTestActor : public cGameActor {
public:
    explicit cTestActor(cScene* scene) : cGameActor(scene) {}
    void SetDown(bool down) { mDown = down; }
};

// Gives each test its own world, recorder and animation data. The recorder is installed before the
// test body and taken out afterwards, since the installed pointer must not outlive the fixture
// that owns the recorder.
class ZombieEffects : public ::testing::Test {
protected:
    void SetUp() override { SetZombieEffectServices(&mEffects); }
    void TearDown() override { SetZombieEffectServices(nullptr); }
    // Spawns a zombie whose current and desired states agree, with 100 health, so a later
    // difference comes from the code under test. The index also picks the animation data, so it
    // must stay below NUM_ZOMBIES. The loops below call this again with the same index to start
    // each case afresh.
    cZombieInfo& Zombie(int32_t index = 0, int32_t state = ZOMBIESTATE_IDLE, int32_t bodyType = 0) {
        cZombieInfo& zombie = mWorld.Spawn(index, bodyType);
        zombie.GetPriorityCalcInfo()->SetState(state);
        zombie.mDesiredState = static_cast<int8_t>(state);
        zombie.mAnimInfo = &mAnimInfos[index];
        zombie.mHealth = 100.0f;
        return zombie;
    }
    // Dereferences without a check, so it must not be used on a zombie whose update info has been
    // set to null.
    tZombieUpdateInfo& Info(cZombieInfo& zombie) { return *zombie.GetUpdateInfo(); }

    cZombieTestWorld mWorld;
    cRecordingEffects mEffects;
    tZombieAnimInfo mAnimInfos[zombietest::NUM_ZOMBIES];
    cTestActor mPlayer{&mWorld.Scene()};
};

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float INF = std::numeric_limits<float>::infinity();

// ---- Freezing ----

TEST_F(ZombieEffects, APartialFreezeBuildsToItsTargetThenThawsAndAFullTargetGoesToEveryMachine) {
    struct tCase {
        float mLevel;
        bool mLocal;
        // The level and state expected after each of the three frames.
        float mLevels[3];
        int32_t mStates[3];
        int32_t mBroadcasts;
    };
    const tCase cases[] = {
        // 0.5 at 0.25 a frame: 0.25, 0.5 (equal, not passed), 0.75 and thawing.
        {0.5f, true, {0.25f, 0.5f, 0.75f}, {0, 0, 3}, 0},
        // Above 0.75 the owner hands the full freeze to every machine at once, each frame until it starts.
        {0.8f, true, {0.25f, 0.5f, 0.75f}, {0, 0, 0}, 3},
        // Another machine builds it up as a partial freeze.
        {0.8f, false, {0.25f, 0.5f, 0.75f}, {0, 0, 0}, 0},
    };
    for (const tCase& c : cases) {
        mEffects.mBroadcasts.clear();
        cZombieInfo& zombie = Zombie();
        // An owner other than the local user makes this a zombie that another machine runs.
        if (!c.mLocal) zombie.SetOwner(mWorld.Scene().GetLocalUserPlayer() + 1);
        zombie.SetFreezeParams(10.0f, 0.25f, c.mLevel, nullptr);
        // With a target of 0.8 the level is still only 0.75 after three frames, so the state stays
        // 0. The recorder delivers nothing either, so the full freeze never starts here and the
        // owner sends once a frame, three in all.
        for (int32_t frame = 0; frame < 3; ++frame) {
            zombie.UpdateFreeze();
            EXPECT_FLOAT_EQ(Info(zombie).mFreezeLevel, c.mLevels[frame]) << c.mLevel << " frame " << frame;
            EXPECT_EQ(Info(zombie).mFreezeState, c.mStates[frame]) << c.mLevel << " frame " << frame;
        }
        EXPECT_EQ(mEffects.Count(cTimedEffectBroadcastEvent::TYPE), c.mBroadcasts) << c.mLevel;
        if (c.mBroadcasts > 0) {
            EXPECT_EQ(mEffects.mLastTimedEffect.mEffectType, cTimedEffectBroadcastEvent::EFFECT_FREEZE);
            EXPECT_EQ(mEffects.mLastTimedEffect.mZombie, &zombie);
            EXPECT_NEAR(HalfToFloat(mEffects.mLastTimedEffect.mEffectDuration), 10.0f, 0.01f) << "a half float";
            EXPECT_NEAR(HalfToFloat(mEffects.mLastTimedEffect.mFreezeRate), 0.25f, 0.001f);
        }
    }
}

// Follows one freeze through all its states. Level and frost are separate amounts: the level rises
// in any state, the frost only outside the attack, and the zombie is solid only when the frost has
// caught up.
TEST_F(ZombieEffects, AFullFreezeGrowsFrostOnlyInItsStatesFreezesSolidAndThaws) {
    cZombieInfo& zombie = Zombie(0, ZOMBIESTATE_ATTACK);
    zombie.StartFreezing(2.0f, 0.5f, nullptr);
    EXPECT_EQ(Info(zombie).mFreezeState, tZombieUpdateInfo::FREEZE_STATE_FREEZING);
    EXPECT_NE(zombie.mFireFlags & cZombieInfo::FIRE_FREEZE_TIMER, 0);
    zombie.UpdateFreeze();
    EXPECT_FLOAT_EQ(Info(zombie).mFrostAmount, 0.0f) << "no frost while attacking";
    EXPECT_FLOAT_EQ(Info(zombie).mFreezeLevel, 0.5f);
    zombie.GetPriorityCalcInfo()->SetState(ZOMBIESTATE_IDLE);
    // The level has now had two steps of 0.5 but the frost only one, so the zombie is not solid
    // yet. The third update supplies the second frost step.
    zombie.UpdateFreeze();
    EXPECT_FLOAT_EQ(Info(zombie).mFrostAmount, 0.5f);
    EXPECT_FALSE(zombie.IsFrozen());
    zombie.UpdateFreeze();
    EXPECT_TRUE(zombie.IsFrozen()) << "frost reached the target";
    EXPECT_EQ(mEffects.mFreezeSounds, 1);
    // The 2 s run from the moment it turns solid, not from StartFreezing.
    EXPECT_FLOAT_EQ(zombie.mFreezeEndTime, mWorld.Scene().GetElapsedSeconds() + 2.0f);
    // Frozen: no other state is taken.
    zombie.SetDesiredState(ZOMBIESTATE_CHASE, false);
    // ATTACK is the desired state the fixture set. The SetState call above changed only the
    // current state, so this shows that the chase was refused.
    EXPECT_EQ(zombie.GetDesiredState(), ZOMBIESTATE_ATTACK);

    // 1.5 s of the 2 s have passed, so it stays frozen. The next second brings it to 2.5 s and
    // past the end.
    mWorld.AdvanceClock(1.5f);
    zombie.UpdateFreeze();
    EXPECT_EQ(Info(zombie).mFreezeState, tZombieUpdateInfo::FREEZE_STATE_FROZEN);
    mWorld.AdvanceClock(1.0f);
    zombie.UpdateFreeze();
    // This update only changes the state; level and frost start to fall in the next one.
    EXPECT_EQ(Info(zombie).mFreezeState, tZombieUpdateInfo::FREEZE_STATE_THAWING);
    // Each thaw step takes 1.5 x rate off the level and the frost.
    zombie.UpdateFreeze();
    // From 1.0, one step of 1.5 x 0.5 = 0.75 leaves 0.25.
    EXPECT_FLOAT_EQ(Info(zombie).mFreezeLevel, 0.25f);
    EXPECT_FLOAT_EQ(Info(zombie).mFrostAmount, 0.25f);
    // Another 0.75 would take both amounts below zero, so the freeze ends here and clears its
    // flag, end time and rate.
    zombie.UpdateFreeze();
    EXPECT_EQ(Info(zombie).mFreezeState, tZombieUpdateInfo::FREEZE_STATE_NONE);
    EXPECT_EQ(zombie.mFireFlags & cZombieInfo::FIRE_FREEZE_TIMER, 0);
    EXPECT_FLOAT_EQ(zombie.mFreezeEndTime, 0.0f);
    // A rate of -1 marks that no freeze is running.
    EXPECT_FLOAT_EQ(Info(zombie).mFreezeRate, -1.0f);
}

TEST_F(ZombieEffects, ASolidZombieIgnoresANewFreezeForFiveSeconds) {
    struct tCase {
        float mAfter;
        int32_t mState;
    };
    // One time falls inside the five seconds and one outside. The solid freeze lasts 20 s, so it
    // has not run out in either case, and only the age of the freeze decides whether the new one
    // is taken.
    for (const tCase& c : {tCase{3.0f, tZombieUpdateInfo::FREEZE_STATE_FROZEN},
                           tCase{6.0f, tZombieUpdateInfo::FREEZE_STATE_BUILDING}}) {
        cZombieInfo& zombie = Zombie();
        zombie.FreezeSolid(20.0f);
        mWorld.AdvanceClock(c.mAfter);
        zombie.SetFreezeParams(4.0f, 0.1f, 0.4f, nullptr);
        EXPECT_EQ(Info(zombie).mFreezeState, c.mState) << c.mAfter << " s after";
    }
}

TEST_F(ZombieEffects, MercenariesLootersAndRatesOrTimesThatAreNotFinitePositiveFreezeNothing) {
    for (int32_t bodyType : {BODYTYPE_FIRST_MERCENARY, BODYTYPE_LAST_MERCENARY, BODYTYPE_LOOTER}) {
        cZombieInfo& zombie = Zombie(1, ZOMBIESTATE_IDLE, bodyType);
        zombie.SetFreezeParams(5.0f, 0.5f, 1.0f, nullptr);
        zombie.StartFreezing(5.0f, 0.5f, nullptr);
        // Four frames at a rate of 0.5 are more than an ordinary idle zombie needs to turn solid,
        // so staying unfrozen is due to the body type.
        for (int32_t frame = 0; frame < 4; ++frame) zombie.UpdateFreeze();
        EXPECT_EQ(Info(zombie).mFreezeState, tZombieUpdateInfo::FREEZE_STATE_NONE) << bodyType;
        EXPECT_FALSE(zombie.IsFrozen()) << bodyType;
    }
    struct tCase {
        float mTime, mRate;
    };
    // Each row spoils one argument and leaves the other valid, so each check is tested alone.
    const tCase cases[] = {{NaN, 0.1f}, {INF, 0.1f}, {0.0f, 0.1f}, {-1.0f, 0.1f},
                           {5.0f, NaN}, {5.0f, INF}, {5.0f, 0.0f}, {5.0f, -0.1f}};
    for (const tCase& c : cases) {
        cZombieInfo& zombie = Zombie();
        zombie.SetFreezeParams(c.mTime, c.mRate, 0.5f, nullptr);
        zombie.StartFreezing(c.mTime, c.mRate, nullptr);
        // FreezeSolid takes no rate. In the rows with a bad rate the time is a valid 5 s, which
        // would freeze the zombie, so it is called only where the time is bad.
        if (!std::isfinite(c.mTime) || c.mTime <= 0.0f) zombie.FreezeSolid(c.mTime);
        EXPECT_EQ(Info(zombie).mFreezeState, tZombieUpdateInfo::FREEZE_STATE_NONE) << c.mTime << " " << c.mRate;
        EXPECT_EQ(zombie.mFireFlags & cZombieInfo::FIRE_FREEZE_TIMER, 0) << c.mTime << " " << c.mRate;
    }
}

// ---- Electrify ----

TEST_F(ZombieEffects, TheHitTypeChoosesTheSparksAndTheDrainEndsInOneMachinesKillingHit) {
    // Pairs of hit type and expected spark effect, with -1 for a type that has no sparks. Such a
    // type still electrifies the zombie.
    const int32_t sparks[][2] = {{3, 134}, {49, 190}, {60, 249}, {100, 317}, {7, -1}};
    // Runs on through both loops, so every case has a zombie and animation data of its own.
    int32_t index = 0;
    for (const auto& c : sparks) {
        mEffects.mSparks.clear();
        cZombieInfo& zombie = Zombie(index++);
        zombie.StartElectrify(COORD3(0.0f, 1.0f, 0.0f), c[0], 5, 0);
        EXPECT_TRUE(zombie.mElectrifyActive) << c[0];
        EXPECT_EQ(mEffects.mSparks, c[1] == -1 ? std::vector<int32_t>{} : std::vector<int32_t>{c[1]}) << c[0];
        // This 7 is the handle SpawnSparks returns, not the hit type in the last row.
        EXPECT_EQ(Info(zombie).mElectrifyEffect, c[1] == -1 ? -1 : 7) << c[0];
    }

    // Differs from mLocal, so a prop it holds counts as held on another machine.
    cTestActor remote(&mWorld.Scene());
    struct tCase {
        const char* mName;
        cGameActor* mHolder;
        bool mOwned;
        bool mKills;
    };
    // The held rows set ownership against the holder: a zombie owned elsewhere is killed here when
    // the holder is local, and one owned here is not when the holder is remote. Ownership decides
    // only when nobody holds the prop.
    const tCase cases[] = {{"held here", &mPlayer, false, true},
                           {"held elsewhere", &remote, true, false},
                           {"unheld, owned here", nullptr, true, true},
                           {"unheld, owned elsewhere", nullptr, false, false}};
    mEffects.mLocal = &mPlayer;
    for (const tCase& c : cases) {
        mEffects.mHits.clear();
        mEffects.mHolders.clear();
        if (c.mHolder != nullptr) mEffects.mHolders[9] = c.mHolder;
        const int32_t n = index++;
        cZombieInfo& zombie = Zombie(n);
        if (!c.mOwned) zombie.SetOwner(mWorld.Scene().GetLocalUserPlayer() + 1);
        // Each update here drains 10, so 15 leaves 5 after the first and the second is the one
        // that kills.
        zombie.mHealth = 15.0f;
        mAnimInfos[n].mSlots[0].mTime = 1.0f;
        zombie.StartElectrify(COORD3(1.0f, 2.0f, 3.0f), 3, 9, 0);
        // The pose is held where it was touched, twitching.
        mAnimInfos[n].mSlots[0].mTime = 1.5f;
        EXPECT_TRUE(zombie.UpdateElectrify(1.0f / 30.0f));
        EXPECT_FLOAT_EQ(zombie.mHealth, 5.0f) << c.mName;
        EXPECT_FLOAT_EQ(mAnimInfos[n].mSlots[0].mTime, 1.0f) << c.mName;
        EXPECT_TRUE(mEffects.mHits.empty()) << c.mName;
        // The drain stops and the prop is forgotten on every machine, including those that must
        // not send the hit.
        zombie.UpdateElectrify(1.0f / 30.0f);
        EXPECT_FALSE(zombie.mElectrifyActive) << c.mName;
        EXPECT_EQ(Info(zombie).mElectrifyPropId, -1) << c.mName;
        ASSERT_EQ(mEffects.mHits.size(), c.mKills ? 1u : 0u) << c.mName;
        if (!c.mKills) continue;
        const tHitInfo& hit = mEffects.mHits[0];
        EXPECT_EQ(hit.mAttackType, 25);
        EXPECT_EQ(hit.mReaction, 51);
        EXPECT_EQ(hit.mDeathReaction, 51);
        EXPECT_FLOAT_EQ(hit.mDamage, 10.0f);
        EXPECT_FLOAT_EQ(hit.mHitMagnitude, 2.0f);
        // Null for the unheld prop: the hit is still sent, with nobody to credit.
        EXPECT_EQ(hit.mAttacker, c.mHolder);
        // The contact point is the position given to StartElectrify, whose z was 3.
        EXPECT_FLOAT_EQ(hit.mContactPoint.z, 3.0f);
    }
    // The sparks run out 1 to 2.5 s after the effect stops.
    ASSERT_FALSE(mEffects.mSparkEnds.empty());
    // 1 s plus half of the 1.5 s spread, as the recorder's random share is 0.5.
    EXPECT_FLOAT_EQ(mEffects.mSparkEnds.back(), mWorld.Scene().GetElapsedSeconds() + 1.75f);
}

TEST_F(ZombieEffects, ATorchsLastTouchBurnsAndSetsTheZombieOnFireByItsHolderOrThePlayer) {
    cTestActor downed(&mWorld.Scene());
    downed.SetDown(true);
    struct tCase {
        const char* mName;
        cGameActor* mHolder;
        // An index for GetPlayer, -1 for none; the fixture's member of the same name is the actor
        // itself.
        int32_t mPlayer;
        bool mOnFire;
        cGameActor* mAttacker;  // none: no event
    };
    const tCase cases[] = {
        {"held torch", &mPlayer, 20, false, &mPlayer},
        {"dropped torch, player 13", nullptr, 13, false, &mPlayer},
        {"dropped torch, player 14", nullptr, 14, false, nullptr},
        {"dropped torch, no player", nullptr, -1, false, nullptr},
        {"incapacitated holder", &downed, 13, false, nullptr},
        {"burning already", &mPlayer, 13, true, nullptr},
    };
    // Only index 13 leads to an actor. The held torch is given index 20, which finds nobody, so
    // its attacker can only be the holder.
    mEffects.mPlayers[13] = &mPlayer;
    for (const tCase& c : cases) {
        mEffects.mBroadcasts.clear();
        mEffects.mHolders.clear();
        if (c.mHolder != nullptr) mEffects.mHolders[4] = c.mHolder;
        cZombieInfo& zombie = Zombie();
        // Set directly rather than through SetOnFire, so no flames are spawned and only the check
        // for a burning zombie is tried.
        Info(zombie).mOnFire = c.mOnFire;
        zombie.OnTorchTouchLimit(4, c.mPlayer);
        // The touch costs 0.75 in every row, even where no fire event follows.
        EXPECT_FLOAT_EQ(zombie.mHealth, 99.25f) << c.mName;
        EXPECT_EQ(mEffects.Count(cTimedEffectBroadcastEvent::TYPE), c.mAttacker != nullptr ? 1 : 0) << c.mName;
        if (c.mAttacker == nullptr) continue;
        EXPECT_EQ(mEffects.mLastTimedEffect.mEffectType, 0);
        EXPECT_EQ(mEffects.mLastTimedEffect.mActor, c.mAttacker);
        EXPECT_NEAR(HalfToFloat(mEffects.mLastTimedEffect.mEffectDuration), 55.0f, 0.1f) << "40 to 70 s";
    }
    cZombieInfo& resting = Zombie();
    // A zombie that is not updating takes neither the burn nor the event, although player 13 could
    // be found.
    resting.MarkUpdating(false);
    resting.OnTorchTouchLimit(4, 13);
    EXPECT_FLOAT_EQ(resting.mHealth, 100.0f) << "only an updating zombie";
}

// ---- Fire ----

TEST_F(ZombieEffects, SettingOnFireLightsShattersHitsOrWaitsByTheZombiesSituation) {
    cZombieInfo& zombie = Zombie(2);
    zombie.SetHeading(0.5f);
    EXPECT_EQ(zombie.SetOnFire(8.0f, 3, nullptr, &mPlayer), 0);
    tZombieUpdateInfo& info = Info(zombie);
    EXPECT_TRUE(info.mOnFire);
    EXPECT_FLOAT_EQ(info.mFireTimeLeft, 8.0f);
    EXPECT_EQ(info.mFireGeneration, 3);
    ASSERT_EQ(mEffects.mFlames.size(), 2u) << "the main flame and one leg flame";
    EXPECT_EQ(mEffects.mFlames[0].mName, "fire_chr_c_2");
    EXPECT_EQ(info.mFireMainEffect, 101);
    // RandomInt(2) drew 1: the second leg flame, on bone 8.
    EXPECT_EQ(info.mFireLegEffects[1], 102);
    EXPECT_EQ(info.mFireLegBones[1], 8);
    EXPECT_EQ(info.mFireLegEffects[0], -1);
    EXPECT_EQ(mEffects.mRegistered, std::vector<int32_t>{2});
    EXPECT_TRUE(zombie.GetPriorityCalcInfo()->Has(tZombiePriorityCalcInfo::BURNING));
    EXPECT_EQ(zombie.GetDesiredState(), ZOMBIESTATE_WANDER);
    EXPECT_NEAR(info.mFacing, 0.5f + 3.14159265f, 1e-5f) << "it turns round";
    EXPECT_FLOAT_EQ(info.mCountdown, 5.0f);
    EXPECT_EQ(info.mFireAttacker, &mPlayer);
    // Lit once.
    zombie.SetOnFire(8.0f, 0, nullptr, &mPlayer);
    EXPECT_EQ(mEffects.mFlames.size(), 2u);

    // Cleared once here and not again, so the last check of the test covers every zombie from this
    // point on.
    mEffects.mFlames.clear();
    cZombieInfo& frozen = Zombie(3);
    frozen.FreezeSolid(10.0f);
    frozen.SetOnFire(8.0f, 0, nullptr, &mPlayer);
    EXPECT_TRUE(mEffects.mFlames.empty()) << "a frozen zombie is not lit";
    ASSERT_EQ(mEffects.Count(cZombieExplodeLimbsBroadcastEvent::TYPE), 1);
    EXPECT_EQ(mEffects.mLastExplode.mAttackType, 26);
    EXPECT_EQ(mEffects.mLastExplode.mLimbsToExplode, 128);
    EXPECT_EQ(mEffects.mLastExplode.mActor, &mPlayer);
    EXPECT_TRUE(mEffects.mLastExplode.mFlags[0]);
    EXPECT_FALSE(mEffects.mLastExplode.mFlags[1]);

    for (int32_t bodyType : {BODYTYPE_FIRST_MERCENARY, BODYTYPE_LOOTER}) {
        mEffects.mHits.clear();
        cZombieInfo& merc = Zombie(4, ZOMBIESTATE_IDLE, bodyType);
        // Returns 1 where the hit is made, against 0 for the zombie that was lit above.
        EXPECT_EQ(merc.SetOnFire(8.0f, 0, nullptr, &mPlayer), 1);
        ASSERT_EQ(mEffects.mHits.size(), 1u) << bodyType;
        EXPECT_EQ(mEffects.mHits[0].mAttackType, 5);
        EXPECT_EQ(mEffects.mHits[0].mReaction, 52);
        EXPECT_EQ(mEffects.mHits[0].mDeathReaction, 34);
        EXPECT_FALSE(Info(merc).mOnFire) << "mercenaries and looters do not burn";
    }

    cZombieInfo& resting = Zombie(5);
    // With no update info there is nowhere to keep the fire, so the request is kept as a flag on
    // the zombie itself.
    resting.mUpdateInfo = nullptr;
    resting.SetOnFire(8.0f, 0, nullptr, &mPlayer);
    EXPECT_NE(resting.mFireFlags & cZombieInfo::FIRE_IGNITE_ON_UPDATE, 0) << "lit when it updates again";

    cZombieInfo& dead = Zombie(6);
    dead.SetHealth(0.0f);
    dead.SetOnFire(8.0f, 0, nullptr, &mPlayer);
    EXPECT_FALSE(Info(dead).mOnFire);
    EXPECT_TRUE(mEffects.mFlames.empty());
}

TEST_F(ZombieEffects, ABurningZombieLosesPointNineAFrameCharsInThreeSecondsAndDiesByTheFiresHit) {
    // The loss is 0.9 a call and not scaled by dt: 100 becomes 99.1 for a step of 1/60 s and of
    // 1/4 s alike.
    for (float dt : {1.0f / 60.0f, 1.0f / 30.0f, 0.25f}) {
        cZombieInfo& zombie = Zombie();
        zombie.SetOnFire(30.0f, 0, nullptr, &mPlayer);
        zombie.UpdateFireEffects(dt);
        EXPECT_FLOAT_EQ(zombie.mHealth, 99.1f) << "whatever dt " << dt;
    }
    cZombieInfo& zombie = Zombie();
    // Charring takes about 180 frames, which cost 180 x 0.9 = 162 health. At the usual 100 the
    // zombie would die before it was fully charred.
    zombie.mHealth = 1000.0f;
    zombie.SetOnFire(30.0f, 0, nullptr, &mPlayer);
    int32_t frames = 0;
    // The limit of 400 ends the loop if charring stalls, so the test fails instead of hanging.
    while (zombie.mCharAmount < 255 && frames < 400) {
        zombie.UpdateFireEffects(1.0f / 60.0f);
        ++frames;
    }
    // 3 s at 60 frames a second is 180 frames, with one either way for rounding. Unlike the health
    // loss, charring does follow dt.
    EXPECT_NEAR(frames, 180, 1) << "fully charred after 3 s";
    EXPECT_TRUE(mEffects.mHits.empty());

    // The killing frame: health held at 5 for a hit of 5, type 9.
    zombie.mHealth = 0.5f;
    zombie.UpdateFireEffects(1.0f / 60.0f);
    // 0.5 - 0.9 would fall below zero, so the health is put at 5 and the hit carries the same 5.
    // The recorder does not apply the hit, which is why 5 can still be read here.
    EXPECT_FLOAT_EQ(zombie.mHealth, 5.0f);
    ASSERT_EQ(mEffects.mHits.size(), 1u);
    EXPECT_EQ(mEffects.mHits[0].mAttackType, 9);
    EXPECT_EQ(mEffects.mHits[0].mReaction, 53);
    EXPECT_FLOAT_EQ(mEffects.mHits[0].mDamage, 5.0f);
    EXPECT_EQ(mEffects.mHits[0].mAttacker, &mPlayer);

    // A crawler dies by message instead.
    mEffects.mHits.clear();
    cZombieInfo& crawler = Zombie(1);
    crawler.mStatusFlags |= cZombieInfo::STATUS_CRAWLER;
    crawler.SetOnFire(30.0f, 0, nullptr, &mPlayer);
    crawler.mHealth = 0.5f;
    crawler.UpdateFireEffects(1.0f / 60.0f);
    EXPECT_TRUE(mEffects.mHits.empty());
    EXPECT_EQ(mEffects.Count(cZombieHealthChangeBroadcastEvent::TYPE), 1);
    EXPECT_EQ(crawler.GetDesiredState(), ZOMBIESTATE_DEAD);

    // Without an attacker nothing burns.
    cZombieInfo& unowned = Zombie(2);
    unowned.SetOnFire(30.0f, 0, nullptr, nullptr);
    unowned.UpdateFireEffects(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(unowned.mHealth, 100.0f);
}

TEST_F(ZombieEffects, AFireThatNeverFlamedKillsAndAFireThatRunsOutStopsItsFlames) {
    // Without a main flame the first update ends the fire and kills with one large hit, instead of
    // burning the zombie down slowly.
    mEffects.mFlamesFail = true;
    cZombieInfo& unlit = Zombie();
    unlit.SetOnFire(30.0f, 0, nullptr, &mPlayer);
    unlit.mHealth = 40.0f;
    unlit.UpdateFireEffects(1.0f / 60.0f);
    ASSERT_EQ(mEffects.mHits.size(), 1u);
    EXPECT_FLOAT_EQ(mEffects.mHits[0].mDamage, 140.0f) << "health + 100";
    EXPECT_FALSE(Info(unlit).mOnFire);

    mEffects.mFlamesFail = false;
    mEffects.mForgotten.clear();
    cZombieInfo& zombie = Zombie(1);
    // The time left is checked before it is reduced. Of 0.02 s, the first frame leaves about 0.003
    // and the second about -0.013, still burning; the third finds it below zero and puts the fire
    // out.
    zombie.SetOnFire(0.02f, 4, nullptr, &mPlayer);
    zombie.UpdateFireEffects(1.0f / 60.0f);
    EXPECT_TRUE(Info(zombie).mOnFire);
    zombie.UpdateFireEffects(1.0f / 60.0f);
    EXPECT_TRUE(Info(zombie).mOnFire) << "out once the time left is below 0";
    zombie.UpdateFireEffects(1.0f / 60.0f);
    const tZombieUpdateInfo& info = Info(zombie);
    EXPECT_FALSE(info.mOnFire);
    // The main flame stops first, then the leg flame. The numbers start at 101 because the failed
    // spawns above were not recorded.
    EXPECT_EQ(mEffects.mStopped, (std::vector<int32_t>{101, 102}));
    EXPECT_EQ(info.mFireMainEffect, -1);
    EXPECT_EQ(info.mFireLegEffects[1], -1);
    // The bone goes back from 8 to 3 when its flame is stopped.
    EXPECT_EQ(info.mFireLegBones[1], 3);
    EXPECT_EQ(info.mFireGeneration, 4) << "the time-out keeps the generation";
    EXPECT_FALSE(zombie.GetPriorityCalcInfo()->Has(tZombiePriorityCalcInfo::BURNING));
    EXPECT_EQ(mEffects.mForgotten, std::vector<int32_t>{1});
}

TEST_F(ZombieEffects, FlamesFollowTheirBonesUntilThereIsNoPoseOrTheZombieLiesDead) {
    cZombieInfo& zombie = Zombie();
    zombie.StorePosition(COORD3(4.0f, 0.0f, 2.0f));
    zombie.SetOnFire(30.0f, 0, nullptr, &mPlayer);
    // No pose buffer: the flames go, the zombie still counts as burning.
    zombie.UpdateFireEffectPositions();
    EXPECT_EQ(mEffects.mStopped.size(), 2u);
    // The on-fire flag goes with the flames while the BURNING mark stays, unlike a fire that runs
    // out, which clears both.
    EXPECT_FALSE(Info(zombie).mOnFire);
    EXPECT_TRUE(zombie.GetPriorityCalcInfo()->Has(tZombiePriorityCalcInfo::BURNING));
    EXPECT_TRUE(mEffects.mMoved.empty());
}

// The lying kinds 2, 5 and 6 tell every machine of dead poses 1, 2 and 3, this one included (its
// handler stores the pose); other kinds send nothing and leave the death-animation choice cleared.
std::vector<int32_t> gSentPoses;
// The observer is a plain function with no object to write to, so the poses go to a global that
// the test clears before each case.
void RecordPose(cScene*, const cBroadcastEvent& event) {
    if (event.mBroadcastType == cSyncZombieDeadPoseBroadcastEvent::TYPE)
        gSentPoses.push_back(static_cast<const cSyncZombieDeadPoseBroadcastEvent&>(event).mPose);
}

TEST_F(ZombieEffects, TheDeadPoseOfTheLyingKindsGoesToEveryMachine) {
    // This test uses the scene's own broadcast manager and not the recorder, so the event is
    // really handled and the stored pose can be checked.
    cBroadcastManager& broadcasts = *mWorld.Scene().GetAIManager()->GetBroadcastManager();
    broadcasts.SetSendObserver(RecordPose);
    // Pairs of animation event kind and expected pose, where 0 means that nothing is sent.
    const int32_t cases[][2] = {{0, 0}, {1, 0}, {2, 1}, {3, 0}, {4, 0}, {5, 2}, {6, 3}};
    for (const auto& c : cases) {
        gSentPoses.clear();
        cZombieInfo& zombie = Zombie();
        Info(zombie).mAnimEventKind = c[0];
        // Starts from a choice other than 0, so a kind that sends nothing must be seen to clear
        // it.
        zombie.SetDeathAnimChoice(3);
        zombie.SyncDeadPose();
        EXPECT_EQ(gSentPoses, c[1] == 0 ? std::vector<int32_t>{} : std::vector<int32_t>{c[1]}) << "kind " << c[0];
        EXPECT_EQ(zombie.GetDeathAnimChoice(), c[1]) << "kind " << c[0];
    }
    broadcasts.SetSendObserver(nullptr);
}

TEST_F(ZombieEffects, TheAmbienceKeepsAHundredBurningZombiesAndForgetsThoseThatGoOut) {
    cZombienceManager zombience;
    for (int32_t index = 0; index < cZombienceManager::MAX_ON_FIRE_ZOMBIES; ++index)
        EXPECT_TRUE(zombience.RegisterOnFireZombie(index));
    EXPECT_FALSE(zombience.RegisterOnFireZombie(100)) << "out of slots";
    // An index already listed succeeds even when the list is full, because it needs no new slot;
    // the count stays at 100.
    EXPECT_TRUE(zombience.RegisterOnFireZombie(7)) << "listed already";
    EXPECT_EQ(zombience.GetOnFireCount(), 100);
    zombience.ForgetOnFireZombie(7);
    EXPECT_FALSE(zombience.IsOnFire(7));
    // The slot freed by 7 takes the index that was refused before.
    EXPECT_TRUE(zombience.RegisterOnFireZombie(100));
    // Freeing a slot in the middle does not lose the zombies registered after it.
    EXPECT_TRUE(zombience.IsOnFire(99));
}

}  // namespace
