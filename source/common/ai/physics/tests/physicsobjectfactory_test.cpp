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

TEST_F(PhysicsObjectFactory, StaticObjectsStandOnCachedShapesWithTheMaskOfTheirMeshFlags) {
    cShapeFactory shapes;
    cPhysicsObjectFactory factory;
    factory.SetShapeFactory(&shapes);
    const float vertices[] = {0, 0, 0, 4, 0, 0, 0, 0, 4};
    const int32_t indices[] = {0, 1, 2};
    tCollisionMeshDesc mesh;
    mesh.mVertexCount = 3;
    mesh.mTriangleCount = 1;
    mesh.mVertices = vertices;
    mesh.mIndices = indices;
    mesh.mFlags = 1 | 2;
    tCollisionShapeDesc description;
    description.mKind = SHAPE_DESC_MESH;
    description.mMesh = &mesh;
    cPhysicsObject* a = factory.CreateStaticObject(77, description);
    cPhysicsObject* b = factory.CreateStaticObject(77, description);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->mType, 1u);
    EXPECT_EQ(a->mMask, 0x288DF3Cu);
    EXPECT_EQ(a->GetMotionType(), MOTION_FIXED);
    EXPECT_TRUE(a->IsInWorld());
    EXPECT_EQ(a->mShapeRecord, b->mShapeRecord);
    // A shared shape loses one user with each object and goes with the last.
    factory.ReleaseObject(a, true);
    ASSERT_NE(shapes.Find(77), nullptr);
    EXPECT_EQ(shapes.Find(77)->mRefCount, 1);
    factory.ReleaseObject(b, true);
    EXPECT_EQ(shapes.Find(77), nullptr);
    // A shape that cannot be built gives no object.
    mesh.mTriangleCount = 0;
    EXPECT_EQ(factory.CreateStaticObject(78, description), nullptr);
    EXPECT_EQ(factory.GetLiveCount(), 0);
}

TEST(PhysicsObjectFactoryTables, MasksQualitiesAndQueryFilters) {
    struct tMaskCase {
        uint32_t flags;
        uint32_t mask;
    };
    for (const tMaskCase& c : {tMaskCase{0, 0}, tMaskCase{1, 0x288DB3C}, tMaskCase{1 | 0x20, 0x288DB3E},
                               tMaskCase{1 | 2, 0x288DF3C}, tMaskCase{1 | 4, 0x289DB3C}, tMaskCase{1 | 8, 0x3A8DBBC},
                               tMaskCase{2, 0x400}})
        EXPECT_EQ(cPhysicsObjectFactory::StaticMask(c.flags), c.mask) << c.flags;
    const int32_t qualities[][2] = {{0, 4}, {1, 3}, {2, 9}, {3, 6}, {4, 4}, {-1, 4}};
    for (const auto& q : qualities) EXPECT_EQ(cPhysicsObjectFactory::CollisionQuality(q[0]), q[1]) << q[0];
    cPhysicsObjectFactory factory;
    EXPECT_EQ(factory.GetQueryFilter(QUERY_CAMERA)->mMask, 0x503u);
    EXPECT_EQ(factory.GetQueryFilter(QUERY_ACTOR_CHECK_SUPPORT)->mType, 8u);
    EXPECT_EQ(factory.GetQueryFilter(QUERY_ACTOR_CHECK_SUPPORT)->mMask, 0xB00345u);
    EXPECT_EQ(factory.GetQueryFilter(QUERY_ACTOR_SIMPLE)->mMask, 0x41u);
    EXPECT_EQ(factory.GetQueryFilter(QUERY_BOSS_LOCOMOTION)->mType, 0x800000u);
    EXPECT_EQ(factory.GetLiveCount(), 0);
}

}  // namespace
