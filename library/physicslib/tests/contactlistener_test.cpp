/*
 * Checks how the kit's contact events reach a contact listener and a proxy listener. The fixture
 * makes the library, registers a recording listener and shares a box and a compound shape among
 * the tests; most of them place two bodies, step the world and read the recorded pairs, while a
 * few hand a contact point or a manifold straight to the Deliver functions. The rule behind most
 * expectations is that the object with the lower type is side A, whatever order the kit met the
 * bodies in, and that all data given per side follows its object.
 */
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
                        tContactModifiers* out) override {
        mAdded.push_back({a, b});
        // An inverse mass factor of 0 makes side A infinitely heavy for this contact only; side B
        // keeps its own mass with a factor of 1. Without mApplyMassScaling the test would not be
        // asking for any scaling.
        if (mImmovableA) {
            out->mApplyMassScaling = true;
            out->mInverseMassFactorA = 0.0f;
            out->mInverseMassFactorB = 1.0f;
        }
        return true;
    }
    void OnContactConfirmed(cPhysicsObject* a, cPhysicsObject* b, const tCollisionReport* report) override {
        mConfirmed.push_back({a, b});
        // The report is copied, so the tests can read it after the call that delivered it has
        // returned.
        mReports.push_back(*report);
    }
    void OnContactProcess(cPhysicsObject* a, cPhysicsObject* b, tContactProcessModifiers*) override {
        mProcessed.push_back({a, b});
    }
    void OnContactRemoved(cPhysicsObject* a, cPhysicsObject* b) override { mRemoved.push_back({a, b}); }
    bool mImmovableA = false;

    struct tPair {
        cPhysicsObject* a;
        cPhysicsObject* b;
    };
    std::vector<tPair> mAdded, mConfirmed, mProcessed, mRemoved;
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
        // Child 0 sits 30 units away and child 1 at the origin, so a body near the origin can
        // touch only child 1. A key of 1 in a report therefore proves that the child was really
        // looked up.
        far.position = {30.0f, 0.0f, 0.0f};
        physics::AddCompoundChild(mCompound, mBox, far);
        physics::AddCompoundChild(mCompound, mBox, physics::tTransform{});
    }
    void TearDown() override {
        // The bodies are released before the shapes they use, and the compound before the box that
        // is its child. All three objects are released here, also those to which a test gave no
        // body.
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

// The player is created first, but type 2 comes before type 8, so the prop is side A. Its plain
// box has no child and reports the key 0xFFFF, while the player's compound reports child 1.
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
    physics::cBody* ground =
        gLibPhysics->CreateRigidBody(mBox, COORD3(0.0f, 0.0f, 0.0f), QUAT(), MOTION_FIXED, 0.0f, &mOther, true, false);
    // Clears the object that CreateRigidBody tied to the body. The contact then has no object on
    // one side: the listener is not asked and the prop falls through the ground.
    physics::SetUser(ground, nullptr, 0);
    gLibPhysics->CreateRigidBody(mBox, COORD3(0.0f, 1.2f, 0.0f), QUAT(), MOTION_DYNAMIC, 1.0f, &mProp, true, false);
    Run(60);
    EXPECT_TRUE(mListener.mAdded.empty());
    EXPECT_LT(mProp.GetPosition().y, 0.5f);
}

TEST_F(ContactListener, TwoBodiesOfOneObjectAreNotConfirmed) {
    physics::cBody* ground =
        gLibPhysics->CreateRigidBody(mBox, COORD3(0.0f, 0.0f, 0.0f), QUAT(), MOTION_FIXED, 0.0f, &mOther, true, false);
    // Both bodies now name the prop as their object. The contact is still offered to
    // OnContactAdded, but OnContactConfirmed is not called for an object that meets itself.
    physics::SetUser(ground, &mProp, 1);
    gLibPhysics->CreateRigidBody(mBox, COORD3(0.0f, 1.2f, 0.0f), QUAT(), MOTION_DYNAMIC, 1.0f, &mProp, true, false);
    Run();
    EXPECT_FALSE(mListener.mAdded.empty());
    EXPECT_TRUE(mListener.mConfirmed.empty());
    // Gives the ground body back to the object it was created for before TearDown releases them
    // all.
    physics::SetUser(ground, &mOther, 0);
}

