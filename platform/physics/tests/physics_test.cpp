/*
 * Drives the physics interface through small scenes and checks what comes back. Most tests run on
 * a fixture that builds the world, a floor and a shared box shape, adds bodies, steps the world in
 * sixtieths of a second and then reads positions, velocities, contacts or query hits. Hooks and
 * filters are plain functions given a context pointer, so the listeners are structs on a test's
 * stack, and tests detach them before returning. The world is a single global, so the one test
 * that builds its own runs outside the fixture and destroys it each time. Heights are easiest to
 * follow from the floor's top face at y = 0.
 */
#include "platform/physics/physics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <vector>

namespace {

using namespace physics;

// A floor and whatever boxes a test drops on it.
class PhysicsWorld : public ::testing::Test {
protected:
    // Box sizes are half extents. The floor is 1 high each way around y = -1, so its top lies at y
    // = 0, and a half-unit box standing on it has its centre at y = 0.5. The floor keeps the
    // default motion of tBodyInfo, which the tests rely on to stay put. If the world cannot be
    // made, the fatal assertion ends the setup and the test body does not run.
    void SetUp() override {
        mWorld = cWorld::Create(tWorldInfo{});
        ASSERT_NE(mWorld, nullptr);
        mFloorShape = CreateBoxShape({50.0f, 1.0f, 50.0f});
        mBoxShape = CreateBoxShape({0.5f, 0.5f, 0.5f});
        tBodyInfo floor;
        floor.shape = mFloorShape;
        floor.transform.position = {0.0f, -1.0f, 0.0f};
        mFloor = Add(floor);
    }
    // The order matters: the world goes first so that no body is destroyed while still in it, then
    // the bodies, then the shapes they point to, since a body does not keep its shape alive.
    // Bodies a test has removed from the world are still destroyed here, because removal does not
    // free them.
    void TearDown() override {
        cWorld::Destroy();
        for (cBody* body : mBodies) DestroyBody(body);
        DestroyShape(mFloorShape);
        DestroyShape(mBoxShape);
        for (cShape* shape : mShapes) DestroyShape(shape);
    }
    // Hands the body to the fixture as well as to the world. A test that destroys such a body
    // itself must also take it out of mBodies, or TearDown destroys it a second time.
    cBody* Add(const tBodyInfo& info) {
        cBody* body = CreateBody(info);
        mWorld->AddBodies(&body, 1);
        mBodies.push_back(body);
        return body;
    }
    // The height is that of the box's centre, so its underside is 0.5 lower: 0.6 leaves a gap of
    // 0.1 above the floor and 0.49 starts 0.01 deep in it. Boxes share x = 0 and z = 0, so two of
    // them at close heights overlap.
    cBody* AddBox(float height, eMotion motion = eMotion::DYNAMIC) {
        tBodyInfo info;
        info.shape = mBoxShape;
        info.transform.position = {0.0f, height, 0.0f};
        info.motion = motion;
        info.mass = 1.0f;
        return Add(info);
    }
    // Sixty frames make one second of simulated time; 120 frames are two seconds.
    void Run(int32_t frames) {
        for (int32_t i = 0; i < frames; ++i) mWorld->Step(1.0f / 60.0f);
    }

