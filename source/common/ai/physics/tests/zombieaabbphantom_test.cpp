#include "source/common/ai/physics/zombieaabbphantom.h"

#include <gtest/gtest.h>

#include <memory>

#include "library/physicslib/common/physicslib.h"
#include "platform/physics/physics.h"
#include "source/common/ai/physics/physicsobjectfactory.h"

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

}  // namespace
