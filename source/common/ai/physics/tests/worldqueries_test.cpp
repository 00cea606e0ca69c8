/*
 * Checks the physics world's ray, sweep, overlap and phantom queries against small scenes whose
 * answers can be worked out by hand. The fixture brings up the physics library and a world,
 * registers a fake in place of the game's prop and actor services, and keeps one box shape, one
 * quad mesh and its material table for the bodies to share. A test places fixed bodies, sets the
 * fake's answers where props or actors matter, runs a query and compares the object, material,
 * position or count it reports. Bodies have to be released before the shapes and objects behind
 * them go, so the fixture tears down in that order.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

#include "library/physicslib/common/physicslib.h"
#include "library/physicslib/common/physicsobject.h"
#include "library/systemlib/testing/testsupport.h"
#include "platform/physics/physics.h"
#include "source/common/ai/physics/shapefactory.h"
#include "source/common/ai/physics/worldphysics.h"

namespace {

using testsupport::cAssertRecorder;

// Props and actors as the queries see them: names, door states and the actor's answers, by object.
class cFakeServices : public cWorldPhysicsServices {
public:
    // Being a key of the map is what makes an object a prop. The other lookups test count first
    // because operator[] on a missing key would insert a default entry and turn a plain body into
    // a prop.
    bool HasProp(cPhysicsObject* object) override { return mProps.count(object) != 0; }
    const char* GetPropName(cPhysicsObject* object) override {
        return mProps.count(object) ? mProps[object].name : nullptr;
    }
    bool IsPickupCandidate(cPhysicsObject* object) override { return mProps.count(object) && mProps[object].pickup; }
    int32_t CountAttachedProps(cPhysicsObject* object) override {
        return mProps.count(object) ? mProps[object].attached : 0;
    }
    // A door is a listed object whose state is not -1. Unlisted objects answer -1 too, so they are
    // no doors.
    bool IsDoorItem(cPhysicsObject* object) override { return GetDoorState(object) != -1; }
    int32_t GetDoorState(cPhysicsObject* object) override { return mProps.count(object) ? mProps[object].door : -1; }
    float GetUpAxisHeight(cPhysicsObject* object) override { return mProps.count(object) ? mProps[object].up : 1.0f; }
    cPhysicsObject* GetVehicleObject(cPhysicsObject* object) override {
        return mProps.count(object) ? mProps[object].vehicle : nullptr;
    }
    // This answer and the next two ignore the actor passed in, which lets tests hand over a
    // pointer that is only a tag.
    bool IsPlayerControlState0(cGameActor*) override { return mPlayerControl; }
    bool CanStepThroughProp(cGameActor*, cPhysicsObject*) override { return mStepThrough; }
    cPhysicsObject* GetProxyObject(cGameActor*) override { return mProxy; }

    // The defaults describe an ordinary prop: not a pickup, nothing attached, no door, upright and
    // no vehicle. Tests set only the fields that matter to them.
    struct tProp {
        const char* name = "Crate";
        bool pickup = false;
        int32_t attached = 0;
        int32_t door = -1;
        float up = 1.0f;
        cPhysicsObject* vehicle = nullptr;
    };
    std::map<cPhysicsObject*, tProp> mProps;
    bool mPlayerControl = false;
    bool mStepThrough = false;
    cPhysicsObject* mProxy = nullptr;
};

constexpr uint32_t DYNAMIC_PROP_MASK = 0x13CDBFB;
constexpr uint32_t STATIC_MASK = 0x288DB3E;
constexpr uint32_t PLAYER_MASK = 0x131F9DB;

// A quad of two triangles in the body's y = 0 plane: triangle 0 where z < x, triangle 1 where z > x.
const float QUAD_VERTICES[] = {-1, 0, -1, 1, 0, -1, 1, 0, 1, -1, 0, 1};
// Both triangles share the diagonal from vertex 0 to vertex 2. The point x = 0.5, z = -0.5 lies in
// triangle 0, and x = -0.5, z = 0.5 in triangle 1.
const int32_t QUAD_INDICES[] = {0, 1, 2, 0, 2, 3};
// One entry per triangle, in index order: triangle 0 has material 5 and triangle 1 has material 7.
const uint32_t QUAD_MATERIALS[] = {5, 7};

// GoogleTest builds a new fixture object for each test, so a test may change the quad's record or
// the fake's props without touching the next one.
class WorldQueries : public ::testing::Test {
protected:
    void SetUp() override {
        cAssertRecorder::Clear();
        ASSERT_TRUE(CreateLibPhysics(0x1100000));
        ASSERT_TRUE(gLibPhysics->Setup(false));
        mWorld = new cWorldPhysics();
        // The fake is a member of the fixture, so TearDown has to clear this pointer before the
        // fixture is destroyed.
        SetWorldPhysicsServices(&mServices);
        mBox = physics::CreateBoxShape({0.5f, 0.5f, 0.5f});
        mQuad = physics::CreateMeshShape(QUAD_VERTICES, 4, QUAD_INDICES, 2);
        mQuadRecord.mShape = mQuad;
        mQuadRecord.mMaterials = QUAD_MATERIALS;
        mQuadRecord.mMaterialCount = 2;
    }
    // Releases the bodies first, then deletes the objects they carry, then destroys the shapes
    // that many bodies may share. The library goes after the world that was created on top of it.
    void TearDown() override {
        for (cPhysicsObject* object : mObjects) gLibPhysics->ReleaseEntity(object, true);
        for (cPhysicsObject* object : mObjects) delete object;
        physics::DestroyShape(mBox);
        physics::DestroyShape(mQuad);
        SetWorldPhysicsServices(nullptr);
        delete mWorld;
        DestroyLibPhysics();
        ResetPhysicsObjectIds();
        cAssertRecorder::Clear();
    }
    // Makes a fixed body, so it stays where the test put it, and records the object for TearDown.
    // The shape is only borrowed: several bodies can use mBox at once, and a change to it would
    // reach them all.
    cPhysicsObject* Add(physics::cShape* shape, const COORD3& position, uint32_t type, uint32_t mask) {
        auto* object = new cPhysicsObject(type, mask, 0);
        gLibPhysics->CreateRigidBody(shape, position, QUAT(), MOTION_FIXED, 0.0f, object, true, false);
        mObjects.push_back(object);
        return object;
    }
    // Attaching the record is what gives the quad its materials. A body made by Add alone has
    // none, which the material test relies on.
    cPhysicsObject* AddQuad(const COORD3& position) {
        cPhysicsObject* quad = Add(mQuad, position, 1, STATIC_MASK);
        quad->mShapeRecord = &mQuadRecord;
        return quad;
    }

    cWorldPhysics* mWorld = nullptr;
    cFakeServices mServices;
    physics::cShape* mBox = nullptr;
    physics::cShape* mQuad = nullptr;
    tCollisionShape mQuadRecord;
    std::vector<cPhysicsObject*> mObjects;
    // Has no body in the world. It serves only as the querying object, whose type and mask decide
    // what a sweep may meet.
    cPhysicsObject mPlayer{8, PLAYER_MASK, 0};
};

TEST_F(WorldQueries, RayHitsTakeTheMaterialOfTheirLeafKey) {
    cPhysicsObject* quad = AddQuad(COORD3(0.0f, 1.0f, 0.0f));
    cPhysicsObject* plain = Add(mBox, COORD3(5.0f, 1.0f, 0.0f), 1, STATIC_MASK);
    cPhysicsObject* boxWithTable = Add(mBox, COORD3(-5.0f, 1.0f, 0.0f), 1, STATIC_MASK);
    // The box gets a valid table on purpose, to show that a table alone is not enough: without a
    // triangle key, no entry is chosen.
    boxWithTable->mShapeRecord = &mQuadRecord;
    struct tCase {
        COORD3 at;
        cPhysicsObject* object;
        bool hasMaterial;
        int32_t material;
    };
    const tCase cases[] = {
        {{0.5f, 0.0f, -0.5f}, quad, true, 5},
        {{-0.5f, 0.0f, 0.5f}, quad, true, 7},
        {{5.0f, 0.0f, 0.0f}, plain, false, 0},          // no shape record
        {{-5.0f, 0.0f, 0.0f}, boxWithTable, false, 0},  // one convex shape: the path ends at the first key
    };
    for (const tCase& c : cases) {
        // Declared inside the loop so that a result left from one case cannot pass for the next
        // one's.
        cRayCastHit hit;
        ASSERT_TRUE(WorldRayCast(nullptr, c.at + COORD3(0.0f, 5.0f, 0.0f), c.at - COORD3(0.0f, 5.0f, 0.0f), &hit));
        EXPECT_EQ(hit.mObject, c.object);
        // A hit without material still reads 0 in mMaterial, so the flag has to be checked as well
        // as the number.
        EXPECT_EQ(hit.mHasMaterial, c.hasMaterial) << c.at.x;
        EXPECT_EQ(hit.mMaterial, c.material) << c.at.x;
    }
    // A table shorter than the mesh names no material for the triangles past it.
    mQuadRecord.mMaterialCount = 1;
    cRayCastHit hit;
    // The ray meets triangle 1 again, but the table now ends after entry 0, so index 1 is out of
    // its range.
    ASSERT_TRUE(WorldRayCast(nullptr, COORD3(-0.5f, 5.0f, 0.5f), COORD3(-0.5f, -5.0f, 0.5f), &hit));
    EXPECT_FALSE(hit.mHasMaterial);
}

// A long strip of small triangles: the ray meets triangle 0x10001, whose key cut to 16 bits would
// name triangle 1.
TEST_F(WorldQueries, LargeMeshesTakeTheMaterialOfTheirOwnTriangle) {
    // That is 65538 triangles, so the last index is 65537, or 0x10001. Its low 16 bits are 1.
    constexpr int32_t TRIANGLES = 0x10002;
    std::vector<float> vertices;
    std::vector<int32_t> indices;
    std::vector<uint32_t> materials;
    for (int32_t i = 0; i < TRIANGLES; ++i) {
        const float x = 0.01f * static_cast<float>(i);
        // Each triangle has its own three vertices and is 0.01 wide at z = 0, narrowing to a point
        // at z = 1.
        for (float v : {x, 0.0f, 0.0f, x + 0.01f, 0.0f, 0.0f, x, 0.0f, 1.0f}) vertices.push_back(v);
        for (int32_t k = 0; k < 3; ++k) indices.push_back(3 * i + k);
        // The material equals the triangle's index, so the material of a hit tells which triangle
        // was met. A shortened key would show up as 1.
        materials.push_back(static_cast<uint32_t>(i));
    }
    physics::cShape* strip = physics::CreateMeshShape(vertices.data(), 3 * TRIANGLES, indices.data(), TRIANGLES);
    tCollisionShape record;
    record.mShape = strip;
    record.mMaterials = materials.data();
    record.mMaterialCount = TRIANGLES;
    cPhysicsObject* object = Add(strip, COORD3(-400.0f, 1.0f, 0.0f), 1, STATIC_MASK);
    object->mShapeRecord = &record;
    // The last triangle starts 655.37 along the strip, at world x = 255.37. At z = 0.1 it is still
    // 0.009 wide, so an offset of 0.002 lands inside it and clear of its neighbour.
    const float x = -400.0f + 0.01f * 0x10001 + 0.002f;
    cRayCastHit hit;
    ASSERT_TRUE(WorldRayCast(nullptr, COORD3(x, 5.0f, 0.1f), COORD3(x, -5.0f, 0.1f), &hit));
    EXPECT_EQ(hit.mObject, object);
    ASSERT_TRUE(hit.mHasMaterial);
    EXPECT_EQ(hit.mMaterial, 0x10001);
    // The strip, its record and its material vector belong to this test, so the body that uses
    // them is released before they go.
    gLibPhysics->ReleaseEntity(object, true);
    physics::DestroyShape(strip);
}

TEST_F(WorldQueries, ExcludedMaterialsAreLookedThroughButNeverThirtyThree) {
    cPhysicsObject* quad = AddQuad(COORD3(0.0f, 3.0f, 0.0f));
    cPhysicsObject* below = Add(mBox, COORD3(0.0f, 1.0f, 0.0f), 1, STATIC_MASK);
    tMaterialRayQuery query;
    query.mStart = COORD3(-0.5f, 10.0f, 0.5f);  // over triangle 1, material 7
    query.mEnd = COORD3(-0.5f, -10.0f, 0.5f);
    const uint32_t excluded[] = {7};
    query.mExcluded = excluded;
    query.mNumExcluded = 1;
    cRayCastHit hit;
    ASSERT_TRUE(WorldRayCastExcludingMaterials(query, &hit));
    // The quad at height 3 is nearer, but its triangle 1 has the excluded material 7, so the ray
    // carries on to the box.
    EXPECT_EQ(hit.mObject, below);
    const uint32_t never[] = {33};
    mQuadRecord.mMaterials = never;  // the quad's triangle 0 is material 33 now; triangle 1 too long a key
    mQuadRecord.mMaterialCount = 1;
    query.mStart = COORD3(0.5f, 10.0f, -0.5f);
    query.mEnd = COORD3(0.5f, -10.0f, -0.5f);
    // The list now names 33, the material of the triangle under the ray, and still the quad is
    // reported: excluding 33 has no effect.
    query.mExcluded = never;
    ASSERT_TRUE(WorldRayCastExcludingMaterials(query, &hit));
    EXPECT_EQ(hit.mObject, quad);
    // The local array ends with this test while the quad lives until TearDown, so the record is
    // pointed back at the lasting table.
    mQuadRecord.mMaterials = QUAD_MATERIALS;
}

TEST_F(WorldQueries, SphereOverlapSkipsIgnoredObjectsAndKeepsExcludedContactsWithoutMaterial) {
    cPhysicsObject* near = Add(mBox, COORD3(2.0f, 1.0f, 0.0f), 1, STATIC_MASK);
    cPhysicsObject* quad = AddQuad(COORD3(0.0f, 0.0f, 0.0f));
    quad->SetPosition(COORD3(5.0f, 1.0f, 0.0f));
    // The quarter turn about z stands the quad up in the plane x = 5, reaching from y = 0 to y =
    // 2, across the sphere's path.
    quad->SetRotation(QUAT::FromAxisAngle(COORD3(0.0f, 0.0f, 1.0f), 1.5707964f, true));  // a wall facing -x
    tSphereCastQuery query;
    query.mStart = COORD3(0.0f, 1.0f, 0.0f);
    query.mEnd = COORD3(10.0f, 1.0f, 0.0f);
    query.mRadius = 0.2f;
    cPhysicsObject* ignored[] = {near};
    query.mIgnored = ignored;
    query.mNumIgnored = 1;
    cRayCastHit hit;
    COORD3 position;
    ASSERT_TRUE(WorldSphereOverlap(query, &hit, &position));
    EXPECT_EQ(hit.mObject, quad);
    // This is the point of contact on the wall. The centre of a sphere of radius 0.2 would be at
    // about 4.8, outside the tolerance.
    EXPECT_NEAR(position.x, 5.0f, 0.05f);
    const bool hadMaterial = hit.mHasMaterial;
    const int32_t material = hit.mMaterial;
    EXPECT_TRUE(hadMaterial);
    // The sphere touches the middle of the quad, on the diagonal between its triangles, so either
    // material may be reported. The test excludes whichever one came back rather than naming it.
    const uint32_t excluded[] = {static_cast<uint32_t>(material)};
    query.mExcluded = excluded;
    query.mNumExcluded = 1;
    ASSERT_TRUE(WorldSphereOverlap(query, &hit, nullptr));
    EXPECT_EQ(hit.mObject, quad);
    // Unlike the ray query, the overlap does not look past an excluded material: it keeps the
    // contact and drops only the material.
    EXPECT_FALSE(hit.mHasMaterial);
    // A count of 0 empties the ignore list even though its pointer is still set, so the nearer box
    // is met first.
    query.mNumIgnored = 0;
    ASSERT_TRUE(WorldSphereOverlap(query, &hit, nullptr));
    EXPECT_EQ(hit.mObject, near);
}

TEST_F(WorldQueries, SweepsPassOpenDoorsOnlyInPassThroughMode) {
    cPhysicsObject* first = Add(mBox, COORD3(2.0f, 1.0f, 0.0f), 2, DYNAMIC_PROP_MASK);
    cPhysicsObject* second = Add(mBox, COORD3(4.0f, 1.0f, 0.0f), 2, DYNAMIC_PROP_MASK);
    cPhysicsObject* wall = Add(mBox, COORD3(6.0f, 1.0f, 0.0f), 1, STATIC_MASK);
    // States 2 and 3 both count as open here, while state 1, set further down, is closed.
    mServices.mProps[first].door = 2;
    mServices.mProps[second].door = 3;
    cPhysicsObject* object = nullptr;
    COORD3 position;
    bool passed = false;
    const COORD3 from(0.0f, 1.0f, 0.0f), to(10.0f, 1.0f, 0.0f);
    ASSERT_TRUE(WorldSphereSweep(&mPlayer, from, to, 0.2f, nullptr, &object, &position, false, true, &passed));
    EXPECT_EQ(object, wall);
    EXPECT_TRUE(passed);
    // The wall is centred at x = 6 with a half extent of 0.5, so its near face is at 5.5.
    EXPECT_NEAR(position.x, 5.5f, 0.05f);
    // Closest mode stops at the first door; a closed door stops pass-through too.
    ASSERT_TRUE(WorldSphereSweep(&mPlayer, from, to, 0.2f, nullptr, &object, nullptr, false, false, nullptr));
    EXPECT_EQ(object, first);
    mServices.mProps[second].door = 1;
    // Cleared so that the true expected below has to come from this sweep, which passes the first
    // door before the closed second one stops it.
    passed = false;
    ASSERT_TRUE(WorldSphereSweep(&mPlayer, from, to, 0.2f, nullptr, &object, nullptr, true, true, &passed));
    EXPECT_EQ(object, second);
    EXPECT_TRUE(passed);
    // With no querying object the sweep reports no hit, although three boxes stand in its path.
    EXPECT_FALSE(WorldSphereSweep(nullptr, from, to, 0.2f, nullptr, &object, nullptr, false, false, nullptr));
    // Nothing behind the open doors: no contact stops the sweep.
    mServices.mProps[second].door = 2;
    gLibPhysics->ReleaseEntity(wall, true);
    EXPECT_FALSE(WorldSphereSweep(&mPlayer, from, to, 0.2f, nullptr, &object, nullptr, false, true, nullptr));
    ASSERT_NE(GetSweepCapsule(), nullptr);
    // Two calls return the same shape, so callers share one capsule and must not treat it as their
    // own copy.
    EXPECT_EQ(GetSweepCapsule(), GetSweepCapsule());
}

TEST_F(WorldQueries, ConvexCastsUseTheObjectsShapeWithTheGivenRadiusAndPutItBack) {
    cPhysicsObject* mover = Add(mBox, COORD3(0.0f, 1.0f, 0.0f), 2, DYNAMIC_PROP_MASK);
    cPhysicsObject* wall = Add(mBox, COORD3(4.0f, 1.0f, 0.0f), 1, STATIC_MASK);
    tShapeCastHit hits[4];
    ASSERT_EQ(WorldConvexShapeCast(nullptr, mover, COORD3(8.0f, 1.0f, 0.0f), 0.1f, hits, 4), 1);
    EXPECT_EQ(hits[0].mObject, wall);  // never itself
    // The cast's radius of 0.1 must not stay on the shape. The wall uses this same box, so a
    // margin left behind would alter it too.
    EXPECT_FLOAT_EQ(physics::GetShapeMargin(mBox), physics::DEFAULT_MARGIN);
    cPhysicsObject* quad = AddQuad(COORD3(0.0f, 5.0f, 0.0f));
    // A mesh is not convex, so the cast gives no hits and raises an assertion, which the recorder
    // catches for the check below.
    EXPECT_EQ(WorldConvexShapeCast(nullptr, quad, COORD3(8.0f, 5.0f, 0.0f), 0.1f, hits, 4), 0);
    EXPECT_TRUE(cAssertRecorder::Saw("shape->isConvex()"));
}

// A body's own shape placed at a point: what it touches there with the object's type word, its own
// body left out, at most the asked number.
TEST_F(WorldQueries, AShapePlacedAtAPointListsWhatItTouchesButTheIgnoredBody) {
    cPhysicsObject* own = Add(mBox, COORD3(0.0f, 1.0f, 0.0f), 16, 0x229B9FB);
    // The wall covers x from 0.7 to 1.7 and the body from -0.5 to 0.5. A box placed at 0.6 covers
    // 0.1 to 1.1 and so touches both, while one at 5 touches neither these nor the box at 10.
    cPhysicsObject* wall = Add(mBox, COORD3(1.2f, 1.0f, 0.0f), 0x40, STATIC_MASK);
    Add(mBox, COORD3(10.0f, 1.0f, 0.0f), 1, STATIC_MASK);
    const physics::cBody* body = own->GetEntity();
    struct tCase {
        const char* mName;
        COORD3 mAt;
        const physics::cBody* mIgnored;
        int32_t mMax;
        int32_t mCount;
    };
    const tCase cases[] = {
        {"between its own body and the wall", {0.6f, 1.0f, 0.0f}, body, 4, 1},
        {"its own body counted when not left out", {0.6f, 1.0f, 0.0f}, nullptr, 4, 2},
        {"no more than asked", {0.6f, 1.0f, 0.0f}, nullptr, 1, 1},
        {"in the open", {5.0f, 1.0f, 0.0f}, body, 4, 0},
        {"nothing asked", {0.6f, 1.0f, 0.0f}, body, 0, 0},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        tShapeCastHit hits[4];
        const int32_t count = WorldShapeContacts(nullptr, mBox, c.mAt, c.mIgnored, hits, c.mMax);
        EXPECT_EQ(count, c.mCount);
        // The object is checked only when the own body is left out. With nothing ignored and room
        // for one hit, either neighbour would be a right answer.
        if (c.mIgnored != nullptr && count == 1) {
            EXPECT_EQ(hits[0].mObject, wall);
            EXPECT_EQ(hits[0].mObject->mType, 0x40u);
        }
    }
    // A null shape gives 0 contacts, and the null hit array is not written.
    EXPECT_EQ(WorldShapeContacts(nullptr, nullptr, COORD3(), nullptr, nullptr, 4), 0);
}

TEST_F(WorldQueries, BlockingTestsByTypeAndException) {
    cPhysicsObject* prop = Add(mBox, COORD3(2.0f, 1.0f, 0.0f), 2, DYNAMIC_PROP_MASK);
    cPhysicsObject* blocker = Add(mBox, COORD3(4.0f, 1.0f, 0.0f), 64, STATIC_MASK);
    cPhysicsObject* zombie = Add(mBox, COORD3(6.0f, 1.0f, 0.0f), 16, 0x229B9FB);
    physics::cShape* probe = physics::CreateSphereShape(0.2f);
    const COORD3 from(0.0f, 1.0f, 0.0f);
    EXPECT_FALSE(IsShapeCastBlockedByStatic(probe, from, COORD3(3.0f, 1.0f, 0.0f)));  // the prop only
    // The sweep passes the prop at 2 and meets the type 64 box, whose near face is at 3.5, so that
    // type counts as static too.
    EXPECT_TRUE(IsShapeCastBlockedByStatic(probe, from, COORD3(5.0f, 1.0f, 0.0f)));
    EXPECT_FALSE(IsShapeCastBlockedExceptObject(probe, from, COORD3(5.0f, 1.0f, 0.0f), blocker));
    int actorTag = 0;
    // The address of a local stands in for an actor. It works as an opaque, non-null value because
    // the fake never reads through it.
    cGameActor* actor = reinterpret_cast<cGameActor*>(&actorTag);
    mServices.mProxy = prop;
    // The object, the actor's proxy and zombies never block.
    EXPECT_FALSE(
        IsShapeCastBlockedExceptActor(probe, COORD3(5.0f, 1.0f, 0.0f), COORD3(7.0f, 1.0f, 0.0f), blocker, actor));
    EXPECT_FALSE(IsShapeCastBlockedExceptActor(probe, from, COORD3(3.0f, 1.0f, 0.0f), &mPlayer, actor));
    // The proxy at 2 is let through, but the box at 4 is now neither the object nor the proxy, so
    // it blocks.
    EXPECT_TRUE(IsShapeCastBlockedExceptActor(probe, from, COORD3(5.0f, 1.0f, 0.0f), &mPlayer, actor));
    (void)zombie;
    physics::DestroyShape(probe);
}

TEST_F(WorldQueries, CarryPathsAreBlockedByTheWorldAndSolidProps) {
    cPhysicsObject* ownVehicle = Add(mBox, COORD3(2.0f, 1.0f, 0.0f), 256, 0x128FDFF);
    cPhysicsObject* weapon = Add(mBox, COORD3(4.0f, 1.0f, 0.0f), 2, cWorldPhysics::PERSISTENT_WEAPON_MASK);
    cPhysicsObject* crate = Add(mBox, COORD3(6.0f, 1.0f, 0.0f), 2, DYNAMIC_PROP_MASK);
    mServices.mProps[ownVehicle].vehicle = ownVehicle;
    // Naming the key is enough: operator[] inserts a default entry, which makes the weapon a prop.
    // The crate gets its entry the same way.
    mServices.mProps[weapon];
    mServices.mProps[crate];
    int actorTag = 0;
    cGameActor* actor = reinterpret_cast<cGameActor*>(&actorTag);
    const COORD3 half(0.2f, 0.2f, 0.2f), from(0.0f, 1.0f, 0.0f);
    // The carried box ends at x = 5.2, short of the crate's face at 5.5. It meets only the actor's
    // own vehicle, which is excepted, and the weapon, which does not block.
    EXPECT_FALSE(cWorldPhysics::IsCarryPathBlocked(half, from, COORD3(5.0f, 1.0f, 0.0f), actor, ownVehicle, true));
    EXPECT_TRUE(cWorldPhysics::IsCarryPathBlocked(half, from, COORD3(5.0f, 1.0f, 0.0f), actor, nullptr, true));
    EXPECT_TRUE(cWorldPhysics::IsCarryPathBlocked(half, from, COORD3(7.0f, 1.0f, 0.0f), actor, ownVehicle, true));
    // With the last argument false, the vehicle, the weapon and the crate are all passed. The next
    // check shows that the world's floor still blocks in that mode.
    EXPECT_FALSE(cWorldPhysics::IsCarryPathBlocked(half, from, COORD3(7.0f, 1.0f, 0.0f), actor, nullptr, false));
    EXPECT_TRUE(cWorldPhysics::IsCarryPathBlocked(half, from, COORD3(0.0f, -200.0f, 0.0f), actor, nullptr, false));
}

TEST_F(WorldQueries, ActorsMeetPropsAsTheirKindSays) {
    int actorTag = 0;
    cGameActor* actor = reinterpret_cast<cGameActor*>(&actorTag);
    // Neither object has a body. The decision rests on their types and on the services' answers,
    // so no scene is needed.
    cPhysicsObject world(1, STATIC_MASK, 0), prop(2, DYNAMIC_PROP_MASK, 0);
    struct tCase {
        const char* name;
        bool pickup;
        int32_t attached;
        int32_t door;
        float up;
        bool playerControl;
        bool stepThrough;
        bool solid;
    };
    // Neighbouring rows mostly differ in one input. A rope that can be picked up is passed, but
    // one attached prop makes it solid, and a HeliBlade is solid although it is a pickup.
    const tCase cases[] = {
        {"Crate", false, 0, -1, 1.0f, false, false, true},
        {"VelvetRope", true, 0, -1, 1.0f, false, false, false},
        {"VelvetRope", true, 1, -1, 1.0f, false, false, true},
        {"HeliBlade", true, 0, -1, 1.0f, false, false, true},
        {"Crate", true, 0, -1, 1.0f, false, false, false},
        {"Door", false, 0, 2, 1.0f, true, false, false},  // an open door lets the player through
        {"Door", false, 0, 1, 1.0f, true, false, true},
        {"Particle_Board", false, 0, -1, 0.5f, false, false, true},   // standing on its edge
        {"Particle_Board", false, 0, -1, 1.0f, false, false, false},  // lying flat
        {"Crate", false, 0, -1, 1.0f, true, true, false},
    };
    for (const tCase& c : cases) {
        // The whole entry is replaced, so nothing set for one case carries over to the next.
        mServices.mProps[&prop] = cFakeServices::tProp{c.name, c.pickup, c.attached, c.door, c.up, nullptr};
        mServices.mPlayerControl = c.playerControl;
        mServices.mStepThrough = c.stepThrough;
        EXPECT_EQ(cWorldPhysics::ShouldActorCollideWith(nullptr, actor, &prop), c.solid) << c.name << " " << c.door;
    }
    EXPECT_TRUE(cWorldPhysics::ShouldActorCollideWith(nullptr, actor, &world));
    // A missing actor or object means no collision, even against world geometry, which is
    // otherwise solid.
    EXPECT_FALSE(cWorldPhysics::ShouldActorCollideWith(nullptr, nullptr, &world));
    EXPECT_FALSE(cWorldPhysics::ShouldActorCollideWith(nullptr, actor, nullptr));
}

TEST_F(WorldQueries, PhantomQueriesMeetOnlyWhatThePhantomOverlaps) {
    cPhysicsObject* upper = Add(mBox, COORD3(0.0f, 4.0f, 0.0f), 2, DYNAMIC_PROP_MASK);
    cPhysicsObject* lower = Add(mBox, COORD3(0.0f, 1.0f, 0.0f), 1, STATIC_MASK);
    cPhysicsPhantomObject phantom(2, DYNAMIC_PROP_MASK, 0);
    // The box spans heights 3 to 5, so it overlaps the upper body, at 3.5 to 4.5, and not the
    // lower one, at 0.5 to 1.5.
    phantom.mPhantom = physics::CreateAabbPhantom({-1.0f, 3.0f, -1.0f}, {1.0f, 5.0f, 1.0f}, &phantom, 0);
    const COORD3 from(0.0f, 10.0f, 0.0f), to(0.0f, -10.0f, 0.0f);
    cRayCastHit hit;
    EXPECT_FALSE(WorldLinearCast(&phantom, from, to, &hit));  // out of the world: it overlaps nothing
    phantom.AddToWorld();
    ASSERT_TRUE(WorldLinearCast(&phantom, from, to, &hit));
    EXPECT_EQ(hit.mObject, upper);
    // Stretched down to height 0, the phantom now overlaps both bodies, so a downward cast can
    // reach the lower one as well.
    phantom.SetAabb(COORD3(-1.0f, 0.0f, -1.0f), COORD3(1.0f, 5.0f, 1.0f));
    cRayCastHit hits[4];
    ASSERT_EQ(WorldSphereCastList(&phantom, nullptr, from, to, hits, 4), 2);
    EXPECT_EQ(hits[1].mObject, lower);
    // A filter object that meets only the static world looks through the prop.
    cPhysicsObject query(8, 0x41, 0);
    ASSERT_TRUE(PhantomRayCastFiltered(&query, &phantom, from, to, &hit));
    EXPECT_EQ(hit.mObject, lower);
    // With no filter object the prop is no longer looked through, so the nearer upper box is
    // reported.
    ASSERT_TRUE(PhantomRayCastFiltered(nullptr, &phantom, from, to, &hit));
    EXPECT_EQ(hit.mObject, upper);
    const tShapeCastRay rays[] = {{from, to, &query}, {COORD3(5.0f, 10.0f, 0.0f), COORD3(5.0f, -10.0f, 0.0f), nullptr}};
    cRayCastHit rayHits[2];
    // Results line up with the rays by index. The second ray runs at x = 5, outside the phantom,
    // and its miss is marked by a null object and a fraction of -1.
    WorldShapeCast(&phantom, rays, rayHits, 2, false);
    EXPECT_EQ(rayHits[0].mObject, lower);
    EXPECT_EQ(rayHits[1].mObject, nullptr);
    EXPECT_EQ(rayHits[1].mFraction, -1.0f);
    // The phantom is a local that TearDown knows nothing about, so the test takes it out of the
    // world and destroys it itself, in that order.
    phantom.RemoveFromWorld();
    physics::DestroyPhantom(phantom.mPhantom);
}

TEST_F(WorldQueries, AMovedPhantomReportsItsCastThenWhatItStartsIn) {
    cPhysicsObject* start = Add(mBox, COORD3(0.0f, 1.0f, 0.0f), 1, STATIC_MASK);
    cPhysicsObject* ahead = Add(mBox, COORD3(4.0f, 1.0f, 0.0f), 1, STATIC_MASK);
    physics::cShape* sphere = physics::CreateSphereShape(0.3f);
    cPhysicsPhantomObject phantom(8, PLAYER_MASK, 0);
    phantom.mPhantom = physics::CreateShapePhantom(sphere, physics::tTransform{}, &phantom, 0);
    phantom.AddToWorld();
    tShapeCastHit hits[4];
    // At height 1.6 the sphere reaches down to 1.3, below the boxes' tops at 1.5. It therefore
    // starts inside the first box and runs into the side of the second.
    const int32_t count = PhantomMoveAndCast(&phantom, COORD3(0.0f, 1.6f, 0.0f), COORD3(8.0f, 1.6f, 0.0f), hits, 4);
    ASSERT_EQ(count, 2);
    // The order is part of the contract: what the cast meets comes first, then what the phantom
    // overlaps at its start.
    EXPECT_EQ(hits[0].mObject, ahead);
    EXPECT_EQ(hits[1].mObject, start);
    // The phantom was created with a default transform, and the call leaves it at the height of
    // the path.
    EXPECT_FLOAT_EQ(physics::GetPhantomTransform(phantom.mPhantom).position.y, 1.6f);
    // Both contacts are still there, but with room for one hit the count stops at 1.
    EXPECT_EQ(PhantomMoveAndCast(&phantom, COORD3(0.0f, 1.6f, 0.0f), COORD3(8.0f, 1.6f, 0.0f), hits, 1), 1);
    phantom.RemoveFromWorld();
    physics::DestroyPhantom(phantom.mPhantom);
    physics::DestroyShape(sphere);
}

TEST_F(WorldQueries, LocomotionRaysMeetTheGroundAndNotProps) {
    Add(mBox, COORD3(0.0f, 1.0f, 0.0f), 2, DYNAMIC_PROP_MASK);
    float fraction = 0.0f;
    COORD3 normal;
    // The ray is 110 long and meets the floor after 105, at height -100. The test adds no floor of
    // its own: it comes with the world the fixture sets up.
    ASSERT_TRUE(mWorld->LocomotionRayCast(COORD3(0.0f, 5.0f, 0.0f), COORD3(0.0f, -105.0f, 0.0f), fraction, normal));
    EXPECT_NEAR(fraction, 105.0f / 110.0f, 1e-4f);  // the floor's top, through the prop
    EXPECT_NEAR(normal.y, 1.0f, 1e-5f);
    EXPECT_TRUE(mWorld->EnterExitRayCast(COORD3(0.0f, 5.0f, 0.0f), COORD3(0.0f, -105.0f, 0.0f), fraction, normal));
    tShapeCastHit out;
    ASSERT_TRUE(WorldSphereCast(nullptr, COORD3(0.0f, 5.0f, 0.0f), COORD3(0.0f, -5.0f, 0.0f), 0.25f, &out));
    // The same prop does stop a general sphere cast. The position is the contact on its top at
    // 1.5, not the sphere's centre, which would be 0.25 higher.
    EXPECT_NEAR(out.mPosition.y, 1.5f, 0.05f);
    EXPECT_NEAR(out.mNormal.y, 1.0f, 1e-3f);
}

}  // namespace
