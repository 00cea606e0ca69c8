// The animation state controller over a small graph whose animations come from a bank of our bank
// writer on the sample character: route steps, blends, time wrap, event focus, snapshots for peers and
// replays, and no allocation once it runs.
#include "source/common/animation/animstatecontroller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "library/renderlib/common/animationposebuffer.h"
#include "library/renderlib/common/animdecompressionbuffer.h"
#include "library/renderlib/common/boneremap.h"
#include "library/renderlib/common/renderobject.h"
#include "library/systemlib/common/allocationcount.h"
#include "library/systemlib/common/hash.h"
#include "source/common/animation/animstates.h"
#include "source/common/animation/tests/animationtesting.h"
#include "source/common/assets/assetmanager.h"
#include "source/common/core/replay.h"
#include "source/common/core/tests/gametestworld.h"
#include "tools/renderdata/renderdata.h"

namespace {

std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}

// An event that notes its focus calls; one marked so also reports a skeleton mismatch while it plays.
class cNotingEvent : public cAnimEventOf<CATEGORY_ANIMEVENT> {
public:
    void OnActorUpdate(cGameActor*) const override {
        Calls().push_back("update");
        if (mMismatch) gAnimSkeletonMismatch = 1;
    }
    void OnActorGainFocus(cGameActor*) const override { Calls().push_back("gain"); }
    void OnActorLoseFocus(cGameActor*) const override { Calls().push_back("lose"); }
    bool mMismatch = false;
};

// Picks animation reference 1 of its state at full weight.
class cFirstChooser : public cAnimChooser {
public:
    void Choose(cGameActor*, tChooserOutput* outputs, cAnimStateWorkspace*, bool) override { outputs[0] = {1, 1.0f}; }
};

std::string File(const char* name) { return std::to_string(static_cast<int32_t>(HashName(name))); }

// Idle (state 10, looping) routes to Turn (12) through Step (11); state 13 re-enters itself.
std::string Graph() {
    return "cGenericAnimState 10 {\n"
           "  cAnimRef 1 { File = \"" +
           File("idle") +
           "\" Looping = \"true\" }\n"
           "  cImmediateTransitioner IdleToStep { Dest = \"11\" }\n"
           "}\n"
           "cGenericAnimState 11 {\n"
           "  cAnimRef 1 { File = \"" +
           File("step") +
           "\" }\n"
           "  cGenericTransitioner StepToTurn { Dest = \"12\" }\n"
           "}\n"
           "cGenericAnimState 12 { cAnimRef 1 { File = \"" +
           File("turn") +
           "\" } }\n"
           "cGenericAnimState 13 {\n"
           "  cAnimRef 1 { File = \"" +
           File("idle") +
           "\" Looping = \"true\" }\n"
           "  cImmediateTransitioner Again { Dest = \"13\" }\n"
           "  cTransitionHint AgainHint { Dest = \"13\" Next = \"13\" }\n"
           "}\n"
           "cGenericAnimState 14 {\n"
           "  cImmediateTransitioner ToIdle { Dest = \"10\" }\n"
           "  cGenericBlender MixedIntoIdle { Dest = \"10\" Duration = \"1\" XZToUse = \"2\" YToUse = \"1\" }\n"
           "}\n";
}

// The sample character's root turning a little over the frames, at 30 frames a second.
renderdata::tBytes Animation(uint16_t frames) {
    renderdata::tAnimationFile file;
    file.mSkeletonKey = renderdata::SAMPLE_CHARACTER_SKELETON_KEY;
    file.mNumFrames = frames;
    renderdata::tAnimKeyFile first{0, {}}, last{static_cast<uint16_t>(frames - 1), {}};
    first.mValue[3] = 1.0f;
    last.mValue[1] = 0.0998f;
    last.mValue[3] = 0.995f;
    file.mTracks = {renderdata::tAnimTrackFile{0, ANIM_TRACK_ROTATION, {first, last}}};
    file.mAbsoluteRotationsOnly = true;
    renderdata::tBytes bytes;
    EXPECT_TRUE(renderdata::MakeAnimation(file, &bytes));
    return bytes;
}

