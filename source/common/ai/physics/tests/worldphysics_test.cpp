/*
 * Runs the world's physics against the real library: the floor, the mass properties of a test box,
 * ray casts, and the frame step with its filter, ignore pairs and collision groups. The library is
 * created and set up first, then the world, and they are taken down in reverse, because the world
 * works through the global library pointer. The fixture adds three fixed boxes stacked along y as
 * targets for the rays. Tests that step the world build their own scene in an inner block, so that
 * the world is gone before the library is destroyed.
 */
#include "source/common/ai/physics/worldphysics.h"

#include <gtest/gtest.h>

#include "library/physicslib/common/collisionfilter.h"
#include "library/physicslib/common/collisiongroupmanager.h"
#include "library/physicslib/common/physicslib.h"
#include "platform/physics/physics.h"
#include "source/common/ai/physics/worldcollisionfilter.h"

namespace {

// Sets up the library, the world and three boxes anew for each test, so no test sees the bodies of
// another.
class WorldPhysics : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(CreateLibPhysics(0x1100000));
        ASSERT_TRUE(gLibPhysics->Setup(false));
        // The world comes after the library, because Init can build the floor only when the
        // library exists.
        mWorld = new cWorldPhysics();
        mWorld->Init();
        mBox = physics::CreateBoxShape({0.5f, 0.5f, 0.5f});
        for (int i = 0; i < 3; ++i) {
            // The centres are at y = 0, 2 and 4 and the half extent is 0.5, so the tops are at
            // 0.5, 2.5 and 4.5 with a gap of 1 between neighbours.
            gLibPhysics->CreateRigidBody(mBox, COORD3(0.0f, 2.0f * i, 0.0f), QUAT(), MOTION_FIXED, 0.0f, &mBoxes[i],
                                         true, false);
        }
    }
    void TearDown() override {
        // The bodies go first, as they use the shared shape. The shape can go after them, then the
        // world, and the library last.
        for (cPhysicsObject& box : mBoxes) gLibPhysics->ReleaseEntity(&box, true);
        physics::DestroyShape(mBox);
        delete mWorld;
        DestroyLibPhysics();
        ResetPhysicsObjectIds();
    }
    cWorldPhysics* mWorld = nullptr;
    physics::cShape* mBox = nullptr;
    // The third box has type 64 and the others type 2, which lets the filter test meet one and
    // pass the others. The objects are members, so their addresses stay valid as long as the
    // bodies do.
    cPhysicsObject mBoxes[3] = {{2, 0x13CDBFB, 0}, {2, 0x13CDBFB, 0}, {64, 0x13CDBFB, 0}};
};

TEST_F(WorldPhysics, TheFloorIsMadeOnceFarBelowTheWorld) {
    ASSERT_TRUE(HasFloor());
    cPhysicsObject* floor = GetFloorObject();
    // SetUp has already called Init, so this is the second call. It must keep the existing floor
    // and not build another.
    mWorld->Init();
    EXPECT_EQ(GetFloorObject(), floor);
    EXPECT_EQ(floor->mType, 1u);
    EXPECT_EQ(floor->mMask, 0x288DB3Eu);
    EXPECT_EQ(floor->GetPosition().y, -101.0f);
    EXPECT_EQ(floor->GetMotionType(), MOTION_FIXED);
    EXPECT_EQ(physics::GetQuality(floor->mEntity), physics::eQuality::FIXED);
    cRayCastHit hit;
    // At x and z of 50 the ray misses the boxes, so the floor is the first thing it can hit.
    ASSERT_TRUE(WorldRayCast(nullptr, COORD3(50.0f, 0.0f, 50.0f), COORD3(50.0f, -200.0f, 50.0f), &hit));
    EXPECT_EQ(hit.mObject, floor);
    // Half of a 200 long ray is y = -100. That is the floor's top face, 1 above its centre at
    // -101.
    EXPECT_NEAR(hit.mFraction, 100.0f / 200.0f, 1e-4f);
    EXPECT_NEAR(hit.mNormal.y, 1.0f, 1e-5f);
}

