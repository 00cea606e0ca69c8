// The cinematic prop rig on a game scene: the scene's rig carries props on the slots of its rows, by
// the row's animation over the prop-rig skeleton, with or without the offset they had, and lets them
// go; the prop event hangs a copy of a world prop on a slot for its window.
#include <gtest/gtest.h>

#include <cmath>

#include "library/audiolib/testing/audiotesting.h"
#include "library/audiolib/common/audioevent.h"
#include "library/renderlib/common/animbankmanager.h"
#include "library/renderlib/common/animdecompressionbuffer.h"
#include "library/renderlib/common/particleeffectmanager.h"
#include "library/systemlib/testing/testsupport.h"
#include "source/common/ai/effectspawner/effectspawner.h"
#include "source/common/assets/level.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/cinematic/cinescreenevents.h"
#include "source/common/render/protolightmanager.h"
#include "library/renderlib/common/renderobject.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/door.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/cinematic/cineeventobjects.h"
#include "source/common/cinematic/cinematicmanager.h"
#include "source/common/cinematic/cinematicproprig.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"
#include "tools/renderdata/renderdata.h"

namespace {

// Compares by axis, not by distance: a gap of 0.0009 on x, y and z at once still passes, while a
// gap of 0.002 on one axis fails. A NaN component makes its comparison false, so a broken position
// cannot pass as near.
bool Near(const COORD3& a, const COORD3& b) {
    return std::fabs(a.x - b.x) < 1e-3f && std::fabs(a.y - b.y) < 1e-3f && std::fabs(a.z - b.z) < 1e-3f;
}

// Shared ground for the rig tests: a game world, a one-part prop skeleton and a sample track, with
// the rig borrowed from the scene's cinematic manager. The pools are declared before the world, so
// they are built first and destroyed last.
class CinematicPropRig : public ::testing::Test {
protected:
    // The events read back are messages: their fields come from these pools.
    cAudioMessagingScope mAudioPools{GameEventTestPools()};

    // A failed assertion here leaves the function at once and skips the test body, yet TearDown
    // still runs. That is why mRig starts as null and is tested there before use.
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
    // The order matters: the rig drops its props, lights and animations while the skeleton it was
    // given still exists, then the render models go, and the decompression buffers last. The world
    // is a member and outlives this function.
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
    // The expected bone position, worked out from the sample track's two end points instead of
    // from the rig, so that the two can be compared. It is a straight blend: a quarter of the way
    // from 0 to 4 gives 1. The fraction is not clamped, so a time past the track's length would
    // run beyond the end point.
    COORD3 TrackAt(float seconds) const {
        const float f = seconds / renderdata::SAMPLE_PROP_TRACK_SECONDS;
        const float* a = renderdata::SAMPLE_PROP_TRACK_START;
        const float* b = renderdata::SAMPLE_PROP_TRACK_END;
        return COORD3(a[0] + (b[0] - a[0]) * f, a[1] + (b[1] - a[1]) * f, a[2] + (b[2] - a[2]) * f);
    }

