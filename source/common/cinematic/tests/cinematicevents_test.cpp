// The character, animation and zombie cine events: track zombies and their names, the zombie release,
// the zombie-set mask, the held-item and night flags, the ambience, the head pop's refusals, outfits and
// the hide-mesh lines.
#include "source/common/cinematic/cinematicevents.h"

#include <gtest/gtest.h>

#include <string>

#include "library/renderlib/common/animationposebuffer.h"
#include "library/renderlib/common/renderobject.h"
#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/thread.h"
#include "library/systemlib/common/timer.h"
#include "library/systemlib/testing/testsupport.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/tests/zombiepools.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/cinematic/cineeventobjects.h"
#include "source/common/cinematic/cinematicmanager.h"
#include "source/common/render/zombierenderer.h"
#include "tools/renderdata/renderdata.h"

namespace {

class CinematicEventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitTimer();
        InitThreads();
        ASSERT_NE(CreateAsyncFileSystem(288), nullptr);
        cGameObjectFactory::CreateInstance();
        cSubmitRender::Instance().Clear();
        ASSERT_TRUE(renderdata::MakeModelImage(renderdata::SampleOnePartSkeleton("stage"), &mImage));
        cSubmitRender& render = cSubmitRender::Instance();
        mSkeleton = render.GetModel(
            render.CreateModel(mImage.data(), static_cast<uint32_t>(mImage.size()), "zombieskeleton.big", 0, 0));
        ASSERT_NE(mSkeleton, nullptr);
        ASSERT_TRUE(testsupport::PrepareZombiePools(mZombies, 40));
        mCinematics = new cCinematicManager(nullptr, nullptr);
        mCinematics->SetZombieManager(&mZombies);
        mCinematics->SetTrackSkeleton(CINE_BANK_ZOMBIE, mSkeleton);
        SetEventCinematicManager(mCinematics);
        SetEventZombieManager(&mZombies);
    }
    void TearDown() override {
        SetEventCinematicManager(nullptr);
        SetEventZombieManager(nullptr);
        delete mCinematics;
        cSubmitRender::Instance().Clear();
        cGameObjectFactory::DestroyInstance();
        cFileSystem::Shutdown();
        ShutdownThreads();
    }

    renderdata::tBytes mImage;
    const cModel* mSkeleton = nullptr;
    cZombieManager mZombies;
    cCinematicManager* mCinematics = nullptr;
};

TEST_F(CinematicEventsTest, TrackZombiesAreNamedAfterTheirRoleAndReleasedAtTheEnd) {
    const std::string longName(80, 'n');
    struct tCase {
        std::string mAnimation;
        const char* mKept;  // the name buffer
        bool mRegistered;
    };
    const tCase cases[] = {
        {"scene~walker", "walker", true},
        {"scene", "", false},
        {"scene~w", "w", false},
        {"scene~" + longName, nullptr, true},
    };
    for (const tCase& c : cases) {
        cCineZombieAnim event;
        event.mAnimationName.Set(c.mAnimation.c_str());
        event.mBodyType = 0;
        event.OnStart();
        cZombieInfo* zombie = event.GetZombie();
        ASSERT_NE(zombie, nullptr) << c.mAnimation;
        // A long name keeps what the name property holds after the "~", at most 63 characters.
        const std::string kept =
            c.mKept != nullptr ? c.mKept : std::string(event.mAnimationName.GetText()).substr(6, 63);
        EXPECT_LE(std::string(event.GetZombieName()).size(), 63u);
        EXPECT_EQ(event.GetZombieName(), kept) << c.mAnimation;
        EXPECT_EQ(mCinematics->FindNamedZombie(HashName(kept.c_str())) == zombie, c.mRegistered) << c.mAnimation;
        // The end hands the zombie back to the zombie AI and keeps it.
        event.OnEnd();
        EXPECT_EQ(zombie->GetDesiredState(), 6) << c.mAnimation;
        EXPECT_TRUE(zombie->GetPriorityCalcInfo()->Has(0x2000u)) << c.mAnimation;
        EXPECT_FALSE(zombie->GetPriorityCalcInfo()->Has(0x4000000u)) << c.mAnimation;
        EXPECT_EQ(event.GetZombie(), zombie);
    }
    EXPECT_EQ(mCinematics->GetNamedZombieCount(), 2);
    EXPECT_EQ(mCinematics->GetBindingCount(), 4) << "each zombie plays its track";

    // Fourteen names at most: a fifteenth is not kept and a later head pop finds nothing under it.
    for (int32_t i = 0; i < 13; ++i) {
        cCineSpecificZombieAnim event;
        event.mAnimationName.Set(("scene~extra" + std::to_string(i)).c_str());
        event.OnStart();
    }
    EXPECT_EQ(mCinematics->GetNamedZombieCount(), cCinematicManager::MAX_NAMED_ZOMBIES);
    EXPECT_NE(mCinematics->FindNamedZombie(HashName("extra11")), nullptr);
    EXPECT_EQ(mCinematics->FindNamedZombie(HashName("extra12")), nullptr);
    cCineHeadPopEvent pop;
    pop.mZombieName.Set("extra12");
    pop.OnStart();
    // A zombie that is gone is left alone by its event's end.
    cCineZombieAnim gone;
    gone.mAnimationName.Set("scene~goner");
    gone.OnStart();
    ASSERT_NE(gone.GetZombie(), nullptr);
    mZombies.FreeZombie(gone.GetZombie()->GetZombieIndex());
    EXPECT_EQ(gone.GetZombie(), nullptr);
    gone.OnEnd();

    // Without the zombie bank no track zombie is made.
    mCinematics->SetTrackSkeleton(CINE_BANK_ZOMBIE, nullptr);
    cCineZombieAnim none;
    none.mAnimationName.Set("scene~nobank");
    none.OnStart();
    EXPECT_EQ(none.GetZombie(), nullptr);
    none.OnEnd();
}

