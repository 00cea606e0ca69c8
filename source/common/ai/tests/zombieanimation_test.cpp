// A zombie's animation on the sample character and the sample zombie bank as tools/renderdata writes
// them: playing, blending, looping with its event windows, root motion, the pose, head tracking and the
// render entry.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "library/renderlib/common/animationposebuffer.h"
#include "library/renderlib/common/animationposer.h"
#include "library/renderlib/common/animbankmanager.h"
#include "library/renderlib/common/animdecompressionbuffer.h"
#include "library/renderlib/common/model.h"
#include "library/renderlib/common/renderobject.h"
#include "library/systemlib/testing/testsupport.h"
#include "source/common/ai/tests/zombiepools.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/ai/zombiestatemachine.h"
#include "source/common/animation/animationmanager.h"
#include "source/common/animation/zombieanimnodes.h"
#include "source/common/assets/assetmanagers/zombieassetanimmanager.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"
#include "tools/renderdata/renderdata.h"

namespace {

using testsupport::cAssertRecorder;

// Tests reach a time by counting these steps: 10 frames are a third of a second, and 60 are two
// cycles of the one-second sample wander.
constexpr float FRAME = 1.0f / 30.0f;
constexpr float WANDER_SPEED = 0.6f;  // the sample wander's travel a second

// The scene's zombie manager over the sample zombie bank and skeleton, quiet state tables, and zombies
// that update and render; the animation events the zombies hand on are counted by phase.
class cAnimWorld {
public:
    cAnimWorld() : mZombies(*mWorld.Scene().GetZombieManager()) {
        // The renderer and the decompression buffers are process-wide, so both are emptied here
        // and again in the destructor. Otherwise one test would start with what another had
        // loaded.
        cSubmitRender::Instance().Clear();
        GetAnimDecompressionBufferManager().Clear();
        GetAnimDecompressionBufferManager().CreateSizePool(16, 4096);
        renderdata::tBytes bank;
        EXPECT_TRUE(renderdata::MakeAnimBankImage(renderdata::SampleZombieBank(), &bank));
        mBanks.Init(tAnimBankBudgets());
        EXPECT_TRUE(mBanks.Load("zombies.big", 0, 0, 0, 0, nullptr, bank.data(), static_cast<uint32_t>(bank.size()),
                                nullptr));
        mZombies.SetAnimBanks(&mBanks);
        // The model image goes into a member, so its bytes last until after the destructor body
        // has deleted mSkeleton. The bank image above is a local and ends with this constructor.
        EXPECT_TRUE(renderdata::MakeModelImage(renderdata::SampleCharacter(), &mModelImage));
        const int32_t handle = cSubmitRender::Instance().CreateModel(
            mModelImage.data(), static_cast<uint32_t>(mModelImage.size()), "zombie.big", 0, 0);
        mSkeleton = cSubmitRender::Instance().CreateModelInstance(handle);
        EXPECT_NE(mSkeleton, nullptr);
        mZombies.GetAnimManager()->SetSkeleton(mSkeleton);
        EXPECT_TRUE(testsupport::PrepareZombiePools(mZombies, 20));
        mStates.Install(mZombies);
        mZombies.SetStepObserver(NoteStep, this);
    }
    // The order matters. Zombies stop updating and rendering while the state handlers, banks and
    // skeleton are still installed. Then the manager's pointers to them are cleared, and only
    // after that is the skeleton deleted. The members mStates and mBanks are destroyed before
    // mWorld, so the manager must not be left pointing at them.
    ~cAnimWorld() {
        for (cZombieInfo* zombie : mMade) zombie->SetUpdating(false, &mWorld.Scene());
        for (cZombieInfo* zombie : mMade) zombie->SetRendered(false);
        mZombies.SetStepObserver(nullptr, nullptr);
        mZombies.SetStateHandlers(nullptr);
        mZombies.GetAnimManager()->SetSkeleton(nullptr);
        mZombies.SetAnimBanks(nullptr);
        delete mSkeleton;
        cSubmitRender::Instance().Clear();
        GetAnimDecompressionBufferManager().Clear();
    }
    // Gives a zombie from the shared pool that already updates, renders and is in the wander
    // state. It is also remembered in mMade, which is how the destructor finds it to stop it.
    cZombieInfo& Create() {
        tZombieCreateRequest request;
        request.mPool = cZombieManager::SHARED_POOL;
        cZombieInfo* zombie = mZombies.CreateZombie(request);
        EXPECT_NE(zombie, nullptr);
        zombie->SetUpdating(true, &mWorld.Scene());
        zombie->SetRendered(true);
        zombie->GetPriorityCalcInfo()->SetState(ZOMBIESTATE_WANDER);
        mMade.push_back(zombie);
        return *zombie;
    }
    // What the manager's frame does for one updating zombie.
    void Frame(cZombieInfo& zombie, float dt = FRAME) {
        // UpdateBehaviour decides whether the rest of the frame runs: when it returns false, there
        // is no pose, root motion, body drive or look-at for this step.
        if (zombie.UpdateBehaviour(&mWorld.Scene(), dt)) {
            tZombiePoseJob job;
            // FinishAnimation fills the job and returns how many it made. The pose is built only
            // for exactly one, from the world matrix in that job, and before the root motion below
            // moves the zombie.
            if (zombie.FinishAnimation(&mWorld.Scene(), dt, &job, 0, 1) == 1) zombie.BuildPose(job.mWorld);
            zombie.ApplyRootMotion();
            zombie.DrivePhysicsBody(dt);
            zombie.UpdateLookAt(dt);
        }
    }
    cScene& Scene() { return mWorld.Scene(); }
    cZombieManager& Zombies() { return mZombies; }
    const cModel& Skeleton() const { return *mSkeleton; }
    // Indexed by the ANIM_EVENT phases of cZombieInfo. It is public so that a test can zero the
    // counts between two parts.
    int32_t mEvents[3] = {};

private:
    // Static, because the manager calls it through a plain function pointer; the context is the
    // cAnimWorld given to SetStepObserver. The phase arrives as a float, so 1.0 counts in
    // mEvents[1]. Other steps, and phases outside 0 to 2, are ignored.
    static void NoteStep(void* context, int32_t step, const cZombieInfo*, float value) {
        auto* world = static_cast<cAnimWorld*>(context);
        const int32_t phase = static_cast<int32_t>(value);
        if (step == ZOMBIE_STEP_ANIM_EVENT && phase >= 0 && phase < 3) ++world->mEvents[phase];
    }
    // Must stay the first member: mZombies is bound to a manager inside it during construction,
    // and being first it is also destroyed last.
    gametest::cGameWorld mWorld;
    cZombieManager& mZombies;
    cAnimBankManager mBanks;
    renderdata::tBytes mModelImage;
    cModel* mSkeleton = nullptr;
    std::vector<cZombieInfo*> mMade;
    testsupport::tQuietZombieStates mStates;
};

TEST(ZombieAnimation, PlayingFindsTheNodesAnimationAndDoesNotRestartALoop) {
    cAnimWorld world;
    cZombieInfo& zombie = world.Create();
    // A reference into the zombie's own animation info, so the later checks see each change
    // without fetching the slot again.
    const tZombieAnimSlot& slot = zombie.GetAnimInfo()->mSlots[0];
    // A node or key that does not exist plays nothing.
    zombie.PlayAnimation(1, ZOMBIE_KEY_WANDER, 0.0f, true);
    zombie.PlayAnimation(ZOMBIE_ANIM_NODE, 0x12345678, 0.0f, true);
    EXPECT_EQ(slot.mInstance, nullptr);
    // A play that finds nothing must also leave the current key at its reset value, not at the key
    // that was asked for.
    EXPECT_EQ(zombie.GetUpdateInfo()->mCurrentAnimation, tZombieUpdateInfo::RESET_ANIMATION_KEY);

    zombie.PlayWanderAnimation();
    ASSERT_NE(slot.mInstance, nullptr);
    ASSERT_NE(slot.mResource, nullptr);
    EXPECT_TRUE(slot.mLooping);
    EXPECT_NEAR(slot.mResource->mDuration, 1.0f, 1e-5f);
    EXPECT_EQ(zombie.GetUpdateInfo()->mCurrentAnimation, ZOMBIE_KEY_WANDER);
    EXPECT_TRUE(zombie.GetUpdateInfo()->mAnimationActive);
    EXPECT_NE(zombie.mPhysicsProxy, nullptr) << "an updating zombie plays on a body";
    EXPECT_NE(zombie.mPoseBuffer, nullptr);
    EXPECT_EQ(zombie.GetAnimInfo()->mBlend, nullptr) << "nothing played before: no blend";

    for (int32_t n = 0; n < 10; ++n) world.Frame(zombie);
    const float time = slot.mTime;
    // Every frame moves the time, the first included: 10 frames of 1/30 s give 0.333 s.
    EXPECT_NEAR(time, 10 * FRAME, 1e-4f);
    const tZombieAnimController* instance = slot.mInstance;
    zombie.PlayWanderAnimation();
    // Compared exactly on purpose. No time passes between the two calls, so a restart would show
    // as 0 here instead of 0.333.
    EXPECT_EQ(slot.mTime, time) << "the loop goes on";
    EXPECT_EQ(slot.mInstance, instance);

    // A zombie that does not update asks for no body.
    cZombieInfo& idle = world.Create();
    idle.SetUpdating(false, &world.Scene());
    // Cleared before the call so that the assert seen below can only come from this play, and
    // cleared afterwards so that this expected assert does not stay in the recorder.
    cAssertRecorder::Clear();
    idle.PlayAnimation(ZOMBIE_ANIM_NODE, ZOMBIE_KEY_IDLE, 0.0f, true);
    EXPECT_TRUE(cAssertRecorder::Saw("GetUpdating()"));
    EXPECT_EQ(idle.mPhysicsProxy, nullptr);
    cAssertRecorder::Clear();
}

TEST(ZombieAnimation, ANewAnimationBlendsTheLastOneOut) {
    cAnimWorld world;
    cZombieInfo& zombie = world.Create();
    tZombieAnimInfo& info = *zombie.GetAnimInfo();
    // Counted before anything has played. The same count at the end of the blend shows that the
    // controller used for it was given back.
    const int32_t blends = world.Zombies().GetAnimManager()->GetFreeExtraControllers();
    zombie.PlayAnimation(ZOMBIE_ANIM_NODE, ZOMBIE_KEY_IDLE, 0.0f, true);
    world.Frame(zombie);
    zombie.GetUpdateInfo()->mBlendTime = 0.0f;  // falls back to the default
    zombie.PlayAnimation(ZOMBIE_ANIM_NODE, ZOMBIE_KEY_CHASE, 0.0f, true);
    ASSERT_NE(info.mBlend, nullptr);
    // The new animation always takes slot 0 here, and the one it replaces moves to slot 1. The
    // blend starts with all the weight on the old one: 0 for the new, 1 for the old.
    EXPECT_EQ(info.mSlots[1].mAnimation, ZOMBIE_KEY_IDLE);
    EXPECT_EQ(info.mSlots[0].mWeight, 0.0f);
    EXPECT_EQ(info.mBlendWeight, 1.0f);
    zombie.AdvanceBlend(0.1f);
    EXPECT_NEAR(info.mSlots[0].mWeight, 0.1f / cZombieInfo::DEFAULT_BLEND_TIME, 1e-5f);
    // The two weights are shares of one pose, so what the new animation gains the old one has to
    // lose.
    EXPECT_NEAR(info.mBlendWeight + info.mSlots[0].mWeight, 1.0f, 1e-6f);
    // The pose between the two is built while the blend lasts.
    world.Frame(zombie);
    EXPECT_GT(zombie.mPoseBuffer->GetNumBones(), 0);
    // With the 0.1 s above, these ten frames bring the blend to more than 0.43 s. The comparisons
    // below are exact, so the weight has to stop at 1 and not run past it, and the finished blend
    // has to be dropped.
    for (int32_t n = 0; n < 10; ++n) zombie.AdvanceBlend(FRAME);
    EXPECT_EQ(info.mSlots[0].mWeight, 1.0f);
    EXPECT_EQ(info.mBlendWeight, 0.0f);
    EXPECT_EQ(info.mBlend, nullptr);
    EXPECT_EQ(world.Zombies().GetAnimManager()->GetFreeExtraControllers(), blends);

    // The cuts: a taking-damage zombie with blend time 0, and one after a ledge, unless it burns.
    struct tCut {
        int32_t mState;
        int32_t mPrevious;
        float mBlendTime;
        bool mBurning;
        bool mBlends;
    };
    // Neighbouring rows differ in one thing. The first two change only the blend time, the next
    // two only the burning. The last has blend time 0 outside the taking-damage state, where it
    // does not cut but uses the default time.
    const tCut CUTS[] = {
        {ZOMBIESTATE_TAKINGDAMAGE, ZOMBIESTATE_IDLE, 0.0f, false, false},
        {ZOMBIESTATE_TAKINGDAMAGE, ZOMBIESTATE_IDLE, 0.2f, false, true},
        {ZOMBIESTATE_CHASE, ZOMBIESTATE_LEDGE, 0.2f, false, false},
        {ZOMBIESTATE_CHASE, ZOMBIESTATE_LEDGE, 0.2f, true, true},
        {ZOMBIESTATE_CHASE, ZOMBIESTATE_IDLE, 0.0f, false, true},
    };
    for (const tCut& cut : CUTS) {
        cZombieInfo& other = world.Create();
        // Something has to be playing first. Without it no blend would start in any row, and the
        // rows that expect one would fail.
        other.PlayAnimation(ZOMBIE_ANIM_NODE, ZOMBIE_KEY_IDLE, 0.0f, true);
        other.GetPriorityCalcInfo()->SetState(cut.mState);
        other.GetPriorityCalcInfo()->Set(tZombiePriorityCalcInfo::BURNING, cut.mBurning);
        other.GetUpdateInfo()->mPreviousState = cut.mPrevious;
        other.GetUpdateInfo()->mBlendTime = cut.mBlendTime;
        other.PlayAnimation(ZOMBIE_ANIM_NODE, ZOMBIE_KEY_WANDER, 0.0f, true);
        EXPECT_EQ(other.GetAnimInfo()->mBlend != nullptr, cut.mBlends) << cut.mState << " after " << cut.mPrevious;
        // A cut shows the new animation at full weight from its first frame, while a blend starts
        // it at 0.
        EXPECT_EQ(other.GetAnimInfo()->mSlots[0].mWeight, cut.mBlends ? 0.0f : 1.0f);
    }
}

TEST(ZombieAnimation, ALoopWrapsAndFiresEachEventWindowOnce) {
    cAnimWorld world;
    cZombieInfo& zombie = world.Create();
    zombie.PlayWanderAnimation();
    tZombieAnimSlot& slot = zombie.GetAnimInfo()->mSlots[0];
    // Past the end: the wrap fires the windows from time 0 to the wrapped time.
    slot.mTime = 0.95f;
    // The slot goes from 0.95 to 1.15 s and wraps at the duration of 1 s to 0.15 s. The footfall
    // at 0.1 s then lies between 0 and the wrapped time.
    zombie.AdvanceAnimation(0.2f);
    // Moving the time alone reports no start. The windows stored in the bank wait for
    // AdvanceAnimEvents, which compares where the slot was with where it is.
    EXPECT_EQ(world.mEvents[cZombieInfo::ANIM_EVENT_START], 0);
    zombie.AdvanceAnimEvents();
    EXPECT_NEAR(slot.mTime, 0.15f, 1e-5f);
    EXPECT_EQ(world.mEvents[cZombieInfo::ANIM_EVENT_START], 1) << "the footfall at 0.1";
    EXPECT_TRUE(zombie.HasActiveAnimEvent(HashName("zombie_footfall")));

    // Two whole cycles frame by frame: each of the two windows starts and ends once a cycle.
    slot.mTime = 0.0f;
    for (int32_t& count : world.mEvents) count = 0;
    // The footfall window is still open from the first part. It is ended here so that its end is
    // not counted among those of the two cycles, and the counts are zeroed again afterwards.
    zombie.EndAnimEvents(0);
    for (int32_t& count : world.mEvents) count = 0;
    for (int32_t n = 0; n < 60; ++n) world.Frame(zombie);
    // 60 frames of 1/30 s are two cycles of one second, and two windows in each of them make 4
    // starts and 4 ends.
    EXPECT_EQ(world.mEvents[cZombieInfo::ANIM_EVENT_START], 4);
    EXPECT_EQ(world.mEvents[cZombieInfo::ANIM_EVENT_END], 4);
    // Only a lower bound: a window can be active on several frames, so the count depends on how
    // many frames fall inside it.
    EXPECT_GE(world.mEvents[cZombieInfo::ANIM_EVENT_ACTIVE], 4);
    EXPECT_FALSE(zombie.HasActiveAnimEvent(HashName("zombie_footfall")));
}

// The state graph's event objects on the reference of the animation a zombie plays run on the zombie:
// begun as the slot's time passes their start and ended as it passes their end, or at once when the
// zombie starts part-way or plays on inside the window; the windows are frames of the reference's rate.
TEST(ZombieAnimation, TheStateGraphEventsOfTheAnimationItPlaysRunOnTheZombie) {
    cAnimWorld world;
    // The graph is a process-wide instance. This test needs to be its only owner, because it
    // creates it here and destroys it at the end.
    ASSERT_EQ(cAnimationManager::Instance(), nullptr);
    cAnimationManager* graph = cAnimationManager::Create();
    ASSERT_NE(graph, nullptr);
    // A graph with one state, one animation reference and one event. At 30 frames a second, Time 6
    // and Duration 6 put the push window from 0.2 s to 0.4 s of the attack. The reference names
    // its animation by the hash of the name, written as a signed decimal.
    const std::string text = "#cGenericAnimState 1\n#cAnimRef 1\n#cZombiePushBackEvent 1\n"
                             "cGenericAnimState 885 { cAnimRef zombie_attack { File = " +
                             std::to_string(static_cast<int32_t>(HashName("zombie_attack"))) +
                             " DataRate = 30.0 cZombiePushBackEvent Push { Time = 6 Duration = 6 } } }\n";
    ASSERT_TRUE(graph->LoadStateGraphText(text.c_str(), static_cast<uint32_t>(text.size()), "zombie.txt"));
    cZombieInfo& zombie = world.Create();
    tZombieBodyPart body;
    tZombieBodyPart* const own = zombie.mBodyPart;
    // The event sets its flag on the zombie's body part, so a local one is put in place where the
    // test can read the flag.
    zombie.mBodyPart = &body;
    const auto pushed = [&body]() { return (body.mEventFlags & tZombieBodyPart::EVENT_PUSH_BACK) != 0; };
    const uint32_t swing = ZombieGrabAttackKeys[0][0];
    zombie.PlayAnimation(ZOMBIE_ANIM_NODE, swing, 0.0f, true);
    ASSERT_EQ(zombie.GetAnimInfo()->mSlots[0].mAnimation, swing);
    const struct {
        float mStep;  // seconds
        bool mPushed;
    } steps[] = {{0.1f, false}, {0.15f, true}, {0.1f, true}, {0.1f, false}};
    // The steps add up to 0.1, 0.25, 0.35 and 0.45 s: before the window, inside it twice, and past
    // its end at 0.4 s, where the flag has to go down again.
    for (const auto& step : steps) {
        zombie.AdvanceAnimation(step.mStep);
        EXPECT_EQ(pushed(), step.mPushed) << zombie.GetAnimInfo()->mSlots[0].mTime;
    }
    // Played again part-way into the window, then left for another animation inside it.
    zombie.PlayAnimation(ZOMBIE_ANIM_NODE, swing, 0.3f, true);
    // No time passes between the play and the check, so it is not a step across 0.2 s that begins
    // the event here. The start time of 0.3 s already lies inside the window.
    zombie.StartAnimEvents(0);
    EXPECT_TRUE(pushed());
    // The slot never reaches the window's end at 0.4 s. Changing the animation has to end the open
    // event, or the flag would stay up for good.
    zombie.PlayAnimation(ZOMBIE_ANIM_NODE, ZOMBIE_KEY_WANDER, 0.0f, true);
    EXPECT_FALSE(pushed());
    // The wander's reference is not in the graph: its frames run no event.
    for (int32_t n = 0; n < 20; ++n) zombie.AdvanceAnimation(FRAME);
    EXPECT_FALSE(pushed());
    // Put back before the local body part goes out of scope, since the world stops this zombie
    // only later, in its destructor.
    zombie.mBodyPart = own;
    cAnimationManager::Destroy();
}

TEST(ZombieAnimation, RootMotionWalksTheZombieAlongItsHeadingAndThePoseStandsThere) {
    struct tCase {
        float mHeading;
        float mX;
        float mZ;
    };
    // Heading 0 walks along +z and a quarter turn along +x, so each case moves one coordinate and
    // also checks that the other stays where it was.
    const tCase CASES[] = {{0.0f, 0.0f, 1.0f}, {static_cast<float>(M_PI) / 2.0f, 1.0f, 0.0f}};
    for (const tCase& c : CASES) {
        cAnimWorld world;
        cZombieInfo& zombie = world.Create();
        zombie.SetPositionAboveGround(COORD3(2.0f, 0.0f, 3.0f), c.mHeading);
        zombie.PlayWanderAnimation();
        // One and a half cycles: the travel goes on across the wrap.
        for (int32_t n = 0; n < 45; ++n) world.Frame(zombie);
        const COORD3& at = zombie.GetPosition();
        // 0.6 m/s over 44 frames is 0.88 m, so the first case ends near (2, 3.88) and the second
        // near (2.88, 3).
        const float travel = WANDER_SPEED * 44 * FRAME;  // the first frame only reads the root
        EXPECT_NEAR(at.x, 2.0f + c.mX * travel, 0.02f) << c.mHeading;
        EXPECT_NEAR(at.z, 3.0f + c.mZ * travel, 0.02f) << c.mHeading;
        EXPECT_EQ(at.y, 0.0f);
        // The pose stands on the render matrix: the pelvis above the feet, the head above it.
        const COORD3 pelvis = zombie.mPoseBuffer->GetBonePosition(0);
        // The tolerance leaves room for one frame of travel, 0.02 m, because Frame builds the pose
        // before it applies the root motion.
        EXPECT_NEAR(pelvis.x, at.x, 0.05f);
        EXPECT_NEAR(pelvis.z, at.z, 0.05f);
        EXPECT_NEAR(pelvis.y, 1.0f, 0.1f);
        EXPECT_GT(zombie.mPoseBuffer->GetBonePosition(2).y, pelvis.y);
        // The body is driven toward the zombie.
        ASSERT_NE(zombie.mPhysicsProxy, nullptr);
    }
}

TEST(ZombieAnimation, HeadTrackingKeepsItsLimitsAndItsRate) {
    struct tCase {
        COORD3 mTarget;
        // 0 means that the final yaw is not checked for this target; the limits and the rate still
        // are.
        float mYawSign;
    };
    // Headings turn from +z toward +x: a target far to +x is a turn of the full positive limit.
    const tCase CASES[] = {{COORD3(-50.0f, 0.0f, 1.0f), -1.0f}, {COORD3(50.0f, 0.0f, 1.0f), 1.0f},
                           {COORD3(0.0f, 50.0f, 1.0f), 0.0f},  {COORD3(0.0f, -50.0f, 1.0f), 0.0f},
                           {COORD3(0.0f, 0.0f, -5.0f), 0.0f},  {COORD3(0.0f, 1.5240185f, 0.0f), 0.0f}};
    for (const tCase& c : CASES) {
        cAnimWorld world;
        cZombieInfo& zombie = world.Create();
        cZombieInfo& target = world.Create();
        target.StorePosition(c.mTarget);
        zombie.GetPriorityCalcInfo()->SetState(ZOMBIESTATE_CHASE);
        tZombieUpdateInfo& info = *zombie.GetUpdateInfo();
        info.mRenderModelSlot = 0;
        // The target is written straight into the update info, so the entry, the count and the
        // current index have to agree with each other.
        info.mTargets[0] = {tZombieTarget::KIND_ZOMBIE, &target, 1.0f};
        info.mNumTargets = 1;
        info.mCurrentTarget = 0;
        for (int32_t n = 0; n < 60; ++n) {
            const float yaw = info.mLookYaw, pitch = info.mLookPitch;
            zombie.UpdateLookAt(FRAME);
            // The rate is 150 degrees a second, which is 5 degrees in a frame. The full turn of 55
            // degrees therefore needs 11 of the 60 frames.
            EXPECT_LE(std::fabs(info.mLookYaw - yaw), 2.6179938f * FRAME + 1e-5f);
            EXPECT_LE(std::fabs(info.mLookPitch - pitch), 2.6179938f * FRAME + 1e-5f);
            EXPECT_LE(std::fabs(info.mLookYaw), 0.9599311f);
            // The pitch range is not symmetric: it runs from -10 to 55 degrees, while the yaw may
            // go 55 degrees to either side.
            EXPECT_GE(info.mLookPitch, -0.1745329f);
            EXPECT_LE(info.mLookPitch, 0.9599311f);
            // Matters most for targets with no clear direction, such as the last case with x and z
            // both 0, where an angle could come out as NaN.
            EXPECT_TRUE(std::isfinite(info.mLookYaw) && std::isfinite(info.mLookPitch));
        }
        if (c.mYawSign != 0.0f) {
            EXPECT_NEAR(info.mLookYaw, c.mYawSign * 0.9599311f, 1e-5f);
        }
        // Out of the tracking states the head comes back.
        zombie.GetPriorityCalcInfo()->SetState(ZOMBIESTATE_IDLE);
        // At 5 degrees a frame the head is back from 55 degrees after 11 frames, so 30 are plenty.
        // The checks for exactly 0 also show that it settles there and does not swing past.
        for (int32_t n = 0; n < 30; ++n) zombie.UpdateLookAt(FRAME);
        EXPECT_EQ(info.mLookYaw, 0.0f);
        EXPECT_EQ(info.mLookPitch, 0.0f);
    }
}

TEST(ZombieAnimation, TheRenderEntryTellsTheRendererWhatToDraw) {
    cAnimWorld world;
    cZombieInfo& zombie = world.Create();
    tZombieRenderEntry entry;
    // Makes sure that the zombie holds no pose, whatever it was given when it was created.
    zombie.ReleasePoseBuffer();
    EXPECT_FALSE(zombie.BuildRenderEntry(entry, false, nullptr, 1)) << "no pose, nothing to draw";
    zombie.PlayWanderAnimation();
    world.Frame(zombie);
    EXPECT_FALSE(zombie.BuildRenderEntry(entry, true, nullptr, 1)) << "only those posed by a ragdoll";

    tZombieBodyTypeInfo bodyType;
    // This and the height offset of 0.1 add up to the lift of 1.0 that the table expects. In the
    // ragdoll state neither is applied, and the lift is 0.
    bodyType.mGroundOffset = 0.9f;
    zombie.mBodyTypeInfo = &bodyType;
    zombie.mHeightOffset = 0.1f;
    // The entry is expected to carry 0x3: the low four bits are dropped.
    zombie.mVariation = 0x35u;
    zombie.mCharAmount = 1;
    zombie.mStatusFlags |= cZombieInfo::STATUS_RENDER_FLAG8;
    struct tCase {
        float mFade;
        int32_t mState;
        float mAlpha;
        float mLift;
    };
    // A negative fade timer means no fade and full alpha. From there a larger timer means less
    // alpha: 0.75 at 0.5 and nothing at 3.0, where it must not go below 0.
    const tCase CASES[] = {{-1.0f, ZOMBIESTATE_WANDER, 1.0f, 1.0f},
                           {0.5f, ZOMBIESTATE_WANDER, 0.75f, 1.0f},
                           {3.0f, ZOMBIESTATE_WANDER, 0.0f, 1.0f},
                           {-1.0f, ZOMBIESTATE_RAGDOLL, 1.0f, 0.0f}};
    // Each case takes a render frame number of its own, so that its first entry asks for the
    // upload again.
    int32_t frame = 2;
    for (const tCase& c : CASES) {
        zombie.GetUpdateInfo()->mFadeTimer = c.mFade;
        zombie.GetPriorityCalcInfo()->SetState(c.mState);
        ASSERT_TRUE(zombie.BuildRenderEntry(entry, false, nullptr, frame));
        EXPECT_FLOAT_EQ(entry.mAlpha, c.mAlpha) << c.mFade;
        EXPECT_NEAR(entry.mPosition.y, zombie.GetPosition().y + c.mLift, 1e-5f) << c.mState;
        EXPECT_EQ(entry.mFlags, tZombieRenderEntry::FLAG_CHARRED | tZombieRenderEntry::FLAG_STATUS8);
        EXPECT_EQ(entry.mVariation, 0x3u);
        EXPECT_EQ(entry.mPoseBuffer, zombie.mPoseBuffer);
        EXPECT_TRUE(entry.mVisible);
        EXPECT_EQ(entry.mZombie, &zombie);
        // Skinning once a render frame.
        EXPECT_TRUE(entry.mUpload);
        ASSERT_TRUE(zombie.BuildRenderEntry(entry, false, nullptr, frame));
        ++frame;
    }
    zombie.SetHealth(0.0f);
    ASSERT_TRUE(zombie.BuildRenderEntry(entry, false, nullptr, frame));
    // Looks at the dead bit alone, whatever other flags the entry has.
    EXPECT_NE(entry.mFlags & tZombieRenderEntry::FLAG_DEAD, 0u);
    // bodyType is a local of this test and ends before the world does, so the zombie must not keep
    // its address.
    zombie.mBodyTypeInfo = nullptr;
}

TEST(ZombieAnimation, ARemoteZombieIsSmoothedTowardItsSnapshotOnlyBeyondTheSmallStep) {
    struct tCase {
        float mSnapshotX;
        float mRenderX;
        float mHeading;
    };
    // A quarter of 1 m is a step worth taking; a quarter of 0.2 m is not, and the heading stays.
    const tCase CASES[] = {{1.0f, 0.25f, 1.0f}, {0.2f, 0.0f, 0.0f}};
    for (const tCase& c : CASES) {
        cAnimWorld world;
        cZombieInfo& zombie = world.Create();
        zombie.PlayWanderAnimation();
        world.Frame(zombie);
        zombie.StorePosition(COORD3(0.0f, 0.0f, 0.0f));
        zombie.SetHeading(0.0f);
        // Done last: the zombie has to be updating to play and get its pose, and that frame may
        // have moved it, so position and heading are set back to 0 first. Once it no longer
        // updates, it is drawn from its snapshots.
        zombie.SetUpdating(false, &world.Scene());
        ASSERT_NE(zombie.mPoseBuffer, nullptr);
        tZombieDeadReckonInfo& reckon = *zombie.GetDeadReckonInfo();
        reckon.GetCurrentSnapshot().mPosition = COORD3(c.mSnapshotX, 0.0f, 0.0f);
        reckon.GetCurrentSnapshot().mHeading = 1.0f;
        reckon.mFlags |= tZombieDeadReckonInfo::SNAPSHOT_WAITING;
        tZombieRenderEntry entry;
        ASSERT_TRUE(zombie.BuildRenderEntry(entry, false, nullptr, 1));
        // The snapshot is used up by building the entry in both cases, also when the step was too
        // small to take.
        EXPECT_EQ(reckon.mFlags & tZombieDeadReckonInfo::SNAPSHOT_WAITING, 0u);
        EXPECT_NEAR(entry.mWorld.GetTranslation().x, c.mRenderX, 1e-5f);
        // The heading is not taken in quarters like the position: with the step it goes to the
        // snapshot's whole 1.0, and without it stays at 0.
        EXPECT_NEAR(zombie.GetAnimInfo()->mRenderHeading, c.mHeading, 1e-5f);
    }
}

}  // namespace