// The test box is computed once per process, by the first initialisation.
TEST_F(WorldPhysics, TheTestBoxIsComputedOncePerProcess) {
    // The fixture's Init has run by now, so the number is 1 whether or not other tests of this
    // process came before.
    EXPECT_EQ(cWorldPhysics::GetTestBoxComputations(), 1);
    mWorld->Init();
    cWorldPhysics second;
    second.Init();
    EXPECT_EQ(cWorldPhysics::GetTestBoxComputations(), 1);
    const cWorldPhysics::tBoxMassProperties box = cWorldPhysics::GetTestBoxMassProperties();
    // A volume of 0.008 is a cube with half extents of 0.1. Each axis has 10 / 3 * (0.01 + 0.01) =
    // 0.0666667, the mass over three times the squares of the two other half extents.
    EXPECT_NEAR(box.mVolume, 0.008f, 1e-7f);
    EXPECT_FLOAT_EQ(box.mMass, 10.0f);
    EXPECT_NEAR(box.mInertia.x, 0.0666667f, 1e-6f);
    EXPECT_NEAR(box.mInertia.y, 0.0666667f, 1e-6f);
    EXPECT_NEAR(box.mInertia.z, 0.0666667f, 1e-6f);
    // Uneven half extents take each axis's own pair.
    const cWorldPhysics::tBoxMassProperties uneven =
        cWorldPhysics::ComputeBoxMassProperties(COORD3(1.0f, 2.0f, 3.0f), 3.0f);
    // The volume is 8 * 1 * 2 * 3 = 48. With a mass of 3 the factor of a third cancels out: x gets
    // 4 + 9 = 13, y gets 1 + 9 = 10 and z gets 1 + 4 = 5.
    EXPECT_FLOAT_EQ(uneven.mVolume, 48.0f);
    EXPECT_FLOAT_EQ(uneven.mInertia.x, 13.0f);
    EXPECT_FLOAT_EQ(uneven.mInertia.y, 10.0f);
    EXPECT_FLOAT_EQ(uneven.mInertia.z, 5.0f);
}

TEST_F(WorldPhysics, AMissLeavesThePresetRecord) {
    cRayCastHit hit;
    // The record is filled with other values first, to show that a miss overwrites them. A
    // fraction of -1 then marks the miss, and a reused record carries no old hit over.
    hit.mFraction = 0.5f;
    hit.mNormal = COORD3(1.0f, 0.0f, 0.0f);
    EXPECT_FALSE(WorldRayCast(nullptr, COORD3(50.0f, 10.0f, 0.0f), COORD3(50.0f, 5.0f, 0.0f), &hit));
    EXPECT_EQ(hit.mFraction, -1.0f);
    EXPECT_EQ(hit.mNormal.x, 0.0f);
    EXPECT_EQ(hit.mObject, nullptr);
    EXPECT_FALSE(hit.mHasMaterial);
}

TEST_F(WorldPhysics, MultiHitRaysComeNearestFirstWithoutTheIgnoredObject) {
    tRayHit hits[cWorldPhysics::MAX_RAY_HITS];
    // The ray comes down through all three boxes to the floor, which is four bodies. With the
    // middle box ignored three are left.
    const int32_t count = mWorld->CastRayMultiHit(COORD3(0.0f, 10.0f, 0.0f), COORD3(0.0f, -200.0f, 0.0f), hits,
                                                  cWorldPhysics::MAX_RAY_HITS, &mBoxes[1]);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(hits[0].mObject, &mBoxes[2]);
    EXPECT_EQ(hits[1].mObject, &mBoxes[0]);
    EXPECT_EQ(hits[2].mObject, GetFloorObject());
    // The top box is centred at 4 with a half extent of 0.5, so a ray from above meets it at 4.5.
    EXPECT_NEAR(hits[0].mPosition.y, 4.5f, 1e-4f);
    // The ignored object costs no place among the hits asked for.
    EXPECT_EQ(mWorld->CastRayMultiHit(COORD3(0.0f, 10.0f, 0.0f), COORD3(0.0f, -200.0f, 0.0f), hits, 2, &mBoxes[2]), 2);
    // With the top box ignored and room for two, the middle box is first and the lowest second.
    // Had the ignored box used up a place, the lowest would be missing.
    EXPECT_EQ(hits[1].mObject, &mBoxes[0]);
    // A maximum below one asks for no hits and gets none, never a negative count.
    cRayCastHit all[cWorldPhysics::MAX_RAY_HITS];
    for (const int32_t maximum : {0, -1, -100}) {
        EXPECT_EQ(
            mWorld->CastRayMultiHit(COORD3(0.0f, 10.0f, 0.0f), COORD3(0.0f, -200.0f, 0.0f), hits, maximum, nullptr), 0)
            << maximum;
        EXPECT_EQ(WorldRayCastAll(nullptr, COORD3(0.0f, 10.0f, 0.0f), COORD3(0.0f, -200.0f, 0.0f), all, maximum), 0)
            << maximum;
    }
}

