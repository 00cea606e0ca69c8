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
    mObject.SetPosition({4.0f, 5.0f, 6.0f});
    EXPECT_EQ(mObject.GetPosition().z, 6.0f);
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
}

TEST_F(PhysicsObject, RotationsAreNormalisedAndTheZeroQuaternionRefused) {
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
    EXPECT_FLOAT_EQ(mObject.GetLinearVelocity().y, 2.0f);

    mObject.SetMotionType(MOTION_KEYFRAMED);
    EXPECT_EQ(mObject.GetMotionType(), MOTION_KEYFRAMED);
    mObject.RestoreMotionType();
    EXPECT_EQ(mObject.GetMotionType(), MOTION_DYNAMIC);
    // A dynamic body never made keyframed or fixed has no motion to go back to.
    mObject.RestoreMotionType();
    EXPECT_EQ(mObject.GetMotionType(), MOTION_FIXED);
    EXPECT_FLOAT_EQ(mObject.GetMass(), 0.0f);
}

TEST(PhysicsObjectWithoutBody, AnswersTheDefaults) {
    cPhysicsObject object(8, 0x131F9DB, 0);
    EXPECT_EQ(object.mId, -2);
    EXPECT_EQ(object.mType, 8u);
    EXPECT_EQ(object.mMask, 0x131F9DBu);
    EXPECT_TRUE(object.GetRotation() == QUAT(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(object.GetMass(), 0.0f);
    EXPECT_EQ(object.GetMotionType(), MOTION_FIXED);
    EXPECT_EQ(object.GetPosition().y, 0.0f);
    MATRIX44 matrix;
    matrix.m[3] = 5.0f;
    object.GetTransform(matrix);
    EXPECT_EQ(matrix.m[3], 0.0f);
    object.SetPosition({NOT_A_NUMBER, 0.0f, 0.0f});  // nothing to guard: no assertion
    EXPECT_EQ(object.AsKind1(), nullptr);
    EXPECT_EQ(object.AsKind11(), nullptr);
    for (uint32_t value : {7u, 8u, 9u}) object.AddValue(value);
    EXPECT_EQ(object.GetValueCount(), 3);
    EXPECT_EQ(*object.GetValue(2), 9u);
    EXPECT_EQ(object.GetValue(0), object.GetValue(5));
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
        EXPECT_EQ(kit.mTranslation.x, matrix.m[3]);
        EXPECT_EQ(kit.mTranslation.y, matrix.m[7]);
        EXPECT_EQ(kit.mTranslation.z, matrix.m[11]);
        // Same rotation up to sign.
        EXPECT_NEAR(std::fabs(kit.mRotation.Dot(q)), 1.0f, 1e-4f) << c.angle;
        MATRIX44 back;
        KitTransformToMatrix(kit, back);
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(back.m[i], matrix.m[i], 1e-4f) << i;
    }
}

}  // namespace
