#include "source/common/ai/physics/zombieaabbphantom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "library/physicslib/common/physicslib.h"
#include "library/renderlib/common/debugrender.h"
#include "platform/physics/physics.h"
#include "source/common/ai/physics/physicsobjectfactory.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/core/config.h"

namespace {

class ZombieProbePhantom : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(CreateLibPhysics(PhysicsHeapSize(false)));
        ASSERT_TRUE(gLibPhysics->Setup(false));
        mObjects = std::make_unique<cPhysicsObjectFactory>();
        SetPhysicsObjectFactory(mObjects.get());
    }
    void TearDown() override {
        mPhantom.reset();
        mObjects.reset();
        SetPhysicsObjectFactory(nullptr);
        DestroyLibPhysics();
    }
    std::unique_ptr<cPhysicsObjectFactory> mObjects;
    std::unique_ptr<cZombieAabbPhantom> mPhantom = std::make_unique<cZombieAabbPhantom>();
};

void ExpectBox(const physics::cPhantom* phantom, const float (&expected)[6]) {
    physics::tVector min, max;
    physics::GetPhantomAabb(phantom, min, max);
    const float got[6] = {min.x, min.y, min.z, max.x, max.y, max.z};
    for (int32_t i = 0; i < 6; ++i) EXPECT_NEAR(got[i], expected[i], 1e-5f) << i;
}

TEST_F(ZombieProbePhantom, CoversTheGroundAheadOfTheZombieAsAnActorSimpleQuery) {
    mPhantom->Update(COORD3(), COORD3(0.0f, 0.0f, 1.0f));  // nothing to move yet
    mPhantom->Construct(nullptr);
    ASSERT_NE(mPhantom->GetPhantom(), nullptr);
    EXPECT_TRUE(physics::IsInWorld(mPhantom->GetPhantom()));
    auto* filter = static_cast<cPhysicsObject*>(physics::GetUser(mPhantom->GetPhantom()));
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->mType, 8u);
    EXPECT_EQ(filter->mMask, 0x41u);
    mPhantom->Update(COORD3(0.0f, 0.0f, 0.0f), COORD3(0.0f, 0.0f, 1.0f));
    ExpectBox(mPhantom->GetPhantom(), {-0.5f, -3.5f, -0.75f, 0.5f, 5.51f, 4.01f});
    // Facing -x from (10, 2, 0); no facing at all gives the side (0, 1).
    mPhantom->Update(COORD3(10.0f, 2.0f, 0.0f), COORD3(-1.0f, 0.0f, 0.0f));
    ExpectBox(mPhantom->GetPhantom(), {10.75f - 4.76f, -1.5f, -0.5f, 10.75f, 7.51f, 0.5f});
    mPhantom->Update(COORD3(0.0f, 0.0f, 0.0f), COORD3(0.0f, 0.0f, 0.0f));
    ExpectBox(mPhantom->GetPhantom(), {0.0f, -3.5f, -0.5f, 0.0f, 5.51f, 0.5f});
    mPhantom->Update(COORD3(0.0f, 1e9f, 0.0f), COORD3(0.0f, 0.0f, 1.0f));
    physics::tVector min, max;
    physics::GetPhantomAabb(mPhantom->GetPhantom(), min, max);
    EXPECT_EQ(max.y, 99999.0f);
}

TEST(ZombieProbeGeometry, TheTurnAwayIsThePointBeforeTheStepThatFacesBack) {
    const float points[] = {0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0, 3.2f, 0, 0, 5};
    const float normals[] = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, -1};
    tZombiePath path{points, normals, 5, COORD3(0.0f, 0.0f, 0.0f)};
    tTurnAwayProbe probe;
    // Points 1 and 2 step a metre but face the way the zombie faces; point 3 faces back but steps only
    // 0.2; point 4 steps 1.8 and faces back.
    ASSERT_TRUE(cZombieAabbPhantom::FindTurnAway(path, COORD3(0.0f, 0.0f, 1.0f), probe));
    EXPECT_EQ(probe.mIndex, 3);
    EXPECT_FLOAT_EQ(probe.mDistance, 3.2f);
    // Facing the other way, the first step already turns away.
    ASSERT_TRUE(cZombieAabbPhantom::FindTurnAway(path, COORD3(0.0f, 0.0f, -1.0f), probe));
    EXPECT_EQ(probe.mIndex, 0);
    EXPECT_FALSE(cZombieAabbPhantom::FindTurnAway(path, COORD3(1.0f, 0.0f, 0.0f), probe));
    tZombiePath empty;
    EXPECT_FALSE(cZombieAabbPhantom::FindTurnAway(empty, COORD3(0.0f, 0.0f, 1.0f), probe));
}