class AnimStateControllerTest : public cAnimationManagerTest {
protected:
    void SetUp() override {
        cAnimationManagerTest::SetUp();
        Calls().clear();
        cSubmitRender::Instance().Clear();
        GetAnimDecompressionBufferManager().Clear();
        GetAnimDecompressionBufferManager().CreateSizePool(16, 4096);
        gAnimSkeletonMismatch = 0;
        if (cAssetManager::Instance() == nullptr) mOwnAssets = cAssetManager::Create() != nullptr;
        ASSERT_NE(cAssetManager::Instance(), nullptr);
        // Idle and step of 30 frames and turn of 60, in the root and body channels' bank sets.
        renderdata::tAnimBankFile bank;
        for (const auto& [name, frames] : {std::pair{"idle", 30}, {"step", 30}, {"turn", 60}}) {
            for (int32_t set : {0, 1}) bank.mChannels[set].push_back({name, Animation(static_cast<uint16_t>(frames))});
        }
        ASSERT_TRUE(renderdata::MakeAnimBankImage(bank, &mBank));
        ASSERT_TRUE(cAssetManager::Instance()->Load("controller.big", 0, 0, 0, 0, nullptr, mBank.data(),
                                                    static_cast<uint32_t>(mBank.size()), nullptr));
        ASSERT_TRUE(renderdata::MakeModelImage(renderdata::SampleCharacter(), &mModelImage));
        mModel = cSubmitRender::Instance().GetModel(cSubmitRender::Instance().CreateModel(
            mModelImage.data(), static_cast<uint32_t>(mModelImage.size()), "character.big", 0, 0));
        ASSERT_NE(mModel, nullptr);
        ASSERT_TRUE(LoadGraph(Graph()));
        for (int32_t state : {10, 11, 12, 13})
            static_cast<cAnimState*>(mManager->GetStateNode(state))->mChooser = &mChooser;
    }
    void TearDown() override {
        mControllers.clear();
        if (cAssetManager::Instance() != nullptr) cAssetManager::Instance()->UnloadAll();
        if (mOwnAssets) cAssetManager::Destroy();
        cSubmitRender::Instance().Clear();
        GetAnimDecompressionBufferManager().Clear();
        cAnimationManagerTest::TearDown();
    }

    // A main controller of the test actor over the sample character in its root and body channels.
    cAnimStateController& MakeController(cGameActor* actor = nullptr, cBoneRemap* blend = nullptr,
                                         cBoneRemap* output = nullptr) {
        tAnimStateControllerDesc desc;
        desc.mActor = actor != nullptr ? actor : &mActor;
        desc.mRemaps[0] = blend;
        desc.mRemaps[1] = output;
        for (int32_t channel : {POSE_CHANNEL_ROOT, POSE_CHANNEL_BODY}) {
            desc.mChannels[channel].mPresent = true;
            desc.mChannels[channel].mBankSet = channel == POSE_CHANNEL_ROOT ? 1 : 0;
            desc.mChannels[channel].mJointCount = 3;
        }
        mControllers.push_back(std::make_unique<cAnimStateController>(desc));
        const cModel* models[NUM_POSE_CHANNELS] = {mModel, mModel, nullptr, nullptr};
        mControllers.back()->RebindModels(0, models);
        return *mControllers.back();
    }
    // One frame at the scene clock plus the frame's seconds.
    void Step(cAnimStateController& controller, float seconds) {
        mClock += seconds;
        mWorld.Scene().SetElapsedSeconds(mClock);
        controller.Update(seconds);
    }
    cAnimRef& Ref(int32_t state) { return *const_cast<cAnimRef*>(FindAnimRefById(mManager->GetStateNode(state), 1)); }