    gametest::cGameWorld mWorld;
    // The bytes mAnimation is read from. They are kept as a member declared before it, so they
    // last as long as the animation does.
    renderdata::tBytes mTrack;
    tAnimation mAnimation;
    // Borrowed from the render singleton, and good until TearDown clears it.
    const cModel* mSkeleton = nullptr;
    cCinematicPropRig* mRig = nullptr;
};

TEST_F(CinematicPropRig, SlotsCarryTheirPropsByTheRowsBonesAndLetThemGo) {
    // The count is the bones of one row, not the slots of the whole rig. There are three rows, so
    // the valid slots run from 0 to 3 * bones - 1. With four bones, for example, row 1 would begin
    // at slot 4 and slot 12 would be the first one outside.
    const int32_t bones = mRig->GetSlotCount();
    ASSERT_EQ(bones, renderdata::SAMPLE_PROP_SKELETON_BONES) << "the prop skeleton: a root, its bone and the cars'";
    cDynamicProp* follower = mWorld.MakeProp("follower");
    cDynamicProp* offset = mWorld.MakeProp("offset");
    cDynamicProp* still = mWorld.MakeProp("still");
    cDynamicProp* late = mWorld.MakeProp("late");
    ASSERT_TRUE(follower && offset && still && late);
    // Set before the prop is attached, because the place it has at that moment is the offset it
    // keeps.
    offset->SetPosition(COORD3(0.0f, 0.5f, 0.0f));
    still->SetPosition(COORD3(9.0f, 0.0f, 9.0f));

    // Slot index = row x bones + bone: rows 0 and 1 hold props, row 1 has no animation.
    mRig->AttachItem(follower, 0, false);
    // The last argument chooses whether the prop keeps its offset. With false, as for the
    // follower, it sits exactly on the bone; with true the bone's movement is added to where the
    // prop stood.
    mRig->AttachItem(offset, 1, true);
    mRig->AttachProp(still, bones + 0, false);
    // The last argument is the row. The props went on before their row had an animation, so this
    // also covers a row that starts moving with its slots already filled.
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
    // Two times are posed so that a prop placed once and then left behind would fail on the second
    // pass.
    for (const tCase& c : {tCase{1.0f}, tCase{3.0f}}) {
        PoseAt(c.mSeconds);
        const COORD3 bone = TrackAt(c.mSeconds);
        EXPECT_TRUE(Near(mRig->GetSlotPosition(0), bone)) << c.mSeconds;
        EXPECT_TRUE(Near(follower->mTransform->mPosition, bone)) << c.mSeconds;
        // Kept offset: where it was plus the bone's way (the bone of the root's child is the root's).
        EXPECT_TRUE(Near(offset->mTransform->mPosition, COORD3(0.0f, 0.5f, 0.0f) + bone)) << c.mSeconds;
        EXPECT_TRUE(Near(still->mTransform->mPosition, COORD3(9.0f, 0.0f, 9.0f))) << "a row without animation";
    }
    // A slot outside the rows still gives a usable position, so a caller cannot tell a bad slot
    // from the position alone.
    EXPECT_TRUE(Near(mRig->GetSlotPosition(3 * bones), mRig->mStage.GetTranslation())) << "outside: the stage";

    // A prop destroyed elsewhere leaves an empty slot; release hands a prop back.
    mRig->ForgetProp(offset);
    EXPECT_EQ(mRig->GetSlotProp(1), nullptr);
    mRig->ReleaseProp(bones + 0);
    EXPECT_EQ(mRig->GetSlotProp(bones + 0), nullptr);
    // Being released clears the mark that attaching set and leaves the prop visible, so the world
    // can use it as before.
    EXPECT_EQ(still->mPhysicsRecordFlags & cDynamicProp::PHYSICS_RECORD_IN_RIG, 0u);
    EXPECT_EQ(still->IsHidden(), 0);
    // Empty destroys what the active rows carry and freezes the rig; the next animation thaws it.
    cEnvironmentManager& environment = *mWorld.Scene().GetAIManager()->GetEnvironmentManager();
    // The id is read while the prop still exists. After the trim below the follower's pointer must
    // not be used, so its absence is checked by looking up the id.
    const int32_t followerId = follower->GetInstanceId();
    mRig->Empty();
    environment.TrimDestroyList();  // the destruction is the frame's
    EXPECT_TRUE(mRig->mFrozen);
    EXPECT_FALSE(mRig->IsRowActive(0));
    EXPECT_EQ(environment.GetDynamicPropByInstanceId(followerId), nullptr);
    EXPECT_NE(environment.GetDynamicPropByInstanceId(still->GetInstanceId()), nullptr) << "released before";
    // Row 2 is the last one, so it is accepted and ends the freeze, while row 3 is refused.
    ASSERT_TRUE(mRig->AttachAnimation(mSkeleton, &mAnimation, 0.0f, 2));
    EXPECT_FALSE(mRig->mFrozen);
    EXPECT_FALSE(mRig->AttachAnimation(mSkeleton, &mAnimation, 0.0f, 3));
}

TEST_F(CinematicPropRig, ThePropEventHangsACopyOnItsSlotAndGivesTheWorldPropBack) {
    cCinematicManager* cinematics = mWorld.Scene().GetCinematicManager();
    // Event objects reach the cinematic manager through this global setting rather than through an
    // argument. The earlier value is put back at the end because this world's manager dies with
    // the test.
    cCinematicManager* savedManager = GetEventCinematicManager();
    SetEventCinematicManager(cinematics);
    cEnvironmentManager& environment = *mWorld.Scene().GetAIManager()->GetEnvironmentManager();
    cDynamicProp* world = mWorld.MakeProp("SampleCrate");
    ASSERT_NE(world, nullptr);
    cCinePropEvent event;
    event.mPropName.Set("SampleCrate");
    event.mUniqueNameID.Set("01");
    // Events count bones from 1 and the rig counts slots from 0, so bone 1 is slot 0 of the first
    // row.
    event.mPropBone = 1;
    char name[64];
    event.GetCopyName(name, sizeof(name));
    EXPECT_STREQ(name, "SampleCrate_01");
    // The copy is made when the level has loaded, not when the event starts, so no OnStart call is
    // needed before the slot is filled.
    event.OnLevelLoaded();
    // The scene has no item to make a copy of: the world prop is not left hidden by a copy that never came.
    if (event.mInstanceId < 0) {
        EXPECT_EQ(world->IsHidden(), 0);
        EXPECT_EQ(mRig->GetSlotProp(0), nullptr);
    } else {
        EXPECT_EQ(world->IsHidden(), 1);
        // The slot holds the copy and not the world prop, which stays hidden meanwhile. The copy
        // is recognised by the hash of the joined name checked above.
        cDynamicProp* copy = mRig->GetSlotProp(0);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->mNameHash, HashName("SampleCrate_01"));
        event.OnEnd();
        EXPECT_EQ(mRig->GetSlotProp(0), nullptr);
        // The copy can no longer be found by name straight after the event's end, without the
        // destroy list being trimmed first.
        EXPECT_EQ(environment.FindPropByName(HashName("SampleCrate_01")), nullptr);
        EXPECT_EQ(world->IsHidden(), 0);
    }
    SetEventCinematicManager(savedManager);
}