TEST_F(ContactListener, ProcessAndRemovalComeInTypeOrder) {
    gLibPhysics->CreateRigidBody(mBox, COORD3(0.0f, 0.0f, 0.0f), QUAT(), MOTION_FIXED, 0.0f, &mPlayer, true, false);
    // At 0.99 the boxes already overlap by 0.01, so they touch from the first step and five steps
    // give exactly five process calls.
    gLibPhysics->CreateRigidBody(mBox, COORD3(0.0f, 0.99f, 0.0f), QUAT(), MOTION_DYNAMIC, 1.0f, &mProp, true, false);
    Run(5);
    ASSERT_EQ(mListener.mProcessed.size(), 5u);
    EXPECT_EQ(mListener.mProcessed[0].a, &mProp);
    EXPECT_EQ(mListener.mProcessed[0].b, &mPlayer);
    EXPECT_TRUE(mListener.mRemoved.empty());
    // Removing the body reports the lost contacts during this call, with no further step: one
    // removal for each contact that was added.
    gLibPhysics->RemoveEntity(mProp.mEntity);
    ASSERT_FALSE(mListener.mRemoved.empty());
    EXPECT_EQ(mListener.mRemoved.size(), mListener.mAdded.size());
    EXPECT_EQ(mListener.mRemoved[0].a, &mProp);
    EXPECT_EQ(mListener.mRemoved[0].b, &mPlayer);
}

// The player (type 8) drops onto a prop (type 2) resting on a fixed block; the listener makes the
// prop, its A side, immovable by that contact, so the player's landing does not press the prop down.
TEST_F(ContactListener, MassFactorsFollowTheirSideWhateverTheKitsOrder) {
    physics::cShape* wide = physics::CreateBoxShape({2.0f, 0.5f, 2.0f});
    mListener.mImmovableA = true;
    gLibPhysics->SetCollisionFilter(nullptr);
    gLibPhysics->CreateRigidBody(mBox, COORD3(0.0f, 2.0f, 0.0f), QUAT(), MOTION_DYNAMIC, 50.0f, &mPlayer, true, false);
    gLibPhysics->CreateRigidBody(wide, COORD3(0.0f, 0.0f, 0.0f), QUAT(), MOTION_DYNAMIC, 1.0f, &mProp, true, false);
    mProp.SetLinearVelocity({0.0f, 0.0f, 0.0f});
    // Without gravity only the contact can change either velocity, so the prop's speed near 0
    // shows that the player's 50 units of mass did not push it. The player covers the gap of 1 at
    // speed 3 in about 20 steps, well within the 40 that are run.
    physics::cWorld::Get()->SetGravity({0.0f, 0.0f, 0.0f});
    mPlayer.SetLinearVelocity({0.0f, -3.0f, 0.0f});
    Run(40);
    ASSERT_FALSE(mListener.mAdded.empty());
    EXPECT_NEAR(mProp.GetLinearVelocity().y, 0.0f, 0.05f);
    EXPECT_GT(mPlayer.GetLinearVelocity().y, -0.5f);
    // The wide box belongs to this test, so the prop that uses it must be released before the
    // shape is destroyed and cannot wait for TearDown.
    gLibPhysics->ReleaseEntity(&mProp, true);
    physics::DestroyShape(wide);
}

// A zombie proxy's kind; without an owner it is left out of mass scaling during automated tests.
class cKind3Object : public cPhysicsObject {
public:
    using cPhysicsObject::cPhysicsObject;
    cPhysicsObject* AsKind3() override { return this; }
};

// The contact is delivered by hand, so no world step is needed. The listener asks for mass scaling
// each time: the ownerless zombie gets it only with the switch off, and once it has an owner it
// gets it with the switch on as well.
TEST_F(ContactListener, AutomatedTestsScaleNoContactOfAnOwnerlessZombieProxy) {
    cKind3Object zombie(16, 0x229B9FB, 0);
    physics::cBody* body =
        gLibPhysics->CreateRigidBody(mBox, COORD3(0.0f, 0.0f, 0.0f), QUAT(), MOTION_FIXED, 0.0f, &zombie, false, false);
    physics::tContactPoint point;
    point.bodies[0] = body;
    gLibPhysics->CreateRigidBody(mBox, COORD3(0.0f, 1.0f, 0.0f), QUAT(), MOTION_DYNAMIC, 1.0f, &mProp, false, false);
    point.bodies[1] = mProp.mEntity;
    mListener.mImmovableA = true;
    for (bool automated : {false, true}) {
        gAutomatedTestSwitch = automated;
        physics::tContactResponse response;
        EXPECT_TRUE(DeliverContactAdded(mListener, point, response));
        EXPECT_EQ(response.scaleMasses, !automated);
    }
    // The switch is a global and outlives the test, so it is put back here and again at the end.
    gAutomatedTestSwitch = false;
    int owner = 0;
    // The owner only has to be non-null here, so the address of a local int will do.
    zombie.mOwner = &owner;
    gAutomatedTestSwitch = true;
    physics::tContactResponse response;
    DeliverContactAdded(mListener, point, response);
    EXPECT_TRUE(response.scaleMasses);
    // The prop is the A side (type 2 before 16): its factor of 0 lands on its own kit body.
    EXPECT_EQ(response.inverseMassScale[1][3], 0.0f);
    EXPECT_EQ(response.inverseMassScale[0][3], 1.0f);
    gAutomatedTestSwitch = false;
    // TearDown does not know this local object, so its body is released before the object goes out
    // of scope.
    gLibPhysics->ReleaseEntity(&zombie, false);
}

