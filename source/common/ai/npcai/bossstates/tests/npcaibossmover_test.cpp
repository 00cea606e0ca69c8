// The boss mover on a scripted world: a clock the test sets, probes cast against boxes, a bosses'
// path finder that answers the points it is given, and actors in the avoidance slots. Arrival, corner,
// stuck and steering cases, the locomotion categories and comparers, and the shared geometry.
#include "source/common/ai/npcai/bossstates/npcaibossmover.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "library/physicslib/common/physicsobject.h"
#include "library/renderlib/common/animdecompressionbuffer.h"
#include "library/renderlib/common/model.h"
#include "library/renderlib/common/renderobject.h"
#include "source/common/animation/animstates.h"
#include "source/common/animation/stategraphobjects.h"
#include "tools/renderdata/renderdata.h"
#include "source/common/ai/npcai/bossstates/bossdefinitions.h"
#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"
#include "source/common/ai/npcai/pathrecord.h"
#include "source/common/ai/pathfinding/dynamicobstacleavoidance.h"
#include "source/common/ai/npcai/tests/scriptedboxes.h"
#include "source/common/ai/pathfinding/pathfinder.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/config.h"

namespace {

// Index of the locomotion block that the fixture fills in gBossLocoDefs. The fixture's character
// carries the same number as its boss type, so lookups by actor and by block meet in the same
// record.
constexpr int32_t KIND = 3;
constexpr float PI = 3.14159265f;

// Axis-aligned, given by its lowest and highest corners. The slab test needs mLow at or below
// mHigh on each axis.
struct tBox {
    COORD3 mLow, mHigh;
};

// Stands between the mover and the game: the fixture installs it with SetBossMoverWorld, and the
// mover then gets its clock, probe hits, paths and neighbours from the public fields below. It
// also counts searches and keeps the last request, so a test can check both what the mover did
// with an answer and whether it asked at all.
class ScriptedMoverWorld : public cBossMoverWorld {
public:
    float GetSceneTime(const cGameActor&) override { return mNow; }
    void SetProbeBox(std::shared_ptr<cPhysicsPhantomObject>& phantom, const COORD3&, const COORD3&) override {
        // A phantom is made only when the caller holds none, so a mover keeps the same one from
        // step to step. The box extents are ignored, because the casts below are plain segments.
        if (phantom == nullptr) phantom = std::make_shared<cPhysicsPhantomObject>(0u, 0u, 0u);
        ++mBoxSets;
    }
    // The nearest face of a box the segment enters, by the slab test.
    bool CastProbe(cPhysicsPhantomObject*, const COORD3& from, const COORD3& to, bool, tBossProbeHit* hit) override {
        // The helper gives the index of the nearest box entered, and a negative number when the
        // segment enters none. Index 0 is therefore a hit, hence the comparison with >= 0.
        return scriptedboxes::NearestBoxEntered(mBoxes, from, to, &hit->mValue, &hit->mNormal) >= 0;
    }
    void FindBossPath(cGameActor&, const COORD3& from, const COORD3& to, const tPathRequest& request,
                      tPathRecord& plan) override {
        ++mSearches;
        mLastRequest = request;
        mLastFrom = from;
        mLastTo = to;
        // AddPoint appends, so the old points must go first. With an empty mPath the plan ends up
        // without points, which is how a test scripts a search that finds nothing.
        plan.ClearPoints();
        for (const COORD3& point : mPath) plan.AddPoint(point);
    }
    bool SnapToNavMesh(cGameActor&, COORD3&, float, uint8_t) override { return false; }
    bool IsClearLineBetween(cGameActor&, const COORD3&, const COORD3&, int32_t, float) override { return mClearLines; }
    // The slot is used as an index unchecked, so it must lie below cBossMover::NUM_AVOID_SLOTS. An
    // empty slot answers null.
    cGameActor* GetSlotActor(cGameActor&, int32_t slot) override { return mSlots[slot]; }
    int32_t FindAgentPath(cGameActor& actor, int32_t finder, const COORD3& from, const COORD3& to,
                          const tPathRequest& request, tPathRecord& plan) override {
        mLastFinder = finder;
        // Both finders share one script and one counter, so mSearches counts searches through
        // either entry. mLastFinder tells which finder was asked, and is written only on this
        // route.
        FindBossPath(actor, from, to, request, plan);
        // Result 1 goes with a scripted path and 3 with none. The test of BossRequestPath expects
        // these same numbers back from the call.
        return mPath.empty() ? 3 : 1;
    }

    float mNow = 1.0f;
    std::vector<tBox> mBoxes;
    std::vector<COORD3> mPath;
    int32_t mSearches = 0;
    int32_t mBoxSets = 0;
    tPathRequest mLastRequest;
    COORD3 mLastFrom, mLastTo;
    bool mClearLines = false;
    int32_t mLastFinder = -1;
    // Borrowed pointers: a test that puts a local actor here must take it out again before that
    // actor goes out of scope.
    cGameActor* mSlots[cBossMover::NUM_AVOID_SLOTS] = {};
};

// Speeds are those on entering and leaving the move, and angles are in radians. The id is a filler
// that the fixture overwrites; the comparer tests use the records without looking at it.
tBossLocoDef Def(float in, float out, float turn, float warp = 0.0f) {
    tBossLocoDef def;
    def.mId = 100;
    def.mInSpeed = in;
    def.mOutSpeed = out;
    def.mTurnAngle = turn;
    def.mWarpTurnAngle = warp;
    return def;
}

// Wires one boss actor to one mover and the scripted world. googletest builds a fresh fixture for
// each test, but the world pointer and gBossLocoDefs are global, so TearDown has to undo what
// SetUp did to them.
class BossMover : public ::testing::Test {
protected:
    void SetUp() override {
        SetBossMoverWorld(&mWorld);
        mCharacter.mBossType = KIND;
        mBoss.SetSpawnCharacter(&mCharacter);
        mBoss.GetStatusInfo().mNpcMode = cBossMover::BOSS_NPC_MODE;
        // The entry points that take only an actor, such as ChooseLocoDefForActor, reach the mover
        // through this pointer. Without it, fields set on mMover would have no effect on them.
        mBoss.GetStatusInfo().mBossMover = &mMover;
        // 0 standing, 1 running, 2 a running turn, 3 a stop, 4 a start, 5 a pivot, 6 a stop with a turn.
        tBossLocoDefBlock& block = gBossLocoDefs[KIND];
        const tBossLocoDef defs[] = {Def(0, 0, 0), Def(2, 2, 0),   Def(2, 2, 0.5f),  Def(2, 0, 0),
                                     Def(0, 1.2f, 0), Def(0, 0, 0.6f), Def(2, 0, 2.6f)};
        // The block is global and may still hold records, so filling starts again from index 0.
        // The order of the list matters: the choice test expects these indices.
        block.mCount = 0;
        for (const tBossLocoDef& def : defs) {
            block.mDefs[block.mCount] = def;
            // The id is 10 plus the index, so an id can't pass for an index: choosing record 0
            // must give id 10.
            block.mDefs[block.mCount].mId = 10 + block.mCount;
            ++block.mCount;
        }
        // The turn capabilities are derived from the records, so this has to follow the filling.
        // Record 2, which runs in and out at 2 and turns by 0.5, is what makes a moving turn
        // available.
        SetLocoCapabilities(block);
        Place(COORD3(0.0f, 0.0f, 0.0f), 0.0f);
    }
    void TearDown() override {
        SetBossMoverWorld(nullptr);
        ResetBossDefinitionsForTest();
        // Members are destroyed in reverse order of declaration, so mMover goes before mBoss.
        // Clearing the pointer here keeps the actor from holding a dead mover while it is torn
        // down.
        mBoss.GetStatusInfo().mBossMover = nullptr;
        mBoss.SetSpawnCharacter(nullptr);
    }
    // Position and heading are set before Bind, so the mover is bound to an actor already in its
    // new place. Tests that call Clear on the mover call this afterwards, before the next Update.
    void Place(const COORD3& at, float heading) {
        mBoss.SetPosition(at);
        mBoss.SetHeading(heading);
        mMover.Bind(&mBoss);
    }
    // A reference into the actor's status, not a copy. The mover and the shared path operations
    // change this same record, so tests read their cursor and finished flag here.
    tPathRecord& Plan() { return mBoss.GetStatusInfo().mPath; }
    void SetPlan(const std::vector<COORD3>& points, int32_t cursor) {
        Plan().ClearPoints();
        for (const COORD3& point : points) Plan().AddPoint(point);
        Plan().mCursor = cursor;
        // Marks the plan as being followed without a search, so that FollowPath and UpdateSteering
        // can be tested alone. The cursor must be an index into the points given.
        mMover.mPathActive = true;
    }

