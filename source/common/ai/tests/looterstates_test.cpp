// The looter headless: the game's handler tables run its states through the driver on the zombie test
// world, with the squad's member record and the squad tests answering from the landed bulk actor AI
// manager. Tables give the expected states, keys and barks.
#include "source/common/ai/looterstates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "library/audiolib/testing/audiotesting.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/bulkactoraimanager/bulkactoraimanager.h"
#include "source/common/ai/mercstates.h"
#include "source/common/ai/tests/squadtestworld.h"
#include "source/common/ai/tests/zombietestworld.h"
#include "source/common/ai/zombieprobes.h"
#include "source/common/ai/zombiesquad.h"
#include "source/common/ai/zombiestatemachine.h"
#include "source/common/ai/zombiestaterules.h"
#include "source/common/assets/assetfactoryobjects/item/zombieitems.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/audio/audiomanager.h"

namespace {

using namespace looter;

constexpr float DEG = 0.017453293f;

// Looters of the scripted squad. Finishing an animation marks its slot finished; the next key played
// clears the mark, as the zombie manager's animations do.
class LooterStatesTest : public ::testing::Test {
protected:
    // The events read back are messages: their fields come from these pools.
    cAudioMessagingScope mAudioPools{GameEventTestPools()};

    LooterStatesTest() { mWorld.mActor.SetPosition(COORD3(0.0f, 0.0f, 6.0f)); }

    // A locally owned looter at the origin facing +z in the state, a squad member ordered onto the
    // actor (aware only when told), with a path of two points towards it.
    cZombieInfo& Make(int32_t state, int32_t index = 1, bool aware = false) {
        cZombieInfo& looter = mWorld.Make(index, BODYTYPE_LOOTER, state);
        looter.mAnimSlotFinished = false;
        mWorld.Order(looter, aware, aware);
        tZombieUpdateInfo& info = *looter.GetUpdateInfo();
        info.mTargets[0] = tZombieTarget(tZombieTarget::KIND_ACTOR, static_cast<cGameActor*>(&mWorld.mActor), 36.0f);
        info.mNumTargets = 1;
        info.mCurrentTarget = 0;
        info.mReachable = true;
        info.mPathRequestTime = Now();
        info.mPathTrack.AddPoint(COORD3(0.0f, 0.0f, 3.0f));
        info.mPathTrack.AddPoint(COORD3(0.0f, 0.0f, 6.0f));
        if (aware) SetFlag(looter, zombiesquad::AWARE, true);
        return looter;
    }
    cBulkActorAIManager& Squad() { return mWorld.mSquad; }
    cBattleManager& Battles() { return *Scene()->GetAIManager()->GetBattleManager(); }
    cScene* Scene() { return mWorld.Scene(); }
    float Now() { return Scene()->GetElapsedSeconds(); }
    // One frame: the squad step, then the driver with the game's handlers.
    void Frame(cZombieInfo& looter) { mWorld.Step(looter); }
    static void Finish(cZombieInfo& looter) { looter.mAnimSlotFinished = true; }
    static uint32_t Key(const cZombieInfo& looter) { return looter.GetUpdateInfo()->mCurrentAnimation; }
    // For the handlers called without the squad step.
    static void SetFlag(cZombieInfo& looter, uint32_t flag, bool on) {
        uint32_t& flags = looter.GetUpdateInfo()->mSquadFlags;
        flags = on ? (flags | flag) : (flags & ~flag);
    }
    void AllowMelee(cZombieInfo& looter, bool allowed) {
        mWorld.Member(looter).mMeleeAllowed[0] = mWorld.Member(looter).mMeleeAllowed[1] = allowed;
        SetFlag(looter, zombiesquad::MELEE_ALLOWED, allowed);
    }
    // The squad's uses of the state are all taken: no member may take it until they refill.
    void UseUp(int32_t state) {
        while (Squad().HasToken(state)) Squad().TakeToken(state);
    }
    // Prop A or prop B in the looter's hand.
    void Hold(cZombieInfo& looter, bool propB) {
        tZombieUpdateInfo& info = *looter.GetUpdateInfo();
        info.mWeaponSlots[0] = &mPropA;
        info.mWeaponSlots[1] = &mPropB;
        mWorld.Member(looter).mItems[0] = reinterpret_cast<const cProp*>(&mPropA);
        mWorld.Member(looter).mItems[1] = reinterpret_cast<const cProp*>(&mPropB);
        if (propB)
            looter.ShowLooterPropB();
        else
            looter.ShowLooterPropA();
    }
    bool HoldsPropB(const cZombieInfo& looter) const {
        return looter.GetUpdateInfo()->mHeldProp == static_cast<const void*>(&mPropB);
    }
    std::vector<std::string> TakeBarks() {
        std::vector<std::string> barks;
        barks.swap(mWorld.mMerc.mBarks);
        return barks;
    }
    void PlaceActorAt(float degrees, float distance) {
        mWorld.mActor.SetPosition(COORD3(std::sin(degrees * DEG) * distance, 0.0f, std::cos(degrees * DEG) * distance));
    }

