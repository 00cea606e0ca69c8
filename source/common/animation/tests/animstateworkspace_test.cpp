// The animation workspace over banks our bank writer makes, played on the sample character: the time
// step, rebuilds and bindings, the marker, the event queries, root motion, the snapshot and the poser
// count of a level's actors.
#include "source/common/animation/animstateworkspace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "library/renderlib/common/animbankmanager.h"
#include "library/renderlib/common/animdecompressionbuffer.h"
#include "library/systemlib/common/hash.h"
#include "library/renderlib/common/boneremap.h"
#include "library/renderlib/common/debugrender.h"
#include "library/renderlib/common/factorypools.h"
#include "library/renderlib/common/model.h"
#include "library/renderlib/common/renderobject.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/bytestream.h"
#include "library/systemlib/common/stringname.h"
#include "source/common/animation/animstates.h"
#include "source/common/animation/animwarpers.h"
#include "source/common/animation/events/animevent.h"
#include "source/common/animation/stategraphclasses.h"
#include "source/common/animation/tests/animationtesting.h"
#include "source/common/assets/assetmanager.h"
#include "source/common/core/tests/gametestworld.h"
#include "tools/renderdata/renderdata.h"
#include "tools/sgraphwrite/sgraphwrite.h"

namespace {

using renderdata::tAnimationFile;
using renderdata::tBytes;

// These are channel numbers inside a bank image and run in another order than the pose channels:
// the body is 0 and the root 1 here, while the arrays indexed by pose channel list the root first.
constexpr int32_t BANK_FULLBODY = 0;
constexpr int32_t BANK_ROOT = 1;
constexpr int32_t BANK_FACIAL = 3;
constexpr int32_t BANK_HAND = 4;

cSubmitRender& Render() { return cSubmitRender::Instance(); }

// The sample character walking forwards 0.1 a frame for `frames` frames at 30 a second.
tBytes Walk(int32_t frames) {
    tAnimationFile file;
    file.mSkeletonKey = renderdata::SAMPLE_CHARACTER_SKELETON_KEY;
    file.mNumFrames = static_cast<uint16_t>(frames);
    // Keys sit on frames 0 to frames - 1, so a 30 frame walk ends at 29/30 s and 2.9 forwards, not
    // 3.0. The root motion figures further down (1.45 for half the clip) follow from that.
    file.mTracks.push_back(renderdata::SampleAnimTrack(0, ANIM_TRACK_PACKED_TRANSLATION, frames, 30.0f, 1,
                                                       [](float time, int32_t, float* value) {
                                                           value[0] = 0.0f;
                                                           value[1] = 1.0f;
                                                           // 3.0 a second at 30 frames a second is the 0.1 a
                                                           // frame; the height stays at 1.0 so that a test can
                                                           // tell it apart from the movement.
                                                           value[2] = time * 3.0f;
                                                       }));
    // Each of the three joints gets the identity rotation (0, 0, 0, 1), so only the translation
    // track of joint 0 moves anything.
    for (uint8_t joint = 0; joint < 3; ++joint)
        file.mTracks.push_back(
            renderdata::SampleAnimTrack(joint, ANIM_TRACK_ROTATION, frames, 30.0f, 1, [](float, int32_t, float* value) {
                value[0] = value[1] = value[2] = 0.0f;
                value[3] = 1.0f;
            }));
    tBytes bytes;
    // A fatal ASSERT needs a function returning void, so a failure here is recorded and the bytes
    // are returned anyway.
    EXPECT_TRUE(renderdata::MakeAnimation(file, &bytes));
    return bytes;
}

// The graph text gives an animation as the decimal number of its name's hash. The cast makes a
// hash of 0x80000000 or more a negative number, which is the form the File properties below are
// written in.
std::string Hash(const char* name) { return std::to_string(static_cast<int32_t>(HashName(name))); }

// A main controller's workspace (root, body, hand and face channels, four layers) over the sample
// character, with a bank of "walk30" and "walk60" in the root and body channels and "wave" also in the
// hand channel; state 10 references them, "gone" names an animation no bank has.
class AnimStateWorkspaceTest : public cAnimationManagerTest {
protected:
    // The order matters: the asset manager has to exist before the bank is loaded into it, and the
    // graph, bank and model all have to be there before a workspace is made and plays references.
    void SetUp() override {
        cAnimationManagerTest::SetUp();
        Render().Clear();
        GetAnimDecompressionBufferManager().Clear();
        GetAnimDecompressionBufferManager().CreateSizePool(16, 4096);
        ASSERT_NE(cAssetManager::Create(), nullptr);
        renderdata::tAnimBankFile bank;
        for (const int32_t channel : {BANK_FULLBODY, BANK_ROOT}) {
            bank.mChannels[channel].push_back({"walk30", Walk(30)});
            bank.mChannels[channel].push_back({"walk60", Walk(60)});
            bank.mChannels[channel].push_back({"wave", Walk(30)});
        }
        // Only "wave" goes into the hand channel and nothing at all into the face channel; the
        // test of the optional channels relies on both.
        bank.mChannels[BANK_HAND].push_back({"wave", Walk(30)});
        ASSERT_TRUE(renderdata::MakeAnimBankImage(bank, &mBank));
        ASSERT_TRUE(cAssetManager::Instance()->Load("data/anim/default.big", cAssetManager::BANK_GROUP_DEFAULT, 0, 0, 0,
                                                    nullptr, mBank.data(), static_cast<uint32_t>(mBank.size()),
                                                    nullptr));
        // References 1 and 5 play the same clip, but only 1 loops and has events: "hit" over
        // frames 10 to 15 and again over 18 to 25. Reference 2 has its single "hit" at 40, beyond
        // the end of the 30 frame clip, so a found event tells which layer it came from.
        ASSERT_TRUE(
            LoadGraph("cGenericAnimState 10 {\n"
                      "  cAnimRef 1 { File = \"" +
                      Hash("walk30") +
                      "\" Looping = \"true\"\n"
                      "    cAnimEvent hit { Time = \"10\" Duration = \"5\" }\n"
                      "    cAnimEvent hit { Time = \"18\" Duration = \"7\" } }\n"
                      "  cAnimRef 2 { File = \"" +
                      Hash("walk60") +
                      "\"\n"
                      "    cAnimEvent hit { Time = \"40\" Duration = \"2\" } }\n"
                      "  cAnimRef 3 { File = \"" +
                      Hash("wave") +
                      "\" }\n"
                      "  cAnimRef 4 { File = \"" +
                      Hash("gone") +
                      "\" }\n"
                      "  cAnimRef 5 { File = \"" +
                      Hash("walk30") +
                      "\" }\n"
                      "}\n"));
        ASSERT_TRUE(renderdata::MakeModelImage(renderdata::SampleCharacter(), &mModelImage));
        mModel = Render().GetModel(
            Render().CreateModel(mModelImage.data(), static_cast<uint32_t>(mModelImage.size()), "character.big", 0, 0));
        ASSERT_NE(mModel, nullptr);
        mWorkspace = std::make_unique<cAnimStateWorkspace>();
        Make(*mWorkspace, 4);
    }
    void TearDown() override {
        // The workspaces go first, while the bank and the model their posers were bound to are
        // still loaded.
        mWorkspace.reset();
        mOther.reset();
        cAssetManager::Destroy();
        Render().Clear();
        GetAnimDecompressionBufferManager().Clear();
        cAnimationManagerTest::TearDown();
    }
    // Sets up any workspace the way the fixture's own is; `layers` is its capacity, not the number
    // of layers it will play.
    void Make(cAnimStateWorkspace& workspace, int32_t layers) {
        tAnimStateControllerDesc desc;
        // Indexed by pose channel, with the bank channel to read from as the value. This is the
        // one place in the fixture where the two numberings meet.
        const int32_t banks[NUM_POSE_CHANNELS] = {BANK_ROOT, BANK_FULLBODY, BANK_HAND, BANK_FACIAL};
        for (int32_t channel = 0; channel < NUM_POSE_CHANNELS; ++channel)
            desc.mChannels[channel] = tAnimPoseChannelDesc{true, banks[channel], nullptr, 3};
        desc.mLayers = layers;
        workspace.Init(desc, nullptr);
        const cModel* models[NUM_POSE_CHANNELS] = {mModel, mModel, mModel, mModel};
        workspace.RebindModels(0, models);
    }
    // Looks in state 10 only, by the number written after cAnimRef in the graph text.
    const cAnimRef* Ref(uint32_t number) { return FindAnimRefById(mManager->GetStateNode(10), number); }
    // Requests the references with the weights and builds the layers.
    void Play(std::vector<std::pair<uint32_t, float>> layers, cAnimStateWorkspace* workspace = nullptr) {
        // A default argument cannot name a member, so null stands for the fixture's own workspace.
        workspace = workspace != nullptr ? workspace : mWorkspace.get();
        std::vector<tAnimLayerRequest> requests;
        for (const auto& [ref, weight] : layers) requests.push_back({weight, Ref(ref)});
        // The request moves the marker on by one, and the layers themselves change only in
        // RebuildLayers. Tests that check the marker therefore have to count their calls of Play
        // too.
        workspace->SetLayerRequests(static_cast<int32_t>(requests.size()), requests.data());
        workspace->RebuildLayers();
    }