    ScriptedMoverWorld mWorld;
    cNPCItem mCharacter;
    cGameActor mBoss{nullptr};
    cBossMover mMover;
};

TEST_F(BossMover, ResetValuesOrdersAndModeSwitch) {
    cBossMover fresh;
    EXPECT_EQ(fresh.mTarget, BOSS_INVALID_POSITION);
    EXPECT_FLOAT_EQ(fresh.mArrivalDistance, 0.6096074f);
    // The angles are radians: 2.3561945 is 135 degrees, and 0.34906587 is 20 degrees. The turns of
    // 10, 30, 40 and 150 degrees in the choice test fall on either side of these two limits.
    EXPECT_FLOAT_EQ(fresh.mStopTurnAngle, 2.3561945f);
    EXPECT_FLOAT_EQ(fresh.mPivotAngle, 0.34906587f);
    EXPECT_FLOAT_EQ(fresh.mRunningTurnAngle, 0.34906587f);
    EXPECT_FLOAT_EQ(fresh.mStuckTime, 1.0f);
    EXPECT_FLOAT_EQ(fresh.mStuckRadius, 0.4f);
    EXPECT_FLOAT_EQ(fresh.mCornerFactor, 1.0f);
    for (float result : fresh.mProbeResults) EXPECT_FLOAT_EQ(result, -1.0f);
    EXPECT_FLOAT_EQ(fresh.mProgressTime, -1.0f);
    EXPECT_FLOAT_EQ(fresh.mBestDistance, 1e20f);

    // An order writes both headings and keeps no negative speed.
    mMover.SetMoveTarget(COORD3(1.0f, 0.0f, 2.0f), 0.7f, -3.0f, 2.0f);
    EXPECT_FLOAT_EQ(mMover.mHeading, 0.7f);
    EXPECT_FLOAT_EQ(mMover.mTargetHeading, 0.7f);
    EXPECT_FLOAT_EQ(mMover.mMoveSpeed, 0.0f);
    EXPECT_FLOAT_EQ(mMover.mTurnSpeed, 2.0f);

    // The mode switch clears the stuck measuring only on a change.
    mMover.mStuck = true;
    mMover.mProgressTime = 5.0f;
    // A cleared mover has the mode off, so this call changes nothing and the stuck flag survives.
    // The next call is a real change and wipes it.
    mMover.SetMode(false);
    EXPECT_TRUE(mMover.mStuck);
    mMover.SetMode(true);
    EXPECT_FALSE(mMover.mStuck);
    EXPECT_FLOAT_EQ(mMover.mProgressTime, -1.0f);
    EXPECT_FLOAT_EQ(mMover.mBestDistance, 1e20f);

    // The full reset lets go of the query phantom; a copy keeps it alive until then.
    mMover.mLookAheadDistance = 2.0f;
    mMover.mQueryPhantom = std::make_shared<cPhysicsPhantomObject>(0u, 0u, 0u);
    // A weak pointer watches the phantom without owning it. After mMover.Clear() the copy is the
    // last owner, so the phantom lives on; copy.Clear() then drops it and the watcher expires.
    std::weak_ptr<cPhysicsPhantomObject> held = mMover.mQueryPhantom;
    cBossMover copy = mMover;
    mMover.Clear();
    EXPECT_EQ(mMover.mQueryPhantom, nullptr);
    EXPECT_FALSE(held.expired());
    copy.Clear();
    EXPECT_TRUE(held.expired());
}

TEST_F(BossMover, ArrivalNeedsNoPlanAheadAndBothStrictTolerances) {
    struct tCase {
        const char* mWhat;
        COORD3 mTarget;
        float mTargetHeading;
        float mScale;
        bool mPlanAhead;
        bool mArrived;
    };
    // With the reset distance of 0.6096074, an offset of 0.5 is in and the equal value is out, as
    // is 0.7 straight up, since the distance includes height. A heading 0.35 away just misses the
    // 20 degree limit of about 0.349, while 2 pi - 0.1 is only 0.1 away once wrapped. A scale of
    // 0.9 lets 0.63 in: 0.63 x 0.9 = 0.567.
    const tCase cases[] = {
        {"close and facing", {0.5f, 0.0f, 0.0f}, 0.2f, 1.0f, false, true},
        {"height counts", {0.0f, 0.7f, 0.0f}, 0.0f, 1.0f, false, false},
        {"exactly at the distance is out", {0.6096074f, 0.0f, 0.0f}, 0.0f, 1.0f, false, false},
        {"beyond the heading tolerance", {0.1f, 0.0f, 0.0f}, 0.35f, 1.0f, false, false},
        {"the heading wraps", {0.1f, 0.0f, 0.0f}, 2.0f * PI - 0.1f, 1.0f, false, true},
        {"0.9 is looser", {0.63f, 0.0f, 0.0f}, 0.0f, 0.9f, false, true},
        {"a plan ahead never arrives", {0.0f, 0.0f, 0.0f}, 0.0f, 1.0f, true, false},
    };
    for (const tCase& c : cases) {
        Plan().ClearPoints();
        // The cursor already stands on the last point, yet the plan isn't finished. That is enough
        // to hold back arrival, even with distance and heading differences of zero.
        if (c.mPlanAhead) SetPlan({COORD3(0, 0, 0), COORD3(0, 0, 3)}, 1);
        mMover.SetMoveTarget(c.mTarget, c.mTargetHeading, 1.0f, 0.0f);
        EXPECT_EQ(mMover.HasArrived(c.mScale), c.mArrived) << c.mWhat;
    }
    // Holding the boss's own position and heading arrives at once.
    Plan().ClearPoints();
    Place(COORD3(3.0f, 0.0f, 4.0f), 1.2f);
    // The order repeats the actor's own position and heading, so both differences are zero
    // wherever the boss stands.
    mMover.SetMoveTarget(mBoss.GetPosition(), mBoss.GetHeading(), 0.0f, 0.0f);
    EXPECT_TRUE(mMover.HasArrived(1.0f));
}

TEST_F(BossMover, UpdateArrivesRequestsAndFollowsOrGivesUp) {
    struct tCase {
        const char* mWhat;
        bool mOrdered;
        COORD3 mTarget;
        float mHeading;
        std::vector<COORD3> mPath;
        bool mResult;
        int32_t mSearches;
        bool mArrived;
        int32_t mCursor;
        bool mFinished;
        COORD3 mSteerPoint;
        int32_t mSearchesAgain;  // after a second step standing still
    };
    const COORD3 o(0, 0, 0);
    // In the far case the boss stands on point 0 of the plan, so following moves straight to index
    // 1 and steers at (0, 0, 2.5). The one-point plan finishes with its cursor still 0 although
    // the boss is 5 away, so the second step searches again and the count becomes 2. Without a
    // path Update returns false, and the second step adds no search because neither end moved.
    const tCase cases[] = {
        {"at the target facing its way: arrived, no path", true, {0.3f, 0, 0}, 0.1f, {}, true, 0, true, 0, false,
         {0.3f, 0, 0}, 0},
        {"far: a path is asked for and followed from its second point", true, {0, 0, 5}, 0.0f,
         {o, {0, 0, 2.5f}, {0, 0, 5}}, true, 1, false, 1, false, {0, 0, 2.5f}, 1},
        // A finished plan far from the target plans again.
        {"a one-point plan is done at once", true, {0, 0, 5}, 0.0f, {{0, 0, 5}}, true, 1, false, 0, true, {0, 0, 5}, 2},
        // No plan: the next search waits for the boss or the target to move.
        {"no path: false, straight at the target", true, {0, 0, 5}, 1.0f, {}, false, 1, false, 0, false, {0, 0, 5}, 1},
        {"no target: no path is asked for", false, {}, 0.0f, {o, {0, 0, 5}}, false, 0, false, 0, false,
         BOSS_INVALID_POSITION, 0},
    };
    for (const tCase& c : cases) {
        // Mover and plan are cleared separately because the plan belongs to the actor. A plan left
        // by the previous case would otherwise be followed instead of searched for.
        mMover.Clear();
        Plan().Clear();
        Place(o, 0.0f);
        mWorld.mSearches = 0;
        mWorld.mPath = c.mPath;
        // Without an order the target stays BOSS_INVALID_POSITION, which is why the last case
        // expects that value as its steer point too.
        if (c.mOrdered) mMover.SetMoveTarget(c.mTarget, c.mHeading, 2.0f, 0.0f);
        EXPECT_EQ(mMover.Update(), c.mResult) << c.mWhat;
        EXPECT_EQ(mWorld.mSearches, c.mSearches) << c.mWhat;
        EXPECT_EQ(mMover.mArrived, c.mArrived) << c.mWhat;
        EXPECT_EQ(Plan().mCursor, c.mCursor) << c.mWhat;
        EXPECT_EQ(Plan().mFinished, c.mFinished) << c.mWhat;
        EXPECT_EQ(mMover.mSteerPoint, c.mSteerPoint) << c.mWhat;
        // When Update gives up, the steering falls back to the ordered heading. The case without
        // an order expects 0, the heading of a cleared mover.
        if (!c.mResult) { EXPECT_FLOAT_EQ(mMover.mSteeringHeading, c.mHeading) << c.mWhat; }
        // Neither clock, boss nor target has changed since the first step. The expected number is
        // the total of both steps, since the counter isn't reset between them.
        mMover.Update();
        EXPECT_EQ(mWorld.mSearches, c.mSearchesAgain) << c.mWhat << ": again";
    }
    // The one-point plan leaves a final approach: the need asks for a stop facing the target's way,
    // unless the boss passes through (approach mode 2).
    mMover.Clear();
    Plan().Clear();
    Place(o, 0.0f);
    mWorld.mPath = {COORD3(0, 0, 5)};
    mMover.SetMoveTarget(COORD3(0, 0, 5), 0.4f, 2.0f, 0.0f);
    mMover.Update();
    // The need is computed from the plan state that Update left behind, so the order of the two
    // calls matters. The boss faces 0 and the target heading is 0.4, which makes the turn 0.4.
    mMover.ComputeLocoNeed(GetBossLocoDefBlock(KIND));
    EXPECT_TRUE(mMover.mNeed.mFinalApproach);
    EXPECT_FLOAT_EQ(mMover.mNeed.mTargetSpeed, 0.0f);
    EXPECT_FLOAT_EQ(mMover.mNeed.mTurn, 0.4f);
    // Passing through removes the stop: the target speed becomes the ordered 2 instead of 0.
    mMover.mApproachMode = 2;
    mMover.ComputeLocoNeed(GetBossLocoDefBlock(KIND));
    EXPECT_FALSE(mMover.mNeed.mFinalApproach);
    EXPECT_FLOAT_EQ(mMover.mNeed.mTargetSpeed, 2.0f);
    // The target moving by more than the arrival distance plans again.
    mWorld.mSearches = 0;
    // The target goes from z 5 to z 8, a shift of 3 against an arrival distance of about 0.61.
    mMover.SetMoveTarget(COORD3(0, 0, 8), 0.0f, 2.0f, 0.0f);
    mMover.Update();
    EXPECT_EQ(mWorld.mSearches, 1);
    EXPECT_EQ(mWorld.mLastTo, COORD3(0, 0, 8));
    EXPECT_EQ(mWorld.mLastRequest.mProbeType, cBossMover::AGENT_TYPE);
    EXPECT_EQ(mWorld.mLastRequest.mAllowPartial, 1);
    // An ordinary request carries no edge validator. The one for obstacles appears only after a
    // recovery from being stuck, which the stuck test checks.
    EXPECT_EQ(mWorld.mLastRequest.mValidators[0], nullptr);
}

TEST_F(BossMover, CornersShrinkTheReachAndTypeNineCutsThem) {
    struct tCase {
        const char* mWhat;
        float mCornerFactor;
        COORD3 mNext;      // the point after the middle one at (0, 0, 5)
        float mShortfall;  // how far before the middle point the boss stands
        float mRise;       // the boss above the point
        bool mAdvanced;
    };
    // At factor 0.2 a right angle shrinks the reach to 0.6096 x 0.2 = 0.122, so a shortfall of
    // 0.10 advances and 0.15 doesn't, while 0.55 is within the full reach. In the last case the
    // straight distance is about 0.51, which is under 0.61, and the point still isn't reached:
    // height is judged on its own.
    const tCase cases[] = {
        {"straight run keeps the arrival distance", 0.2f, {0, 0, 10}, 0.55f, 0.0f, true},
        {"right angle shrinks it to 0.2 of it", 0.2f, {5, 0, 5}, 0.10f, 0.0f, true},
        {"right angle: beyond 0.2 of it", 0.2f, {5, 0, 5}, 0.15f, 0.0f, false},
        {"factor 1 never shrinks", 1.0f, {5, 0, 5}, 0.55f, 0.0f, true},
        {"a zero segment counts as straight", 0.2f, {0, 0, 5}, 0.55f, 0.0f, true},
        {"half a metre above does not reach", 1.0f, {0, 0, 10}, 0.1f, 0.5f, false},
    };
    for (const tCase& c : cases) {
        mMover.mCornerFactor = c.mCornerFactor;
        mMover.mTarget = COORD3(9, 0, 9);
        Place(COORD3(0.0f, c.mRise, 5.0f - c.mShortfall), 0.0f);
        // The cursor starts at the middle point, so the corner is the angle between the segment
        // from the origin and the one to mNext. If mNext equals the middle point, the second
        // segment has no direction.
        SetPlan({COORD3(0, 0, 0), COORD3(0, 0, 5), c.mNext, COORD3(9, 0, 9)}, 1);
        mMover.FollowPath();
        EXPECT_EQ(Plan().mCursor, c.mAdvanced ? 2 : 1) << c.mWhat;
        // The steer point must follow the cursor in the same call, whether or not it advanced.
        EXPECT_EQ(mMover.mSteerPoint, PlanCursorPoint(Plan(), 0)) << c.mWhat;
    }
    // A boss that passed its point moves on; at the last point the plan finishes and keeps its index.
    Place(COORD3(0.0f, 0.0f, 6.0f), 0.0f);
    SetPlan({COORD3(0, 0, 0), COORD3(0, 0, 5), COORD3(0, 0, 10)}, 1);
    mMover.FollowPath();
    EXPECT_EQ(Plan().mCursor, 2);
    // 0.1 short of the last point is within reach. The plan is marked finished and the cursor
    // stays at 2, so it remains a valid index.
    Place(COORD3(0.0f, 0.0f, 9.9f), 0.0f);
    mMover.FollowPath();
    EXPECT_TRUE(Plan().mFinished);
    EXPECT_EQ(Plan().mCursor, 2);
    // Type 9 cuts to the next point when the line from it to a metre ahead is clear.
    mBoss.GetStatusInfo().mNpcMode = 9;
    // Three metres short of the middle point, the boss has neither reached nor passed it. Only the
    // clear line can move the cursor here.
    Place(COORD3(0.0f, 0.0f, 2.0f), 0.0f);
    for (bool clear : {false, true}) {
        mWorld.mClearLines = clear;
        SetPlan({COORD3(0, 0, 0), COORD3(0, 0, 5), COORD3(0, 0, 10)}, 1);
        mMover.FollowPath();
        EXPECT_EQ(Plan().mCursor, clear ? 2 : 1) << clear;
    }
}

TEST_F(BossMover, StuckInACycleAfterItsTimeOrHalfOfItWithAllProbesBlocked) {
    struct tCase {
        const char* mWhat;
        bool mBlocked;
        bool mCycle;
        bool mBossMode;
        float mStuckAt;  // the first time the boss counts as stuck; 0 never
    };
    const tCase cases[] = {
        {"a cycle making no progress", false, true, true, 2.2f},
        {"all probes blocked: half the time", true, true, true, 1.7f},
        {"not in a cycle while following", false, false, true, 0.0f},
        {"outside boss mode", false, true, false, 0.0f},
    };
    // The boss never moves, so it makes no progress from the first step at 1.0. At 2.0 a full
    // second has gone by, which isn't yet enough, so the flag shows at the next time, 2.2. With
    // every probe blocked the limit is half a second: 1.5 isn't enough and 1.7 is.
    const float times[] = {1.0f, 1.1f, 1.5f, 1.7f, 2.0f, 2.2f, 2.5f};
    for (const tCase& c : cases) {
        mMover.Clear();
        Plan().Clear();
        mBoss.GetStatusInfo().mNpcMode = c.mBossMode ? cBossMover::BOSS_NPC_MODE : 0;
        Place(COORD3(0, 0, 0), 0.0f);
        // Record 1 runs in and out at the same speed without a turn, which makes it a cycle.
        // Record 0 is standing.
        mMover.mCurrentLocoDef = c.mCycle ? 1 : 0;
        mMover.mLookAheadDistance = 2.0f;
        mWorld.mBoxes.clear();
        // The wall spans x -5 to 5 and starts at z 1, so all three two-metre probes from the
        // origin run into it. A single open probe would leave the full stuck time in force.
        if (c.mBlocked) mWorld.mBoxes.push_back({COORD3(-5, -1, 1), COORD3(5, 5, 3)});
        mWorld.mPath = {COORD3(0, 0, 0), COORD3(0, 0, 5), COORD3(0, 0, 10)};
        mMover.SetMoveTarget(COORD3(0, 0, 10), 0.0f, 2.0f, 0.0f);
        float stuckAt = 0.0f;
        for (float t : times) {
            mWorld.mNow = t;
            mMover.Update();
            // Keeps the first time only. Zero can mean never, because the times start at 1.
            if (mMover.mStuck && stuckAt == 0.0f) stuckAt = t;
        }
        EXPECT_FLOAT_EQ(stuckAt, c.mStuckAt) << c.mWhat;
    }
    // With recovery the stuck boss drops its plan, and the next request carries the obstacle test.
    mMover.Clear();
    Plan().Clear();
    mBoss.GetStatusInfo().mNpcMode = cBossMover::BOSS_NPC_MODE;
    Place(COORD3(0, 0, 0), 0.0f);
    mMover.mCurrentLocoDef = 1;
    // Recovery has to be switched on before the steps begin, since a change of mode wipes the
    // stuck measuring.
    mMover.SetMode(true);
    mMover.SetMoveTarget(COORD3(0, 0, 10), 0.0f, 2.0f, 0.0f);
    for (float t : times) {
        mWorld.mNow = t;
        mMover.Update();
        // Stops at the very step that finds the boss stuck. One more Update would ask for a new
        // path and fill the plan again, hiding the drop checked below.
        if (mMover.mStuck) break;
    }
    ASSERT_TRUE(mMover.mStuck);
    EXPECT_EQ(Plan().mCount, 0);
    EXPECT_FALSE(mMover.mPathActive);
    mWorld.mNow += 0.1f;
    mMover.Update();
    EXPECT_EQ(mWorld.mLastRequest.mValidators[0], &cDynamicObstacleAvoidance::ValidateEdge);
}

TEST_F(BossMover, SteeringWeighsTheWayProbesAndAvoidance) {
    cGameActor npc(nullptr);
    struct tCase {
        const char* mWhat;
        std::vector<tBox> mBoxes;
        bool mNPCAhead, mAvoidNPCs;
        float mHeading;
        int32_t mBlocked;
    };
    // The way to the steer point weighs 0.6 and the blocked right probe adds 0.2 at 45 degrees to
    // the left, that is (-0.141, 0.141) in x and z. The sum (-0.141, 0.741) gives a heading of
    // about -0.19. Headings are atan2(x, z), so 0 looks along z and negative values turn towards
    // -x.
    const float side = std::atan2(-0.2f * 0.70710677f, 0.6f + 0.2f * 0.70710677f);
    // The NPC at (0.5, 0, 2) pushes with 0.2 straight to the left, so the sum is (-0.2, 0.6) and
    // the heading about -0.32. It touches no probe, hence no blocked count. With mAvoidNPCs off
    // the same NPC changes nothing.
    const tCase cases[] = {
        {"nothing in the way", {}, false, false, 0.0f, 0},
        {"a wall ahead turns the boss about", {{COORD3(-5, -1, 1), COORD3(5, 5, 3)}}, false, false, PI, 3},
        {"a box on the right probe", {{COORD3(1, 0, 0), COORD3(2, 3, 3)}}, false, false, side, 1},
        {"an NPC ahead on the right", {}, true, true, std::atan2(-0.2f, 0.6f), 0},
        {"NPCs not avoided", {}, true, false, 0.0f, 0},
    };
    for (const tCase& c : cases) {
        Plan().Clear();
        Place(COORD3(0, 0, 0), 0.0f);
        mWorld.mBoxes = c.mBoxes;
        npc.SetPosition(COORD3(0.5f, 0.0f, 2.0f));
        mWorld.mSlots[4] = c.mNPCAhead ? &npc : nullptr;
        mWorld.mSlots[0] = &mBoss;  // the boss itself repels nothing
        mMover.mAvoidNPCs = c.mAvoidNPCs;
        mMover.mLookAheadDistance = 2.0f;
        mMover.mTarget = COORD3(0, 0, 10);
        SetPlan({COORD3(0, 0, 0), COORD3(0, 0, 10)}, 1);
        // UpdateSteering is called without FollowPath, which otherwise sets this point, so the
        // test has to set it.
        mMover.mSteerPoint = COORD3(0, 0, 10);
        mMover.UpdateSteering();
        EXPECT_NEAR(std::fabs(mMover.mSteeringHeading), std::fabs(c.mHeading), 1e-4f) << c.mWhat;
        // Straight back may read as pi or -pi.
        if (std::fabs(c.mHeading) < PI - 1e-3f) { EXPECT_EQ(mMover.mSteeringHeading < 0.0f, c.mHeading < 0.0f) << c.mWhat; }
        int32_t blocked = 0;
        // A probe result of -1 means nothing was hit. Zero or more is the value of a hit.
        for (float result : mMover.mProbeResults) blocked += result >= 0.0f ? 1 : 0;
        EXPECT_EQ(blocked, c.mBlocked) << c.mWhat;
    }
    // npc is local to this test while the world belongs to the fixture, so its address is taken
    // out of the slots before npc dies.
    mWorld.mSlots[0] = mWorld.mSlots[4] = nullptr;
    // The probes start half a metre up, pitched 22.5 degrees; without a plan the heading stands.
    EXPECT_EQ(mMover.mProbeStart, COORD3(0.0f, 0.5f, 0.0f));
    // The rise of a two-metre probe at 22.5 degrees: 2 x sin(0.3927) is about 0.765.
    EXPECT_NEAR(mMover.mProbeVector.y, 2.0f * std::sin(0.3926991f), 1e-5f);
    mMover.mPathActive = false;
    mMover.mHeading = 0.9f;
    mMover.UpdateSteering();
    EXPECT_FLOAT_EQ(mMover.mSteeringHeading, 0.9f);
}

TEST_F(BossMover, ChoiceCategoriesAndTheirBestDefinitions) {
    struct tCase {
        const char* mWhat;
        int32_t mCurrent;
        float mMoveSpeed;
        float mTurn;
        bool mTurnFlags;
        bool mStopTriggered;
        int32_t mCategory;
        int32_t mIndex;
    };
    const float deg = PI / 180.0f;
    // A turn of 30 degrees exceeds the 20 of a running turn, and without the flags it falls back
    // to the cycle. 150 degrees exceeds the 135 at which the boss stops to turn. Standing, 10
    // degrees allows a start and 40 calls for a pivot. For the slowdown to 1, record 4 wins
    // because its out speed of 1.2 is nearest. Indices refer to the list in SetUp.
    const tCase cases[] = {
        {"30 degrees running with a moving turn", 1, 2.0f, 30 * deg, true, false, LOCO_RUNNING_TURN, 2},
        {"30 degrees running without turn flags", 1, 2.0f, 30 * deg, false, false, LOCO_CYCLE, 1},
        {"150 degrees running to a stop", 1, 0.0f, 150 * deg, true, false, LOCO_TURN_TO_STOP, 6},
        {"150 degrees running on, equal stops keep the earlier", 1, 2.0f, 150 * deg, false, false,
         LOCO_STOP_TO_TURN, 3},
        {"standing, 10 degrees at 1.2", 0, 1.2f, 10 * deg, true, false, LOCO_START, 4},
        {"standing, 40 degrees", 0, 1.2f, 40 * deg, true, false, LOCO_PIVOT, 5},
        {"standing with nothing to do", 0, 0.0f, 0.0f, true, false, LOCO_IDLE, 0},
        {"a stop triggered", 1, 2.0f, 0.0f, true, true, LOCO_IDLE, 0},
        {"running at 2 asked for 1", 1, 1.0f, 0.0f, true, false, LOCO_ACCELERATION, 4},
        {"running to a stop straight on", 1, 0.0f, 0.0f, true, false, LOCO_STOP, 3},
    };
    tBossLocoDefBlock& block = gBossLocoDefs[KIND];
    for (const tCase& c : cases) {
        // Derives the flags anew for each case, because an earlier case may have switched them
        // off. The next line must come after it, or the override would be lost.
        SetLocoCapabilities(block);
        if (!c.mTurnFlags) block.mMovingTurn = block.mMovingWarpTurn = false;
        Place(COORD3(0, 0, 0), 0.0f);
        mMover.mApproachMode = 2;  // passing through: the move speed is the target speed
        mMover.mCurrentLocoDef = c.mCurrent;
        mMover.mMoveSpeed = c.mMoveSpeed;
        // Place left the boss facing 0, so the steering heading is itself the turn to be made.
        mMover.mSteeringHeading = c.mTurn;
        mMover.mStopTriggered = c.mStopTriggered;
        EXPECT_EQ(mMover.ChooseLocoDef(&block), c.mIndex) << c.mWhat;
        EXPECT_EQ(mMover.mCategory, c.mCategory) << c.mWhat;
        // The choice hands the old record on as the previous one, so a transition can still be
        // told from its two ends.
        EXPECT_EQ(mMover.mPreviousLocoDef, c.mCurrent) << c.mWhat;
    }
    // Without an actor nothing is chosen; a kind without definitions gives 0.
    cBossMover unbound;
    unbound.mCurrentLocoDef = 3;
    // The 0 returned here is also a valid index, so the result alone doesn't show that nothing was
    // chosen. The current record stays at 3.
    EXPECT_EQ(unbound.ChooseLocoDef(&block), 0);
    EXPECT_EQ(unbound.mCurrentLocoDef, 3);
    EXPECT_EQ(mMover.ChooseLocoDef(nullptr), 0);
    // The actor's entry hands over the chosen id and its speed warp.
    block.mDefs[0].mSpeedWarp = 0.5f;
    mMover.mStopTriggered = true;
    // The triggered stop forces the idle category, which picks record 0 and so id 10. The return
    // value is an id, not an index.
    EXPECT_EQ(ChooseLocoDefForActor(&mBoss), 10);
    EXPECT_FLOAT_EQ(mBoss.GetStatusInfo().mWarp.mBossRunSpeedFactor, 0.5f);
    mCharacter.mBossType = 30;
    EXPECT_EQ(ChooseLocoDefForActor(&mBoss), -1) << "a kind outside the table has no definition";
}

TEST(BossLocoComparers, ClosenessKeysAndTies) {
    struct tCase {
        const char* mWhat;
        // -1 means the first argument is the better choice, 1 the second, and 0 that the rule
        // can't separate them.
        int32_t mGot, mWant;
    };
    const tBossLocoDef idle = Def(0, 0, 0), run = Def(2, 2, 0), fast = Def(3, 3, 0), stop = Def(2, 0, 0);
    // slowStop still leaves at 0.5, so it doesn't count as a stop. Against run, a smaller out
    // speed decides, 0.5 before 2.
    const tBossLocoDef slowStop = Def(1, 0.5f, 0), startA = Def(0, 1, 0), startB = Def(0, 3, 0);
    // The wanted value comes first, then the two candidates. For 1.0, candidates 1.1 and 1.5 are
    // 0.1 and 0.5 away, so the first wins; 1.1 and 0.95 differ by 0.05 in distance, inside the
    // tolerance of 0.2, and are equal. For angles 2 pi reads as 0 and is 0.1 from the wanted 0.1.
    // In the last case the warp turn keeps the second record from being a steady cycle.
    const tCase cases[] = {
        {"nearest within the tolerance is equal", CompareNearest(1.0f, 1.1f, 0.95f, 0.2f), 0},
        {"nearest", CompareNearest(1.0f, 1.1f, 1.5f, 0.0f), -1},
        {"farther", CompareNearest(1.0f, 3.0f, 1.5f, 0.0f), 1},
        {"angles wrap before the distance", CompareNearestAngle(0.1f, 2.0f * PI, 0.5f, 0.0f), -1},
        {"5 degrees apart is equal", CompareNearestAngle(0.0f, 0.08f, 0.0f, LOCO_ANGLE_TOLERANCE), 0},
        {"idle beats a run", cIdleLocoComparer().Compare(idle, run), -1},
        {"two runs are equal to idle", cIdleLocoComparer().Compare(run, fast), 0},
        {"a stop beats a run", cStopLocoComparer(2.0f, 0.0f).Compare(stop, run), -1},
        {"outside the stop key the smaller out speed wins", cStopLocoComparer(2.0f, 0.0f).Compare(slowStop, run), -1},
        {"outside the start key the out speed nearer", cStartLocoComparer(2.0f, 0.0f).Compare(fast, run), 1},
        {"starts by out speed", cStartLocoComparer(2.8f, 0.0f).Compare(startA, startB), 1},
        {"a cycle beats a start", cCycleLocoComparer(1.0f, 0.0f).Compare(run, startA), -1},
        {"acceleration: the out speed nearer", cAccelerationLocoComparer(2.9f, 0.0f).Compare(run, fast), 1},
        // Both out speeds 1 away from 2, both in speeds 1 away from 2: the cycle rule decides.
        {"acceleration ties go to the cycle rule",
         cAccelerationLocoComparer(2.0f, 2.0f).Compare(Def(1, 1, 0), Def(3, 3, 0, 0.2f)), -1},
    };
    for (const tCase& c : cases) EXPECT_EQ(c.mGot, c.mWant) << c.mWhat;

    // The best of a block: the earlier of equal records; fewer than two records give 0.
    tBossLocoDefBlock block;
    block.mDefs[0] = run;
    block.mDefs[1] = idle;
    block.mDefs[2] = idle;
    block.mCount = 3;
    // Idle at index 1 beats the run at 0, and the equal record at 2 doesn't replace it: a later
    // record has to be strictly better.
    EXPECT_EQ(ChooseBestLocoDef(block, cIdleLocoComparer()), 1);
    block.mCount = 1;
    EXPECT_EQ(ChooseBestLocoDef(block, cIdleLocoComparer()), 0);
    // The capabilities follow the four rules.
    block.mDefs[0] = Def(0, 1, 0.5f);
    // A moving record whose turn angle is zero but whose warp angle isn't gives a warp turn and no
    // moving turn. The record before it starts from rest with a turn, and neither of the two ends
    // at rest, so no stop with a turn is found.
    block.mDefs[1] = Def(1, 1, 0.0f, 0.3f);
    // Leaves the idle record still stored at index 2 out of the scan.
    block.mCount = 2;
    SetLocoCapabilities(block);
    EXPECT_TRUE(block.mStartsWithTurn);
    EXPECT_FALSE(block.mStopsWithTurn);
    EXPECT_FALSE(block.mMovingTurn);
    EXPECT_TRUE(block.mMovingWarpTurn);
    EXPECT_TRUE(IsSteadyLocoDef(run));
    EXPECT_FALSE(IsSteadyLocoDef(block.mDefs[1]));
}

TEST(BossGeometry, AnglesProjectionsAndThePlanCursor) {
    struct tAngle {
        float mIn, mOut;
    };
    // The result lies from 0 up to but not including 2 pi: a full turn gives 0, and 7 gives about
    // 0.717.
    for (const tAngle& c : {tAngle{-0.1f, 2.0f * PI - 0.1f}, tAngle{2.0f * PI, 0.0f}, tAngle{7.0f, 7.0f - 2.0f * PI},
                            tAngle{1.0f, 1.0f}})
        EXPECT_NEAR(WrapAngleTwoPi(c.mIn), c.mOut, 1e-5f) << c.mIn;

    struct tProjection {
        const char* mWhat;
        COORD3 mPoint, mStart, mToward, mWant;
    };
    // The distance along the line is taken without its sign: a point 3 behind the start comes out
    // 3 ahead of it. Callers can't tell from the result on which side the point was.
    const tProjection projections[] = {
        {"onto the line", {3, 2, 0}, {0, 0, 0}, {10, 0, 0}, {3, 0, 0}},
        {"never behind the start", {-3, 0, 0}, {0, 0, 0}, {10, 0, 0}, {3, 0, 0}},
        {"a zero direction runs along z", {0, 0, 4}, {0, 0, 0}, {0, 0, 0}, {0, 0, 4}},
        {"on the line itself: no NaN", {1e4f, 0, 0}, {0, 0, 0}, {1, 0, 0}, {1e4f, 0, 0}},
    };
    for (const tProjection& c : projections) {
        const COORD3 got = ProjectPointOntoLine(c.mPoint, c.mStart, c.mToward);
        EXPECT_NEAR((got - c.mWant).Length(), 0.0f, 1e-3f) << c.mWhat;
        EXPECT_TRUE(std::isfinite(got.x)) << c.mWhat;
    }
    // Elevation tilts the direction up about up x direction, roll turns it about itself.
    const COORD3 up = RotateDirectionByAngles(COORD3(0, 0, 2), PI / 2.0f, 0.0f);
    EXPECT_NEAR(std::fabs(up.y), 1.0f, 1e-5f);
    const COORD3 same = RotateDirectionByAngles(COORD3(0, 0, 1), 0.0f, 1.0f);
    EXPECT_NEAR((same - COORD3(0, 0, 1)).Length(), 0.0f, 1e-5f);

    // The cursor: clamped look-ahead, the previous point at the first, finishing at the last.
    tPathRecord plan;
    for (int32_t i = 0; i < 3; ++i) plan.AddPoint(COORD3(static_cast<float>(i), 0, 0));
    // Looking 5 points ahead of index 0 is held at the last index, 2.
    EXPECT_EQ(PlanCursorPoint(plan, 5), COORD3(2, 0, 0));
    EXPECT_EQ(PlanPreviousPoint(plan), COORD3(0, 0, 0));
    // Two advances go from 0 to 2. Reaching the last point doesn't finish the plan; it takes one
    // more advance, which leaves the cursor where it is.
    AdvancePlan(plan);
    AdvancePlan(plan);
    EXPECT_EQ(plan.mCursor, 2);
    EXPECT_FALSE(plan.mFinished);
    AdvancePlan(plan);
    EXPECT_EQ(plan.mCursor, 2);
    EXPECT_TRUE(plan.mFinished);
    tPathRecord empty;
    // An empty plan has no last point to pass, so it is neither moved nor marked finished.
    AdvancePlan(empty);
    EXPECT_EQ(empty.mCursor, 0);
    EXPECT_FALSE(empty.mFinished);
    empty.mCount = 99;  // a restored count past the ring never indexes past it
    EXPECT_EQ(PlanCursorPoint(empty, 50), empty.GetPoint(tPathRecord::MAX_POINTS - 1));
}

}  // namespace

