/*
 * Checks character proxies with their three kinds of backing: a phantom with a character proxy, a
 * character rigid body, or a plain rigid body. Callers set a velocity and then integrate, and the
 * tests compare the position, the world's lock count or the support state afterwards. The fixture
 * owns the proxies, objects and shapes its helpers make and releases them in that order. The later
 * tests cover the listeners, which see and change contact planes, and the function that turns a
 * wanted surface velocity into a world velocity.
 */
#include "library/physicslib/common/physicsproxyobject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "library/physicslib/common/contactlistener.h"
#include "library/physicslib/common/physicslib.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/testing/testsupport.h"
#include "platform/physics/physics.h"

namespace {

using testsupport::cAssertRecorder;

// The gap a proxy keeps to surfaces. The capsule is 0.6 + RADIUS = 0.9 from centre to foot, so a
// standing proxy has its centre at 0.9 + KEEP = 0.95.
constexpr float KEEP = 0.05f;
constexpr float RADIUS = 0.3f;

// A physics library with a fixed floor of type 1 at y = 0.
class ProxyWorld : public ::testing::Test {
protected:
    void SetUp() override {
        cAssertRecorder::Clear();
        ASSERT_TRUE(CreateLibPhysics(0x1100000));
        ASSERT_TRUE(gLibPhysics->Setup(false));
        mFloorShape = physics::CreateBoxShape({50.0f, 1.0f, 50.0f});
        mFloor.mType = 1;
        gLibPhysics->CreateRigidBody(mFloorShape, COORD3(0.0f, -1.0f, 0.0f), QUAT(), MOTION_FIXED, 0.0f, &mFloor, true,
                                     false);
        mCapsule = physics::CreateCapsuleShape(RADIUS, 1.2f);
        mSmall = physics::CreateSphereShape(0.2f);
    }
    void TearDown() override {
        // Users go before what they use: proxies and bodies first, then the shapes, then the
        // library with its heap.
        for (cPhysicsProxyObject* proxy : mProxies) {
            gLibPhysics->ReleaseProxy(proxy);
            delete proxy;
        }
        for (cPhysicsObject* object : mObjects) {
            gLibPhysics->ReleaseEntity(object, true);
            delete object;
        }
        gLibPhysics->ReleaseEntity(&mFloor, true);
        // The shapes live in the physics heap.
        for (physics::cShape* shape : {mFloorShape, mCapsule, mSmall}) physics::DestroyShape(shape);
        for (physics::cShape* shape : mShapes) physics::DestroyShape(shape);
        DestroyLibPhysics();
        ResetPhysicsObjectIds();
        cAssertRecorder::Clear();
    }
    // An actor proxy whose capsule centre is at the position, its phantom in the world.
    cActorProxyObject* MakeActorProxy(const COORD3& position, uint32_t type = 8) {
        // Slots 0 and 2 are the filled ones; slot 1 stays empty for the test on switching shapes.
        // The capsule's offset of -0.9 leads from its centre to its foot.
        auto* proxy = new cActorProxyObject(type, 0x131F9DB, 0);
        proxy->SetShape(0, mCapsule, -0.9f);
        proxy->SetShape(2, mSmall, -0.15f);
        physics::tTransform pose;
        pose.position = {position.x, position.y, position.z};
        physics::tCharacterProxyInfo info;
        info.phantom = physics::CreateShapePhantom(mCapsule, pose, proxy, 0);
        info.position = pose.position;
        info.keepDistance = KEEP;
        info.refreshManifoldInCheckSupport = true;
        info.characterMass = 90.0f;
        // 45 degrees in radians; the support test tilts its slope to 50 so that it counts as too
        // steep.
        info.maxSlope = 0.7853982f;
        gLibPhysics->AddPhantom(info.phantom);
        // An EXPECT, since gtest's ASSERT_ macros return without a value and cannot be used in a
        // function that returns a pointer. The proxy is listed for release either way.
        EXPECT_TRUE(gLibPhysics->CreateCharacterProxy(info, proxy, &mOwner));
        mProxies.push_back(proxy);
        return proxy;
    }
    // A zombie-like proxy backed by a character rigid body, or by a plain rigid body.
    cActorProxyObject* MakeBodyProxy(int32_t kind, const COORD3& position) {
        auto* proxy = new cActorProxyObject(16, 0x229B9FB, 0);
        // The shape has to be in its slot before CreateBacking, which gives the new body the shape
        // of slot 0. The body stays outside the world until the test calls AddToWorld.
        proxy->SetShape(0, mCapsule, 0.0f);
        tProxyDescription description;
        description.mKind = kind;
        description.mCharacterRigidBodyInfo.position = {position.x, position.y, position.z};
        description.mCharacterRigidBodyInfo.mass = 30.0f;
        description.mCharacterRigidBodyInfo.maxForce = 1000.0f;
        description.mRigidBodyInfo.mPosition = position;
        proxy->CreateBacking(description);
        mProxies.push_back(proxy);
        return proxy;
    }
    cPhysicsObject* AddBox(const COORD3& half, const COORD3& at, uint32_t type, eMotionType motion,
                           const QUAT& rotation = QUAT()) {
        physics::cShape* shape = physics::CreateBoxShape({half.x, half.y, half.z});
        // Each box has its own shape, kept in this list until TearDown has released the bodies.
        mShapes.push_back(shape);
        auto* object = new cPhysicsObject(type, 0xFFFFFFFF, 0);
        gLibPhysics->CreateRigidBody(shape, at, rotation, motion, motion == MOTION_DYNAMIC ? 5.0f : 0.0f, object, true,
                                     false);
        mObjects.push_back(object);
        return object;
    }
    // A running total that does not go down when the lock is given back, so tests compare it with
    // an earlier reading.
    uint32_t Locks() const { return physics::cWorld::Get()->GetLockCount(); }