// The rig's lights need the level's light manager: a level with its streaming world, no loader threads.
class CinematicPropRigLights : public CinematicPropRig {
protected:
    // The base fixture goes first, as it finds the rig. The level is built on the test heap, so
    // the heap's index is checked before it goes into the settings.
    void SetUp() override {
        CinematicPropRig::SetUp();
        ASSERT_GT(mParent.Index(), 0);
        tLevelSettings settings;
        settings.mCreateStreamingWorld = true;
        settings.mParentHeap = mParent.Index();
        settings.mStartLoaderThreads = false;
        mLevel = new cLevel(nullptr, settings);
        ASSERT_NE(mLevel->GetLightManager(), nullptr);
        mSavedManager = GetEventCinematicManager();
        SetEventCinematicManager(mWorld.Scene().GetCinematicManager());
    }
    // The rig's lights live in the level's light manager, so the base teardown resets the rig
    // while the level still exists, and the level is deleted after that. The heap under the level
    // is a member and outlives it.
    void TearDown() override {
        SetEventCinematicManager(mSavedManager);
        CinematicPropRig::TearDown();
        delete mLevel;
    }
    // Gives null once the light has been removed. The tests ask again by id for each check instead
    // of holding the pointer.
    const tLightDesc* Light(int32_t id) const { return mLevel->GetLightManager()->GetLight(id); }

    testsupport::cTestHeap mParent{100u * 1024 * 1024, "prop rig level heap"};
    cLevel* mLevel = nullptr;
    cCinematicManager* mSavedManager = nullptr;
};

TEST_F(CinematicPropRigLights, LightsFollowTheirBoneAndTheEleventhIsRefused) {
    ASSERT_TRUE(mRig->AttachAnimation(mSkeleton, &mAnimation, 0.0f, 0));
    tCineLightParams params;
    params.mAttenuationEnd = 2.0f;
    struct tCase {
        int32_t mSlot;
        bool mMade;
    };
    // The slots just below and just past the rows are refused with a negative id. The last case
    // succeeds and leaves one light in use, which the filling loop further down counts on.
    for (const tCase& c : {tCase{-1, false}, tCase{3 * mRig->GetSlotCount(), false}, tCase{0, true}}) {
        const int32_t id = mRig->AddLight(params, c.mSlot);
        EXPECT_EQ(id >= 0, c.mMade) << c.mSlot;
        if (id < 0) continue;
        // Made at the origin, moved with the bone by the frame's update.
        EXPECT_TRUE(Near(Light(id)->mPosition, COORD3(0.0f, 0.0f, 0.0f)));
        PoseAt(2.0f);
        EXPECT_TRUE(Near(Light(id)->mPosition, TrackAt(2.0f)));
        EXPECT_EQ(Light(id)->mNameHash, HashName("propman0"));
    }
    // Starts at 1 because the cases above left one light: nine more make the ten that MAX_LIGHTS
    // allows. They share slot 1, so a slot can carry more than one light.
    for (int32_t i = 1; i < cCinematicPropRig::MAX_LIGHTS; ++i) ASSERT_GE(mRig->AddLight(params, 1), 0) << i;
    testing::internal::CaptureStdout();
    EXPECT_EQ(mRig->AddLight(params, 1), -1) << "all ten in use";
    EXPECT_EQ(mRig->AddLight(params, 1), -1);
    const std::string log = testing::internal::GetCapturedStdout();
    // The first and last match are the same place when the text occurs once, but also when it does
    // not occur at all, since both searches then give npos. The next check rules out that second
    // case.
    EXPECT_EQ(log.find("light refused"), log.rfind("light refused")) << "logged once";
    EXPECT_NE(log.find("light refused"), std::string::npos);
    EXPECT_EQ(mRig->GetActiveLightCount(), cCinematicPropRig::MAX_LIGHTS);
    // Emptying the rig must also free the lights it made in the level, not just its own records of
    // them; the two counts below check both sides.
    mRig->Empty();
    EXPECT_EQ(mRig->GetActiveLightCount(), 0);
    EXPECT_EQ(mLevel->GetLightManager()->GetLightCount(), 0) << "the level's lights went with them";
}