// The shared path operations on the actor's own plan: the cached plan, the finder by kind, the step
// on within two feet and the turn towards a direction.
TEST_F(BossMover, RequestStepAndTurnOnTheActorsPlan) {
    mWorld.mPath = {COORD3(0.0f, 0.0f, 2.0f), COORD3(0.0f, 0.0f, 4.0f)};
    EXPECT_EQ(BossRequestPath(&mBoss, COORD3(0.0f, 0.0f, 4.0f), tPathRequest()), 1);
    EXPECT_EQ(mWorld.mSearches, 1);
    EXPECT_EQ(mWorld.mLastFinder, BOSS_PATH_FINDER_BOSSES) << "an actor of a boss kind asks the bosses' finder";
    // The new target lies about 0.22 from the plan's end at (0, 0, 4), less than a foot (0.3048),
    // so the plan in hand answers the request.
    EXPECT_EQ(BossRequestPath(&mBoss, COORD3(0.2f, 0.0f, 4.1f), tPathRequest()), 1);
    EXPECT_EQ(mWorld.mSearches, 1) << "the plan ends within a foot: no search";
    gConfig.do_not_cache_static_pathfinding_solution = true;
    BossRequestPath(&mBoss, COORD3(0.2f, 0.0f, 4.1f), tPathRequest());
    // gConfig is global, so the switch is put back at once; otherwise later tests would search
    // every time too.
    gConfig.do_not_cache_static_pathfinding_solution = false;
    EXPECT_EQ(mWorld.mSearches, 2) << "the switch searches every time";
    mWorld.mPath.clear();
    // The target is far from the old plan's end, which forces a search, and the finder's own
    // result 3 comes back.
    EXPECT_EQ(BossRequestPath(&mBoss, COORD3(9.0f, 0.0f, 0.0f), tPathRequest()), 3);
    mCharacter.mBossType = BOSS_KIND_NONE;
    BossRequestPath(&mBoss, COORD3(9.0f, 0.0f, 0.0f), tPathRequest());
    EXPECT_EQ(mWorld.mLastFinder, BOSS_PATH_FINDER_EVERYONE);
    mCharacter.mBossType = KIND;
    EXPECT_EQ(BossRequestPath(nullptr, COORD3(), tPathRequest()), 0);

    // The points lie at z 2 and z 4, and two feet are about 0.61. From z 0 the current point is 2
    // away and the cursor stays; from 1.5 it is 0.5 away and the cursor goes to 1. From 3.5 the
    // last point is 0.5 away, so the call returns false and the cursor keeps its index.
    struct tStep {
        const char* mWhat;
        float mZ;
        int32_t mCursor;
        bool mGoing;
        int32_t mCursorAfter;
    } steps[] = {
        {"far from the current point: on, no step", 0.0f, 0, true, 0},
        {"within two feet of it: the step on", 1.5f, 0, true, 1},
        {"within two feet of the last point: done", 3.5f, 1, false, 1},
    };
    for (const tStep& step : steps) {
        SetPlan({COORD3(0.0f, 0.0f, 2.0f), COORD3(0.0f, 0.0f, 4.0f)}, step.mCursor);
        Place(COORD3(0.0f, 0.0f, step.mZ), 0.0f);
        COORD3 out(5.0f, 5.0f, 5.0f);
        EXPECT_EQ(BossStepPath(&mBoss, &out, 0), step.mGoing) << step.mWhat;
        EXPECT_EQ(Plan().mCursor, step.mCursorAfter) << step.mWhat;
    }
    Plan().ClearPoints();
    COORD3 none(5.0f, 5.0f, 5.0f);
    EXPECT_FALSE(BossStepPath(&mBoss, &none, 0)) << "no plan";
    // Without a plan the output is overwritten with zero, not left at the caller's value.
    EXPECT_EQ(none, COORD3(0.0f, 0.0f, 0.0f));

    Place(COORD3(0.0f, 0.0f, 0.0f), 0.0f);
    // The limit is 10 x 1 = 10 radians, far more than the quarter turn from +z to +x, so the
    // wanted direction is reached exactly.
    const COORD3 free = BossTurnedDirection(&mBoss, 10.0f, 1.0f, COORD3(1.0f, 0.0f, 0.0f));
    EXPECT_NEAR(free.x, 1.0f, 1e-5f);
    EXPECT_NEAR(free.z, 0.0f, 1e-5f);
    // Here the limit is 0.5 x 0.5 = 0.25. The way to -x is a quarter turn to the negative side, so
    // the result stops at -0.25.
    const COORD3 limited = BossTurnedDirection(&mBoss, 0.5f, 0.5f, COORD3(-1.0f, 0.0f, 0.0f));
    EXPECT_NEAR(std::atan2(limited.x, limited.z), -0.25f, 1e-5f) << "at most rate x factor towards it";
}