    physics::cShape* mFloorShape = nullptr;
    physics::cShape* mCapsule = nullptr;
    physics::cShape* mSmall = nullptr;
    std::vector<physics::cShape*> mShapes;
    cPhysicsObject mFloor;
    std::vector<cPhysicsProxyObject*> mProxies;
    std::vector<cPhysicsObject*> mObjects;
    int mOwner = 0;
};

TEST_F(ProxyWorld, VelocityGoesThroughSetVelocityOnly) {
    cActorProxyObject* proxy = MakeActorProxy(COORD3(0.0f, 0.9f + KEEP, 0.0f));
    // The base class's setter has no effect on a proxy: the velocity read back is still zero.
    proxy->SetLinearVelocity(COORD3(3.0f, 0.0f, 0.0f));
    EXPECT_EQ(proxy->GetLinearVelocity(), COORD3(0.0f, 0.0f, 0.0f));
    proxy->SetVelocity(COORD3(3.0f, 0.0f, 0.0f), 0.1f);
    EXPECT_EQ(proxy->GetLinearVelocity(), COORD3(3.0f, 0.0f, 0.0f));
    // 3 m/s for 0.1 s is 0.3 m. Deactivating stops the movement but keeps the velocity, so the
    // step after Activate adds another 0.3 without a new SetVelocity.
    proxy->Integrate(0.1f);
    EXPECT_NEAR(proxy->GetPosition().x, 0.3f, 1e-4f);
    // Deactivated, it keeps still.
    proxy->Deactivate(false);
    proxy->Integrate(0.1f);
    EXPECT_NEAR(proxy->GetPosition().x, 0.3f, 1e-4f);
    proxy->Activate(false);
    proxy->Integrate(0.1f);
    EXPECT_NEAR(proxy->GetPosition().x, 0.6f, 1e-4f);
}

TEST_F(ProxyWorld, AStepRunsUnderTheWorldLockAlsoWhenItsCallerHoldsIt) {
    cActorProxyObject* proxy = MakeActorProxy(COORD3(0.0f, 0.9f + KEEP, 0.0f));
    proxy->SetVelocity(COORD3(3.0f, 0.0f, 0.0f), 0.1f);
    physics::cWorld& world = *physics::cWorld::Get();
    const uint32_t before = Locks();
    proxy->Integrate(0.1f);
    EXPECT_EQ(Locks(), before + 1);
    EXPECT_EQ(world.GetLockDepth(), 0);
    // The actor controller holds the lock across its step: the proxy takes it once more and gives it back.
    world.Lock();
    proxy->Integrate(0.1f);
    EXPECT_EQ(world.GetLockDepth(), 1);
    world.Unlock();
    // One lock from the first step, one taken by the test and one nested inside the second step.
    // The depth falls back to 1 and not 0, so a step gives up its own lock and leaves the
    // caller's.
    EXPECT_EQ(Locks(), before + 3);
    EXPECT_NEAR(proxy->GetPosition().x, 0.6f, 1e-4f);
    // A step below a microsecond neither locks nor moves.
    proxy->Integrate(1e-7f);
    EXPECT_EQ(Locks(), before + 3);
    EXPECT_NEAR(proxy->GetPosition().x, 0.6f, 1e-4f);
}

TEST_F(ProxyWorld, OnlyARealSwitchOfShapeTouchesThePhantomAndTheLock) {
    cActorProxyObject* proxy = MakeActorProxy(COORD3(0.0f, 3.0f, 0.0f));
    const uint32_t before = Locks();
    proxy->SelectShape(0);  // the current one
    proxy->SelectShape(1);  // no shape
    // Slots run from 0 to 10, so 11 and -1 lie just outside. Refusing them, like the empty slot,
    // has to happen before any lock is taken.
    proxy->SelectShape(11);
    proxy->SelectShape(-1);
    EXPECT_EQ(Locks(), before);
    EXPECT_EQ(proxy->GetShapeIndex(), 0);
    EXPECT_EQ(physics::GetPhantomShape(proxy->mPhantom), mCapsule);
    proxy->SelectShape(2);
    // The phantom leaves the world to get its new shape and enters it again, with one lock for
    // each.
    EXPECT_EQ(Locks(), before + 2);  // out and back in
    EXPECT_EQ(proxy->GetShapeIndex(), 2);
    EXPECT_EQ(physics::GetPhantomShape(proxy->mPhantom), mSmall);
    EXPECT_TRUE(physics::IsInWorld(proxy->mPhantom));
    EXPECT_FLOAT_EQ(proxy->GetShapeOffset(), -0.15f);
}

TEST_F(ProxyWorld, ACharacterRigidBodyTakesVelocityDirectlyOrThroughItsSetter) {
    cActorProxyObject* proxy = MakeBodyProxy(1, COORD3(0.0f, 3.0f, 0.0f));
    ASSERT_NE(proxy->mCharacterRigidBody, nullptr);
    EXPECT_EQ(proxy->GetRigidBody(), proxy->mCharacterRigidBody->GetBody());
    EXPECT_EQ(physics::GetShape(proxy->GetRigidBody()), mCapsule);
    // With a time of 0 the velocity is written as it is; with a positive time it goes through the
    // force limit.
    proxy->SetVelocity(COORD3(20.0f, 0.0f, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(proxy->GetLinearVelocity().x, 20.0f);
    // Through the setter: 1000 N on 30 kg for 0.1 s changes it by at most 3.33.
    proxy->SetVelocity(COORD3(0.0f, 0.0f, 0.0f), 0.1f);
    EXPECT_NEAR(proxy->GetLinearVelocity().x, 20.0f - 1000.0f / 30.0f * 0.1f, 1e-3f);
    // Neither motion takes a velocity from the proxy, whether it comes with a time or without.
    for (physics::eMotion motion : {physics::eMotion::KEYFRAMED, physics::eMotion::FIXED}) {
        physics::SetMotion(proxy->GetRigidBody(), motion);
        const COORD3 before = proxy->GetLinearVelocity();
        proxy->SetVelocity(COORD3(1.0f, 2.0f, 3.0f), 0.0f);
        proxy->SetVelocity(COORD3(1.0f, 2.0f, 3.0f), 0.1f);
        EXPECT_EQ(proxy->GetLinearVelocity(), before);
    }
}

TEST_F(ProxyWorld, APlainRigidBodyIsTheThirdBacking) {
    cActorProxyObject* proxy = MakeBodyProxy(2, COORD3(1.0f, 4.0f, 2.0f));
    ASSERT_NE(proxy->mRigidBody, nullptr);
    EXPECT_EQ(proxy->mEntity, nullptr);  // proxies keep the base's entity empty
    EXPECT_EQ(proxy->GetEntity(), proxy->mRigidBody->mBody);
    EXPECT_EQ(proxy->GetPosition(), COORD3(1.0f, 4.0f, 2.0f));
    proxy->AddToWorld();
    EXPECT_TRUE(physics::IsInWorld(proxy->GetRigidBody()));
    proxy->SetVelocity(COORD3(0.0f, 0.0f, 2.0f), 0.1f);
    // The plain body takes the whole velocity even with a time given; the force limit belongs to
    // the character body.
    EXPECT_FLOAT_EQ(proxy->GetLinearVelocity().z, 2.0f);
    proxy->RemoveFromWorld();
    EXPECT_FALSE(physics::IsInWorld(proxy->GetRigidBody()));
}

TEST_F(ProxyWorld, WithoutABackingNothingMoves) {
    // Made on the stack and left out of mProxies, because there is no backing to release. Its
    // getters answer zeros and the identity rotation.
    cActorProxyObject proxy(8, 0x131F9DB, 0);
    proxy.SetPosition(COORD3(1.0f, 2.0f, 3.0f));
    proxy.SetVelocity(COORD3(1.0f, 0.0f, 0.0f), 0.1f);
    proxy.AddToWorld();
    EXPECT_EQ(proxy.GetPosition(), COORD3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(proxy.GetLinearVelocity(), COORD3(0.0f, 0.0f, 0.0f));
    const QUAT rotation = proxy.GetRotation();
    EXPECT_EQ(rotation.w, 1.0f);
    EXPECT_EQ(proxy.CheckSupport(nullptr, nullptr, 0), 0);
}

int gAssertLine = 0;
std::string gAssertText;
// Stands in for the assertion handler to catch the line as well as the text. The results sit in
// globals because a plain function has nowhere else to keep them.
void RecordLine(const char* expression, const char*, int line) {
    gAssertText = expression;
    gAssertLine = line;
}

TEST_F(ProxyWorld, ANanPositionIsRefused) {
    cActorProxyObject* proxy = MakeActorProxy(COORD3(0.0f, 3.0f, 0.0f));
    const tAssertHook saved = gAssertHandler;
    gAssertHandler = RecordLine;
    proxy->SetPosition(COORD3(std::nanf(""), 1.0f, 1.0f));
    // Put back before the checks, so that later assertions reach the usual handler again.
    gAssertHandler = saved;
    EXPECT_NE(gAssertText.find("!IsNan(pos.x) && !IsNan(pos.y) && !IsNan(pos.z)"), std::string::npos);
    EXPECT_EQ(gAssertLine, 516);
    EXPECT_EQ(proxy->GetPosition(), COORD3(0.0f, 3.0f, 0.0f));
}

TEST(ActorProxyObject, PoseTablesIgnoreIndicesOutsideTheirElevenSlots) {
    cActorProxyObject proxy(8, 0x131F9DB, 0);
    // 13 values are offered and 11 fit; the last one kept is 100 + 10 = 110. Unlike the base
    // object, a proxy answers null for an index outside.
    for (uint32_t i = 0; i < 13; ++i) proxy.AddValue(100 + i);
    EXPECT_EQ(proxy.GetValueCount(), 11);
    EXPECT_EQ(*proxy.GetValue(10), 110u);
    EXPECT_EQ(proxy.GetValue(11), nullptr);
    EXPECT_EQ(proxy.GetValue(-1), nullptr);
    // Any non-null address will do here: the point is that the slot outside the table does not
    // take it.
    proxy.SetShape(11, reinterpret_cast<physics::cShape*>(&proxy), 1.0f);
    proxy.SetShapeOffset(-1, 1.0f);
    proxy.SetShapeExtra(11, 1.0f);
    EXPECT_EQ(proxy.GetShape(11), nullptr);
    EXPECT_EQ(proxy.GetShapeSlotCount(), 11);
    for (float offset : proxy.mShapeOffsets) EXPECT_EQ(offset, 0.0f);
}

TEST(ActorProxyObject, GroundProjectionUsesTheOffsetAndTheExtraAlongTheHeading) {
    cActorProxyObject proxy(8, 0x131F9DB, 0);
    proxy.SetShapeOffset(0, 0.5f);
    COORD3 out;
    proxy.ProjectOntoGround(out, COORD3(1.0f, 2.0f, 3.0f), 1.0f);
    EXPECT_EQ(out, COORD3(1.0f, 1.5f, 3.0f));  // no extra: only the offset
    proxy.SetShapeExtra(0, 2.0f);
    // The shape is moved by its extra along (sin, cos) of the heading: with 0.5 and an extra of 2,
    // x goes from 1 to about 1.96 and z from 3 to about 4.76. ProjectFromGround undoes both this
    // and the offset.
    const float heading = 0.5f;
    proxy.ProjectOntoGround(out, COORD3(1.0f, 2.0f, 3.0f), heading);
    EXPECT_NEAR(out.x, 1.0f + std::sin(heading) * 2.0f, 1e-6f);
    EXPECT_NEAR(out.y, 1.5f, 1e-6f);
    EXPECT_NEAR(out.z, 3.0f + std::cos(heading) * 2.0f, 1e-6f);
    COORD3 back;
    proxy.ProjectFromGround(back, out, heading);
    EXPECT_NEAR(back.x, 1.0f, 1e-5f);
    EXPECT_NEAR(back.y, 2.0f, 1e-5f);
    EXPECT_NEAR(back.z, 3.0f, 1e-5f);
}

TEST_F(ProxyWorld, AnActorsBoxIsAStandingCharactersWhateverTheShape) {
    cActorProxyObject* proxy = MakeActorProxy(COORD3(1.0f, 2.0f, 3.0f));
    tOrientedBox box;
    proxy->GetOrientedBox(box, 5.0f);
    // The position is the foot of the box: 2 + 0.9144 = 2.9144. The margin of 5 passed in changes
    // nothing.
    EXPECT_NEAR(box.mCenter.y, 2.9144f, 1e-5f);
    EXPECT_EQ(box.mCenter.x, 1.0f);
    EXPECT_EQ(box.mHalfExtents, COORD3(0.65f, 0.9144f, 0.65f));
    EXPECT_EQ(box.mRotation.w, 1.0f);
}

TEST_F(ProxyWorld, CopyStateTakesPositionVelocityActivityAndShapeValues) {
    cActorProxyObject* from = MakeActorProxy(COORD3(4.0f, 3.0f, 0.0f));
    cActorProxyObject* to = MakeActorProxy(COORD3(-4.0f, 3.0f, 0.0f));
    from->SetVelocity(COORD3(1.0f, 0.0f, 0.0f), 0.0f);
    from->Deactivate(false);
    from->SetShapeExtra(4, 0.25f);
    from->SetShapeOffset(4, -0.3f);
    // Written directly, since slot 4 has no shape and SelectShape turns down an empty slot.
    from->mShapeIndex = 4;
    to->CopyStateFrom(*from);
    EXPECT_EQ(to->GetPosition(), COORD3(4.0f, 3.0f, 0.0f));
    EXPECT_EQ(to->GetLinearVelocity(), COORD3(1.0f, 0.0f, 0.0f));
    EXPECT_FALSE(to->mActive);
    EXPECT_EQ(to->mShapeIndex, 4);
    EXPECT_EQ(to->mShapeExtras[4], 0.25f);
    EXPECT_EQ(to->mShapeOffsets[4], -0.3f);
    EXPECT_EQ(to->GetShape(2), mSmall);  // shapes stay its own
}

class cWalkThroughListener : public cProxyListener {
public:
    bool OnSurface(cPhysicsObject* object, tSurfacePlane* plane) override {
        surfaces.push_back(object);
        // Raising the plane's last component moves the plane away, so the proxy can pass. The
        // floor has type 1 and keeps its plane, and the object is tested for null before its type
        // is read.
        if (object && object->mType == 2) plane->mPlane[3] = 1.0f;  // props stop blocking
        return true;
    }
    void OnContactAdded(cPhysicsObject* object, const COORD3*, const COORD3*) override { added.push_back(object); }
    std::vector<cPhysicsObject*> surfaces, added;
};

TEST_F(ProxyWorld, TheProxysListenerShapesItsPlanes) {
    // The crate fills x = 0.5 to 1.5 and y = 0 to 2, right across the proxy's way.
    cPhysicsObject* crate = AddBox(COORD3(0.5f, 1.0f, 0.5f), COORD3(1.0f, 1.0f, 0.0f), 2, MOTION_FIXED);
    cActorProxyObject* proxy = MakeActorProxy(COORD3(0.0f, 0.9f + KEEP, 0.0f));
    auto* listener = new cWalkThroughListener();
    proxy->mOwnedListener = listener;  // the proxy deletes it
    gLibPhysics->AddProxyListener(listener, proxy);
    // 20 steps of 3 / 30 = 0.1 m make 2 m. The velocity is set again before each step, so nothing
    // lost in one step carries over to the next.
    for (int32_t i = 0; i < 20; ++i) {
        proxy->SetVelocity(COORD3(3.0f, 0.0f, 0.0f), 0.0f);
        proxy->Integrate(1.0f / 30.0f);
    }
    EXPECT_NEAR(proxy->GetPosition().x, 2.0f, 1e-3f);  // straight through the crate
    ASSERT_FALSE(listener->added.empty());
    EXPECT_EQ(listener->added[0], &mFloor);
    bool sawCrate = false;
    for (cPhysicsObject* object : listener->surfaces) sawCrate = sawCrate || object == crate;
    EXPECT_TRUE(sawCrate);
}

// ---- Support ----

TEST_F(ProxyWorld, SupportStatesOfTheThreeBackings) {
    // A slope of type 8 tilted 50 degrees (too steep to stand on) far from the floor.
    const float angle = 0.8726646f;
    AddBox(COORD3(3.0f, 0.5f, 3.0f), COORD3(20.0f, 10.0f, 0.0f), 8, MOTION_FIXED,
           QUAT(std::sin(angle / 2), 0.0f, 0.0f, std::cos(angle / 2)));
    const COORD3 normal(0.0f, std::cos(angle), std::sin(angle));
    const COORD3 surface = COORD3(20.0f, 10.0f, 0.0f) + normal * 0.5f;
    // The capsule's lower end sits RADIUS + KEEP from the slope along its normal, and the centre
    // is 0.6 above that end.
    const COORD3 onSlope = surface + normal * (RADIUS + KEEP) + COORD3(0.0f, 0.6f, 0.0f);

    cActorProxyObject* standing = MakeActorProxy(COORD3(0.0f, 0.9f + KEEP, 0.0f));
    cActorProxyObject* leaning = MakeActorProxy(onSlope);
    COORD3 supportNormal;
    EXPECT_EQ(standing->CheckSupport(&supportNormal, nullptr, 0), 2);
    EXPECT_NEAR(supportNormal.y, 1.0f, 1e-4f);
    EXPECT_EQ(standing->CheckSupport(nullptr, nullptr, 8), 2);  // the fixed floor holds whatever the mask
    // The steep slope gives three answers depending on the mask: 3 when the mask contains its type
    // 8, 0 when it names other types, and 1 when it is 0. Ground that can be stood on gives 2.
    EXPECT_EQ(leaning->CheckSupport(nullptr, nullptr, 8), 3);
    EXPECT_EQ(leaning->CheckSupport(nullptr, nullptr, 2), 0);
    EXPECT_EQ(leaning->CheckSupport(nullptr, nullptr, 0), 1);

    cActorProxyObject* falling = MakeBodyProxy(2, COORD3(0.0f, 10.0f, 0.0f));
    falling->AddToWorld();
    EXPECT_EQ(falling->CheckSupport(nullptr, nullptr, 0), 0);
    // Resting a little above the floor: planes closer than 0.1 count as touching.
    cActorProxyObject* resting = MakeBodyProxy(2, COORD3(5.0f, 0.9f + 0.05f, 0.0f));
    resting->AddToWorld();
    COORD3 restingNormal;
    EXPECT_EQ(resting->CheckSupport(&restingNormal, nullptr, 0), 2);
    EXPECT_NEAR(restingNormal.y, 1.0f, 1e-4f);
    cActorProxyObject* hovering = MakeBodyProxy(2, COORD3(-5.0f, 0.9f + 0.15f, 0.0f));
    hovering->AddToWorld();
    EXPECT_EQ(hovering->CheckSupport(nullptr, nullptr, 0), 0);

    cActorProxyObject* character = MakeBodyProxy(1, COORD3(8.0f, 0.9f, 0.0f));
    character->AddToWorld();
    EXPECT_EQ(character->CheckSupport(nullptr, nullptr, 0), 2);
    EXPECT_TRUE(character->IsTouching(&mFloor));
}

TEST_F(ProxyWorld, TouchingNamesTheObjectsUnderTheProxy) {
    cActorProxyObject* standing = MakeActorProxy(COORD3(0.0f, 0.9f + KEEP, 0.0f));
    cActorProxyObject* flying = MakeActorProxy(COORD3(6.0f, 5.0f, 0.0f));
    cPhysicsObject* crate = AddBox(COORD3(0.5f, 0.5f, 0.5f), COORD3(3.0f, 0.5f, 0.0f), 2, MOTION_FIXED);
    EXPECT_TRUE(standing->IsTouching(&mFloor));
    EXPECT_FALSE(standing->IsTouching(crate));
    EXPECT_FALSE(flying->IsTouching(&mFloor));
}

TEST_F(ProxyWorld, OnlyFastObjectsHeadingForItApproach) {
    cActorProxyObject* target = MakeBodyProxy(2, COORD3(0.0f, 5.0f, 0.0f));
    target->AddToWorld();
    // The two types that count as approaching. They are passed with the time and reach by address,
    // and all four stay the same for each case, so the answer depends on the mover's type and
    // velocity alone.
    const uint32_t zombie = 16, vehicle = 256;
    const float time = 1.0f, reach = 4.0f;
    struct tCase {
        const char* name;
        uint32_t type;
        COORD3 velocity;
        bool approaches;
    } cases[] = {
        {"fast and heading for it", vehicle, COORD3(-3.0f, 0.0f, 0.0f), true},
        {"too slow", vehicle, COORD3(-0.5f, 0.0f, 0.0f), false},
        {"heading away", vehicle, COORD3(3.0f, 0.0f, 0.0f), false},
        {"another type", 2, COORD3(-3.0f, 0.0f, 0.0f), false},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.name);
        cPhysicsObject* mover = AddBox(COORD3(0.5f, 0.5f, 0.5f), COORD3(3.0f, 5.0f, 0.0f), c.type, MOTION_KEYFRAMED);
        physics::SetLinearVelocity(mover->mEntity, {c.velocity.x, c.velocity.y, c.velocity.z});
        EXPECT_EQ(target->IsApproachedBy(&zombie, &vehicle, &time, &reach), c.approaches);
        // Out of the world before the next case, which puts its own mover in the same place. The
        // object stays on the fixture's list and is released in TearDown.
        gLibPhysics->RemoveEntity(mover->mEntity);
    }
    cActorProxyObject proxyWithoutBody(8, 0, 0);
    EXPECT_FALSE(proxyWithoutBody.IsApproachedBy(&zombie, &vehicle, &time, &reach));
}

TEST(CalculateSurfaceMovement, TurnsTheSurfaceFrameVelocityIntoTheWorld) {
    // On flat ground the frame's axes are (0, 0, -1), (1, 0, 0) and up, so a wanted (1, 2, 3)
    // becomes 1 * (0, 0, -1) + 2 * (1, 0, 0) + 3 * (0, 1, 0) = (2, 3, -1). With a limit of 1, the
    // wanted -5 along the first axis is cut to -1, which is +1 along z.
    const COORD3 up(0.0f, 1.0f, 0.0f), forward(0.0f, 0.0f, 1.0f);
    struct tCase {
        const char* name;
        COORD3 forward;
        COORD3 normal;
        COORD3 current;
        float maxChange;
        COORD3 desired;
        COORD3 expected;
    } cases[] = {
        // The tangent axis points back along forward, the side axis along x.
        {"flat ground, gain 1", forward, up, COORD3(), 100.0f, COORD3(1.0f, 2.0f, 3.0f), COORD3(2.0f, 3.0f, -1.0f)},
        {"at most the maximum change", forward, up, COORD3(), 1.0f, COORD3(-5.0f, 0.0f, 0.0f),
         COORD3(0.0f, 0.0f, 1.0f)},
        {"forward along up leaves the output", up, up, COORD3(), 100.0f, COORD3(1.0f, 2.0f, 3.0f),
         COORD3(7.0f, 7.0f, 7.0f)},
        // On a 45 degree slope rising towards -z (normal (0, s, s)) the frame's axes are (0, s, -s) up
        // the slope, (1, 0, 0) and the normal.
        {"a slope turns the frame", forward, COORD3(0.0f, 0.70710677f, 0.70710677f), COORD3(), 100.0f,
         COORD3(1.0f, 2.0f, 3.0f), COORD3(2.0f, 4.0f * 0.70710677f, 2.0f * 0.70710677f)},
        // The current velocity is taken in the frame first: already at the desired one, nothing changes.
        {"a velocity already there stays", forward, COORD3(0.0f, 0.70710677f, 0.70710677f),
         COORD3(2.0f, 4.0f * 0.70710677f, 2.0f * 0.70710677f), 0.5f, COORD3(1.0f, 2.0f, 3.0f),
         COORD3(2.0f, 4.0f * 0.70710677f, 2.0f * 0.70710677f)},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.name);
        tSurfaceMovementInput input;
        input.mUp = up;
        input.mForward = c.forward;
        input.mSurfaceNormal = c.normal;
        input.mCurrentVelocity = c.current;
        input.mGain = 1.0f;
        input.mMaxVelocityChange = c.maxChange;
        input.mDesiredVelocity = c.desired;
        // Sevens show whether the output was written: a forward direction along up spans no frame,
        // and the function then leaves the caller's value as it was.
        COORD3 out(7.0f, 7.0f, 7.0f);
        CalculateSurfaceMovement(&input, &out);
        EXPECT_NEAR(out.x, c.expected.x, 1e-5f);
        EXPECT_NEAR(out.y, c.expected.y, 1e-5f);
        EXPECT_NEAR(out.z, c.expected.z, 1e-5f);
    }
}

TEST(CalculateSurfaceMovement, AddsTheSurfaceVelocity) {
    tSurfaceMovementInput input;
    input.mUp = COORD3(0.0f, 1.0f, 0.0f);
    input.mForward = COORD3(0.0f, 0.0f, 1.0f);
    input.mSurfaceNormal = input.mUp;
    input.mSurfaceVelocity = COORD3(1.0f, 0.0f, 0.0f);
    // Relative to the surface the body does not move and no other movement is wanted, so the
    // result is the surface's own velocity.
    input.mCurrentVelocity = input.mSurfaceVelocity;  // standing still on the conveyor
    input.mMaxVelocityChange = 100.0f;
    COORD3 out;
    CalculateSurfaceMovement(&input, &out);
    EXPECT_NEAR(out.x, 1.0f, 1e-6f);
    EXPECT_NEAR(out.z, 0.0f, 1e-6f);
}

TEST_F(ProxyWorld, TheCharacterListenerUnweldsAndAddsWallPoints) {
    physics::tCharacterRigidBodyInfo info;
    info.shape = mCapsule;  // ends at y = -0.6 and 0.6, radius 0.3
    info.maxSlope = 1.2217305f;
    info.unweldingHeightOffsetFactor = 0.5f;
    physics::cCharacterRigidBody* character = physics::cCharacterRigidBody::Create(info);
    ASSERT_NE(character, nullptr);
    physics::tProxyContact contacts[4];
    // Beside the capsule with a normal tilted away from its core: replaced by the way to the core.
    contacts[0].position = {0.3f, 0.0f, 0.0f};
    contacts[0].normal = {-0.6f, 0.8f, 0.0f};
    // Below the capsule with a normal that agrees: kept.
    contacts[1].position = {0.0f, -0.9f, 0.0f};
    contacts[1].normal = {0.0f, 1.0f, 0.0f};
    cCharacterListener::Unweld(*character, contacts, 2);
    EXPECT_NEAR(contacts[0].normal.x, -1.0f, 1e-5f);
    EXPECT_NEAR(contacts[0].normal.y, 0.0f, 1e-5f);
    EXPECT_NEAR(contacts[1].normal.y, 1.0f, 1e-5f);

    // A contact steeper than 70 degrees beside the capsule gets a wall point beside it; the floor none.
    const float c = 0.3f, s = std::sqrt(1.0f - c * c);
    contacts[0].normal = {-s, c, 0.0f};
    contacts[0].distance = 0.02f;
    // Goes in as the number of contacts and comes back with the added ones counted; the last
    // argument is the room in the array.
    int32_t count = 2;
    cCharacterListener::AddSlopePoints(*character, contacts, count, 4);
    ASSERT_EQ(count, 3);
    // The wall point's normal is the steep one laid flat and scaled back to length 1: (-0.95, 0.3,
    // 0) becomes (-1, 0, 0).
    EXPECT_NEAR(contacts[2].normal.x, -1.0f, 1e-5f);
    EXPECT_EQ(contacts[2].normal.y, 0.0f);
    EXPECT_EQ(contacts[2].distance, 0.0f);
    EXPECT_FLOAT_EQ(contacts[2].property, 1.1090287f);
    // Points already marked are left alone.
    cCharacterListener::AddSlopePoints(*character, contacts + 2, count = 1, 1);
    EXPECT_EQ(count, 1);
    // Made by the test and not by a helper, so it is destroyed here, before TearDown destroys the
    // capsule it uses.
    physics::cCharacterRigidBody::Destroy(character);
}

}  // namespace
