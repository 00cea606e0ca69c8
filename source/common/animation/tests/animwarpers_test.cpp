// The warper passes: which warpers each pass calls and in what order, the main-controller rule, the
// pose groups, the four-entry pose-warper list, the workspace the post-blend pass takes, and the
// warper classes that load with a property or with nothing of their own.
#include "source/common/animation/animwarpers.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "library/systemlib/common/stringname.h"
#include "library/systemlib/testing/testsupport.h"
#include "source/common/animation/animstates.h"
#include "source/common/animation/animstateworkspace.h"
#include "source/common/animation/tests/animationtesting.h"

namespace {

// Drives the warper passes with fake warpers that append a label to one shared log, so a test
// compares the whole sequence of calls as text. The log is a function-local static; TakeCalls
// swaps it out, which returns the calls so far and leaves it empty for the next step. The fixture
// ties a state with its own and extra warpers to one workspace. Time, position and late passes go
// through that state, while the pose passes use the list that RefreshPoseWarperList fills
// beforehand. The last tests load classes from a graph and check their types, properties and
// effects.
std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}

// Taking the calls also clears them, so two checks in a row each see only what ran in between.
std::vector<std::string> TakeCalls() {
    std::vector<std::string> calls;
    calls.swap(Calls());
    return calls;
}

// The base class is a parameter so that the same recorder can sit in the time list or the position
// list. It uses neither the workspace nor the actor, which is why the tests can pass a null actor.
template <typename tKind>
class cRecordingWarper : public tKind {
public:
    explicit cRecordingWarper(const char* label) : mLabel(label) {}
    void Apply(cAnimStateWorkspace*, cGameActor*) override { Note("apply"); }
    void LateUpdate(cAnimStateWorkspace*, cGameActor*) override { Note("late"); }
    void OnGainFocus(cAnimStateWorkspace*, cGameActor*) override { Note("gain"); }
    void OnLoseFocus(cAnimStateWorkspace*, cGameActor*) override { Note("lose"); }

private:
    void Note(const char* call) const { Calls().push_back(std::string(call) + " " + mLabel); }
    const char* mLabel;
};

// Single bits, so that one warper can belong to several groups, as EARLY | LATE does. A value of 0
// means no group at all.
enum : uint32_t { EARLY = 1, LATE = 2, AIM = 4, LAST = 8 };

// Answers the four group questions from its bits and logs whether it was called before or after
// the blend. The matrix it receives is ignored.
class cGroupedPoseWarper : public cPoseWarper {
public:
    cGroupedPoseWarper(const char* label, uint32_t groups) : mLabel(label), mGroups(groups) {}
    void ApplyToWorkspacePose(cAnimStateWorkspace*, const MATRIX44&, cGameActor*) override {
        Calls().push_back(std::string("pre ") + mLabel);
    }
    void ApplyToBlendedPose(cAnimStateWorkspace*, const MATRIX44&, cGameActor*) override {
        Calls().push_back(std::string("post ") + mLabel);
    }
    bool IsEarlyWarper() const override { return (mGroups & EARLY) != 0; }
    bool IsLateWarper() const override { return (mGroups & LATE) != 0; }
    bool IsAimWarper() const override { return (mGroups & AIM) != 0; }
    bool IsLastWarper() const override { return (mGroups & LAST) != 0; }

private:
    const char* mLabel;
    uint32_t mGroups;
};

// A state that reports extra warpers of every kind after its own, as the remote-control state does.
class cStateWithExtras : public cGenericAnimState {
public:
    // The count follows from the pointer: a null pointer reports 0 extras, so a test that sets
    // nothing behaves like a plain state.
    int32_t GetExtraTimeWarperCount(cGameActor*, cAnimStateWorkspace*) const override { return mExtraTime ? 1 : 0; }
    cAnimWarper* GetExtraTimeWarper(cGameActor*, cAnimStateWorkspace*, int32_t) const override { return mExtraTime; }
    int32_t GetExtraPositionWarperCount(cGameActor*, cAnimStateWorkspace*) const override {
        return mExtraPosition ? 1 : 0;
    }
    cAnimWarper* GetExtraPositionWarper(cGameActor*, cAnimStateWorkspace*, int32_t) const override {
        return mExtraPosition;
    }
    int32_t GetExtraPoseWarperCount(cGameActor*, cAnimStateWorkspace*) const override { return mExtraPoseCount; }
    cAnimWarper* GetExtraPoseWarper(cGameActor*, cAnimStateWorkspace*, int32_t index) const override {
        // The index must stay below mExtraPoseCount, which a test sets to the number of slots it
        // has filled, at most three.
        return mExtraPose[index];
    }
    cAnimWarper* mExtraTime = nullptr;
    cAnimWarper* mExtraPosition = nullptr;
    int32_t mExtraPoseCount = 0;
    cAnimWarper* mExtraPose[3] = {};
};