    squadtest::cSquadTestWorld mWorld;
    int32_t mPropA = 0, mPropB = 0;  // stand-ins: the fake squad services only compare them
};

}  // namespace

// A looter's life: it idles, wanders, comes back and barks, notices its target, points, strikes, is
// hit, gets up and walks back to its post. Each row is one frame: what changes before it, then the
// state, key and barks after it.
TEST_F(LooterStatesTest, ALooterRunsItsCycleThroughTheDriver) {
    cZombieInfo& looter = Make(ZOMBIESTATE_NONE);
    looter.mDesiredState = LOOTERSTATE_IDLE;
    struct tRow {
        const char* mWhat;
        std::function<void()> mBefore;
        int32_t mState;
        uint32_t mKey;
        std::vector<std::string> mBarks;
    };
    auto finish = [&] { Finish(looter); };
    const tRow rows[] = {
        {"idle enter", [] {}, LOOTERSTATE_IDLE, IDLE_KEYS[0], {}},
        {"idle ends: wander", finish, LOOTERSTATE_WANDER, WANDER_KEYS[0], {}},
        {"wander ends: idle again", finish, LOOTERSTATE_IDLE, IDLE_KEYS[0], {"LooterIdle"}},
        {"the squad makes it aware",
         [&] { mWorld.Order(looter); },
         LOOTERSTATE_COMBATIDLE,
         COMBAT_IDLE_ENTRY[2].mKey,
         {}},
        {"the entry plays on", [] {}, LOOTERSTATE_COMBATIDLE, COMBAT_IDLE_ENTRY[2].mKey, {}},
        {"the entry ends: point", finish, LOOTERSTATE_POINT, POINT_KEY, {}},
        {"point ends", finish, LOOTERSTATE_COMBATIDLE, COMBAT_IDLE_KEY, {}},
        {"its entry over, melee allowed, the point used: strike",
         [&] {
             AllowMelee(looter, true);
             finish();
         },
         LOOTERSTATE_MELEE,
         STRIKE_KEYS[0],
         {"LooterAttack"}},
        {"strike ends", finish, LOOTERSTATE_COMBATIDLE, COMBAT_IDLE_KEY, {}},
        {"a hit",
         [&] { looter.SetMoveRequest(true, 0x11112222, 0.5f, false); },
         LOOTERSTATE_TAKINGDAMAGE,
         0x11112222,
         {}},
        {"the reaction ends lying",
         [&] {
             finish();
             looter.AddActiveAnimEvent(0xBBF5984A);
         },
         LOOTERSTATE_GETUP,
         0x1AC9C07A,
         {}},
        {"up again, unaware and far from its post: it walks back",
         [&] {
             looter.mActiveAnimEventCount = 0;
             mWorld.Order(looter, false, false);
             AllowMelee(looter, false);
             looter.GetUpdateInfo()->mPost.mHome = COORD3(0.0f, 0.0f, -5.0f);
             looter.GetUpdateInfo()->mPatrolPoint = COORD3(0.0f, 0.0f, -5.0f);
             mWorld.mBehaviour.mRangeChase = 20.0f;
             finish();
         },
         LOOTERSTATE_RELENT,
         RELENT_NEAR_KEY,
         {}},
    };
    for (const tRow& row : rows) {
        row.mBefore();
        Frame(looter);
        EXPECT_EQ(looter.GetState(), row.mState) << row.mWhat;
        EXPECT_EQ(Key(looter), row.mKey) << row.mWhat;
        EXPECT_EQ(TakeBarks(), row.mBarks) << row.mWhat;
    }
    // The squad heard of the point and the strike: their single uses are taken.
    EXPECT_FALSE(Squad().HasToken(LOOTERSTATE_POINT));
    EXPECT_FALSE(Squad().HasToken(LOOTERSTATE_MELEE));
    EXPECT_NEAR(looter.GetUpdateInfo()->mStateTimer, mWorld.mBehaviour.mMinTimeIdle + RELENT_EXTRA_TIME, 0.1f);
}