TEST(ZombieProbeGeometry, ALineMeetsThePlaneUnlessItRunsAlongIt) {
    COORD3 out(9.0f, 9.0f, 9.0f);
    cZombieAabbPhantom::IntersectLinePlane(out, COORD3(0.0f, 2.0f, 0.0f), COORD3(0.0f, 1.0f, 0.0f),
                                           COORD3(1.0f, 0.0f, 0.0f), COORD3(1.0f, 1.0f, 1.0f));
    EXPECT_FLOAT_EQ(out.x, 1.0f);
    EXPECT_FLOAT_EQ(out.y, 2.0f);
    EXPECT_FLOAT_EQ(out.z, 2.0f);
    cZombieAabbPhantom::IntersectLinePlane(out, COORD3(0.0f, 2.0f, 0.0f), COORD3(0.0f, 1.0f, 0.0f),
                                           COORD3(0.0f, 0.0f, 0.0f), COORD3(5.0f, 0.000001f, 0.0f));
    EXPECT_EQ(out.x, 0.0f);
    EXPECT_EQ(out.y, 0.0f);
    EXPECT_EQ(out.z, 0.0f);
}

// ---- The edge detector over static boxes of a Bullet-backed world ----

// A static box of world geometry: centre, half extents, and a roll about the z axis (radians).
struct tTestBox {
    COORD3 mCentre;
    COORD3 mHalf;
    float mRoll = 0.0f;
};

class EdgeDetector : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(CreateLibPhysics(0x1100000));
        ASSERT_TRUE(gLibPhysics->Setup(false));
        mWorld = std::make_unique<cWorldPhysics>();
        mPhantom = std::make_unique<cZombieAabbPhantom>();
        mPhantom->Construct(nullptr);
        // The street: its ground's top at height 0.
        Add({COORD3(0.0f, -0.5f, 0.0f), COORD3(20.0f, 0.5f, 20.0f)});
    }
    void TearDown() override {
        mPhantom.reset();
        for (auto& body : mBodies) gLibPhysics->ReleaseEntity(body.first.get(), true);
        for (auto& body : mBodies) physics::DestroyShape(body.second);
        mBodies.clear();
        mWorld.reset();
        DestroyLibPhysics();
        ResetPhysicsObjectIds();
    }
    void Add(const tTestBox& box) {
        physics::cShape* shape = physics::CreateBoxShape({box.mHalf.x, box.mHalf.y, box.mHalf.z});
        auto object = std::make_unique<cPhysicsObject>(cWorldPhysics::FLOOR_TYPE, 0x288DB3Eu, 0u);
        gLibPhysics->CreateRigidBody(shape, box.mCentre,
                                     QUAT::FromAxisAngle(COORD3(0.0f, 0.0f, 1.0f), box.mRoll, false), MOTION_FIXED,
                                     0.0f, object.get(), true, false);
        mBodies.emplace_back(std::move(object), shape);
    }
    // A box of the given height whose face toward the prober stands at z = front, depth deep.
    static tTestBox Step(float front, float height, float depth = 3.0f) {
        return {COORD3(0.0f, height * 0.5f, front + depth * 0.5f), COORD3(1.5f, height * 0.5f, depth * 0.5f)};
    }
    // A deep box whose top, 1 m up at x = 0, is rolled sideways by the angle.
    static tTestBox TiltedTop(float front, float roll) {
        const float half = 0.5f;
        return {COORD3(half * std::sin(roll), 1.0f - half * std::cos(roll), front + 1.5f), COORD3(1.5f, half, 1.5f),
                roll};
    }
    static tLedgeAgent Zombie() { return tLedgeAgent{}; }
    static tLedgeAgent Actor(bool npc, bool controlState0) {
        tLedgeAgent agent;
        agent.mKind = tLedgeAgent::KIND_ACTOR;
        agent.mIsNpc = npc;
        agent.mIsPlayerControlState0 = controlState0;
        return agent;
    }

    std::unique_ptr<cWorldPhysics> mWorld;
    std::unique_ptr<cZombieAabbPhantom> mPhantom;
    std::vector<std::pair<std::unique_ptr<cPhysicsObject>, physics::cShape*>> mBodies;
    const COORD3 mAhead{0.0f, 0.0f, 1.0f};
};