    gametest::cGameWorld mWorld;
    gametest::cTestActor mActor{mWorld, 3};
    cFirstChooser mChooser;
    renderdata::tBytes mBank;
    renderdata::tBytes mModelImage;
    const cModel* mModel = nullptr;
    bool mOwnAssets = false;
    float mClock = 0.0f;
    std::vector<std::unique_ptr<cAnimStateController>> mControllers;
};

TEST(AnimRequestTest, InitAsksForNoStateWithPositionAndHeadingUnset) {
    cAnimRequest request;
    request.mState = 5;
    request.mTarget = reinterpret_cast<cGameActor*>(&request);
    request.mPosition = COORD3(1.0f, 2.0f, 3.0f);
    request.mHeading = 0.5f;
    request.mFlags[6] = 1;
    request.Init();
    EXPECT_EQ(request.mState, 891);
    EXPECT_EQ(request.mSecondState, 891);
    EXPECT_EQ(request.mTarget, nullptr);
    EXPECT_EQ(request.mHeldObject, nullptr);
    EXPECT_EQ(request.mValue, 0);
    EXPECT_EQ(request.mFlag, 0);
    EXPECT_EQ(request.mPosition.x, 0.0f);
    EXPECT_EQ(request.mPosition.y, -99999.0f);
    EXPECT_EQ(request.mPosition.z, 0.0f);
    EXPECT_EQ(request.mHeading, -99999.0f);
    EXPECT_EQ(request.mSecondValue, 0);
    for (uint8_t flag : request.mFlags) EXPECT_EQ(flag, 0);
}

TEST_F(AnimStateControllerTest, ItTakesOneRouteStepPerUpdateAndHoldsTransitionsWhileBlending) {
    cAnimStateController& controller = MakeController();
    Step(controller, 0.1f);  // nothing asked: nothing plays
    EXPECT_EQ(controller.mCurrentState, ANIMSTATE_MAX);
    EXPECT_EQ(controller.GetNormalizedTime(), 0.0f);
    EXPECT_FALSE(controller.HasTransitionFor(11));

    controller.ForceState(10, 0.0f);
    Step(controller, 0.0f);
    EXPECT_EQ(controller.mCurrentState, 10);
    EXPECT_EQ(controller.GetCurrentLength(), 30.0f);
    EXPECT_EQ(controller.GetCurrentWorkspace()->mBlendWeight, 1.0f);  // nothing to blend out of
    EXPECT_TRUE(controller.HasTransitionFor(11));
    EXPECT_FALSE(controller.HasTransitionFor(12));  // only by way of 11

    controller.SetDesiredState(12);
    Step(controller, 0.05f);
    EXPECT_EQ(controller.mCurrentState, 11);  // the first step of the route
    cAnimStateWorkspace* outgoing = controller.GetPreviousWorkspace();
    EXPECT_EQ(outgoing->mState, 10);
    Step(controller, 1.0f / 12.0f);
    EXPECT_NEAR(controller.GetCurrentWorkspace()->mBlendWeight, 0.5f, 1e-4f);
    EXPECT_NEAR(outgoing->mBlendWeight, 0.5f, 1e-4f);
    // Step has played past its end, but the blend holds the next route step back.
    controller.GetCurrentWorkspace()->mTime = 1.0f;
    EXPECT_EQ(controller.mCurrentState, 11);
    Step(controller, 0.1f);  // the blend ends: the outgoing slot is emptied
    EXPECT_EQ(controller.mCurrentState, 11);
    EXPECT_EQ(outgoing->mState, ANIMSTATE_MAX);
    EXPECT_EQ(controller.GetSlotNode(0) == nullptr || controller.GetSlotNode(1) == nullptr, true);
    Step(controller, 0.1f);
    EXPECT_EQ(controller.mCurrentState, 12);
    EXPECT_EQ(controller.GetCurrentLength(), 60.0f);
    EXPECT_EQ(controller.GetRouteStepCount(), 3);
    EXPECT_EQ(mActor.mStateCalls, (std::vector<std::string>{"entered -1 10 changed", "entered -1 11 changed",
                                                            "left -1 10", "entered -1 12 changed"}));
}

