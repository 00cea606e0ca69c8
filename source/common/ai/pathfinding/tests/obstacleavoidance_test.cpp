// Obstacle avoidance's sweep on a small physics world with one crate: edges that meet nothing, edges
// the crate blocks with their detours on both sides, a second meeting of the same crate, a crate near
// the goal, an edge that ends inside the crate, a door in the way, and the setting that turns the
// sweep off.
#include "source/common/ai/pathfinding/dynamicobstacleavoidance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "library/physicslib/common/physicslib.h"
#include "library/physicslib/common/physicsobject.h"
#include "platform/physics/physics.h"
#include "source/common/ai/environmentmanager/door.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/core/config.h"

namespace {

constexpr uint32_t PROP_TYPE = 2, PROP_MASK = 0x13CDBFB;

class ObstacleAvoidanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(CreateLibPhysics(0x1100000));
        ASSERT_TRUE(gLibPhysics->Setup(false));
        mPhysics = new cWorldPhysics();
        mWorld.mWorldFilter = &mWorldFilter;
        mWorld.mObjectFilter = &mObjectFilter;
        mWorld.mThirdFilter = &mThirdFilter;
        mFinder->SetClearLineWorld(mWorld);
        // A crate of a metre standing across the x axis at x = 5.
        mCrate = Box(COORD3(4.5f, 0.0f, -0.5f), COORD3(5.5f, 1.0f, 0.5f));
    }
    void TearDown() override {
        for (cPhysicsObject* object : mObjects) gLibPhysics->ReleaseEntity(object, true);
        for (cPhysicsObject* object : mObjects) delete object;
        for (physics::cShape* shape : mShapes) physics::DestroyShape(shape);
        delete mPhysics;
        DestroyLibPhysics();
        ResetPhysicsObjectIds();
    }
    cPhysicsObject* Box(const COORD3& low, const COORD3& high) {
        const COORD3 half = (high - low) * 0.5f;
        physics::cShape* shape = physics::CreateBoxShape({half.x, half.y, half.z});
        mShapes.push_back(shape);
        auto* object = new cPhysicsObject(PROP_TYPE, PROP_MASK, 0);
        gLibPhysics->CreateRigidBody(shape, (low + high) * 0.5f, QUAT(), MOTION_FIXED, 0.0f, object, true, false);
        mObjects.push_back(object);
        return object;
    }
    // A search of the waist probe (not over the mesh) from the origin to the goal.
    void Start(const COORD3& goal) {
        tPathRequest request = DefaultPathRequest();
        request.mFlags = tPathRequest::FLAG_INCREMENTAL;
        mSpace->Init();
        mFinder->StartSearch(*mSpace, COORD3(0.0f, 0.0f, 0.0f), goal, request, nullptr);
    }
    bool Validate(cPathNode* from, cPathNode* to, float& cost) {
        return cDynamicObstacleAvoidance::ValidateEdge(nullptr, from, to, *mSpace, nullptr, cost, false);
    }

    cWorldPhysics* mPhysics = nullptr;
    std::vector<cPhysicsObject*> mObjects;
    std::vector<physics::cShape*> mShapes;
    cPhysicsObject mWorldFilter{8, 0x141, 0};
    cPhysicsObject mObjectFilter{0x8000, 0x111B, 0};
    cPhysicsObject mThirdFilter{0x800000, 0x13CDBFB, 0};
    tClearLineWorld mWorld;
    cPhysicsObject* mCrate = nullptr;
    std::unique_ptr<cPathFinder> mFinder = std::make_unique<cPathFinder>("Bosses", true);
    std::unique_ptr<cWorkSpace> mSpace = std::make_unique<cWorkSpace>();
};

}  // namespace

