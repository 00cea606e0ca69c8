// The clear-line test's probe kinds on small Bullet worlds (a floor, a step, a wall, a prop) and on a
// written navigation mesh, and the ground height probe.
#include "source/common/ai/pathfinding/clearline.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "library/physicslib/common/physicslib.h"
#include "library/physicslib/common/physicsobject.h"
#include "library/systemlib/testing/testsupport.h"
#include "platform/physics/physics.h"
#include "source/common/ai/pathfinding/navmesh.h"
#include "source/common/ai/physics/worldphysics.h"
#include "tools/navmeshwrite/navmeshwrite.h"

namespace {

constexpr uint32_t STATIC_TYPE = 1, STATIC_MASK = 0x288DB3E;
constexpr uint32_t PROP_TYPE = 2, PROP_MASK = 0x13CDBFB;

class ClearLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(CreateLibPhysics(0x1100000));
        ASSERT_TRUE(gLibPhysics->Setup(false));
        mPhysics = new cWorldPhysics();
        mWorld.mWorldFilter = &mWorldFilter;
        mWorld.mObjectFilter = &mObjectFilter;
        mWorld.mThirdFilter = &mThirdFilter;
    }
    void TearDown() override {
        for (cPhysicsObject* object : mObjects) gLibPhysics->ReleaseEntity(object, true);
        for (cPhysicsObject* object : mObjects) delete object;
        for (physics::cShape* shape : mShapes) physics::DestroyShape(shape);
        delete mPhysics;
        DestroyLibPhysics();
        ResetPhysicsObjectIds();
    }
    // A fixed box from the low corner to the high one.
    cPhysicsObject* Box(const COORD3& low, const COORD3& high, uint32_t type = STATIC_TYPE,
                        uint32_t mask = STATIC_MASK) {
        const COORD3 half = (high - low) * 0.5f;
        physics::cShape* shape = physics::CreateBoxShape({half.x, half.y, half.z});
        mShapes.push_back(shape);
        auto* object = new cPhysicsObject(type, mask, 0);
        gLibPhysics->CreateRigidBody(shape, (low + high) * 0.5f, QUAT(), MOTION_FIXED, 0.0f, object, true, false);
        mObjects.push_back(object);
        return object;
    }
    void Floor(float top = 0.0f) { Box(COORD3(-50, top - 1.0f, -50), COORD3(50, top, 50)); }
    bool Clear(const COORD3& from, const COORD3& to, int32_t probe, const tClearLineOptions& options = {}) {
        return IsClearLineBetween(mWorld, from, to, probe, options);
    }

    cWorldPhysics* mPhysics = nullptr;
    std::vector<cPhysicsObject*> mObjects;
    std::vector<physics::cShape*> mShapes;
    cPhysicsObject mWorldFilter{8, 0x141, 0};
    cPhysicsObject mObjectFilter{0x8000, 0x111B, 0};
    cPhysicsObject mThirdFilter{0x800000, 0x13CDBFB, 0};
    tClearLineWorld mWorld;
};

TEST_F(ClearLineTest, SamePointsAreClearAndFarOnesOrUnknownKindsAreNot) {
    Box(COORD3(-1, -1, -1), COORD3(1, 3, 1));  // the points stand inside this wall
    const COORD3 inside(0.0f, 0.5f, 0.0f);
    for (int32_t probe = 0; probe < NUM_CLEAR_LINE_PROBES; ++probe) {
        EXPECT_TRUE(Clear(inside, inside, probe)) << probe;
        // Eleven apart with a limit of ten: refused before any query, even the short kinds.
        tClearLineOptions limit;
        limit.mMaxDistance = 10.0f;
        EXPECT_FALSE(Clear(COORD3(20, 0, 0), COORD3(31, 0, 0), probe, limit)) << probe;
        EXPECT_TRUE(Clear(COORD3(20, 0, 0), COORD3(20, 0, 0.3f), CLEAR_LINE_GROUND_WALK, limit));
    }
    EXPECT_FALSE(Clear(inside, inside, -1));
    EXPECT_FALSE(Clear(inside, inside, NUM_CLEAR_LINE_PROBES));
}

