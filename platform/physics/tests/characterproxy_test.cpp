/*
 * Checks the character proxy, the character rigid body and the plane solver SolveSimplex. The
 * solver cases hand in planes directly and compare the resulting velocity, with no world involved.
 * The other tests build a small world on a shared fixture: helpers add boxes and proxies and
 * remember them for teardown, and a stepping helper feeds velocity into each proxy before it
 * integrates. The results are read from positions, support states, manifolds and a listener that
 * records its callbacks. Tests that skip the stepping refresh the manifold themselves before they
 * ask about support or contacts.
 */
#include "platform/physics/characterproxy.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <vector>

namespace {

using namespace physics;

constexpr float RADIUS = 0.3f;
// Handed to each proxy as its keepDistance and reused in the start and expected positions, so a
// standing capsule's centre is at 0.9 + 0.05 = 0.95 above its ground.
constexpr float KEEP = 0.05f;

// A plane that stands still at priority 2 unless told otherwise; fields not set here keep the
// struct's defaults.
tSurfaceConstraint Plane(tVector normal, float distance, tVector velocity = {}, int32_t priority = 2) {
    tSurfaceConstraint plane;
    plane.normal = normal;
    plane.distance = distance;
    plane.velocity = velocity;
    plane.priority = priority;
    return plane;
}

// The speed allowed into a plane is its distance over the step, measured against the plane's own
// velocity. A gap of 0.2 over 0.1 s lets the fall of 5 through at 2, and a floor rising at 1 turns
// the same fall into a rise of 1. Whatever runs along the planes is kept: floor and wall together
// leave just the z part of (3, -5, 2).
TEST(SimplexSolver, KeepsVelocityOffThePlanesItWouldCross) {
    // Makes {0, s, s} a unit normal at 45 degrees. A fall of 1 has -s along it, and taking that
    // part out leaves (0, -1 + 0.5, 0.5), the expected slide.
    const float s = std::sqrt(0.5f);
    struct tCase {
        const char* name;
        std::vector<tSurfaceConstraint> planes;
        tVector velocity;
        float dt;
        tVector expected;
    } cases[] = {
        {"free", {}, {1, -2, 3}, 0.1f, {1, -2, 3}},
        {"floor stops a fall", {Plane({0, 1, 0}, 0)}, {1, -5, 0}, 0.1f, {1, 0, 0}},
        {"floor leaves a rise alone", {Plane({0, 1, 0}, 0)}, {0, 2, 0}, 0.1f, {0, 2, 0}},
        {"a gap may be closed within the step", {Plane({0, 1, 0}, 0.2f)}, {0, -5, 0}, 0.1f, {0, -2, 0}},
        {"corner of floor and wall", {Plane({0, 1, 0}, 0), Plane({-1, 0, 0}, 0)}, {3, -5, 2}, 0.1f, {0, 0, 2}},
        {"slope slides", {Plane({0, s, s}, 0)}, {0, -1, 0}, 0.1f, {0, -0.5f, 0.5f}},
        {"rising platform lifts", {Plane({0, 1, 0}, 0, {0, 1, 0})}, {0, -5, 0}, 0.1f, {0, 1, 0}},
        {"three walls hold",
         {Plane({0, 1, 0}, 0), Plane({-1, 0, 0}, 0), Plane({0, 0, -1}, 0)},
         {3, -5, 2},
         0.1f,
         {0, 0, 0}},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.name);
        tSimplexOutput out;
        SolveSimplex(c.planes.data(), static_cast<int32_t>(c.planes.size()), c.velocity, c.dt, out);
        EXPECT_NEAR(out.velocity.x, c.expected.x, 1e-4f);
        EXPECT_NEAR(out.velocity.y, c.expected.y, 1e-4f);
        EXPECT_NEAR(out.velocity.z, c.expected.z, 1e-4f);
    }
}

TEST(SimplexSolver, MarksThePlanesTheResultLiesOn) {
    const tSurfaceConstraint planes[] = {Plane({0, 1, 0}, 0), Plane({1, 0, 0}, 0)};
    tSimplexOutput out;
    // The velocity runs into the floor, so the result lies on that plane, but it leaves the second
    // plane at speed 2 along its normal and so never rests on it.
    SolveSimplex(planes, 2, {2, -1, 0}, 0.1f, out);
    EXPECT_TRUE(out.touched[0]);
    EXPECT_FALSE(out.touched[1]);
}