class AnimWarperPasses : public ::testing::Test {
protected:
    void SetUp() override {
        // The log outlives a single test, so anything an earlier one left behind is dropped before
        // this one starts.
        TakeCalls();
        // Each kind gets one warper of the state's own and one extra. The expected sequences can
        // then show that the state's own run before the extras.
        mState.mTimeWarpers.Add(&mTime);
        mState.mPositionWarpers.Add(&mPosition);
        mState.mExtraTime = &mExtraTime;
        mState.mExtraPosition = &mExtraPosition;
        mWorkspace.mStateNode = &mState;
    }

    cRecordingWarper<cTimeWarper> mTime{"time"};
    cRecordingWarper<cTimeWarper> mExtraTime{"extra time"};
    cRecordingWarper<cPositionWarper> mPosition{"position"};
    cRecordingWarper<cPositionWarper> mExtraPosition{"extra position"};
    cStateWithExtras mState;
    cAnimStateWorkspace mWorkspace;
};

// Off the main controller the time warpers alone are called. On it, the late pass goes through the
// positions before the times, the reverse of the order in which the two kinds were applied.
TEST_F(AnimWarperPasses, TimeWarpersRunEverywhereAndPositionAndLateStepsOnlyOnTheMainController) {
    const struct {
        bool mMain;
        std::vector<std::string> mCalls;
    } cases[] = {
        {false, {"apply time", "apply extra time"}},
        {true,
         {"apply time", "apply extra time", "apply position", "apply extra position", "late position",
          "late extra position", "late time", "late extra time"}},
    };
    for (const auto& c : cases) {
        mWorkspace.mMain = c.mMain;
        // All three passes are called in both cases; the passes themselves look at mMain, so the
        // caller needs no test of its own.
        RunTimeWarpers(&mWorkspace, nullptr);
        RunPositionWarpers(&mWorkspace, nullptr);
        RunLateWarpers(&mWorkspace, nullptr);
        EXPECT_EQ(TakeCalls(), c.mCalls) << c.mMain;
    }
    // A workspace that plays no state runs nothing.
    mWorkspace.mStateNode = nullptr;
    // The workspace is set to the main controller again, so the silence below is due to the null
    // state node and not to the controller rule.
    mWorkspace.mMain = true;
    RunTimeWarpers(&mWorkspace, nullptr);
    RunPositionWarpers(&mWorkspace, nullptr);
    RunLateWarpers(&mWorkspace, nullptr);
    // A null workspace is accepted too and runs nothing.
    RunTimeWarpers(nullptr, nullptr);
    EXPECT_TRUE(TakeCalls().empty());
}

// The main-controller rule covers applying, not focus. Entering and leaving the state still reach
// the position warper, so it can set up and tear down in pairs. Positions are told before times,
// and the extra warpers are not told here.
TEST_F(AnimWarperPasses, APositionWarperOffTheMainControllerStillHearsOfItsState) {
    mWorkspace.mMain = false;
    mState.Enter(nullptr, &mWorkspace, true);
    RunPositionWarpers(&mWorkspace, nullptr);
    RunLateWarpers(&mWorkspace, nullptr);
    mState.Exit(nullptr, &mWorkspace, true);
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"gain position", "gain time", "lose position", "lose time"}));
}

// The calls follow the groups and not the list. The warper named last is added first and still
// runs at the end, and early+late is third in the list but runs first and then again after plain.
// Four entries therefore make five calls.
TEST_F(AnimWarperPasses, PoseWarpersRunInFourGroupsAndAWarperOfTwoGroupsRunsTwice) {
    cGroupedPoseWarper last{"last", LAST}, plain{"plain", 0}, both{"early+late", EARLY | LATE}, aim{"aim", AIM};
    mState.mPoseWarpers.Add(&last);
    mState.mPoseWarpers.Add(&plain);
    mState.mPoseWarpers.Add(&both);
    mState.mExtraPose[0] = &aim;
    mState.mExtraPoseCount = 1;
    // The pose passes read the workspace's list and not the state, so it has to be refreshed after
    // the warpers are added.
    RefreshPoseWarperList(&mWorkspace, nullptr);
    ASSERT_EQ(mWorkspace.mPoseWarperCount, 4);
    const MATRIX44 root;
    mWorkspace.RunPoseWarpersPreBlend(root);
    EXPECT_EQ(TakeCalls(),
              (std::vector<std::string>{"pre early+late", "pre plain", "pre early+late", "pre aim", "pre last"}));
    // The pass after the blend uses the same list and the same order, and only the method called
    // on each warper differs.
    mWorkspace.RunPoseWarpersPostBlend(root);
    EXPECT_EQ(TakeCalls(),
              (std::vector<std::string>{"post early+late", "post plain", "post early+late", "post aim", "post last"}));
    // The switch is global, so it is put back right after the call and before the check; otherwise
    // later tests would run without pose warpers.
    gSkipPoseWarpers = true;
    mWorkspace.RunPoseWarpersPreBlend(root);
    gSkipPoseWarpers = false;
    EXPECT_TRUE(TakeCalls().empty());
}