// Answers false for every object but mChange, whose plane it alters and reports as changed.
class cPlaneListener : public cProxyListener {
public:
    bool OnSurface(cPhysicsObject* object, tSurfacePlane* plane) override {
        mSeen.push_back(object);
        if (object != mChange) return false;
        plane->mPlane[3] = 9.0f;
        return true;
    }
    void OnCharacterInteraction(tCharacterInteraction* interaction) override { mInteraction = *interaction; }
    cPhysicsObject* mChange = nullptr;
    std::vector<cPhysicsObject*> mSeen;
    tCharacterInteraction mInteraction;
};

TEST_F(ContactListener, ProxyPlanesAreWrittenBackWhenChangedAndStillPastThePoints) {
    physics::cBody* first =
        gLibPhysics->CreateRigidBody(mBox, COORD3(), QUAT(), MOTION_FIXED, 0.0f, &mPlayer, false, false);
    physics::cBody* second =
        gLibPhysics->CreateRigidBody(mBox, COORD3(), QUAT(), MOTION_FIXED, 0.0f, &mProp, false, false);
    tProxyManifold manifold;
    manifold.mNumPoints = 2;
    manifold.mBodies[0] = first;
    manifold.mBodies[1] = second;
    // One plane more than there are points: planes 0 and 1 belong to the two bodies, and plane 2
    // has no body to ask about.
    manifold.mNumPlanes = 3;
    for (tSurfacePlane& plane : manifold.mPlanes) {
        plane.mPlane[3] = 1.0f;
        plane.mVelocity[0] = 2.0f;
    }
    cPlaneListener listener;
    listener.mChange = &mProp;
    DeliverProxyManifold(listener, manifold);
    // Two calls for three planes: the listener is not asked about the plane without a point, whose
    // velocity is cleared instead. The changed plane takes the new distance 9 and keeps its
    // velocity of 2.
    ASSERT_EQ(listener.mSeen.size(), 2u);
    EXPECT_EQ(manifold.mPlanes[0].mPlane[3], 1.0f);
    EXPECT_EQ(manifold.mPlanes[1].mPlane[3], 9.0f);
    EXPECT_EQ(manifold.mPlanes[1].mVelocity[0], 2.0f);
    EXPECT_EQ(manifold.mPlanes[2].mVelocity[0], 0.0f);  // past the points

    // The default keeps every plane as it was, but for the planes past the points.
    cProxyListener keeper;
    // Set again because the first delivery cleared it; otherwise the check below would pass
    // without the second delivery doing anything.
    manifold.mPlanes[2].mVelocity[0] = 2.0f;
    DeliverProxyManifold(keeper, manifold);
    EXPECT_EQ(manifold.mPlanes[1].mPlane[3], 9.0f);
    EXPECT_EQ(manifold.mPlanes[2].mVelocity[0], 0.0f);

    // Interactions list each object once.
    tProxyManifold other;
    other.mNumPoints = 2;
    other.mBodies[0] = second;
    other.mBodies[1] = first;
    // The two manifolds name four bodies, first, second, second, first. The repeats are dropped
    // and the objects keep the order in which they first appear.
    DeliverCharacterInteraction(listener, COORD3(), COORD3(0.0f, 1.0f, 0.0f), manifold, other);
    EXPECT_EQ(listener.mInteraction.mNumObjects, 2);
    EXPECT_EQ(listener.mInteraction.mObjects[0], &mPlayer);
    EXPECT_EQ(listener.mInteraction.mObjects[1], &mProp);
}

TEST(CollisionReport, StartsWithoutKeysAndSwapsEverySide) {
    tCollisionReport report;
    EXPECT_EQ(report.mShapeKeyA, 0xFFFFu);
    EXPECT_EQ(report.mShapeKeyB, 0xFFFFu);
    // Each field is filled on one side only, so a value that was copied instead of swapped, or
    // left behind, would show. The flag that says a material is present must move with the
    // material.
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