TEST(SimplexSolver, AStrongerPlaneWinsAConflict) {
    // A keyframed plane pushing into a fixed wall: the wall holds.
    const tSurfaceConstraint planes[] = {Plane({1, 0, 0}, 0, {2, 0, 0}, 1), Plane({-1, 0, 0}, 0, {}, 2)};
    tSimplexOutput out;
    // The demands exclude each other: the moving plane asks for x of at least 2, the fixed one for
    // x of at most 0. The higher priority number prevails, so x ends at 0 and not at 2 or
    // somewhere between.
    SolveSimplex(planes, 2, {0, 0, 0}, 0.1f, out);
    EXPECT_NEAR(out.velocity.x, 0.0f, 1e-5f);
}

// Small worlds: a floor at y = 0, and what each case adds.
class CharacterProxyWorld : public ::testing::Test {
protected:
    void SetUp() override {
        mWorld = cWorld::Create(tWorldInfo{});
        ASSERT_NE(mWorld, nullptr);
        // The top face lies at -1 + 1 = 0. As the first box added, the floor is mBodies[0], which
        // the listener test relies on.
        AddBox({50, 1, 50}, {0, -1, 0});
        // The 1.2 runs between the end sphere centres, so the lowest point is 0.6 + 0.3 = 0.9
        // below the capsule's centre. All proxies and the character rigid body share this one
        // shape.
        mCapsule = CreateCapsuleShape(RADIUS, 1.2f);
        SetShapeMargin(mCapsule, 0.005f);
    }
    // Users go before what they use: proxies before their phantoms, phantoms while the world still
    // exists to take them out, and shapes after the bodies and phantoms built on them. A test may
    // have removed a phantom already, so RemovePhantoms is also called here for phantoms no longer
    // in the world.
    void TearDown() override {
        for (cCharacterProxy* proxy : mProxies) cCharacterProxy::Destroy(proxy);
        for (cPhantom* phantom : mPhantoms) {
            mWorld->RemovePhantoms(&phantom, 1);
            DestroyPhantom(phantom);
        }
        cWorld::Destroy();
        for (cBody* body : mBodies) DestroyBody(body);
        for (cShape* shape : mShapes) DestroyShape(shape);
        DestroyShape(mCapsule);
    }
    // Takes half extents and the box's centre. Shape and body are recorded for TearDown, so a test
    // that destroys the body itself must also take it out of mBodies.
    cBody* AddBox(tVector half, tVector at, eMotion motion = eMotion::FIXED, tQuaternion rotation = {}) {
        cShape* shape = CreateBoxShape(half);
        mShapes.push_back(shape);
        tBodyInfo info;
        info.shape = shape;
        info.transform.position = at;
        info.transform.rotation = rotation;
        info.motion = motion;
        // Just dynamic boxes get a mass; fixed and other motions pass 0.
        info.mass = motion == eMotion::DYNAMIC ? 10.0f : 0.0f;
        cBody* body = CreateBody(info);
        mWorld->AddBodies(&body, 1);
        mBodies.push_back(body);
        return body;
    }
    // The capsule's centre is 0.9 above its lowest point.
    cCharacterProxy* AddProxy(tVector at) {
        tTransform pose;
        pose.position = at;
        cPhantom* phantom = CreateShapePhantom(mCapsule, pose, nullptr, 0);
        mWorld->AddPhantoms(&phantom, 1);
        mPhantoms.push_back(phantom);
        tCharacterProxyInfo info;
        info.phantom = phantom;
        // The same point as the phantom's pose, so proxy and phantom start out in agreement.
        info.position = at;
        info.keepDistance = KEEP;
        info.characterMass = 90.0f;
        info.characterStrength = 300000.0f;
        // 45 degrees in radians; the 60 degree slope used below is past it and counts as sliding.
        info.maxSlope = 0.7853982f;
        cCharacterProxy* proxy = cCharacterProxy::Create(info);
        mProxies.push_back(proxy);
        return proxy;
    }
    // Steps at 30 a second, so 30 steps are one second. The x and z velocities are set afresh each
    // step, whatever a wall took away in the last one.
    void Run(cCharacterProxy* proxy, tVector velocity, int32_t steps, bool gravity = true) {
        for (int32_t i = 0; i < steps; ++i) {
            tVector v = proxy->GetLinearVelocity();
            v.x = velocity.x;
            v.z = velocity.z;
            // With gravity, y builds on what the last Integrate left, gaining 0.327 downwards a
            // step; without it, y is simply the given value.
            v.y = gravity ? v.y - 9.81f / 30.0f : velocity.y;
            proxy->SetLinearVelocity(v);
            proxy->Integrate(1.0f / 30.0f, {0, -9.81f, 0});
        }
    }

