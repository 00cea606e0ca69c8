// The physics object factory: dynamic prop objects from collision descriptions, their shape records'
// counts, fixed descriptions and the live list.
#include "source/common/ai/physics/physicsobjectfactory.h"

#include <gtest/gtest.h>

#include "library/physicslib/common/physicslib.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/testing/testsupport.h"
#include "platform/physics/physics.h"
#include "source/common/ai/physics/actorproxies.h"
#include "source/common/ai/physics/shapefactory.h"
#include "source/common/ai/physics/worldcollisionfilter.h"

namespace {

// Brings up the physics library and one box shape for the tests. Their factories are locals of the
// test bodies, so they and the objects they still hold are gone before TearDown destroys the shape
// and then the library.
class PhysicsObjectFactory : public ::testing::Test {
protected:
    void SetUp() override {
        // The library is created and set up before the box is made, and TearDown destroys the box
        // while the library still stands. The ASSERTs leave SetUp at once on failure, so
        // gLibPhysics is not used if its creation failed.
        ASSERT_TRUE(CreateLibPhysics(0x1100000));
        ASSERT_TRUE(gLibPhysics->Setup(false));
        mShape.mShape = physics::CreateBoxShape({0.5f, 0.5f, 0.5f});
    }
    void TearDown() override {
        physics::DestroyShape(mShape.mShape);
        DestroyLibPhysics();
        ResetPhysicsObjectIds();
    }
    // The description only points at the fixture's record, so objects made from separate calls
    // share mShape and its user count. The mask 0x111 is a recognisable value to look for on the
    // created object.
    tCollisionDescription Description(bool fixed) const {
        tCollisionDescription description;
        description.mSource = &mShape;
        description.mPosition = COORD3(0.0f, 5.0f, 0.0f);
        description.mMask = 0x111;
        description.mFixed = fixed;
        return description;
    }
    // Lives in the fixture so that it outlasts the objects built on it; the tests read its
    // mRefCount directly to follow the users coming and going.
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
    // The number given at creation is stored as the object's first value, and GetValue returns a
    // pointer to it.
    EXPECT_EQ(*a->GetValue(0), 11u);
    EXPECT_EQ(a->mShapeRecord, &mShape);
    EXPECT_TRUE(a->IsInWorld());
    EXPECT_EQ(a->GetMotionType(), MOTION_DYNAMIC);

    // The count goes 2, 1, 0 with the two releases. After the first, b must still be live and hold
    // the record; a's address is only compared from here on, not read through.
    factory.ReleaseObject(a, true);
    EXPECT_EQ(mShape.mRefCount, 1);
    EXPECT_FALSE(factory.IsLive(a));
    EXPECT_TRUE(factory.IsLive(b));
    factory.ReleaseObject(b, true);
    EXPECT_EQ(mShape.mRefCount, 0);
    EXPECT_EQ(factory.GetLiveCount(), 0);
}

// The eject body: a rigid object of its own type and mask on the cached "EJECT_PROXY" shape, its body
// out of the world until the actor is thrown, and the shape's user given back when it goes.
TEST_F(PhysicsObjectFactory, TheEjectBodyStandsOnItsCachedShapeOutOfTheWorld) {
    // Declared before the factory and so destroyed after it, which lets the factory's remaining
    // objects still hand their shapes back.
    cShapeFactory shapes;
    ASSERT_TRUE(shapes.Init());
    cPhysicsObjectFactory factory;
    factory.SetShapeFactory(&shapes);
    const tRigidBodyDescription description = EjectBodyDescription();
    // The description finds its shape in the cache by name. Until a shape is stored under the hash
    // of "EJECT_PROXY" the creation gives null, and the live count is not raised by the attempt.
    EXPECT_EQ(factory.CreateRigidObject(description), nullptr);  // no such shape yet
    tCollisionShapeDesc shape;
    shape.mKind = SHAPE_DESC_TWELVE_POINT;
    shape.mUserValue = 2;
    shape.mSize[0] = 0.5f;
    ASSERT_NE(shapes.CreateShape(HashName("EJECT_PROXY"), shape), nullptr);
    // Taken after the shape was added, so the final cached - 1 means that just this shape has
    // left. A relative count holds whatever else the shape factory contains after Init.
    const int32_t cached = shapes.GetCount();
    cPhysicsObject* body = factory.CreateRigidObject(description);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->mType, 0x80000u);
    EXPECT_EQ(body->mMask, 0x131E9D3u);
    EXPECT_EQ(body->GetMotionType(), MOTION_DYNAMIC);
    // Unlike an object from CreateDynamicObject, which is in the world on return, this one has its
    // body but must be added by a later step.
    EXPECT_FALSE(body->IsInWorld());
    physics::cBody* kit = body->GetRigidBody();
    // An ASSERT, because the getters below are handed this pointer.
    ASSERT_NE(kit, nullptr);
    EXPECT_FLOAT_EQ(physics::GetFriction(kit), 0.95f);
    EXPECT_FLOAT_EQ(physics::GetLinearDamping(kit), 0.01f);
    EXPECT_FLOAT_EQ(physics::GetAngularDamping(kit), 0.01f);
    EXPECT_EQ(physics::GetQuality(kit), physics::eQuality::MOVING);
    EXPECT_FLOAT_EQ(physics::GetMass(kit), 90.0f);
    EXPECT_STREQ(description.mName, "GameActor");
    factory.ReleaseObject(body, 1);
    EXPECT_EQ(factory.GetLiveCount(), 0);
    // CreateShape itself keeps no user on the shape: the body's release alone is enough to drop it
    // from the cache.
    EXPECT_EQ(shapes.GetCount(), cached - 1);  // the actor's one user was the last
}

