// The physics object factory: dynamic prop objects from collision descriptions, their shape records'
// counts, fixed descriptions and the live list.
#include "source/common/ai/physics/physicsobjectfactory.h"

#include <gtest/gtest.h>

#include "library/physicslib/common/physicslib.h"
#include "platform/physics/physics.h"
#include "source/common/ai/physics/shapefactory.h"

namespace {

class PhysicsObjectFactory : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(CreateLibPhysics(0x1100000));
        ASSERT_TRUE(gLibPhysics->Setup(false));
        mShape.mShape = physics::CreateBoxShape({0.5f, 0.5f, 0.5f});
    }
    void TearDown() override {
        physics::DestroyShape(mShape.mShape);
        DestroyLibPhysics();
        ResetPhysicsObjectIds();
    }
    tCollisionDescription Description(bool fixed) const {
        tCollisionDescription description;
        description.mSource = &mShape;
        description.mPosition = COORD3(0.0f, 5.0f, 0.0f);
        description.mMask = 0x111;
        description.mFixed = fixed;
        return description;
    }
    tCollisionShape mShape;
};

TEST_F(PhysicsObjectFactory, SharedShapeRecordsCountTheirObjectsUntilTheLastGoes) {
    cPhysicsObjectFactory factory;
    cPhysicsObject* a = factory.CreateDynamicObject(11, Description(false), false);
    cPhysicsObject* b = factory.CreateDynamicObject(12, Description(false), false);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(factory.GetLiveCount(), 2);
    EXPECT_EQ(mShape.mRefCount, 2);
    EXPECT_EQ(a->mType, 2u);
    EXPECT_EQ(a->mMask, 0x111u);
    EXPECT_EQ(*a->GetValue(0), 11u);
    EXPECT_EQ(a->mShapeRecord, &mShape);
    EXPECT_TRUE(a->IsInWorld());
    EXPECT_EQ(a->GetMotionType(), MOTION_DYNAMIC);

    factory.ReleaseObject(a, true);
    EXPECT_EQ(mShape.mRefCount, 1);
    EXPECT_FALSE(factory.IsLive(a));
    EXPECT_TRUE(factory.IsLive(b));
    factory.ReleaseObject(b, true);
    EXPECT_EQ(mShape.mRefCount, 0);
    EXPECT_EQ(factory.GetLiveCount(), 0);
}

TEST_F(PhysicsObjectFactory, AFixedDescriptionGivesADynamicPropObjectOnAFixedBody) {
    cPhysicsObjectFactory factory;
    cPhysicsObject* object = factory.CreateDynamicObject(1, Description(true), false);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->mType, 2u);
    EXPECT_EQ(object->mMask, 0x13CDBFBu);
    EXPECT_EQ(object->GetMotionType(), MOTION_FIXED);
    factory.ReleaseObject(object, true);
}

TEST_F(PhysicsObjectFactory, ADescriptionWithoutAShapeGivesAnObjectWithoutABody) {
    cPhysicsObjectFactory factory;
    tCollisionDescription description;
    cPhysicsObject* object = factory.CreateDynamicObject(1, description, false);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->mEntity, nullptr);
    EXPECT_FALSE(object->IsInWorld());
    // The factory takes back whatever it still holds when it goes.
}

}  // namespace