// While a blend runs, the root translation takes each component as the blender's modes say: the
// default blender keeps the outgoing height and takes the current ground motion; a generic blender's
// mode 2 mixes by the current weight. Without a blend the outgoing value stands.
TEST_F(AnimStateControllerTest, TheRootTranslationOfABlendFollowsTheBlendersModes) {
    cAnimStateController& controller = MakeController();
    const COORD3 outgoing(1.0f, 2.0f, 3.0f), current(5.0f, 6.0f, 7.0f);
    EXPECT_EQ(controller.BlendRootTranslation(outgoing, current), outgoing);
    controller.ForceState(10, 0.0f);
    Step(controller, 0.0f);
    controller.SetDesiredState(11);
    Step(controller, 0.05f);
    ASSERT_TRUE(controller.IsBlending());
    EXPECT_EQ(controller.BlendRootTranslation(outgoing, current), COORD3(5.0f, 2.0f, 7.0f));

    controller.ForceState(14, 0.0f);
    Step(controller, 0.0f);
    controller.SetDesiredState(10);
    Step(controller, 0.0f);
    Step(controller, 0.25f);
    ASSERT_TRUE(controller.IsBlending());
    ASSERT_NEAR(controller.GetCurrentWorkspace()->mBlendWeight, 0.25f, 1e-4f);
    const COORD3 mixed = controller.BlendRootTranslation(outgoing, current);
    EXPECT_NEAR(mixed.x, 2.0f, 1e-4f);
    EXPECT_EQ(mixed.y, 6.0f);
    EXPECT_NEAR(mixed.z, 4.0f, 1e-4f);
}

TEST_F(AnimStateControllerTest, TimeWrapsOnLoopsClampsOtherwiseAndForcedFramesStartPartWay) {
    cAnimStateController& controller = MakeController();
    controller.ForceStateAtFrame(10, 15.0f);
    Step(controller, 0.0f);
    EXPECT_FLOAT_EQ(controller.GetNormalizedTime(), 0.5f);  // frame 15 of 30 at 30 a second
    Step(controller, 0.75f);
    EXPECT_NEAR(controller.GetNormalizedTime(), 0.25f, 1e-5f);  // 1.25 wraps on the looping idle

    controller.ForceState(11, 0.5f);
    Step(controller, 0.0f);
    EXPECT_FLOAT_EQ(controller.GetNormalizedTime(), 0.5f);
    Step(controller, 0.75f);
    EXPECT_EQ(controller.GetNormalizedTime(), 1.0f);  // the step stops at its end

    // A frozen controller stands for its hold, then goes on.
    controller.ForceState(10, 0.5f);
    Step(controller, 0.0f);
    controller.Freeze(0.25f);
    Step(controller, 0.2f);
    EXPECT_FLOAT_EQ(controller.GetNormalizedTime(), 0.5f);
    Step(controller, 0.1f);
    EXPECT_GT(controller.GetNormalizedTime(), 0.5f);
    controller.ResetTimes();
    EXPECT_EQ(controller.GetNormalizedTime(), 0.0f);
}

TEST_F(AnimStateControllerTest, ARouteFromAStateToItselfReEntersItUnchanged) {
    cAnimStateController& controller = MakeController();
    controller.ForceState(10, 0.0f);
    Step(controller, 0.0f);
    controller.SetDesiredState(10);  // no route entry from 10 to 10: nothing to do
    Step(controller, 0.5f);
    EXPECT_EQ(controller.GetRouteStepCount(), 1);

    controller.ForceState(13, 0.0f);
    Step(controller, 0.0f);
    mActor.mStateCalls.clear();
    Step(controller, 0.5f);
    EXPECT_EQ(controller.mCurrentState, 13);
    EXPECT_EQ(controller.GetRouteStepCount(), 3);
    EXPECT_EQ(mActor.mStateCalls, std::vector<std::string>{"entered -1 13 same"});
}