TEST_F(PhysicsObjectFactory, TheBodyTakesTheDescriptionsFrictionAndRestitution) {
    // An item's surface values reach its body: how its prop slides and bounces.
    struct tCase {
        float mFriction, mRestitution;
        float mBodyFriction, mBodyRestitution;
    };
    // The values pass through unchanged. A friction of 1.5 is not cut to 1, and a restitution of 0
    // is taken as a real value, not as a request for a default.
    const tCase cases[] = {{0.2f, 0.7f, 0.2f, 0.7f}, {1.5f, 0.0f, 1.5f, 0.0f}, {0.5f, 0.4f, 0.5f, 0.4f}};
    cPhysicsObjectFactory factory;
    for (const tCase& c : cases) {
        tCollisionDescription description = Description(false);
        description.mFriction = c.mFriction;
        description.mRestitution = c.mRestitution;
        cPhysicsObject* object = factory.CreateDynamicObject(1, description, false);
        ASSERT_NE(object, nullptr);
        physics::cBody* kit = object->GetRigidBody();
        ASSERT_NE(kit, nullptr);
        EXPECT_FLOAT_EQ(physics::GetFriction(kit), c.mBodyFriction) << c.mFriction;
        EXPECT_FLOAT_EQ(physics::GetRestitution(kit), c.mBodyRestitution) << c.mFriction;
        factory.ReleaseObject(object, true);
    }
}

TEST_F(PhysicsObjectFactory, AFixedDescriptionGivesADynamicPropObjectOnAFixedBody) {
    cPhysicsObjectFactory factory;
    cPhysicsObject* object = factory.CreateDynamicObject(1, Description(true), false);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->mType, 2u);
    // A fixed description does not keep its own mask: 0x111 goes in and 0x13CDBFB comes out. The
    // type stays 2, so code that tells objects apart by type sees a fixed prop as a dynamic one
    // and must ask the motion type.
    EXPECT_EQ(object->mMask, 0x13CDBFBu);
    EXPECT_EQ(object->GetMotionType(), MOTION_FIXED);
    factory.ReleaseObject(object, true);
}

TEST_F(PhysicsObjectFactory, ADescriptionWithoutAShapeGivesAnObjectWithoutABody) {
    cPhysicsObjectFactory factory;
    tCollisionDescription description;
    cPhysicsObject* object = factory.CreateDynamicObject(1, description, false);
    ASSERT_NE(object, nullptr);
    // The object is valid and live, yet has no entity. Code that takes an object from this factory
    // must check mEntity before using it, while IsInWorld can be asked without a body.
    EXPECT_EQ(object->mEntity, nullptr);
    EXPECT_FALSE(object->IsInWorld());
    // The factory takes back whatever it still holds when it goes.
}