    cWorld* mWorld = nullptr;
    cShape* mFloorShape = nullptr;
    cShape* mBoxShape = nullptr;
    cBody* mFloor = nullptr;
    // Owned by the fixture, in the order they were added, with the floor first.
    std::vector<cBody*> mBodies;
    // Shapes made by a test beyond the two shared ones. Pushing a shape here hands its destruction
    // to TearDown, so a test must not also destroy it.
    std::vector<cShape*> mShapes;
};

TEST_F(PhysicsWorld, AConveyorCarriesWhatRestsOnIt) {
    SetSurfaceVelocity(mFloor, {2.0f, 0.0f, 0.0f});
    EXPECT_EQ(GetSurfaceVelocity(mFloor).x, 2.0f);
    cBody* box = AddBox(0.5f);
    Run(120);
    EXPECT_NEAR(GetLinearVelocity(box).x, 2.0f, 0.2f);
    // Two seconds at the full 2 m/s would be 4 m. The lower bound of 1 m leaves room for the time
    // friction needs to bring the box up to the belt's speed.
    EXPECT_GT(GetTransform(box).position.x, 1.0f);
    EXPECT_NEAR(GetLinearVelocity(box).z, 0.0f, 0.05f);
    // Stopped, the belt holds the box still again.
    SetSurfaceVelocity(mFloor, {});
    Run(120);
    EXPECT_NEAR(GetLinearVelocity(box).x, 0.0f, 0.05f);
    // A belt made after the box meets it as the pair's other side.
    cBody* late = AddBox(20.0f);
    cShape* beltShape = CreateBoxShape({5.0f, 0.5f, 5.0f});
    mShapes.push_back(beltShape);
    tBodyInfo belt;
    belt.shape = beltShape;
    belt.transform.position = {0.0f, 10.0f, 20.0f};
    cBody* raised = Add(belt);
    // The belt's top is at 10 + 0.5 = 10.5, so a centre at 11 puts the box right on it. Moving at
    // -1 along z for two seconds takes it from z = 20 to about 18, well inside the belt's span of
    // 15 to 25.
    SetTransform(late, tTransform{{0.0f, 11.0f, 20.0f}, {}});
    SetSurfaceVelocity(raised, {0.0f, 0.0f, -1.0f});
    Run(120);
    EXPECT_NEAR(GetLinearVelocity(late).z, -1.0f, 0.1f);
}

TEST_F(PhysicsWorld, ThereIsExactlyOneWorld) {
    // A second Create yields null while a world exists and leaves the first one in place, which
    // the next check confirms.
    EXPECT_EQ(cWorld::Create(tWorldInfo{}), nullptr);
    EXPECT_EQ(cWorld::Get(), mWorld);
}

TEST_F(PhysicsWorld, ConvexShapesStartWithTheDefaultMargin) {
    EXPECT_FLOAT_EQ(GetShapeMargin(mBoxShape), DEFAULT_MARGIN);
    EXPECT_FLOAT_EQ(DEFAULT_MARGIN, 0.04f);
    EXPECT_TRUE(IsConvexShape(mBoxShape));
    // Even a compound without children counts as not convex; the answer depends on the kind of
    // shape, not on its contents.
    cShape* compound = CreateCompoundShape();
    mShapes.push_back(compound);
    EXPECT_FALSE(IsConvexShape(compound));
}

TEST_F(PhysicsWorld, BoxComesToRestOnTheFloorWithOneFullManifold) {
    cBody* box = AddBox(2.0f);
    // The fall of 1.5 m takes about 0.55 s, so most of the three seconds is left for the box to
    // settle flat, with its face held by the full set of points.
    Run(180);
    EXPECT_NEAR(GetTransform(box).position.y, 0.5f, 0.05f);
    EXPECT_EQ(mWorld->GetNumContacts(box, mFloor), MAX_MANIFOLD_POINTS);
    EXPECT_EQ(MAX_MANIFOLD_POINTS, 4);
}

TEST_F(PhysicsWorld, BatchAddFindsContactsBeforeAnyStep) {
    // The box starts 0.01 deep in the floor and no Step is called, so the contacts counted next
    // can come from the add alone.
    cBody* box = AddBox(0.49f);
    EXPECT_GT(mWorld->GetNumContacts(box, mFloor), 0);
}

// A body's contacts are the points the step found, measured again where the bodies stand now: the
// same points a placed shape would find at rest, following a move made since, and none before a
// reshaped body has met anything (its shape is then asked instead).
TEST_F(PhysicsWorld, ABodysContactsAreTheStepsPointsWhereTheBodiesStandNow) {
    cBody* box = AddBox(0.6f);
    Run(120);
    tShapeHit fromStep[8], placed[8];
    const int32_t count = mWorld->GetBodyContacts(box, 0.1f, fromStep, 8);
    // The placed query is given a shape and a pose, not a body, so it would meet the box standing
    // in that very pose. The filter returns true for candidates to keep and thus drops the box
    // itself, passed as context.
    struct tNot {
        static bool Self(const cBody* candidate, void* self) { return candidate != self; }
    };
    const int32_t placedCount =
        mWorld->GetShapeNearContacts(mBoxShape, GetTransform(box), 0.1f, placed, 8, tNot::Self, box);
    ASSERT_EQ(count, MAX_MANIFOLD_POINTS);
    ASSERT_GT(placedCount, 0);
    for (int32_t i = 0; i < count; ++i) {
        EXPECT_EQ(fromStep[i].body, mFloor);
        EXPECT_NEAR(fromStep[i].normal.y, 1.0f, 1e-4f);
        // Here the fraction is a signed distance between the surfaces, not a share of a path. On a
        // flat floor all the points lie about equally deep, so each can be compared with the
        // nearest placed one.
        EXPECT_NEAR(fromStep[i].fraction, placed[0].fraction, 0.01f);
        EXPECT_NEAR(fromStep[i].position.y, 0.0f, 0.01f);
        // Points come nearest or deepest first; the later checks that look at index 0 alone depend
        // on this order.
        if (i > 0) {
            EXPECT_LE(fromStep[i - 1].fraction, fromStep[i].fraction);
        }
    }
    // The floor sees the same points from its side.
    tShapeHit floorSide[8];
    ASSERT_EQ(mWorld->GetBodyContacts(mFloor, 0.1f, floorSide, 8), MAX_MANIFOLD_POINTS);
    EXPECT_EQ(floorSide[0].body, box);
    // The normal points from the other body towards the one asked about: up for the box on the
    // floor, down for the floor under the box.
    EXPECT_NEAR(floorSide[0].normal.y, -1.0f, 1e-4f);
    // Lifted by 3 cm without a step: the points are 3 cm away, and beyond a closer reach.
    tTransform lifted = GetTransform(box);
    // Kept aside because the next query writes over fromStep.
    const float rest = fromStep[0].fraction;
    lifted.position.y += 0.03f;
    SetTransform(box, lifted);
    ASSERT_EQ(mWorld->GetBodyContacts(box, 0.1f, fromStep, 8), MAX_MANIFOLD_POINTS);
    EXPECT_NEAR(fromStep[0].fraction, rest + 0.03f, 1e-4f);
    // A reach of 0.01 is less than the 0.03 lift, so the points the step found are held back
    // rather than reported as far ones.
    EXPECT_EQ(mWorld->GetBodyContacts(box, 0.01f, fromStep, 8), 0);
    // A filter picks among the partners; no room gives nothing.
    struct tRefuse {
        // Returning false for the floor removes the one partner the box has, which leaves no
        // contacts.
        static bool Floor(const cBody* candidate, void* floor) { return candidate != floor; }
    };
    EXPECT_EQ(mWorld->GetBodyContacts(box, 0.1f, fromStep, 8, tRefuse::Floor, mFloor), 0);
    EXPECT_EQ(mWorld->GetBodyContacts(box, 0.1f, fromStep, 0), 0);
    // A wider shape sinks into the floor at once; its pairs are found only by the next step.
    cShape* wide = CreateBoxShape({1.0f, 0.6f, 1.0f});
    mShapes.push_back(wide);
    // The lifted box has its centre near 0.53. With a half height of 0.6 its underside drops to
    // about -0.07, which is why the depth checked below must be more than 0.05.
    SetShape(box, wide);
    const int32_t reshaped = mWorld->GetBodyContacts(box, 0.1f, fromStep, 8);
    ASSERT_GT(reshaped, 0);
    EXPECT_EQ(fromStep[0].body, mFloor);
    EXPECT_LT(fromStep[0].fraction, -0.05f);
    // Out of the world it has no contacts.
    mWorld->RemoveBodies(&box, 1);
    // The body still exists and still overlaps the floor in space; leaving the world is enough to
    // end its contacts.
    EXPECT_EQ(mWorld->GetBodyContacts(box, 0.1f, fromStep, 8), 0);
}

// Context for Listen: the decision it is to return, how often it was called, and the user pointers
// of the two bodies in the latest contact. Each call overwrites the owners, so earlier contacts
// are not kept.
struct tListener {
    eContactDecision decision = eContactDecision::ACCEPT;
    int32_t calls = 0;
    void* owners[2] = {nullptr, nullptr};
};

// Leaves the response untouched, so the outcome of a contact depends on the returned decision
// alone. The context must point to a live tListener for as long as the hook is set.
eContactDecision Listen(const tContactPoint& point, tContactResponse&, void* context) {
    auto* listener = static_cast<tListener*>(context);
    listener->calls += 1;
    listener->owners[0] = GetUser(point.bodies[0]);
    listener->owners[1] = GetUser(point.bodies[1]);
    return listener->decision;
}

// The kit ignores what its contact-added callback returns; a refusal must still let the body fall.
TEST_F(PhysicsWorld, RefusedContactsGiveNoResponse) {
    for (eContactDecision decision : {eContactDecision::ACCEPT, eContactDecision::REJECT}) {
        tListener listener;
        listener.decision = decision;
        mWorld->SetContactAddedHook(Listen, &listener);
        cBody* box = AddBox(0.6f);
        int owner = 0;
        SetUser(box, &owner, 3);
        Run(60);
        EXPECT_GT(listener.calls, 0);
        // The order of the two bodies in a contact is not fixed, so the box may be on either side.
        EXPECT_TRUE(listener.owners[0] == &owner || listener.owners[1] == &owner);
        // Accepted, the box stands with its centre at 0.5. Refused, it falls freely for a second,
        // close to 5 m from 0.6, and ends far below the floor's top.
        const float height = GetTransform(box).position.y;
        if (decision == eContactDecision::ACCEPT)
            EXPECT_NEAR(height, 0.5f, 0.05f);
        else
            EXPECT_LT(height, 0.0f);
        // The next round adds its box at the same place, so this one has to leave the world first.
        // The hook is then detached because the listener goes out of scope at the end of the
        // round.
        mWorld->RemoveBodies(&box, 1);
        mWorld->SetContactAddedHook(nullptr, nullptr);
    }
}

// True lets a pair collide. The floor, passed as context, may come as either argument, so both are
// compared.
bool RefuseFloor(const cBody* a, const cBody* b, void* context) {
    const cBody* floor = static_cast<const cBody*>(context);
    return a != floor && b != floor;
}

TEST_F(PhysicsWorld, PairFilterKeepsPairsApart) {
    // Set before the box is added: an add collides its new pairs at once, so the filter has to be
    // there by then.
    mWorld->SetPairFilter(RefuseFloor, mFloor);
    cBody* box = AddBox(0.6f);
    Run(60);
    EXPECT_LT(GetTransform(box).position.y, 0.0f);
}

// An add collides the pairs it makes, and only those, before any step: pairs between the bodies of
// one batch, pairs with a body already in the world, and a point within the contact margin, which
// the body's box grown by that margin reaches; a pair the filter refuses gets none.
TEST_F(PhysicsWorld, AnAddFindsTheFirstContactsOfEveryPairItMakes) {
    tListener listener;
    mWorld->SetContactAddedHook(Listen, &listener);
    tBodyInfo info;
    info.shape = mBoxShape;
    info.motion = eMotion::DYNAMIC;
    info.mass = 1.0f;
    info.transform.position = {10.0f, 5.0f, 10.0f};
    // Made with CreateBody rather than Add so that both bodies enter the world in one AddBodies
    // call. That is also why they are put into mBodies by hand.
    cBody* lower = CreateBody(info);
    // The lower box's top is at 5.5 and the upper one's underside at 5.4, an overlap of 0.1. Both
    // are far above the floor, so neither meets it.
    info.transform.position = {10.0f, 5.9f, 10.0f};
    cBody* upper = CreateBody(info);
    mBodies.push_back(lower);
    mBodies.push_back(upper);
    cBody* batch[] = {lower, upper};
    mWorld->AddBodies(batch, 2);
    EXPECT_GT(mWorld->GetNumContacts(lower, upper), 0);
    EXPECT_EQ(mWorld->GetNumContacts(lower, mFloor), 0);

    cShape* sphere = CreateSphereShape(0.5f);
    mShapes.push_back(sphere);
    info.shape = sphere;
    // A radius of 0.5 at height 0.51 leaves a gap of 0.01: the sphere does not touch the floor,
    // yet contacts are expected.
    info.transform.position = {-10.0f, 0.51f, -10.0f};
    cBody* hovering = Add(info);
    EXPECT_GT(mWorld->GetNumContacts(hovering, mFloor), 0);
    const int32_t heard = listener.calls;
    // At least one point for the pair of boxes and one for the sphere on the floor.
    EXPECT_GE(heard, 2);

    mWorld->SetPairFilter(RefuseFloor, mFloor);
    // Without the filter this box would overlap the floor by 0.01 and report contacts. Both the
    // contact count and the unchanged number of hook calls show that the pair was refused before
    // colliding.
    cBody* refused = AddBox(0.49f);
    EXPECT_EQ(mWorld->GetNumContacts(refused, mFloor), 0);
    EXPECT_EQ(listener.calls, heard);
    // The listener lives on this test's stack, while the world lasts until TearDown.
    mWorld->SetContactAddedHook(nullptr, nullptr);
}

// A body leaves the world's list by trading places with the last one, which must still be stepped.
TEST_F(PhysicsWorld, RemovingABodyFromTheMiddleLeavesTheOthersStepped) {
    cBody* boxes[] = {AddBox(5.0f), AddBox(10.0f), AddBox(15.0f)};
    for (cBody* box : boxes) SetMaxLinearVelocity(box, 1.0f);
    mWorld->RemoveBodies(&boxes[0], 1);
    // Removing a body that has already left must change nothing; the count of two below, the floor
    // and boxes[1], would be off otherwise.
    mWorld->RemoveBodies(&boxes[0], 1);
    mWorld->RemoveBodies(&boxes[2], 1);
    EXPECT_EQ(mWorld->GetNumBodies(), 2);
    Run(30);
    // Half a second of free fall would give about 4.9 m/s, so reaching exactly the cap of 1 shows
    // the remaining box was stepped. The two others left before the first step and so still have
    // no speed.
    EXPECT_NEAR(GetLinearVelocity(boxes[1]).y, -1.0f, 1e-3f);
    EXPECT_EQ(GetLinearVelocity(boxes[0]).y, 0.0f);
    EXPECT_EQ(GetLinearVelocity(boxes[2]).y, 0.0f);
    // boxes[1] is still in the world. Adding it again with the others must not enter it twice: the
    // floor and three boxes make four, not five.
    mWorld->AddBodies(boxes, 3);
    EXPECT_EQ(mWorld->GetNumBodies(), 4);
    mWorld->RemoveBodies(boxes, 3);
    EXPECT_EQ(mWorld->GetNumBodies(), 1);
    EXPECT_FALSE(IsInWorld(boxes[0]) || IsInWorld(boxes[1]) || IsInWorld(boxes[2]));
}

TEST_F(PhysicsWorld, RemovingABodyLeavesItsJointsInTheWorld) {
    cBody* a = AddBox(3.0f);
    cBody* b = AddBox(5.0f);
    // The pivots are local to each body and meet at one point: 3 + 1 = 4 for a, 5 - 1 = 4 for b.
    const int32_t joint = mWorld->AddBallJoint(a, b, {0.0f, 1.0f, 0.0f}, {0.0f, -1.0f, 0.0f});
    mWorld->RemoveBodies(&a, 1);
    EXPECT_EQ(mWorld->GetNumJoints(), 1);
    mWorld->RemoveJoint(joint);
    EXPECT_EQ(mWorld->GetNumJoints(), 0);
    // A joint's number may be removed again after the joint is gone; the second call does nothing.
    mWorld->RemoveJoint(joint);
}

TEST_F(PhysicsWorld, RaysReportNearestFirstWithTheInnermostKeyOnly) {
    // An outer compound whose second child is itself a compound; the ray meets the inner's first child.
    cShape* inner = CreateCompoundShape();
    cShape* outer = CreateCompoundShape();
    mShapes.push_back(inner);
    mShapes.push_back(outer);
    tTransform far;
    far.position = {20.0f, 0.0f, 0.0f};
    // The same box shape serves as a child several times. The copies at x = 20 are out of the
    // ray's way, so the ray at x = 0 can meet just the inner compound's first child, whose top is
    // at 5 + 0.5 = 5.5.
    AddCompoundChild(inner, mBoxShape, tTransform{});
    AddCompoundChild(inner, mBoxShape, far);
    AddCompoundChild(outer, mBoxShape, far);
    AddCompoundChild(outer, inner, tTransform{});
    tBodyInfo info;
    info.shape = outer;
    info.transform.position = {0.0f, 5.0f, 0.0f};
    cBody* body = Add(info);

    tRayHit hits[4];
    const int32_t count = mWorld->CastRayAll({0.0f, 10.0f, 0.0f}, {0.0f, -10.0f, 0.0f}, hits, 4);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(hits[0].body, body);
    EXPECT_EQ(hits[0].key, 0);  // the inner child's index, not the outer child's (1)
    EXPECT_NEAR(hits[0].position.y, 5.5f, 1e-4f);
    EXPECT_EQ(hits[1].body, mFloor);
    EXPECT_NEAR(hits[1].normal.y, 1.0f, 1e-4f);

    tRayHit closest;
    EXPECT_TRUE(mWorld->CastRayClosest({0.0f, 10.0f, 0.0f}, {0.0f, -10.0f, 0.0f}, &closest));
    EXPECT_EQ(closest.body, body);
    // The second vector is the ray's end point, not a direction. This ray stops at y = 8, above
    // the body's top at 5.5, and so meets nothing.
    EXPECT_FALSE(mWorld->CastRayClosest({0.0f, 10.0f, 0.0f}, {0.0f, 8.0f, 0.0f}, &closest));
}

TEST_F(PhysicsWorld, KinematicBodiesFollowTheirTransforms) {
    cBody* body = AddBox(2.0f, eMotion::KEYFRAMED);
    tTransform target = GetTransform(body);
    target.position.x = 1.0f;
    // Gives the body the velocity that carries it to the target in the stated time: 1 m in 0.05 s
    // is 20 m/s. The step that follows must have the same length; one of 1/60 s would cover just a
    // third of the way. Height stays at 2, as gravity does not act on a keyframed body.
    ApplyHardKeyFrame(body, target, 0.05f);
    mWorld->Step(0.05f);
    EXPECT_FLOAT_EQ(GetTransform(body).position.x, 1.0f);
    EXPECT_FLOAT_EQ(GetTransform(body).position.y, 2.0f);
    EXPECT_NEAR(GetLinearVelocity(body).x, 20.0f, 1e-3f);
}

TEST_F(PhysicsWorld, SetPoseReadsBackBitForBitUntilTheBodyMoves) {
    cBody* box = AddBox(4.0f);
    tTransform pose;
    pose.position = {0.1f, 4.0f, -0.3f};
    // A rotation and its negated quaternion turn a body alike, so a quaternion rebuilt from a
    // matrix may come back with the other sign. The byte comparison below would notice that, so
    // the pose has to be returned as it was given.
    pose.rotation = {0.0f, -0.38268343f, 0.0f, -0.92387953f};  // a sign the basis cannot keep
    SetTransform(box, pose);
    const tTransform back = GetTransform(box);
    EXPECT_EQ(std::memcmp(&back, &pose, sizeof(pose)), 0);
    // One step of gravity moves the box by about 0.003, enough to show that the pose read now
    // comes from the simulation and not from the stored one.
    Run(1);
    EXPECT_LT(GetTransform(box).position.y, 4.0f);
}

TEST(PhysicsDeterminism, SameInputGivesTheSameOutput) {
    // Builds the scene from nothing and returns the final poses. Each run has to destroy its
    // world, or the second Create would return null.
    auto simulate = []() {
        cWorld* world = cWorld::Create(tWorldInfo{});
        cShape* floorShape = CreateBoxShape({50.0f, 1.0f, 50.0f});
        cShape* boxShape = CreateBoxShape({0.5f, 0.5f, 0.5f});
        std::vector<cBody*> bodies;
        tBodyInfo info;
        info.shape = floorShape;
        info.transform.position = {0.0f, -1.0f, 0.0f};
        bodies.push_back(CreateBody(info));
        for (int32_t i = 0; i < 5; ++i) {
            info.shape = boxShape;
            info.motion = eMotion::DYNAMIC;
            info.mass = 1.0f;
            // The boxes form a leaning stack: heights from 1.0 to 5.4 with gaps of 0.1, each 0.1
            // further along x than the one below. This gives many contacts whose order could
            // affect the result.
            info.transform.position = {0.1f * i, 1.0f + 1.1f * i, 0.0f};
            bodies.push_back(CreateBody(info));
        }
        world->AddBodies(bodies.data(), static_cast<int32_t>(bodies.size()));
        for (int32_t frame = 0; frame < 120; ++frame) world->Step(1.0f / 60.0f);
        std::vector<tTransform> poses;
        // Poses are copied out before the world and the bodies are destroyed. Index 0 is the floor
        // and 1 to 5 are the boxes from bottom to top.
        for (cBody* body : bodies) poses.push_back(GetTransform(body));
        cWorld::Destroy();
        for (cBody* body : bodies) DestroyBody(body);
        DestroyShape(floorShape);
        DestroyShape(boxShape);
        return poses;
    };
    const std::vector<tTransform> first = simulate();
    const std::vector<tTransform> second = simulate();
    ASSERT_EQ(first.size(), second.size());
    // Compares bytes, not values within a tolerance: the smallest difference in rounding fails.
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(tTransform)), 0);
    // Two runs could agree and both be wrong. The top box started at 5.4, so this bound catches a
    // stack that flings its boxes upwards.
    EXPECT_LT(first[5].position.y, 6.5f);
}