TEST_F(CinematicEventsTest, ATrackZombieTakesItsTrackPoseAtTheStageUntilItIsHandedBack) {
    cAnimationPoseBuffer pose;
    ASSERT_TRUE(pose.AllocateMatrices(mSkeleton->GetNumNodes()));
    pose.Rebind(mSkeleton);
    ASSERT_GT(pose.GetNumBones(), 0);
    cCineZombieAnim walker, stayer;
    walker.mAnimationName.Set("scene~walker");
    stayer.mAnimationName.Set("scene~stayer");
    walker.OnStart();
    stayer.OnStart();
    cZombieInfo* zombie = walker.GetZombie();
    cZombieInfo* other = stayer.GetZombie();
    ASSERT_NE(zombie, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(zombie->IsUnderCinematicControl());
    EXPECT_FALSE(zombie->PoseFromCinematicTrack()) << "no pose buffer of its own to pose into";
    zombie->mPoseBuffer = &pose;

    const MATRIX44 stage = MATRIX44::FromQuatTranslation(
        QUAT::FromAxisAngle(COORD3(0.0f, 1.0f, 0.0f), 1.5707964f, false), COORD3(3.0f, 0.0f, 4.0f));
    mCinematics->SetStageMatrix(stage);
    mCinematics->ApplyStageTransform();
    EXPECT_TRUE(zombie->GetCinematicTransform().Equals(stage));
    mCinematics->PoseZombieTracks(0.25f);
    mCinematics->PoseZombieTracks(0.25f);
    EXPECT_FLOAT_EQ(zombie->mCinematicTimer, 0.5f);
    // The track's root joint placed by the stage: the bone and the zombie stand there.
    const tPoseJoint& root = mCinematics->GetBinding(0).mTrack.GetPoser()->GetJoints()[0];
    const COORD3 placed = stage.TransformPoint(root.mTranslation);
    const COORD3 bone = pose.GetBonePosition(0);
    for (int32_t i = 0; i < 3; ++i) EXPECT_NEAR((&bone.x)[i], (&placed.x)[i], 1e-4f) << i;
    EXPECT_EQ(zombie->GetPosition(), placed);

    // Its event's end hands it back to the zombie AI: no longer posed by the track.
    walker.OnEnd();
    EXPECT_FALSE(zombie->IsUnderCinematicControl());
    EXPECT_FLOAT_EQ(zombie->mCinematicTimer, 0.0f);
    mCinematics->SetStageMatrix(MATRIX44{});
    mCinematics->ApplyStageTransform();
    mCinematics->PoseZombieTracks(0.25f);
    EXPECT_EQ(zombie->GetPosition(), placed);
    // The cinematic's end lets the other go as well.
    EXPECT_TRUE(other->IsUnderCinematicControl());
    mCinematics->ReleaseBindings();
    EXPECT_FALSE(other->IsUnderCinematicControl());
    zombie->mPoseBuffer = nullptr;
}

TEST_F(CinematicEventsTest, PlacedZombiesHeadPopsAndZombieSets) {
    cCineZombieSpawn spawn;
    spawn.mZombieLocation = COORD3(4.0f, 0.0f, 5.0f);
    spawn.mZombieHeading = 1.0f;
    spawn.OnStart();
    ASSERT_NE(spawn.GetSpawnedZombie(), nullptr);
    EXPECT_EQ(spawn.GetSpawnedZombie()->GetPosition(), COORD3(4.0f, 0.0f, 5.0f));
    spawn.OnEnd();
    EXPECT_EQ(spawn.GetSpawnedZombie()->GetDesiredState(), 6);
    // The head pop: only an active zombie of this machine's player outside states 2, 5 and 6; a zombie
    // of no scene (no local player) is another machine's.
    EXPECT_FALSE(cCineHeadPopEvent::CanPop(nullptr));
    EXPECT_FALSE(cCineHeadPopEvent::CanPop(spawn.GetSpawnedZombie()));

    struct tSets {
        int32_t mSets[3];
        uint32_t mMask;
    };
    const tSets sets[] = {
        {{1, 2, 3}, 0xEu}, {{-1, -1, -1}, 0u}, {{31, -1, 0}, 0x80000001u}, {{40, 2, -5}, 0x4u}, {{32, -1, -1}, 0u}};
    for (const tSets& c : sets) {
        cCineZombieSetLoad load;
        load.mZombieSet1 = c.mSets[0];
        load.mZombieSet2 = c.mSets[1];
        load.mZombieSet3 = c.mSets[2];
        EXPECT_EQ(load.BuildMask(), c.mMask) << c.mSets[0] << " " << c.mSets[1] << " " << c.mSets[2];
        testing::internal::CaptureStdout();
        load.OnLevelLoaded();
        const std::string read = testing::internal::GetCapturedStdout();
        EXPECT_EQ(load.mLastMask, c.mMask);
        EXPECT_FALSE(load.mLastOwnSets);
        // The zombie manager's load set is rebuilt for exactly the marked sets (an empty mask: none);
        // the test has no set files, so each wanted set is tried and given up.
        const cZombieRenderer* renderer = mZombies.GetRenderer();
        ASSERT_NE(renderer, nullptr);
        for (int32_t set = 0; set < cZombieManager::NUM_ZOMBIE_SETS; ++set) {
            const std::string tried = "zombie set " + std::to_string(set) + " (";
            EXPECT_EQ(read.find(tried) != std::string::npos, (c.mMask & (1u << set)) != 0) << set << read;
        }
        testing::internal::CaptureStdout();
        load.OnEnd();
        const std::string rebuilt = testing::internal::GetCapturedStdout();
        EXPECT_EQ(load.mLastMask, 0u);
        EXPECT_TRUE(load.mLastOwnSets) << "the end rebuilds the level's own sets";
        // A renderer made afresh loads its sets (the freed one's block may well be the new one's, so its
        // address tells nothing): the level's own, none of which the test has.
        ASSERT_NE(mZombies.GetRenderer(), nullptr);
        EXPECT_NE(rebuilt.find("Zombie renderer: loading complete"), std::string::npos) << rebuilt;
        EXPECT_EQ(rebuilt.find("is not loaded: no set file"), std::string::npos) << rebuilt;
        EXPECT_EQ(load.mRebuilds, 2);
    }
}

TEST_F(CinematicEventsTest, FlagsAmbienceOutfitsAndMeshLines) {
    cCineShowHeldProps held;
    held.OnStart();
    EXPECT_TRUE(mCinematics->GetKeepHeldItem());
    held.OnEnd();
    EXPECT_FALSE(mCinematics->GetKeepHeldItem());
    cCineZombieRedEyeEvent night;
    night.OnStart();
    EXPECT_FALSE(mCinematics->GetForceNight()) << "no cinematic current: no night";

    {
        testsupport::cFinalSwitch logging(0);
        testing::internal::CaptureStdout();
        cCineZombianceOff quiet;
        quiet.OnStart();
        EXPECT_EQ(cAudioManager::Instance().GetZombience().GetState(), cCineZombianceOff::STATE_OFF);
        quiet.OnEnd();
        EXPECT_EQ(cAudioManager::Instance().GetZombience().GetState(), cCineZombianceOff::STATE_ON);
        // The outfits run from 0 to 190; others do nothing (and no clothing manager is needed to say so).
        for (int32_t outfit : {-1, 191, 5000}) {
            cCineClothesChangeEvent clothes;
            clothes.mOutFitID = outfit;
            clothes.OnStart();
        }
        cCineHideMeshEvent hide;
        hide.mActor.Set("nobody");
        hide.OnStart();
        hide.Update(0.5f);
        hide.OnEnd();
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_NE(log.find("ZombianceManager State: Current=1 New=2\n"), std::string::npos) << log;
        EXPECT_NE(log.find("ZombianceManager State: Current=2 New=1\n"), std::string::npos) << log;
        EXPECT_NE(log.find("Error retrieving actor to hide mesh"), std::string::npos) << log;
        EXPECT_NE(log.find("Trying to find mesh again on actor\n"), std::string::npos) << log;
        EXPECT_NE(log.find("No mesh matching mesh name on actor - not able to restore."), std::string::npos) << log;
    }
    {
        // Logging silenced: the lines are gone, the changes are not.
        testsupport::cFinalSwitch silent(1);
        testing::internal::CaptureStdout();
        cCineZombianceOff quiet;
        quiet.OnStart();
        EXPECT_EQ(cAudioManager::Instance().GetZombience().GetState(), cCineZombianceOff::STATE_OFF);
        quiet.OnEnd();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    }
    // The transparency event without its NPC leaves nothing behind.
    cCineNPCTransparency fade;
    fade.mNPCName.Set("nobody");
    fade.Prepare();
    fade.Update(0.5f);
    fade.OnEnd();
    EXPECT_FALSE(fade.mActor.IsSet());
}

}  // namespace