TEST_F(PhysicsObjectFactory, AReleasedObjectLeavesNoIgnorePairBehind) {
    cPhysicsObjectFactory factory;
    // The pair list is shared beyond this test, so it is cleared at the start and at the end to
    // keep pairs from leaking between tests.
    cCollisionIgnorePairs& pairs = GetCollisionIgnorePairs();
    pairs.Clear();
    cPhysicsObject* thrown = factory.CreateDynamicObject(1, Description(false), false);
    cPhysicsObject* thrower = factory.CreateDynamicObject(2, Description(false), false);
    ASSERT_TRUE(pairs.Add(thrown, thrower, 10.0f, 0.0f));
    // Pairs are found by object address, so the release has to drop those that name the object.
    // Both the lookup and the count are checked, since an entry left in the list would still take
    // up room.
    factory.ReleaseObject(thrown, true);
    // A later object at the same address must not be kept apart from the thrower.
    EXPECT_FALSE(pairs.IsIgnored(thrown, thrower));
    EXPECT_EQ(pairs.GetCount(), 0);
    factory.ReleaseObject(thrower, true);
    pairs.Clear();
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
    // The flags add up to 3, which StaticMask turns into the 0x288DF3C expected below.
    mesh.mFlags = 1 | 2;
    tCollisionShapeDesc description;
    description.mKind = SHAPE_DESC_MESH;
    description.mMesh = &mesh;
    cPhysicsObject* a = factory.CreateStaticObject(77, description);
    // The same key, 77, finds the shape the first call built, so both objects point at one record
    // with two users.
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
    // The description points at mesh, so the zero triangle count set above reaches it. The key is
    // a new one, 78, because 77 could have been answered from a cached shape without building
    // anything.
    EXPECT_EQ(factory.CreateStaticObject(78, description), nullptr);
    EXPECT_EQ(factory.GetLiveCount(), 0);
}