TEST_F(PhysicsWorld, LockIsRecursiveAndCountsItsDepth) {
    mWorld->Lock();
    // The same thread locks again while holding the lock, which would hang with a lock that is not
    // recursive. Each Lock needs its own Unlock before the depth is back to zero.
    mWorld->Lock();
    EXPECT_EQ(mWorld->GetLockDepth(), 2);
    mWorld->Unlock();
    mWorld->Unlock();
    EXPECT_EQ(mWorld->GetLockDepth(), 0);
}

TEST(PhysicsMemory, KitAllocationsAreCountedAndGoThroughTheHooks) {
    const tMemoryStatistics before = GetMemoryStatistics();
    cShape* shape = CreateSphereShape(1.0f);
    tBodyInfo info;
    info.shape = shape;
    cBody* body = CreateBody(info);
    const tMemoryStatistics during = GetMemoryStatistics();
    EXPECT_GT(during.bytesInUse, before.bytesInUse);
    EXPECT_GE(during.peakBytesInUse, during.bytesInUse);
    DestroyBody(body);
    DestroyShape(shape);
    // Exact equality: destroying the body and the shape must give back every counted byte.
    EXPECT_EQ(GetMemoryStatistics().bytesInUse, before.bytesInUse);
}

// The kit keeps no count of a shape's users: a body going leaves its shape whole for the others, and
// only DestroyShape gives the shape's memory back.
TEST_F(PhysicsWorld, ShapesAreNotReferenceCounted) {
    const size_t withoutShape = GetMemoryStatistics().bytesInUse;
    cShape* shared = CreateSphereShape(0.5f);
    // The cost of the sphere alone, measured before any body is made. The last check expects
    // exactly this much back.
    const size_t shapeBytes = GetMemoryStatistics().bytesInUse - withoutShape;
    tBodyInfo info;
    info.shape = shared;
    info.transform.position = {5.0f, 0.0f, 0.0f};
    // Never enters the world or mBodies, so the test can destroy it directly further down. The
    // second body goes through Add and needs more care.
    cBody* first = CreateBody(info);
    info.transform.position = {-5.0f, 0.0f, 0.0f};
    cBody* second = Add(info);
    EXPECT_EQ(GetShape(first), shared);
    EXPECT_EQ(GetShape(second), shared);
    DestroyBody(first);
    tRayHit hit;
    // The sphere's top at 0.5 lies above the floor at 0, so the ray meets it first. The hit shows
    // the shape still works after another of its users is gone.
    ASSERT_TRUE(mWorld->CastRayClosest({-5.0f, 5.0f, 0.0f}, {-5.0f, -5.0f, 0.0f}, &hit));
    EXPECT_EQ(hit.body, second);
    mWorld->RemoveBodies(&second, 1);
    DestroyBody(second);
    // The second body was the last one added, so dropping the last entry keeps TearDown from
    // destroying it again.
    mBodies.pop_back();
    EXPECT_FLOAT_EQ(GetShapeMargin(shared), 0.5f);  // a sphere's radius is its margin
    const size_t withShape = GetMemoryStatistics().bytesInUse;
    DestroyShape(shared);
    EXPECT_EQ(withShape - GetMemoryStatistics().bytesInUse, shapeBytes);
}