TEST_F(EdgeDetector, FindsStepsWallsAndPlatformsAndRefusesWhatCannotBeClimbed) {
    struct tCase {
        const char* mName;
        std::vector<tTestBox> mBoxes;
        tLedgeAgent mAgent;
        bool mValid;
        float mTop;
        bool mDrops;
        bool mContinues;
    };
    // A ceiling slab over the step, 0.15 m above its top and starting 0.4 m in.
    const tTestBox ceiling{COORD3(0.0f, 1.575f, 2.15f), COORD3(1.5f, 0.425f, 0.85f)};
    const tCase cases[] = {
        {"a step with a deep top is a platform", {Step(0.9f, 1.0f)}, Zombie(), true, 1.0f, false, true},
        {"a thin wall drops behind its top: a vault", {Step(0.9f, 1.0f, 0.2f)}, Zombie(), true, 1.0f, true, false},
        {"a step for a player actor, no foot probe", {Step(0.9f, 1.0f)}, Actor(false, false), true, 1.0f, false, true},
        {"a wall taller than the top fan ray", {Step(0.9f, 10.0f)}, Zombie(), false, 0.0f, false, false},
        {"a low ceiling over the top", {Step(0.9f, 1.0f), ceiling}, Zombie(), false, 0.0f, false, false},
        {"a top tilted 20 degrees sideways", {TiltedTop(0.9f, 0.349f)}, Zombie(), true, 1.0f, false, true},
        {"a top tilted 45 degrees sideways", {TiltedTop(0.9f, 0.785f)}, Zombie(), false, 0.0f, false, false},
        {"a zombie with nothing at its feet", {Step(2.0f, 1.0f)}, Zombie(), false, 0.0f, false, false},
        {"an NPC with nothing at its feet", {Step(2.0f, 1.0f)}, Actor(true, false), false, 0.0f, false, false},
        {"a player actor, a step 2 m ahead", {Step(2.0f, 1.0f)}, Actor(false, false), true, 1.0f, false, true},
        {"a player actor, a step beyond the fan", {Step(4.5f, 1.0f)}, Actor(false, false), false, 0.0f, false, false},
        {"open ground", {}, Actor(false, false), false, 0.0f, false, false},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        TearDown();
        SetUp();
        for (const tTestBox& box : c.mBoxes) Add(box);
        tLedgeResult result;
        result.mValid = 7;
        mPhantom->FindLedge(c.mAgent, mAhead, result);
        ASSERT_EQ(result.mValid, c.mValid ? 1 : 0);
        if (!c.mValid) continue;
        EXPECT_NEAR(result.mTopHeight, c.mTop, 1e-3f);
        EXPECT_NEAR(result.mClimbHeight, c.mTop, 1e-3f);
        EXPECT_NEAR(result.mHeightAboveGround, c.mTop, 1e-3f);
        EXPECT_EQ(result.mSideDrops, c.mDrops);
        EXPECT_EQ(result.mSideContinues, c.mContinues);
        EXPECT_NEAR(result.mWallNormal.z, -1.0f, 1e-3f);
        EXPECT_NEAR(std::fabs(result.mFacing), 3.14159265f, 0.01f) << "the heading of the wall normal";
        EXPECT_EQ(result.mFanCount, 9);
        ASSERT_GE(result.mEdgeIndex, 0);
        const COORD3& edge = result.mFanPoints[result.mEdgeIndex];
        EXPECT_NEAR(result.mReach, (edge - COORD3(0.0f, 0.05f, 0.0f)).Length(), 1e-3f);
        EXPECT_LT(edge.y, c.mTop) << "the edge ray hit the wall below the top";
        // The far flatness rays confirmed the top: the plane height is near the top's, not 0.
        EXPECT_NEAR(result.mPlaneOffset, 0.0f, 0.2f);
    }
}