// A small filter with the mask rule alone, asked both ways. A missing object is refused here,
// unlike in the world's own filter, which accepts it.
class cTypeFilter : public cCollisionFilterOwner {
public:
    bool IsCollisionEnabled(cPhysicsObject* a, cPhysicsObject* b, int32_t, int32_t) override {
        return a && b && (a->mMask & b->mType) && (b->mMask & a->mType);
    }
};

TEST_F(WorldPhysics, QueriesMeetOnlyWhatTheFilterObjectMayMeet) {
    // Init has put the world's own filter into the library. The test swaps in a local one and must
    // take it out again before returning, or the library would keep a pointer to a dead object.
    EXPECT_EQ(gLibPhysics->mFilterOwner, mWorld->mCollisionFilter);
    cTypeFilter filter;
    gLibPhysics->SetCollisionFilter(&filter);
    cPhysicsObject query(8, 0x41, 0);  // meets only types 1 and 64
    cRayCastHit hits[8];
    // The ray passes three boxes and the floor. The two of type 2 are not in 0x41 and cost
    // nothing. The box of type 64 and the floor of type 1 remain, nearest first.
    ASSERT_EQ(WorldRayCastAll(&query, COORD3(0.0f, 10.0f, 0.0f), COORD3(0.0f, -200.0f, 0.0f), hits, 8), 2);
    EXPECT_EQ(hits[0].mObject, &mBoxes[2]);
    EXPECT_EQ(hits[1].mObject, GetFloorObject());
    // Both sides must accept: a floor whose mask lacks the query's type is passed through.
    GetFloorObject()->mMask &= ~8u;
    ASSERT_EQ(WorldRayCastAll(&query, COORD3(0.0f, 10.0f, 0.0f), COORD3(0.0f, -200.0f, 0.0f), hits, 8), 1);
    EXPECT_EQ(hits[0].mObject, &mBoxes[2]);
    // The bit is put back so that the floor leaves the test with the mask it came with.
    GetFloorObject()->mMask |= 8u;
    gLibPhysics->SetCollisionFilter(nullptr);
}

TEST(WorldPhysicsWithoutLibrary, UpdateAndQueriesDoNothing) {
    // The test means something only when no library is left over from an earlier one, so a
    // leftover stops it here.
    ASSERT_EQ(gLibPhysics, nullptr);
    cWorldPhysics world;
    world.Init();
    world.Update(1.0f / 30.0f);
    EXPECT_FALSE(HasFloor());
    cRayCastHit hit;
    EXPECT_FALSE(WorldRayCast(nullptr, COORD3(0.0f, 1.0f, 0.0f), COORD3(0.0f, -1.0f, 0.0f), &hit));
    tRayHit hits[4];
    EXPECT_EQ(world.CastRayMultiHit(COORD3(0.0f, 1.0f, 0.0f), COORD3(0.0f, -1.0f, 0.0f), hits, 4, nullptr), 0);
}

TEST(WorldPhysicsWithLibrary, UpdateStepsTheWorld) {
    ASSERT_TRUE(CreateLibPhysics(0x1100000));
    ASSERT_TRUE(gLibPhysics->Setup(false));
    {
        // Init is not called, so the step has to work without a floor, and none may exist
        // afterwards. The block ends the world before the library goes.
        cWorldPhysics world;
        world.Update(0.2f);
        EXPECT_FLOAT_EQ(gLibPhysics->mTimeStep, 0.2f);
    }
    EXPECT_FALSE(HasFloor());
    DestroyLibPhysics();
}