TEST_F(AnimStateControllerTest, EventsGainFocusOnceUpdateEachFrameAndLoseOnce) {
    // Frames 4 to 8 of the looping idle; 0.1 s frames step 3 frames at a time.
    cNotingEvent event;
    event.mNameOrNumber = 77;
    event.mTime = 4.0f;
    event.mDuration = 4.0f;
    cAnimRef& idle = Ref(10);
    event.mNextSibling = idle.mFirstChild;
    idle.mFirstChild = &event;
    ASSERT_TRUE(idle.CollectEvents());

    cAnimStateController& controller = MakeController();
    controller.ForceState(10, 0.0f);
    for (int32_t frame = 0; frame < 4; ++frame) Step(controller, 0.1f);  // 0-3, 3-6, 6-9, 9-12
    EXPECT_EQ(Calls(), (std::vector<std::string>{"gain", "update", "update", "lose"}));
    // 12-15 up to 24-27, then 27-0 across the loop, and 0-3: not active.
    for (int32_t frame = 0; frame < 7; ++frame) Step(controller, 0.1f);
    EXPECT_EQ(controller.GetActiveEvents().GetCount(), 0);
    Calls().clear();
    Step(controller, 0.1f);  // 3-6: active again
    EXPECT_EQ(controller.GetActiveEvents().GetCount(), 1);
    // Frame 6 of 30: inside the event, two frames left; the next begins a loop away.
    float frames = 0.0f;
    ASSERT_TRUE(controller.GetFramesLeftInEvent(77, frames));
    EXPECT_NEAR(frames, 2.0f, 1e-3f);
    ASSERT_TRUE(controller.GetFramesToEvent(77, frames));
    EXPECT_EQ(frames, 0.0f);
    EXPECT_FALSE(controller.GetFramesToEvent(78, frames));
    const cAnimEvent* collected[1] = {};
    EXPECT_EQ(controller.CollectEventsOfCurrent(collected, 0, 1), 1);
    EXPECT_EQ(collected[0], &event);
    controller.ForceState(11, 0.0f);  // everything active loses its focus
    EXPECT_EQ(Calls(), (std::vector<std::string>{"gain", "update", "lose"}));

    // Animation data that does not fit the skeleton drops the controller to no state.
    event.mMismatch = true;
    controller.ForceState(10, 0.15f);
    Step(controller, 0.0f);
    EXPECT_EQ(controller.mCurrentState, ANIMSTATE_MAX);
    EXPECT_EQ(controller.mDesiredState, ANIMSTATE_MAX);
    idle.mFirstChild = event.mNextSibling;
    ASSERT_TRUE(idle.CollectEvents());
}