// Entry 2 of the five covers turns within 36 degrees either way, 0 and 4 those beyond 108.
TEST_F(LooterStatesTest, TheFiveSectorsChooseTheEntryAndTheTurnKeys) {
    const struct {
        float mDegrees;
        uint32_t mEntryKey;
        uint32_t mTurnKey;
    } cases[] = {
        {0.0f, 0x7F98E461, 0x86FDF7B1},    {35.0f, 0x7F98E461, 0x86FDF7B1},   {-35.0f, 0x7F98E461, 0x86FDF7B1},
        {40.0f, 0x38D46F14, 0x73F43569},   {-40.0f, 0x5B2E1058, 0xB742BC05},  {107.0f, 0x38D46F14, 0x73F43569},
        {110.0f, 0x6AF1C8E4, 0x5D86EB79},  {-110.0f, 0x14B1ACE8, 0x4B92AC15}, {179.0f, 0x6AF1C8E4, 0x5D86EB79},
        {-179.0f, 0x14B1ACE8, 0x4B92AC15},
    };
    for (const auto& c : cases) {
        PlaceActorAt(c.mDegrees, 6.0f);
        cZombieInfo& looter = Make(LOOTERSTATE_IDLE, 1, true);
        looter.GetUpdateInfo()->mPreviousState = LOOTERSTATE_IDLE;
        LooterCombatIdleEnter(&looter, Scene(), nullptr);
        EXPECT_EQ(Key(looter), c.mEntryKey) << c.mDegrees;
        // Ready, and its point used up: a turn key plays and clears the ready bit; with no turn the
        // looter goes on to its decisions, and chases.
        looter.GetPriorityCalcInfo()->SetState(LOOTERSTATE_COMBATIDLE);
        looter.GetUpdateInfo()->mLooterFlags |= FLAG_COMBAT_IDLE_READY;
        UseUp(LOOTERSTATE_POINT);
        Finish(looter);
        LooterCombatIdleUpdate(&looter, Scene());
        if (c.mTurnKey != COMBAT_IDLE_KEY) {
            EXPECT_EQ(Key(looter), c.mTurnKey) << c.mDegrees;
            EXPECT_EQ(looter.GetUpdateInfo()->mLooterFlags & FLAG_COMBAT_IDLE_READY, 0) << c.mDegrees;
        } else {
            EXPECT_EQ(Key(looter), c.mEntryKey) << c.mDegrees;
            EXPECT_EQ(looter.GetDesiredState(), LOOTERSTATE_CHASE) << c.mDegrees;
        }
        Squad().Init();
    }
}

// 30 degrees off is outside the facing cone but needs no turn: the point test runs.
TEST_F(LooterStatesTest, ATargetJustOutsideTheFacingConeNeedsNoTurnAndTheLooterPoints) {
    PlaceActorAt(30.0f, 6.0f);
    cZombieInfo& looter = Make(LOOTERSTATE_COMBATIDLE, 1, true);
    looter.GetUpdateInfo()->mLooterFlags |= FLAG_COMBAT_IDLE_READY;
    ASSERT_TRUE(looter.IsTargetOutsideFacing());
    Frame(looter);
    EXPECT_EQ(looter.GetDesiredState(), LOOTERSTATE_POINT);
}

