/*
 * Checks the wrapper object around one rigid body: guarded setters, mass and motion, impulses,
 * boxes, the filter word, phantom objects, and the conversion between matrices and the kit's
 * transform. The fixture puts a dynamic body of mass 2 into a fresh world at (1, 2, 3), and the
 * expected figures are worked out from that. The world is not stepped here, so velocities and
 * positions change through the calls alone. An object without a body answers defaults instead of
 * failing.
 */
#include "library/physicslib/common/physicsobject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "library/physicslib/common/physicslib.h"
#include "library/systemlib/testing/testsupport.h"
#include "platform/physics/physics.h"

namespace {

using testsupport::cAssertRecorder;

constexpr float NOT_A_NUMBER = std::numeric_limits<float>::quiet_NaN();
constexpr float INFINITE = std::numeric_limits<float>::infinity();

class PhysicsObject : public ::testing::Test {
protected:
    void SetUp() override {
        cAssertRecorder::Clear();
        ASSERT_TRUE(CreateLibPhysics(0x1100000));
        ASSERT_TRUE(gLibPhysics->Setup(false));
        mShape = physics::CreateBoxShape({0.5f, 0.5f, 0.5f});
        gLibPhysics->CreateRigidBody(mShape, COORD3(1.0f, 2.0f, 3.0f), QUAT(), MOTION_DYNAMIC, 2.0f, &mObject, true,
                                     false);
    }
    void TearDown() override {
        // The body uses mShape and both live in the library's world, so the order is body, shape,
        // library.
        gLibPhysics->ReleaseEntity(&mObject, true);
        physics::DestroyShape(mShape);
        DestroyLibPhysics();
        ResetPhysicsObjectIds();
        cAssertRecorder::Clear();
    }
    physics::cShape* mShape = nullptr;
    cPhysicsObject mObject;
};

TEST_F(PhysicsObject, SettersRefuseValuesThatAreNotFinite) {
    struct tCase {
        COORD3 value;
        const char* message;
    };
    // One bad component is enough to refuse the whole position, so x stays 1 and y stays 2.
    // Infinity is refused too, under the same NAN message.
    const tCase cases[] = {
        {{1.0f, NOT_A_NUMBER, 0.0f}, "cPhysicsObject::SetPosition: NAN detected"},
        {{INFINITE, 0.0f, 0.0f}, "cPhysicsObject::SetPosition: NAN detected"},
    };
    for (const tCase& c : cases) {
        mObject.SetPosition(c.value);
        EXPECT_TRUE(cAssertRecorder::Saw(c.message));
        cAssertRecorder::Clear();
        EXPECT_EQ(mObject.GetPosition().x, 1.0f);
        EXPECT_EQ(mObject.GetPosition().y, 2.0f);
    }
    mObject.SetLinearVelocity({0.0f, -INFINITE, 0.0f});
    EXPECT_TRUE(cAssertRecorder::Saw("cPhysicsObject::SetLinearVelocity: NAN Detected"));
    mObject.SetAngularVelocity({NOT_A_NUMBER, 0.0f, 0.0f});
    EXPECT_TRUE(cAssertRecorder::Saw("cPhysicsObject::SetAngularVelocity: NAN Detected"));
    EXPECT_EQ(mObject.GetLinearVelocity().y, 0.0f);
    EXPECT_EQ(mObject.GetAngularVelocity().x, 0.0f);
    cAssertRecorder::Clear();
    // A finite position still goes through without an assertion, so the refusals above have not
    // locked the object.
    mObject.SetPosition({4.0f, 5.0f, 6.0f});
    EXPECT_EQ(mObject.GetPosition().z, 6.0f);
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
}

TEST_F(PhysicsObject, RotationsAreNormalisedAndTheZeroQuaternionRefused) {
    // A quaternion of length 2 is scaled to length 1 on the way in. The zero quaternion below has
    // no length to divide by, so it is refused and the earlier rotation stays.
    mObject.SetRotation(QUAT(0.0f, 0.0f, 0.0f, 2.0f));
    EXPECT_TRUE(mObject.GetRotation() == QUAT(0.0f, 0.0f, 0.0f, 1.0f));
    mObject.SetRotation(QUAT(0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_TRUE(cAssertRecorder::Saw("cPhysicsObject::SetRotation: NAN Detected"));
    EXPECT_TRUE(mObject.GetRotation() == QUAT(0.0f, 0.0f, 0.0f, 1.0f));
}

TEST_F(PhysicsObject, MassMotionAndImpulses) {
    EXPECT_FLOAT_EQ(mObject.GetMass(), 2.0f);
    EXPECT_EQ(mObject.GetMotionType(), MOTION_DYNAMIC);
    mObject.ApplyLinearImpulse({0.0f, 4.0f, 0.0f});
    // Impulse over mass: 4 / 2 = 2.
    EXPECT_FLOAT_EQ(mObject.GetLinearVelocity().y, 2.0f);

    mObject.SetMotionType(MOTION_KEYFRAMED);
    EXPECT_EQ(mObject.GetMotionType(), MOTION_KEYFRAMED);
    // Going keyframed stored the dynamic motion, and this call uses it up. A second restore finds
    // nothing stored and leaves the body fixed with mass 0, so a restore has to be paired with a
    // change made before it.
    mObject.RestoreMotionType();
    EXPECT_EQ(mObject.GetMotionType(), MOTION_DYNAMIC);
    // A dynamic body never made keyframed or fixed has no motion to go back to.
    mObject.RestoreMotionType();
    EXPECT_EQ(mObject.GetMotionType(), MOTION_FIXED);
    EXPECT_FLOAT_EQ(mObject.GetMass(), 0.0f);
}

TEST(PhysicsObjectWithoutBody, AnswersTheDefaults) {
    cPhysicsObject object(8, 0x131F9DB, 0);
    // -2 marks an object that has not been given an id yet; the counter itself starts at 0.
    EXPECT_EQ(object.mId, -2);
    EXPECT_EQ(object.mType, 8u);
    EXPECT_EQ(object.mMask, 0x131F9DBu);
    EXPECT_TRUE(object.GetRotation() == QUAT(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(object.GetMass(), 0.0f);
    EXPECT_EQ(object.GetMotionType(), MOTION_FIXED);
    EXPECT_EQ(object.GetPosition().y, 0.0f);
    MATRIX44 matrix;
    // A wrong value goes in first, so the check shows that GetTransform writes the matrix even
    // without a body. The box of ones further down serves the same purpose.
    matrix.m[3] = 5.0f;
    object.GetTransform(matrix);
    EXPECT_EQ(matrix.m[3], 0.0f);
    object.SetPosition({NOT_A_NUMBER, 0.0f, 0.0f});  // nothing to guard: no assertion
    EXPECT_EQ(object.AsKind1(), nullptr);
    EXPECT_EQ(object.AsKind11(), nullptr);
    for (uint32_t value : {7u, 8u, 9u}) object.AddValue(value);
    EXPECT_EQ(object.GetValueCount(), 3);
    EXPECT_EQ(*object.GetValue(2), 9u);
    // An index past the end falls back to the first value and not to null.
    EXPECT_EQ(object.GetValue(0), object.GetValue(5));
    EXPECT_EQ(object.GetMaxLinearVelocity(), 0.0f);
    EXPECT_EQ(object.GetCollisionFilterInfo(), nullptr);
    EXPECT_FALSE(object.HasShapeType10Or14());
    float box[6] = {1, 1, 1, 1, 1, 1};
    object.GetAabb(box, 0.5f);
    for (float v : box) EXPECT_EQ(v, 0.0f);
    object.ApplyPointImpulse({1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});  // nothing to push
}

TEST_F(PhysicsObject, SpeedCapsReadBackAsTheirCodes) {
    mObject.SetMaxLinearVelocity(2.0f);
    EXPECT_FLOAT_EQ(mObject.GetMaxLinearVelocity(), 2.0f);
    mObject.SetMaxAngularVelocity(3.0f);  // between codes: the nearest one
    // The cap is stored as a code, so the expected value takes the same way through encoding and
    // decoding. 2 has an exact code, 3 does not.
    EXPECT_FLOAT_EQ(mObject.GetMaxAngularVelocity(), physics::DecodeVelocityCode(physics::EncodeVelocityCode(3.0f)));
    EXPECT_NE(mObject.GetMaxAngularVelocity(), 3.0f);
}

TEST_F(PhysicsObject, ImpulsesAtAPointTurnTheBodyAboutItsCentre) {
    // A unit push along z at one metre along x from the centre.
    mObject.ApplyPointImpulse({0.0f, 0.0f, 1.0f}, COORD3(2.0f, 2.0f, 3.0f));
    EXPECT_FLOAT_EQ(mObject.GetLinearVelocity().z, 0.5f);  // mass 2
    const COORD3 spin = mObject.GetAngularVelocity();
    // The arm (1, 0, 0) crossed with the push (0, 0, 1) is (0, -1, 0), hence a negative spin about
    // y.
    EXPECT_LT(spin.y, 0.0f);
    COORD3 atPoint;
    mObject.GetPointVelocity(atPoint, COORD3(2.0f, 2.0f, 3.0f));
    // The point moves with the centre's velocity plus spin cross arm. For an arm along x that adds
    // -spin.y to z, which is positive here.
    EXPECT_NEAR(atPoint.z, 0.5f - spin.y, 1e-5f);
    EXPECT_EQ(mObject.GetCenterOfMassInWorld().x, 1.0f);

    mObject.SetAngularVelocity({0.0f, 0.0f, 0.0f});
    mObject.ApplyTorque({0.0f, 1.0f, 0.0f}, 0.5f);
    const float fromTorque = mObject.GetAngularVelocity().y;
    // The spin is cleared before each push so the two can be compared: a torque of 1 for 0.5 s is
    // an angular impulse of 0.5.
    mObject.SetAngularVelocity({0.0f, 0.0f, 0.0f});
    mObject.ApplyAngularImpulse({0.0f, 0.5f, 0.0f});
    EXPECT_FLOAT_EQ(mObject.GetAngularVelocity().y, fromTorque);
    EXPECT_GT(fromTorque, 0.0f);
}

TEST_F(PhysicsObject, BoxesInTheWorldAndInTheBodysOwnFrame) {
    // A box of half extents 0.5 offset by (2, 0, 0) in a compound, turned a quarter about y.
    physics::cShape* compound = physics::CreateCompoundShape();
    physics::tTransform offset;
    offset.position = {2.0f, 0.0f, 0.0f};
    physics::AddCompoundChild(compound, mShape, offset);
    cPhysicsObject turned(2, 0, 0);
    const QUAT quarter = QUAT::FromAxisAngle(COORD3(0.0f, 1.0f, 0.0f), 1.5707964f, true);
    gLibPhysics->CreateRigidBody(compound, COORD3(0.0f, 10.0f, 0.0f), quarter, MOTION_FIXED, 0.0f, &turned, false,
                                 false);
    EXPECT_TRUE(turned.HasShapeType10Or14());
    EXPECT_FALSE(mObject.HasShapeType10Or14());
    tOrientedBox box;
    turned.GetOrientedBox(box, 0.0f);
    // The child's centre turns with the body: +x becomes -z.
    EXPECT_NEAR(box.mCenter.x, 0.0f, 1e-4f);
    EXPECT_NEAR(box.mCenter.z, -2.0f, 1e-4f);
    EXPECT_NEAR(box.mHalfExtents.x, 0.5f, 0.05f);
    float aabb[6];
    turned.GetAabb(aabb, 0.25f);
    // The array holds the minimum x, y, z and then the maximum. The child spans z = -2.5 to -1.5,
    // and the margin of 0.25 widens that to -2.75 and -1.25.
    EXPECT_NEAR(aabb[2], -2.5f - 0.25f, 0.06f);
    EXPECT_NEAR(aabb[5], -1.5f + 0.25f, 0.06f);
    EXPECT_NEAR(aabb[4], 10.5f + 0.25f, 0.06f);
    // The body is released before its compound, and the compound before the child shape it holds,
    // which TearDown destroys.
    gLibPhysics->ReleaseEntity(&turned, true);
    physics::DestroyShape(compound);
}

TEST_F(PhysicsObject, TheFilterWordNamesTheObjectOfTheBody) {
    EXPECT_EQ(mObject.GetCollisionFilterInfo(), &mObject);
    cPhysicsObject other;
    mObject.SetCollisionFilterInfo(&other);
    EXPECT_EQ(mObject.GetCollisionFilterInfo(), &other);
    // The other object dies with this test, before TearDown releases the body, so the word must
    // not go on naming it.
    mObject.SetCollisionFilterInfo(&mObject);
}

TEST_F(PhysicsObject, PhantomObjectsEnterAndLeaveTheWorldOnce) {
    cPhysicsPhantomObject phantom(2, 0x13CDBFB, 0);
    EXPECT_EQ(phantom.AsKind4(), &phantom);
    EXPECT_EQ(phantom.AsKind5(), &phantom);
    EXPECT_EQ(phantom.AsKind1(), nullptr);
    EXPECT_EQ(phantom.GetEntity(), nullptr);
    phantom.AddToWorld();  // no phantom yet: nothing
    phantom.SetAabb(COORD3(), COORD3());
    phantom.mPhantom = physics::CreateAabbPhantom({5.0f, 5.0f, 5.0f}, {6.0f, 6.0f, 6.0f}, &phantom, 0);
    // Moves the phantom from its far corner to a box around the fixture's body, which spans (0.5,
    // 1.5, 2.5) to (1.5, 2.5, 3.5); without this there would be no overlap.
    phantom.SetAabb(COORD3(0.0f, 1.0f, 2.0f), COORD3(2.0f, 3.0f, 4.0f));
    phantom.AddToWorld();
    phantom.AddToWorld();
    EXPECT_EQ(physics::cWorld::Get()->GetNumPhantoms(), 1);
    const physics::cBody* overlaps[2];
    ASSERT_EQ(physics::cWorld::Get()->GetPhantomOverlaps(phantom.mPhantom, overlaps, 2), 1);
    EXPECT_EQ(overlaps[0], mObject.mEntity);
    gLibPhysics->QueueAddPhantom(phantom.mPhantom);  // in the world: not queued
    EXPECT_EQ(gLibPhysics->mPendingPhantoms.mCount, 0);
    phantom.RemoveFromWorld();
    EXPECT_FALSE(physics::IsInWorld(phantom.mPhantom));
    physics::DestroyPhantom(phantom.mPhantom);
}

TEST(MatrixToKitTransform, GivesAValidRotationForEveryMatrix) {
    struct tCase {
        COORD3 axis;
        float angle;
    };
    const tCase cases[] = {
        {{0.0f, 1.0f, 0.0f}, 0.0f},        // no rotation: the axis falls back to x
        {{0.0f, 1.0f, 0.0f}, 1.5707964f},  // a quarter turn
        {{1.0f, 0.0f, 0.0f}, 3.1415927f},  // a half turn
        {{0.0f, 0.0f, 1.0f}, -0.5f},
    };
    for (const tCase& c : cases) {
        const QUAT q = QUAT::FromAxisAngle(c.axis, c.angle, true);
        const MATRIX44 matrix = MATRIX44::FromQuatTranslation(q, COORD3(1.0f, 2.0f, 3.0f));
        tKitTransform kit;
        MatrixToKitTransform(matrix, kit);
        // The matrix keeps its translation in elements 3, 7 and 11, the last of each of the first
        // three rows.
        EXPECT_EQ(kit.mTranslation.x, matrix.m[3]);
        EXPECT_EQ(kit.mTranslation.y, matrix.m[7]);
        EXPECT_EQ(kit.mTranslation.z, matrix.m[11]);
        // Same rotation up to sign.
        EXPECT_NEAR(std::fabs(kit.mRotation.Dot(q)), 1.0f, 1e-4f) << c.angle;
        MATRIX44 back;
        KitTransformToMatrix(kit, back);
        // q and -q are the same rotation, so the way back is compared by matrix, where the sign
        // drops out.
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(back.m[i], matrix.m[i], 1e-4f) << i;
    }
}

}  // namespace

TEST(PhysicsObjectTest, FindMappedShapeGoesFromKeyToShapeToMappedPosition) {
    cPhysicsObject object;
    // Key 40 is entry 0 of the keys; 0 stands at position 1 of the mapped shapes, whose bone is 3.
    // Key 42 is entry 2, found at position 0. Key 41 is first found at entry 1, which is not
    // mapped.
    object.mShapeKeys = {40, 41, 42, 41};
    object.mMappedShapes = {2, 0, 2};
    object.mMappedShapeBones = {7, 3, 9};
    struct tCase {
        int32_t key;
        int32_t position;
    };
    // The first listed key and the first mapped entry count; an unlisted key or an unmapped shape is -1.
    const tCase cases[] = {{40, 1}, {42, 0}, {41, -1}, {99, -1}};
    for (const tCase& c : cases) EXPECT_EQ(object.FindMappedShape(c.key), c.position) << c.key;
    EXPECT_EQ(object.GetMappedShapeBone(object.FindMappedShape(40)), 3);
    EXPECT_EQ(object.GetMappedShapeBone(-1), -1);
    // Three bones are listed, so position 3 is already outside, and the -1 of a failed search can
    // be passed straight in.
    EXPECT_EQ(object.GetMappedShapeBone(3), -1);
    EXPECT_EQ(cPhysicsObject().FindMappedShape(0), -1);
}