TEST_F(PhysicsWorld, ShapeCodesNameCompoundsAndMeshes) {
    const float vertices[] = {0, 0, 0, 1, 0, 0, 0, 0, 1};
    const int32_t indices[] = {0, 1, 2};
    cShape* mesh = CreateMeshShape(vertices, 3, indices, 1);
    cShape* compound = CreateCompoundShape();
    cShape* capsule = CreateCapsuleShape(0.1f, 1.0f);
    mShapes.insert(mShapes.end(), {mesh, compound, capsule});
    // Mesh and compound codes are compared with plain numbers, so giving these kinds other codes
    // breaks the test.
    EXPECT_EQ(GetShapeCode(mesh), 14);
    EXPECT_EQ(GetShapeCode(compound), 10);
    EXPECT_EQ(GetShapeCode(mBoxShape), SHAPE_BOX);
    EXPECT_EQ(GetShapeCode(capsule), SHAPE_CAPSULE);
    // Three vertices allow the indices 0 to 2; 3 is one past the end. A refused mesh is null, so
    // there is nothing to hand to mShapes.
    const int32_t outside[] = {0, 1, 3};
    EXPECT_EQ(CreateMeshShape(vertices, 3, outside, 1), nullptr);  // an index past the vertices
    const float broken[] = {0, 0, 0, 1, 0, 0, 0, std::numeric_limits<float>::infinity(), 1};
    EXPECT_EQ(CreateMeshShape(broken, 3, indices, 1), nullptr);
    EXPECT_EQ(CreateMeshShape(vertices, 0, indices, 1), nullptr);
    tVector min, max;
    GetShapeLocalAabb(capsule, min, max);
    // The capsule's length does not include its round ends: half of 1.0 plus the radius 0.1 gives
    // 0.6.
    EXPECT_NEAR(max.y, 0.6f, 1e-5f);
}