TEST_F(LooterStatesTest, CombatIdleOnlyFacesItsTargetUntilTheEntryHasEndedOnce) {
    PlaceActorAt(90.0f, 6.0f);
    cZombieInfo& looter = Make(LOOTERSTATE_WANDER, 1, true);
    AllowMelee(looter, true);
    looter.mDesiredState = LOOTERSTATE_COMBATIDLE;
    Frame(looter);
    const uint32_t entry = Key(looter);
    EXPECT_EQ(entry, COMBAT_IDLE_ENTRY[3].mKey);
    for (int32_t frame = 0; frame < 3; ++frame) {
        Frame(looter);
        EXPECT_EQ(looter.GetDesiredState(), LOOTERSTATE_COMBATIDLE);
        EXPECT_EQ(Key(looter), entry);
    }
    EXPECT_NEAR(looter.GetFacing(), 90.0f * DEG, 1e-4f);
    // Once it has ended, the looter turns the quarter to its target and waits for that turn in turn.
    Finish(looter);
    Frame(looter);
    EXPECT_EQ(Key(looter), COMBAT_IDLE_TURN[3].mKey);
    EXPECT_EQ(looter.GetUpdateInfo()->mLooterFlags & FLAG_COMBAT_IDLE_READY, 0);
}

// Combat idle's decisions, first to last; each row changes the looter of the row before it.
TEST_F(LooterStatesTest, CombatIdleDecidesInItsOrder) {
    const struct {
        const char* mWhat;
        bool mPointUsed, mAware, mMelee, mShielded, mReachable;
        float mPathAge;
        bool mTauntUsed;
        int32_t mDesired;
        uint32_t mKey;
    } cases[] = {
        {"a point is to be had", false, true, true, false, true, 0.0f, false, LOOTERSTATE_POINT, 0},
        {"unaware", true, false, true, false, true, 0.0f, false, LOOTERSTATE_IDLE, 0},
        {"melee allowed", true, true, true, false, true, 0.0f, false, LOOTERSTATE_MELEE, 0},
        {"melee, target held by its partner", true, true, true, true, true, 0.0f, false, LOOTERSTATE_CHASE, 0},
        {"no melee: chase", true, true, false, false, true, 0.0f, false, LOOTERSTATE_CHASE, 0},
        {"no way, stuck for 2.5 s", true, true, false, false, false, 2.5f, false, LOOTERSTATE_TAUNT, 0},
        {"no way for 1.5 s", true, true, false, false, false, 1.5f, false, LOOTERSTATE_COMBATIDLE, COMBAT_IDLE_KEY},
        {"stuck, no taunt left", true, true, false, false, false, 2.5f, true, LOOTERSTATE_COMBATIDLE, COMBAT_IDLE_KEY},
    };
    mWorld.mWorld.AdvanceClock(10.0f);
    for (const auto& c : cases) {
        cZombieInfo& looter = Make(LOOTERSTATE_COMBATIDLE);
        tZombieUpdateInfo& info = *looter.GetUpdateInfo();
        info.mLooterFlags |= FLAG_COMBAT_IDLE_READY;
        info.mCurrentAnimation = COMBAT_IDLE_KEY;
        if (c.mPointUsed) UseUp(LOOTERSTATE_POINT);
        if (c.mTauntUsed) UseUp(LOOTERSTATE_TAUNT);
        SetFlag(looter, zombiesquad::AWARE, c.mAware);
        SetFlag(looter, zombiesquad::MELEE_ALLOWED, c.mMelee);
        mWorld.mSquadServices.mView.mPaired = c.mShielded;
        info.mReachable = c.mReachable;
        info.mPathRequestTime = Now() - c.mPathAge;
        Finish(looter);
        LooterCombatIdleUpdate(&looter, Scene());
        EXPECT_EQ(looter.GetDesiredState(), c.mDesired) << c.mWhat;
        if (c.mKey != 0) {
            EXPECT_EQ(Key(looter), c.mKey) << c.mWhat;
        }
        Squad().Init();
    }
}

TEST_F(LooterStatesTest, ALooterStuckWithoutAPathTaunts) {
    mWorld.mWorld.AdvanceClock(10.0f);
    cZombieInfo& looter = Make(LOOTERSTATE_COMBATIDLE, 1, true);
    tZombieUpdateInfo& info = *looter.GetUpdateInfo();
    info.mLooterFlags |= FLAG_COMBAT_IDLE_READY;
    UseUp(LOOTERSTATE_POINT);
    info.mReachable = false;
    info.mPathRequestTime = Now() - 2.1f;
    Frame(looter);
    EXPECT_EQ(looter.GetState(), LOOTERSTATE_TAUNT);
    EXPECT_EQ(Key(looter), TAUNT_KEYS[0]);
    EXPECT_EQ(TakeBarks(), std::vector<std::string>{"LooterStuck"});
    // The taunt over, an aware looter holds on: back to idle, which takes it to combat idle again.
    Finish(looter);
    Frame(looter);
    EXPECT_EQ(looter.GetState(), LOOTERSTATE_COMBATIDLE);
}