TEST_F(ClearLineTest, TheSweepsMeetWallsAtTheirHeights) {
    // A thin wall whose face is 0.4 short of x = 10, a thin pole at x = 30 and a bar across the way at
    // half a metre at x = 50.
    Box(COORD3(9.6f, -1, -5), COORD3(9.8f, 3, 5));
    Box(COORD3(29.9f, -1, -0.1f), COORD3(30.1f, 3, 0.1f));
    Box(COORD3(49.9f, 0.45f, -5), COORD3(50.1f, 0.55f, 5));
    struct tCase {
        const char* mName;
        COORD3 mFrom, mTo;
        int32_t mProbe;
        bool mClear;
    };
    const tCase cases[] = {
        // The standing sweep ends three feet short of the to point, so the wall behind it is not met.
        {"standing short of the wall", {0, 0, 0}, {10, 0, 0}, CLEAR_LINE_STANDING, true},
        {"standing through the wall", {0, 0, 0}, {12, 0, 0}, CLEAR_LINE_STANDING, false},
        {"waist to the wall", {0, 0, 0}, {10, 0, 0}, CLEAR_LINE_WAIST, false},
        {"waist in the open", {0, 0, 0}, {8, 0, 0}, CLEAR_LINE_WAIST, true},
        {"third filter through the wall", {0, 0, 0}, {12, 0, 0}, CLEAR_LINE_THIRD_FILTER, false},
        {"third filter in the open", {0, 0, 0}, {8, 0, 0}, CLEAR_LINE_THIRD_FILTER, true},
        // The low passage sweeps 0.35 to either side: a thin pole between them is not met.
        {"standing into the pole", {28, 0, 0}, {33, 0, 0}, CLEAR_LINE_STANDING, false},
        {"low passage beside the pole", {28, 0, 0}, {33, 0, 0}, CLEAR_LINE_LOW_PASSAGE, true},
        {"low passage under the bar", {48, 0, 0}, {53, 0, 0}, CLEAR_LINE_LOW_PASSAGE, false},
        {"low passage in the open", {20, 0, 0}, {25, 0, 0}, CLEAR_LINE_LOW_PASSAGE, true},
    };
    for (const tCase& c : cases) {
        COORD3 stop(-99, -99, -99);
        tClearLineOptions options;
        options.mStopPoint = &stop;
        EXPECT_EQ(Clear(c.mFrom, c.mTo, c.mProbe, options), c.mClear) << c.mName;
        if (!c.mClear) {
            EXPECT_NE(stop.x, -99.0f) << c.mName;
        }
    }
}

TEST_F(ClearLineTest, TheLowPassageRefusesAClimbOfMoreThanHalfAMetre) {
    const COORD3 low(0, 0, 0), high(3, 0.6f, 0);
    EXPECT_FALSE(Clear(low, high, CLEAR_LINE_LOW_PASSAGE));
    EXPECT_FALSE(Clear(high, low, CLEAR_LINE_LOW_PASSAGE));
    // Signed: going down 0.6 is no climb, so it sweeps (and the way is open).
    tClearLineOptions signedClimb;
    signedClimb.mFlag = 1;
    EXPECT_TRUE(Clear(high, low, CLEAR_LINE_LOW_PASSAGE, signedClimb));
    EXPECT_FALSE(Clear(low, high, CLEAR_LINE_LOW_PASSAGE, signedClimb));
}

