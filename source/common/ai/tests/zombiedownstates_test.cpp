// The ragdoll a zombie takes and the damage and down states, run by the game's handler tables on
// scripted ragdoll slots (a pool without kit bodies) and a scripted world.
#include "source/common/ai/zombiedownstates.h"

#include <gtest/gtest.h>

#include <vector>

#include "library/systemlib/testing/testsupport.h"
#include "source/common/ai/physics/zombieragdoll.h"
#include "source/common/ai/tests/zombietestworld.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/ai/zombiestatemachine.h"
#include "source/common/assets/assetmanagers/zombieassetphysicsmanager.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/config.h"

namespace {

using zombietest::cZombieTestWorld;
using namespace zombiedown;

// Answers from plain fields what the down states ask of the game, so a test decides the draws, the
// minigame, the player and the number of bodies, and can read back which events were broadcast.
class cScriptedDownServices : public cZombieDownStateServices {
public:
    // A draw is a fraction of the maximum: 0.8 with a maximum of 1 gives 0.8. Draws are used up in
    // order, and once none are left the answer is 0.
    float RandomFloat(float maximum) override { return mDraws.empty() ? 0.0f : Next() * maximum; }
    // Gives the middle of the range, so 2 to 4 gives 3, and takes nothing from mDraws. A test need
    // not count such calls.
    float RandomFloatRange(float minimum, float maximum) override { return minimum + (maximum - minimum) * 0.5f; }
    int32_t GetCurrentMiniGame(cScene*) override { return mMiniGame; }
    bool IsArenaMinigamesLevel(cScene*) override { return false; }
    bool IsTrainBattleActive(cScene*) override { return false; }
    bool CanCreateDebris(cScene*) override { return true; }
    cGameActor* GetLocalPlayer(cScene*) override { return mPlayer; }
    cGameActor* GetOtherPlayer(cScene*) override { return nullptr; }
    // Keeps only the type of the event and passes it to nobody, so a broadcast has no effect
    // beyond the record.
    void Broadcast(cScene*, cBroadcastEvent& event, const char*, int32_t) override {
        mBroadcasts.push_back(event.mBroadcastType);
    }
    int32_t GetDeadBodyCount(cScene*) override { return mBodies; }
    bool IsFadeStarted(cScene*) override { return mFadeStarted; }
    // The mark stays until a test clears it, which is how the tests start a new frame.
    void MarkFadeStarted(cScene*) override { mFadeStarted = true; }
    bool IsPickedInPool(cScene*, cZombieInfo*, int32_t) override { return false; }
    int32_t Count(int32_t type) const {
        int32_t n = 0;
        for (int32_t sent : mBroadcasts) n += sent == type ? 1 : 0;
        return n;
    }
    // Needs at least one draw left, as front() on an empty vector is undefined; RandomFloat checks
    // this first. The value is copied before erase removes it.
    float Next() {
        const float draw = mDraws.front();
        mDraws.erase(mDraws.begin());
        return draw;
    }
    std::vector<float> mDraws;
    int32_t mMiniGame = 11;
    cGameActor* mPlayer = nullptr;
    std::vector<int32_t> mBroadcasts;
    int32_t mBodies = 0;
    bool mFadeStarted = false;
};

// The ragdoll code has its own service interface. This one answers the minigame and counts the
// starts.
class cScriptedRagdollServices : public cZombieRagdollServices {
public:
    int32_t GetCurrentMiniGame() override { return mMiniGame; }
    void OnRagdollStarted(cZombieInfo*) override { ++mStarted; }
    // Separate from the field of the same name in cScriptedDownServices, so a test that changes
    // the minigame must set both.
    int32_t mMiniGame = 11;
    int32_t mStarted = 0;
};

// Hooks scripted services and a ragdoll pool into the globals around each test. Make puts a zombie
// into a state, Finish marks its animation as ended, and Frame runs the state handlers once; the
// tests then read the state, the animation key and the ragdoll.
class ZombieDownStates : public ::testing::Test {
protected:
    void SetUp() override {
        // The globals keep plain pointers to members of this fixture, so TearDown has to clear
        // them before the fixture goes.
        SetZombieDownStateServices(&mServices);
        SetZombieRagdollServices(&mRagdollServices);
        SetZombieRagdollPool(&mOwnPool);
        Pool().SetMainGameReserve(0);
        mPlayer.SetInactive(false);
        // At x = 50 the player is out of the near ranges, which the tests reach with x up to 3,
        // and short of the x = 150 at which a death starts a fade. Tests that need another
        // distance move the player.
        mPlayer.SetPosition(COORD3(50.0f, 0.0f, 0.0f));
        mServices.mPlayer = &mPlayer;
        // gConfig is shared by the whole test program, so the switches changed by some tests are
        // saved here and put back in TearDown.
        mSavedPreemptive = gConfig.zombie_enable_preemptive_ragdoll;
        mSavedBlocked = gConfig.zombie_dead_go_ragdoll_disabled;
    }
    void TearDown() override {
        // Ragdolls go back while the pool is still hooked in. All zombies are covered, because a
        // test stopped by an ASSERT may still hold some.
        for (int32_t i = 0; i < zombietest::NUM_ZOMBIES; ++i) mWorld.Zombie(i).ReleaseRagdoll();
        gConfig.zombie_enable_preemptive_ragdoll = mSavedPreemptive;
        gConfig.zombie_dead_go_ragdoll_disabled = mSavedBlocked;
        SetZombieRagdollPool(nullptr);
        SetZombieRagdollServices(nullptr);
        SetZombieDownStateServices(nullptr);
    }
    // A zombie in a state, with an animation record so that ragdolls begin on it.
    cZombieInfo& Make(int32_t index, int32_t state, int32_t bodyType = 0) {
        cZombieInfo& zombie = mWorld.Spawn(index, bodyType);
        zombie.mAnimInfo = &mAnims[index];
        // State and desired state are set to the same value, so no change is pending and the first
        // Frame runs inside that state.
        zombie.GetPriorityCalcInfo()->SetState(state);
        zombie.SetDesiredState(state, false);
        return zombie;
    }
    // Runs the state machine alone, not the whole zombie update.
    void Frame(cZombieInfo& zombie) { zombie.UpdateStateMachine(&mWorld.Scene(), gZombieStateHandlers); }
    // Only sets the flag; the handlers act on it in the next Frame.
    void Finish(cZombieInfo& zombie) { zombie.mAnimSlotFinished = true; }
    uint32_t Key(const cZombieInfo& zombie) const { return zombie.GetUpdateInfo()->mCurrentAnimation; }

