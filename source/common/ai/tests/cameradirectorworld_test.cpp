// The camera director's view tests and its door shot against the physics world: a wall between a door
// and the far eye moves the eye in, and the rays of the line test stop at the first wall.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "library/physicslib/common/physicslib.h"
#include "library/physicslib/common/physicsobject.h"
#include "platform/physics/physics.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/environmentmanager/door.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/assets/assetfactoryobjects/item/gameobjectitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/camera/cameradirector.h"
#include "source/common/camera/cameramanager.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

class CameraDirectorWorld : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(CreateLibPhysics(0x1100000));
        mWorld = std::make_unique<gametest::cGameWorld>();
        ASSERT_TRUE(gLibPhysics->IsSetUp());
        if (cGameObjectFactory::Instance() == nullptr) {
            cGameObjectFactory::CreateInstance();
            mOwnsFactory = true;
        }
        mAV = mWorld->Scene().GetAIManager()->GetAVManager();
        mDirector = mAV->GetCameraDirector();
        mPlayer = mWorld->Scene().GetPlayer(mWorld->Scene().GetLocalUserPlayer());
        ASSERT_NE(mPlayer, nullptr);
    }
    void TearDown() override {
        for (cPhysicsObject* object : mObjects) gLibPhysics->ReleaseEntity(object, true);
        for (cPhysicsObject* object : mObjects) delete object;
        for (physics::cShape* shape : mShapes) physics::DestroyShape(shape);
        mWorld.reset();
        if (mOwnsFactory) cGameObjectFactory::DestroyInstance();
        DestroyLibPhysics();
        ResetPhysicsObjectIds();
    }
    void AddWall(const COORD3& centre, const COORD3& halfExtents) {
        mShapes.push_back(physics::CreateBoxShape({halfExtents.x, halfExtents.y, halfExtents.z}));
        auto* object = new cPhysicsObject(1, 0x288DF3E, 0);
        gLibPhysics->CreateRigidBody(mShapes.back(), centre, QUAT(), MOTION_FIXED, 0.0f, object, true, false);
        mObjects.push_back(object);
    }

    std::unique_ptr<gametest::cGameWorld> mWorld;
    cAVManager* mAV = nullptr;
    cCameraDirector* mDirector = nullptr;
    cGameActor* mPlayer = nullptr;
    std::vector<physics::cShape*> mShapes;
    std::vector<cPhysicsObject*> mObjects;
    bool mOwnsFactory = false;
};

// The line test casts one ray a step toward points from "from" to "to" and stops at the first wall; the
// view test is blocked when a corner of the near plane cannot see the target.
TEST_F(CameraDirectorWorld, TheLineAndViewTestsStopAtTheFirstWall) {
    AddWall(COORD3(0.0f, 1.0f, 5.0f), COORD3(1.0f, 3.0f, 0.1f));  // across z 5, x -1 to 1
    const COORD3 start(0.0f, 1.0f, 0.0f);
    const struct {
        const char* mName;
        COORD3 mFrom, mTo;
        int32_t mSteps;
        bool mClear;
    } lines[] = {
        {"beside the wall", {3.0f, 1.0f, 10.0f}, {3.0f, 1.0f, 10.0f}, 1, true},
        {"through the wall", {0.0f, 1.0f, 10.0f}, {0.0f, 1.0f, 10.0f}, 1, false},
        {"the first step clear, the second through", {6.0f, 1.0f, 10.0f}, {0.0f, 1.0f, 10.0f}, 2, true},
        {"the third step through", {6.0f, 1.0f, 10.0f}, {0.0f, 1.0f, 10.0f}, 3, false},
        {"short of the wall", {0.0f, 1.0f, 4.0f}, {0.0f, 1.0f, 4.0f}, 1, true},
    };
    for (const auto& c : lines) {
        EXPECT_EQ(mDirector->IsLineClear(start, c.mFrom, c.mTo, c.mSteps, true, nullptr), c.mClear) << c.mName;
        EXPECT_EQ(mDirector->IsLineClear(start, c.mFrom, c.mTo, c.mSteps, false, nullptr), c.mClear) << c.mName;
    }
    // With an expected object the first hit decides: clear when it belongs to that object, and never
    // under the camera's filter.
    cGameActor owner(&mWorld->Scene());
    cGameActor stranger(&mWorld->Scene());
    owner.mBodyObject = mObjects.back();
    const COORD3 through(0.0f, 1.0f, 10.0f);
    EXPECT_TRUE(mDirector->IsLineClear(start, through, through, 1, false, &owner));
    EXPECT_FALSE(mDirector->IsLineClear(start, through, through, 1, false, &stranger));
    EXPECT_FALSE(mDirector->IsLineClear(start, through, through, 1, true, &owner));
    owner.mBodyObject = nullptr;
    EXPECT_TRUE(mDirector->IsViewBlocked(start, COORD3(0.0f, 1.0f, 10.0f), 43.0f, 0.02f));
    EXPECT_FALSE(mDirector->IsViewBlocked(start, COORD3(0.0f, 1.0f, 4.0f), 43.0f, 0.02f));
    EXPECT_FALSE(mDirector->IsViewBlocked(COORD3(4.0f, 1.0f, 0.0f), COORD3(4.0f, 1.0f, 10.0f), 43.0f, 0.02f));
}