    cWorld* mWorld = nullptr;
    cShape* mCapsule = nullptr;
    std::vector<cShape*> mShapes;
    std::vector<cBody*> mBodies;
    std::vector<cPhantom*> mPhantoms;
    std::vector<cCharacterProxy*> mProxies;
};

TEST_F(CharacterProxyWorld, MovesWhereItsFeetAndWallsAllow) {
    // Expected centres: the capsule's lowest point rests the kept gap above the floor (or step), and its
    // side the gap short of a wall.
    const float rest = 0.9f + KEEP;
    // Distances follow from 60 steps being two seconds. At speed 3 the wall case would cover 6 but
    // has to stop at 4 - 0.3 - 0.05 = 3.65, and the high step case would reach z = 10 but has to
    // stop at 7.65.
    struct tCase {
        const char* name;
        tVector start;
        tVector velocity;
        int32_t steps;
        tVector expected;
        float tolerance;
    } cases[] = {
        {"falls onto the floor", {-5, 3, 0}, {0, 0, 0}, 60, {-5, rest, 0}, 0.02f},
        {"walks on the floor", {-5, rest, -4}, {0, 0, 2}, 30, {-5, rest, -2}, 0.02f},
        {"stops at a wall", {0, rest, -3}, {3, 0, 0}, 60, {4.0f - RADIUS - KEEP, rest, -3}, 0.02f},
        // Going up the edge costs a little of the way.
        {"climbs a low step", {0, rest, -2}, {0, 0, 2}, 60, {0, 0.1f + rest, 2}, 0.1f},
        {"is held by a high step", {0, rest, 6}, {0, 0, 2}, 60, {0, rest, 8.0f - RADIUS - KEEP}, 0.02f},
    };
    AddBox({1, 2, 5}, {5, 2, -3});         // wall, face at x = 4
    AddBox({2, 0.05f, 2}, {0, 0.05f, 3});  // step 0.1 high, from z = 1
    AddBox({2, 0.5f, 1}, {0, 0.5f, 9});    // step 1 high, from z = 8
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.name);
        cCharacterProxy* proxy = AddProxy(c.start);
        Run(proxy, c.velocity, c.steps);
        const tVector p = proxy->GetPosition();
        EXPECT_NEAR(p.x, c.expected.x, c.tolerance);
        EXPECT_NEAR(p.y, c.expected.y, c.tolerance);
        EXPECT_NEAR(p.z, c.expected.z, c.tolerance);
        // The proxy itself lives until TearDown; with its phantom out of the world, the proxies of
        // later cases can't run into it.
        mWorld->RemovePhantoms(&mPhantoms.back(), 1);
    }
}