TEST_F(CinematicPropRigLights, ThePointLightEventColoursItsLightAcrossTheWindowAndRemovesIt) {
    ASSERT_TRUE(mRig->AttachAnimation(mSkeleton, &mAnimation, 0.0f, 0));
    cCinePointLight event;
    event.mPropBone = 1;
    event.mStartColour = COORD3(1.0f, 0.0f, 0.0f);
    event.mEndColour = COORD3(0.0f, 0.0f, 1.0f);
    event.mAttenuationEnd = 4.0f;
    event.mApplyTo.Set("Characters");
    // Has to come before OnStart: it turns the text in mApplyTo into the flags that the light is
    // then made with.
    ASSERT_TRUE(event.Finalise());
    event.OnStart();
    ASSERT_GE(event.mLight, 0);
    EXPECT_EQ(Light(event.mLight)->mFlags, cCinePointLight::APPLY_CHARACTERS);
    // Read after the light is made and before the update, so the rise checked below comes from the
    // colour change and not from the light's creation.
    const int32_t stamp = mLevel->GetLightingStamp();
    // Halfway between the two colours, red goes from 1 to 0 and blue from 0 to 1, so both stand at
    // 0.5.
    event.Update(0.5f);
    EXPECT_FLOAT_EQ(Light(event.mLight)->mBaseColour.x, 0.5f);
    EXPECT_FLOAT_EQ(Light(event.mLight)->mBaseColour.z, 0.5f);
    EXPECT_GT(mLevel->GetLightingStamp(), stamp) << "its box is lit again";
    // The id is copied first because OnEnd resets the event's own field to NO_LIGHT, and the
    // removed light could not be looked up through it.
    const int32_t light = event.mLight;
    event.OnEnd();
    EXPECT_EQ(Light(light), nullptr);
    EXPECT_EQ(event.mLight, cCinePointLight::NO_LIGHT);
}