TEST_F(PhysicsWorld, AConvexHullRefusesPointsThatAreNotNumbers) {
    // Hull points come from model files: one bad coordinate would make the kit's box and support
    // points garbage, so the whole hull is refused.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const tVector good[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // The same four points without a bad coordinate must be accepted first; otherwise the refusals
    // below could have some other cause.
    cShape* hull = CreateConvexHullShape(good, 4);
    ASSERT_NE(hull, nullptr);
    mShapes.push_back(hull);
    // One bad value per axis, covering not-a-number and both infinities, each put in place of the
    // third point.
    for (const tVector bad : {tVector{nan, 0, 0}, tVector{0, inf, 0}, tVector{0, 0, -inf}}) {
        const tVector points[] = {{0, 0, 0}, {1, 0, 0}, bad, {0, 0, 1}};
        EXPECT_EQ(CreateConvexHullShape(points, 4), nullptr) << bad.x << " " << bad.y << " " << bad.z;
    }
}

TEST_F(PhysicsWorld, RayKeysFollowCompoundChildrenDownToTheTriangle) {
    // A compound whose second child is a mesh of two triangles; the ray meets the second triangle.
    const float vertices[] = {-1, 0, -1, 1, 0, -1, 1, 0, 1, -1, 0, 1};
    // The square is split along its diagonal from (-1, -1) to (1, 1) in x and z. A ray at x =
    // -0.5, z = 0.5 falls on the side of vertex 3, which is triangle 1.
    const int32_t indices[] = {0, 1, 2, 0, 2, 3};
    cShape* mesh = CreateMeshShape(vertices, 4, indices, 2);
    cShape* compound = CreateCompoundShape();
    mShapes.insert(mShapes.end(), {mesh, compound});
    tTransform far;
    far.position = {20.0f, 0.0f, 0.0f};
    AddCompoundChild(compound, mBoxShape, far);
    AddCompoundChild(compound, mesh, tTransform{});
    tBodyInfo info;
    info.shape = compound;
    info.transform.position = {0.0f, 5.0f, 0.0f};
    cBody* body = Add(info);
    tRayHit hit;
    ASSERT_TRUE(mWorld->CastRayClosest({-0.5f, 10.0f, 0.5f}, {-0.5f, 0.0f, 0.5f}, &hit));
    EXPECT_EQ(hit.body, body);
    // The path reads from the outside in: child 1 of the compound, then triangle 1 of the mesh,
    // then -1 to mark its end.
    EXPECT_EQ(hit.keys[0], 1);
    EXPECT_EQ(hit.keys[1], 1);
    EXPECT_EQ(hit.keys[2], -1);
    ASSERT_TRUE(mWorld->CastRayClosest({3.0f, 0.5f, 3.0f}, {3.0f, -5.0f, 3.0f}, &hit));
    EXPECT_EQ(hit.body, mFloor);
    EXPECT_EQ(hit.keys[0], -1);  // one convex shape: no path
}

TEST_F(PhysicsWorld, PhantomsOverlapAtOnceAndOnlyInTheWorld) {
    cBody* box = AddBox(3.0f, eMotion::FIXED);
    int owner = 0;
    cPhantom* phantom = CreateAabbPhantom({-1.0f, 2.0f, -1.0f}, {1.0f, 4.0f, 1.0f}, &owner, 0);
    const cBody* found[4];
    // The phantom's box already covers the body, but it reports no overlaps until it has been
    // added to the world.
    EXPECT_EQ(mWorld->GetPhantomOverlaps(phantom, found, 4), 0);
    mWorld->AddPhantoms(&phantom, 1);
    // Adding it twice still leaves one phantom.
    mWorld->AddPhantoms(&phantom, 1);
    EXPECT_EQ(mWorld->GetNumPhantoms(), 1);
    ASSERT_EQ(mWorld->GetPhantomOverlaps(phantom, found, 4), 1);
    EXPECT_EQ(found[0], box);
    // A ray through the phantom's region meets only what it overlaps.
    tRayHit hits[4];
    // The ray also crosses the floor, which lies below the phantom's box. Passing the phantom
    // limits the ray to the bodies it overlaps, so one hit is left.
    ASSERT_EQ(mWorld->CastRayAll({0.0f, 10.0f, 0.0f}, {0.0f, -10.0f, 0.0f}, hits, 4, nullptr, nullptr, phantom), 1);
    EXPECT_EQ(hits[0].body, box);
    ASSERT_EQ(mWorld->QueryAabb({-1.0f, -0.5f, -1.0f}, {1.0f, 4.0f, 1.0f}, found, 4), 2);
    EXPECT_EQ(found[0], mFloor);  // in the order they entered the world
    EXPECT_EQ(found[1], box);
    // Both bodies qualify, but there is room for one: the result is the number written, not the
    // number found.
    EXPECT_EQ(mWorld->QueryAabb({-1.0f, -0.5f, -1.0f}, {1.0f, 4.0f, 1.0f}, found, 1), 1);
    // The new box lies within the floor, which spans -2 to 0, and is clear of the fixed box above.
    // The overlaps follow without a step.
    SetPhantomAabb(phantom, {-1.0f, -3.0f, -1.0f}, {1.0f, -0.5f, 1.0f});
    ASSERT_EQ(mWorld->GetPhantomOverlaps(phantom, found, 4), 1);
    EXPECT_EQ(found[0], mFloor);
    DestroyPhantom(phantom);  // refused while in the world
    mWorld->RemovePhantoms(&phantom, 1);
    EXPECT_FALSE(IsInWorld(phantom));
    EXPECT_EQ(mWorld->CastRayAll({0.0f, 10.0f, 0.0f}, {0.0f, -10.0f, 0.0f}, hits, 4, nullptr, nullptr, phantom), 0);
    // Phantoms are not kept by the fixture, so the test has to take them out of the world and
    // destroy them itself, in that order.
    DestroyPhantom(phantom);
}