TEST(WorldPhysicsWithLibrary, AnIgnorePairLetsABodyFallThroughUntilItEnds) {
    ASSERT_TRUE(CreateLibPhysics(0x1100000));
    ASSERT_TRUE(gLibPhysics->Setup(false));
    {
        cWorldPhysics world;
        // The slab's top is at 0.25 and the boxes have a half extent of 0.25, so a resting box has
        // its centre near 0.5. Both start at 0.6, a gap of 0.1.
        physics::cShape* slab = physics::CreateBoxShape({4.0f, 0.25f, 4.0f});
        physics::cShape* box = physics::CreateBoxShape({0.25f, 0.25f, 0.25f});
        cPhysicsObject ground(8, 0xFFFFFFFF, 0), falling(2, 0xFFFFFFFF, 0), second(2, 0xFFFFFFFF, 0);
        gLibPhysics->CreateRigidBody(slab, COORD3(0.0f, 0.0f, 0.0f), QUAT(), MOTION_FIXED, 0.0f, &ground, true, false);
        gLibPhysics->CreateRigidBody(box, COORD3(0.0f, 0.6f, 0.0f), QUAT(), MOTION_DYNAMIC, 1.0f, &falling, true,
                                     false);
        // At x = 2 this box is still over the slab, which reaches 4, and clear of the falling one.
        // It shows what happens without an ignore pair.
        gLibPhysics->CreateRigidBody(box, COORD3(2.0f, 0.6f, 0.0f), QUAT(), MOTION_DYNAMIC, 1.0f, &second, true, false);
        cCollisionIgnorePairs& pairs = GetCollisionIgnorePairs();
        pairs.Clear();
        ASSERT_TRUE(pairs.Add(&falling, &ground, 0.4f, 0.0f));
        // The falling body was already in the world when the pair was added, so its filtering is
        // brought up to date after the Add.
        falling.UpdateCollisionFilterFull();
        float now = 0.0f;
        for (int32_t i = 0; i < 15; ++i) {
            // The clock moves before the step, so the step sees the pairs as they stand at its own
            // time. Fifteen steps of 1/30 make 0.5 seconds, past the pair's end at 0.4.
            pairs.Advance(now += 1.0f / 30.0f);
            world.Update(1.0f / 30.0f);
        }
        // The kept-apart body sinks into the slab; the other rests on it.
        EXPECT_LT(falling.GetPosition().y, 0.2f);
        EXPECT_GT(second.GetPosition().y, 0.4f);
        EXPECT_EQ(pairs.GetCount(), 0);
        // Once the pair has ended the two meet again.
        EXPECT_TRUE(world.mCollisionFilter->IsCollisionEnabled(&falling, &ground, 0, 0));
        // Bodies are released before the shapes they use, and inside the block, while the objects,
        // the world and the library all still exist.
        gLibPhysics->ReleaseEntity(&second, true);
        gLibPhysics->ReleaseEntity(&falling, true);
        gLibPhysics->ReleaseEntity(&ground, true);
        physics::DestroyShape(box);
        physics::DestroyShape(slab);
        // The table belongs to the whole process and names objects by address, so nothing about
        // these local objects may stay in it.
        pairs.Clear();
    }
    DestroyLibPhysics();
    ResetPhysicsObjectIds();
}

// The world's frame step runs the collision groups' clocks: a timed group lets its members meet again once
// its lifetime is spent, an unending one stays.
TEST(WorldPhysicsWithLibrary, TheFrameStepEndsCollisionGroupsWhoseLifetimeRunsOut) {
    ASSERT_TRUE(CreateLibPhysics(0x1100000));
    ASSERT_TRUE(gLibPhysics->Setup(false));
    ASSERT_NE(gCollisionGroupManager, nullptr);
    {
        cWorldPhysics world;
        // These objects never get a body. The groups work on their group bits alone, which is all
        // this test reads.
        cPhysicsObject timedA(2, 0xFFFFFFFF, 0), timedB(2, 0xFFFFFFFF, 0);
        cPhysicsObject keptA(2, 0xFFFFFFFF, 0), keptB(2, 0xFFFFFFFF, 0);
        gCollisionGroupManager->GetGroupForPair(&timedA, &timedB, 0.3f, nullptr);
        gCollisionGroupManager->GetGroupForPair(&keptA, &keptB, cCollisionGroupManager::NO_EXPIRY, nullptr);
        // The first step leaves 0.1 of the 0.3 lifetime, so the pair still shares a bit, and a
        // shared bit is what keeps two objects apart. The second step uses up the rest and clears
        // the bits on both sides.
        world.Update(0.2f);
        EXPECT_NE(timedA.mGroupBits & timedB.mGroupBits, 0u);
        world.Update(0.2f);
        EXPECT_EQ(timedA.mGroupBits, 0u);
        EXPECT_EQ(timedB.mGroupBits, 0u);
        EXPECT_NE(keptA.mGroupBits & keptB.mGroupBits, 0u);
        EXPECT_EQ(gCollisionGroupManager->mNumGroups, 1);
        // The unending group would outlive its members, so it is released while keptA and keptB
        // still exist.
        gCollisionGroupManager->ReleaseGroupsByMask(0xFFFFFFFFu);
    }
    DestroyLibPhysics();
    ResetPhysicsObjectIds();
}

}  // namespace