TEST_F(CharacterProxyWorld, SlidesDownASteepSlopeAndKeepsItsGap) {
    // A 60 degree slope facing up and +z; the proxy starts resting on it and only gravity acts.
    const float angle = 1.0471976f;
    // A turn of 60 degrees about x, which takes the box's upward face normal to (0, cos, sin).
    AddBox({5, 0.5f, 10}, {0, 10, 0}, eMotion::FIXED, {std::sin(angle / 2), 0, 0, std::cos(angle / 2)});
    const tVector normal{0, std::cos(angle), std::sin(angle)};
    // A point on the upper face: the box's centre moved by its half thickness of 0.5 along the
    // normal.
    const tVector surface{0, 10 + 0.5f * normal.y, 0.5f * normal.z};
    // Distance from the slope's plane to the capsule's surface: the sphere centre's offset from a
    // point on the plane, projected on the normal, less the radius. The result is negative when
    // the capsule is inside the slope.
    auto sphereGap = [&](const tVector& centre) {
        // The lowest sphere's centre lies 0.6 below the capsule's.
        return (centre.y - 0.6f - surface.y) * normal.y + (centre.z - surface.z) * normal.z - RADIUS;
    };
    const float lift = RADIUS + KEEP;
    // Puts the lowest sphere's centre radius plus gap away from the face along the normal, then
    // goes up 0.6 to the capsule's centre.
    cCharacterProxy* proxy = AddProxy({0, surface.y + normal.y * lift + 0.6f, surface.z + normal.z * lift});
    ASSERT_NEAR(sphereGap(proxy->GetPosition()), KEEP, 1e-4f);
    Run(proxy, {0, 0, 0}, 5);
    tSurfaceInfo support;
    proxy->RefreshManifold();
    EXPECT_EQ(proxy->CheckSupport({0, -1, 0}, support), SUPPORT_SLIDING);
    EXPECT_NEAR(support.normal.z, normal.z, 1e-3f);
    const tVector p = proxy->GetPosition();
    // The proxy must have dropped by more than 0.05 from its start, so hanging still on the slope
    // fails even though the gap would be right.
    EXPECT_LT(p.y, surface.y + normal.y * lift + 0.6f - 0.05f);
    EXPECT_NEAR(sphereGap(p), KEEP, 0.01f);
}

TEST_F(CharacterProxyWorld, SupportFollowsTheFloorUnderIt) {
    cCharacterProxy* standing = AddProxy({0, 0.9f + KEEP, 0});
    // No step has run yet, so the manifold is gathered explicitly before support is judged from
    // it.
    standing->RefreshManifold();
    tSurfaceInfo support;
    EXPECT_EQ(standing->CheckSupport({0, -1, 0}, support), SUPPORT_SUPPORTED);
    EXPECT_NEAR(support.normal.y, 1.0f, 1e-3f);
    EXPECT_FALSE(support.isDynamic);

    cCharacterProxy* flying = AddProxy({0, 5, 3});
    flying->RefreshManifold();
    tSurfaceInfo air;
    EXPECT_EQ(flying->CheckSupport({0, -1, 0}, air), SUPPORT_UNSUPPORTED);
}

// Stores body pointers for comparison and never reads through them, so entries stay usable after a
// body is destroyed.
class cRecordingListener : public cCharacterProxyListener {
public:
    void ContactAdded(cCharacterProxy&, const tProxyContact& contact) override { added.push_back(contact.body); }
    void ContactRemoved(cCharacterProxy&, const tProxyContact& contact) override { removed.push_back(contact.body); }
    void CharacterInteraction(cCharacterProxy&, cCharacterProxy& other, const tProxyContact&) override {
        others.push_back(&other);
    }
    void ObjectInteraction(cCharacterProxy&, const tObjectInteraction& event, tObjectImpulse& impulse) override {
        pushed.push_back(event.body);
        if (clear)
            for (float& f : impulse.impulse) f = 0.0f;
    }
    void ProcessConstraints(cCharacterProxy&, const tProxyContact*, int32_t, tSurfaceConstraint* planes,
                            int32_t count) override {
        // Stop blocking: every plane lies far away.
        if (passThrough)
            for (int32_t i = 0; i < count; ++i) planes[i].distance = 1.0f;
    }
    std::vector<const cBody*> added, removed, pushed;
    std::vector<cCharacterProxy*> others;
    bool clear = false;
    // When set, planes are moved a distance of 1 away; over a step of 1/30 s that leaves room for
    // approach speeds up to 30.
    bool passThrough = false;
};