TEST_F(CinematicPropRig, EffectsRideTheirBoneUntilStoppedAndTheParticleEventStartsAtTheOrigin) {
    cEffectSpawner* spawner = mWorld.Scene().GetAIManager()->GetEffectSpawner();
    ASSERT_NE(spawner, nullptr);
    cParticleEffectManager& particles = spawner->GetParticleManager();
    // The definition is registered first, so that the effect can be started by its name below.
    ASSERT_GE(particles.AddDefinition("cine_sparks"), 0);
    ASSERT_TRUE(mRig->AttachAnimation(mSkeleton, &mAnimation, 0.0f, 0));
    EXPECT_EQ(mRig->StartEffect("cine_sparks", 3 * mRig->GetSlotCount(), true), cCinematicPropRig::NO_ENTRY);
    const int32_t entry = mRig->StartEffect("cine_sparks", 0, true);
    ASSERT_NE(entry, cCinematicPropRig::NO_ENTRY);
    // An entry is the rig's own record, while the handle belongs to the particle manager. Stopping
    // the entry clears its handle to -1, so the handle is fetched while the effect runs.
    const int32_t handle = mRig->GetEffectHandle(entry);
    PoseAt(3.0f);
    EXPECT_TRUE(Near(*cParticleEffectManager::GetPositionPtr(handle), TrackAt(3.0f)));
    mRig->StopEffect(entry);
    EXPECT_EQ(mRig->GetEffectHandle(entry), -1);

    cCinematicManager* savedManager = GetEventCinematicManager();
    SetEventCinematicManager(mWorld.Scene().GetCinematicManager());
    struct tCase {
        int32_t mBone;
        COORD3 mAt;
    };
    // The rig is still posed at three seconds from above and is not updated again, so an effect on
    // bone 1 must start where the bone already is, without waiting for a frame.
    for (const tCase& c : {tCase{cCineParticleEvent::NO_BONE, COORD3(0.0f, 0.0f, 0.0f)}, tCase{1, TrackAt(3.0f)}}) {
        cCineParticleEvent event;
        event.mEffectName.Set("cine_sparks");
        event.mPropBone = c.mBone;
        event.OnStart();
        ASSERT_GE(event.mHandle, 0) << c.mBone;
        // The event's mHandle has two meanings: without a bone it is the particle handle itself,
        // with a bone it is the rig's entry. The real handle is resolved before OnEnd, since
        // stopping the entry would lose it.
        const int32_t running = c.mBone == cCineParticleEvent::NO_BONE ? event.mHandle
                                                                        : mRig->GetEffectHandle(event.mHandle);
        EXPECT_TRUE(Near(*cParticleEffectManager::GetPositionPtr(running), c.mAt)) << c.mBone;
        event.OnEnd();
        // Ending the event asks the effect to stop but does not remove it at once, so the instance
        // can still be read with its stop flag set.
        const tParticleEffectInstance* instance = particles.GetEffect(running);
        ASSERT_NE(instance, nullptr);
        EXPECT_NE(instance->mFlags & tParticleEffectInstance::FLAG_STOP_REQUESTED, 0u) << c.mBone;
    }
    SetEventCinematicManager(savedManager);
}

TEST_F(CinematicPropRig, LentItemsGoBackWhereTheyWereAndHiddenItemsAreShownAgain) {
    cCinematicManager* savedManager = GetEventCinematicManager();
    SetEventCinematicManager(mWorld.Scene().GetCinematicManager());
    cDynamicProp* key = mWorld.MakeProp("MissionKey");
    ASSERT_NE(key, nullptr);
    key->SetPosition(COORD3(3.0f, 0.0f, 3.0f));
    ASSERT_TRUE(mRig->AttachAnimation(mSkeleton, &mAnimation, 0.0f, 0));
    cCineSpawnItemEvent lend;
    lend.mMissionItemName.Set("MissionKey");
    lend.mPropBone = 1;
    lend.OnStart();
    // The world's own prop goes on the slot, not a copy as with the prop event, so its old place
    // has to be remembered and given back at the end.
    EXPECT_EQ(mRig->GetSlotProp(0), key);
    PoseAt(2.0f);
    EXPECT_TRUE(Near(key->mTransform->mPosition, TrackAt(2.0f)));
    lend.OnEnd();
    EXPECT_EQ(mRig->GetSlotProp(0), nullptr);
    EXPECT_TRUE(Near(key->mTransform->mPosition, COORD3(3.0f, 0.0f, 3.0f)));

    cCineHideItemEvent hide;
    hide.mMissionItemName.Set("MissionKey");
    hide.OnStart();
    EXPECT_EQ(key->IsHidden(), 1);
    hide.OnEnd();
    EXPECT_EQ(key->IsHidden(), 0);
    // A door is lent the same way, playing its keyed animation, and put back where it stood.
    cDynamicProp* gate = mWorld.MakeProp("SampleGate");
    ASSERT_NE(gate, nullptr);
    gate->SetPosition(COORD3(5.0f, 0.0f, 5.0f));
    // A turn about the y axis has only y and w parts, so comparing those two below is enough to
    // tell that the rotation came back.
    const QUAT turned = QUAT::FromAxisAngle(COORD3(0.0f, 1.0f, 0.0f), 0.5f, false);
    gate->SetRotation(turned);
    // The door is a local that the gate points to through its extension, while the gate belongs to
    // the world and lives longer. The extension is therefore cleared before this test returns.
    cDoor doorObject(gate);
    gate->SetExtension(&doorObject);
    struct tCase {
        const char* mName;
        bool mLent;
    };
    for (const tCase& c : {tCase{"SampleGate", true}, tCase{"MissionKey", false} /* a prop, but no door */}) {
        // Without a door the slot may hold another event's prop, which the event's end leaves there.
        if (!c.mLent) mRig->AttachItem(key, 1, false);
        cCineDoorPropEvent door;
        door.mDoorName.Set(c.mName);
        // Bone 2 is slot 1, which is the slot the key is put on in the second case.
        door.mPropBone = 2;
        door.OnStart();
        EXPECT_EQ(mRig->GetSlotProp(1) == gate, c.mLent) << c.mName;
        PoseAt(1.0f);
        door.OnEnd();
        // In the lent case the slot is empty again. In the other the event took nothing, so it
        // must not clear the slot, and the key is still there.
        EXPECT_EQ(mRig->GetSlotProp(1), c.mLent ? nullptr : key) << c.mName;
        if (!c.mLent) mRig->ReleaseProp(1);
        EXPECT_TRUE(Near(gate->mTransform->mPosition, COORD3(5.0f, 0.0f, 5.0f))) << c.mName;
        EXPECT_NEAR(gate->mTransform->mRotation.y, turned.y, 1e-5f) << c.mName << ": turned back as it stood";
        EXPECT_NEAR(gate->mTransform->mRotation.w, turned.w, 1e-5f) << c.mName;
    }
    gate->SetExtension(nullptr);
    // What the world lacks is left alone, without a message.
    cCineHideItemEvent missing;
    missing.mMissionItemName.Set("NoSuchItem");
    missing.OnStart();
    // OnStart runs without finding its item, and the id staying at NO_INSTANCE shows that nothing
    // was taken to be hidden.
    EXPECT_EQ(missing.mInstanceId, cCineHideItemEvent::NO_INSTANCE);
    SetEventCinematicManager(savedManager);
}

