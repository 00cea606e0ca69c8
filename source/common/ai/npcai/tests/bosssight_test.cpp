// The bosses' sight and clearance tests on a scripted ray world of boxes, and one clear line through
// the real physics world.
#include "source/common/ai/npcai/util/bosssight.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "library/physicslib/common/physicslib.h"
#include "library/physicslib/common/physicsobject.h"
#include "platform/physics/physics.h"
#include "source/common/ai/npcai/tests/scriptedboxes.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/assets/gameactors/gameactor.h"

namespace {

class cSeeThroughBody : public cPhysicsObject {
public:
    bool IsSeeThrough() const override { return true; }
};

// An axis-aligned box with the body a hit names, its surface kind and whether the hit carries it.
struct tRayBox {
    COORD3 mLow, mHigh;
    cPhysicsObject* mBody = nullptr;
    int32_t mKind = 0;
    bool mFlag = true;
};

std::vector<tRayBox> gBoxes;
std::vector<std::pair<COORD3, COORD3>> gRays;

// The nearest box the segment enters (slab test); a start inside a box hits it at once.
bool BoxRayCast(cPhysicsObject*, const COORD3& from, const COORD3& to, cRayCastHit* hit) {
    gRays.emplace_back(from, to);
    const int32_t nearest = scriptedboxes::NearestBoxEntered(gBoxes, from, to, &hit->mFraction, &hit->mNormal);
    if (nearest < 0) return false;
    const tRayBox& box = gBoxes[nearest];
    hit->mObject = box.mBody;
    hit->mMaterial = box.mKind;
    hit->mHasMaterial = box.mFlag;
    return true;
}

class BossSight : public ::testing::Test {
protected:
    void SetUp() override {
        gBoxes.clear();
        gRays.clear();
        SetBossRayCast(BoxRayCast);
    }
    void TearDown() override {
        SetBossRayCast(nullptr);
        gBoxes.clear();
    }
    // A wall across the z axis between z = 4 and 5, as wide as the half width asks.
    void Wall(float halfWidth, cPhysicsObject* body, int32_t kind, bool flag = true) {
        gBoxes.push_back({COORD3(-halfWidth, -10, 4), COORD3(halfWidth, 10, 5), body, kind, flag});
    }
    cPhysicsObject mBody, mOther;
    cSeeThroughBody mGlass;
};

TEST_F(BossSight, ClearLineOneWayTwoWayAndSeeThrough) {
    const COORD3 from(0, 1, 0), to(0, 1, 10);
    struct tCase {
        const char* mWhat;
        std::vector<tRayBox> mBoxes;
        bool mOneWay, mClear;
        size_t mRays;
    };
    cPhysicsObject* body = &mBody;
    const COORD3 lo(-1, -10, 4), hi(1, 10, 5);
    const tCase cases[] = {
        {"nothing in the way", {}, true, true, 1},
        {"a see-through body", {{lo, hi, &mGlass, 0}}, false, true, 1},
        {"a wall, one way", {{lo, hi, body, 11}}, true, false, 1},
        {"a wall of kind 11 met flagged from both sides", {{lo, hi, body, 11}}, false, true, 2},
        {"kind 6 as well", {{lo, hi, body, 6}}, false, true, 2},
        {"kind 17 as well", {{lo, hi, body, 17}}, false, true, 2},
        {"another kind blocks", {{lo, hi, body, 5}}, false, false, 2},
        {"an unflagged hit blocks", {{lo, hi, body, 11, false}}, false, false, 2},
        {"two bodies block", {{lo, COORD3(1, 10, 4.5f), body, 11}, {COORD3(-1, -10, 4.5f), hi, &mOther, 11}},
         false, false, 2},
    };
    for (const tCase& c : cases) {
        gBoxes = c.mBoxes;
        gRays.clear();
        EXPECT_EQ(IsClearLine(nullptr, from, to, c.mOneWay, nullptr), c.mClear) << c.mWhat;
        EXPECT_EQ(gRays.size(), c.mRays) << c.mWhat;
    }
    // The second ray runs from the far end back.
    gBoxes = {{lo, hi, body, 5}};
    gRays.clear();
    IsClearLine(nullptr, from, to, false, nullptr);
    ASSERT_EQ(gRays.size(), 2u);
    EXPECT_EQ(gRays[1].first, to);
    EXPECT_EQ(gRays[1].second, from);
}

TEST_F(BossSight, CapsuleLinesAndTheirOrder) {
    const COORD3 from(0, 1, 0), to(0, 1, 10);
    EXPECT_TRUE(IsClearCapsule(nullptr, from, to, 0.0f, true));
    ASSERT_EQ(gRays.size(), 3u) << "half width 0 casts the one line three times";
    EXPECT_EQ(gRays[1].first, from);
    EXPECT_EQ(gRays[2].first, from);
    // A narrow post on the centre line blocks at the first line; one off to the side only at the
    // side line it stands on.
    struct tCase {
        const char* mWhat;
        COORD3 mLow, mHigh;
        bool mClear;
        size_t mRays;
    } cases[] = {
        {"a post on the centre line", {-0.05f, -9, 4}, {0.05f, 9, 5}, false, 1},
        {"a post beside the line at -x", {-0.6f, -9, 4}, {-0.4f, 9, 5}, false, 2},
        {"a post beside the line at +x", {0.4f, -9, 4}, {0.6f, 9, 5}, false, 3},
        {"posts outside the half width", {2.0f, -9, 4}, {3.0f, 9, 5}, true, 3},
    };
    for (const tCase& c : cases) {
        gBoxes = {{c.mLow, c.mHigh, &mBody, 0}};
        gRays.clear();
        EXPECT_EQ(IsClearCapsule(nullptr, from, to, 0.5f, true), c.mClear) << c.mWhat;
        EXPECT_EQ(gRays.size(), c.mRays) << c.mWhat;
    }
    // Coinciding ends run along +z: the side offsets lie on x.
    gBoxes.clear();
    gRays.clear();
    IsClearCapsule(nullptr, from, from, 0.5f, true);
    ASSERT_EQ(gRays.size(), 3u);
    EXPECT_NEAR(std::fabs(gRays[1].first.x), 0.5f, 1e-6f);
    EXPECT_NEAR(gRays[1].first.z, 0.0f, 1e-6f);
}

TEST_F(BossSight, CanSeeActorTriesFeetBodyAndHead) {
    cGameActor boss{nullptr}, target{nullptr};
    boss.SetPosition(COORD3(0, 0, 0));
    boss.mCapsuleHeight = 1.8f;
    target.SetPosition(COORD3(0, 0, 10));
    target.mCapsuleHeight = 1.8f;
    target.GetStatusInfo().mPosition = COORD3(0, 0.9f, 10);
    struct tCase {
        const char* mWhat;
        float mOpeningLow, mOpeningHigh;  // the only gap in a wall between the two
        bool mSeen;
    } cases[] = {
        {"a gap at the head", 1.3f, 2.0f, true},
        {"a gap only the line to the feet passes", 1.0f, 1.25f, true},
        {"a gap only the line to the body passes", 1.3f, 1.5f, true},
        {"no gap", 0.0f, 0.0f, false},
    };
    for (const tCase& c : cases) {
        gBoxes.clear();
        // Walls above and below the gap, wide enough for every side line.
        gBoxes.push_back({COORD3(-5, -10, 4), COORD3(5, std::max(c.mOpeningLow, -10.0f), 5), &mBody, 0});
        gBoxes.push_back({COORD3(-5, c.mOpeningHigh, 4), COORD3(5, 20, 5), &mBody, 0});
        EXPECT_EQ(CanSeeActor(&boss, &target, true), c.mSeen) << c.mWhat;
    }
    EXPECT_FALSE(CanSeeActor(nullptr, &target, true));
}

TEST_F(BossSight, SideClearanceTakesTheShortestOfThreeRaysASide) {
    cGameActor actor{nullptr};
    actor.SetPosition(COORD3(0, 0, 0));
    actor.SetHeading(0.0f);
    // Facing +z (no viewer): the d + pi/2 side is +x, and the start points lie at x = -1, 0 and 1.
    // A wall at x = 2: the ray from x = 1 meets it after a quarter of its length.
    gBoxes = {{COORD3(2, -5, -5), COORD3(3, 5, 5), &mBody, 0}};
    float first = -1.0f, second = -1.0f;
    MeasureSideClearance(nullptr, &actor, 4.0f, &first, &second, 1.0f);
    EXPECT_EQ(gRays.size(), 6u);
    EXPECT_FLOAT_EQ(first, 1.0f) << "length x the smallest fraction of the +x rays";
    EXPECT_FLOAT_EQ(second, 4.0f) << "a miss counts 1";
    for (const auto& ray : gRays) EXPECT_NEAR(ray.first.y, 0.3048037f, 1e-6f) << "a foot above the feet";
    // A viewer at +x turns the frame: the sides become -z and +z and the start points lie along z.
    cGameActor viewer{nullptr};
    viewer.SetPosition(COORD3(10, 0, 0));
    gBoxes = {{COORD3(-5, -5, -3), COORD3(5, 5, -2.5f), &mBody, 0}};
    MeasureSideClearance(&viewer, &actor, 4.0f, &first, &second, 1.0f);
    EXPECT_FLOAT_EQ(first, 1.5f) << "the start point spaced towards -z meets the wall at z = -2.5 first";
    EXPECT_FLOAT_EQ(second, 4.0f);
}

// One clear line through the physics world itself: a box between the ends blocks, beside them not.
TEST(BossSightOnThePhysicsWorld, ABoxBetweenTheEndsBlocksTheLine) {
    ASSERT_TRUE(CreateLibPhysics(0x1100000));
    ASSERT_TRUE(gLibPhysics->Setup(false));
    auto* world = new cWorldPhysics();
    physics::cShape* shape = physics::CreateBoxShape({0.5f, 0.5f, 0.5f});
    auto* box = new cPhysicsObject(1, 0x288DB3E, 0);
    gLibPhysics->CreateRigidBody(shape, COORD3(0, 1, 5), QUAT(), MOTION_FIXED, 0.0f, box, true, false);
    SetBossRayCast(nullptr);
    cPhysicsObject everything{8, 0x131F9DB, 0};
    EXPECT_FALSE(IsClearLine(nullptr, COORD3(0, 1, 0), COORD3(0, 1, 10), true, &everything));
    EXPECT_TRUE(IsClearLine(nullptr, COORD3(3, 1, 0), COORD3(3, 1, 10), true, &everything));
    gLibPhysics->ReleaseEntity(box, true);
    delete box;
    physics::DestroyShape(shape);
    delete world;
    DestroyLibPhysics();
    ResetPhysicsObjectIds();
}

// The vehicle probes' sweep through the physics world itself: the ignored body (the vehicle's own) does
// not stop it, the wall beyond does; the ground search finds the top of the floor.
TEST(BossSightOnThePhysicsWorld, TheSphereSweepPassesItsOwnBodyAndFindsTheGround) {
    ASSERT_TRUE(CreateLibPhysics(0x1100000));
    ASSERT_TRUE(gLibPhysics->Setup(false));
    auto* world = new cWorldPhysics();
    physics::cShape* shape = physics::CreateBoxShape({0.5f, 0.5f, 0.5f});
    physics::cShape* slab = physics::CreateBoxShape({20.0f, 0.5f, 20.0f});
    auto* own = new cPhysicsObject(1, 0x288DB3E, 0);
    auto* wall = new cPhysicsObject(1, 0x288DB3E, 0);
    auto* floor = new cPhysicsObject(1, 0x288DB3E, 0);
    gLibPhysics->CreateRigidBody(shape, COORD3(0, 1, 2.5f), QUAT(), MOTION_FIXED, 0.0f, own, true, false);
    gLibPhysics->CreateRigidBody(shape, COORD3(0, 1, 5), QUAT(), MOTION_FIXED, 0.0f, wall, true, false);
    gLibPhysics->CreateRigidBody(slab, COORD3(0, -0.5f, 0), QUAT(), MOTION_FIXED, 0.0f, floor, true, false);
    SetBossSphereSweep(nullptr);
    COORD3 hit;
    ASSERT_TRUE(BossSphereSweep(COORD3(0, 1, 0), COORD3(0, 1, 7), 0.15f, own, &hit));
    EXPECT_NEAR(hit.z, 4.5f, 0.05f);
    ASSERT_TRUE(BossSphereSweep(COORD3(0, 1, 0), COORD3(0, 1, 7), 0.15f, nullptr, &hit));
    EXPECT_NEAR(hit.z, 2.0f, 0.05f) << "unignored, the body stops it";
    EXPECT_NEAR(BossGroundHeight(COORD3(10, 1.2f, 0), 1.1f, nullptr, 160.0f), 0.0f, 0.05f);
    for (cPhysicsObject* body : {own, wall, floor}) {
        gLibPhysics->ReleaseEntity(body, true);
        delete body;
    }
    physics::DestroyShape(shape);
    physics::DestroyShape(slab);
    delete world;
    DestroyLibPhysics();
    ResetPhysicsObjectIds();
}

}  // namespace