// ---- The root motion of the definitions ----

// The sample character's rig, and two synthetic moves of our animation writer: the run (3.5 m on,
// no turn) and the run turning its root a half radian about up.
class LocoMeasure : public ::testing::Test {
protected:
    static constexpr float TURN = 0.5f;
    // Made-up animation hashes. They mean something only to Find below, which maps them to the two
    // files written in SetUp.
    static constexpr uint32_t RUN = 101, TURNING = 102;
    void SetUp() override {
        // The renderer and the decompression buffers are shared by the whole process, so both are
        // emptied before and after each test. The size pool has to be made after the clearing.
        cSubmitRender& render = cSubmitRender::Instance();
        render.Clear();
        GetAnimDecompressionBufferManager().Clear();
        GetAnimDecompressionBufferManager().CreateSizePool(16, 4096);
        ASSERT_TRUE(renderdata::MakeModelImage(renderdata::SampleCharacter(), &mModelImage));
        mRig = render.GetModel(
            render.CreateModel(mModelImage.data(), static_cast<uint32_t>(mModelImage.size()), "character.big", 0, 0));
        ASSERT_NE(mRig, nullptr);
        renderdata::tAnimationFile run = renderdata::SampleCharacterRunForward();
        // The run is written out before its root rotation is replaced, and the same description
        // then gives the second file. Both moves therefore travel the same 3.5 and differ only in
        // the turn.
        ASSERT_TRUE(renderdata::MakeAnimation(run, &gRun));
        for (renderdata::tAnimTrackFile& track : run.mTracks)
            if (track.mJoint == 0 && track.mType == ANIM_TRACK_ROTATION)
                track = renderdata::SampleAnimTrack(0, ANIM_TRACK_ROTATION, run.mNumFrames, 30.0f, 1,
                                                    [](float time, int32_t, float* q) {
                                                        // A quaternion holds half the angle it rotates by,
                                                        // so the angle TURN x time is halved. The parts are
                                                        // x, y, z, w, and the turn is about y.
                                                        const float half = 0.5f * TURN * time;
                                                        q[0] = 0.0f, q[1] = std::sin(half), q[2] = 0.0f;
                                                        q[3] = std::cos(half);
                                                    });
        ASSERT_TRUE(renderdata::MakeAnimation(run, &gTurning));
    }
    void TearDown() override {
        cSubmitRender::Instance().Clear();
        GetAnimDecompressionBufferManager().Clear();
    }
    // Static, so that it can be handed over as a plain function with no fixture. An unknown hash
    // returns false and leaves out alone.
    static bool Find(uint32_t animation, tAnimation* out) {
        const renderdata::tBytes* bytes = animation == RUN ? &gRun : animation == TURNING ? &gTurning : nullptr;
        return bytes != nullptr && tAnimation::Read(bytes->data(), static_cast<uint32_t>(bytes->size()), out);
    }
    // A state node with animation references 1 (the run) and 2 (the turn) and chooser entries
    // keyed 0 -> 1 and 1 -> 2; a third entry keyed 2 names a reference that is not there.
    void Link(cStateGraphObject& parent, std::initializer_list<cStateGraphObject*> children) {
        // Holds the address of the link to fill: first the parent's first-child link, then the
        // sibling link of the child just added. That way the first child needs no case of its own.
        cStateGraphObject** next = &parent.mFirstChild;
        for (cStateGraphObject* child : children) {
            *next = child;
            next = &child->mNextSibling;
        }
    }
    // Static because Find has no fixture to read them from. SetUp writes them again for each test.
    static inline renderdata::tBytes gRun, gTurning;
    renderdata::tBytes mModelImage;
    const cModel* mRig = nullptr;
};

