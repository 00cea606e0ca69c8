// The cinematic prop rig on a game scene: the scene's rig carries props on the slots of its rows, by
// the row's animation over the prop-rig skeleton, with or without the offset they had, and lets them
// go; the prop event hangs a copy of a world prop on a slot for its window.
#include <gtest/gtest.h>

#include <cmath>

#include "library/renderlib/common/animbankmanager.h"
#include "library/renderlib/common/animdecompressionbuffer.h"
#include "library/renderlib/common/renderobject.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/cinematic/cineeventobjects.h"
#include "source/common/cinematic/cinematicmanager.h"
#include "source/common/cinematic/cinematicproprig.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"
#include "tools/renderdata/renderdata.h"

namespace {

bool Near(const COORD3& a, const COORD3& b) {
    return std::fabs(a.x - b.x) < 1e-3f && std::fabs(a.y - b.y) < 1e-3f && std::fabs(a.z - b.z) < 1e-3f;
}

class CinematicPropRig : public ::testing::Test {
protected:
    void SetUp() override {
        GetAnimDecompressionBufferManager().CreateSizePool(4, 4096);
        renderdata::tBytes model;
        ASSERT_TRUE(renderdata::MakeModelImage(renderdata::SampleOnePartSkeleton("prop"), &model));
        ASSERT_TRUE(renderdata::MakeAnimation(renderdata::SamplePropRigTrack(), &mTrack));
        cSubmitRender& render = cSubmitRender::Instance();
        mSkeleton = render.GetModel(render.CreateModel(model.data(), static_cast<uint32_t>(model.size()), "prop.big", 0, 0));
        ASSERT_NE(mSkeleton, nullptr);
        ASSERT_TRUE(tAnimation::Read(mTrack.data(), static_cast<uint32_t>(mTrack.size()), &mAnimation));
        mRig = mWorld.Scene().GetCinematicManager()->GetPropRig();
        ASSERT_NE(mRig, nullptr);
        mRig->SetSkeleton(mSkeleton);
    }
    void TearDown() override {
        if (mRig != nullptr) mRig->Reset();
        cSubmitRender::Instance().Clear();
        GetAnimDecompressionBufferManager().Clear();
    }
    // The row's prop track at a time, posed as the render pass does.
    void PoseAt(float seconds) {
        mRig->SetTime(seconds);
        mRig->Update();
    }
    COORD3 TrackAt(float seconds) const {
        const float f = seconds / renderdata::SAMPLE_PROP_TRACK_SECONDS;
        const float* a = renderdata::SAMPLE_PROP_TRACK_START;
        const float* b = renderdata::SAMPLE_PROP_TRACK_END;
        return COORD3(a[0] + (b[0] - a[0]) * f, a[1] + (b[1] - a[1]) * f, a[2] + (b[2] - a[2]) * f);
    }