TEST_F(CharacterProxyWorld, ListenersHearContactsPushesAndOtherProxies) {
    cBody* crate = AddBox({0.5f, 0.5f, 0.5f}, {0, 0.5f, 1.0f}, eMotion::DYNAMIC);
    cCharacterProxy* proxy = AddProxy({0, 0.9f + KEEP, 0});
    cRecordingListener listener;
    proxy->AddListener(&listener);
    // The crate's near face is at z = 0.5 and the capsule's side at 0.3, while ten steps at 1.5
    // would cover 0.5, so the proxy reaches the crate and pushes it.
    Run(proxy, {0, 0, 1.5f}, 10);
    ASSERT_FALSE(listener.added.empty());
    EXPECT_EQ(listener.added[0], mBodies[0]);  // the floor first
    bool pushedCrate = false;
    for (const cBody* body : listener.pushed) pushedCrate = pushedCrate || body == crate;
    EXPECT_TRUE(pushedCrate);
    EXPECT_GT(GetLinearVelocity(crate).z, 0.0f);

    cCharacterProxy* other = AddProxy({0.5f, 0.9f + KEEP, 0});
    Run(proxy, {0, 0, 0}, 1);
    ASSERT_FALSE(listener.others.empty());
    EXPECT_EQ(listener.others.back(), other);

    // Jumping off the floor tells the floor is gone.
    proxy->SetPosition({0, 3, -3});
    // Gravity is off so that the proxy stays at height 3, well clear of the floor, while the step
    // renews its contacts.
    Run(proxy, {0, 0, 0}, 1, false);
    bool floorGone = false;
    for (const cBody* body : listener.removed) floorGone = floorGone || body == mBodies[0];
    EXPECT_TRUE(floorGone);
    // The listener is a local and the proxy outlives it until TearDown, so it has to be
    // unregistered before the test returns.
    proxy->RemoveListener(&listener);
}

// A body destroyed under a proxy leaves its manifold at once, heard while it still exists; the next
// step never reads it.
TEST_F(CharacterProxyWorld, ADestroyedBodyLeavesTheManifoldsItWasIn) {
    cBody* crate = AddBox({0.5f, 0.5f, 0.5f}, {0, 0.5f, 0});
    cCharacterProxy* proxy = AddProxy({0, 1.0f + 0.9f + KEEP, 0});
    cRecordingListener listener;
    proxy->AddListener(&listener);
    Run(proxy, {0, 0, 0}, 3);
    const tProxyContact* contacts = nullptr;
    ASSERT_GT(proxy->GetManifold(contacts), 0);
    ASSERT_EQ(contacts[0].body, crate);
    mWorld->RemoveBodies(&crate, 1);
    DestroyBody(crate);
    // Keeps TearDown from destroying the crate a second time; its shape stays in mShapes and is
    // freed there.
    mBodies.erase(std::find(mBodies.begin(), mBodies.end(), crate));
    ASSERT_FALSE(listener.removed.empty());
    EXPECT_EQ(listener.removed.back(), crate);
    const int32_t count = proxy->GetManifold(contacts);
    for (int32_t i = 0; i < count; ++i) EXPECT_NE(contacts[i].body, crate);
    // Marks where the later removals begin, so the loop below can tell that the crate is not
    // reported again.
    const size_t heard = listener.removed.size();
    // One second, ample for the drop of 1 from the crate's top to the floor.
    Run(proxy, {0, 0, 0}, 30);
    for (size_t i = heard; i < listener.removed.size(); ++i) EXPECT_NE(listener.removed[i], crate);
    EXPECT_NEAR(proxy->GetPosition().y, 0.9f + KEEP, 0.05f);  // down onto the floor
    proxy->RemoveListener(&listener);
}