TEST_F(ClearLineTest, TheGroundWalkFollowsStepsDropsAndWalls) {
    Floor();
    Box(COORD3(2, -1, -1), COORD3(6, 0.3f, 1));       // a step up of 0.3 at x = 2
    Box(COORD3(20, -1, -1), COORD3(22, 0.45f, 1));    // a platform 0.45 high, dropping at x = 22
    Box(COORD3(41.9f, -1, -1), COORD3(42.1f, 3, 1));  // a wall at x = 42
    struct tCase {
        const char* mName;
        COORD3 mFrom, mTo;
        bool mClear;
    };
    const tCase cases[] = {
        {"open floor", {10, 0, 0}, {14, 0, 0}, true},
        {"step up of 0.3 within a step", {0, 0, 0}, {4, 0, 0}, false},
        {"drop of 0.45 within a step", {21, 0.45f, 0}, {25, 0, 0}, true},
        {"through the wall", {40, 0, 0}, {44, 0, 0}, false},
        {"under 1.5 feet apart, through the wall", {41.8f, 0, 0}, {42.2f, 0, 0}, true},
        {"from too high above the ground", {10, 1.0f, 0}, {14, 0, 0}, false},
    };
    for (const tCase& c : cases) EXPECT_EQ(Clear(c.mFrom, c.mTo, CLEAR_LINE_GROUND_WALK), c.mClear) << c.mName;
    COORD3 stop;
    tClearLineOptions options;
    options.mStopPoint = &stop;
    ASSERT_FALSE(Clear(COORD3(10, 1.0f, 0), COORD3(14, 0, 0), CLEAR_LINE_GROUND_WALK, options));
    EXPECT_EQ(stop, COORD3(10, 1.0f, 0));
    // Arrival wanted: the walk's last point is 1.5 feet above the ground, too far from a to point on it.
    tClearLineOptions arrive;
    arrive.mFlag = 1;
    EXPECT_FALSE(Clear(COORD3(10, 0, 0), COORD3(14, 0, 0), CLEAR_LINE_GROUND_WALK, arrive));
    EXPECT_TRUE(Clear(COORD3(10, 0, 0), COORD3(13.95f, 0.457206f, 0), CLEAR_LINE_GROUND_WALK, arrive));
}

// The walk at the automated player's radius: the sphere reaches below the walk's height into the ground
// it stands on, which must not block; what rises above that height still does.
TEST_F(ClearLineTest, TheGroundWalkAtAWideRadiusIsBlockedOnlyAboveTheWalksHeight) {
    Floor();
    Box(COORD3(2, -1, -1), COORD3(6, 0.2f, 1));          // a step up of 0.2 at x = 2
    Box(COORD3(11.9f, -1, -1), COORD3(12.1f, 3, 1));     // a wall at x = 12
    Box(COORD3(21.9f, -1, -1), COORD3(22.1f, 0.7f, 1));  // a low wall 0.7 high at x = 22
    Box(COORD3(30, -1, -1), COORD3(34, 0.3f, 1));        // a step up of 0.3 at x = 30
    Box(COORD3(41, 1.0f, -1), COORD3(43, 1.5f, 1));      // a beam the sphere's top reaches, at x = 41
    struct tCase {
        const char* mName;
        COORD3 mFrom, mTo;
        bool mClear;
    };
    const tCase cases[] = {
        {"open floor", {-10, 0, 0}, {-5, 0, 0}, true},
        {"open floor, the to point raised", {-10, 0, 0}, {-5, 0.5f, 0}, true},
        {"step up of 0.2", {0, 0, 0}, {4, 0.2f, 0}, true},
        {"step down of 0.2", {4, 0.2f, 0}, {8, 0, 0}, true},
        {"through the wall", {10, 0, 0}, {14, 0, 0}, false},
        {"starting against the wall", {11.5f, 0, 0}, {14, 0, 0}, false},
        {"over a low wall above the walk's height", {20, 0, 0}, {24, 0, 0}, false},
        {"step up of 0.3, too steep for one step", {28, 0, 0}, {32, 0.3f, 0}, false},
        {"under a beam the sphere's top reaches", {38, 0, 0}, {46, 0, 0}, false},
    };
    tClearLineOptions options;
    options.mRadius = 0.65f;
    for (const tCase& c : cases) EXPECT_EQ(Clear(c.mFrom, c.mTo, CLEAR_LINE_GROUND_WALK, options), c.mClear) << c.mName;
}