// Three own and three extra warpers compete for four places. The state's own go in first, so a, b,
// c and then d are kept, while e and f are left out and reported in the log.
TEST_F(AnimWarperPasses, ThePoseWarperListHoldsFourAndLogsWhatItLeavesOut) {
    cGroupedPoseWarper warpers[6] = {{"a", 0}, {"b", 0}, {"c", 0}, {"d", 0}, {"e", 0}, {"f", 0}};
    for (int32_t i = 0; i < 3; ++i) mState.mPoseWarpers.Add(&warpers[i]);
    for (int32_t i = 0; i < 3; ++i) mState.mExtraPose[i] = &warpers[3 + i];
    mState.mExtraPoseCount = 3;
    // The state number is separate from the state node and is set here because the message names
    // it.
    mWorkspace.mState = 624;
    testsupport::cFinalSwitch logging(0);
    testing::internal::CaptureStdout();
    RefreshPoseWarperList(&mWorkspace, nullptr);
    const std::string log = testing::internal::GetCapturedStdout();
    ASSERT_EQ(mWorkspace.mPoseWarperCount, 4);
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(mWorkspace.mPoseWarpers[i], &warpers[i]) << i;
    EXPECT_NE(log.find("State 624 has more than 4 pose warpers"), std::string::npos) << log;

    // Refilled each time: a state without pose warpers empties the list.
    mWorkspace.mStateNode = nullptr;
    // Emptying resets the count and clears the first slot too, so no pointer to a warper of the
    // former state remains there.
    RefreshPoseWarperList(&mWorkspace, nullptr);
    EXPECT_EQ(mWorkspace.mPoseWarperCount, 0);
    EXPECT_EQ(mWorkspace.mPoseWarpers[0], nullptr);
}

// When both workspaces have layers, the second one is taken even at weight 0 if the first carries
// weight, as the pair 1.0 and 0.0 shows. If both weights are 0, or one is a mere 1e-7, nothing was
// mixed and the first is taken. A workspace without layers is passed over whatever its weight, and
// with no layers on either side the result is null.
TEST(AnimWarperPostBlend, TheLaterWorkspaceThatTookPartInTheMixRunsThePostBlendPass) {
    cAnimStateWorkspace first, second;
    const struct {
        int32_t mFirstLayers, mSecondLayers;
        float mFirstWeight, mSecondWeight;
        int32_t mPicked;  // 0 none, 1 first, 2 second
    } cases[] = {
        {1, 1, 0.5f, 0.5f, 2}, {1, 1, 1.0f, 0.0f, 2}, {1, 1, 0.0f, 0.0f, 1}, {1, 1, 0.0f, 1e-7f, 1},
        {1, 0, 0.5f, 0.5f, 1}, {0, 1, 0.5f, 0.0f, 2}, {0, 0, 1.0f, 1.0f, 0},
    };
    for (const auto& c : cases) {
        first.mLayerCount = c.mFirstLayers;
        second.mLayerCount = c.mSecondLayers;
        first.mBlendWeight = c.mFirstWeight;
        second.mBlendWeight = c.mSecondWeight;
        // Indexed by mPicked, so 0 stands for a null result.
        cAnimStateWorkspace* const expected[] = {nullptr, &first, &second};
        EXPECT_EQ(LastBlendedWorkspace(&first, &second), expected[c.mPicked])
            << c.mFirstLayers << c.mSecondLayers << " " << c.mFirstWeight << " " << c.mSecondWeight;
    }
    // The last row left both workspaces without layers, so the first gets one back before it is
    // tried alone.
    first.mLayerCount = 1;
    EXPECT_EQ(LastBlendedWorkspace(&first, nullptr), &first);  // a mode that takes slot 0 only
    EXPECT_EQ(LastBlendedWorkspace(nullptr, nullptr), nullptr);
}

using AnimWarperClasses = cAnimationManagerTest;

