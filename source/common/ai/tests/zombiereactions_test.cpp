// The reaction side of a zombie's damage: the reaction kind from animation events, the hit side of a
// lying zombie, the reaction adjustment, the attack tests, and the health-change event on the wire.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "source/common/ai/hitinfo.h"
#include "source/common/ai/tests/zombietestworld.h"
#include "source/common/ai/zombiedamage.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/config.h"
#include "source/common/core/packetbuffer.h"

namespace {

using zombietest::cZombieTestWorld;

// Stands in for the game's hit services, so a test decides whether a zombie gets its turn to
// attack. It agrees for pool 7 alone, so an attack test that expects true also pins the pool
// number the attack code asks about.
class cPickingServices : public cZombieHitServices {
public:
    bool mPick = true;
    bool IsLowFrequencyPick(const cZombieInfo&, int32_t pool) override { return pool == 7 && mPick; }
};

// Owns the world, the hit services and the animation records that the tests share. Both gConfig
// and the hit services are global, so the fixture puts them back afterwards; otherwise a flag
// switched in one test would change the outcome of later ones.
class ZombieReactions : public ::testing::Test {
protected:
    // The config is copied here before a derived SetUp changes any flag, which is why derived
    // fixtures must call this first. The services are registered by the address of a member, so
    // the registration must not outlive the fixture.
    void SetUp() override {
        mSavedConfig = gConfig;
        SetZombieHitServices(&mServices);
    }
    void TearDown() override {
        SetZombieHitServices(nullptr);
        gConfig = mSavedConfig;
    }
    // Spawns the zombie in the given slot and gives it what the damage code reads: a state, an
    // animation record and health of 100. The index also picks from mAnimInfos, so it must stay
    // below NUM_ZOMBIES. The animation record is not reset here, so what a test puts in it is
    // still there on the next call for the same index.
    cZombieInfo& Zombie(int32_t index, int32_t state = ZOMBIESTATE_IDLE, int32_t bodyType = 0) {
        cZombieInfo& zombie = mWorld.Spawn(index, bodyType);
        zombie.GetPriorityCalcInfo()->SetState(state);
        zombie.mAnimInfo = &mAnimInfos[index];
        zombie.mHealth = 100.0f;
        return zombie;
    }
    cZombieTestWorld mWorld;
    cPickingServices mServices;
    tZombieAnimInfo mAnimInfos[zombietest::NUM_ZOMBIES];
    tConfig mSavedConfig;
};

// The state decides first whether events are looked at: states 0 and 12 give 0 even with a marking
// event active. States 6 and 41 give 1 with no event, while state 52 shows that an event still
// overrides that default. With two events the order of arrival does not decide: 0x3AAAE6FF is
// added before 0xBBF5984A, yet the kind is 1, not 2.
TEST_F(ZombieReactions, TheReactionKindFollowsTheMarkingEventsAndLyingStatesDefaultToTheBack) {
    struct tCase {
        int32_t mState;
        std::vector<uint32_t> mEvents;
        int32_t mKind;
    };
    const tCase cases[] = {
        {5, {}, 0},
        {5, {0xBBF5984A}, 1},
        {5, {0x3AAAE6FF}, 2},
        {28, {0x3B226537}, 3},
        {45, {0x05B200A0}, 4},
        {4, {0xBBF7C9C0}, 6},
        {18, {0xBBFDFC9A}, 5},
        {5, {0x3AAAE6FF, 0xBBF5984A}, 1},  // the back comes first
        {6, {}, 1},
        {41, {}, 1},
        {52, {0x3AAAE6FF}, 2},
        {7, {0xBBF7C9C0}, 6},
        {13, {0x3AAAE6FF, 0xBBFDFC9A}, 5},  // the side last
        {0, {0xBBF5984A}, 0},
        {12, {0xBBF7C9C0}, 0},
    };
    for (const tCase& c : cases) {
        cZombieInfo& zombie = Zombie(0, c.mState);
        // Slot 0 is used again for each case, so the event count is cleared here to keep one
        // case's events out of the next.
        zombie.mActiveAnimEventCount = 0;
        // Starts from a nonzero kind, so the cases that expect 0 show that the call writes the
        // field even when no event counts.
        zombie.GetUpdateInfo()->mAnimEventKind = 3;
        for (uint32_t event : c.mEvents) zombie.AddActiveAnimEvent(event);
        cZombieInfo::SetHitReactionKind(&zombie, 0.016f);
        EXPECT_EQ(zombie.GetUpdateInfo()->mAnimEventKind, c.mKind) << "state " << c.mState;
    }
}

// The side comes from the hit vector's component t along the side axis: below -0.3 is side 0, from
// -0.3 up to but not including 0.3 is side 1, and from 0.3 on is side 2. The key depends on the
// kind as well: at t = 0.9 kind 0 reports side 2 but returns 0xCFED6ACC, the key that kind 1 uses
// for side 1.
TEST_F(ZombieReactions, TheHitSideSplitsAtThreeTenthsAndTheKindPicksTheKey) {
    cZombieInfo& zombie = Zombie(0, ZOMBIESTATE_DEAD);
    zombie.mHeading = 0.0f;  // forward +z, side axis (-1, 0, 0)
    struct tCase {
        float mT;
        int32_t mKind;
        int32_t mSide;
        uint32_t mKey;
    };
    const tCase cases[] = {
        {-0.31f, 1, 0, 0x2D072176}, {-0.3f, 1, 1, 0xCFED6ACC}, {0.29f, 1, 1, 0xCFED6ACC}, {0.3f, 1, 2, 0xBEEB70BA},
        {-0.5f, 2, 0, 0x51583DA3},  {0.0f, 5, 1, 0xE83CEFD9},  {0.9f, 6, 2, 0xBF433A0F},  {0.9f, 3, 2, 0x0F5B2BD4},
        {0.9f, 4, 2, 0x8D1F85F0},   {0.9f, 0, 2, 0xCFED6ACC},
    };
    for (const tCase& c : cases) {
        zombie.GetUpdateInfo()->mAnimEventKind = c.mKind;
        int32_t side = -1;
        // With the side axis at (-1, 0, 0), negating mT in x makes the component along the axis
        // equal mT: for mT = 0.9 the vector is (-0.9, 0, 0) and the product is 0.9.
        EXPECT_EQ(zombie.GetHitSide(COORD3(-c.mT, 0.0f, 0.0f), &side), c.mKey) << c.mT << " kind " << c.mKind;
        EXPECT_EQ(side, c.mSide) << c.mT;
    }
    // Lying on the belly turns the side axis round.
    zombie.AddActiveAnimEvent(0x3AAAE6FF);
    // The vector (-0.5, 0, 0) would give t = 0.5 and side 2; with the axis reversed t is -0.5, so
    // side 0. The last case left mAnimEventKind at 0, so the turn follows from the active event
    // and not from the stored kind.
    int32_t side = -1;
    zombie.GetHitSide(COORD3(-0.5f, 0.0f, 0.0f), &side);
    EXPECT_EQ(side, 0);
}

// The rows fix which rule wins when several apply. An ordinary standing victim gets r2 (30) from a
// weak hit and r1 (33) from a strong one. Riding in state 23 comes before both and gives 84 or 85,
// unless r1 is 55. A previous state of 2 gives 21 even for a strong hit on a standing zombie, and
// a weak hit with r2 of 38 keeps 38 although kind 1 would otherwise give 18. An r1 of 87 or -1
// becomes 1 where r1 would be returned.
TEST_F(ZombieReactions, TheReactionAdjustmentByStateKindHitTypeAndStrength) {
    struct tCase {
        const char* mWhat;
        int32_t mState;
        int32_t mPreviousState;
        int32_t mKind;
        int32_t mHitType;
        int32_t mR1;
        int32_t mR2;
        bool mForced;
        float mStrength;
        int32_t mExpected;
    };
    const tCase cases[] = {
        {"riding, weak", 23, 57, 0, 9, 30, 30, false, 0.0f, 84},
        {"riding, strong", 23, 57, 0, 9, 30, 30, false, 1.0f, 85},
        {"riding keeps 55", 23, 57, 0, 9, 55, 30, false, 1.0f, 55},
        {"no reaction counts as 1 when kept", 1, 57, 0, 18, 87, 30, false, 1.0f, 1},
        {"unset counts as 1 when kept", 1, 57, 0, 20, -1, 30, false, 1.0f, 1},
        {"no reaction counts as 1 when riding", 23, 57, 0, 9, 87, 30, false, 1.0f, 85},
        {"type 27 keeps r1", 1, 57, 2, 27, 33, 30, false, 1.0f, 33},
        {"out of a ragdoll", 1, 2, 0, 9, 33, 30, false, 1.0f, 21},
        {"weak, r2 38", 1, 57, 1, 9, 33, 38, false, 0.0f, 38},
        {"weak, on the back", 1, 57, 1, 9, 33, 30, false, 0.0f, 18},
        {"weak, on the belly", 1, 57, 2, 9, 33, 30, false, 0.0f, 21},
        {"weak, kind 3", 1, 57, 3, 9, 33, 30, false, 0.0f, 4},
        {"weak, kind 4", 1, 57, 4, 9, 33, 30, false, 0.0f, 57},
        {"weak, standing", 1, 57, 0, 9, 33, 30, false, 0.0f, 30},
        {"strong, belly", 1, 57, 2, 9, 33, 30, false, 1.0f, 21},
        {"feasting, type 10", 18, 57, 0, 10, 33, 30, false, 1.0f, 21},
        {"strong, on the side", 1, 57, 5, 9, 33, 30, false, 1.0f, 16},
        {"strong, kind 4", 1, 57, 4, 9, 33, 30, false, 1.0f, 57},
        {"strong, forced", 1, 57, 0, 9, 33, 30, true, 1.0f, 10},
        {"strong, standing", 1, 57, 0, 9, 33, 30, false, 1.0f, 33},
        {"strong, no reaction", 1, 57, 0, 9, 87, 30, false, 1.0f, 1},
    };
    for (const tCase& c : cases) {
        cZombieInfo& zombie = Zombie(0, c.mState);
        zombie.GetUpdateInfo()->mPreviousState = c.mPreviousState;
        zombie.GetUpdateInfo()->mAnimEventKind = c.mKind;
        tHitInfo hit;
        hit.mVictimZombie = &zombie;
        hit.mAttackType = c.mHitType;
        hit.mReaction = c.mR1;
        hit.mDeathReaction = c.mR2;
        EXPECT_EQ(ChooseZombieHitReactionType(hit, c.mForced, c.mStrength), c.mExpected) << c.mWhat;
    }
    // A weak hit of type 4 with limb mask 1 has its own answer, 69. Without the victim's animation
    // record the same hit falls back to 1.
    tHitInfo weak;
    weak.mAttackType = 4;
    weak.mLimbMask = 1;
    weak.mVictimZombie = &Zombie(1);
    EXPECT_EQ(ChooseZombieHitReactionType(weak, false, 0.0f), 69);
    weak.mVictimZombie->mAnimInfo = nullptr;
    EXPECT_EQ(ChooseZombieHitReactionType(weak, false, 0.0f), 1) << "no animation record";
}

// Checks the state queries over the whole state range, so a new state that ought to count as
// taking damage or dead must be added to the expectations here.
TEST_F(ZombieReactions, SmallQueriesOfStatesBodyTypesLocksAndTheAnimationLeft) {
    for (int32_t state = 0; state < ZOMBIESTATE_MAX; ++state) {
        cZombieInfo& zombie = Zombie(0, state);
        EXPECT_EQ(zombie.IsTakingDamage(), state == 5 || state == 28 || state == 45) << state;
        EXPECT_EQ(zombie.IsDeadState(), state == 6 || state == 41 || state == 52) << state;
    }
    for (int32_t bodyType : {0, 21, 22, 24, 26, 27, 28}) {
        cZombieInfo& zombie = Zombie(0, ZOMBIESTATE_IDLE, bodyType);
        // Body types 22 to 26 inclusive do not use the selection; 21 and 27 are the nearest on
        // either side that do. The attack lock follows the same split: its flag is set for each
        // body type below, but has no effect on 22, 24 and 26.
        const bool selects = bodyType < 22 || bodyType > 26;
        EXPECT_EQ(zombie.UsesBodyTypeSelect(), selects) << bodyType;
        zombie.GetUpdateInfo()->mFlagByte2 = tZombieUpdateInfo::FLAG2_ATTACK_LOCK;
        EXPECT_EQ(zombie.IsAttackLocked(), selects) << bodyType;
    }
    cZombieInfo& zombie = Zombie(0);
    tAnimation animation;
    animation.mDuration = 2.0f;
    zombie.mAnimInfo->mSlots[0].mResource = &animation;
    for (float t : {0.0f, 0.5f, 1.0f, 2.0f, 3.0f}) {
        zombie.mAnimInfo->mSlots[0].mTime = t;
        // The factor is the square of the fraction left: 0.5 s into 2 s leaves 0.75 and gives
        // 0.5625. The clamp applies after squaring, so a time of 3 s leaves -0.5 and gives 0.25
        // rather than 0.
        const float left = 1.0f - t / 2.0f;
        EXPECT_FLOAT_EQ(zombie.GetAnimRemainingFactor(), std::fmin(1.0f, std::fmax(0.0f, left * left))) << t;
    }
    // The slot's time is still 3 from the loop, so the fraction is 1 - 3 / 0.01 = -299, and its
    // square is clamped to 1.
    animation.mDuration = 0.01f;
    EXPECT_FLOAT_EQ(zombie.GetAnimRemainingFactor(), 1.0f);
}

// Adds a target that passes the attack tests as it stands, so that each case can spoil or relax
// one condition and see its effect alone.
class ZombieAttackTests : public ZombieReactions {
protected:
    // The base SetUp runs first because it saves gConfig; were the flags cleared before it,
    // TearDown would restore the cleared values.
    void SetUp() override {
        ZombieReactions::SetUp();
        gConfig.zombie_attack_disabled = false;
        gConfig.zombies_ignore_all_humans = false;
        gConfig.vardo_ghost_mode = false;
        gConfig.zombie_attack_even_in_manual_cam = false;
        mTarget.mActor = mWorld.Scene().GetPlayer(0);
        mTarget.mIsPlayer = true;
        mTarget.mPosition = COORD3(0.0f, 0.0f, 0.5f);  // ahead of a zombie facing +z
    }
    tZombieAttackTarget mTarget;
};

// Each row changes the passing setup through a lambda without captures, as the plain function
// pointer in tCase requires. The squared distance is passed separately from the target's position:
// position serves the facing and height tests, distance the reach. So 0.81 fails for a
// player-controlled target that still stands 0.5 ahead, 2.2 passes in set 298, and 8.9 passes when
// carrying because it is under 3 squared.
TEST_F(ZombieAttackTests, AnAttackOnAnActorNeedsEveryTestToPass) {
    struct tCase {
        const char* mWhat;
        void (*mChange)(tZombieAttackTarget&, cZombieInfo&, cPickingServices&);
        float mDistanceSq;
        bool mExpected;
    };
    using T = tZombieAttackTarget;
    using Z = cZombieInfo;
    using S = cPickingServices;
    const tCase cases[] = {
        {"a free actor in reach", [](T&, Z&, S&) {}, 0.25f, true},
        {"not this frame's pick", [](T&, Z&, S& s) { s.mPick = false; }, 0.25f, false},
        {"being removed", [](T& t, Z&, S&) { t.mBeingRemoved = true; }, 0.25f, false},
        {"state 136", [](T& t, Z&, S&) { t.mAnimState = 136; }, 0.25f, false},
        {"holding an updating zombie", [](T& t, Z&, S&) { t.mInAnimStateSet22 = t.mHoldingUpdatingZombie = true; },
         0.25f, false},
        {"attacked 2.5 s ago", [](T& t, Z&, S&) { t.mTimeSinceAttacked = 2.5f; }, 0.25f, false},
        {"attacked 2.5 s ago at night",
         [](T& t, Z&, S&) {
             // The same 2.5 s refuses the attack by day in the row before, so night shortens the
             // wait between attacks.
             t.mTimeSinceAttacked = 2.5f;
             t.mNight = true;
         },
         0.25f, true},
        {"behind the zombie", [](T& t, Z&, S&) { t.mPosition = COORD3(0.0f, 0.0f, -0.5f); }, 0.25f, false},
        {"player range 0.81", [](T& t, Z&, S&) { t.mPlayerControlled = true; }, 0.81f, false},
        {"player range in set 298", [](T& t, Z&, S&) { t.mPlayerControlled = t.mInAnimStateSet298 = true; }, 2.2f,
         true},
        {"carrying: 3 squared", [](T& t, Z&, S&) { t.mCarrying = true; }, 8.9f, true},
        {"too high", [](T& t, Z&, S&) { t.mPosition.y = 0.7f; }, 0.25f, false},
        {"too high unless carrying",
         [](T& t, Z&, S&) {
             // The height that refuses the attack in the row before is accepted once mCarryingAlt
             // is set.
             t.mPosition.y = 0.7f;
             t.mCarryingAlt = true;
         },
         0.25f, true},
        {"no head", [](T&, Z& z, S&) { z.mRemovedLimbs = 0x1; }, 0.25f, false},
        {"attack locked", [](T&, Z& z, S&) { z.GetUpdateInfo()->mFlagByte2 = 0x20; }, 0.25f, false},
        {"freezing", [](T&, Z& z, S&) { z.GetUpdateInfo()->mFreezeState = 1; }, 0.25f, false},
        {"counting down", [](T&, Z& z, S&) { z.GetUpdateInfo()->mAttackCooldown = 0.5f; }, 0.25f, false},
        {"main controller 383", [](T& t, Z&, S&) { t.mMainControllerState = 383; }, 0.25f, false},
        {"manual camera", [](T& t, Z&, S&) { t.mManualCamera = true; }, 0.25f, false},
        {"three attackers", [](T& t, Z&, S&) { t.mAttackers = 3; }, 0.25f, false},
        {"three attackers while carrying",
         [](T& t, Z&, S&) {
             // Three attackers are normally enough to refuse another, but a carrying target lifts
             // that limit.
             t.mAttackers = 3;
             t.mCarrying = true;
         },
         0.25f, true},
        {"protected here", [](T& t, Z&, S&) { t.mProtectionTimer = 1.0f; }, 0.25f, false},
        {"protected far away",
         [](T& t, Z&, S&) {
             // Protection depends on place as well as time: the timer still runs, but the target
             // is 20 units from the protected point, so the attack is allowed.
             t.mProtectionTimer = 1.0f;
             t.mProtectionPoint = COORD3(20.0f, 0.0f, 0.0f);
         },
         0.25f, true},
        {"on fire", [](T&, Z& z, S&) { z.GetUpdateInfo()->mOnFire = true; }, 0.25f, false},
        {"mounted", [](T& t, Z&, S&) { t.mMounted = true; }, 0.25f, false},
        {"attacks not enabled", [](T&, Z& z, S&) { z.GetUpdateInfo()->mAttackEnabled = 0; }, 0.25f, false},
        {"a tiki torch in hand", [](T& t, Z&, S&) { t.mHeldItemName = "tikitorch"; }, 0.25f, false},
        {"another item in hand", [](T& t, Z&, S&) { t.mHeldItemName = "Bat"; }, 0.25f, true},
        {"drives a pushable", [](T& t, Z&, S&) { t.mDrivesPushable = true; }, 0.25f, false},
    };
    for (const tCase& c : cases) {
        cZombieInfo& zombie = Zombie(0);
        zombie.mRemovedLimbs = 0;
        zombie.mHeading = 0.0f;
        // The target is copied and the pick and limbs are reset, because the changes write to all
        // of them. Without this the "no head" row, for one, could make later rows fail for the
        // wrong reason.
        tZombieAttackTarget target = mTarget;
        mServices.mPick = true;
        c.mChange(target, zombie, mServices);
        EXPECT_EQ(zombie.CanAttackActor(target, c.mDistanceSq), c.mExpected) << c.mWhat;
    }
    // The flags are read at each test: other code switches them at run time.
    cZombieInfo& zombie = Zombie(0);
    // Each flag is raised with the other one down, so each refusal has a single cause. The passing
    // call after both are cleared shows that the flags alone stood in the way.
    gConfig.zombie_attack_disabled = true;
    EXPECT_FALSE(zombie.CanAttackActor(mTarget, 0.25f));
    gConfig.zombie_attack_disabled = false;
    gConfig.zombies_ignore_all_humans = true;
    EXPECT_FALSE(zombie.CanAttackActor(mTarget, 0.25f));
    gConfig.zombies_ignore_all_humans = false;
    EXPECT_TRUE(zombie.CanAttackActor(mTarget, 0.25f));
    // A target without an actor is refused, even though the rest of it would pass. This alters the
    // fixture's own target, so it has to come last.
    mTarget.mActor = nullptr;
    EXPECT_FALSE(zombie.CanAttackActor(mTarget, 0.25f));
}

// Reach between zombies is also given as a squared distance: 0.5 passes, while 0.81 is already
// outside. State, animation and health are judged on the other zombie, missing limbs and fire on
// the attacker, and a victim without update info is refused rather than read.
TEST_F(ZombieAttackTests, AnAttackOnAnotherZombieAndTheGrappleWindow) {
    struct tCase {
        const char* mWhat;
        void (*mChange)(cZombieInfo& self, cZombieInfo& other);
        float mDistanceSq;
        bool mExpected;
    };
    const tCase cases[] = {
        {"in reach", [](cZombieInfo&, cZombieInfo&) {}, 0.5f, true},
        {"out of reach", [](cZombieInfo&, cZombieInfo&) {}, 0.81f, false},
        {"reeling", [](cZombieInfo&, cZombieInfo& o) { o.GetPriorityCalcInfo()->SetState(28); }, 0.5f, false},
        {"state 30", [](cZombieInfo&, cZombieInfo& o) { o.GetPriorityCalcInfo()->SetState(30); }, 0.5f, false},
        {"playing 0x5B2E1058", [](cZombieInfo&, cZombieInfo& o) { o.GetUpdateInfo()->mCurrentAnimation = 0x5B2E1058; },
         0.5f, false},
        {"dead already", [](cZombieInfo&, cZombieInfo& o) { o.mHealth = 0.0f; }, 0.5f, false},
        {"no head", [](cZombieInfo& s, cZombieInfo&) { s.mRemovedLimbs = 0x1; }, 0.5f, false},
        {"on fire", [](cZombieInfo& s, cZombieInfo&) { s.GetUpdateInfo()->mOnFire = true; }, 0.5f, false},
        {"the other has no update info", [](cZombieInfo&, cZombieInfo& o) { o.mUpdateInfo = nullptr; }, 0.5f, false},
    };
    for (const tCase& c : cases) {
        cZombieInfo& self = Zombie(0);
        cZombieInfo& other = Zombie(1);
        self.mRemovedLimbs = 0;
        other.StorePosition(COORD3(0.0f, 0.0f, 0.6f));
        c.mChange(self, other);
        EXPECT_EQ(self.CanAttackZombie(other, c.mDistanceSq), c.mExpected) << c.mWhat;
    }
    // At heading 0 the actor faces +z, so the three points lie 1 ahead, 1 behind with 0.5 to the
    // side, and 0 along the facing. The window accepts both directions, but not a point with no
    // forward or backward part.
    const COORD3 actor(0.0f, 0.0f, 0.0f);
    EXPECT_TRUE(cZombieInfo::IsInFrontOrBehindActor(actor, 0.0f, COORD3(0.0f, 0.0f, 1.0f)));
    EXPECT_TRUE(cZombieInfo::IsInFrontOrBehindActor(actor, 0.0f, COORD3(0.5f, 0.0f, -1.0f)));
    EXPECT_FALSE(cZombieInfo::IsInFrontOrBehindActor(actor, 0.0f, COORD3(1.0f, 0.0f, 0.0f))) << "exactly beside";
}

// The wire form of events 106 and 137, and what a peer's out-of-range fields become.
TEST_F(ZombieReactions, HealthChangeAndDeadPoseEventsTravelInTheirGoldenBytes) {
    // The slot numbers are what travel on the wire, so 5 and 2 appear in the expected bytes as 00
    // 05 and 00 02. Distinct indices also show which zombie is written first, since the
    // constructor takes them in the opposite order.
    cZombieInfo& zombie = Zombie(5);
    cZombieInfo& other = Zombie(2);
    cZombieHealthChangeBroadcastEvent change(&zombie, 42.5f, nullptr, &other, 17, 0x01020304);
    cSyncZombieDeadPoseBroadcastEvent pose;
    pose.mZombie = &zombie;
    pose.mPose = 3;
    struct tCase {
        cBroadcastEvent* mEvent;
        std::vector<uint8_t> mBytes;
    };
    // 106: no actor (0xFF), the other zombie then the zombie (16 bits each), the health (42.5), the
    // attack type (one byte), the prop id. 137: the zombie, the pose.
    const tCase cases[] = {
        {&change, {0xFF, 0x00, 0x02, 0x00, 0x05, 0x42, 0x2A, 0x00, 0x00, 0x11, 0x01, 0x02, 0x03, 0x04}},
        {&pose, {0x00, 0x05, 0x00, 0x00, 0x00, 0x03}},
    };
    for (const tCase& c : cases) {
        uint8_t bytes[64] = {};
        cPacketBuffer writer(bytes, sizeof(bytes), cPacketBuffer::MODE_BINARY);
        c.mEvent->Write(&mWorld.Scene(), writer);
        // Comparing just the bytes up to the writer's position checks the length too: 14 bytes for
        // the health change and 6 for the pose. A field added to either event changes the format
        // between peers and fails here.
        EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + writer.GetPosition()), c.mBytes) << c.mEvent->mBroadcastType;
    }

    // Read back: a zombie index past the array and a free record are none.
    struct tRead {
        uint8_t mIndex;
        bool mResolves;
    };
    // Index 2 stays within the array but its record is now free, so it tests a different rejection
    // from 16 and 0xFF. It must be freed after the writing above, which still needs that zombie.
    other.MarkFree();
    for (const tRead& r : {tRead{5, true}, tRead{2, false}, tRead{16, false}, tRead{0xFF, false}}) {
        // Both zombie fields carry the same index, so they must resolve or fail together. The
        // health and the prop id, four 0xFF bytes read as -1, are expected in each case, so an
        // unresolved zombie must not stop the rest of the event from being read.
        uint8_t bytes[] = {0xFF, 0x00, r.mIndex, 0x00, r.mIndex, 0x42, 0x2A, 0x00, 0x00, 0xC8, 0xFF, 0xFF, 0xFF, 0xFF};
        cPacketBuffer reader(bytes, sizeof(bytes), cPacketBuffer::MODE_BINARY);
        cZombieHealthChangeBroadcastEvent received;
        received.Read(&mWorld.Scene(), reader);
        EXPECT_EQ(received.mZombie != nullptr, r.mResolves) << int(r.mIndex);
        EXPECT_EQ(received.mZombie, r.mResolves ? &zombie : nullptr);
        EXPECT_EQ(received.mOtherZombie, r.mResolves ? &zombie : nullptr);
        EXPECT_FLOAT_EQ(received.mCurrentHealth, 42.5f);
        EXPECT_EQ(received.mPropID, -1);
    }
}

}  // namespace