// A character proxy's shape phantom is met by a ray that enters it from outside, nearest first and
// without the bodies; a ray from within it, or a phantom out of the world, meets nothing.
TEST_F(PhysicsWorld, ARayEntersAShapePhantomFromOutsideOnly) {
    cShape* capsule = CreateCapsuleShape(0.35f, 1.0f);
    mShapes.push_back(capsule);
    tTransform pose;
    pose.position = {0.0f, 1.0f, 3.0f};
    int owner = 0;
    cPhantom* phantom = CreateShapePhantom(capsule, pose, &owner, 0);
    tPhantomRayHit hits[4];
    EXPECT_EQ(mWorld->CastRayPhantoms({-2.0f, 1.0f, 3.0f}, {2.0f, 1.0f, 3.0f}, hits, 4), 0) << "out of the world";
    mWorld->AddPhantoms(&phantom, 1);
    ASSERT_EQ(mWorld->CastRayPhantoms({-2.0f, 1.0f, 3.0f}, {2.0f, 1.0f, 3.0f}, hits, 4), 1);
    EXPECT_EQ(hits[0].phantom, phantom);
    EXPECT_EQ(GetUser(hits[0].phantom), &owner);
    // The capsule's axis stands at x = 0 with a radius of 0.35, so a ray coming from -x enters its
    // side at x = -0.35, with the normal facing back towards the start.
    EXPECT_NEAR(hits[0].position.x, -0.35f, 0.05f);
    EXPECT_NEAR(hits[0].normal.x, -1.0f, 0.01f);
    // Down through it to the floor: the floor is a body, no phantom.
    EXPECT_EQ(mWorld->CastRayPhantoms({0.0f, 5.0f, 3.0f}, {0.0f, -5.0f, 3.0f}, hits, 4), 1);
    EXPECT_EQ(mWorld->CastRayPhantoms({0.0f, 1.0f, 3.0f}, {2.0f, 1.0f, 3.0f}, hits, 4), 0) << "from within";
    EXPECT_EQ(mWorld->CastRayPhantoms({-2.0f, 1.0f, 5.0f}, {2.0f, 1.0f, 5.0f}, hits, 4), 0) << "beside it";
    mWorld->RemovePhantoms(&phantom, 1);
    DestroyPhantom(phantom);
}

// An actor's overlap phantom starts as an empty box; before each clearance test it takes the test's box
// and is asked at once, with no step between, about bodies that moved since the last step.
TEST_F(PhysicsWorld, AnEmptyBoxPhantomSeesWhatItsNewBoxCoversAtOnce) {
    cBody* box = AddBox(3.0f, eMotion::FIXED);
    cPhantom* phantom = CreateAabbPhantom({0.0f, 10.0f, 0.0f}, {0.0f, 10.0f, 0.0f}, nullptr, 0);
    mWorld->AddPhantoms(&phantom, 1);
    const cBody* found[4];
    EXPECT_EQ(mWorld->GetPhantomOverlaps(phantom, found, 4), 0);
    tTransform moved;
    moved.position = {20.0f, 3.0f, 0.0f};
    // Moves the body without a step, so the phantom's next answer must already use the new place.
    SetTransform(box, moved);
    SetPhantomAabb(phantom, {18.0f, 1.0f, -2.0f}, {22.0f, 5.0f, 2.0f});
    ASSERT_EQ(mWorld->GetPhantomOverlaps(phantom, found, 4), 1);
    EXPECT_EQ(found[0], box);
    tRayHit hits[4];
    ASSERT_EQ(mWorld->CastRayAll({20.0f, 3.0f, -2.0f}, {20.0f, 3.0f, 2.0f}, hits, 4, nullptr, nullptr, phantom), 1);
    EXPECT_EQ(hits[0].body, box);
    // Where the box was is empty now, for the next box as at once.
    SetPhantomAabb(phantom, {-2.0f, 1.0f, -2.0f}, {2.0f, 5.0f, 2.0f});
    EXPECT_EQ(mWorld->GetPhantomOverlaps(phantom, found, 4), 0);
    // The ray variant must agree with the overlap query: with nothing overlapped, there is nothing
    // to hit.
    EXPECT_EQ(mWorld->CastRayAll({0.0f, 3.0f, -2.0f}, {0.0f, 3.0f, 2.0f}, hits, 4, nullptr, nullptr, phantom), 0);
    mWorld->RemovePhantoms(&phantom, 1);
    DestroyPhantom(phantom);
}

TEST_F(PhysicsWorld, ShapeCastsComeNearestFirstAndContactsInPlaceArePenetrations) {
    cBody* box = AddBox(3.0f, eMotion::FIXED);
    cShape* sphere = CreateSphereShape(0.25f);
    mShapes.push_back(sphere);
    tTransform start;
    start.position = {0.0f, 10.0f, 0.0f};
    tShapeHit hits[4];
    ASSERT_EQ(mWorld->CastShape(sphere, start, {0.0f, -10.0f, 0.0f}, hits, 4), 2);
    EXPECT_EQ(hits[0].body, box);
    // The sphere stops with its centre at 3.5 + 0.25 = 3.75, having gone 6.25 of the 20 from start
    // to end: 0.3125. The cast does not end at this first hit but goes on to the floor.
    EXPECT_NEAR(hits[0].fraction, (10.0f - 3.5f - 0.25f) / 20.0f, 0.01f);
    EXPECT_NEAR(hits[0].normal.y, 1.0f, 1e-3f);
    EXPECT_EQ(hits[1].body, mFloor);
    EXPECT_EQ(mWorld->CastShape(mFloorShape, start, {0.0f, -10.0f, 0.0f}, hits, 4) >= 0, true);

    tTransform inside;
    // The sphere's lowest point is at 3.35 and the box's top at 3.5, so it is 0.15 deep. In a
    // contact query the fraction is a distance, negative when the shapes overlap, unlike the share
    // of the path a cast returns.
    inside.position = {0.0f, 3.6f, 0.0f};
    ASSERT_EQ(mWorld->GetShapeContacts(sphere, inside, hits, 4), 1);
    EXPECT_EQ(hits[0].body, box);
    EXPECT_LT(hits[0].fraction, 0.0f);
    inside.position = {0.0f, 5.0f, 0.0f};
    EXPECT_EQ(mWorld->GetShapeContacts(sphere, inside, hits, 4), 0);

    // Starts 0.05 deep in the floor, with its top at 0.95 well below the fixed box. The
    // penetration is found without a step.
    cBody* resting = AddBox(0.45f);
    const cBody* touching[4];
    ASSERT_EQ(mWorld->GetPenetrations(resting, touching, 4), 1);
    EXPECT_EQ(touching[0], mFloor);
}

TEST_F(PhysicsWorld, AStiffSpringKeepsItsLengthAndABallJointItsPivot) {
    cBody* hanging = AddBox(5.0f);
    cWorld::tJointInfo spring;
    spring.kind = cWorld::eJoint::STIFF_SPRING;
    spring.bodies[0] = hanging;
    spring.pivots[0] = {0.0f, 0.5f, 0.0f};
    spring.pivots[1] = {0.0f, 7.5f, 0.0f};  // in the world: no second body
    spring.restLength = 2.0f;
    const int32_t joint = mWorld->AddJoint(spring);
    EXPECT_TRUE(mWorld->IsJointInWorld(joint));
    Run(240);
    // From the anchor at 7.5, down by the rest length 2 and by the pivot's 0.5 above the centre,
    // gives 5, the height it started at. Without the spring, four seconds of gravity would have
    // put it on the floor.
    EXPECT_NEAR(GetTransform(hanging).position.y, 7.5f - 2.0f - 0.5f, 0.05f);
    mWorld->RemoveJoint(joint);
    EXPECT_FALSE(mWorld->IsJointInWorld(joint));
    // A joint description without any body is refused with -1 instead of a joint number.
    EXPECT_EQ(mWorld->AddJoint(cWorld::tJointInfo{}), -1);
}