TEST_F(ObstacleAvoidanceTest, ACrateAcrossAnEdgeRefusesItAndAddsDetoursOnBothSidesOnce) {
    Start(COORD3(20.0f, 0.0f, 0.0f));
    cPathNode* from = &mSpace->GetStartNode();
    // An edge beside the crate meets nothing: accepted, cost kept.
    cPathNode* beside = mSpace->AddPointNode(COORD3(10.0f, 0.0f, 3.0f), false);
    float cost = 10.0f;
    EXPECT_TRUE(Validate(from, beside, cost));
    EXPECT_FLOAT_EQ(cost, 10.0f);
    EXPECT_EQ(mSpace->GetNumObstacles(), 0);

    // Through the crate: refused, 200 dearer, and a near and a far detour point on each side, 0.45
    // beyond the crate's box, linked from the edge's start.
    cPathNode* through = mSpace->AddPointNode(COORD3(10.0f, 0.0f, 0.0f), false);
    const int32_t before = mSpace->GetNumPointNodes();
    cost = 10.0f;
    EXPECT_FALSE(Validate(from, through, cost));
    EXPECT_FLOAT_EQ(cost, 210.0f);
    EXPECT_EQ(mSpace->GetNumObstacles(), 1);
    ASSERT_EQ(mSpace->GetNumPointNodes(), before + 4);
    for (int32_t i = before; i < before + 4; ++i) {
        const COORD3 at = mSpace->GetPointNode(i).GetPosition();
        EXPECT_NEAR(std::fabs(at.z), 0.95f, 0.02f) << i;
        EXPECT_NEAR(at.x, (i - before) % 2 == 0 ? 4.05f : 5.95f, 0.02f) << i;
        EXPECT_EQ(mSpace->GetPointNode(i).mFlags & cPathPointNode::FLAG_GOAL, 0) << "the goal is far";
    }
    EXPECT_TRUE(mSpace->IsLinked(from, &mSpace->GetPointNode(before)));
    EXPECT_TRUE(mSpace->IsLinked(&mSpace->GetPointNode(before + 1), through)) << "the far point leads on";

    // The same crate again in the same search: dearer, no second detour.
    cPathNode* again = mSpace->AddPointNode(COORD3(10.0f, 0.0f, 0.2f), false);
    const int32_t points = mSpace->GetNumPointNodes();
    cost = 10.0f;
    EXPECT_FALSE(Validate(from, again, cost));
    EXPECT_FLOAT_EQ(cost, 210.0f);
    EXPECT_EQ(mSpace->GetNumPointNodes(), points);

    // An edge that ends inside the crate leads into it: refused without detours.
    Start(COORD3(20.0f, 0.0f, 0.0f));
    cPathNode* inside = mSpace->AddPointNode(COORD3(5.0f, 0.3f, 0.0f), false);
    cost = 5.0f;
    EXPECT_FALSE(Validate(&mSpace->GetStartNode(), inside, cost));
    EXPECT_EQ(mSpace->GetNumPointNodes(), 1);

    // With the setting, every edge is accepted.
    Start(COORD3(20.0f, 0.0f, 0.0f));
    gConfig.pathfinding_disable_doa = 1;
    cost = 10.0f;
    EXPECT_TRUE(Validate(&mSpace->GetStartNode(), mSpace->AddPointNode(COORD3(10.0f, 0.0f, 0.0f), false), cost));
    EXPECT_FLOAT_EQ(cost, 10.0f);
    gConfig.pathfinding_disable_doa = 0;
}

TEST_F(ObstacleAvoidanceTest, ACrateNearTheGoalMakesItsNearDetoursGoalsThatEndTheSearch) {
    // The goal a metre past the crate.
    Start(COORD3(6.0f, 0.0f, 0.0f));
    const int32_t before = mSpace->GetNumPointNodes();
    float cost = 6.0f;
    EXPECT_FALSE(Validate(&mSpace->GetStartNode(), &mSpace->GetGoalNode(), cost));
    ASSERT_EQ(mSpace->GetNumPointNodes(), before + 4);
    EXPECT_NE(mSpace->GetPointNode(before).mFlags & cPathPointNode::FLAG_GOAL, 0);
    EXPECT_NE(mSpace->GetPointNode(before + 2).mFlags & cPathPointNode::FLAG_GOAL, 0);
    // The whole search: it goes round the crate and ends on a near detour point.
    tPathRequest request = DefaultPathRequest();
    request.mFlags = 0;
    mSpace->Init();
    ASSERT_EQ(mFinder->FindPath(*mSpace, COORD3(0.0f, 0.0f, 0.0f), COORD3(6.0f, 0.0f, 0.0f), request, nullptr, nullptr),
              cPathFinder::FOUND);
    const tPathCandidate& result = mSpace->GetCandidate(mSpace->GetResult());
    ASSERT_NE(result.mNode->AsPointNode(), nullptr);
    EXPECT_NEAR(std::fabs(result.mNode->GetPosition().z), 0.95f, 0.02f) << "a detour point, not the goal";
}

// A closed door (state 1) is only dearer: the agent opens it on its way. A door in any other state
// stands in the way like a crate: dearer by 200 and gone round.
TEST_F(ObstacleAvoidanceTest, AClosedDoorCostsFiftyAndALockedOneIsGoneRound) {
    struct tCase {
        bool mLocked;
        bool mAccepted;
        float mCost;
        int32_t mDetours;
    };
    const tCase cases[] = {{false, true, 60.0f, 0}, {true, false, 210.0f, 4}};
    for (const tCase& c : cases) {
        tDynamicPropTransform transform;
        cDynamicProp prop(nullptr, &transform, 0);
        cDoor door(&prop);
        prop.SetExtension(&door);
        if (c.mLocked) door.GoToState(cDoor::STATE_LOCKED);
        mCrate->mOwner = &prop;
        Start(COORD3(20.0f, 0.0f, 0.0f));
        const int32_t before = mSpace->GetNumPointNodes();
        float cost = 10.0f;
        EXPECT_EQ(Validate(&mSpace->GetStartNode(), mSpace->AddPointNode(COORD3(10.0f, 0.0f, 0.0f), false), cost),
                  c.mAccepted)
            << c.mLocked;
        EXPECT_FLOAT_EQ(cost, c.mCost) << c.mLocked;
        EXPECT_EQ(mSpace->GetNumPointNodes() - before - 1, c.mDetours) << c.mLocked;
        EXPECT_EQ(mSpace->GetNumObstacles(), c.mLocked ? 1 : 0) << "a closed door is no obstacle";
        mCrate->mOwner = nullptr;
        prop.SetExtension(nullptr);
    }
}