// A request for a path that finds none leaves the time a way was last found as it was.
TEST_F(LooterStatesTest, OnlyAFoundPathMovesThePathTime) {
    class cNoPathWorld : public cZombieProbeWorld {
    public:
        bool RequestPath(const cZombieInfo&, const COORD3&) override { return mFound; }
        bool mFound = false;
    } world;
    SetZombieProbeWorld(&world);
    mWorld.mWorld.AdvanceClock(5.0f);
    cZombieInfo& looter = Make(LOOTERSTATE_COMBATIDLE);
    looter.GetUpdateInfo()->mPathRequestTime = 1.0f;
    looter.RequestPath();
    EXPECT_FLOAT_EQ(looter.GetUpdateInfo()->mPathRequestTime, 1.0f);
    EXPECT_FALSE(looter.GetUpdateInfo()->mReachable);
    world.mFound = true;
    looter.RequestPath();
    EXPECT_FLOAT_EQ(looter.GetUpdateInfo()->mPathRequestTime, Now());
    SetZombieProbeWorld(nullptr);
}

// Striking a zombie needs nobody's leave; an actor an NPC holds waits for the button minigame's last
// 2.5 s unless the looter sprays.
TEST_F(LooterStatesTest, TheMeleeRules) {
    const struct {
        const char* mWhat;
        bool mZombieTarget;
        bool mMeleeUsed;
        int32_t mHoldMode;
        bool mPropB;
        float mTimeLeft;
        bool mAllowed;
    } cases[] = {
        {"a zombie, the squad's use taken", true, true, 0, false, 0.0f, true},
        {"an actor, the use taken", false, true, 0, false, 0.0f, false},
        {"an actor", false, false, 0, false, 0.0f, true},
        {"an NPC held, 3 s left", false, false, 1, false, 3.0f, false},
        {"an NPC held, 2.5 s left", false, false, 1, false, 2.5f, true},
        {"an NPC held, 3 s left, spraying", false, false, 1, true, 3.0f, true},
        {"hold mode 3, 3 s left", false, false, 3, false, 3.0f, true},
    };
    cZombieInfo& victim = mWorld.mWorld.Spawn(5, 0);
    for (const auto& c : cases) {
        cZombieInfo& looter = Make(LOOTERSTATE_COMBATIDLE);
        tZombieUpdateInfo& info = *looter.GetUpdateInfo();
        if (c.mZombieTarget) info.mTargets[0] = tZombieTarget(tZombieTarget::KIND_ZOMBIE, &victim, 4.0f);
        if (c.mMeleeUsed) UseUp(LOOTERSTATE_MELEE);
        mWorld.mSquadServices.mView.mHoldMode = c.mHoldMode;
        Hold(looter, c.mPropB);
        Battles().mButtonMiniGameTimeLeft = c.mTimeLeft;
        EXPECT_EQ(CanEnterLooterState(&looter, LOOTERSTATE_MELEE), c.mAllowed) << c.mWhat;
        Squad().Init();
    }
    mWorld.mSquadServices.mView.mHoldMode = 0;
    Battles().mButtonMiniGameTimeLeft = 0.0f;
}