// A small ball at 300 m/s meets a wall 0.1 thick: it passes through unless its quality sweeps it.
TEST_F(PhysicsWorld, SweptQualitiesKeepFastBodiesFromPassingThinOnes) {
    // Without gravity the ball flies straight along x and stays at the wall's height.
    mWorld->SetGravity({0.0f, 0.0f, 0.0f});
    cShape* wall = CreateBoxShape({0.05f, 5.0f, 5.0f});
    cShape* ball = CreateSphereShape(0.1f);
    mShapes.insert(mShapes.end(), {wall, ball});
    tBodyInfo info;
    info.shape = wall;
    info.transform.position = {3.0f, 10.0f, 0.0f};
    Add(info);
    for (eQuality quality : {eQuality::MOVING, eQuality::BULLET}) {
        info.shape = ball;
        info.motion = eMotion::DYNAMIC;
        info.mass = 0.1f;
        info.quality = quality;
        info.transform.position = {0.0f, 10.0f, 0.0f};
        cBody* body = Add(info);
        EXPECT_EQ(GetQuality(body), quality);
        // The speed cap is raised before the speed is set, so that the 300 m/s are not cut down.
        // At that speed the ball moves 5 m in a step, from x = 0 straight past the wall at 3
        // without a position that touches it.
        SetMaxLinearVelocity(body, 1000.0f);
        SetLinearVelocity(body, {300.0f, 0.0f, 0.0f});
        Run(6);
        if (quality == eQuality::BULLET)
            EXPECT_LT(GetTransform(body).position.x, 3.0f);
        else
            EXPECT_GT(GetTransform(body).position.x, 3.0f);
        mWorld->RemoveBodies(&body, 1);
    }
}

TEST(PhysicsVelocityCodes, EightCodesADoublingAndZeroForNothing) {
    struct tCase {
        float value;
        uint8_t code;
    };
    // Doubling a speed adds eight: 0.5, 1 and 2 give 88, 96 and 104. Zero and negative speeds
    // share code 0. Any other speed stays within 1 to 255, so a tiny one does not turn into
    // nothing and a huge one does not wrap around.
    const tCase cases[] = {{0.0f, 0}, {-3.0f, 0}, {1.0f, 96}, {2.0f, 104}, {0.5f, 88}, {1e9f, 255}, {1e-9f, 1}};
    for (const tCase& c : cases) EXPECT_EQ(EncodeVelocityCode(c.value), c.code) << c.value;
    EXPECT_FLOAT_EQ(DecodeVelocityCode(104), 2.0f);
    EXPECT_FLOAT_EQ(DecodeVelocityCode(0), 0.0f);
    // The codes are coarse, so a speed comes back near its value and not exactly equal.
    EXPECT_NEAR(DecodeVelocityCode(EncodeVelocityCode(DEFAULT_MAX_VELOCITY)), DEFAULT_MAX_VELOCITY, 10.0f);
}

TEST_F(PhysicsWorld, AStepNeverLeavesABodyFasterThanItsCaps) {
    cBody* box = AddBox(400.0f);
    SetMaxLinearVelocity(box, 3.0f);
    SetMaxAngularVelocity(box, 1.0f);
    // The cap read back may differ a little from the one set. The checks after the run therefore
    // use the value read back rather than 3.
    EXPECT_NEAR(GetMaxLinearVelocity(box), 3.0f, 0.2f);
    SetAngularVelocity(box, {0.0f, 10.0f, 0.0f});
    Run(60);
    const tVector velocity = GetLinearVelocity(box);
    // A second of free fall would reach about 9.8 m/s downwards, so the box must have been held at
    // its cap. The spin likewise starts at ten times its cap.
    EXPECT_NEAR(velocity.y, -GetMaxLinearVelocity(box), 1e-4f);
    EXPECT_NEAR(GetAngularVelocity(box).y, GetMaxAngularVelocity(box), 1e-4f);
}

TEST_F(PhysicsWorld, PointImpulsesTurnAndTorqueAddsUpOverTime) {
    mWorld->SetGravity({0.0f, 0.0f, 0.0f});
    cBody* box = AddBox(10.0f);
    ApplyPointImpulse(box, {0.0f, 0.0f, 1.0f}, {1.0f, 10.0f, 0.0f});
    // The box has a mass of 1, so an impulse of 1 changes its speed by 1. Impulses act on the
    // velocities at once; this test takes no step.
    EXPECT_NEAR(GetLinearVelocity(box).z, 1.0f, 1e-5f);
    EXPECT_LT(GetAngularVelocity(box).y, 0.0f);  // pushed along z off centre along x
    cBody* other = AddBox(20.0f);
    // A torque of 2 for 0.5 s equals an angular impulse of 1, which the third box receives
    // directly; both must spin alike.
    ApplyTorque(other, {0.0f, 2.0f, 0.0f}, 0.5f);
    const tVector once = GetAngularVelocity(other);
    cBody* third = AddBox(30.0f);
    ApplyAngularImpulse(third, {0.0f, 1.0f, 0.0f});
    EXPECT_FLOAT_EQ(GetAngularVelocity(third).y, once.y);
    tVector min, max;
    GetAabb(third, min, max);
    EXPECT_NEAR(max.y - min.y, 1.0f, 0.1f);
}

// Shared context for the three contact hooks. The response is a template that Respond copies into
// every new contact, and the counters grow with each call.
struct tResponseListener {
    tContactResponse response;
    int32_t added = 0;
    int32_t removed = 0;
    int32_t processed = 0;
    const cBody* scaled = nullptr;  // the body made immovable by its contacts
};

eContactDecision Respond(const tContactPoint& point, tContactResponse& response, void* context) {
    auto* listener = static_cast<tResponseListener*>(context);
    listener->added += 1;
    // The copy replaces the whole response, so the mass scales have to be written after it.
    response = listener->response;
    if (listener->scaled) {
        response.scaleMasses = true;
        // Picks the scaled body's side of the contact. If it is not the first body it is taken to
        // be the second, so while scaled is set it must take part in every contact reported. An
        // inverse mass scaled by 0 acts like an infinite mass.
        float* scale = response.inverseMassScale[point.bodies[0] == listener->scaled ? 0 : 1];
        for (int32_t i = 0; i < 4; ++i) scale[i] = 0.0f;
    }
    return eContactDecision::ACCEPT;
}
void CountRemoved(const cBody*, const cBody*, void* context) { static_cast<tResponseListener*>(context)->removed += 1; }
void CountProcessed(const cBody*, const cBody*, tContactResponse&, void* context) {
    static_cast<tResponseListener*>(context)->processed += 1;
}

// Two equal boxes meet head on and part at the same speed either way; the scaled one ignores the
// other's mass and keeps its own speed.
TEST_F(PhysicsWorld, MassScalingMakesABodyImmovableByOneContact) {
    mWorld->SetGravity({0.0f, 0.0f, 0.0f});
    float parting = 0.0f;
    // The order of the rounds matters: the plain one stores the speed at which the boxes part, and
    // the scaled one is measured against it.
    for (bool scaled : {false, true}) {
        tResponseListener listener;
        mWorld->SetContactAddedHook(Respond, &listener);
        cBody* left = AddBox(10.0f);
        cBody* right = AddBox(10.0f);
        // AddBox puts both boxes in the same spot, so they are moved apart before any step. From 3
        // apart, with a width of 1, they close the gap of 2 at 4 m/s and meet after half a second.
        SetTransform(left, tTransform{{-1.5f, 10.0f + (scaled ? 5.0f : 0.0f), 0.0f}, {}});
        SetTransform(right, tTransform{{1.5f, 10.0f + (scaled ? 5.0f : 0.0f), 0.0f}, {}});
        SetLinearVelocity(left, {2.0f, 0.0f, 0.0f});
        SetLinearVelocity(right, {-2.0f, 0.0f, 0.0f});
        // Set after the boxes are apart, so contacts made while they shared one spot are not
        // scaled.
        listener.scaled = scaled ? left : nullptr;
        Run(60);
        EXPECT_GT(listener.added, 0);
        const float leftSpeed = GetLinearVelocity(left).x, rightSpeed = GetLinearVelocity(right).x;
        if (scaled) {
            EXPECT_NEAR(leftSpeed, 2.0f, 0.05f);
            // The left box goes on at 2 m/s, so the right one has to leave at about 2 plus the
            // stored parting speed.
            EXPECT_NEAR(rightSpeed - leftSpeed, parting, 0.1f);
        } else {
            EXPECT_LT(std::fabs(leftSpeed), 0.5f);
            // Equal masses with opposite speeds have no momentum in sum, and the collision must
            // keep it that way.
            EXPECT_NEAR(leftSpeed + rightSpeed, 0.0f, 1e-3f);
            parting = rightSpeed - leftSpeed;
        }
        cBody* pair[] = {left, right};
        mWorld->RemoveBodies(pair, 2);
        mWorld->SetContactAddedHook(nullptr, nullptr);
    }
}