    // The images are members so that their bytes outlive the load calls and stay valid for as long
    // as a test runs.
    tBytes mBank;
    tBytes mModelImage;
    const cModel* mModel = nullptr;
    std::unique_ptr<cAnimStateWorkspace> mWorkspace;
    std::unique_ptr<cAnimStateWorkspace> mOther;
};

TEST_F(AnimStateWorkspaceTest, TimeAdvancesAtTheWeightedRateOverTheWeightedLengthAndStandsWhileHeld) {
    Play({{1, 0.5f}, {2, 0.5f}});
    EXPECT_EQ(mWorkspace->GetLayerLength(0), 30.0f);
    EXPECT_EQ(mWorkspace->GetLayerLength(1), 60.0f);
    mWorkspace->Advance(0.1f);
    // Time is a fraction of the animation, from 0 to 1. The weighted length is 0.5 * 30 + 0.5 * 60
    // = 45 frames, and 0.1 s is 3 frames, so the step is 3 / 45 = 0.0667.
    EXPECT_NEAR(mWorkspace->mTime, 0.1f * 30.0f / 45.0f, 1e-6f);
    // The advance keeps the time it started from as the previous time; the event and root motion
    // queries work on the span between the two.
    EXPECT_EQ(mWorkspace->mPreviousTime, 0.0f);

    // A hold of 0.25 s in 0.1 s steps: 0.15 and 0.05 stand, the third step reaches 0 and advances fully.
    Play({{1, 1.0f}});
    mWorkspace->SetTime(0.0f);
    mWorkspace->mHoldTime = 0.25f;
    // With one 30 frame layer a step of 0.1 s is 3 / 30 = 0.1. The third step is not shortened by
    // the 0.05 s of hold it uses up, and the fourth is an ordinary one.
    const float expected[] = {0.0f, 0.0f, 0.1f, 0.2f};
    for (const float time : expected) {
        mWorkspace->Advance(0.1f);
        EXPECT_NEAR(mWorkspace->mTime, time, 1e-6f);
    }
    EXPECT_EQ(mWorkspace->mHoldTime, 0.0f);
}

TEST_F(AnimStateWorkspaceTest, AMissingAnimationIsLoggedAndLeavesTheTimeStanding) {
    std::string log;
    {
        // The value 0 lets log lines through to standard output, and the capture has to be running
        // before Play, since it is the rebuild that looks the animation up.
        testsupport::cFinalSwitch logging(0);
        testing::internal::CaptureStdout();
        Play({{4, 1.0f}});
        log = testing::internal::GetCapturedStdout();
    }
    char expected[80];
    // The log gives the hash and not the name, as the workspace only ever gets the hash from the
    // reference.
    std::snprintf(expected, sizeof(expected), "animation hash: 0x%X, look it up in hashnames.h\n", HashName("gone"));
    EXPECT_NE(log.find(expected), std::string::npos) << log;
    EXPECT_EQ(mWorkspace->GetLayerLength(0), 0.0f);
    // A weighted length of 0 gives no rate to advance by, so the time has to stay at 0 and not
    // turn into infinity or NaN.
    mWorkspace->Advance(0.1f);
    EXPECT_EQ(mWorkspace->mTime, 0.0f);
    float start = 0.0f, length = 0.0f;
    EXPECT_FALSE(mWorkspace->GetEventWindow(HashName("hit"), &start, &length));  // no length, no window
}

TEST_F(AnimStateWorkspaceTest, LayersRebuildOnARealWeightChangeAndTheOptionalChannelsBindOnlyFromTheirBanks) {
    // The rebuild compares weights with a tolerance: 1e-21 against 0 counts as no change and the
    // old layer stays with its weight of 0, while 1e-3 is taken over.
    struct tCase {
        float mNewWeight;
        bool mRebuilt;
    } cases[] = {{1e-21f, false}, {1e-3f, true}};
    for (const tCase& c : cases) {
        // Puts the layer back to weight 0 before each case, so that both are compared with the
        // same starting point.
        Play({{1, 0.0f}});
        const tAnimLayerRequest request{c.mNewWeight, Ref(1)};
        mWorkspace->SetLayerRequests(1, &request);
        mWorkspace->RebuildLayers();
        EXPECT_EQ(mWorkspace->mLayers[0].mWeight, c.mRebuilt ? c.mNewWeight : 0.0f) << c.mNewWeight;
    }
    Play({{1, 1.0f}});
    // "walk30" is in the root and body channels only. A missing hand or face animation is normal
    // and leaves that poser without one.
    EXPECT_FALSE(mWorkspace->HasChannel3Animation());
    EXPECT_EQ(mWorkspace->mLayers[0].mPosers[POSE_CHANNEL_HAND]->GetAnimation(), nullptr);
    Play({{1, 1.0f}, {3, 1.0f}});
    // One layer with a hand animation is enough for the whole workspace to report the channel,
    // even though layer 0 has none.
    EXPECT_TRUE(mWorkspace->HasChannel3Animation());
    EXPECT_FALSE(mWorkspace->HasChannel4Animation());
    EXPECT_NE(mWorkspace->mLayers[1].mPosers[POSE_CHANNEL_HAND]->GetAnimation(), nullptr);
    EXPECT_EQ(mWorkspace->mLayers[1].mPosers[POSE_CHANNEL_FACE]->GetAnimation(), nullptr);
    // The current animation is that of layer 0, whatever the other layers play.
    EXPECT_EQ(mWorkspace->GetCurrentAnimHash(), HashName("walk30"));
    EXPECT_EQ(mWorkspace->GetLayerAnimHash(1), HashName("wave"));
    // An index past the two layers gives hash 0 and does not read a stale layer.
    EXPECT_EQ(mWorkspace->GetLayerAnimHash(2), 0u);
}

TEST_F(AnimStateWorkspaceTest, TheMarkerCountsRequestsWrapsAndOutlivesAResetAndRequestsStayWithinCapacity) {
    // The marker is a count that fits in a byte: a new workspace starts at 0, requests 1 to 255
    // return their own number and the 256th returns 0. A request for no layers at all counts as
    // well.
    for (int32_t i = 1; i <= 255; ++i) EXPECT_EQ(mWorkspace->SetLayerRequests(0, nullptr), i % 256);
    EXPECT_EQ(mWorkspace->SetLayerRequests(0, nullptr), 0);
    mWorkspace->SetLayerRequests(0, nullptr);
    mWorkspace->Reset();
    // Reset puts the state, blend weight and start time back to their defaults but keeps the
    // marker, which had gone from 0 to 1 with the request just before.
    EXPECT_EQ(mWorkspace->mMarker, 1);
    EXPECT_EQ(mWorkspace->mState, ANIMSTATE_MAX);
    EXPECT_EQ(mWorkspace->mBlendWeight, 1.0f);
    EXPECT_EQ(mWorkspace->mStartTime, -1.0f);

    mOther = std::make_unique<cAnimStateWorkspace>();
    Make(*mOther, 2);
    // Four requests against a capacity of two: the first two are kept and the rest dropped, so
    // slot 2 must still be empty after the rebuild.
    const tAnimLayerRequest four[4] = {{1.0f, Ref(1)}, {1.0f, Ref(2)}, {1.0f, Ref(3)}, {1.0f, Ref(5)}};
    mOther->SetLayerRequests(4, four);
    EXPECT_EQ(mOther->mLayerCount, 2);
    mOther->RebuildLayers();
    EXPECT_EQ(mOther->mLayerRequests[2].mAnimRef, nullptr);
}

TEST_F(AnimStateWorkspaceTest, EventQueriesTakeTheLastLayerForFindAndRecurseForFramesInEvents) {
    Play({{1, 0.5f}, {2, 0.5f}});
    const cAnimEvent* found = mWorkspace->FindEvent(HashName("hit"));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->mTime, 40.0f);  // layer 1's
    EXPECT_EQ(mWorkspace->FindEvent(HashName("miss")), nullptr);
    float start = 0.0f, length = 0.0f;
    ASSERT_TRUE(mWorkspace->GetEventWindow(HashName("hit"), &start, &length));
    // The window comes from layer 0, unlike the event found above, and from its first "hit". It is
    // a fraction of that layer's own 30 frames and not of the weighted 45.
    EXPECT_FLOAT_EQ(start, 10.0f / 30.0f);
    EXPECT_FLOAT_EQ(length, 5.0f / 30.0f);