TEST_F(CinematicPropRig, SoundEffectsPlayWhereTheSlotsPropOrBoneIs) {
    cCinematicManager* savedManager = GetEventCinematicManager();
    SetEventCinematicManager(mWorld.Scene().GetCinematicManager());
    cDynamicProp* crate = mWorld.MakeProp("SoundCrate");
    ASSERT_NE(crate, nullptr);
    crate->SetPosition(COORD3(4.0f, 1.0f, 4.0f));
    // Keeping the offset puts the crate at the bone's position plus (4, 1, 4). The prop's place
    // and the bone's place therefore differ, and a sound played at the wrong one would be noticed.
    mRig->AttachItem(crate, 1, true);
    ASSERT_TRUE(mRig->AttachAnimation(mSkeleton, &mAnimation, 0.0f, 0));
    PoseAt(2.0f);
    // Copied after the pose, since the update has moved the crate away from where it was set.
    const COORD3 crateAt = crate->mTransform->mPosition;
    struct tCase {
        int32_t mBone;
        bool mUsePropPos;
        bool mPlays;
        COORD3 mAt;
    };
    const tCase cases[] = {
        {2, true, true, crateAt},         // the prop on the slot
        {1, true, false, COORD3()},       // an empty slot: nothing
        {1, false, true, TrackAt(2.0f)},  // the bone itself
    };
    cAudioManager& audio = cAudioManager::Instance();
    for (const tCase& c : cases) {
        // The audio manager is a singleton that gathers events, so clearing it here makes the
        // count below belong to this case alone.
        audio.ClearPostedEvents();
        cCinePlaySFXEvent sound;
        // The name holds both parts, split at the dash: "doors" gives the bank doors.big and
        // "creak" the asset creak.sfx.
        sound.mSFXName.Set("doors-creak");
        sound.mPropBone = c.mBone;
        sound.mUsePropPos = c.mUsePropPos;
        sound.OnStart();
        ASSERT_EQ(audio.GetPostedEventCount(), c.mPlays ? 1 : 0) << c.mBone << c.mUsePropPos;
        if (!c.mPlays) continue;
        const cAudioEvent* posted = audio.GetPostedEvent(0);
        EXPECT_STREQ(posted->GetAsset(), "creak.sfx");
        EXPECT_STREQ(posted->GetBank(), "doors.big");
        EXPECT_TRUE(Near(posted->GetPosition(), c.mAt)) << c.mBone << c.mUsePropPos;
    }
    // The last case leaves its event posted, and the singleton would carry it into later tests.
    audio.ClearPostedEvents();
    SetEventCinematicManager(savedManager);
}

}  // namespace