    // Stays the first member: mPlayer is built with this world's scene, and members are built in
    // the order they are declared.
    cZombieTestWorld mWorld;
    // One record per zombie, picked by the index given to Make, so zombies of one test do not
    // share slots.
    tZombieAnimInfo mAnims[zombietest::NUM_ZOMBIES];
    cScriptedDownServices mServices;
    cScriptedRagdollServices mRagdollServices;
    // The scene's zombie manager's pool when it has one, else the fixture's.
    cZombieAssetPhysicsManager& Pool() { return *GetZombieRagdollPool(&mWorld.Scene()); }
    cZombieAssetPhysicsManager mOwnPool{nullptr, nullptr};
    cPlayerActor mPlayer{&mWorld.Scene(), 0, 0};
    bool mSavedPreemptive = false;
    bool mSavedBlocked = false;
};

// Each mode gives the zombie a pending ragdoll, but the answers differ: -1 for mode 0, 2 for mode
// 3 and 0 for mode 1. Only mode 1 also asks for the RAGDOLL state, and not on a frozen zombie.
TEST_F(ZombieDownStates, StartRagdollAnswersByModeAndKeepsAnExistingOne) {
    struct tCase {
        int32_t mMode;
        bool mFrozen;
        int32_t mResult;
        int32_t mDesired;
    };
    const tCase cases[] = {
        {0, false, -1, ZOMBIESTATE_IDLE},
        {3, false, 2, ZOMBIESTATE_IDLE},
        {1, false, 0, ZOMBIESTATE_RAGDOLL},
        {1, true, 0, ZOMBIESTATE_IDLE},
    };
    int32_t index = 0;
    for (const tCase& c : cases) {
        cZombieInfo& zombie = Make(index++, ZOMBIESTATE_IDLE);
        if (c.mFrozen) {
            zombie.GetUpdateInfo()->mFreezeState = tZombieUpdateInfo::FREEZE_STATE_FROZEN;
            zombie.GetUpdateInfo()->mTargetFreezeLevel = 1.0f;
        }
        EXPECT_EQ(zombie.StartRagdoll(c.mMode, 0, false), c.mResult) << c.mMode;
        EXPECT_EQ(zombie.GetDesiredState(), c.mDesired) << c.mMode;
        ASSERT_NE(zombie.GetRagdoll(), nullptr);
        EXPECT_EQ(zombie.GetRagdoll()->mState, cZombieRagdoll::STATE_PENDING);
        EXPECT_EQ(zombie.GetRagdoll()->mZombie, &zombie);
    }
    // All four starts are reported, the one that answered -1 included.
    EXPECT_EQ(mRagdollServices.mStarted, 4);
    // A second start changes nothing: same slot, same desire, nothing more taken from the pool.
    cZombieInfo& first = mWorld.Zombie(0);
    cZombieRagdoll* held = first.GetRagdoll();
    // Read while zombie 0 still holds its slot, so it must stay the same over the second start and
    // rise by one with the release.
    const int32_t free = Pool().GetRagdollPoolFreeCount(0);
    // The first start of this zombie used mode 0. Mode 1 would ask for RAGDOLL on a zombie without
    // a ragdoll, but here the desired state stays IDLE.
    EXPECT_EQ(first.StartRagdoll(1, 0, false), 0);
    EXPECT_EQ(first.GetRagdoll(), held);
    EXPECT_EQ(first.GetDesiredState(), ZOMBIESTATE_IDLE);
    EXPECT_EQ(Pool().GetRagdollPoolFreeCount(0), free);
    // Given back, the slot is free again with its pool view at its start values.
    first.ReleaseRagdoll();
    EXPECT_EQ(first.GetRagdoll(), nullptr);
    // held points at a slot of the pool, which outlives the release, so it can still be read.
    EXPECT_EQ(held->mZombie, nullptr);
    EXPECT_EQ(held->mTimers[0], cZombieRagdoll::POOL_TIMER_START);
    EXPECT_EQ(Pool().GetRagdollPoolFreeCount(0), free + 1);
}

// In these rows the three launch keys give 2.7 in either minigame, while the other key follows the
// minigame: 1.0 in 2 and 2.0 in 11. The active time follows the minigame alone, 16.5 in 2 and 3
// and 5.5 in 11.
TEST_F(ZombieDownStates, GravityAndActiveTimeFollowTheLaunchKeysAndMinigames) {
    struct tCase {
        uint32_t mKey;
        int32_t mMiniGame;
        float mGravity;
        float mActiveTime;
    };
    const tCase cases[] = {
        {0x2AB8EEE8, 11, 2.7f, 5.5f}, {0x10F5CE92, 11, 2.7f, 5.5f}, {0x51EB84E2, 3, 2.7f, 16.5f},
        {0x12345678, 2, 1.0f, 16.5f}, {0x12345678, 11, 2.0f, 5.5f},
    };
    int32_t index = 0;
    for (const tCase& c : cases) {
        cZombieInfo& zombie = Make(index++, ZOMBIESTATE_IDLE);
        // Set before StartRagdoll, because the gravity factor is settled when the ragdoll starts.
        zombie.GetUpdateInfo()->mCurrentAnimation = c.mKey;
        mServices.mMiniGame = mRagdollServices.mMiniGame = c.mMiniGame;
        zombie.StartRagdoll(0, 0, false);
        ASSERT_NE(zombie.GetRagdoll(), nullptr);
        // Kept at half precision, the upper 16 bits of the float: 2.7 reads 2.6875.
        EXPECT_NEAR(zombie.GetRagdoll()->mGravityFactor, c.mGravity, 0.016f) << std::hex << c.mKey;
        // Dropping the low bits of a positive float can only make it smaller. Between 2 and 4 the
        // 7 mantissa bits left give steps of 1/64, about 0.0156, which is why the tolerance above
        // is 0.016.
        EXPECT_LE(zombie.GetRagdoll()->mGravityFactor, c.mGravity);
        // 5.5 and 16.5 have exact float values, so they can be compared for equality.
        EXPECT_EQ(zombie.GetRagdoll()->mActiveTime, c.mActiveTime) << c.mMiniGame;
    }
}

// The event kind chooses the key, and some body types have their own. Type 28 differs from type 0
// for kinds 1 and 2, with kind 2 letting the draw pick one of two keys (0.9 or 0.2). With kind 3
// it gets the key that kind 0 gives.
TEST_F(ZombieDownStates, GetUpKeysFollowTheEventKindBodyTypeAndGasZombie) {
    struct tCase {
        int32_t mBodyType;
        int32_t mKind;
        float mDraw;
        uint32_t mKey;
    };
    const tCase cases[] = {
        {0, 1, 0.0f, 0xA4F344B0},  {1, 1, 0.0f, 0xD4F02669},  {28, 1, 0.0f, 0x035C8B76},
        {0, 2, 0.0f, 0xC7972E05},  {21, 2, 0.0f, 0xD5FEB63C}, {28, 2, 0.9f, 0xA1ACA52E},
        {28, 2, 0.2f, 0xEB5B94E3}, {3, 3, 0.0f, 0x4F7D94B4},  {28, 3, 0.0f, 0xCADD026D},
        {5, 4, 0.0f, 0xF6A7B4A9},  {0, 5, 0.0f, 0x47925E0B},  {7, 0, 0.0f, 0xCADD026D},
        {2, 1, 0.0f, 0xA4F344B0},  {33, 1, 0.0f, 0xA4F344B0},  // outside the flag table: ordinary keys
    };
    for (const tCase& c : cases) {
        cZombieInfo& zombie = Make(0, ZOMBIESTATE_GETUP, c.mBodyType);
        zombie.GetUpdateInfo()->mAnimEventKind = c.mKind;
        // Assigned and not appended, so a draw that one row leaves unused cannot reach the next.
        mServices.mDraws = {c.mDraw};
        zombie.PlayGetUpAnimation();
        EXPECT_EQ(Key(zombie), c.mKey) << c.mBodyType << " kind " << c.mKind;
        EXPECT_TRUE(zombie.GetUpdateInfo()->mAnimationActive);
    }
    // The lookup is also asked directly: 35 lies past the table and must answer false without
    // reading it, while 19 is flagged.
    EXPECT_FALSE(cZombieInfo::UsesAlternateGetUpKeys(35));
    EXPECT_TRUE(cZombieInfo::UsesAlternateGetUpKeys(19));
}

// The length depends on bone and choice together: choice 3 gives 0.5 on bone 0, 0.3 on bone 2 and
// the default 0.2 on bone 5. Used as an index without a range check, -3 or 7 would read out of
// bounds.
TEST_F(ZombieDownStates, RestProbeLengthsReadOnlyChoicesZeroToThree) {
    struct tCase {
        int32_t mBone;
        int32_t mChoice;
        float mLength;
    };
    // Negative or large choices (the signed four bits read -8 to 7) take the default.
    const tCase cases[] = {{0, 1, 0.4f},  {0, 3, 0.5f},  {2, 3, 0.3f}, {0, 0, 0.2f}, {5, 3, 0.2f},
                           {0, -3, 0.2f}, {2, -1, 0.2f}, {0, 7, 0.2f}, {3, 5, 0.2f}};
    for (const tCase& c : cases)
        EXPECT_EQ(cZombieInfo::GetRestProbeLength(c.mBone, c.mChoice), c.mLength) << c.mBone << "," << c.mChoice;
}

TEST_F(ZombieDownStates, APendingRagdollWithoutAHeldKeyGoesNextFrameUnlessHeld) {
    // With the preemptive switch off, a pending ragdoll is kept only by a held animation key or by
    // being active already.
    gConfig.zombie_enable_preemptive_ragdoll = false;
    tZombiePhysicsEntry body;
    cZombieInfo& loose = Make(0, ZOMBIESTATE_IDLE);
    cZombieInfo& held = Make(1, ZOMBIESTATE_IDLE);
    for (cZombieInfo* zombie : {&loose, &held}) {
        // The update is given a body to work with. It lives in this function, so the pointers are
        // cleared at the end of the test.
        zombie->mPhysicsProxy = &body;
        zombie->StartRagdoll(0, 0, false);
        ASSERT_NE(zombie->GetRagdoll(), nullptr);
    }
    // This is the get-up key of kind 2 from the table test above. It is set after both ragdolls
    // began in the same way, so the key is the only difference between the two zombies.
    held.GetUpdateInfo()->mCurrentAnimation = 0xC7972E05;
    loose.UpdatePreemptiveRagdoll(0.016f);
    held.UpdatePreemptiveRagdoll(0.016f);
    EXPECT_EQ(loose.GetRagdoll(), nullptr);
    EXPECT_NE(held.GetRagdoll(), nullptr);
    // An active one stays; nothing happens in the dead state.
    held.GetRagdoll()->mState = cZombieRagdoll::STATE_ACTIVE;
    // With the held key gone, only the active state can be what keeps this ragdoll.
    held.GetUpdateInfo()->mCurrentAnimation = 0;
    held.UpdatePreemptiveRagdoll(0.016f);
    EXPECT_NE(held.GetRagdoll(), nullptr);
    for (cZombieInfo* zombie : {&loose, &held}) zombie->mPhysicsProxy = nullptr;
}

// A zombie killed on its feet first falls in TAKINGDAMAGE and goes to DEAD only from the ground.
// The draw picks the fall: 0.8 the first key, 0.6 the second, 0.3 the third and 0.1 the last.
TEST_F(ZombieDownStates, AStandingKillPlaysAFallDownKeyThenDeadKeepsIt) {
    // Draws above 0.75, 0.5 and 0.25 and below choose the four keys in order.
    const float draws[] = {0.8f, 0.6f, 0.3f, 0.1f};
    for (int32_t n = 0; n < 4; ++n) {
        cZombieInfo& zombie = Make(n, ZOMBIESTATE_TAKINGDAMAGE);
        zombie.SetHealth(0.0f);
        // A started reaction with a finished animation brings the frame to the choice of what
        // follows the hit. The event kind is left alone, so the zombie counts as standing.
        zombie.GetUpdateInfo()->mReactionStarted = true;
        Finish(zombie);
        mServices.mDraws = {draws[n]};
        Frame(zombie);
        EXPECT_EQ(Key(zombie), FALL_DOWN_KEYS[n]) << n;
        EXPECT_EQ(zombie.GetState(), ZOMBIESTATE_TAKINGDAMAGE);
    }
    // Lying at the end of the fall with ragdolls blocked: DEAD, whose enter keeps the fall-down key.
    gConfig.zombie_dead_go_ragdoll_disabled = true;
    // Goes on with the first zombie of the loop, so the key to be kept is the first fall-down key.
    cZombieInfo& zombie = mWorld.Zombie(0);
    // Kind 1 counts as lying. Without it the finished animation would lead to another fall and not
    // to DEAD.
    zombie.GetUpdateInfo()->mAnimEventKind = 1;
    Finish(zombie);
    Frame(zombie);
    EXPECT_EQ(zombie.GetState(), ZOMBIESTATE_DEAD);
    EXPECT_EQ(Key(zombie), FALL_DOWN_KEYS[0]);
    // The key stays readable, but DEAD starts no animation of its own.
    EXPECT_FALSE(zombie.GetUpdateInfo()->mAnimationActive);
    EXPECT_TRUE(zombie.IsDead());
}

// With ragdolls blocked the zombie ends in DEAD, unless it carries gas and the draw is low enough:
// 0.4 leads to GASDEATH, 0.6 does not. With ragdolls allowed it asks for RAGDOLL. A player at x =
// 150 adds one fade event; at x = 50 there is none.
TEST_F(ZombieDownStates, DeathLeavesForGasDeathRagdollOrAFarFade) {
    struct tCase {
        bool mGasCarrier;
        float mGasDraw;
        bool mBlocked;
        float mPlayerX;
        int32_t mState;
        int32_t mFades;
    };
    const tCase cases[] = {
        {false, 0.0f, true, 50.0f, ZOMBIESTATE_DEAD, 0},   {true, 0.4f, true, 50.0f, ZOMBIESTATE_GASDEATH, 0},
        {true, 0.6f, true, 50.0f, ZOMBIESTATE_DEAD, 0},    {false, 0.0f, true, 150.0f, ZOMBIESTATE_DEAD, 1},
        {false, 0.0f, false, 50.0f, ZOMBIESTATE_RAGDOLL, 0},
    };
    int32_t index = 0;
    for (const tCase& c : cases) {
        gConfig.zombie_dead_go_ragdoll_disabled = c.mBlocked;
        mPlayer.SetPosition(COORD3(c.mPlayerX, 0.0f, 0.0f));
        // Cleared for each row, so the count below belongs to this zombie alone.
        mServices.mBroadcasts.clear();
        cZombieInfo& zombie = Make(index, ZOMBIESTATE_TAKINGDAMAGE);
        zombie.SetHealth(0.0f);
        // Kind 2 is a lying kind, so the death is decided in this one frame without a fall-down
        // animation first.
        zombie.GetUpdateInfo()->mAnimEventKind = 2;
        zombie.GetUpdateInfo()->mGasCarrier = c.mGasCarrier;
        zombie.GetUpdateInfo()->mReactionStarted = true;
        Finish(zombie);
        mServices.mDraws = {c.mGasDraw};
        zombie.UpdateStateMachine(&mWorld.Scene(), gZombieStateHandlers);
        EXPECT_EQ(zombie.GetDesiredState(), c.mState) << index;
        EXPECT_EQ(mServices.Count(cZombieStartFadeOutBroadcastEvent::TYPE), c.mFades) << index;
        ++index;
    }
    // The ragdolled one was lifted and holds a pending ragdoll.
    const cZombieInfo& ragdolled = mWorld.Zombie(4);
    ASSERT_NE(ragdolled.GetRagdoll(), nullptr);
    EXPECT_NEAR(ragdolled.GetPosition().y, RAGDOLL_LIFT, 1e-6f);
    EXPECT_TRUE(ragdolled.GetUpdateInfo()->mRagdollStarted);
}

// Only the second row squirms: the player is near, the zombie has a target and the kind is 1. A
// far player, a missing target or kind 5 each lead to GETUP. Health is left alone, as these
// zombies are knocked down and not killed.
TEST_F(ZombieDownStates, AKnockDownGetsUpOrSquirmsNearTheLocalPlayer) {
    struct tCase {
        int32_t mKind;
        float mPlayerX;
        bool mTarget;
        int32_t mState;
    };
    const tCase cases[] = {
        {1, 50.0f, true, ZOMBIESTATE_GETUP},
        {1, 1.0f, true, ZOMBIESTATE_SQUIRM},
        {2, 1.0f, false, ZOMBIESTATE_GETUP},  // without a target it gets up
        {5, 1.0f, true, ZOMBIESTATE_GETUP},   // on its side it gets up
    };
    int32_t index = 0;
    for (const tCase& c : cases) {
        mPlayer.SetPosition(COORD3(c.mPlayerX, 0.0f, 0.0f));
        cZombieInfo& zombie = Make(index, ZOMBIESTATE_TAKINGDAMAGE);
        tZombieUpdateInfo& info = *zombie.GetUpdateInfo();
        info.mAnimEventKind = c.mKind;
        // Or-ed in, so the other bits of the byte keep their values. The request is what sends the
        // zombie on; the test does not call Finish.
        info.mFlagByte2 |= tZombieUpdateInfo::FLAG2_GETUP_REQUEST;
        info.mReactionStarted = true;
        if (c.mTarget) {
            zombie.AddActorTarget(&mPlayer);
            zombie.SelectActorTarget(&mPlayer);
        }
        Frame(zombie);
        EXPECT_EQ(zombie.GetDesiredState(), c.mState) << index;
        ++index;
    }
}

TEST_F(ZombieDownStates, GetUpAndSquirmFinishIntoTheirNextStates) {
    // Get-up: still lying plays again; on its feet IDLE, or CHASE with a slip pending and a target.
    cZombieInfo& lying = Make(0, ZOMBIESTATE_GETUP);
    // Kind 1 means the zombie still lies when its get-up ends, so GETUP stays and the kind 1 key
    // is played again.
    lying.GetUpdateInfo()->mAnimEventKind = 1;
    Finish(lying);
    Frame(lying);
    EXPECT_EQ(lying.GetDesiredState(), ZOMBIESTATE_GETUP);
    EXPECT_EQ(Key(lying), 0xA4F344B0u);
    // The event kind keeps its start value, which counts as being on its feet.
    cZombieInfo& standing = Make(1, ZOMBIESTATE_GETUP);
    Finish(standing);
    Frame(standing);
    EXPECT_EQ(standing.GetState(), ZOMBIESTATE_IDLE);
    cZombieInfo& slipping = Make(2, ZOMBIESTATE_GETUP);
    // The pending slip is what changes the outcome from IDLE to CHASE, together with the target
    // added below.
    slipping.GetUpdateInfo()->mSlipPending = true;
    slipping.AddActorTarget(&mPlayer);
    slipping.SelectActorTarget(&mPlayer);
    Finish(slipping);
    Frame(slipping);
    EXPECT_EQ(slipping.GetState(), ZOMBIESTATE_CHASE);
    // mSlipTime is a point on the scene clock and not a duration: now plus 0.625 s.
    EXPECT_NEAR(slipping.GetUpdateInfo()->mSlipTime, mWorld.Scene().GetElapsedSeconds() + 0.625f, 1e-4f);

    // Squirm: an actor target within 1 m keeps it squirming; farther off it gets up.
    mPlayer.SetPosition(COORD3(0.5f, 0.0f, 0.0f));
    cZombieInfo& squirm = Make(3, ZOMBIESTATE_SQUIRM);
    squirm.AddActorTarget(&mPlayer);
    squirm.SelectActorTarget(&mPlayer);
    // An active fall event makes the next squirm play the fall key.
    squirm.AddActiveAnimEvent(SQUIRM_FALL_EVENT);
    Finish(squirm);
    Frame(squirm);
    EXPECT_EQ(squirm.GetDesiredState(), ZOMBIESTATE_SQUIRM);
    EXPECT_EQ(Key(squirm), SQUIRM_FALL_KEY);
    mPlayer.SetPosition(COORD3(3.0f, 0.0f, 0.0f));
    // Finish is needed again, because the handler decides between squirming on and getting up when
    // the animation ends.
    Finish(squirm);
    Frame(squirm);
    EXPECT_EQ(squirm.GetState(), ZOMBIESTATE_GETUP);
}

// The services' fade mark is shared by all bodies: the first body to start a fade sets it, and the
// second sees it and waits. The mark has to be cleared between frames, which the test does by
// hand.
TEST_F(ZombieDownStates, DeadBodiesFadeOnePerFrameAndAFadingBodySendsNoMore) {
    // With a body count of 0 the death test saw no fade for a player at x = 50. Here the count of
    // 21 brings the fade on.
    mServices.mBodies = 21;
    cZombieInfo& first = Make(0, ZOMBIESTATE_DEAD);
    cZombieInfo& second = Make(1, ZOMBIESTATE_DEAD);
    first.SetHealth(0.0f);
    second.SetHealth(0.0f);
    Frame(first);
    Frame(second);
    EXPECT_EQ(mServices.Count(cZombieStartFadeOutBroadcastEvent::TYPE), 1);
    // Next frame the first body already fades: the slot goes to the second.
    first.GetUpdateInfo()->mFadeTimer = 0.0f;
    mServices.mFadeStarted = false;
    mServices.mBroadcasts.clear();
    Frame(first);
    Frame(second);
    EXPECT_EQ(mServices.Count(cZombieStartFadeOutBroadcastEvent::TYPE), 1);
    EXPECT_TRUE(mServices.mFadeStarted);
    // A player within 5 m keeps the bodies.
    mPlayer.SetPosition(COORD3(1.0f, 0.0f, 0.0f));
    // Back to not fading, with the frame mark cleared as well, so only the near player is left to
    // hold the fade back.
    second.GetUpdateInfo()->mFadeTimer = -1.0f;
    mServices.mFadeStarted = false;
    mServices.mBroadcasts.clear();
    Frame(second);
    EXPECT_TRUE(mServices.mBroadcasts.empty());
}

// Asks the leave table directly, without a Frame, so only the answer counts and no state changes.
// A DEAD zombie may go to IDLE only with health, and to TAKINGDAMAGE only with a pending hit;
// RAGDOLL holds as long as there is a ragdoll.
TEST_F(ZombieDownStates, DeadAndRagdollAndPoseAreLeftOnlyAsTabled) {
    struct tCase {
        int32_t mState;
        float mHealth;
        bool mPendingHit;
        bool mRagdoll;
        int32_t mDesired;
        bool mLeaves;
    };
    const tCase cases[] = {
        {ZOMBIESTATE_DEAD, 0.0f, false, false, ZOMBIESTATE_IDLE, false},
        {ZOMBIESTATE_DEAD, 10.0f, false, false, ZOMBIESTATE_IDLE, true},
        {ZOMBIESTATE_DEAD, 0.0f, true, false, ZOMBIESTATE_TAKINGDAMAGE, true},
        {ZOMBIESTATE_DEAD, 0.0f, false, false, ZOMBIESTATE_TAKINGDAMAGE, false},
        {ZOMBIESTATE_DEAD, 0.0f, false, false, ZOMBIESTATE_RAGDOLL, true},
        {ZOMBIESTATE_DEAD, 0.0f, false, false, ZOMBIESTATE_GRAPPLE, true},
        {ZOMBIESTATE_DEAD, 0.0f, false, false, ZOMBIESTATE_WANDER, false},
        {ZOMBIESTATE_RAGDOLL, 0.0f, false, true, ZOMBIESTATE_DEAD, false},
        {ZOMBIESTATE_RAGDOLL, 0.0f, false, false, ZOMBIESTATE_DEAD, true},
        {ZOMBIESTATE_POSE, 100.0f, false, false, ZOMBIESTATE_IDLE, false},
    };
    for (const tCase& c : cases) {
        cZombieInfo& zombie = Make(0, c.mState);
        zombie.SetHealth(c.mHealth);
        zombie.GetUpdateInfo()->mMoveRequest.mPendingHit = c.mPendingHit;
        // Mode 0 gives the zombie a ragdoll without changing its desired state.
        if (c.mRagdoll) zombie.StartRagdoll(0, 0, false);
        tZombieTransition transition;
        EXPECT_EQ(ZombieStateCanLeaveTable[c.mState](c.mDesired, &zombie, &transition, &mWorld.Scene()), c.mLeaves)
            << c.mState << "->" << c.mDesired;
        // Each row uses zombie 0, and a ragdoll left over would keep the next RAGDOLL row from
        // being left.
        zombie.ReleaseRagdoll();
    }
}

// Follows a ragdoll from start to rest. The body type decides the dead state at the end: 0 goes to
// the zombie's, 24 to the mercenary's and 22 to the looter's.
TEST_F(ZombieDownStates, ARagdollSettlesIntoTheDeadStateOfItsKind) {
    struct tCase {
        int32_t mBodyType;
        int32_t mDead;
    };
    const tCase cases[] = {{0, ZOMBIESTATE_DEAD}, {24, MERCSTATE_DEAD}, {22, LOOTERSTATE_DEAD}};
    int32_t index = 0;
    for (const tCase& c : cases) {
        cZombieInfo& zombie = Make(index++, ZOMBIESTATE_IDLE, c.mBodyType);
        // Mode 1 also asks for RAGDOLL, so the next Frame enters that state and turns the pending
        // ragdoll active.
        zombie.StartRagdoll(1, 0, false);
        Frame(zombie);
        ASSERT_EQ(zombie.GetState(), ZOMBIESTATE_RAGDOLL) << c.mBodyType;
        cZombieRagdoll* ragdoll = zombie.GetRagdoll();
        ASSERT_NE(ragdoll, nullptr);
        EXPECT_EQ(ragdoll->mState, cZombieRagdoll::STATE_ACTIVE);
        // Settled: released and the kind's dead state follows in the same frame, through the whole
        // zombie update the game runs (a ragdolled zombie is not one that skips its states).
        ragdoll->mState = cZombieRagdoll::STATE_FREE;
        // A zombie marked as not updating could skip its states in UpdateBehaviour, so this is
        // made sure of first.
        ASSERT_TRUE(zombie.GetUpdating());
        zombie.UpdateBehaviour(&mWorld.Scene(), 1.0f / 30.0f);
        EXPECT_EQ(zombie.GetRagdoll(), nullptr);
        EXPECT_EQ(zombie.GetState(), c.mDead) << c.mBodyType;
        EXPECT_TRUE(zombie.IsDead());
    }
    // Without a ragdoll the state goes straight on to dead.
    cZombieInfo& none = Make(5, ZOMBIESTATE_RAGDOLL);
    Frame(none);
    EXPECT_EQ(none.GetState(), ZOMBIESTATE_DEAD);
}

// Two parts: a crawler that stops near the player, then slips, whose key follows the event kind
// and which end in GETUP.
TEST_F(ZombieDownStates, CrawlersStopNearAndSlipsEndInGetUp) {
    cZombieInfo& crawler = Make(0, ZOMBIESTATE_CRAWLING);
    crawler.mStatusFlags |= cZombieInfo::STATUS_CRAWLER;
    mPlayer.SetPosition(COORD3(1.4f, 0.0f, 0.0f));
    Frame(crawler);
    EXPECT_EQ(crawler.GetState(), ZOMBIESTATE_CRAWLIDLE);
    // Idle crawling within 1 m replays; beyond it crawls again.
    mPlayer.SetPosition(COORD3(0.9f, 0.0f, 0.0f));
    Finish(crawler);
    Frame(crawler);
    EXPECT_EQ(crawler.GetState(), ZOMBIESTATE_CRAWLIDLE);
    // Two rules meet at 1.2: beyond 1 m idle crawling turns to crawling, and crawling this near
    // stops again. The desired state therefore reads CRAWLIDLE, as before the frame.
    mPlayer.SetPosition(COORD3(1.2f, 0.0f, 0.0f));
    Finish(crawler);
    Frame(crawler);
    EXPECT_EQ(crawler.GetDesiredState(), ZOMBIESTATE_CRAWLIDLE);  // crawling within 2.25 stops again

    struct tSlip {
        int32_t mKind;
        float mDraw;
        uint32_t mKey;
    };
    // Only for kind 0 do two rows differ by their draw alone: 0.7 takes the first slip key and 0.3
    // the second.
    const tSlip slips[] = {{0, 0.7f, SLIP_KEYS[0]}, {0, 0.3f, SLIP_KEYS[1]}, {1, 0.0f, SLIP_BACK_KEY},
                           {4, 0.0f, SLIP_OTHER_KEY}};
    for (const tSlip& s : slips) {
        cZombieInfo& zombie = Make(1, ZOMBIESTATE_IDLE);
        zombie.GetUpdateInfo()->mAnimEventKind = s.mKind;
        zombie.GetUpdateInfo()->mSlipPending = true;
        mServices.mDraws = {s.mDraw};
        zombie.SetDesiredState(ZOMBIESTATE_SLIPPING, false);
        Frame(zombie);
        EXPECT_EQ(Key(zombie), s.mKey) << s.mKind;
        // Entering the state uses up the pending slip, so it cannot start a second one.
        EXPECT_FALSE(zombie.GetUpdateInfo()->mSlipPending);
        Finish(zombie);
        Frame(zombie);
        EXPECT_EQ(zombie.GetState(), ZOMBIESTATE_GETUP);
    }
}

TEST_F(ZombieDownStates, AFallingZombieLandsIntoTakingDamage) {
    tZombiePhysicsEntry body;  // no kit body: it always stands on ground
    cZombieInfo& zombie = Make(0, ZOMBIESTATE_IDLE);
    // The first frame runs without a body, so the zombie enters FALLING and plays the fall key.
    // The body is attached only then, and the next frame finds ground under it and lands.
    zombie.SetDesiredState(ZOMBIESTATE_FALLING, false);
    Frame(zombie);
    EXPECT_EQ(Key(zombie), FALL_KEY);
    zombie.mPhysicsProxy = &body;
    Frame(zombie);
    EXPECT_EQ(zombie.GetState(), ZOMBIESTATE_TAKINGDAMAGE);
    // body lives in this function and the zombie outlives it, so the pointer is cleared.
    zombie.mPhysicsProxy = nullptr;
}

}  // namespace

