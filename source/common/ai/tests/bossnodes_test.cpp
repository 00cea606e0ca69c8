// The boss zone and band tests: each shape's edges, strict and inclusive, as case tables over points
// and over two actors of a game scene, the state band and delay of the boss definitions, the time since
// a state, the aim test and the running battle.
#include "source/common/ai/npcai/util/bossnodes.h"

#include <gtest/gtest.h>

#include <cmath>

#include "library/physicslib/common/physicsobject.h"
#include "source/common/ai/battlemanager/battlegunship.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/npcai/assignments/npcaibosslogic.h"
#include "source/common/ai/npcai/bossstates/bossdefinitions.h"
#include "source/common/ai/npcai/bosstuning.h"
#include "source/common/ai/npcai/util/bosssupport.h"
#include "source/common/ai/npcai/util/npcaibossutil.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/worldobjects.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/core/tests/testcharacter.h"

namespace {

// Angles in these tests are radians. A heading of 0 looks along +z and a quarter turn of this size
// looks along +x.
constexpr float HALF_PI = 1.5707964f;

TEST(BossZones, CylinderAndSectorKeepTheirStrictAndInclusiveEdges) {
    // Centre (0, 1, 0) and radius 2. The centre's height of 1 is deliberate: the height limits
    // count from it, not from the ground.
    const tCylinderZone cylinder{0.0f, 1.0f, 0.0f, 2.0f};
    struct tCase {
        const char* mWhat;
        COORD3 mPoint;
        float mBelow, mAbove;
        bool mInside;
    };
    // With the centre at y 1, an above limit of 1 puts the ceiling at y 2, so 1.9 passes and 2.0
    // fails. A below limit of 1 puts the floor at y 0, which fails as well. A limit of 0 or less
    // switches that side's test off, which is why heights of 500 and -50 still pass.
    const tCase cylinderCases[] = {
        {"the centre", {0.0f, 1.0f, 0.0f}, 0.0f, 0.0f, true},
        {"a point on the circle is outside", {2.0f, 1.0f, 0.0f}, 0.0f, 0.0f, false},
        {"no limits: any height", {1.0f, 500.0f, 0.0f}, 0.0f, 0.0f, true},
        {"just under the above limit", {1.0f, 1.9f, 0.0f}, 0.0f, 1.0f, true},
        {"at the above limit is outside", {1.0f, 2.0f, 0.0f}, 0.0f, 1.0f, false},
        {"at the below limit is outside", {1.0f, 0.0f, 0.0f}, 1.0f, 0.0f, false},
        {"a negative limit is not tested", {1.0f, -50.0f, 0.0f}, -1.0f, 0.0f, true},
    };
    for (const tCase& c : cylinderCases)
        EXPECT_EQ(cylinder.ContainsPoint(c.mPoint, c.mBelow, c.mAbove), c.mInside) << c.mWhat;

    // Axis along +z (heading 0.5 with offset -0.5), a half-width of 45 degrees, radii 1 to 3.
    tSectorZone sector;
    // The sector's centre is left as constructed, and the cases below count on it being the
    // origin.
    sector.mInnerRadius = 1.0f;
    sector.mOuterRadius = 3.0f;
    sector.mArcWidth = HALF_PI;
    sector.mHeading = 0.5f;
    sector.mHeadingOffset = -0.5f;
    // Both arc cases keep z at about 1.414 and vary x only. A factor of 0.99 gives about 44.7
    // degrees and 1.1 gives about 47.7, either side of the 45 degree edge. Their distances, about
    // 1.99 and 2.10, lie well between the radii, so the arc alone decides.
    const float edge = std::sqrt(0.5f) * 2.0f;  // 45 degrees off the axis at radius 2
    // Unlike the cylinder's circle, both radii belong to the sector: 1.0 and 3.0 pass while 0.5
    // fails. The last row lies on the axis at a good distance, so only its height of 2 against a
    // limit of 1 can reject it.
    const tCase sectorCases[] = {
        {"on the axis", {0.0f, 0.0f, 2.0f}, 0.0f, 0.0f, true},
        {"the inner radius is inside", {0.0f, 0.0f, 1.0f}, 0.0f, 0.0f, true},
        {"the outer radius is inside", {0.0f, 0.0f, 3.0f}, 0.0f, 0.0f, true},
        {"inside the inner radius", {0.0f, 0.0f, 0.5f}, 0.0f, 0.0f, false},
        {"just inside the arc", {edge * 0.99f, 0.0f, edge}, 0.0f, 0.0f, true},
        {"past the arc", {edge * 1.1f, 0.0f, edge}, 0.0f, 0.0f, false},
        {"behind", {0.0f, 0.0f, -2.0f}, 0.0f, 0.0f, false},
        {"over the above limit", {0.0f, 2.0f, 2.0f}, 0.0f, 1.0f, false},
    };
    for (const tCase& c : sectorCases)
        EXPECT_EQ(sector.ContainsPoint(c.mPoint, c.mBelow, c.mAbove), c.mInside) << c.mWhat;

    tSectorZone none = sector;
    // The copy keeps radii and heading, and the point is one the original sector accepts, so the
    // zero arc is the only cause for refusal.
    none.mArcWidth = 0.0f;
    EXPECT_FALSE(none.ContainsPoint({0.0f, 0.0f, 2.0f}, 0.0f, 0.0f)) << "no arc contains nothing";
    tSectorZone full = sector;
    // A full turn must have no seam. The loop goes round from -3.1 to 2.9 in steps of 0.5 at
    // radius 2, so points close to straight behind the axis are tried too.
    full.mArcWidth = TWO_PI;
    for (float heading = -3.1f; heading < 3.2f; heading += 0.5f)
        EXPECT_TRUE(full.ContainsPoint({2.0f * std::sin(heading), 0.0f, 2.0f * std::cos(heading)}, 0.0f, 0.0f))
            << heading;
}

// The even-odd rule with a half-open z test over a square and a concave outline; the nearest node
// strictly inside its band, nulls skipped, the earlier of two at one distance.
TEST(BossZones, NodePolygonsAndTheNearestNode) {
    cBossNode nodes[5];
    const COORD3 square[] = {{0, 0, 0}, {4, 0, 0}, {4, 0, 4}, {0, 0, 4}};
    for (int32_t i = 0; i < 4; ++i) nodes[i].mLocation = square[i];
    // The ring holds pointers in outline order, and the count passed with it says how many of them
    // form the polygon. A count of 2 or 0 therefore uses the same array but leaves no area.
    const cBossNode* ring[] = {&nodes[0], &nodes[1], &nodes[2], &nodes[3]};
    struct tCase {
        COORD3 mPoint;
        int32_t mCount;
        bool mInside;
    };
    // Half-open means that an edge is crossed if z is at or above its lower end and below its
    // upper end. At z 0 the point (2, 0) has one upright side, x 4, to its right: an odd count,
    // inside. At z 4 neither upright side spans the point, so the count is 0 and it is outside.
    // Level sides span nothing.
    const tCase cases[] = {
        {{2, 9, 2}, 4, true},    // height plays no part
        {{5, 0, 2}, 4, false},   // right of the square
        {{2, 0, 0}, 4, true},    // the lower edge's z counts (half-open)
        {{2, 0, 4}, 4, false},   // the upper edge's does not
        {{-0.1f, 0, 2}, 4, false},
        {{1, 0, 1}, 2, false},   // fewer than three nodes
        {{1, 0, 1}, 0, false},
    };
    for (const tCase& c : cases)
        EXPECT_EQ(IsPointInNodePolygon(c.mPoint, ring, c.mCount), c.mInside)
            << c.mPoint.x << "," << c.mPoint.z << " of " << c.mCount;
    // A concave outline: the notch between x 1 and 3 above z 2 is outside.
    const COORD3 notched[] = {{0, 0, 0}, {4, 0, 0}, {4, 0, 4}, {3, 0, 4}, {2, 0, 2}, {1, 0, 4}, {0, 0, 4}};
    // At z 3 the notch's sides lie at x 1.5 and 2.5. From x 2 there are two crossings to the
    // right, at 2.5 and 4, so the point is outside.
    EXPECT_FALSE(IsPointInPolygonXZ({2, 0, 3}, notched, 7));
    // Below the notch only the side at x 4 is crossed, an odd count.
    EXPECT_TRUE(IsPointInPolygonXZ({2, 0, 1}, notched, 7));
    // In the left horn at z 3.5 the crossings are at x 1.25, 2.75 and 4. Three is odd, so the
    // point is inside although the notch lies between it and the right side.
    EXPECT_TRUE(IsPointInPolygonXZ({0.5f, 0, 3.5f}, notched, 7));

    // The nodes are moved to new places for the search. Seen from the origin, their distances are
    // 3, 3, 1, 10 and 5.
    nodes[0].mLocation = {3, 0, 0};
    nodes[1].mLocation = {0, 0, 3};   // as near as node 0
    nodes[2].mLocation = {1, 0, 0};   // nearer, but at the band's minimum
    nodes[3].mLocation = {10, 0, 0};  // at the maximum
    // This node is straight above the origin, so its distance of 5 is all height. The search
    // counts height, where the polygon test ignores it.
    nodes[4].mLocation = {0, 5, 0};
    // The null comes first, so a search that read an entry before testing it would fail at once.
    // The count of 6 includes it.
    const cBossNode* list[] = {nullptr, &nodes[0], &nodes[1], &nodes[2], &nodes[3], &nodes[4]};
    EXPECT_EQ(FindNearestNode({0, 0, 0}, list, 6, 1.0f, 10.0f), &nodes[0]);
    // Lowering the minimum from 1 to 0.5 lets the node at distance 1 in, and it beats the two at
    // 3.
    EXPECT_EQ(FindNearestNode({0, 0, 0}, list, 6, 0.5f, 10.0f), &nodes[2]);
    EXPECT_EQ(FindNearestNode({0, 0, 0}, list, 6, 3.0f, 10.0f), &nodes[4]) << "3 itself is outside the band";
    // With 5 as the minimum, the node at 5 drops out too, and the one at 10 sits on the maximum.
    // An empty band gives null, which callers must expect.
    EXPECT_EQ(FindNearestNode({0, 0, 0}, list, 6, 5.0f, 10.0f), nullptr);
}

// The miss distance is tan(angle) times the horizontal distance: a gun pointing a right angle or
// more away never aims, and a dot product rounded past 1 gives an angle of 0.
TEST(BossZones, TheAimTestMeasuresTheMissAtTheTarget) {
    const COORD3 muzzle{0, 1, 0};
    struct tCase {
        const char* mWhat;
        COORD3 mAim;
        COORD3 mTarget;
        float mMiss;
        bool mAimed;
    };
    // The aim point (0.15, 1, 5) is off by a tangent of 0.03, which over 10 units misses by 0.3
    // and passes a limit of 0.5. At 0.3 the tangent is 0.06 and the miss 0.6. The rows with a
    // limit of 1e9 would pass on distance alone, so they show that the angle, or the lack of a
    // direction, is refused first.
    const tCase cases[] = {
        {"straight at it", {0, 1, 5}, {0, 1, 10}, 0.5f, true},
        {"0.3 off at 10", {0.15f, 1, 5}, {0, 1, 10}, 0.5f, true},
        {"0.6 off at 10", {0.3f, 1, 5}, {0, 1, 10}, 0.5f, false},
        {"a right angle away", {5, 1, 0}, {0, 1, 10}, 1e9f, false},
        {"pointing behind", {0, 1, -5}, {0, 1, 10}, 1e9f, false},
        {"aim point at the muzzle", {0, 1, 0}, {0, 1, 10}, 1e9f, false},
        {"a long way off, parallel", {0, 1, 3000}, {0, 1, 6000}, 0.01f, true},
    };
    for (const tCase& c : cases) EXPECT_EQ(IsAimedAtPosition(muzzle, c.mAim, c.mTarget, c.mMiss), c.mAimed) << c.mWhat;
}

// A boss of the diva's kind and a player on a game scene.
class BossSpatialTests : public ::testing::Test {
protected:
    // A fatal assertion here keeps the test body from running, so the tests use mBoss without
    // checking it again.
    void SetUp() override {
        mDiva.mNPCType = cNPCItem::NPC_TYPE_BOSS_RERODIPATH;
        mDiva.mBossType = DIVA;
        // Each entry is given its own kind and state number, because EnterState receives only a
        // pointer to an entry and the lookups must be able to tell from it which state it is.
        for (int32_t state = 0; state < NUM_BOSS_STATES; ++state) {
            BossStateDefTable[DIVA][state].mKind = DIVA;
            BossStateDefTable[DIVA][state].mState = state;
        }
        tSpawnNPCRequest request;
        request.mCharacter = &mDiva;
        request.mRequestedSlot = 2;
        mBoss = mWorld.Scene().GetActorManager()->SpawnNPC(request);
        ASSERT_NE(mBoss, nullptr);
        ASSERT_NE(mBoss->GetNPCStatusInfo(), nullptr);
        // Sets the kind but enters no state. Several tests begin by checking this condition before
        // they call EnterState.
        mBoss->GetNPCStatusInfo()->mBossStateInfo.Reset(DIVA);
        mPlayer = mWorld.ActivePlayer(0);
    }
    // The definition table is shared by the whole process, and the tests write bands, angles and
    // delays into it. Without this reset those values would leak into later tests.
    void TearDown() override { ResetBossDefinitionsForTest(); }
    // Writes the position straight into the status info, so an actor is where a test puts it
    // without a scene update.
    void Place(cGameActor* actor, const COORD3& at, float heading) {
        actor->GetStatusInfo().mPosition = at;
        actor->SetHeading(heading);
    }
    cNPCAIBossStateInfo& Info() { return mBoss->GetNPCStatusInfo()->mBossStateInfo; }