// A plain TEST under a suite name of its own, as GoogleTest does not let TEST and TEST_F share
// one. No physics library is set up here: the mask and quality tables are static, and the filters
// can be read from a factory built without it.
TEST(PhysicsObjectFactoryTables, MasksQualitiesAndQueryFilters) {
    struct tMaskCase {
        uint32_t flags;
        uint32_t mask;
    };
    // Flag 1 brings the base mask 0x288DB3C, and the others add bits to it: 0x20 adds 0x2, 2 adds
    // 0x400, 4 adds 0x10000 and 8 adds 0x1200080. So 1 | 2 gives 0x288DB3C | 0x400 = 0x288DF3C,
    // while 2 alone gives just 0x400, without the base.
    for (const tMaskCase& c :
         {tMaskCase{0, 0}, tMaskCase{1, 0x288DB3C}, tMaskCase{1 | 0x20, 0x288DB3E}, tMaskCase{1 | 2, 0x288DF3C},
          tMaskCase{1 | 4, 0x289DB3C}, tMaskCase{1 | 8, 0x3A8DBBC}, tMaskCase{2, 0x400}})
        EXPECT_EQ(cPhysicsObjectFactory::StaticMask(c.flags), c.mask) << c.flags;
    // Kinds 0 to 3 have an entry of their own. A kind outside that range, here 4 and -1, falls
    // back to 4, the same quality as kind 0.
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

namespace {

// Adds nothing to the fixture; it only gives the tests below their own suite name with the same
// setup.
class PhysicsObjectFactoryKinds : public PhysicsObjectFactory {};

TEST_F(PhysicsObjectFactoryKinds, SevenQueryPhantomsWaitInTheWorldWithTheirTypesAndMasks) {
    const int32_t before = physics::cWorld::Get()->GetNumPhantoms();
    {
        // The inner scope ends the factory's life before the last count, which must be back at the
        // starting number. Its constructor puts the phantoms in the world, so a second factory
        // alive at the same time would add its own.
        cPhysicsObjectFactory factory;
        EXPECT_EQ(physics::cWorld::Get()->GetNumPhantoms(), before + 7);
        // Rows are {type, mask} in the order of eQueryPhantom, as the loop casts the row number to
        // it. Reordering the enum means reordering the rows, and a new entry without a row would
        // be compared with {0, 0}.
        const uint32_t expected[QUERY_PHANTOM_COUNT][2] = {{8, 0x143},   {0x80, 0x10114B}, {2, 0x13}, {0x800, 0x135B},
                                                           {16, 0x115B}, {16, 0x229B9FB},  {2, 0x141}};
        for (int32_t i = 0; i < QUERY_PHANTOM_COUNT; ++i) {
            cPhysicsPhantomObject* phantom = factory.GetQueryPhantom(static_cast<eQueryPhantom>(i));
            ASSERT_NE(phantom, nullptr);
            EXPECT_EQ(phantom->mType, expected[i][0]) << i;
            EXPECT_EQ(phantom->mMask, expected[i][1]) << i;
            EXPECT_TRUE(physics::IsInWorld(phantom->mPhantom));
        }
    }
    // Out of the world and freed with the factory.
    EXPECT_EQ(physics::cWorld::Get()->GetNumPhantoms(), before);
}

TEST_F(PhysicsObjectFactoryKinds, JointsComeFromAPoolOfThirtyTwo) {
    cPhysicsObjectFactory factory;
    cPhysicsObject* a = factory.CreateDynamicObject(1, Description(false), false);
    tJointCinfo info;
    info.mObjectA = a;
    tJointObject* first = factory.CreateJoint(info);
    ASSERT_NE(first, nullptr);
    EXPECT_GE(first->mInstance, 0);
    EXPECT_TRUE(physics::cWorld::Get()->IsJointInWorld(first->mInstance));
    // Starts at 1 because the first joint already exists: 31 more fill the pool of 32.
    for (int32_t i = 1; i < cPhysicsObjectFactory::MAX_JOINTS; ++i) EXPECT_NE(factory.CreateJoint(info), nullptr);
    // Emptied before the 33rd request and again after the checks, so that what that request
    // records does not carry over into later tests. The request gives null and the count stays at
    // 32.
    testsupport::cAssertRecorder::Clear();
    EXPECT_EQ(factory.CreateJoint(info), nullptr);
    EXPECT_EQ(factory.GetJointCount(), 32);
    testsupport::cAssertRecorder::Clear();
}

TEST_F(PhysicsObjectFactoryKinds, EveryKindLeavesTheLiveListButAZombieProxyStays) {
    cPhysicsObjectFactory factory;
    // A ragdoll's object joins the list as a ragdoll bone and leaves it when released.
    auto* ragdoll = new cPhysicsObject();
    // From here the factory owns the object: adding it sets type and mask, and ReleaseObject ends
    // its life, so the test has no delete for it.
    ASSERT_EQ(factory.AddRagdollObject(ragdoll), ragdoll);
    EXPECT_EQ(ragdoll->mType, 32u);
    EXPECT_EQ(ragdoll->mMask, 0x3801B3u);
    EXPECT_TRUE(factory.IsLive(ragdoll));
    factory.ReleaseObject(ragdoll, 1);
    EXPECT_EQ(factory.GetLiveCount(), 0);

    // A zombie proxy is its zombie's: alive, in the world, its shapes untouched.
    cZombieProxyObject zombie;
    zombie.SetShape(0, mShape.mShape, 0.0f);
    tProxyDescription backing;
    backing.mKind = 2;
    zombie.CreateBacking(backing);
    zombie.AddToWorld();
    zombie.AddValue(11);
    // The proxy is a local that never joined this factory's list, so the release must neither
    // delete it nor touch its body. It is still in the world afterwards, and its owner takes it
    // out before it goes out of scope.
    factory.ReleaseObject(&zombie, 1);
    EXPECT_TRUE(physics::IsInWorld(zombie.GetRigidBody()));
    zombie.RemoveFromWorld();
}

TEST_F(PhysicsObjectFactoryKinds, QualityReachesTheKitBodyAndConveyorsCarry) {
    cShapeFactory shapes;  // outlives the objects on its shapes
    cPhysicsObjectFactory factory;
    tCollisionDescription bullet = Description(false);
    // CollisionQuality turns kind 3 into 6, which arrives at the body as BULLET; a description
    // left at its default gives MOVING.
    bullet.mQualityKind = 3;  // the game's quality 6
    cPhysicsObject* fast = factory.CreateDynamicObject(1, bullet, false);
    EXPECT_EQ(physics::GetQuality(fast->mEntity), physics::eQuality::BULLET);
    cPhysicsObject* plain = factory.CreateDynamicObject(2, Description(false), false);
    EXPECT_EQ(physics::GetQuality(plain->mEntity), physics::eQuality::MOVING);

    factory.SetShapeFactory(&shapes);
    const COORD3 belt(1.5f, 0.0f, 0.0f);
    const float vertices[] = {-5, 0, -5, 5, 0, -5, 5, 0, 5, -5, 0, 5};
    // The two triangles make a 10 by 10 square at height 0. Both are wound so that their normals
    // point up: for 0, 2, 1 the edges (10, 0, 10) and (10, 0, 0) have the cross product (0, 100,
    // 0).
    const int32_t indices[] = {0, 2, 1, 0, 3, 2};
    tCollisionMeshDesc mesh;
    mesh.mVertexCount = 4;
    mesh.mTriangleCount = 2;
    mesh.mVertices = vertices;
    mesh.mIndices = indices;
    mesh.mFlags = 1;
    // Only the address goes into the description, so belt must live until the object has been
    // created.
    mesh.mSurfaceVelocity = &belt;
    tCollisionShapeDesc description;
    description.mKind = SHAPE_DESC_MESH;
    description.mMesh = &mesh;
    cPhysicsObject* conveyor = factory.CreateStaticObject(90, description);
    ASSERT_NE(conveyor, nullptr);
    EXPECT_EQ(physics::GetSurfaceVelocity(conveyor->mEntity).x, 1.5f);
}

}  // namespace