TEST_F(ClearLineTest, TheMeshWalkNeedsAFromPolyhedron) {
    navmeshwrite::tMesh written;
    navmeshwrite::AddGrid(written, 0.0f, 0.0f, 0.0f, 2.0f, 3, 3);
    auto mesh = std::make_unique<cNavMesh>();
    const std::string text = navmeshwrite::MeshText(written);
    {
        testsupport::cFinalSwitch quiet(1);
        mesh->LoadFromText("nm_test.txt", text.c_str());
    }
    mWorld.mNavMesh = mesh.get();
    int32_t last = -1;
    bool blocked = true;
    tClearLineOptions options;
    options.mLastPolyhedron = &last;
    options.mCrossedBlocked = &blocked;
    EXPECT_TRUE(Clear(COORD3(1, 0, 0.5f), COORD3(5, 0, 5.5f), CLEAR_LINE_NAV_MESH, options));
    EXPECT_EQ(last, 8);
    EXPECT_FALSE(blocked);
    EXPECT_FALSE(Clear(COORD3(-3, 0, 1), COORD3(5, 0, 5), CLEAR_LINE_NAV_MESH));  // from off the mesh
    EXPECT_FALSE(Clear(COORD3(1, 0, 1), COORD3(9, 0, 1), CLEAR_LINE_NAV_MESH));   // to off the mesh
    // The radius is the margin at the portals.
    options.mRadius = 1.1f;
    EXPECT_FALSE(Clear(COORD3(1, 0, 1), COORD3(3, 0, 1), CLEAR_LINE_NAV_MESH, options));
    mWorld.mNavMesh = nullptr;
    EXPECT_FALSE(Clear(COORD3(1, 0, 1), COORD3(3, 0, 1), CLEAR_LINE_NAV_MESH));
}

TEST_F(ClearLineTest, TheObjectSweepReportsWhatItMeetsUnlessIgnored) {
    cPhysicsObject* crate = Box(COORD3(4, 0, -0.5f), COORD3(5, 1, 0.5f), PROP_TYPE, PROP_MASK);
    cPhysicsObject* hit = reinterpret_cast<cPhysicsObject*>(&mWorld);
    tClearLineOptions options;
    options.mRadius = 0.2f;
    options.mHitObject = &hit;
    EXPECT_FALSE(Clear(COORD3(0, 0.5f, 0), COORD3(8, 0.5f, 0), CLEAR_LINE_OBJECT, options));
    EXPECT_EQ(hit, crate);
    cPhysicsObject* const ignored[] = {crate};
    options.mIgnore = {ignored, 1};
    EXPECT_TRUE(Clear(COORD3(0, 0.5f, 0), COORD3(8, 0.5f, 0), CLEAR_LINE_OBJECT, options));
    EXPECT_EQ(hit, nullptr);
    // The standing sweep names the object in its way through the object filter.
    tClearLineOptions standing;
    standing.mHitObject = &hit;
    Clear(COORD3(0, 0, 0), COORD3(8, 0, 0), CLEAR_LINE_STANDING, standing);
    EXPECT_EQ(hit, crate);
}

TEST_F(ClearLineTest, GroundHeightIsTheFirstSurfaceBelow) {
    Floor(1.0f);
    EXPECT_NEAR(FindGroundHeight(COORD3(0, 5, 0), 0.0f, &mWorldFilter, nullptr, nullptr, 106.0f), 1.0f, 1e-3f);
    EXPECT_NEAR(FindGroundHeight(COORD3(0, 5, 0), 0.2f, &mWorldFilter, nullptr, nullptr, 106.0f), 1.0f, 0.05f);
    EXPECT_FLOAT_EQ(FindGroundHeight(COORD3(0, 5, 0), 0.0f, &mWorldFilter, nullptr, nullptr, 2.0f), 3.0f);
    // The ignored object is passed through.
    cPhysicsObject* shelf = Box(COORD3(-1, 2, -1), COORD3(1, 2.5f, 1));
    EXPECT_NEAR(FindGroundHeight(COORD3(0, 5, 0), 0.0f, &mWorldFilter, nullptr, nullptr, 106.0f), 2.5f, 1e-3f);
    EXPECT_NEAR(FindGroundHeight(COORD3(0, 5, 0), 0.0f, &mWorldFilter, nullptr, shelf, 106.0f), 1.0f, 1e-3f);
}

}  // namespace