TEST_F(EdgeDetector, TheFanTurnsToFaceAWallMetAtAnAngle) {
    Add(Step(0.9f, 1.0f));
    tLedgeResult result;
    // Probing 30 degrees off the wall's normal, the second scan turns square to the wall: the same top and
    // the wall normal's heading.
    mPhantom->FindLedge(Actor(false, false), COORD3(0.5f, 0.0f, 0.866f), result);
    ASSERT_EQ(result.mValid, 1);
    // A short direction, or one with an upward part, probes the same way.
    tLedgeResult shorter;
    mPhantom->FindLedge(Actor(false, false), COORD3(0.1f, 0.05f, 0.1732f), shorter);
    EXPECT_EQ(shorter.mValid, 1);
    EXPECT_EQ(shorter.mEdgeIndex, result.mEdgeIndex);
    EXPECT_NEAR(shorter.mTopHeight, result.mTopHeight, 1e-4f);
    EXPECT_NEAR(result.mTopHeight, 1.0f, 1e-3f);
    EXPECT_NEAR(std::fabs(result.mFacing), 3.14159265f, 1e-3f);
    // The fan kept is the square one: its edge ray hit the wall straight ahead, not 0.52 m aside.
    ASSERT_GE(result.mEdgeIndex, 0);
    EXPECT_NEAR(result.mFanPoints[result.mEdgeIndex].x, 0.0f, 0.01f);
}

TEST_F(EdgeDetector, TheMinimumLedgeHeightDependsOnWhoProbes) {
    const float heights[] = {0.15f, 0.3f, 0.65f, 0.85f};
    struct tProber {
        const char* mName;
        tLedgeAgent mAgent;
        bool mClimbs[4];
    };
    // Zombies from 0.17 m, NPCs in control state 0 from 0.6 m, other actors from 0.69 m.
    const tProber probers[] = {
        {"zombie", Zombie(), {false, true, true, true}},
        {"control-state-0 NPC", Actor(true, true), {false, false, true, true}},
        {"other NPC", Actor(true, false), {false, false, false, true}},
        {"player", Actor(false, false), {false, false, false, true}},
    };
    for (int32_t h = 0; h < 4; ++h) {
        TearDown();
        SetUp();
        Add(Step(0.9f, heights[h]));
        for (const tProber& prober : probers) {
            SCOPED_TRACE(std::string(prober.mName) + " at " + std::to_string(heights[h]));
            tLedgeResult result;
            mPhantom->FindLedge(prober.mAgent, mAhead, result);
            EXPECT_EQ(result.mValid, prober.mClimbs[h] ? 1 : 0);
            // Every step's edge is found; only the height refuses the low ones.
            EXPECT_GE(result.mEdgeIndex, 0);
        }
    }
}

TEST_F(EdgeDetector, PickEdgeNeedsADistanceJumpAfterAWallFacingHit) {
    tLedgeEdge edge;
    edge.mRayCount = 3;
    struct tCase {
        const char* mName;
        float mDistances[3];
        float mNormalZ[3];
        int32_t mEdge;
    };
    const tCase cases[] = {
        {"a jump of more than 0.3 after a facing hit", {1.0f, 1.1f, 1.5f}, {-1.0f, -1.0f, -1.0f}, 1},
        {"the first jump wins", {1.0f, 1.4f, 3.0f}, {-1.0f, -1.0f, -1.0f}, 0},
        {"steps of 0.25 are no jump", {1.0f, 1.25f, 1.5f}, {-1.0f, -1.0f, -1.0f}, -1},
        {"a jump after a hit that does not face the prober", {1.0f, 2.0f, 2.1f}, {-0.4f, -1.0f, -1.0f}, -1},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        tLedgeResult result;
        for (int32_t i = 0; i < 3; ++i) {
            result.mFanPoints[i] = COORD3(0.0f, 0.0f, c.mDistances[i]);
            result.mFanNormals[i] = COORD3(0.0f, 0.0f, c.mNormalZ[i]);
        }
        EXPECT_EQ(cZombieAabbPhantom::PickEdge(edge, mAhead, result), c.mEdge >= 0);
        EXPECT_EQ(result.mEdgeIndex, c.mEdge);
        if (c.mEdge >= 0) {
            EXPECT_FLOAT_EQ(result.mEdgeGap, c.mDistances[c.mEdge]);
        }
    }
}