// A body that stands against proxies learns of them from their manifolds: each touching proxy with
// where it stands and the normals of its points (from the body towards the proxy); a proxy out of the
// world and a body nobody touches give none.
TEST_F(CharacterProxyWorld, ABodyFindsTheProxiesThatTouchIt) {
    cBody* crate = AddBox({0.5f, 0.5f, 0.5f}, {0, 0.5f, 0}, eMotion::DYNAMIC);
    cBody* far = AddBox({0.5f, 0.5f, 0.5f}, {10, 0.5f, 0}, eMotion::DYNAMIC);
    // The capsule's side stands the kept gap from the crate's face at x = 0.5; the west proxy
    // mirrors this.
    cCharacterProxy* east = AddProxy({0.5f + RADIUS + KEEP, 0.9f + KEEP, 0});
    cCharacterProxy* west = AddProxy({-0.5f - RADIUS - KEEP, 0.9f + KEEP, 0});
    east->RefreshManifold();
    west->RefreshManifold();
    tBodyProxyContact found[8];
    const int32_t count = FindProxyContactsWithBody(crate, found, 8);
    ASSERT_GE(count, 2);
    int32_t eastPoints = 0, westPoints = 0;
    for (int32_t i = 0; i < count; ++i) {
        const bool isEast = found[i].proxy == east;
        ASSERT_TRUE(isEast || found[i].proxy == west);
        // The conditional yields the counter itself, so the increment lands on the chosen side.
        ++(isEast ? eastPoints : westPoints);
        EXPECT_NEAR(found[i].proxyPosition.x, isEast ? east->GetPosition().x : west->GetPosition().x, 1e-5f);
        EXPECT_NEAR(found[i].normal.x, isEast ? 1.0f : -1.0f, 1e-3f) << "from the body towards the proxy";
        // The points come proxy by proxy: the east proxy's first.
        if (i > 0 && found[i - 1].proxy == west) EXPECT_EQ(found[i].proxy, west);
    }
    EXPECT_GT(eastPoints, 0);
    EXPECT_GT(westPoints, 0);
    EXPECT_EQ(FindProxyContactsWithBody(far, found, 8), 0);
    EXPECT_EQ(FindProxyContactsWithBody(crate, found, 1), 1) << "no more than asked";
    // Entry 0 is the east proxy's phantom, as that proxy was added first.
    mWorld->RemovePhantoms(&mPhantoms[0], 1);
    for (int32_t i = 0, n = FindProxyContactsWithBody(crate, found, 8); i < n; ++i) EXPECT_EQ(found[i].proxy, west);
    mWorld->AddPhantoms(&mPhantoms[0], 1);
}

TEST_F(CharacterProxyWorld, APlaneTheListenerFreesNoLongerBlocks) {
    AddBox({1, 2, 5}, {5, 2, 0});
    cCharacterProxy* proxy = AddProxy({3.5f, 0.9f + KEEP, 0});
    cRecordingListener listener;
    listener.passThrough = true;
    proxy->AddListener(&listener);
    proxy->SetLinearVelocity({3, 0, 0});
    proxy->Integrate(1.0f / 30.0f, {0, -9.81f, 0});
    // The solver let it go, but the sweep still stops it at the wall.
    EXPECT_NEAR(proxy->GetLinearVelocity().x, 3.0f, 1e-4f);
    proxy->RemoveListener(&listener);
}

}  // namespace

namespace {

TEST_F(CharacterProxyWorld, CharacterRigidBodiesAreHeldByTheirForceAndStandOnTheFloor) {
    tCharacterRigidBodyInfo info;
    info.shape = mCapsule;
    // The centre is 0.9 up with no kept gap added: this body touches the floor directly.
    info.position = {0, 0.9f, 0};
    info.mass = 30.0f;
    info.maxForce = 1000.0f;
    // 70 degrees in radians.
    info.maxSlope = 1.2217305f;
    cCharacterRigidBody* character = cCharacterRigidBody::Create(info);
    ASSERT_NE(character, nullptr);
    cBody* body = character->GetBody();
    // The character's body is put in and taken out of the world by the test. It is not in mBodies,
    // so TearDown doesn't handle it.
    mWorld->AddBodies(&body, 1);
    tSurfaceInfo support;
    EXPECT_EQ(character->CheckSupport(1.0f / 30.0f, support), SUPPORT_SUPPORTED);
    EXPECT_NEAR(support.normal.y, 1.0f, 1e-3f);
    // 1000 N on 30 kg for a tenth of a second: at most 3.33 m/s of change.
    character->SetLinearVelocity({10, 0, 0}, 0.1f);
    EXPECT_NEAR(character->GetLinearVelocity().x, 1000.0f / 30.0f * 0.1f, 1e-3f);
    mWorld->RemoveBodies(&body, 1);
    // The body is moved while out of the world and then added again, now with its lowest point 4.1
    // above the floor.
    SetTransform(body, tTransform{{0, 5, 0}, {}});
    mWorld->AddBodies(&body, 1);
    EXPECT_EQ(character->CheckSupport(1.0f / 30.0f, support), SUPPORT_UNSUPPORTED);
    mWorld->RemoveBodies(&body, 1);
    // Done inside the test, before TearDown destroys the capsule shape that the body uses.
    cCharacterRigidBody::Destroy(character);
}

}  // namespace