TEST_F(PhysicsWorld, ASoftContactWithoutImpulseLetsTheBodyThrough) {
    for (float fraction : {1.0f, 0.0f}) {
        tResponseListener listener;
        listener.response.softContact = true;
        // The contact is accepted in both rounds. What differs is how much of the impulse it may
        // apply: with 1 the box is held up, with 0 it sinks through although contacts are still
        // reported.
        listener.response.impulseFraction = fraction;
        mWorld->SetContactAddedHook(Respond, &listener);
        cBody* box = AddBox(0.6f);
        Run(60);
        if (fraction > 0.0f)
            EXPECT_NEAR(GetTransform(box).position.y, 0.5f, 0.05f);
        else
            EXPECT_LT(GetTransform(box).position.y, 0.0f);
        mWorld->RemoveBodies(&box, 1);
        mWorld->SetContactAddedHook(nullptr, nullptr);
    }
}

TEST_F(PhysicsWorld, PairsInContactAreProcessedEachStepAndTheirPointsRemovedOnce) {
    tResponseListener listener;
    mWorld->SetContactAddedHook(Respond, &listener);
    mWorld->SetContactProcessHook(CountProcessed, &listener);
    mWorld->SetContactRemovedHook(CountRemoved, &listener);
    cBody* box = AddBox(0.49f);
    EXPECT_GT(listener.added, 0);
    Run(10);
    EXPECT_EQ(listener.processed, 10);  // one pair, once a step
    EXPECT_EQ(listener.removed, 0);
    mWorld->RemoveBodies(&box, 1);
    // Taking the body out of the world ends its contacts at once, and each point that was added is
    // reported removed exactly once.
    EXPECT_EQ(listener.removed, listener.added);
    // All three hooks point at the local listener and have to be detached while it still exists.
    mWorld->SetContactAddedHook(nullptr, nullptr);
    mWorld->SetContactProcessHook(nullptr, nullptr);
    mWorld->SetContactRemovedHook(nullptr, nullptr);
}

// Global because the report handler receives no context pointer.
std::vector<uint32_t> gReports;
void RecordReport(uint32_t id, const char*) { gReports.push_back(id); }

TEST_F(PhysicsWorld, ReportsReachTheHandlerUnlessSwitchedOff) {
    // The list outlives a test, so entries from an earlier run have to go first.
    gReports.clear();
    SetReportHandler(RecordReport);
    Report(7, "seen");
    SetReportEnabled(7, false);
    Report(7, "not seen");
    // The switch is not part of the world, so it is put back for whatever runs next.
    SetReportEnabled(7, true);
    AddBox(600.0f, eMotion::FIXED);  // past the broadphase's edge
    // Detached before the fatal assertion, which would leave the test early and skip it.
    SetReportHandler(nullptr);
    ASSERT_EQ(gReports.size(), 2u);
    EXPECT_EQ(gReports[0], 7u);
    EXPECT_EQ(gReports[1], REPORT_OUTSIDE_BROADPHASE);

    ClearDisplayTexts();
    for (int32_t i = 0; i < DISPLAY_TEXTS + 2; ++i)
        DisplayText(i == DISPLAY_TEXTS + 1 ? "last" : "text", 0xffffffffu, 0, 0);
    EXPECT_EQ(GetDisplayTextCount(), DISPLAY_TEXTS + 2);
    // Index 0 is the newest text. Two more were written than are kept: the count goes on growing,
    // while reading stops at DISPLAY_TEXTS entries and gives null beyond them.
    EXPECT_STREQ(GetDisplayText(0)->text, "last");
    EXPECT_EQ(GetDisplayText(DISPLAY_TEXTS), nullptr);
    ClearDisplayTexts();
}

}  // namespace

TEST_F(PhysicsWorld, ABodyFallsWithItsShareOfGravityAndRestsStillUnderIt) {
    const float factors[] = {1.0f, 2.0f, 0.0f, 2.7f};
    std::vector<cBody*> bodies;
    for (size_t i = 0; i < std::size(factors); ++i) {
        tBodyInfo info;
        info.shape = mBoxShape;
        // Boxes 1 wide stand 3 apart, so they fall without touching each other, from high enough
        // not to reach the floor.
        info.transform.position = {3.0f * static_cast<float>(i), 100.0f, 20.0f};
        info.motion = eMotion::DYNAMIC;
        info.mass = 1.0f;
        cBody* body = CreateBody(info);
        // Set before the body enters the world: the add applies it.
        SetGravityFactor(body, factors[i]);
        mWorld->AddBodies(&body, 1);
        mBodies.push_back(body);
        bodies.push_back(body);
    }
    SetGravityFactor(bodies[0], std::nanf(""));  // refused
    Run(60);
    for (size_t i = 0; i < std::size(factors); ++i) {
        // Sixty steps of a sixtieth from rest: g x (1 + 2 + ... + 60) / 3600.
        const float fallen = factors[i] * 9.81f * 61.0f / 120.0f;
        EXPECT_EQ(GetGravityFactor(bodies[i]), factors[i]) << i;
        // The added 1e-3 is for the factor 0, where one percent of the fall would leave no
        // tolerance at all.
        EXPECT_NEAR(100.0f - GetTransform(bodies[i]).position.y, fallen, 0.01f * fallen + 1e-3f) << i;
    }
    // A new world gravity carries each body's share.
    mWorld->SetGravity({0.0f, 9.81f, 0.0f});
    // Clears the speed of the earlier fall so that the next check sees the gain of a single step:
    // 2 x 9.81 / 60, about 0.33 m/s, now upwards.
    SetLinearVelocity(bodies[1], {0.0f, 0.0f, 0.0f});
    Run(1);
    EXPECT_NEAR(GetLinearVelocity(bodies[1]).y, 2.0f * 9.81f / 60.0f, 1e-3f);
    mWorld->SetGravity({0.0f, -9.81f, 0.0f});
    // Resting on the floor under twice the gravity, the body is still after every step.
    cBody* box = AddBox(0.6f);
    SetGravityFactor(box, 2.0f);
    Run(120);
    EXPECT_NEAR(GetTransform(box).position.y, 0.5f, 0.02f);
    const tVector v = GetLinearVelocity(box);
    // Read straight after the step, the speed must hold no leftover of the extra gravity; one step
    // of that share alone would add about 0.16 m/s.
    EXPECT_LT(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), 0.01f);
}