// The strike by what the looter holds and whom it strikes, with its bark and the melee time.
TEST_F(LooterStatesTest, MeleeSpraysKnocksDownOrStrikes) {
    mWorld.mRules.mRandomInt = 3;
    mWorld.mWorld.AdvanceClock(3.0f);
    const struct {
        bool mPropB;
        int32_t mHoldMode;
        uint32_t mKey;
        std::vector<std::string> mBarks;
        float mMeleeTime;
    } cases[] = {
        {true, 1, SPRAY_KEY, {}, -1.0f},
        {false, 1, KNOCK_DOWN_KEY, {"LooterVardoKnockDown"}, -1.0f},
        {false, 0, STRIKE_KEYS[3], {"LooterAttack"}, 3.0f},
    };
    for (const auto& c : cases) {
        cZombieInfo& looter = Make(LOOTERSTATE_MELEE);
        looter.GetUpdateInfo()->mLastMeleeTime = -1.0f;
        mWorld.mSquadServices.mView.mHoldMode = c.mHoldMode;
        Hold(looter, c.mPropB);
        LooterMeleeEnter(&looter, Scene(), nullptr);
        EXPECT_EQ(Key(looter), c.mKey);
        EXPECT_EQ(TakeBarks(), c.mBarks);
        EXPECT_FLOAT_EQ(looter.GetUpdateInfo()->mLastMeleeTime, c.mMeleeTime);
    }
    mWorld.mSquadServices.mView.mHoldMode = 0;
    // The spray's follow-up plays in MELEE with its bark; only its end returns the looter.
    cZombieInfo& sprayer = Make(LOOTERSTATE_MELEE);
    Hold(sprayer, true);
    LooterMeleeEnter(&sprayer, Scene(), nullptr);
    Finish(sprayer);
    Frame(sprayer);
    EXPECT_EQ(Key(sprayer), SPRAY_FOLLOW_UP_KEY);
    EXPECT_EQ(sprayer.GetDesiredState(), LOOTERSTATE_MELEE);
    EXPECT_EQ(TakeBarks(), std::vector<std::string>{"LooterSprayPaint"});
    EXPECT_FLOAT_EQ(sprayer.GetUpdateInfo()->mLastMeleeTime, Now());
    Finish(sprayer);
    Frame(sprayer);
    EXPECT_EQ(sprayer.GetState(), LOOTERSTATE_COMBATIDLE);
}

// The gesture's end swaps the props: from prop B to prop A, otherwise to prop B.
TEST_F(LooterStatesTest, ThePropSwapGestureAlternatesTheShownProp) {
    for (bool propB : {false, true}) {
        cZombieInfo& looter = Make(LOOTERSTATE_COMBATIDLE);
        tZombieUpdateInfo& info = *looter.GetUpdateInfo();
        info.mLooterFlags |= FLAG_COMBAT_IDLE_READY;
        SetFlag(looter, zombiesquad::AWARE | zombiesquad::MELEE_ALLOWED, true);
        Hold(looter, propB);
        info.mCurrentAnimation = PROP_SWAP_KEY;
        LooterCombatIdleUpdate(&looter, Scene());
        EXPECT_EQ(HoldsPropB(looter), propB) << "the gesture plays on";
        Finish(looter);
        LooterCombatIdleUpdate(&looter, Scene());
        EXPECT_EQ(HoldsPropB(looter), !propB);
    }
}

// Arrived: within 1.2 m of the patrol point, at the end of its path, or with the time (idle time and
// 10 s) run out and the walk over.
TEST_F(LooterStatesTest, RelentArrivesNearItsPatrolPointAtPathEndOrWhenItsTimeRunsOut) {
    const struct {
        const char* mWhat;
        float mPatrolDistance;
        bool mPathDone;
        float mTimer;
        bool mFinished;
        bool mArrived;
    } cases[] = {
        {"1.1 m away", 1.1f, false, 5.0f, false, true},
        {"1.3 m away", 1.3f, false, 5.0f, false, false},
        {"path done", 8.0f, true, 5.0f, false, true},
        {"time out, walk over", 8.0f, false, 0.0f, true, true},
        {"time out, walking", 8.0f, false, 0.0f, false, false},
        {"walk over, time left", 8.0f, false, 5.0f, true, false},
    };
    for (const auto& c : cases) {
        cZombieInfo& looter = Make(LOOTERSTATE_RELENT);
        tZombieUpdateInfo& info = *looter.GetUpdateInfo();
        info.mPatrolPoint = COORD3(0.0f, 0.0f, -c.mPatrolDistance);
        if (c.mPathDone) info.mPathTrack.mCursor = info.mPathTrack.mCount;
        info.mStateTimer = c.mTimer;
        info.mCurrentAnimation = RELENT_NEAR_KEY;
        if (c.mFinished) Finish(looter);
        LooterRelentUpdate(&looter, Scene());
        EXPECT_EQ(looter.GetDesiredState(), c.mArrived ? LOOTERSTATE_IDLE : LOOTERSTATE_RELENT) << c.mWhat;
    }
    // An aware looter does not hold: back to combat idle, the squad told.
    cZombieInfo& looter = Make(LOOTERSTATE_RELENT);
    SetFlag(looter, zombiesquad::AWARE, true);
    LooterRelentUpdate(&looter, Scene());
    EXPECT_EQ(looter.GetDesiredState(), LOOTERSTATE_COMBATIDLE);
}