// The footing check counts the frame times and asks the body only once they pass 0.37 s, keeping the
// answer in between.
TEST_F(ZombieDownStates, ThePhysicsCheckQueriesOncePerPeriodAndKeepsItsAnswer) {
    // Answers each support query with mSupport and counts it. The count tells a fresh query from a
    // kept answer, which the result alone cannot show.
    struct cCountingBody : tZombiePhysicsEntry {
        int32_t CheckSupport() override {
            ++mQueries;
            return mSupport;
        }
        int32_t mQueries = 0;
        int32_t mSupport = 0;  // not standing
    };
    // The time starts again after each query. In the last row 0.38 passes the period, then 0.2
    // does not, then 0.2 + 0.2 = 0.4 does, which makes two queries.
    const struct {
        std::vector<float> mFrames;
        int32_t mQueries;
        bool mLost;
    } cases[] = {
        {{0.2f, 0.2f}, 1, true},  // the second call passes the period
        {{0.37f}, 0, false},      // the period itself is not past
        {{0.38f}, 1, true},
        {{0.38f, 0.2f}, 1, true},  // the answer is kept for the next call
        {{0.38f, 0.2f, 0.2f}, 2, true},
    };
    int32_t index = 0;
    for (const auto& c : cases) {
        cCountingBody body;
        // A new zombie for each row, so time counted in one row does not carry over to the next.
        cZombieInfo& zombie = Make(index++, ZOMBIESTATE_IDLE);
        zombie.mPhysicsProxy = &body;
        bool lost = false;
        // Only the answer of the last call is kept, so a row with a trailing short frame checks
        // the remembered answer.
        for (float dt : c.mFrames) lost = zombie.UpdateZombiePhysicsCheck(dt);
        EXPECT_EQ(body.mQueries, c.mQueries) << c.mFrames.size() << " frames from " << c.mFrames[0];
        EXPECT_EQ(lost, c.mLost) << c.mFrames.size() << " frames from " << c.mFrames[0];
        zombie.mPhysicsProxy = nullptr;
    }
}