// The three names give plain position warpers, and the time and pose names give plain objects of
// their base classes. Running every pass over them must therefore leave the workspace as it was.
TEST_F(AnimWarperClasses, ThreeNamesOfOnePositionWarperLoadAndChangeNothing) {
    ASSERT_TRUE(
        LoadGraph("cGenericAnimState 10 {\n"
                  "  cClimbWarper climb {}\n  cAttackTurnWarper turn {}\n  cStrafeBlenderPositionWarper strafe {}\n"
                  "  cTallowinTimeWarper tallowin {}\n  cHeadTrackingPoseWarper head {}\n"
                  "}\n"));
    auto* state = static_cast<cAnimState*>(mManager->GetStateNode(10));
    ASSERT_NE(state, nullptr);
    ASSERT_EQ(state->mPositionWarpers.mCount, 3);
    for (int32_t i = 0; i < 3; ++i) {
        // Applied to the object and not to the pointer, typeid gives the class actually created,
        // so a derived class would fail here.
        EXPECT_EQ(typeid(*state->mPositionWarpers.mWarpers[i]), typeid(cPositionWarper)) << i;
        EXPECT_EQ(state->mPositionWarpers.mWarpers[i]->GetCategory(), CATEGORY_POSITIONWARPER);
    }
    EXPECT_EQ(typeid(*state->mTimeWarpers.mWarpers[0]), typeid(cTimeWarper));
    EXPECT_EQ(typeid(*state->mPoseWarpers.mWarpers[0]), typeid(cPoseWarper));

    cAnimStateWorkspace workspace;
    workspace.mStateNode = state;
    // On the main controller no pass is skipped, so the check that nothing changes covers the
    // position and late passes as well.
    workspace.mMain = true;
    workspace.mLayerCount = 1;
    // SetTime moves the previous time along with the time, which is why both are expected to be
    // 0.25 at the end.
    workspace.SetTime(0.25f);
    workspace.mBlendWeight = 0.5f;
    state->Enter(nullptr, &workspace, true);
    // Read after Enter, so that whatever entering the state does to them is not counted against
    // the warpers.
    const int32_t layers = workspace.mLayerCount;
    const uint8_t marker = workspace.mMarker;
    RunTimeWarpers(&workspace, nullptr);
    RunPositionWarpers(&workspace, nullptr);
    RunLateWarpers(&workspace, nullptr);
    RefreshPoseWarperList(&workspace, nullptr);
    workspace.RunPoseWarpersPreBlend(MATRIX44{});
    workspace.RunPoseWarpersPostBlend(MATRIX44{});
    state->Exit(nullptr, &workspace, true);
    EXPECT_EQ(workspace.mTime, 0.25f);
    EXPECT_EQ(workspace.mPreviousTime, 0.25f);
    EXPECT_EQ(workspace.mBlendWeight, 0.5f);
    EXPECT_EQ(workspace.mLayerCount, layers);
    EXPECT_EQ(workspace.mMarker, marker);
    // A warper that does nothing still takes one of the four places in the list.
    EXPECT_EQ(workspace.mPoseWarperCount, 1);
}

// The indices below follow the order in the graph text. The second rolling warper has no BaseSpeed
// written and shows the default of 1.0, while the first reads 2.5.
TEST_F(AnimWarperClasses, TwoWarpersReadAPropertyAndOnlyTheAimWarperIsInTheAimGroup) {
    ASSERT_TRUE(
        LoadGraph("cGenericAnimState 10 {\n"
                  "  cAnimationPartnerTimeWarper partner { WarpByFrame = \"true\" }\n"
                  "  cRollableTimeWarper rolling { BaseSpeed = \"2.5\" }\n"
                  "  cRollableTimeWarper plain {}\n"
                  "  cAimGunPoseWarper aim {}\n  cSpineAimWarper spine {}\n"
                  "}\n"));
    auto* state = static_cast<cAnimState*>(mManager->GetStateNode(10));
    ASSERT_NE(state, nullptr);
    ASSERT_EQ(state->mTimeWarpers.mCount, 3);
    // The casts are unchecked and rely on that order: index 0 is the partner warper, and 1 and 2
    // are the rolling ones.
    EXPECT_TRUE(static_cast<cAnimationPartnerTimeWarper*>(state->mTimeWarpers.mWarpers[0])->mWarpByFrame);
    EXPECT_EQ(static_cast<cRollableTimeWarper*>(state->mTimeWarpers.mWarpers[1])->mBaseSpeed, 2.5f);
    EXPECT_EQ(static_cast<cRollableTimeWarper*>(state->mTimeWarpers.mWarpers[2])->mBaseSpeed, 1.0f);
    ASSERT_EQ(state->mPoseWarpers.mCount, 2);
    const auto* aim = static_cast<const cPoseWarper*>(state->mPoseWarpers.mWarpers[0]);
    const auto* spine = static_cast<const cPoseWarper*>(state->mPoseWarpers.mWarpers[1]);
    EXPECT_TRUE(aim->IsAimWarper());
    EXPECT_FALSE(aim->IsEarlyWarper() || aim->IsLateWarper() || aim->IsLastWarper());
    // The spine warper answers no to all four questions despite its name, so it runs with the
    // ungrouped warpers.
    EXPECT_FALSE(spine->IsAimWarper() || spine->IsEarlyWarper() || spine->IsLateWarper() || spine->IsLastWarper());
}

}  // namespace
