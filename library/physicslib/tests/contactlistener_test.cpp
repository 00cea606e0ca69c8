#include "library/physicslib/common/contactlistener.h"

#include <gtest/gtest.h>

#include <vector>

#include "library/physicslib/common/physicslib.h"
#include "library/physicslib/common/physicsobject.h"
#include "platform/physics/physics.h"

namespace {

class cRecordingListener : public cContactListener {
public:
    bool OnContactAdded(cPhysicsObject* a, cPhysicsObject* b, uint32_t, uint32_t, const tContactPointInfo&,
                        tContactModifiers*) override {
        mAdded.push_back({a, b});
        return true;
    }
    void OnContactConfirmed(cPhysicsObject* a, cPhysicsObject* b, const tCollisionReport* report) override {
        mConfirmed.push_back({a, b});
        mReports.push_back(*report);
    }
    void OnContactProcess(cPhysicsObject*, cPhysicsObject*, tContactProcessModifiers*) override {}
    void OnContactRemoved(cPhysicsObject*, cPhysicsObject*) override {}

    struct tPair {
        cPhysicsObject* a;
        cPhysicsObject* b;
    };
    std::vector<tPair> mAdded, mConfirmed;
    std::vector<tCollisionReport> mReports;
};

class ContactListener : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(CreateLibPhysics(0x1100000));
        ASSERT_TRUE(gLibPhysics->Setup(false));
        gLibPhysics->AddContactListener(&mListener);
        mBox = physics::CreateBoxShape({0.5f, 0.5f, 0.5f});
        mCompound = physics::CreateCompoundShape();
        physics::tTransform far;
        far.position = {30.0f, 0.0f, 0.0f};
        physics::AddCompoundChild(mCompound, mBox, far);
        physics::AddCompoundChild(mCompound, mBox, physics::tTransform{});
    }
    void TearDown() override {
        for (cPhysicsObject* object : {&mPlayer, &mProp, &mOther}) gLibPhysics->ReleaseEntity(object, true);
        physics::DestroyShape(mCompound);
        physics::DestroyShape(mBox);
        DestroyLibPhysics();
        ResetPhysicsObjectIds();
    }
    void Run(int32_t frames = 20) {
        for (int32_t i = 0; i < frames; ++i) gLibPhysics->Update(1.0f / 60.0f);
    }
    cRecordingListener mListener;
    physics::cShape* mBox = nullptr;
    physics::cShape* mCompound = nullptr;
    cPhysicsObject mPlayer{8, 0x131F9DB, 0}, mProp{2, 0x13CDBFB, 0}, mOther{2, 0x13CDBFB, 0};
};

TEST_F(ContactListener, TheLowerTypeComesFirstWithItsShapeKey) {
    // The player's body is a compound whose second child meets the prop.
    gLibPhysics->CreateRigidBody(mCompound, COORD3(0.0f, 0.0f, 0.0f), QUAT(), MOTION_FIXED, 0.0f, &mPlayer, true,
                                 false);
    gLibPhysics->CreateRigidBody(mBox, COORD3(0.0f, 1.2f, 0.0f), QUAT(), MOTION_DYNAMIC, 1.0f, &mProp, true, false);
    Run();
    ASSERT_FALSE(mListener.mConfirmed.empty());
    for (const cRecordingListener::tPair& pair : mListener.mAdded) {
        EXPECT_EQ(pair.a, &mProp);
        EXPECT_EQ(pair.b, &mPlayer);
    }
    const tCollisionReport& report = mListener.mReports.front();
    EXPECT_EQ(report.mShapeKeyA, 0xFFFFu);
    EXPECT_EQ(report.mShapeKeyB, 1u);
    EXPECT_EQ(report.mEntityA, mProp.mEntity);
    EXPECT_EQ(report.mEntityB, mPlayer.mEntity);
    EXPECT_GT(mProp.GetPosition().y, 0.9f);
}

TEST_F(ContactListener, ABodyWithoutAnObjectIsRejectedWithoutACall) {
    physics::cBody* ground = gLibPhysics->CreateRigidBody(mBox, COORD3(0.0f, 0.0f, 0.0f), QUAT(), MOTION_FIXED, 0.0f,
                                                          &mOther, true, false);
    physics::SetUser(ground, nullptr, 0);
    gLibPhysics->CreateRigidBody(mBox, COORD3(0.0f, 1.2f, 0.0f), QUAT(), MOTION_DYNAMIC, 1.0f, &mProp, true, false);
    Run(60);
    EXPECT_TRUE(mListener.mAdded.empty());
    EXPECT_LT(mProp.GetPosition().y, 0.5f);
}

TEST_F(ContactListener, TwoBodiesOfOneObjectAreNotConfirmed) {
    physics::cBody* ground = gLibPhysics->CreateRigidBody(mBox, COORD3(0.0f, 0.0f, 0.0f), QUAT(), MOTION_FIXED, 0.0f,
                                                          &mOther, true, false);
    physics::SetUser(ground, &mProp, 1);
    gLibPhysics->CreateRigidBody(mBox, COORD3(0.0f, 1.2f, 0.0f), QUAT(), MOTION_DYNAMIC, 1.0f, &mProp, true, false);
    Run();
    EXPECT_FALSE(mListener.mAdded.empty());
    EXPECT_TRUE(mListener.mConfirmed.empty());
    physics::SetUser(ground, &mOther, 0);
}

TEST(CollisionReport, StartsWithoutKeysAndSwapsEverySide) {
    tCollisionReport report;
    EXPECT_EQ(report.mShapeKeyA, 0xFFFFu);
    EXPECT_EQ(report.mShapeKeyB, 0xFFFFu);
    report.mShapeKeyA = 0x12345;
    report.mMaterialB = 7;
    report.mHasMaterialB = true;
    report.mVelocityA = COORD3(1.0f, 0.0f, 0.0f);
    report.SwapSides();
    EXPECT_EQ(report.mShapeKeyB, 0x12345u);
    EXPECT_EQ(report.mShapeKeyA, 0xFFFFu);
    EXPECT_EQ(report.mMaterialA, 7u);
    EXPECT_TRUE(report.mHasMaterialA);
    EXPECT_EQ(report.mVelocityB.x, 1.0f);
}

}  // namespace