TEST_F(AnimStateControllerTest, SnapshotsReplayThePeersWorkspacesOnTheRemotePair) {
    cAnimStateController& local = MakeController();
    local.ForceState(10, 0.0f);
    Step(local, 0.1f);
    local.SetDesiredState(11);
    Step(local, 0.05f);  // mid-blend: both workspaces play
    uint8_t record[tWireSnapshot::MAX_BYTES];
    const int32_t size = local.WriteSnapshot(record, sizeof(record));
    ASSERT_GT(size, 0);

    cAnimStateController& remote = MakeController();
    ASSERT_TRUE(remote.ReadSnapshots(record, size, record, size, 0.5f));
    for (int32_t slot = 0; slot < cAnimStateController::NUM_SLOTS; ++slot) {
        const cAnimStateWorkspace& sent = *local.GetLocalWorkspace(slot);
        const cAnimStateWorkspace& played = *remote.GetRemoteWorkspace(slot);
        EXPECT_EQ(played.mState, sent.mState) << slot;
        EXPECT_NEAR(played.mTime, sent.mTime, 1e-6f) << slot;
        EXPECT_NEAR(played.mBlendWeight, sent.mBlendWeight, 2e-5f) << slot;
        ASSERT_EQ(played.mLayerCount, 1) << slot;
        EXPECT_EQ(played.mLayerRequests[0].mAnimRef, sent.mLayerRequests[0].mAnimRef) << slot;
        EXPECT_EQ(played.mMarker, 0) << slot;
    }

    // Two records of the same layers interpolate, the time the short way across the loop; records of
    // other layers do not, and the earlier one plays.
    tWireSnapshot early, late;
    early.mWorkspaces[0].mLayerCount = late.mWorkspaces[0].mLayerCount = 1;
    early.mWorkspaces[0].mState = late.mWorkspaces[0].mState = 10;
    early.mWorkspaces[0].mLayers[0].mAnimRef = late.mWorkspaces[0].mLayers[0].mAnimRef =
        GetStateGraphReference(&Ref(10));
    early.mWorkspaces[0].mTime = 0.9f;
    late.mWorkspaces[0].mTime = 0.3f;
    early.mWorkspaces[0].mBlendWeight = 0.2f;
    late.mWorkspaces[0].mBlendWeight = 0.6f;
    uint8_t a[tWireSnapshot::MAX_BYTES], b[tWireSnapshot::MAX_BYTES];
    const int32_t aSize = EncodeSnapshot(early, a, sizeof(a));
    int32_t bSize = EncodeSnapshot(late, b, sizeof(b));
    ASSERT_TRUE(remote.ReadSnapshots(a, aSize, b, bSize, 0.5f));
    EXPECT_NEAR(remote.GetRemoteWorkspace(0)->mTime, 0.1f, 1e-5f);
    EXPECT_NEAR(remote.GetRemoteWorkspace(0)->mBlendWeight, 0.4f, 1e-4f);
    late.mWorkspaces[0].mLayers[0].mAnimRef = GetStateGraphReference(&Ref(11));
    bSize = EncodeSnapshot(late, b, sizeof(b));
    ASSERT_TRUE(remote.ReadSnapshots(a, aSize, b, bSize, 0.5f));
    EXPECT_NEAR(remote.GetRemoteWorkspace(0)->mTime, 0.9f, 1e-6f);
    EXPECT_EQ(remote.GetRemoteWorkspace(0)->mLayerRequests[0].mAnimRef, &Ref(10));

    // A bad record changes nothing.
    b[4 + 10] |= 0x40;  // the pose-block bit (22) of workspace 0's packed word
    testsupport::cFinalSwitch logging(0);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(remote.ReadSnapshots(a, aSize, b, bSize, 0.5f));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("pose block"), std::string::npos);
    EXPECT_NEAR(remote.GetRemoteWorkspace(0)->mTime, 0.9f, 1e-6f);
}

TEST_F(AnimStateControllerTest, ReplayRecordsAreSkippedWholePerController) {
    cAnimStateController& first = MakeController();
    cAnimStateController& second = MakeController();
    first.ForceState(10, 0.0f);
    Step(first, 0.1f);
    // One controller's part is what a second one adds to the record.
    cReplayPacket single, packet;
    ASSERT_TRUE(single.Create(4096));
    ASSERT_TRUE(single.BeginRecord(5));
    ASSERT_TRUE(first.WriteReplaySnapshots(single));
    ASSERT_TRUE(single.WriteU32(0xabcd1234u));
    single.EndRecord();
    ASSERT_TRUE(packet.Create(4096));
    ASSERT_TRUE(packet.BeginRecord(5));
    ASSERT_TRUE(first.WriteReplaySnapshots(packet));
    ASSERT_TRUE(second.WriteReplaySnapshots(packet));
    ASSERT_TRUE(packet.WriteU32(0xabcd1234u));
    packet.EndRecord();
    EXPECT_EQ(packet.GetTotalDataLength() - single.GetTotalDataLength(), 336u);

    cReplayPacket reader;
    reader.View(packet.GetData(), packet.GetTotalDataLength());
    ASSERT_TRUE(reader.Seek(5));
    ASSERT_TRUE(cAnimStateController::SkipReplaySnapshots(reader));
    ASSERT_TRUE(cAnimStateController::SkipReplaySnapshots(reader));
    uint32_t marker = 0;
    ASSERT_TRUE(reader.ReadU32(&marker));
    EXPECT_EQ(marker, 0xabcd1234u);
    EXPECT_FALSE(cAnimStateController::SkipReplaySnapshots(reader));  // nothing left to skip
}