// The battle candidates are tried 2, 1, 3 with a sphere of radius 0.75: a box beside candidate 2's way
// (and out of the sphere at its eye, where a sweep meets nothing it starts in) gives candidate 1; a wall
// across all three writes nothing and keeps the mode.
TEST_F(CameraDirectorWorld, TheBattleCameraTakesTheFirstCandidateASphereSweepsClear) {
    cCameraManager* manager = mDirector->GetCameraManager();
    ASSERT_NE(manager, nullptr);
    const tBattleCameraParams params;
    const float yaw = params.mYawOffset;
    const COORD3 lift(0.0f, 0.5181663f, 0.0f);
    AddWall(COORD3(0.75f, 0.756f, 0.687f), COORD3(0.05f, 0.05f, 0.05f));
    mDirector->SetMode(1);
    mDirector->SetBattleCamera(COORD3(0.0f, 0.0f, 0.0f), COORD3(0.0f, 0.0f, 1.0f), params);
    const COORD3 first = COORD3(-std::sin(yaw), 0.0f, std::cos(yaw)) * params.mDistance + lift;
    EXPECT_NEAR(manager->mFixedEye.x, first.x, 1e-4f);
    EXPECT_NEAR(manager->mFixedEye.z, first.z, 1e-4f);
    EXPECT_EQ(mDirector->GetMode(), cCameraDirector::MODE_BATTLE);
    AddWall(COORD3(0.0f, 0.0f, 0.7f), COORD3(3.0f, 3.0f, 0.05f));
    manager->mFixedEye = COORD3(7.0f, 7.0f, 7.0f);
    mDirector->SetMode(1);
    mDirector->SetBattleCamera(COORD3(0.0f, 0.0f, 0.0f), COORD3(0.0f, 0.0f, 1.0f), params);
    EXPECT_EQ(manager->mFixedEye.x, 7.0f);
    EXPECT_EQ(mDirector->GetMode(), 1);
}

// A door use cuts to the fixed camera 3.5 behind the use position against the exit, lifted; with a wall
// between that eye and the door the eye moves in to 1.5, in front of the wall.
TEST_F(CameraDirectorWorld, ABlockedDoorViewMovesTheEyeIn) {
    std::unique_ptr<cDoorItem> item = testsupport::MakeItem<cDoorItem>("door_wood");
    cDynamicProp* prop = mWorld->MakeProp("CameraDoor", item.get());
    ASSERT_NE(prop, nullptr);
    ASSERT_NE(prop->GetExtension(), nullptr);
    cDoor* door = prop->GetExtension()->AsDoor();
    ASSERT_NE(door, nullptr);
    const COORD3 use = door->GetUsePosition();
    const COORD3 exit = door->GetExitPosition();
    ASSERT_NEAR(exit.Length(), 1.0f, 1e-4f);
    const COORD3 lift(0.0f, 1.2192148f, 0.0f);
    const struct {
        const char* mName;
        bool mWall;
        float mBack;
    } cases[] = {{"nothing in the way", false, 3.5f}, {"a wall behind the door", true, 1.5f}};
    for (const auto& c : cases) {
        // The wall stands across the exit 2.5 behind the use position, between the two eyes.
        if (c.mWall) {
            const COORD3 across = Cross(exit, COORD3(0.0f, 1.0f, 0.0f));
            const COORD3 half = across * 3.0f + exit * 0.1f;
            AddWall(use - exit * 2.5f + lift, COORD3(std::fabs(half.x) + 0.1f, 3.0f, std::fabs(half.z) + 0.1f));
        }
        mDirector->SetMode(1);
        mAV->OnDoorUsed(reinterpret_cast<tAIWord>(mPlayer), reinterpret_cast<tAIWord>(prop));
        EXPECT_EQ(mDirector->GetMode(), cCameraDirector::MODE_FIXED) << c.mName;
        const COORD3 eye = mDirector->GetFixedStage().mPosition;
        const COORD3 expected = use - exit * c.mBack + lift;
        EXPECT_NEAR(eye.x, expected.x, 1e-4f) << c.mName;
        EXPECT_NEAR(eye.y, expected.y, 1e-4f) << c.mName;
        EXPECT_NEAR(eye.z, expected.z, 1e-4f) << c.mName;
        EXPECT_NEAR(Dot(mDirector->GetFixedStage().mLook, exit), 1.0f, 1e-5f) << c.mName;
        EXPECT_FLOAT_EQ(mDirector->GetHoldTime(), 1.0f) << c.mName;
    }
}

}  // namespace
