#include "platform/physics/physics.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using namespace physics;

// A floor and whatever boxes a test drops on it.
class PhysicsWorld : public ::testing::Test {
protected:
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
    void TearDown() override {
        cWorld::Destroy();
        for (cBody* body : mBodies) DestroyBody(body);
        DestroyShape(mFloorShape);
        DestroyShape(mBoxShape);
        for (cShape* shape : mShapes) DestroyShape(shape);
    }
    cBody* Add(const tBodyInfo& info) {
        cBody* body = CreateBody(info);
        mWorld->AddBodies(&body, 1);
        mBodies.push_back(body);
        return body;
    }
    cBody* AddBox(float height, eMotion motion = eMotion::DYNAMIC) {
        tBodyInfo info;
        info.shape = mBoxShape;
        info.transform.position = {0.0f, height, 0.0f};
        info.motion = motion;
        info.mass = 1.0f;
        return Add(info);
    }
    void Run(int32_t frames) {
        for (int32_t i = 0; i < frames; ++i) mWorld->Step(1.0f / 60.0f);
    }

    cWorld* mWorld = nullptr;
    cShape* mFloorShape = nullptr;
    cShape* mBoxShape = nullptr;
    cBody* mFloor = nullptr;
    std::vector<cBody*> mBodies;
    std::vector<cShape*> mShapes;
};

TEST_F(PhysicsWorld, ThereIsExactlyOneWorld) {
    EXPECT_EQ(cWorld::Create(tWorldInfo{}), nullptr);
    EXPECT_EQ(cWorld::Get(), mWorld);
}

TEST_F(PhysicsWorld, ConvexShapesStartWithTheDefaultMargin) {
    EXPECT_FLOAT_EQ(GetShapeMargin(mBoxShape), DEFAULT_MARGIN);
    EXPECT_FLOAT_EQ(DEFAULT_MARGIN, 0.04f);
    EXPECT_TRUE(IsConvexShape(mBoxShape));
    cShape* compound = CreateCompoundShape();
    mShapes.push_back(compound);
    EXPECT_FALSE(IsConvexShape(compound));
}

TEST_F(PhysicsWorld, BoxComesToRestOnTheFloorWithOneFullManifold) {
    cBody* box = AddBox(2.0f);
    Run(180);
    EXPECT_NEAR(GetTransform(box).position.y, 0.5f, 0.05f);
    EXPECT_EQ(mWorld->GetNumContacts(box, mFloor), MAX_MANIFOLD_POINTS);
    EXPECT_EQ(MAX_MANIFOLD_POINTS, 4);
}

TEST_F(PhysicsWorld, BatchAddFindsContactsBeforeAnyStep) {
    cBody* box = AddBox(0.49f);
    EXPECT_GT(mWorld->GetNumContacts(box, mFloor), 0);
}

struct tListener {
    eContactDecision decision = eContactDecision::ACCEPT;
    int32_t calls = 0;
    void* owners[2] = {nullptr, nullptr};
};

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
        EXPECT_TRUE(listener.owners[0] == &owner || listener.owners[1] == &owner);
        const float height = GetTransform(box).position.y;
        if (decision == eContactDecision::ACCEPT) EXPECT_NEAR(height, 0.5f, 0.05f);
        else EXPECT_LT(height, 0.0f);
        mWorld->RemoveBodies(&box, 1);
        mWorld->SetContactAddedHook(nullptr, nullptr);
    }
}

bool RefuseFloor(const cBody* a, const cBody* b, void* context) {
    const cBody* floor = static_cast<const cBody*>(context);
    return a != floor && b != floor;
}

TEST_F(PhysicsWorld, PairFilterKeepsPairsApart) {
    mWorld->SetPairFilter(RefuseFloor, mFloor);
    cBody* box = AddBox(0.6f);
    Run(60);
    EXPECT_LT(GetTransform(box).position.y, 0.0f);
}

TEST_F(PhysicsWorld, RemovingABodyLeavesItsJointsInTheWorld) {
    cBody* a = AddBox(3.0f);
    cBody* b = AddBox(5.0f);
    const int32_t joint = mWorld->AddBallJoint(a, b, {0.0f, 1.0f, 0.0f}, {0.0f, -1.0f, 0.0f});
    mWorld->RemoveBodies(&a, 1);
    EXPECT_EQ(mWorld->GetNumJoints(), 1);
    mWorld->RemoveJoint(joint);
    EXPECT_EQ(mWorld->GetNumJoints(), 0);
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
    EXPECT_FALSE(mWorld->CastRayClosest({0.0f, 10.0f, 0.0f}, {0.0f, 8.0f, 0.0f}, &closest));
}

TEST_F(PhysicsWorld, KinematicBodiesFollowTheirTransforms) {
    cBody* body = AddBox(2.0f, eMotion::KEYFRAMED);
    tTransform target = GetTransform(body);
    target.position.x = 1.0f;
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
    pose.rotation = {0.0f, -0.38268343f, 0.0f, -0.92387953f};  // a sign the basis cannot keep
    SetTransform(box, pose);
    const tTransform back = GetTransform(box);
    EXPECT_EQ(std::memcmp(&back, &pose, sizeof(pose)), 0);
    Run(1);
    EXPECT_LT(GetTransform(box).position.y, 4.0f);
}

TEST(PhysicsDeterminism, SameInputGivesTheSameOutput) {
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
            info.transform.position = {0.1f * i, 1.0f + 1.1f * i, 0.0f};
            bodies.push_back(CreateBody(info));
        }
        world->AddBodies(bodies.data(), static_cast<int32_t>(bodies.size()));
        for (int32_t frame = 0; frame < 120; ++frame) world->Step(1.0f / 60.0f);
        std::vector<tTransform> poses;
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
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(tTransform)), 0);
    EXPECT_LT(first[5].position.y, 6.5f);
}

TEST_F(PhysicsWorld, LockIsRecursiveAndCountsItsDepth) {
    mWorld->Lock();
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
    EXPECT_EQ(GetMemoryStatistics().bytesInUse, before.bytesInUse);
}

}  // namespace