// The walk key follows the target's distance from the post; a walk plays out before the other starts.
TEST_F(LooterStatesTest, RelentWalksOutItsWalkBeforeChangingIt) {
    cZombieInfo& looter = Make(LOOTERSTATE_RELENT);
    tZombieUpdateInfo& info = *looter.GetUpdateInfo();
    info.mPatrolPoint = COORD3(0.0f, 0.0f, -9.0f);
    info.mStateTimer = 20.0f;
    info.mCurrentAnimation = RELENT_START[2].mKey;
    mWorld.mBehaviour.mRangeChase = 3.0f;  // the actor, 6 m from the post, is away from it
    LooterRelentUpdate(&looter, Scene());
    EXPECT_EQ(Key(looter), RELENT_AWAY_KEY);
    mWorld.mBehaviour.mRangeChase = 30.0f;
    LooterRelentUpdate(&looter, Scene());
    EXPECT_EQ(Key(looter), RELENT_AWAY_KEY);
    Finish(looter);
    LooterRelentUpdate(&looter, Scene());
    EXPECT_EQ(Key(looter), RELENT_NEAR_KEY);
}

// Barks carry the post's character name id, 0 without a post, and the looter's position.
TEST_F(LooterStatesTest, BarksCarryThePostNameAndPosition) {
    SetMercStateServices(nullptr);  // the game's barks, to the audio manager
    cAudioManager::Instance().ClearPostedEvents();
    cZombieInfo& looter = Make(LOOTERSTATE_TAUNT);
    PostLooterBark(&looter, "LooterStuck");
    looter.GetUpdateInfo()->mPost.mNameId = 77;
    looter.StorePosition(COORD3(1.0f, 2.0f, 3.0f));
    PostLooterBark(&looter, "LooterIdle");
    cAudioManager& audio = cAudioManager::Instance();
    ASSERT_EQ(audio.GetPostedEventCount(), 2);
    const struct {
        const char* mName;
        int32_t mNameId;
        COORD3 mPosition;
    } expected[] = {{"LooterStuck", 0, COORD3(0.0f, 0.0f, 0.0f)}, {"LooterIdle", 77, COORD3(1.0f, 2.0f, 3.0f)}};
    for (int32_t i = 0; i < 2; ++i) {
        const cAudioEvent& event = *audio.GetPostedEvent(i);
        EXPECT_STREQ(event.GetName(), expected[i].mName);
        ASSERT_NE(event.FindVariable("characterNameID"), nullptr);
        EXPECT_EQ(event.FindVariable("characterNameID")->AsInt(), expected[i].mNameId);
        EXPECT_EQ(event.FindVariable("IsZombieDialog")->AsInt(), 1);
        EXPECT_NE(event.FindVariable("ContextInstance"), nullptr);
        EXPECT_EQ(event.GetPosition().x, expected[i].mPosition.x);
        EXPECT_EQ(event.GetPosition().z, expected[i].mPosition.z);
    }
    audio.ClearPostedEvents();
    SetMercStateServices(&mWorld.mMerc);
}