TEST_F(AnimStateControllerTest, UpdatesAllocateNothing) {
    // An actor that records nothing of its state changes, so that only the controller could allocate.
    cPlayerActor quiet(&mWorld.Scene(), 0, 0);
    cAnimStateController& controller = MakeController(&quiet);
    controller.ForceState(10, 0.0f);
    Step(controller, 0.1f);
    controller.SetDesiredState(12);
    const uint64_t before = GetAllocationCount();
    for (int32_t frame = 0; frame < 100; ++frame) {
        Step(controller, 0.1f);
        // Forced back to the idle, and on the next frame sent along the route again.
        if (frame == 50) controller.ForceState(10, 0.0f);
        if (frame == 51) controller.SetDesiredState(12);
    }
    EXPECT_EQ(GetAllocationCount(), before);
    EXPECT_EQ(controller.GetRouteStepCount(), 6);
}

TEST_F(AnimStateControllerTest, PosesAreBuiltFromTheBlendAndWrittenThroughTheOutputRemap) {
    cBoneRemap blend(0, 3, 0), output(0, 3, 0);
    cAnimStateController& controller = MakeController(nullptr, &blend, &output);
    cAnimationPoseBuffer buffer(mModel);
    ASSERT_TRUE(buffer.AllocateMatrices(3));
    const MATRIX44 root;
    const auto written = [&](const cAnimStateWorkspace& workspace, int32_t joint) {
        const tPoseJoint& pose = workspace.GetOutput(POSE_CHANNEL_BODY)->GetJoints()[joint];
        const MATRIX44 expected = MATRIX44::FromQuatTranslation(pose.mRotation, pose.mTranslation);
        for (int32_t i = 0; i < 16; ++i)
            if (std::fabs(buffer.GetMatrices()[joint].m[i] - expected.m[i]) > 1e-5f) return false;
        return true;
    };
    controller.ForceState(10, 0.0f);
    Step(controller, 0.4f);
    controller.SetDesiredState(11);
    Step(controller, 0.05f);  // mid-blend: idle in one slot, step in the other
    const int32_t idleSlot = controller.GetLocalWorkspace(0)->mState == 10 ? 0 : 1;
    const cAnimStateWorkspace& idle = *controller.GetLocalWorkspace(idleSlot);
    const cAnimStateWorkspace& later = *controller.GetLocalWorkspace(1);
    controller.BuildLocalPose(root, buffer, true, idleSlot);
    EXPECT_TRUE(written(idle, 1));
    // The main controller's body root stays where the root pose puts it.
    EXPECT_TRUE(written(idle, 0));
    EXPECT_EQ(buffer.GetMatrices()[0].GetTranslation().y, 0.0f);
    // Both slots: the later one holds the blend and is written.
    controller.BuildLocalPose(root, buffer, true, 2);
    EXPECT_TRUE(written(later, 1));
    // With nothing playing the main controller still writes slot 0.
    controller.ForceState(ANIMSTATE_MAX, 0.0f);
    Step(controller, 0.1f);
    controller.BuildLocalPose(root, buffer, true, 2);
    EXPECT_TRUE(written(*controller.GetLocalWorkspace(0), 1));
}

}  // namespace