TEST_F(EdgeDetector, TheJumpTakesTheHighestProfileHeightBelowItsLimit) {
    // A 0.4 m kerb under the second sample and a 1.1 m crate under the fourth, too high to take.
    Add({COORD3(0.0f, 0.2f, 0.35f), COORD3(1.0f, 0.2f, 0.1f)});
    Add({COORD3(0.0f, 0.55f, 0.65f), COORD3(1.0f, 0.55f, 0.1f)});
    const tLedgeAgent actor = Actor(false, false);
    float heights[6] = {};
    ASSERT_EQ(mPhantom->HeightProfile(actor, mAhead, heights, 0.17f, 6, 1.27f), 6);
    const float expected[6] = {0.0f, 0.4f, 0.0f, 1.1f, 0.0f, 0.0f};
    // The kit's convex ray casts stop within a few millimetres of a box's face.
    for (int32_t i = 0; i < 6; ++i) EXPECT_NEAR(heights[i], expected[i], 0.01f) << i;
    EXPECT_NEAR(mPhantom->FindJumpHeight(actor, mAhead), 0.4f, 0.01f);
}

TEST_F(EdgeDetector, TheHeightProfileNeverWritesMoreSamplesThanAskedOrPossible) {
    constexpr float UNTOUCHED = -5.0f;
    struct tCase {
        const char* mName;
        float mWallAt;  // 0 for none
        float mSpacing;
        int32_t mCount;
        int32_t mSamples;
    };
    const tCase cases[] = {
        {"the caller's count bounds the samples", 0.0f, 0.17f, 3, 3},
        {"never more than a batch of 30", 0.0f, 0.1f, 40, 30},
        {"the free run bounds the samples", 1.0f, 0.17f, 30, 5},
        {"a wall nearer than one spacing leaves none", 0.1f, 0.17f, 6, 0},
        {"a spacing of 0 gives none", 0.0f, 0.0f, 6, 0},
        {"a negative spacing gives none", 0.0f, -0.17f, 6, 0},
        {"a negative count gives none", 0.0f, 0.17f, -1, 0},
        {"a tiny spacing is bounded by the count", 0.0f, 1e-30f, 8, 8},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        TearDown();
        SetUp();
        if (c.mWallAt > 0.0f) Add(Step(c.mWallAt, 10.0f));
        float heights[40];
        for (float& h : heights) h = UNTOUCHED;
        const int32_t written =
            mPhantom->HeightProfile(Actor(false, false), mAhead, heights, c.mSpacing, c.mCount, 1.27f);
        EXPECT_EQ(written, c.mSamples);
        for (int32_t i = 0; i < 40; ++i) {
            if (i < written) {
                EXPECT_NEAR(heights[i], 0.0f, 1e-3f) << i;
            } else {
                EXPECT_EQ(heights[i], UNTOUCHED) << i;
            }
        }
    }
    // A profile with no height to measure has no samples.
    float heights[6];
    for (float maximum : {0.0f, -1.27f})
        EXPECT_EQ(mPhantom->HeightProfile(Actor(false, false), mAhead, heights, 0.17f, 6, maximum), 0) << maximum;
}

// The debug lines: each ray of a probe and each hit while "draw_edge_detector_lines" is on, one line
// per height of the profile while "show_jump_height" is, and nothing while both are off.
TEST_F(EdgeDetector, TheDebugSwitchesDrawTheRaysAndTheHeightProfile) {
    Add(Step(0.9f, 1.0f));
    ASSERT_NE(CreateDebugRender(), nullptr);
    const tDebugPrimitiveBlock& block = GetDebugRender()->GetBlock(0);
    const tLedgeAgent zombie = Zombie();
    tLedgeResult result;
    float heights[6];
    mPhantom->FindLedge(zombie, mAhead, result);
    mPhantom->HeightProfile(zombie, mAhead, heights, 0.17f, 6, 1.27f);
    EXPECT_EQ(block.mLineCount, 0);
    gConfig.draw_edge_detector_lines = true;
    mPhantom->FindLedge(zombie, mAhead, result);
    gConfig.draw_edge_detector_lines = false;
    EXPECT_EQ(result.mValid, 1);
    // Two fans of nine and the foot probe before each, the top, ceiling and ground rays, six flatness,
    // four room and three side rays: at least a line each.
    EXPECT_GE(block.mLineCount, 2 * 10 + 3 + 6 + 4 + 3);
    const int32_t before = block.mLineCount;
    gConfig.show_jump_height = true;
    EXPECT_EQ(mPhantom->HeightProfile(zombie, mAhead, heights, 0.17f, 6, 1.27f), 6);
    gConfig.show_jump_height = false;
    EXPECT_EQ(block.mLineCount, before + 6);
    DestroyDebugRender();
}

}  // namespace
