// The time, position and turn warpers on an actor and a workspace that plays banks our bank writer
// makes: how each scales the step, moves or turns the actor, and what windows of no length, empty
// divisors and refused properties give.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "library/renderlib/common/animbankmanager.h"
#include "library/renderlib/common/boneslots.h"
#include "library/renderlib/common/factorypools.h"
#include "library/renderlib/common/model.h"
#include "library/renderlib/common/renderobject.h"
#include "library/systemlib/common/stringname.h"
#include "source/common/animation/animstates.h"
#include "source/common/animation/animstateworkspace.h"
#include "source/common/animation/animwarpers.h"
#include "source/common/animation/events/turnwarpersyncevent.h"
#include "source/common/animation/stategraphclasses.h"
#include "source/common/animation/tests/animationtesting.h"
#include "source/common/assets/assetmanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "tools/renderdata/renderdata.h"

namespace {

using renderdata::tAnimationFile;
using renderdata::tBytes;

constexpr int32_t BANK_FULLBODY = 0;
constexpr int32_t BANK_ROOT = 1;
constexpr int32_t BANK_FACIAL = 3;
constexpr int32_t BANK_HAND = 4;
constexpr int32_t FRAMES = 30;

cSubmitRender& Render() { return cSubmitRender::Instance(); }

// The sample character over 30 frames at 30 a second; its root turns by yawPerCycle over the animation.
tBytes Animation(float yawPerCycle) {
    tAnimationFile file;
    file.mSkeletonKey = renderdata::SAMPLE_CHARACTER_SKELETON_KEY;
    file.mNumFrames = FRAMES;
    file.mTracks.push_back(renderdata::SampleAnimTrack(0, ANIM_TRACK_PACKED_TRANSLATION, FRAMES, 30.0f, 1,
                                                       [](float time, int32_t, float* value) {
                                                           value[0] = 0.0f;
                                                           value[1] = 1.0f;
                                                           value[2] = time;
                                                       }));
    static float yaw = 0.0f;
    yaw = yawPerCycle;
    for (uint8_t joint = 0; joint < 3; ++joint)
        file.mTracks.push_back(renderdata::SampleAnimTrack(joint, ANIM_TRACK_ROTATION, FRAMES, 30.0f, 1,
                                                           [](float time, int32_t joint, float* value) {
                                                               const float half = joint == 0 ? 0.5f * yaw * time : 0.0f;
                                                               value[0] = value[2] = 0.0f;
                                                               value[1] = std::sin(half);
                                                               value[3] = std::cos(half);
                                                           }));
    tBytes bytes;
    EXPECT_TRUE(renderdata::MakeAnimation(file, &bytes));
    return bytes;
}

std::string Hash(const char* name) { return std::to_string(static_cast<int32_t>(HashName(name))); }
std::string Key(uint32_t key) { return std::to_string(static_cast<int32_t>(key)); }

// State 10's references: 1 turn window over frames 6 to 18; 2 a window of no frames at frame 6; 3 a
// turn that ends at frame 15; 4 the position window from frame 10 to 20; 5 no events; 6 a window of
// no frames for the position; 7 a hold frame at 12; 8 an animation no bank has; 9 a root that turns;
// 10 three pivot bones.
const char* const GRAPH_REFS[] = {
    "  cAnimRef 1 { File = \"{walk}\"\n    cTurnWarperSyncEvent {window} { Time = \"6\" Duration = \"12\" } }\n",
    "  cAnimRef 2 { File = \"{walk}\"\n    cTurnWarperSyncEvent {window} { Time = \"6\" Duration = \"0\" } }\n",
    "  cAnimRef 3 { File = \"{walk}\"\n    cAnimEvent {end} { Time = \"15\" } }\n",
    "  cAnimRef 4 { File = \"{walk}\"\n    cAnimEvent {start} { Time = \"10\" }\n    cAnimEvent {stop} { Time = \"20\" "
    "} }\n",
    "  cAnimRef 5 { File = \"{walk}\" }\n",
    "  cAnimRef 6 { File = \"{walk}\"\n    cAnimEvent {start} { Time = \"10\" }\n    cAnimEvent {stop} { Time = \"10\" "
    "} }\n",
    "  cAnimRef 7 { File = \"{walk}\"\n    cAnimEvent {hold} { Time = \"12\" } }\n",
    "  cAnimRef 8 { File = \"{gone}\"\n    cTurnWarperSyncEvent {window} { Time = \"0\" Duration = \"10\" } }\n",
    "  cAnimRef 9 { File = \"{turn}\" }\n",
    "  cAnimRef 10 { File = \"{walk}\"\n    cTurnWarperSyncEvent a { PivotBoneName = \"BONE_PELVIS\" }\n"
    "    cTurnWarperSyncEvent b { }\n    cTurnWarperSyncEvent c { PivotBoneName = \"nonsense\" } }\n",
};

std::string Replace(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

class WarperClassesTest : public cAnimationManagerTest {
protected:
    void SetUp() override {
        cAnimationManagerTest::SetUp();
        Render().Clear();
        GetAnimDecompressionBufferManager().Clear();
        GetAnimDecompressionBufferManager().CreateSizePool(16, 4096);
        ASSERT_NE(cAssetManager::Create(), nullptr);
        renderdata::tAnimBankFile bank;
        for (const int32_t channel : {BANK_FULLBODY, BANK_ROOT}) {
            bank.mChannels[channel].push_back({"walk", Animation(0.0f)});
            bank.mChannels[channel].push_back({"turn", Animation(1.2f)});
        }
        ASSERT_TRUE(renderdata::MakeAnimBankImage(bank, &mBank));
        ASSERT_TRUE(cAssetManager::Instance()->Load("data/anim/default.big", cAssetManager::BANK_GROUP_DEFAULT, 0, 0, 0,
                                                    nullptr, mBank.data(), static_cast<uint32_t>(mBank.size()),
                                                    nullptr));
        std::string graph = "cGenericAnimState 10 {\n";
        for (const char* ref : GRAPH_REFS) graph += ref;
        graph += "}\n";
        graph = Replace(graph, "{walk}", Hash("walk"));
        graph = Replace(graph, "{turn}", Hash("turn"));
        graph = Replace(graph, "{gone}", Hash("gone"));
        graph = Replace(graph, "{window}", Key(cTurnWarper::TURN_WINDOW_EVENT));
        graph = Replace(graph, "{end}", Key(cTurnWarper::TURN_END_EVENT));
        graph = Replace(graph, "{start}", Key(cPosWarper::WINDOW_START_EVENT));
        graph = Replace(graph, "{stop}", Key(cPosWarper::WINDOW_END_EVENT));
        graph = Replace(graph, "{hold}", Key(0x5e88e092u));
        ASSERT_TRUE(LoadGraph(graph));
        ASSERT_TRUE(renderdata::MakeModelImage(renderdata::SampleCharacter(), &mModelImage));
        mModel = Render().GetModel(
            Render().CreateModel(mModelImage.data(), static_cast<uint32_t>(mModelImage.size()), "character.big", 0, 0));
        ASSERT_NE(mModel, nullptr);
        mWorkspace = std::make_unique<cAnimStateWorkspace>();
        tAnimStateControllerDesc desc;
        const int32_t banks[NUM_POSE_CHANNELS] = {BANK_ROOT, BANK_FULLBODY, BANK_HAND, BANK_FACIAL};
        for (int32_t channel = 0; channel < NUM_POSE_CHANNELS; ++channel)
            desc.mChannels[channel] = tAnimPoseChannelDesc{true, banks[channel], nullptr, 3};
        mWorkspace->Init(desc, nullptr);
        const cModel* models[NUM_POSE_CHANNELS] = {mModel, mModel, mModel, mModel};
        mWorkspace->RebindModels(0, models);
        mActor = std::make_unique<cGameActor>(nullptr);
        mActor->GetStatusInfo().mClock = [](const cActorStatusInfo&) { return sNow; };
        sNow = 0.0f;
    }
    void TearDown() override {
        mActor.reset();
        mWorkspace.reset();
        cAssetManager::Destroy();
        Render().Clear();
        GetAnimDecompressionBufferManager().Clear();
        cAnimationManagerTest::TearDown();
    }
    // Plays reference n from frame `frame`.
    void Play(uint32_t ref, float frame = 0.0f) {
        const tAnimLayerRequest request{1.0f, FindAnimRefById(mManager->GetStateNode(10), ref)};
        mWorkspace->SetLayerRequests(1, &request);
        mWorkspace->RebuildLayers();
        mWorkspace->SetTime(frame / FRAMES);
    }
    // One step of the workspace from frame a to frame b.
    void Step(float a, float b) {
        mWorkspace->mPreviousTime = a / FRAMES;
        mWorkspace->mTime = b / FRAMES;
    }
    tWarperRecords& Warp() { return mActor->GetStatusInfo().mWarp; }

    static inline float sNow = 0.0f;
    tBytes mBank;
    tBytes mModelImage;
    const cModel* mModel = nullptr;
    std::unique_ptr<cAnimStateWorkspace> mWorkspace;
    std::unique_ptr<cGameActor> mActor;
};

// ---- Time warpers ----

TEST_F(WarperClassesTest, ScalingWarpersScaleTheStepEachAfterItsOwnTest) {
    cAnimationTimeWarper animation;
    cBossRunSpeedTimeWarper bossRun;
    cDesyncTimeWarper desync;
    cRunAccelTimeWarper runAccel;
    struct tCase {
        cTimeWarper* mWarper;
        float tWarperRecords::*mFactor;
        bool mScalesAnyAdvance;  // p > p0, rather than d >= 1e-20
    } cases[] = {
        {&animation, &tWarperRecords::mAnimationSpeedFactor, true},
        {&bossRun, &tWarperRecords::mBossRunSpeedFactor, false},
        {&desync, &tWarperRecords::mDesyncFactor, false},
        {&runAccel, &tWarperRecords::mRunAccelFactor, true},
    };
    for (const tCase& c : cases) {
        Warp() = tWarperRecords{};
        Warp().*c.mFactor = 2.0f;
        mWorkspace->mPreviousTime = 0.25f;
        mWorkspace->mTime = 0.35f;
        c.mWarper->Apply(mWorkspace.get(), mActor.get());
        EXPECT_NEAR(mWorkspace->mTime, 0.45f, 1e-6f);
        // A step too small for the epsilon test.
        mWorkspace->mPreviousTime = 0.0f;
        mWorkspace->mTime = 1e-21f;
        c.mWarper->Apply(mWorkspace.get(), mActor.get());
        EXPECT_EQ(mWorkspace->mTime, c.mScalesAnyAdvance ? 2e-21f : 1e-21f);
        // No step, no change.
        mWorkspace->mPreviousTime = mWorkspace->mTime = 0.5f;
        c.mWarper->Apply(mWorkspace.get(), mActor.get());
        EXPECT_EQ(mWorkspace->mTime, 0.5f);
    }
    // The run acceleration leaves an actor with an animation partner alone.
    cGameActor partner(nullptr);
    mActor->GetStatusInfo().mAnimPartner = tActorHandle::Of(&partner);
    Warp().mRunAccelFactor = 2.0f;
    Step(3.0f, 6.0f);
    runAccel.Apply(mWorkspace.get(), mActor.get());
    EXPECT_NEAR(mWorkspace->mTime, 6.0f / FRAMES, 1e-6f);
}

TEST_F(WarperClassesTest, TheDesyncFactorIsDrawnAfreshInItsRangeEachTimeTheStateBegins) {
    cDesyncTimeWarper desync;
    float lowest = 2.0f, highest = 0.0f;
    for (int32_t i = 0; i < 200; ++i) {
        desync.OnGainFocus(mWorkspace.get(), mActor.get());
        lowest = std::min(lowest, Warp().mDesyncFactor);
        highest = std::max(highest, Warp().mDesyncFactor);
    }
    EXPECT_GE(lowest, 0.8f);
    EXPECT_LT(highest, 1.2f);
    EXPECT_GT(highest - lowest, 0.2f);
}

TEST_F(WarperClassesTest, TheRollableFactorFollowsTheRollablesSpeedWithinItsLimits) {
    constexpr int32_t FREE = tWarperRecords::ROLLABLE_FREE_STATE;
    const struct {
        bool mRollable, mAirborne;
        int32_t mState;
        float mFactor, mSpeed, mBaseSpeed, mExpected;
    } cases[] = {
        {false, false, FREE, 0.3f, 5.0f, 1.0f, 1.0f},   // no rollable
        {true, false, FREE, 1.0f, 0.15f, 1.0f, 1.5f},   // the default base speed reaches the limit at 0.15
        {true, false, FREE, 1.0f, 0.02f, 0.05f, 0.4f},  // a smaller base speed divides
        {true, false, FREE, 1.0f, 0.0f, 1.0f, 0.01f},   // at rest it still plays
        {true, true, FREE, 0.001f, 9.0f, 1.0f, 0.01f},  // airborne and free: the status's factor, raised
        {true, true, FREE, 3.0f, 9.0f, 1.0f, 1.5f},
        {true, true, 12, 0.3f, 9.0f, 1.0f, 1.0f},  // airborne and held: unchanged
    };
    for (const auto& c : cases)
        EXPECT_NEAR(RollableTimeScale(c.mRollable, c.mAirborne, c.mState, c.mFactor, c.mSpeed, c.mBaseSpeed),
                    c.mExpected, 1e-5f)
            << c.mSpeed << " " << c.mBaseSpeed;
    // A base speed that is not above 0 is refused and 1.0 kept.
    const struct {
        float mBaseSpeed;
        bool mAccepted;
        float mKept;
    } loads[] = {{0.05f, true, 0.05f},
                 {0.0f, false, 1.0f},
                 {-2.0f, false, 1.0f},
                 {std::numeric_limits<float>::quiet_NaN(), false, 1.0f}};
    for (const auto& load : loads) {
        cRollableTimeWarper warper;
        warper.mBaseSpeed = load.mBaseSpeed;
        testsupport::cFinalSwitch logging(0);
        testing::internal::CaptureStdout();
        EXPECT_EQ(warper.Finish(), load.mAccepted) << load.mBaseSpeed;
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(warper.mBaseSpeed, load.mKept);
        EXPECT_EQ(log.find("BaseSpeed") != std::string::npos, !load.mAccepted) << log;
    }
}

TEST_F(WarperClassesTest, TheWheelbarrowSlowsWithTheZombiesItCarriesAndEndsItsPushNearTheEnd) {
    const struct {
        float mP0, mD;
        int32_t mAttachable, mAttached;
        bool mLooping;
        float mExpected;
    } cases[] = {
        {0.2f, 0.1f, 1, 1, false, 0.3f},                             // one seat: no slow-down
        {0.2f, 0.1f, 5, 1, false, 0.3f},                             // one of five: the full step
        {0.2f, 0.1f, 5, 5, false, 0.275f},                           // full: three quarters
        {0.2f, 0.1f, 5, 2, false, 0.2f + 0.1f * (0.1875f + 0.75f)},  // (5 - 2) x 0.25 / 4 + 0.75
        {0.9f, 0.1f, 1, 0, false, 1.0f},                             // near the end the push ends
        {0.9f, 0.1f, 1, 0, true, 1.0f},                              // a looping one steps on
    };
    for (const auto& c : cases)
        EXPECT_NEAR(WheelBarrowPushTime(c.mP0, c.mD, c.mAttachable, c.mAttached, c.mLooping), c.mExpected, 1e-6f)
            << c.mAttachable << " " << c.mAttached << " " << c.mLooping;
}

TEST_F(WarperClassesTest, TheStackableThrowIdleSpeedsUpWithTheChargeUpToSevenSeconds) {
    const struct {
        float mCharge, mBonus, mExpected;
    } cases[] = {{7.0f, 0.0f, 1.65f}, {12.0f, 0.0f, 1.65f}, {0.0f, 0.5f, 1.0f}, {3.5f, 0.35f, 1.5f}};
    for (const auto& c : cases)
        EXPECT_NEAR(StackableThrowIdleScale(c.mCharge, c.mBonus), c.mExpected, 1e-6f) << c.mCharge;
}

TEST_F(WarperClassesTest, ThePartnerWarperFollowsThePartnersTimeInTheNamedState) {
    cGameActor partner(nullptr);
    cAnimStateController* partnerMain = partner.GetAnimController(cGameActor::MAIN_ANIM_CONTROLLER);
    ASSERT_NE(partnerMain, nullptr);
    ASSERT_NE(partnerMain->GetCurrentWorkspace(), nullptr);
    partnerMain->GetCurrentWorkspace()->mTime = 0.4f;
    partnerMain->mCurrentState = 62;
    cAnimationPartnerTimeWarper warper;
    cActorStatusInfo& status = mActor->GetStatusInfo();
    const struct {
        bool mPartnered;
        int32_t mState;
        float mExpected;
    } cases[] = {
        {false, cActorStatusInfo::NO_ANIM_STATE, 0.1f},  // no partner
        {true, 63, 0.1f},                                // the partner plays another state
        {true, 62, 0.4f},
        {true, cActorStatusInfo::NO_ANIM_STATE, 0.4f},  // any state
    };
    for (const auto& c : cases) {
        status.mAnimPartner = c.mPartnered ? tActorHandle::Of(&partner) : tActorHandle{};
        status.mAnimPartnerState = c.mState;
        mWorkspace->mTime = 0.1f;
        warper.Apply(mWorkspace.get(), mActor.get());
        EXPECT_EQ(mWorkspace->mTime, c.mExpected) << c.mPartnered << " " << c.mState;
    }
    // By frame: the partner's frame over the actor's own length.
    Play(5);
    warper.mWarpByFrame = true;
    mWorkspace->mTime = 0.1f;
    warper.Apply(mWorkspace.get(), mActor.get());
    EXPECT_EQ(mWorkspace->mTime, 0.0f) << "the partner plays no frames";
}

TEST_F(WarperClassesTest, TheHoldFrameWarperHoldsOnItsEventWhileTheSwitchIsOn) {
    cHoldFrameTimeWarper warper;
    const struct {
        uint32_t mRef;
        bool mOn;
        float mTime, mExpected;
    } cases[] = {
        {7, true, 0.5f, 0.4f},   // held at frame 12 of 30
        {7, true, 0.3f, 0.3f},   // before it
        {7, false, 0.5f, 0.5f},  // switch off
        {5, true, 0.5f, 0.5f},   // no hold event
    };
    for (const auto& c : cases) {
        Play(c.mRef);
        Warp().mHoldFrame = c.mOn;
        mWorkspace->mTime = c.mTime;
        warper.Apply(mWorkspace.get(), mActor.get());
        EXPECT_NEAR(mWorkspace->mTime, c.mExpected, 1e-6f) << c.mRef << " " << c.mOn << " " << c.mTime;
    }
}

// ---- Position and turn warpers ----

TEST_F(WarperClassesTest, ThePositionWarperSpreadsItsOffsetOverItsWindowAndNeverDividesByNothing) {
    const struct {
        const char* mName;
        uint32_t mRef;
        std::vector<std::pair<float, float>> mSteps;  // frames
        std::vector<float> mParts;                    // of the offset, after each step
    } cases[] = {
        {"no window events: frame 0 to 1", 5, {{0.0f, 0.5f}, {0.5f, 1.0f}, {1.0f, 2.0f}}, {0.5f, 1.0f, 1.0f}},
        {"entered inside the window", 4, {{12.0f, 15.0f}, {15.0f, 20.0f}, {20.0f, 25.0f}}, {0.375f, 1.0f, 1.0f}},
        {"after the window", 4, {{25.0f, 26.0f}, {26.0f, 27.0f}}, {1.0f, 1.0f}},
        {"a window of no frames", 6, {{8.0f, 9.0f}, {9.0f, 11.0f}, {11.0f, 12.0f}}, {0.0f, 1.0f, 1.0f}},
    };
    cPosWarper warper;
    for (const auto& c : cases) {
        Play(c.mRef);
        mActor->SetPosition(COORD3(1.0f, 0.0f, 1.0f));
        Warp().mPositionWarp = tPositionWarpRecord{};
        Warp().mPositionWarp.mTargetOffset = COORD3(-4.0f, 0.0f, 2.0f);  // the actor moves by (4, 0, -2)
        Warp().mPositionWarp.mTargetHeading = 0.5f;
        warper.OnGainFocus(mWorkspace.get(), mActor.get());
        EXPECT_NEAR(mActor->GetHeading(), 0.5f, 1e-6f) << c.mName;
        for (size_t i = 0; i < c.mSteps.size(); ++i) {
            Step(c.mSteps[i].first, c.mSteps[i].second);
            warper.Apply(mWorkspace.get(), mActor.get());
            const COORD3& p = mActor->GetPosition();
            EXPECT_NEAR(p.x, 1.0f + 4.0f * c.mParts[i], 1e-5f) << c.mName << " step " << i;
            EXPECT_NEAR(p.z, 1.0f - 2.0f * c.mParts[i], 1e-5f) << c.mName << " step " << i;
        }
        // Its state over, it waits for gameplay to arm it again.
        warper.OnLoseFocus(mWorkspace.get(), mActor.get());
        EXPECT_TRUE(Warp().mPositionWarp.mDisabled);
    }
}

TEST_F(WarperClassesTest, TheTurnWarperEasesToTheDesiredHeadingOverItsWindowOrUpToItsEnd) {
    cTurnWarper warper;
    const float ease = TurnEase(0.5f);
    const struct {
        const char* mName;
        uint32_t mRef;
        std::vector<std::pair<float, float>> mSteps;
        std::vector<float> mParts;  // of the turn after each step
    } cases[] = {
        {"window 6 to 18", 1, {{0.0f, 3.0f}, {3.0f, 12.0f}, {12.0f, 18.0f}, {18.0f, 24.0f}}, {0.0f, ease, 1.0f, 1.0f}},
        {"a window of no frames turns at its start", 2, {{0.0f, 5.0f}, {5.0f, 6.0f}, {6.0f, 9.0f}}, {0.0f, 1.0f, 1.0f}},
        {"up to the end frame", 3, {{0.0f, 5.0f}, {5.0f, 15.0f}, {15.0f, 20.0f}}, {1.0f / 3.0f, 1.0f, 1.0f}},
        {"neither: over the animation", 5, {{0.0f, 15.0f}, {15.0f, 30.0f}}, {ease, 1.0f}},
        {"an animation of no frames does not turn", 8, {{0.0f, 5.0f}}, {0.0f}},
    };
    for (const auto& c : cases) {
        Play(c.mRef);
        mActor->SetHeading(0.25f);
        mActor->GetStatusInfo().mDesiredHeading = 1.25f;
        warper.OnGainFocus(mWorkspace.get(), mActor.get());
        const float amount = c.mRef == 8 ? 0.0f : 1.0f;
        EXPECT_NEAR(Warp().mTurn.mAmount, amount, 1e-5f) << c.mName;
        for (size_t i = 0; i < c.mSteps.size(); ++i) {
            Step(c.mSteps[i].first, c.mSteps[i].second);
            warper.Apply(mWorkspace.get(), mActor.get());
            EXPECT_NEAR(mActor->GetHeading(), 0.25f + c.mParts[i] * amount, 1e-5f) << c.mName << " step " << i;
        }
    }
    // The animation's own turn counts: where it would end anyway there is nothing left to turn, and the
    // amount wraps the short way round.
    Play(9);
    // The root turns 1.2 a second over the 29/30 s the frames span, sampled one frame before the end.
    const float own = 1.2f * (29.0f / 30.0f) * (1.0f - 1.0f / FRAMES);
    const struct {
        float mHeading, mDesired, mAmount;
    } amounts[] = {{0.25f, 0.25f + own, 0.0f}, {0.25f, 0.25f, -own}, {3.0f, -3.0f, 2.0f * PI - 6.0f - own}};
    for (const auto& a : amounts) {
        mActor->SetHeading(a.mHeading);
        mActor->GetStatusInfo().mDesiredHeading = a.mDesired;
        warper.OnGainFocus(mWorkspace.get(), mActor.get());
        EXPECT_NEAR(Warp().mTurn.mAmount, a.mAmount, 1e-4f) << a.mHeading << " to " << a.mDesired;
        EXPECT_TRUE(std::isfinite(mActor->GetHeading()));
    }
}

// The simple position warper undoes the animation's travel, turned by the heading, so that the
// animation ends where the actor stood; it starts only once its workspace is fully blended in.
TEST_F(WarperClassesTest, TheSimplePositionWarperEndsTheAnimationWhereTheActorStood) {
    // The root travels 1 a second along z over the 29/30 s its frames span.
    const float travel = 29.0f / 30.0f * 0.999998f;
    const struct {
        float mHeading;
        COORD3 mMoved;
    } cases[] = {{0.0f, {0.0f, 0.0f, -travel}}, {PI * 0.5f, {-travel, 0.0f, 0.0f}}};
    cSimplePosWarper warper;
    for (const auto& c : cases) {
        Play(5);
        mActor->SetPosition(COORD3(2.0f, 1.0f, 3.0f));
        mActor->SetHeading(c.mHeading);
        warper.OnGainFocus(mWorkspace.get(), mActor.get());
        mWorkspace->mBlendWeight = 0.5f;
        Step(0.0f, 6.0f);
        warper.Apply(mWorkspace.get(), mActor.get());
        EXPECT_FALSE(Warp().mSimplePosition.mArmed) << "not while blending in";
        mWorkspace->mBlendWeight = 1.0f;
        // Armed from frame 6 on: that frame's share of the way catches up with the frames before it.
        for (const auto& [from, to] : {std::pair{6.0f, 12.0f}, std::pair{12.0f, 24.0f}, std::pair{24.0f, 30.0f}}) {
            Step(from, to);
            warper.Apply(mWorkspace.get(), mActor.get());
        }
        const COORD3& p = mActor->GetPosition();
        EXPECT_NEAR(p.x, 2.0f + c.mMoved.x, 1e-4f) << c.mHeading;
        EXPECT_NEAR(p.y, 1.0f, 1e-6f) << c.mHeading;
        EXPECT_NEAR(p.z, 3.0f + c.mMoved.z, 1e-4f) << c.mHeading;
        mActor->SetHeading(2.0f);
        warper.OnLoseFocus(mWorkspace.get(), mActor.get());
        EXPECT_NEAR(mActor->GetHeading(), c.mHeading, 1e-6f);
    }
}

TEST_F(WarperClassesTest, TheTrackingTurnTurnsTowardsItsTargetByThePartOfTheTurnPlayed) {
    cGameActor target(nullptr);
    target.SetPosition(COORD3(0.0f, 0.0f, -5.0f));  // right behind an actor at the origin facing +z
    cTrackingTurnWarper warper;
    const struct {
        uint32_t mRef;
        float mTime, mExpected;
    } cases[] = {
        {5, 0.5f, PI * 0.5f},   // no end event: half the turn at half the animation
        {3, 0.25f, PI * 0.5f},  // the turn ends at frame 15: half of it at frame 7.5
        {3, 0.75f, PI},         // past the end, the whole
    };
    for (const auto& c : cases) {
        Play(c.mRef);
        mActor->SetPosition(COORD3(0.0f, 0.0f, 0.0f));
        mActor->SetHeading(0.0f);
        Warp().mTrackingTarget.mKind = tTrackingTargetRecord::KIND_OBJECT;
        Warp().mTrackingTarget.mObject.SetActor(&target);
        mWorkspace->mTime = c.mTime;
        warper.Apply(mWorkspace.get(), mActor.get());
        EXPECT_NEAR(std::fabs(mActor->GetHeading()), c.mExpected, 1e-4f) << c.mRef << " " << c.mTime;
    }
    // Without a target kind nothing turns.
    Warp().mTrackingTarget = tTrackingTargetRecord{};
    mActor->SetHeading(0.0f);
    warper.Apply(mWorkspace.get(), mActor.get());
    EXPECT_EQ(mActor->GetHeading(), 0.0f);
}

TEST_F(WarperClassesTest, BossJumpsAndHitFlightsGiveNoVelocityForNoTimeAndAVerticalLaunchInPlace) {
    cBossJumpPositionWarper jump;
    const struct {
        COORD3 mStart, mTarget;
        float mStartTime, mEndTime, mNow;
        bool mSet;
        COORD3 mVelocity;
    } jumps[] = {
        {{1, 2, 3}, {1, 2, 3}, 0.0f, 1.0f, 0.0f, true, {0.0f, 9.81f, 0.0f}},          // in place: straight up
        {{0, 0, 0}, {0, 0, 4}, 0.0f, 2.0f, 0.5f, true, {0.0f, 19.62f * 0.5f, 2.0f}},  // g = 1 - 0.5 / 1
        {{0, 0, 0}, {3, 0, 4}, 1.0f, 1.0f, 1.0f, false, {0, 0, 0}},                   // no time: no velocity
        {{0, 0, 0}, {3, 0, 4}, 2.0f, 1.0f, 1.0f, false, {0, 0, 0}},
    };
    for (const auto& j : jumps) {
        Warp() = tWarperRecords{};
        Warp().mBossJump = tBossJumpRecord{j.mStart, j.mTarget, j.mStartTime, j.mEndTime, false};
        sNow = j.mNow;
        jump.Apply(mWorkspace.get(), mActor.get());
        const tRequestedVelocity& v = Warp().mRequestedVelocity;
        EXPECT_EQ(v.mSet, j.mSet);
        EXPECT_NEAR(v.mVelocity.x, j.mVelocity.x, 1e-4f);
        EXPECT_NEAR(v.mVelocity.y, j.mVelocity.y, 1e-4f);
        EXPECT_NEAR(v.mVelocity.z, j.mVelocity.z, 1e-4f);
    }
    // A hit flight of no duration is over at once: rolled over, no velocity asked.
    cRerodiHitWarper hit;
    Warp() = tWarperRecords{};
    Warp().mHitFlight = tHitFlightRecord{0.0f, 3.0f, 0.0f, 0.0f};
    Step(0.0f, 1.0f);
    hit.Apply(mWorkspace.get(), mActor.get());
    EXPECT_FALSE(Warp().mRequestedVelocity.mSet);
    EXPECT_NEAR(mActor->GetUpAxis().y, -1.0f, 1e-5f);
    // Half-way through a one-second flight of 4 metres: upright on its side, level flight.
    Warp().mHitFlight = tHitFlightRecord{0.0f, 4.0f, 1.0f, 0.0f};
    sNow = 0.5f;
    hit.Apply(mWorkspace.get(), mActor.get());
    EXPECT_TRUE(Warp().mRequestedVelocity.mSet);
    EXPECT_NEAR(Warp().mRequestedVelocity.mVelocity.z, 4.0f, 1e-5f);
    EXPECT_NEAR(Warp().mRequestedVelocity.mVelocity.y, 0.0f, 1e-5f);
    EXPECT_NEAR(mActor->GetUpAxis().y, 0.0f, 1e-5f);
}

TEST_F(WarperClassesTest, TheBossTurnStepsTowardsItsTargetAndLandsAtOnceForAnEventOfNoLength) {
    const float step = 1.5f / 30.0f * 0.033333335f;
    const struct {
        float mHeading, mAccumulated, mTarget, mDuration, mExpected;
    } cases[] = {
        {0.0f, 0.0f, 1.5f, 30.0f, step},          // a step of the remaining turn per frame of the event
        {1.499f, 0.0f, 1.5f, 30.0f, 1.5f},        // the last step lands on the target
        {0.0f, 0.0f, 1.5f, 0.0f, 1.5f},           // no frames: at once
        {0.0f, 0.0f, 1.5f, -4.0f, 1.5f},          // a negative length too
        {0.2f, 0.2f, 0.2f + 3.0f, 0.0f, 3.2f},    // the remaining turn is taken from the accumulated one
        {0.0f, 0.0f, 7.0f, 0.0f, 7.0f - 2 * PI},  // the short way round
    };
    for (const auto& c : cases) {
        const float heading = BossTargetTurnHeading(c.mHeading, c.mAccumulated, c.mTarget, c.mDuration);
        EXPECT_NEAR(heading, c.mExpected, 1e-5f) << c.mHeading << " to " << c.mTarget << " over " << c.mDuration;
    }
    EXPECT_EQ(WrapTurnAngle(std::numeric_limits<float>::infinity()), 0.0f);
    // Without an active boss event the record only clears its active flag.
    cBossTurnPositionWarper turn;
    Warp().mBossTurn.mEnabled = true;
    Warp().mBossTurn.mActive = true;
    Step(0.0f, 1.0f);
    turn.Apply(mWorkspace.get(), mActor.get());
    EXPECT_FALSE(Warp().mBossTurn.mActive);
    EXPECT_EQ(mActor->GetHeading(), 0.0f);
}

TEST_F(WarperClassesTest, TheBoardAsksForItsSpeedAlongTheSteeringPlane) {
    cRideableWarper board;
    const struct {
        bool mSteering;
        COORD3 mSteer;
        bool mSet;
        COORD3 mVelocity;
    } cases[] = {
        {false, {0, 1, 0}, true, {0.0f, 0.0f, 8.0f}},  // no steering: forward at the board speed
        {true, {0, 1, 0}, true, {0.0f, 0.0f, 8.0f}},   // steering straight up: the full speed
        {true, {1, 0, 0}, true, {0.0f, 0.0f, 0.8f}},   // level steering: a tenth
        {true, {0, 0, 1}, false, {0, 0, 0}},           // steering along the forward axis: nothing left
    };
    for (const auto& c : cases) {
        Warp() = tWarperRecords{};
        Warp().mBoardSpeed = 8.0f;
        Warp().mSteering = c.mSteering;
        Warp().mSteeringDirection = c.mSteer;
        board.Apply(mWorkspace.get(), mActor.get());
        EXPECT_EQ(Warp().mRequestedVelocity.mSet, c.mSet);
        EXPECT_NEAR(Warp().mRequestedVelocity.mVelocity.z, c.mVelocity.z, 1e-5f);
        EXPECT_NEAR(Warp().mRequestedVelocity.mVelocity.x, c.mVelocity.x, 1e-5f);
    }
}

// The window event's pivot bone comes from its own name only: an event without one does not take the
// text the previous event of its class left (reference 10's three follow the three windows before).
TEST_F(WarperClassesTest, TheTurnWindowEventsPivotBoneComesFromItsOwnName) {
    const int32_t expected[] = {ParseBoneName("BONE_PELVIS"), cTurnWarperSyncEvent::NO_BONE,
                                cTurnWarperSyncEvent::NO_BONE};
    ASSERT_NE(expected[0], cTurnWarperSyncEvent::NO_BONE);
    for (int32_t i = 0; i < 3; ++i) {
        const auto* event = Object<cTurnWarperSyncEvent>(CLASS_cTurnWarperSyncEvent, 3 + i);
        ASSERT_NE(event, nullptr);
        EXPECT_EQ(event->mPivotBone, expected[i]) << i;
    }
}

}  // namespace