    Play({{1, 1.0f}});
    // The depth limits how many events of the name are added up. From 8 to 20 the first window
    // gives 10 to 15 = 5 frames and the second 18 to 20 = 2, so depth 2 gives 7, depth 1 gives 5
    // and depth 0 nothing. A range that runs backwards counts as empty.
    const struct {
        float mFrom, mTo;
        int32_t mDepth;
        float mFrames;
    } cases[] = {{8, 20, 2, 7}, {8, 20, 1, 5}, {10, 20, 1, 5}, {11, 14, 1, 3},
                 {20, 8, 2, 0}, {8, 20, 0, 0}, {0, 9, 3, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(mWorkspace->GetFramesInEvent(HashName("hit"), c.mFrom, c.mTo, c.mDepth), c.mFrames)
            << c.mFrom << ".." << c.mTo << " depth " << c.mDepth;

    // Frames to the event: ahead, inside, and past it on a looping animation (across the loop).
    const struct { float mTime, mFrames; } toEvent[] = {{0.0f, 10.0f}, {0.4f, 0.0f}, {0.9f, 3.0f + 10.0f}};
    // Time 0.4 is frame 12, inside the first window, so the answer is 0. Time 0.9 is frame 27,
    // past both windows: 3 frames to the end and 10 more from the start make 13.
    for (const auto& c : toEvent) {
        mWorkspace->SetTime(c.mTime);
        // Starts at a value no case expects, so a call that returns true without writing the
        // result would show.
        float frames = -1.0f;
        ASSERT_TRUE(mWorkspace->GetFramesToEvent(HashName("hit"), &frames));
        EXPECT_NEAR(frames, c.mFrames, 1e-4f) << c.mTime;
    }
    EXPECT_FALSE(mWorkspace->GetFramesToEvent(HashName("miss"), &start));
}

TEST_F(AnimStateWorkspaceTest, ActiveEventsAreThoseWhoseWindowTheFrameTouched) {
    Play({{1, 1.0f}});
    // In frames the cases are 0 to 3, 9 to 12, 12 to 21 and 27 to 1.5. The third starts inside the
    // first window and reaches into the second, so both count. The last goes over the loop, and
    // must not be taken for the span from 1.5 to 27, which would hit both.
    const struct {
        float mPrevious, mTime;
        int32_t mCount;
    } cases[] = {{0.0f, 0.1f, 0}, {0.3f, 0.4f, 1}, {0.4f, 0.7f, 2}, {0.9f, 0.05f, 0}};
    for (const auto& c : cases) {
        // Both times are written directly, because Advance would set the previous time itself.
        mWorkspace->mPreviousTime = c.mPrevious;
        mWorkspace->mTime = c.mTime;
        cActiveAnimEventList list;
        // The result is true for an empty list as well, so a caller has to look at the count to
        // know whether an event is active.
        EXPECT_TRUE(mWorkspace->CollectActiveEvents(list));
        EXPECT_EQ(list.GetCount(), c.mCount) << c.mPrevious << "->" << c.mTime;
        for (int32_t i = 0; i < list.GetCount(); ++i) EXPECT_EQ(list.Get(i).mWorkspace, mWorkspace.get());
    }
}

TEST_F(AnimStateWorkspaceTest, RootMotionIsTheMovementSinceThePreviousFrameAcrossTheLoop) {
    mWorkspace->mMain = true;
    Play({{1, 1.0f}});
    // The clip covers 2.9, so half of it is 1.45. From 0.9 to 0.1 the motion is the last tenth
    // plus the first tenth, 0.29 + 0.29; simply subtracting the two positions would give 0.29 -
    // 2.61 and throw the actor backwards.
    const struct { float mPrevious, mTime, mForward; } cases[] = {{0.0f, 0.5f, 1.45f}, {0.9f, 0.1f, 0.29f + 0.29f}};
    // The workspace's times reach its posers in the extraction itself, as a frame's advance leaves them
    // (the controller applies no time between the two), and also when they were applied before.
    for (const bool applied : {true, false}) {
        for (const auto& c : cases) {
            mWorkspace->mPreviousTime = c.mPrevious;
            mWorkspace->mTime = c.mTime;
            if (applied) mWorkspace->ApplyTime();
            mWorkspace->ExtractRootMotion(false);
            const tPoseJoint& root = mWorkspace->GetOutput(POSE_CHANNEL_ROOT)->GetJoints()[0];
            EXPECT_NEAR(root.mTranslation.z, c.mForward, 0.02f) << c.mPrevious << "->" << c.mTime << " " << applied;
            EXPECT_NEAR(root.mTranslation.y, 1.0f, 0.01f);  // the height is the sampled one
        }
    }
}

TEST_F(AnimStateWorkspaceTest, LayersWhoseWeightsAllAreZeroSampleWithoutDividingByNothing) {
    cBoneRemap identity(0, 3, 0);
    cBoneRemap* remaps[NUM_CONTROLLER_REMAPS] = {&identity, &identity, &identity, &identity, &identity, &identity};
    // Two weights of 0 add up to 0, which cannot be used to normalise the blend; the pair of 0.5
    // is the ordinary case beside it.
    for (const float weight : {0.0f, 0.5f}) {
        // Both references play "walk30", so the blended pose is the same for any split of the
        // weights, and one expected value of 1.45 serves both passes.
        Play({{1, weight}, {5, weight}});
        mWorkspace->SetTime(0.5f);
        mWorkspace->ApplyTime();
        mWorkspace->SampleLayers(remaps);
        const cAnimationPoser* body = mWorkspace->GetOutput(POSE_CHANNEL_BODY);
        for (int32_t joint = 0; joint < body->GetJointCount(); ++joint) {
            const tPoseJoint& j = body->GetJoints()[joint];
            EXPECT_TRUE(std::isfinite(j.mRotation.w) && std::isfinite(j.mTranslation.z)) << weight << " " << joint;
        }
        EXPECT_NEAR(body->GetJoints()[0].mTranslation.z, 1.45f, 0.02f) << weight;
    }
}

TEST_F(AnimStateWorkspaceTest, ASnapshotIs168BytesAndRoundTripsByLoadOrderReferences) {
    // The weights and times here are exact in binary (0.75, 0.25, 0.375, 0.5), so the comparisons
    // after the round trip can be exact too.
    Play({{1, 0.75f}, {3, 0.25f}});
    mWorkspace->mState = 10;
    mWorkspace->SetTime(0.375f);
    mWorkspace->mBlendWeight = 0.5f;
    mWorkspace->mPoseSummary[79] = 7;
    tAnimWorkspaceSnapshot snapshot;
    mWorkspace->TakeSnapshot(&snapshot);
    cByteStreamWriter writer;
    ASSERT_TRUE(writer.Create(1, 512));
    // The writer is deliberately set to the other order: Write has to switch to little-endian for
    // its own data and put the writer's order back, as both checks below show.
    writer.SetByteOrder(BYTE_ORDER_BIG_ENDIAN);  // the snapshot keeps its own order
    snapshot.Write(writer);
    ASSERT_EQ(writer.GetDataSize(), tAnimWorkspaceSnapshot::BYTES);
    EXPECT_EQ(writer.GetByteOrder(), BYTE_ORDER_BIG_ENDIAN);
    // The low byte of the state comes first. In the writer's big-endian order the 10 would land in
    // a later byte.
    EXPECT_EQ(writer.GetData()[4], 10);  // the state id, little-endian

    cByteStreamReader reader;
    ASSERT_TRUE(reader.Create(writer.GetData(), writer.GetDataSize(), 0, BYTE_ORDER_LITTLE_ENDIAN));
    tAnimWorkspaceSnapshot read;
    ASSERT_TRUE(read.Read(reader));
    mOther = std::make_unique<cAnimStateWorkspace>();
    Make(*mOther, 4);
    // This workspace has had no requests of its own, so all that is checked below comes from the
    // snapshot.
    mOther->ApplySnapshot(read);
    EXPECT_EQ(mOther->mState, 10);
    EXPECT_EQ(mOther->mTime, 0.375f);
    EXPECT_EQ(mOther->mBlendWeight, 0.5f);
    // The marker is taken over and not counted on, so the two workspaces agree on which request
    // they are at.
    EXPECT_EQ(mOther->mMarker, mWorkspace->mMarker);
    EXPECT_EQ(mOther->mPoseSummary[79], 7);
    ASSERT_EQ(mOther->mLayerCount, 2);
    // Both sides resolve references against the same loaded graph, so the very same objects come
    // back and pointers can be compared.
    EXPECT_EQ(mOther->mLayerRequests[0].mAnimRef, Ref(1));
    EXPECT_EQ(mOther->mLayerRequests[1].mAnimRef, Ref(3));
    EXPECT_EQ(mOther->mLayerRequests[1].mWeight, 0.25f);

    // References name objects of the loaded graph only; one the graph does not have leaves its layer out.
    const cAnimRef loose;
    EXPECT_EQ(GetStateGraphReference(&loose), NO_STATE_GRAPH_REFERENCE);
    EXPECT_EQ(FindStateGraphReference(GetStateGraphReference(Ref(3))), Ref(3));
    // No object of this graph has this reference. Layer 0 is left out and the layer after it moves
    // down into slot 0, so the layer count falls from 2 to 1.
    read.mLayers[0].mAnimRef = 0x00FFFFFFu;
    mOther->ApplySnapshot(read);
    ASSERT_EQ(mOther->mLayerCount, 1);
    EXPECT_EQ(mOther->mLayerRequests[0].mAnimRef, Ref(3));
}

TEST_F(AnimStateWorkspaceTest, ASnapshotOutOfRangeOrCutShortIsDropped) {
    tAnimWorkspaceSnapshot good;
    good.mLayerCount = 1;
    // Write puts out values as they are, without checking ranges, which is how the spoilt
    // snapshots get into bytes at all. The bytes are copied because the writer ends with the call.
    const auto bytesOf = [](const tAnimWorkspaceSnapshot& snapshot) {
        cByteStreamWriter writer;
        writer.Create(1, 512);
        snapshot.Write(writer);
        return std::vector<uint8_t>(writer.GetData(), writer.GetData() + writer.GetDataSize());
    };
    // Each case changes a single field of a snapshot that reads well, so a refusal can only come
    // from that field. The first case changes nothing and proves the base is accepted.
    struct tCase {
        const char* mWhat;
        void (*mSpoil)(tAnimWorkspaceSnapshot&);
        int32_t mCut;
    } cases[] = {
        {"good", [](tAnimWorkspaceSnapshot&) {}, 0},
        {"nine layers", [](tAnimWorkspaceSnapshot& s) { s.mLayerCount = 9; }, 0},
        {"negative layers", [](tAnimWorkspaceSnapshot& s) { s.mLayerCount = -1; }, 0},
        {"five warpers", [](tAnimWorkspaceSnapshot& s) { s.mPoseWarperCount = 5; }, 0},
        {"time not a number", [](tAnimWorkspaceSnapshot& s) { s.mTime = std::nanf(""); }, 0},
        {"time past the end", [](tAnimWorkspaceSnapshot& s) { s.mTime = 1.5f; }, 0},
        {"state beyond the table", [](tAnimWorkspaceSnapshot& s) { s.mState = 5000; }, 0},
        {"cut short", [](tAnimWorkspaceSnapshot&) {}, 1},
    };
    for (const tCase& c : cases) {
        tAnimWorkspaceSnapshot spoilt = good;
        c.mSpoil(spoilt);
        const std::vector<uint8_t> bytes = bytesOf(spoilt);
        cByteStreamReader reader;
        // The cut is taken off the size given to the reader: one byte less than the full 168 has
        // to be refused, although every field before it was readable.
        ASSERT_TRUE(
            reader.Create(bytes.data(), static_cast<int32_t>(bytes.size()) - c.mCut, 0, BYTE_ORDER_LITTLE_ENDIAN));
        tAnimWorkspaceSnapshot read;
        testsupport::cFinalSwitch quiet(1);
        EXPECT_EQ(read.Read(reader), std::string(c.mWhat) == "good") << c.mWhat;
        if (std::string(c.mWhat) != "good") {
            // A refused snapshot is left with no layers, so whatever was read before the fault
            // cannot be applied as a layer by mistake.
            EXPECT_EQ(read.mLayerCount, 0) << c.mWhat;
        }
    }
}

TEST_F(AnimStateWorkspaceTest, TheDebugLinesShowWeightMarkerLayersAndEventsWithTheOnePlayedHighlighted) {
    ASSERT_NE(CreateDebugRender(), nullptr);
    Play({{1, 0.5f}});
    // The first Play made the marker 1, this call makes it 2 and the next Play 3, which is the
    // number in brackets on the first debug line.
    mWorkspace->SetLayerRequests(0, nullptr);  // marker 2, no layers
    Play({{1, 1.0f}});
    mWorkspace->SetTime(0.4f);  // frame 12: inside the first event
    mWorkspace->ApplyTime();
    const float end = mWorkspace->DebugDraw(0.1f, 0.2f, 0.03f, true);
    const tDebugPrimitiveBlock& block = GetDebugRender()->GetBlock(0);
    // One line for the workspace, two for its single layer (name, then time) and one for each of
    // the two events.
    ASSERT_EQ(block.mTextCount, 5);
    // The return value is the height below the last line, so that several workspaces can be drawn
    // one under another.
    EXPECT_NEAR(end, 0.2f + 5 * 0.03f, 1e-6f);
    EXPECT_STREQ(block.mTexts[0].mText, "100% (3)");
    EXPECT_STREQ(block.mTexts[1].mText, "100% walk30");
    // The frame shown runs over the 29 steps between 30 frames: 0.4 * 29 = 11.6. The seconds
    // beside it are 0.4 of the whole 1.00 s.
    EXPECT_STREQ(block.mTexts[2].mText, "      0.40s/1.00s (11.6/30.0=0.400)");
    char first[32], second[32];
    std::snprintf(first, sizeof(first), "%X 10.000->15.000 ", HashName("hit"));
    std::snprintf(second, sizeof(second), "%X 18.000->25.000 ", HashName("hit"));
    EXPECT_STREQ(block.mTexts[3].mText, first);
    EXPECT_STREQ(block.mTexts[4].mText, second);
    EXPECT_NE(block.mTexts[3].mColour[1], block.mTexts[4].mColour[1]);  // the one being played stands out
    DestroyDebugRender();
}

TEST_F(AnimStateWorkspaceTest, AWorkspaceWithoutPosersLeftLogsItAndPlaysNothingOnThoseChannels) {
    const uint32_t saved = gRenderPoolSettings.mAnimationPosers;
    // A workspace of four channels and four layers wants 4 * 4 + 4 = 20 posers, so six leave most
    // of them missing. The setting has to change before the pools are made, since they take their
    // size from it.
    gRenderPoolSettings.mAnimationPosers = 6;
    InitRenderLibraryPools();
    std::string log;
    {
        // Drops reports of earlier steps, so that the one taken at the end of the block comes from
        // this workspace.
        testsupport::cAssertRecorder::Clear();
        testsupport::cFinalSwitch logging(0);
        testing::internal::CaptureStdout();
        mOther = std::make_unique<cAnimStateWorkspace>();
        Make(*mOther, 4);
        Play({{1, 1.0f}, {2, 1.0f}}, mOther.get());
        mOther->Advance(0.1f);
        log = testing::internal::GetCapturedStdout();
        EXPECT_FALSE(testsupport::cAssertRecorder::Take().empty());  // the empty pool's own report
    }
    // Equal first and last positions mean the line appears at most once. That also holds when it
    // is not there at all, so the next check is needed as well.
    EXPECT_EQ(log.find("No animation poser left"), log.rfind("No animation poser left")) << "logged once";
    EXPECT_NE(log.find("No animation poser left"), std::string::npos) << log;
    // The root posers of the first layers were had: layer 0 plays, the time moves.
    EXPECT_EQ(mOther->GetLayerLength(0), 30.0f);
    EXPECT_GT(mOther->mTime, 0.0f);
    // The workspace has to give its posers back while their pool still exists; after that the pool
    // goes and the saved size is restored for the tests that follow.
    mOther.reset();
    ShutdownRenderLibraryPools();
    gRenderPoolSettings.mAnimationPosers = saved;
}

TEST(AnimStateWorkspacePosers, AControllerTakesLayersAndAnOutputPerChannelInEachOfItsWorkspaces) {
    // The main controller: four channels, four layers for kind 1 actors; the other three one channel of
    // two layers; four workspaces each.
    tAnimStateControllerDesc main;
    for (tAnimPoseChannelDesc& channel : main.mChannels) channel.mPresent = true;
    main.mLayers = 4;
    tAnimStateControllerDesc side;
    side.mChannels[POSE_CHANNEL_BODY].mPresent = true;
    side.mLayers = 2;
    // Each workspace takes a poser per layer and one output in every channel present: 4 * (4 * 4 +
    // 4) = 80. The side controller has one channel of two layers: 4 * (2 + 1) = 12.
    EXPECT_EQ(CountControllerPosers(main, 4), 80);
    EXPECT_EQ(CountControllerPosers(side, 4), 12);
    // Fourteen actors take 1624 of the game's 4300 posers; props and zombies share the rest.
    EXPECT_EQ(14 * (CountControllerPosers(main, 4) + 3 * CountControllerPosers(side, 4)), 1624);
}

using SampleAnimationBank = cAnimationManagerTest;

TEST_F(SampleAnimationBank, EveryReferenceOfTheSampleGraphFindsItsAnimationInEveryChannel) {
    const std::string text = sgraphwrite::SampleStateGraph();
    {
        testsupport::cFinalSwitch quiet(1);
        ASSERT_TRUE(mManager->LoadStateGraphText(text.c_str(), static_cast<uint32_t>(text.size()), "sgraph.txt"));
    }
    // Each bank manager is given its budgets before it loads, and the two banks get separate
    // managers, so an animation found in one cannot hide that it is missing from the other.
    const auto load = [](cAnimBankManager& banks, const char* path, const tBytes& image) {
        banks.Init(tAnimBankBudgets{});
        return banks.Load(path, 0, 0, 0, 0, nullptr, image.data(), static_cast<uint32_t>(image.size()), nullptr);
    };
    tBytes image, zombieImage;
    ASSERT_TRUE(renderdata::MakeSampleDefaultBank(&image));
    ASSERT_TRUE(renderdata::MakeSampleZombieBank(&zombieImage));
    cAnimBankManager banks, zombieBanks;
    ASSERT_TRUE(load(banks, renderdata::SAMPLE_DEFAULT_BANK_PATH, image));
    // The zombies' swing is in their own bank, in its first channel.
    ASSERT_TRUE(load(zombieBanks, renderdata::SAMPLE_ZOMBIE_BANK_PATH, zombieImage));
    const int32_t refs = mManager->GetClassUsedCount(CLASS_cAnimRef);
    EXPECT_EQ(refs, renderdata::NUM_SAMPLE_GRAPH_ANIMATIONS + 1);
    int32_t zombieRefs = 0;
    for (int32_t i = 0; i < refs; ++i) {
        const auto* ref = static_cast<const cAnimRef*>(mManager->GetClassObject(CLASS_cAnimRef, i));
        if (ref->mAnimHash == HashName("zombie_attack")) {
            ++zombieRefs;
            EXPECT_NE(zombieBanks.FindAnimationInBank(0, ref->mAnimHash), nullptr);
            // The zombies' swing is not looked for in the default bank, so the checks of all
            // channels and of equal lengths below are skipped for it.
            continue;
        }
        for (int32_t channel = 0; channel < NUM_ANIM_BANK_CHANNELS; ++channel)
            EXPECT_NE(banks.FindAnimationInBank(channel, ref->mAnimHash), nullptr) << i << " channel " << channel;
        // A state's time runs by its root channel's length: the body's animation is as long, or its
        // frames (an attack window's among them) would play at another time than the state's events.
        tAnimation body, root;
        // Channel 0 holds the body and 1 the root, as in BANK_FULLBODY and BANK_ROOT.
        const tAnimBankEntry* bodyEntry = banks.FindAnimationEntryInBank(0, ref->mAnimHash);
        const tAnimBankEntry* rootEntry = banks.FindAnimationEntryInBank(1, ref->mAnimHash);
        // Fatal, because both entries are dereferenced right after.
        ASSERT_TRUE(bodyEntry != nullptr && rootEntry != nullptr) << i;
        ASSERT_TRUE(tAnimation::Read(bodyEntry->mData, bodyEntry->mSize, &body) &&
                    tAnimation::Read(rootEntry->mData, rootEntry->mSize, &root))
            << i;
        EXPECT_EQ(body.mNumFrames, root.mNumFrames) << bodyEntry->mName;
    }
    // Guards the branch above: without it, a graph that lost its zombie reference would pass with
    // that bank never searched.
    EXPECT_EQ(zombieRefs, 1);
}

// The sample hero over the sample graph and bank: the pivot turns him by its turn warper, then the
// start and the run bind their layers where he now faces. The root motion of a layer is turned into
// the actor's body frame, which the actor turns by its animation heading as it applies the motion: a
// layer turned by the whole heading again would send him off by the pivot's turn (backwards after
// half a turn).
class SamplePivotRun : public cAnimationManagerTest {
protected:
    void SetUp() override {
        cAnimationManagerTest::SetUp();
        Render().Clear();
        GetAnimDecompressionBufferManager().Clear();
        GetAnimDecompressionBufferManager().CreateSizePool(16, 4096);
        ASSERT_NE(cAssetManager::Create(), nullptr);
        const std::string text = sgraphwrite::SampleStateGraph();
        {
            testsupport::cFinalSwitch quiet(1);
            ASSERT_TRUE(mManager->LoadStateGraphText(text.c_str(), static_cast<uint32_t>(text.size()), "sgraph.txt"));
        }
        ASSERT_TRUE(renderdata::MakeSampleDefaultBank(&mBank));
        ASSERT_TRUE(cAssetManager::Instance()->Load(renderdata::SAMPLE_DEFAULT_BANK_PATH,
                                                    cAssetManager::BANK_GROUP_DEFAULT, 0, 0, 0, nullptr, mBank.data(),
                                                    static_cast<uint32_t>(mBank.size()), nullptr));
        ASSERT_TRUE(renderdata::MakeModelImage(renderdata::SampleCharacter(), &mModelImage));
        mModel = Render().GetModel(
            Render().CreateModel(mModelImage.data(), static_cast<uint32_t>(mModelImage.size()), "character.big", 0, 0));
        ASSERT_NE(mModel, nullptr);
    }
    void TearDown() override {
        // The workspaces are released before the bank and the model they play from.
        mWorkspaces.clear();
        cAssetManager::Destroy();
        Render().Clear();
        GetAnimDecompressionBufferManager().Clear();
        cAnimationManagerTest::TearDown();
    }
    // A main-controller workspace of the hero playing the state's own animation from its start.
    cAnimStateWorkspace& Play(const char* state) {
        // The vector holds pointers, so a reference returned by an earlier Play stays valid when a
        // later one makes the vector grow; the test still holds its pivot while it plays the start
        // and the run.
        mWorkspaces.push_back(std::make_unique<cAnimStateWorkspace>());
        cAnimStateWorkspace& workspace = *mWorkspaces.back();
        tAnimStateControllerDesc desc;
        // Unlike the first fixture, the workspace knows its actor here, and its layers bind to the
        // way that actor faces at the moment of Play.
        desc.mActor = &mActor;
        const int32_t banks[NUM_POSE_CHANNELS] = {BANK_ROOT, BANK_FULLBODY, BANK_HAND, BANK_FACIAL};
        for (int32_t channel = 0; channel < NUM_POSE_CHANNELS; ++channel)
            desc.mChannels[channel] = tAnimPoseChannelDesc{true, banks[channel], nullptr, 3};
        desc.mLayers = 2;
        workspace.Init(desc, nullptr);
        const cModel* models[NUM_POSE_CHANNELS] = {mModel, mModel, mModel, mModel};
        workspace.RebindModels(0, models);
        // Takes reference 0 of the state, which is found by name without regard to case.
        const tAnimLayerRequest request{1.0f, FindAnimRefById(mManager->GetStateNode(FindAnimStateNoCase(state)), 0)};
        EXPECT_NE(request.mAnimRef, nullptr) << state;
        workspace.SetLayerRequests(1, &request);
        workspace.RebuildLayers();
        return workspace;
    }
    // Returns the first turn warper among the state's position warpers. The class index is checked
    // before the cast; an unknown state or one without such a warper gives null.
    cTurnWarper* TurnWarperOf(const char* state) {
        const auto* node = static_cast<const cAnimState*>(mManager->GetStateNode(FindAnimStateNoCase(state)));
        for (int32_t i = 0; node != nullptr && i < node->mPositionWarpers.mCount; ++i)
            if (node->mPositionWarpers.mWarpers[i]->mClassIndex == CLASS_cTurnWarper)
                return static_cast<cTurnWarper*>(node->mPositionWarpers.mWarpers[i]);
        return nullptr;
    }

    gametest::cGameWorld mWorld;
    // Has to be declared after the world, since members are built in order and the actor is built
    // from it.
    gametest::cTestActor mActor{mWorld};
    tBytes mBank;
    tBytes mModelImage;
    const cModel* mModel = nullptr;
    std::vector<std::unique_ptr<cAnimStateWorkspace>> mWorkspaces;
};

TEST_F(SamplePivotRun, AfterAPivotOfAboutPiTheStartAndTheRunGoTheWayTheHeroNowFaces) {
    // Nearly half a turn each way, where a wrong use of the heading shows as running backwards,
    // and a smaller turn for the plain case.
    for (const float turn : {3.1f, -3.1f, 0.9f}) {
        mWorkspaces.clear();
        // A heading a little off 0 takes the first case over the wrap: 0.07 + 3.1 = 3.17 is more
        // than pi and becomes about -3.11.
        mActor.SetHeading(0.07f);
        const float wanted = WrapAngle(0.07f + turn);
        // Set before the warper gains focus, so that the target is in place when the pivot starts.
        mActor.GetStatusInfo().mDesiredHeading = wanted;
        cAnimStateWorkspace& pivot = Play("Pivot");
        cTurnWarper* warper = TurnWarperOf("Pivot");
        ASSERT_NE(warper, nullptr);
        warper->OnGainFocus(&pivot, &mActor);
        // A frame at a time, over the whole pivot.
        const float step = 1.0f / pivot.GetLayerLength(0);
        for (float t = 0.0f; t < 1.0f; t += step) {
            pivot.mPreviousTime = t;
            // The step rarely adds up to exactly 1, so the last one is cut to end on it and not
            // beyond.
            pivot.mTime = std::min(t + step, 1.0f);
            warper->Apply(&pivot, &mActor);
        }
        // Fatal, because the direction checks below say nothing if he did not turn. The difference
        // is wrapped, since two headings on either side of pi are close although their numbers are
        // not.
        ASSERT_NEAR(WrapAngle(mActor.GetHeading() - wanted), 0.0f, 0.01f) << "the pivot turns him by " << turn;
        for (const char* state : {"IdleToRun", "Run"}) {
            // Played only after the pivot has finished, so the layer is bound with the new
            // heading; binding it earlier would not test the case.
            cAnimStateWorkspace& run = Play(state);
            run.mPreviousTime = 0.0f;
            run.mTime = 0.5f;
            run.ExtractRootMotion(false);
            const COORD3 moved = run.GetOutput(POSE_CHANNEL_ROOT)->GetJoints()[0].mTranslation;
            // As the actor applies it: on the ground, turned by its animation heading.
            const COORD3 world = QUAT::FromAxisAngle(COORD3(0.0f, 1.0f, 0.0f), mActor.GetAnimHeading(), false)
                                     .RotateVector(COORD3(moved.x, 0.0f, moved.z));
            // Without real movement atan2 gives a meaningless angle, so some distance is required
            // before the direction is compared.
            ASSERT_GT(std::hypot(world.x, world.z), 0.1f) << state;
            // A heading of 0 points along +z, hence atan2 of x over z. If the turn were applied
            // twice the result would be off by the pivot's whole turn, 0.9 at the least, far
            // outside the 0.05 allowed.
            EXPECT_NEAR(WrapAngle(std::atan2(world.x, world.z) - mActor.GetHeading()), 0.0f, 0.05f)
                << state << " after a pivot of " << turn << ": he faces " << mActor.GetHeading();
        }
    }
}

}  // namespace