TEST_F(LocoMeasure, TransitionsMeasureTheRootOfTheAnimationTheirEntryNames) {
    cPlainStateGraphObject<CATEGORY_ANIMSTATE> state;
    cAnimRef run, turning;
    run.mNameOrNumber = 1;
    run.mAnimHash = RUN;
    turning.mNameOrNumber = 2;
    turning.mAnimHash = TURNING;
    cChooserEntryFloat first, second, dangling;
    first.mValue = 0.0f, first.mAnim = 1;
    second.mValue = 1.0f, second.mAnim = 2;
    dangling.mValue = 2.0f, dangling.mAnim = 9;
    // The path runs from key to entry, from the entry's mAnim to the reference with that
    // mNameOrNumber, and from there to the hash. Key 1 thus leads to reference 2 and the turning
    // run. The dangling entry asks for reference 9, which isn't among the children.
    Link(state, {&first, &run, &second, &turning, &dangling});
    struct tCase {
        const char* mWhat;
        int32_t mIndex;
        bool mMeasured;
        float mTravelZ, mTurn;
    } cases[] = {
        {"entry 0 names the run", 0, true, 3.5f, 0.0f},
        {"entry 1 names the turning run", 1, true, 3.5f, TURN},
        {"an entry naming no reference", 2, false, 0.0f, 0.0f},
        {"no entry of that key", 5, false, 0.0f, 0.0f},
    };
    for (const tCase& c : cases) {
        COORD3 travel(-9.0f, -9.0f, -9.0f);
        // A value no measurement here would give, so a failed call that wrote to its output would
        // show.
        float turn = -9.0f;
        EXPECT_EQ(MeasureLocoTransitionOfNode(&state, c.mIndex, mRig, Find, &travel, &turn), c.mMeasured) << c.mWhat;
        if (!c.mMeasured) {
            EXPECT_FLOAT_EQ(turn, -9.0f) << "nothing written: " << c.mWhat;
            continue;
        }
        EXPECT_NEAR(travel.z, c.mTravelZ, 2e-2f) << c.mWhat;
        EXPECT_NEAR(turn, c.mTurn, 1e-2f) << c.mWhat;
    }
    EXPECT_FALSE(MeasureLocoTransitionOfNode(nullptr, 0, mRig, Find, nullptr, nullptr)) << "a missing state";
    EXPECT_FALSE(MeasureLocoTransitionOfNode(&state, 0, nullptr, Find, nullptr, nullptr)) << "no rig";
    Link(state, {});
}

TEST_F(LocoMeasure, EveryDefinitionIsFlaggedAndThenTheBlock) {
    tBossLocoDefBlock block;
    block.mCount = 3;
    cGameActor boss{nullptr};
    MeasureLocoDefs(block, &boss, 7);
    // The flags are set although nothing could be measured. They say that a record has been
    // handled, not that it holds a measured position.
    for (int32_t i = 0; i < 3; ++i) EXPECT_TRUE(block.mDefs[i].mRunTimeFlag) << i;
    EXPECT_FALSE(block.mDefs[3].mRunTimeFlag) << "past the count";
    EXPECT_TRUE(block.mMeasured);
    EXPECT_EQ(block.mDefs[0].mRunTimePosition, BOSS_INVALID_POSITION) << "no state graph: nothing measured";
}