// Hits in a row restart the reaction once the next-reaction event shows, and count; the count above
// HitsBeforeDodge is cleared on the next enter. A looter on fire dies at once.
TEST_F(LooterStatesTest, RepeatedHitsRestartAndCountAndFireKills) {
    mWorld.mBehaviour.mHitsBeforeDodge = 1;
    cZombieInfo& looter = Make(ZOMBIESTATE_NONE);
    looter.SetMoveRequest(true, 0x0000AAAA, 0.0f, false);
    looter.mDesiredState = LOOTERSTATE_TAKINGDAMAGE;
    Frame(looter);
    ASSERT_EQ(looter.GetState(), LOOTERSTATE_TAKINGDAMAGE);
    const struct {
        bool mEvent;
        int32_t mCount;
    } hits[] = {{false, 0}, {true, 1}, {true, 0}, {true, 1}};
    for (const auto& hit : hits) {
        looter.SetMoveRequest(true, 0x0000BBBB, 0.0f, false);
        looter.mActiveAnimEventCount = 0;
        if (hit.mEvent) looter.AddActiveAnimEvent(NEXT_REACTION_EVENT);
        Frame(looter);
        EXPECT_EQ(looter.GetUpdateInfo()->mReactionHits, hit.mCount);
        EXPECT_EQ(looter.GetUpdateInfo()->mMoveRequest.mPendingHit, !hit.mEvent);
    }
    for (int32_t index : {3, 4, 5}) {
        cZombieInfo& burning = Make(LOOTERSTATE_TAKINGDAMAGE, index);
        burning.GetUpdateInfo()->mOnFire = true;
        LooterTakingDamageEnter(&burning, Scene(), nullptr);
        EXPECT_EQ(Key(burning), ON_FIRE_DEATH_KEYS[index % 3]);
        EXPECT_TRUE(burning.IsDead());
    }
}

// Leaving a reaction: at once before it plays; afterwards only once the next reaction may start or it
// has ended, cutting it.
TEST_F(LooterStatesTest, TakingDamageLetsGoOnlyAtItsWindow) {
    cZombieInfo& looter = Make(LOOTERSTATE_TAKINGDAMAGE);
    tZombieTransition transition;
    looter.GetUpdateInfo()->mAnimationActive = false;
    EXPECT_TRUE(LooterTakingDamageCanLeave(LOOTERSTATE_IDLE, &looter, &transition, Scene()));
    EXPECT_EQ(transition.mCutAnimation, 0);
    looter.GetUpdateInfo()->mAnimationActive = true;
    EXPECT_FALSE(LooterTakingDamageCanLeave(LOOTERSTATE_IDLE, &looter, &transition, Scene()));
    looter.AddActiveAnimEvent(NEXT_REACTION_EVENT);
    EXPECT_TRUE(LooterTakingDamageCanLeave(LOOTERSTATE_IDLE, &looter, &transition, Scene()));
    EXPECT_EQ(transition.mFilled, 1);
    EXPECT_EQ(transition.mCutAnimation, 1);
}

// A remote looter only follows; a cinematic or a hit interrupts; a wandering looter that notices its
// target goes to combat idle without asking the squad.
TEST_F(LooterStatesTest, RemoteLootersFollowInterruptsComeFirstAndWanderersNoticeUnasked) {
    cZombieInfo& remote = Make(LOOTERSTATE_IDLE, 2);
    remote.SetOwner(3);
    mWorld.mRules.mRemoteState = LOOTERSTATE_MELEE;
    Frame(remote);
    EXPECT_EQ(remote.GetState(), LOOTERSTATE_MELEE);
    EXPECT_EQ(Key(remote), tZombieUpdateInfo::RESET_ANIMATION_KEY) << "a remote looter plays no enter animation";
    EXPECT_EQ(TakeBarks(), std::vector<std::string>{"LooterAttack"}) << "barks are for every owner";

    // An exclusive cinematic sends a looter to idle, whatever it was about.
    cZombieInfo& fighter = Make(LOOTERSTATE_COMBATIDLE, 4, true);
    mWorld.mMerc.mCinematic = true;
    int32_t state = ZOMBIESTATE_NONE;
    EXPECT_TRUE(CheckLooterInterrupts(&fighter, Scene(), &state));
    EXPECT_EQ(state, LOOTERSTATE_IDLE);
    // A hit comes before it.
    fighter.SetMoveRequest(true, 0x0000CCCC, 0.0f, false);
    EXPECT_TRUE(CheckLooterInterrupts(&fighter, Scene(), &state));
    EXPECT_EQ(state, LOOTERSTATE_TAKINGDAMAGE);
    mWorld.mMerc.mCinematic = false;

    cZombieInfo& wanderer = Make(LOOTERSTATE_WANDER, 3);
    Squad().mStatesHeld = true;
    wanderer.GetUpdateInfo()->mProbeStatus = tZombieUpdateInfo::PROBE_HEARD;
    Frame(wanderer);
    EXPECT_EQ(wanderer.GetState(), LOOTERSTATE_COMBATIDLE);
    Squad().mStatesHeld = false;
}