    // Serves both as the boss type and as the row of the definition table, so the two must stay
    // the same number.
    static constexpr int32_t DIVA = 18;
    gametest::cGameWorld mWorld;
    gametest::cTestCharacter mDiva{"SampleDiva"};
    // Both actors belong to the game world's scene; the fixture only borrows them.
    cGameActor* mBoss = nullptr;
    cGameActor* mPlayer = nullptr;
};

TEST_F(BossSpatialTests, HeadingsAndDistanceBandsBetweenTwoActors) {
    Place(mBoss, {0, 0, 0}, 0.0f);
    Place(mPlayer, {0, 7, 3}, 0.0f);  // ahead along +z, height ignored by the band
    EXPECT_TRUE(IsInDistanceBand(mBoss, mPlayer, 3.0f, 5.0f)) << "the minimum is inclusive";
    EXPECT_TRUE(IsInDistanceBand(mBoss, mPlayer, 1.0f, 3.0f)) << "the maximum is inclusive";
    EXPECT_FALSE(IsInDistanceBand(mBoss, mPlayer, 3.5f, 5.0f));
    // A tolerance of 0 still passes when the target is exactly ahead, so this limit is inclusive.
    EXPECT_TRUE(IsFacingTowards(mBoss, mPlayer, 0.0f));
    EXPECT_TRUE(IsInDistanceBandAndFacing(mBoss, mPlayer, 1.0f, 5.0f, 0.1f));
    Place(mPlayer, {3, 0, 0}, 0.0f);  // a quarter turn to the boss's side
    // The offset is signed: a target on the +x side of a boss looking along +z gives plus a
    // quarter turn.
    EXPECT_NEAR(HeadingOffsetTo(mBoss, mPlayer), HALF_PI, 1e-5f);
    EXPECT_NEAR(HeadingDifferenceTo(mBoss, mPlayer, HALF_PI), 0.0f, 1e-5f);
    // The offset is about 1.571, so 1.5 is just too small and 1.6 just enough.
    EXPECT_FALSE(IsFacingTowards(mBoss, mPlayer, 1.5f));
    EXPECT_TRUE(IsFacingTowards(mBoss, mPlayer, -1.6f)) << "the tolerance counts by its size";
    // The distance of 3 still fits the band of 1 to 5, so the facing half alone makes this fail.
    EXPECT_FALSE(IsInDistanceBandAndFacing(mBoss, mPlayer, 1.0f, 5.0f, 0.1f));
    Place(mBoss, {0, 0, 0}, 3.1f);
    // The plain difference is 6.2, but the short way round is 2 pi - 6.2, about 0.083, which is
    // within 0.1.
    EXPECT_TRUE(IsHeadingWithin(mBoss, -3.1f, 0.1f)) << "the difference wraps across pi";
    // The point lies at heading pi, about 0.042 from 3.1.
    EXPECT_TRUE(IsFacingPoint(mBoss, {0, 0, -4}, 0.05f));
    EXPECT_FALSE(IsInDistanceBand(nullptr, mPlayer, 0.0f, 100.0f));
}

TEST_F(BossSpatialTests, TheStateBandDelayAndTimeSinceAState) {
    Place(mBoss, {0, 0, 0}, 0.0f);
    Place(mPlayer, {0, 0, 50}, 0.0f);
    EXPECT_FALSE(IsInStateDistanceBand(mBoss, mPlayer, 4)) << "no current state names no kind";
    // The state entered is 7, yet the band asked about below is that of state 4. The current state
    // only supplies the kind, which picks the table row.
    Info().EnterState(&BossStateDefTable[DIVA][7], 1.0f);
    struct tBand {
        const char* mWhat;
        float mMin, mMax;
        bool mInside;
    };
    // The player stands 50 ahead. A maximum equal to the minimum means no upper limit, so 10 to 10
    // accepts 50 while 10 to 40 does not.
    const tBand bands[] = {
        {"max not above min has no upper limit", 10.0f, 10.0f, true},
        {"a real band", 10.0f, 40.0f, false},
        {"a negative min counts as 0", -5.0f, 60.0f, true},
        {"min past the distance", 60.0f, 100.0f, false},
    };
    for (const tBand& b : bands) {
        BossStateDefTable[DIVA][4].mMinDist = b.mMin;
        BossStateDefTable[DIVA][4].mMaxDist = b.mMax;
        EXPECT_EQ(IsInStateDistanceBand(mBoss, mPlayer, 4), b.mInside) << b.mWhat;
    }
    EXPECT_FALSE(IsInStateDistanceBand(mBoss, mPlayer, 52)) << "outside the table";

    // State 4 entered at 2 and left at 5 (entering 9); state 7 left at 2.
    Info().EnterState(&BossStateDefTable[DIVA][4], 2.0f);
    Info().EnterState(&BossStateDefTable[DIVA][9], 5.0f);
    // State 4 was left at 5, so at 8 it has been gone for 3 seconds.
    mWorld.Scene().SetElapsedSeconds(8.0f);
    EXPECT_FLOAT_EQ(TimeSinceBossState(mBoss, 4), 3.0f);
    EXPECT_FLOAT_EQ(TimeSinceBossState(mBoss, 9), BOSS_STATE_NEVER_LEFT_SECONDS) << "entered, never left";
    EXPECT_FLOAT_EQ(TimeSinceBossState(mBoss, 11), BOSS_STATE_NEVER_LEFT_SECONDS);
    EXPECT_FLOAT_EQ(TimeSinceBossState(mBoss, -1), BOSS_STATE_NEVER_LEFT_SECONDS);
    EXPECT_FLOAT_EQ(TimeSinceBossState(mBoss, 60), BOSS_STATE_NEVER_LEFT_SECONDS);
    // Entering state 4 again also stamps state 9 as left at 6, which the delay cases below build
    // on.
    Info().EnterState(&BossStateDefTable[DIVA][4], 6.0f);
    EXPECT_FLOAT_EQ(TimeSinceBossState(mBoss, 4), 0.0f) << "the current state, though left before";

    struct tDelay {
        const char* mWhat;
        int32_t mState;
        float mDelay;
        float mNow;
        bool mElapsed;
    };
    // State 9 was left at 6.
    const tDelay delays[] = {
        {"never left", 11, 100.0f, 7.0f, true},
        {"no delay", 9, 0.0f, 6.0f, true},
        {"within the delay", 9, 2.0f, 7.0f, false},
        {"exactly at the delay", 9, 2.0f, 8.0f, false},
        {"past the delay", 9, 2.0f, 8.5f, true},
        {"outside the table", 52, 100.0f, 7.0f, true},
    };
    // With state 9 left at 6 and a delay of 2, time 7 gives 1 second and time 8 gives exactly 2,
    // both refused; 8.5 gives 2.5 and passes. A delay of 0 passes at 6 itself, where a strictly
    // greater comparison of 0 with 0 would not.
    for (const tDelay& d : delays) {
        // State 52 has no entry, so writing its delay would run past the end of the row.
        if (d.mState < NUM_BOSS_STATES) BossStateDefTable[DIVA][d.mState].mMinDelay = d.mDelay;
        mWorld.Scene().SetElapsedSeconds(d.mNow);
        EXPECT_EQ(BossStateDelayElapsed(mBoss, d.mState), d.mElapsed) << d.mWhat;
    }
}

TEST_F(BossSpatialTests, TimeInTheCurrentStateAndTheStateBandWithItsFacing) {
    Place(mBoss, {0, 0, 0}, 0.0f);
    EXPECT_FLOAT_EQ(TimeInBossState(mBoss, 4), 0.0f) << "no current state";
    EXPECT_FALSE(IsInBossState(mBoss, 0)) << "no current state is no state, not state 0";
    // The player has not been placed here: without a current state there is no kind, and the
    // answer is false wherever the player stands.
    EXPECT_FALSE(IsInStateDistanceBandAndFacing(mBoss, mPlayer, 4));
    Info().EnterState(&BossStateDefTable[DIVA][4], 2.0f);
    mWorld.Scene().SetElapsedSeconds(5.5f);
    EXPECT_FLOAT_EQ(TimeInBossState(mBoss, 4), 3.5f);
    EXPECT_FLOAT_EQ(TimeInBossState(mBoss, 7), 0.0f) << "another state, however lately entered";
    EXPECT_FLOAT_EQ(TimeInBossState(nullptr, 4), 0.0f);
    EXPECT_TRUE(IsInBossState(mBoss, 4));
    EXPECT_FALSE(IsInBossState(mBoss, 7));
    EXPECT_FALSE(IsInBossState(nullptr, 4));
    EXPECT_FALSE(IsInBossState(mPlayer, 4)) << "a player has no boss state info";
    EXPECT_EQ(GetBossStateDefOf(mBoss, 4), &BossStateDefTable[DIVA][4]);
    EXPECT_EQ(GetBossStateDefOf(nullptr, 4), nullptr);
    struct tCase {
        const char* mWhat;
        float mMin, mMax, mAngle;
        COORD3 mOther;
        bool mInside;
    };
    // The point (5, 0, 5) is about 7.07 away, inside the band, but 0.785 off the heading. The
    // point (1, 0, 5) is about 0.197 off: an unwrapped limit of 6.18 would accept it, the wrapped
    // 0.1 does not.
    const tCase cases[] = {
        {"in the band, ahead", 1.0f, 10.0f, 0.2f, {0, 0, 5}, true},
        {"in the band, past the angle", 1.0f, 10.0f, 0.2f, {5, 0, 5}, false},
        {"an angle over pi is wrapped first: 2 pi - 0.1 is 0.1", 1.0f, 10.0f, TWO_PI - 0.1f, {1, 0, 5}, false},
        {"max not above min: no upper bound", 10.0f, 10.0f, 3.1415927f, {0, 0, 50}, true},
        {"short of the band", 6.0f, 10.0f, 3.1415927f, {0, 0, 5}, false},
    };
    // The boss stays in state 4 while state 9's entry is rewritten for each row. One call finds
    // the kind through the boss, the other is told it, and both must agree.
    for (const tCase& c : cases) {
        BossStateDefTable[DIVA][9].mMinDist = c.mMin;
        BossStateDefTable[DIVA][9].mMaxDist = c.mMax;
        BossStateDefTable[DIVA][9].mMaxAngle = c.mAngle;
        Place(mPlayer, c.mOther, 0.0f);
        EXPECT_EQ(IsInStateDistanceBandAndFacing(mBoss, mPlayer, 9), c.mInside) << c.mWhat;
        EXPECT_EQ(IsInStateDistanceBandAndFacingOfKind(mBoss, mPlayer, DIVA, 9), c.mInside) << c.mWhat;
    }
    EXPECT_FALSE(IsInStateDistanceBandAndFacingOfKind(mBoss, mPlayer, 25, 9)) << "a kind outside the table";
    // The NPC activity test reads the NPC mode word of an NPC's status info only.
    mBoss->GetStatusInfo().mNpcMode = 10;
    EXPECT_TRUE(HasActivityKind10(&mBoss->GetStatusInfo()));
    mBoss->GetStatusInfo().mNpcMode = 3;
    EXPECT_FALSE(HasActivityKind10(&mBoss->GetStatusInfo()));
    // The same mode value that counted for the boss is written to the player, so only the missing
    // NPC record can make the difference.
    mPlayer->GetStatusInfo().mNpcMode = 10;
    EXPECT_FALSE(HasActivityKind10(&mPlayer->GetStatusInfo())) << "a player has no NPC record";
    EXPECT_FALSE(HasActivityKind10(nullptr));
}

// The gunship battle's classes in their order, and its zone display under its switches.
TEST(BossZones, GunshipZoneClassesInOrderAndTheirDisplay) {
    tBattleRecord record;
    cBattleGunship battle(record);
    cMarkedZone melee;
    const COORD3 corners[] = {{0, 0, 0}, {4, 0, 0}, {4, 0, 4}, {0, 0, 4}};
    // The corners array has four entries, so NUM_POINTS must not exceed four.
    for (int32_t i = 0; i < cMarkedZone::NUM_POINTS; ++i) melee.mPoints[i] = corners[i];
    melee.mHeight = 3.0f;
    battle.mSafeZone = tCylinderZone{2, 0, 2, 10};     // holds the melee zone and more
    battle.mBarrageZone = tCylinderZone{2, 0, 2, 20};  // holds the safe zone and more
    // The height is worked out from the tuning value, so the case moves along when the threshold
    // is tuned. A point exactly at this height already counts as below the roof.
    const float roof = -gVodevidaBossTuning.mOnRoofThreshold * BOSS_FOOT;
    struct tCase {
        const char* mWhat;
        const cMarkedZone* mMelee;
        COORD3 mPoint;
        int32_t mClass;
    };
    // The zones are nested round (2, 2), so a point in the melee zone lies in both cylinders too
    // and only the order of the tests makes it melee. The point at x 17 is 15 from the centre:
    // beyond the safe radius of 10, within the barrage radius of 20. At x 40 the distance is 38,
    // beyond both.
    const tCase cases[] = {
        {"below the roof before anything", &melee, {2, roof, 2}, GUNSHIP_ZONE_OTHER},
        {"in the melee zone", &melee, {2, 1, 2}, GUNSHIP_ZONE_MELEE},
        {"above the melee zone's height: the safe zone", &melee, {2, 3, 2}, GUNSHIP_ZONE_SAFE},
        {"without a melee zone: the safe zone", nullptr, {2, 1, 2}, GUNSHIP_ZONE_SAFE},
        {"in the barrage ring", &melee, {17, 1, 2}, GUNSHIP_ZONE_BARRAGE},
        {"outside everything", &melee, {40, 1, 2}, GUNSHIP_ZONE_OTHER},
    };
    for (const tCase& c : cases) {
        battle.mMeleeZone = c.mMelee;
        EXPECT_EQ(GetGunshipZoneClass(battle, c.mPoint), c.mClass) << c.mWhat;
    }

    // Stands in for a real drawer and counts calls, so the display can be tested without drawing.
    struct cCounter : cZoneDebugDrawer {
        void DrawLine(const COORD3&, const COORD3&, uint32_t) override { ++mLines; }
        void DrawText(const COORD3&, const char*, uint32_t) override { ++mTexts; }
        int32_t mLines = 0, mTexts = 0;
    };
    battle.mMeleeZone = &melee;
    cCounter off;
    DebugDrawBattleZones(battle, COORD3(2, 1, 2), off);
    EXPECT_EQ(off.mLines + off.mTexts, 0) << "every switch is off";
    // The switches are static and outlive this test, so they are turned off again straight after
    // the drawing call.
    tGunshipZoneDebugSwitches::sSafeZone = true;
    tGunshipZoneDebugSwitches::sMeleeZone = true;
    cCounter on;
    DebugDrawBattleZones(battle, COORD3(2, 1, 2), on);
    tGunshipZoneDebugSwitches::sSafeZone = false;
    tGunshipZoneDebugSwitches::sMeleeZone = false;
    EXPECT_EQ(on.mTexts, 2) << "the safe zone's name and the melee zone's";
    EXPECT_GT(on.mLines, 12);
}

TEST(BossSupport, StartTimesAndUprightProps) {
    cBossGoal::tParams block;
    struct tCase {
        float mTime, mStored;
        bool mAtTime;
    } cases[] = {{2.5f, 2.5f, true}, {0.0f, 0.0f, false}, {-1.0f, 0.0f, false}};
    // One block serves all rows in turn. The row with time 0 follows the one that stored 2.5, so
    // it also shows that a time of 0 or less clears both the earlier time and the flag. The
    // returned reference is the block itself, which lets calls be chained.
    for (const tCase& c : cases) {
        EXPECT_EQ(&SetBossGoalStartTime(block, c.mTime), &block);
        EXPECT_FLOAT_EQ(block.mStartTime, c.mStored) << c.mTime;
        EXPECT_EQ(block.mStartAtTime, c.mAtTime) << c.mTime;
    }
    EXPECT_TRUE(IsPropUpright(nullptr)) << "no body: upright";
    EXPECT_FALSE(IsActorOfListedKinds(nullptr));
}

// A prop with a body counts as upright while its up axis stays near the world's, either way up.
TEST(BossSupport, APropWithABodyIsUprightWhileItsUpAxisStaysNearTheWorlds) {
    class cBodiedProp : public cProp {
    public:
        // The base class gets the transform by pointer, so the transform has to outlive the prop;
        // the loop below declares it first.
        explicit cBodiedProp(tPropTransform* transform) : cProp(transform) {}
        cPhysicsObject* GetPhysicsObject() const override { return &mBody; }
        // Mutable because the const getter hands out a non-const pointer to it.
        mutable cPhysicsObject mBody;
    };
    // Tilting about z leaves the up axis a vertical part equal to the cosine of the angle: 1
    // standing, 0.87 at 30 degrees, 0.5 at 60, 0 on its side and -1 upside down. The size of that
    // part decides, so -1 passes and the limit lies between 0.5 and 0.87.
    struct tCase {
        const char* mWhat;
        float mAngle;
        bool mUpright;
    } cases[] = {
        {"standing", 0.0f, true},          {"leaning 30 degrees", 0.5235988f, true},
        {"on its side", HALF_PI, false},   {"leaning 60 degrees", 1.0471976f, false},
        {"upside down", 3.1415927f, true},
    };
    for (const tCase& c : cases) {
        tPropTransform transform;
        transform.mRotation = QUAT::FromAxisAngle(COORD3(0.0f, 0.0f, 1.0f), c.mAngle, false);
        cBodiedProp prop(&transform);
        EXPECT_EQ(IsPropUpright(&prop), c.mUpright) << c.mWhat;
    }
}

TEST_F(BossSpatialTests, AnUnarmedShooterAimsAtNothing) {
    // The player at the origin looks along +z straight at the boss, and the allowed miss of 100 is
    // wide. The geometry would pass, so the refusal has to come from elsewhere.
    Place(mBoss, {0, 0, 10}, 0.0f);
    Place(mPlayer, {0, 0, 0}, 0.0f);
    EXPECT_FALSE(IsBeingAimedAt(mBoss, mPlayer, 100.0f));
    EXPECT_FALSE(IsBeingAimedAt(mBoss, nullptr, 100.0f));
}

// One draw while the point stays, four when it moves: the run of stream 0 shows which.
TEST(BossZones, JitterPointDrawsOnceOrFourTimes) {
    for (const float threshold : {1.0f, -1.0f}) {
        SeedRand(0, 77);
        const COORD3 moved = JitterPoint({1, 2, 3}, threshold, 0.5f);
        // The first value after the jitter marks how far the stream has advanced. Seeding again
        // and discarding the expected number of draws must lead to the same value.
        const float next = BossRandomFloat(1.0f);
        SeedRand(0, 77);
        const int32_t draws = threshold > 0.0f ? 1 : 4;
        for (int32_t i = 0; i < draws; ++i) BossRandomFloat(1.0f);
        EXPECT_FLOAT_EQ(BossRandomFloat(1.0f), next) << threshold;
        if (threshold > 0.0f) {
            EXPECT_EQ(moved, COORD3(1, 2, 3));
        } else {
            // Each axis moves by exactly the given 0.5, up or down, so only the size of the shift
            // is checked. One draw decides whether to move and one more goes to each axis, four in
            // all.
            for (const float d : {moved.x - 1.0f, moved.y - 2.0f, moved.z - 3.0f}) EXPECT_FLOAT_EQ(std::fabs(d), 0.5f);
        }
    }
}

// The running battle is the first in the manager's order; the index test looks at it alone.
TEST(BossBattles, TheActiveBattleIsTheFirstRunningOne) {
    gametest::cGameWorld world;
    cBattleManager* battles = world.Scene().GetAIManager()->GetBattleManager();
    ASSERT_NE(battles, nullptr);
    cNPCAIBossStandInLogic logic(&world.Scene());
    EXPECT_EQ(logic.GetActiveBattle(), nullptr);
    // The battle later in the manager's order is fetched and set running first, so the result
    // cannot depend on which one started earlier.
    cBattleInterface* second = battles->GetBattle(cBattleManager::BATTLE_HELICOPTER);
    cBattleInterface* first = battles->GetBattle(cBattleManager::BATTLE_HANGMAN);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The states are written directly and no battle is really started, so the test sets them back
    // to idle itself at the end.
    second->mState = cBattleInterface::STATE_RUNNING;
    first->mState = cBattleInterface::STATE_RUNNING;
    EXPECT_EQ(logic.GetActiveBattle(), first);
    EXPECT_EQ(logic.GetActiveBattleWithIndex(cBattleManager::BATTLE_HANGMAN), first);
    EXPECT_EQ(logic.GetActiveBattleWithIndex(cBattleManager::BATTLE_HELICOPTER), nullptr)
        << "a second running battle is not looked at";
    first->mState = cBattleInterface::STATE_IDLE;
    second->mState = cBattleInterface::STATE_IDLE;
}

}  // namespace