    gametest::cGameWorld mWorld;
    renderdata::tBytes mTrack;
    tAnimation mAnimation;
    const cModel* mSkeleton = nullptr;
    cCinematicPropRig* mRig = nullptr;
};

TEST_F(CinematicPropRig, SlotsCarryTheirPropsByTheRowsBonesAndLetThemGo) {
    const int32_t bones = mRig->GetSlotCount();
    ASSERT_EQ(bones, 2) << "the one-part skeleton: a root and its bone";
    cDynamicProp* follower = mWorld.MakeProp("follower");
    cDynamicProp* offset = mWorld.MakeProp("offset");
    cDynamicProp* still = mWorld.MakeProp("still");
    cDynamicProp* late = mWorld.MakeProp("late");
    ASSERT_TRUE(follower && offset && still && late);
    offset->SetPosition(COORD3(0.0f, 0.5f, 0.0f));
    still->SetPosition(COORD3(9.0f, 0.0f, 9.0f));

    // Slot index = row x bones + bone: rows 0 and 1 hold props, row 1 has no animation.
    mRig->AttachItem(follower, 0, false);
    mRig->AttachItem(offset, 1, true);
    mRig->AttachProp(still, bones + 0, false);
    ASSERT_TRUE(mRig->AttachAnimation(mSkeleton, &mAnimation, 0.0f, 0));
    // An occupied slot prepares the prop but does not take it; a slot outside the rows nothing.
    mRig->AttachItem(late, 0, false);
    mRig->AttachItem(late, 3 * bones, false);
    mRig->AttachItem(late, -1, false);
    EXPECT_EQ(late->mPhysicsRecordFlags & cDynamicProp::PHYSICS_RECORD_IN_RIG, cDynamicProp::PHYSICS_RECORD_IN_RIG);
    EXPECT_EQ(late->mPhysicsRecordValue, cDynamicProp::PHYSICS_RECORD_RIG_VALUE);
    EXPECT_EQ(mRig->GetSlotProp(0), follower);
    EXPECT_EQ(mRig->GetSlotProp(3 * bones), nullptr);
    EXPECT_EQ(mRig->GetSlotProp(-1), nullptr);

    struct tCase {
        float mSeconds;
    };
    for (const tCase& c : {tCase{1.0f}, tCase{3.0f}}) {
        PoseAt(c.mSeconds);
        const COORD3 bone = TrackAt(c.mSeconds);
        EXPECT_TRUE(Near(mRig->GetSlotPosition(0), bone)) << c.mSeconds;
        EXPECT_TRUE(Near(follower->mTransform->mPosition, bone)) << c.mSeconds;
        // Kept offset: where it was plus the bone's way (the bone of the root's child is the root's).
        EXPECT_TRUE(Near(offset->mTransform->mPosition, COORD3(0.0f, 0.5f, 0.0f) + bone)) << c.mSeconds;
        EXPECT_TRUE(Near(still->mTransform->mPosition, COORD3(9.0f, 0.0f, 9.0f))) << "a row without animation";
    }
    EXPECT_TRUE(Near(mRig->GetSlotPosition(3 * bones), mRig->mStage.GetTranslation())) << "outside: the stage";

    // A prop destroyed elsewhere leaves an empty slot; release hands a prop back.
    mRig->ForgetProp(offset);
    EXPECT_EQ(mRig->GetSlotProp(1), nullptr);
    mRig->ReleaseProp(bones + 0);
    EXPECT_EQ(mRig->GetSlotProp(bones + 0), nullptr);
    EXPECT_EQ(still->mPhysicsRecordFlags & cDynamicProp::PHYSICS_RECORD_IN_RIG, 0u);
    EXPECT_EQ(still->IsHidden(), 0);
    // Empty destroys what the active rows carry and freezes the rig; the next animation thaws it.
    cEnvironmentManager& environment = *mWorld.Scene().GetAIManager()->GetEnvironmentManager();
    const int32_t followerId = follower->GetInstanceId();
    mRig->Empty();
    environment.TrimDestroyList();  // the destruction is the frame's
    EXPECT_TRUE(mRig->mFrozen);
    EXPECT_FALSE(mRig->IsRowActive(0));
    EXPECT_EQ(environment.GetDynamicPropByInstanceId(followerId), nullptr);
    EXPECT_NE(environment.GetDynamicPropByInstanceId(still->GetInstanceId()), nullptr) << "released before";
    ASSERT_TRUE(mRig->AttachAnimation(mSkeleton, &mAnimation, 0.0f, 2));
    EXPECT_FALSE(mRig->mFrozen);
    EXPECT_FALSE(mRig->AttachAnimation(mSkeleton, &mAnimation, 0.0f, 3));
}

TEST_F(CinematicPropRig, ThePropEventHangsACopyOnItsSlotAndGivesTheWorldPropBack) {
    cCinematicManager* cinematics = mWorld.Scene().GetCinematicManager();
    cCinematicManager* savedManager = GetEventCinematicManager();
    SetEventCinematicManager(cinematics);
    cEnvironmentManager& environment = *mWorld.Scene().GetAIManager()->GetEnvironmentManager();
    cDynamicProp* world = mWorld.MakeProp("SampleCrate");
    ASSERT_NE(world, nullptr);
    cCinePropEvent event;
    event.mPropName.Set("SampleCrate");
    event.mUniqueNameID.Set("01");
    event.mPropBone = 1;
    char name[64];
    event.GetCopyName(name, sizeof(name));
    EXPECT_STREQ(name, "SampleCrate_01");
    event.OnLevelLoaded();
    // The scene has no item to make a copy of: the world prop is not left hidden by a copy that never came.
    if (event.mInstanceId < 0) {
        EXPECT_EQ(world->IsHidden(), 0);
        EXPECT_EQ(mRig->GetSlotProp(0), nullptr);
    } else {
        EXPECT_EQ(world->IsHidden(), 1);
        cDynamicProp* copy = mRig->GetSlotProp(0);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->mNameHash, HashName("SampleCrate_01"));
        event.OnEnd();
        EXPECT_EQ(mRig->GetSlotProp(0), nullptr);
        EXPECT_EQ(environment.FindPropByName(HashName("SampleCrate_01")), nullptr);
        EXPECT_EQ(world->IsHidden(), 0);
    }
    SetEventCinematicManager(savedManager);
}

}  // namespace
