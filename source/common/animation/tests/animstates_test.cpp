// Animation references, groups and states: what they keep after loading, and what entering and
// leaving a state does to the workspace, the actor, its status and the remote-control slots.
#include "source/common/animation/animstates.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"
#include "source/common/ai/playerinterface.h"
#include "source/common/animation/animwarpers.h"
#include "source/common/animation/tests/animationtesting.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

// One list serves every recording warper, whatever its kind, so the order of calls across
// position, pose and time warpers can be compared as a single sequence. Being a function-local
// static it outlives each test, which is why the fixtures that use it clear it in SetUp.
std::vector<std::string>& Focus() {
    static std::vector<std::string> calls;
    return calls;
}

// A warper that notes when it gains and loses focus, by its label.
template <typename tKind>
class cRecordingWarper : public tKind {
public:
    // The pointer is kept, not the text, so the label must outlive the warper; the fixtures pass
    // string literals.
    explicit cRecordingWarper(const char* label) : mLabel(label) {}
    void OnGainFocus(cAnimStateWorkspace*, cGameActor*) override { Focus().push_back(std::string("gain ") + mLabel); }
    void OnLoseFocus(cAnimStateWorkspace*, cGameActor*) override { Focus().push_back(std::string("lose ") + mLabel); }

private:
    const char* mLabel;
};

// A chooser that picks what it is given.
class cFixedChooser : public cAnimChooser {
public:
    // Copies the whole output array, so entries a test leaves unset reach the state as zero id and
    // zero weight. The flag is kept so that a test can see what Enter handed on.
    void Choose(cGameActor*, tChooserOutput* outputs, cAnimStateWorkspace*, bool flag) override {
        for (int32_t i = 0; i < NUM_CHOOSER_OUTPUTS; ++i) outputs[i] = mOutputs[i];
        mFlag = flag;
    }
    tChooserOutput mOutputs[NUM_CHOOSER_OUTPUTS] = {};
    bool mFlag = false;
};

// Links the child itself, without a copy, so it must stay alive as long as the graph is used. A
// parent without children needs its own branch because AppendChild starts from an existing first
// sibling. Linking alone does not make a state use the child: the fixtures call Finish afterwards
// for that.
void Append(cStateGraphObject& parent, cStateGraphObject& child) {
    if (parent.mFirstChild == nullptr)
        parent.mFirstChild = &child;
    else
        cStateGraphObjectFactory::AppendChild(parent.mFirstChild, &child);
}

// Base of the fixtures that need loaded states. The world sits here so that it is constructed
// before the actors the derived fixtures build from it.
class AnimStates : public cAnimationManagerTest {
protected:
    // For ids that the loaded graph defines. The check is an EXPECT because ASSERT cannot be used
    // in a function that returns a value, so it reports a missing node but does not stop the test.
    // The cast to cAnimState is unchecked.
    cAnimState& StateNode(int32_t state) {
        cStateGraphObject* node = mManager->GetStateNode(state);
        EXPECT_NE(node, nullptr) << state;
        return *static_cast<cAnimState*>(node);
    }
    // Searches below the state by the reference's number, nested groups included, and gives null
    // when there is none; tests assert on that before reading fields.
    const cAnimRef* Ref(int32_t state, uint32_t number) { return FindAnimRefById(&StateNode(state), number); }

    gametest::cGameWorld mWorld;
};

TEST(AnimRefSpeeds, SpeedWordsAreReadWithoutRegardToCase) {
    // Whole words count, not beginnings: "RUNNER" gives 0 although it starts with "run". Unknown
    // words and the empty one give 0, the same as "DEFAULT", and "run" and "sprint" share 5.
    const struct {
        const char* mWord;
        int32_t mKind;
    } cases[] = {{"DEFAULT", 0}, {"stop", 1},     {"Walk", 2},     {"STRAFE", 3}, {"Jog", 4},    {"run", 5},
                 {"sprint", 5},  {"Measured", 7}, {"piptorun", 8}, {"hover", 0},  {"RUNNER", 0}, {"", 0}};
    for (const auto& c : cases) EXPECT_EQ(PhysicalSpeedFromName(c.mWord), c.mKind) << c.mWord;
}

TEST_F(AnimStates, AnAnimRefKeepsItsFileRateFlagsAndSpeeds) {
    ASSERT_TRUE(
        LoadGraph("cGenericAnimState 10 {\n"
                  "  cAnimRef 1 { File = \"-123\" DataRate = \"24\" Looping = \"true\"\n"
                  "    IncludeBlendShapeInfo = \"TRUE\" PhysicalStartSpeed = \"sprint\" PhysicalEndSpeed = \"Jog\" }\n"
                  "  cAnimRef 2 { Mirror = \"true\" IncludeHandInfo = \"true\" PhysicalStartSpeed = \"hover\" }\n"
                  "}\n"));
    const cAnimRef* first = Ref(10, 1);
    const cAnimRef* second = Ref(10, 2);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The file name here is a number, and a negative one wraps to 32 bits: 4294967296 - 123 =
    // 4294967173, which is 0xFFFFFF85.
    EXPECT_EQ(first->mAnimHash, 0xFFFFFF85u);
    EXPECT_FLOAT_EQ(first->mDataRate, 24.0f);
    EXPECT_EQ(first->mFlags, cAnimRef::FLAG_LOOPING | cAnimRef::FLAG_INCLUDE_BLEND_SHAPE_INFO);
    EXPECT_EQ(first->mPhysicalStartSpeed, PHYSICAL_SPEED_RUN);
    EXPECT_EQ(first->mPhysicalEndSpeed, PHYSICAL_SPEED_JOG);
    // The booleans and speed words of one reference do not carry over to the next.
    EXPECT_EQ(second->mFlags, cAnimRef::FLAG_MIRROR | cAnimRef::FLAG_INCLUDE_HAND_INFO);
    // The second reference gives no DataRate, so it gets 30 and not the 24 read just before. Its
    // start speed "hover" is no known word and ends as the default.
    EXPECT_FLOAT_EQ(second->mDataRate, 30.0f);
    EXPECT_EQ(second->mPhysicalStartSpeed, PHYSICAL_SPEED_DEFAULT);
    EXPECT_EQ(second->mPhysicalEndSpeed, PHYSICAL_SPEED_DEFAULT);
}

TEST_F(AnimStates, AnAnimRefKeepsItsFirstSixtyOneEventsSortedByStart) {
    std::string body = "cGenericAnimState 10 {\n  cAnimRef 1 {\n";
    // Seventy events written latest first, of the three event categories.
    const char* classes[] = {"cAnimEvent", "cAudioAnimEvent", "cFootFallEvent"};
    // Event i starts at 70 - i, so e0 starts at 70 and e69 at 1. The classes take turns, so all
    // three kinds count towards one shared limit.
    for (int32_t i = 0; i < 70; ++i)
        body += std::string("    ") + classes[i % 3] + " e" + std::to_string(i) + " { Time = \"" +
                std::to_string(70 - i) + "\" Duration = \"2\" }\n";
    body += "  }\n}\n";
    ASSERT_TRUE(LoadGraph(body));
    const cAnimRef* ref = Ref(10, 1);
    ASSERT_NE(ref, nullptr);
    // The limit is applied in child order and the sorting comes after. e0 to e60 are kept,
    // starting at 70 down to 10; sorting first would have kept the starts 1 to 61 instead.
    ASSERT_EQ(ref->GetEventCount(), cAnimRef::MAX_EVENTS);
    // The first 61 in child order start at 70 down to 10; kept ascending.
    for (int32_t i = 0; i < cAnimRef::MAX_EVENTS; ++i) EXPECT_FLOAT_EQ(ref->GetEvent(i)->mTime, 10.0f + i) << i;
    // The count itself is the first index past the end; it and negative indices give null.
    EXPECT_EQ(ref->GetEvent(cAnimRef::MAX_EVENTS), nullptr);
    EXPECT_EQ(ref->GetEvent(-1), nullptr);
    EXPECT_EQ(ref->FindEvent(HashName("e0"))->mTime, 70.0f);
    // e69 has the earliest start of all, yet it is missing because it comes last in child order.
    EXPECT_EQ(ref->FindEvent(HashName("e69")), nullptr);
}

TEST_F(AnimStates, AStateKeepsThreeWarpersOfEachKindAndItsLastChooserAndAReadingAgainRebuildsThem) {
    // Room for a second definition of the state in a later file.
    const std::string first =
        "#cGenericAnimState 1\n#cPosWarper 8\n#cRunSyncWarper 4\n#cRandomChooser 2\n#cLinearChooser 2\n"
        "#cAnimRef 2\n#cChooserEntryFloat 4\n"
        "cGenericAnimState 10 {\n"
        "  cPosWarper p0 {} cRunSyncWarper t0 {} cPosWarper p1 {} cRandomChooser first {}\n"
        "  cPosWarper p2 {} cPosWarper p3 {} cRunSyncWarper t1 {}\n"
        "  cAnimRef 7 {}\n"
        "  cLinearChooser second { cChooserEntryFloat a { Anim = \"7\" Value = \"1\" } }\n"
        "}\n";
    ASSERT_TRUE(Load(first));
    cAnimState* state = static_cast<cAnimState*>(mManager->FindObjectById(CATEGORY_ANIMSTATE, 10));
    ASSERT_NE(state, nullptr);
    // Four position warpers are given and the fourth, p3, is left out. Position and time warpers
    // are counted apart, so t0 and t1 both fit.
    EXPECT_EQ(state->mPositionWarpers.mCount, 3);
    EXPECT_EQ(state->mTimeWarpers.mCount, 2);
    EXPECT_EQ(state->mPoseWarpers.mCount, 0);
    ASSERT_NE(state->mChooser, nullptr);
    EXPECT_EQ(state->mChooser->mClassIndex, CLASS_cLinearChooser);
    EXPECT_TRUE(state->Finish()) << "the chooser's entry names the state's reference 7";
    // The pointers are copied out so that the same three objects can be recognised after the
    // second load.
    cStateGraphObject* positions[3] = {state->mPositionWarpers.mWarpers[0], state->mPositionWarpers.mWarpers[1],
                                       state->mPositionWarpers.mWarpers[2]};
    EXPECT_EQ(positions[2]->mNameOrNumber, HashName("p2"));

    // The second definition adds to the object already held, so the state pointer stays good. Its
    // children now run p0 to p4, t0 to t2 and three choosers: p4 finds no room, t2 becomes the
    // third time warper, and the newest chooser replaces the linear one.
    ASSERT_TRUE(
        Load("cGenericAnimState 10 { cPosWarper p4 {} cRunSyncWarper t2 {}\n"
             "  cRandomChooser third { cChooserEntryFloat b { Anim = \"8\" } } }\n",
             "later.txt"));
    EXPECT_EQ(state->mPositionWarpers.mCount, 3);
    EXPECT_EQ(state->mTimeWarpers.mCount, 3);
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(state->mPositionWarpers.mWarpers[i], positions[i]) << i;
    EXPECT_EQ(state->mChooser->mNameOrNumber, HashName("third"));
    // Finish looks up the entries of the chooser in use among the state's own references. The
    // state holds just 7, so an entry naming 8 makes it fail, where the same call succeeded before
    // the second load.
    EXPECT_FALSE(state->Finish()) << "the new chooser names 8, which the state does not hold";
}

TEST_F(AnimStates, AnNPCStateTakesItsActionStatusOnlyByItsExactName) {
    // The text is compared with its case, so "idle" is refused. "NONE" is refused as well and
    // leaves status 0, just like a state that was given no text.
    const struct {
        const char* mText;
        bool mFinished;
        int32_t mStatus;
    } cases[] = {{"IDLE", true, 1},         {"idle", false, 0},      {"NONE", false, 0},
                 {"JUMPLANDING", true, 25}, {"LOCOMOTION", true, 3}, {"", false, 0}};
    // Objects are created here without a file, so the class needs its array first; eight places
    // cover the six cases.
    ASSERT_TRUE(mManager->AllocateClassArray(CLASS_cNPCAIAnimationState, 8));
    for (const auto& c : cases) {
        cNPCAIAnimationState* state =
            static_cast<cNPCAIAnimationState*>(mManager->CreateObject(CLASS_cNPCAIAnimationState));
        ASSERT_NE(state, nullptr);
        // SetAnimProperty takes a name and a value but no object, so it writes to whatever is
        // registered. Without a reset and a new registration for each state, the text could land
        // in the state of an earlier case.
        ResetPropertyRegistry(state->mClassIndex);
        state->RegisterProperties();
        // The empty case stands for a file without the property: nothing is set, and Finish has to
        // cope with the initial value.
        if (c.mText[0] != '\0') {
            ASSERT_TRUE(SetAnimProperty("ActionStatus", 12, c.mText, static_cast<int32_t>(std::strlen(c.mText))));
        }
        EXPECT_EQ(state->Finish(), c.mFinished) << c.mText;
        EXPECT_EQ(state->mActionStatus, c.mStatus) << c.mText;
        EXPECT_EQ(state->IsIncomplete(), c.mStatus == 0) << c.mText;
    }
}

class EnteringStates : public AnimStates {
protected:
    // The order matters: the nodes must be loaded before anything can be linked to them, and
    // Finish has to run again after the linking, since the pass made during loading could not see
    // these children.
    void SetUp() override {
        AnimStates::SetUp();
        Focus().clear();
        ASSERT_TRUE(
            LoadGraph("cGenericAnimState 10 { cAnimRef 7 { File = \"70\" }\n"
                      "  cAnimGroup 3 { cAnimGroup 4 { cAnimRef 8 { File = \"80\" } } } }\n"
                      "cGenericAnimState 11 {}\n"
                      "cNPCAIAnimationState 12 { ActionStatus = \"MELEE\" }\n"
                      "cNPCAIAnimationState 13 { ActionStatus = \"LOCOMOTION\" }\n"
                      "cTallowinState 14 { cAnimRef 7 {} }\n"
                      "cNullState 15 {}\n"));
        cAnimState& state = StateNode(10);
        Append(state, mPosition);
        Append(state, mTime);
        Append(state, mPose);
        Append(state, mChooser);
        state.Finish();
        cAnimState& tallowin = StateNode(14);
        // A second chooser object is needed because a node has one sibling link and so can sit in
        // one child list at a time.
        Append(tallowin, mChooser2);
        tallowin.Finish();
    }
    cAnimStateWorkspace& MainWorkspace() { return mActor.Workspace(3, 0); }

    gametest::cTestActor mActor{mWorld};
    cRecordingWarper<cPositionWarper> mPosition{"position"};
    cRecordingWarper<cTimeWarper> mTime{"time"};
    cRecordingWarper<cPoseWarper> mPose{"pose"};
    cFixedChooser mChooser;
    cFixedChooser mChooser2;
};

TEST_F(EnteringStates, AGenericStatePlaysOneChoiceAtFullWeightThenTellsTheActorAndItsWarpers) {
    // The second weight is tiny but not zero, so this also shows that weights are held against a
    // small threshold. One choice is left, and its own 0.25 is replaced by 1.
    mChooser.mOutputs[0] = {8, 0.25f};
    mChooser.mOutputs[1] = {7, 1e-21f};
    cAnimStateWorkspace& workspace = MainWorkspace();
    const int32_t marker = workspace.mMarker;
    StateNode(10).Enter(&mActor, &workspace, true);
    EXPECT_TRUE(mChooser.mFlag);
    EXPECT_EQ(workspace.mState, 10);
    ASSERT_EQ(workspace.mLayerCount, 1);
    EXPECT_EQ(workspace.mLayerRequests[0].mAnimRef, Ref(10, 8)) << "found inside the nested groups";
    EXPECT_EQ(workspace.mLayerRequests[0].mWeight, 1.0f);
    EXPECT_EQ(workspace.mMarker, marker + 1);
    EXPECT_EQ(mActor.mStateCalls, std::vector<std::string>{"entered 3 10 changed"});
    // The warpers were linked as position, time, pose but are told as position, pose, time: the
    // order goes by kind and not by child order. Exit keeps the same order.
    EXPECT_EQ(Focus(), (std::vector<std::string>{"gain position", "gain pose", "gain time"}));

    StateNode(10).Exit(&mActor, &workspace, false);
    EXPECT_EQ(mActor.mStateCalls.back(), "left 3 10");
    EXPECT_EQ(Focus(), (std::vector<std::string>{"gain position", "gain pose", "gain time", "lose position",
                                                 "lose pose", "lose time"}));
}

TEST_F(EnteringStates, SeveralChoicesPlayInOrderWhileTheirWeightsCount) {
    mChooser.mOutputs[0] = {7, 0.5f};
    mChooser.mOutputs[1] = {8, 0.3f};
    mChooser.mOutputs[2] = {99, 0.2f};  // names no reference: a layer without an animation
    mChooser.mOutputs[3] = {7, 1e-20f};
    cAnimStateWorkspace& workspace = MainWorkspace();
    // Has to be raised before Enter so that all three layers find room.
    workspace.mLayerCapacity = cAnimStateWorkspace::MAX_LAYERS;  // as the main controller of a kind-1 actor
    StateNode(10).Enter(&mActor, &workspace, false);
    ASSERT_EQ(workspace.mLayerCount, 3);
    EXPECT_EQ(workspace.mLayerRequests[0].mAnimRef, Ref(10, 7));
    EXPECT_EQ(workspace.mLayerRequests[1].mAnimRef, Ref(10, 8));
    // Among several choices, one that resolves to no reference still takes its layer and keeps its
    // weight, so the layers stay in step with the chooser's outputs.
    EXPECT_EQ(workspace.mLayerRequests[2].mAnimRef, nullptr);
    EXPECT_FLOAT_EQ(workspace.mLayerRequests[2].mWeight, 0.2f);
    EXPECT_EQ(mActor.mStateCalls, std::vector<std::string>{"entered 3 10 same"});

    // One choice that names nothing requests nothing; the state's calls still run.
    mChooser.mOutputs[0] = {99, 1.0f};
    // Output 2 still holds 99 at 0.2 from before. Clearing output 1 is enough to leave a single
    // choice, because the counting ends at the first weight that does not count.
    mChooser.mOutputs[1] = {};
    StateNode(10).Enter(&mActor, &workspace, false);
    // The three layers are those of the first Enter: entering does not drop earlier requests by
    // itself.
    EXPECT_EQ(workspace.mLayerCount, 3);
    EXPECT_EQ(mActor.mStateCalls.size(), 2u);
}

TEST_F(EnteringStates, EnteringTheStateOfAPendingItemActionClearsItsPress) {
    cPlayerInterface* playerInterface = mWorld.Scene().GetPlayerInterface();
    ASSERT_NE(playerInterface, nullptr);
    cHumanStatusInfo& status = mActor.GetStatusInfo();
    // The press is cleared when the entered state is the awaited one and an action is set. The
    // second case enters 10 while 11 is awaited; the third has the right state but no action, and
    // stays pending. The last uses another state and action, so neither is fixed to 10 or 4.
    const struct {
        int32_t mState;
        int32_t mItemActionState;
        int32_t mAction;
        bool mCleared;
    } cases[] = {
        {10, 10, 4, true}, {10, 11, 4, false}, {10, 10, cHumanStatusInfo::NO_ITEM_ACTION, false}, {11, 11, 9, true}};
    for (const auto& c : cases) {
        // Both times are set anew in each round, so a press cleared by one case cannot pass for
        // the result of the next.
        playerInterface->SetActionTime(0, 4, 12.0f);
        playerInterface->SetActionTime(0, 9, 12.0f);
        status.mItemActionPending = true;
        status.mItemActionState = c.mItemActionState;
        status.mItemActionId = c.mAction;
        StateNode(c.mState).Enter(&mActor, &MainWorkspace(), true);
        EXPECT_EQ(status.mItemActionPending, !c.mCleared) << c.mState << " " << c.mAction;
        EXPECT_EQ(status.mItemActionId, c.mCleared ? cHumanStatusInfo::NO_ITEM_ACTION : c.mAction);
        // NO_ITEM_ACTION marks the absence of an action and is no index to ask a press time for.
        if (c.mAction != cHumanStatusInfo::NO_ITEM_ACTION) {
            EXPECT_EQ(playerInterface->GetActionTime(0, c.mAction),
                      c.mCleared ? cPlayerInterface::CLEARED_PRESS_TIME : 12.0f);
        }
    }
    // An actor without a player slot has no press to clear; its action is settled all the same.
    mActor.mControllerIndex = -1;
    status.mItemActionPending = true;
    status.mItemActionState = 10;
    status.mItemActionId = 4;
    StateNode(10).Enter(&mActor, &MainWorkspace(), true);
    EXPECT_FALSE(status.mItemActionPending);
    // The 12 comes from the last round of the loop, which set action 4 again and cleared just
    // action 9. It shows that slot 0 is left alone when the actor has no slot.
    EXPECT_EQ(playerInterface->GetActionTime(0, 4), 12.0f);
    // Without an actor the step is skipped.
    StateNode(10).Enter(nullptr, &MainWorkspace(), true);
}

TEST_F(EnteringStates, AnNPCStateSetsTheActionStatusAndTheDefaultLocomotionOnAChange) {
    cBossMover mover;
    cHumanStatusInfo& status = mActor.GetStatusInfo();
    status.mBossMover = &mover;
    // State 12 has status 4 and resets the locomotion, state 13 has the locomotion status 3 and
    // leaves it, and entering without a change touches neither.
    const struct {
        int32_t mState;
        bool mChanged;
        int32_t mStatus;
        bool mDefaultLocomotion;
    } cases[] = {{12, true, 4, true}, {13, true, 3, false}, {12, false, 0, false}};
    for (const auto& c : cases) {
        status.mNPCActionStatus = 0;
        // Two different values, neither of them 0, so that a reset of either field shows and a
        // swap of the two would too.
        mover.mCurrentLocoDef = 5;
        mover.mPreviousLocoDef = 6;
        StateNode(c.mState).Enter(&mActor, &MainWorkspace(), c.mChanged);
        EXPECT_EQ(status.mNPCActionStatus, c.mStatus) << c.mState;
        EXPECT_EQ(mover.mCurrentLocoDef, c.mDefaultLocomotion ? 0 : 5) << c.mState;
        EXPECT_EQ(mover.mPreviousLocoDef, c.mDefaultLocomotion ? 0 : 6) << c.mState;
    }
    // Without a mover the status must still be set. This also takes the pointer to the local mover
    // out of the status, which outlives it.
    status.mBossMover = nullptr;
    StateNode(12).Enter(&mActor, &MainWorkspace(), true);
    EXPECT_EQ(status.mNPCActionStatus, 4);
}

TEST_F(EnteringStates, TheTallowinAndNullStatesPlayNothing) {
    // The choice is valid and has full weight, so the missing layer comes from the kind of state
    // and not from an empty chooser.
    mChooser2.mOutputs[0] = {7, 1.0f};
    cAnimStateWorkspace& workspace = MainWorkspace();
    StateNode(14).Enter(&mActor, &workspace, true);
    EXPECT_EQ(workspace.mLayerCount, 0);
    EXPECT_EQ(mActor.mStateCalls, std::vector<std::string>{"entered 3 14 changed"});
    StateNode(15).Enter(&mActor, &workspace, true);
    // The count stays at the one call made by state 14: the null state does not even tell the
    // actor, while the Tallowin state does.
    EXPECT_EQ(mActor.mStateCalls.size(), 1u);
}

// States 624 and 625 have no animation of their own; they play one that belongs to a sub-state
// named in the request. State 30 lends its reference, its warpers and its translation mode, 31 is
// the other partner, and 40 is an ordinary state without references.
class RemoteControl : public AnimStates {
protected:
    void SetUp() override {
        AnimStates::SetUp();
        Focus().clear();
        ASSERT_TRUE(
            LoadGraph("cRemoteControlAnimState 624 {}\ncRemoteControlAnimState 625 {}\n"
                      "cGenericAnimState 30 { AbsoluteTranslationMode = \"true\"\n"
                      "  cAnimGroup 1 { cAnimRef 2 { File = \"777\" } }\n"
                      "  cGenericBlender toOther { Dest = \"31\" } }\n"
                      "cGenericAnimState 31 { cAnimRef 5 { File = \"778\" } }\n"
                      "cGenericAnimState 40 {}\n"));
        cAnimState& subState = StateNode(30);
        Append(subState, mPosition);
        Append(subState, mTime);
        subState.Finish();
    }
    // Fills the request on one controller, as it stands before the state is entered; entering the
    // state takes it up and clears the pending flag. The two bytes of the flags differ so that a
    // test can tell which part was used.
    void Request(int32_t controller, int32_t subState, uint32_t hash) {
        tRemoteControlRequest& request = mActor.GetAnimController(controller)->mRemoteControl;
        request.mPending = true;
        request.mSubState = subState;
        request.mAnimHash = hash;
        request.mFlags = 0x1234;
    }

    gametest::cTestActor mActor{mWorld};
    cRecordingWarper<cPositionWarper> mPosition{"partner position"};
    cRecordingWarper<cTimeWarper> mTime{"partner time"};
};

TEST_F(RemoteControl, ThePongStatePlaysTheRequestedAnimationOfTheSubStateWithItsWarpers) {
    Request(3, 30, 777);
    cAnimStateWorkspace& workspace = *mActor.GetAnimController(3)->GetLocalWorkspace(1);
    cAnimState& pong = StateNode(625);
    // Any value but 0 would do; it makes the restart of the time visible.
    workspace.mTime = 0.6f;
    pong.Enter(&mActor, &workspace, true);
    const tRemoteControlRequest& request = mActor.GetAnimController(3)->mRemoteControl;
    EXPECT_FALSE(request.mPending);
    EXPECT_EQ(request.mCurrentPartnerState, 625);
    // State 625 fills the PONG slot and leaves PING empty; in the upper body test 624 fills PING.
    const tRemoteControlSlot& slot = request.mSlots[tRemoteControlRequest::PONG];
    EXPECT_EQ(slot.mSubState, 30);
    EXPECT_EQ(slot.mAnimRef, Ref(30, 2));
    EXPECT_EQ(slot.mWorkspace, &workspace);
    EXPECT_EQ(slot.mFlags, 0x1234);
    EXPECT_TRUE(slot.mAbsoluteTranslationMode);
    EXPECT_EQ(workspace.mTime, 0.0f);
    ASSERT_EQ(workspace.mLayerCount, 1);
    EXPECT_EQ(workspace.mLayerRequests[0].mAnimRef, Ref(30, 2));
    EXPECT_EQ(workspace.mLayerRequests[0].mWeight, 1.0f);
    // The marker takes the low byte of the request's flags: 0x1234 & 0xFF = 0x34. An ordinary
    // state counts its marker up by one instead.
    EXPECT_EQ(workspace.mMarker, 0x34);
    EXPECT_EQ(request.mSlots[tRemoteControlRequest::PING].mWorkspace, nullptr);
    EXPECT_EQ(Focus(), (std::vector<std::string>{"gain partner position", "gain partner time"}));
    EXPECT_EQ(mActor.mStateCalls, std::vector<std::string>{"entered 3 625 changed"});

    // The slot answers its own workspace only.
    EXPECT_EQ(pong.GetExtraPositionWarperCount(&mActor, &workspace), 1);
    EXPECT_EQ(pong.GetExtraPositionWarper(&mActor, &workspace, 0), &mPosition);
    EXPECT_EQ(pong.GetExtraTimeWarper(&mActor, &workspace, 0), &mTime);
    EXPECT_EQ(pong.GetExtraTimeWarper(&mActor, &workspace, 1), nullptr);
    EXPECT_EQ(pong.GetExtraPoseWarperCount(&mActor, &workspace), 0);
    EXPECT_EQ(pong.GetExtraPositionWarperCount(&mActor, &mActor.Workspace(3, 0)), 0);
    // This query is given no workspace, so the answer depends on which one is current in the
    // controller. Workspace 0 does not own the slot and gives false; workspace 1 does and gives
    // the sub-state's mode.
    mActor.GetAnimController(3)->SetCurrentWorkspace(0);
    EXPECT_FALSE(pong.IsAbsoluteTranslationMode(&mActor));
    mActor.GetAnimController(3)->SetCurrentWorkspace(1);
    EXPECT_TRUE(pong.IsAbsoluteTranslationMode(&mActor));
    EXPECT_FALSE(pong.IsAbsoluteTranslationMode(nullptr));

    pong.Exit(&mActor, &workspace, true);
    // The slot was bound by reference, so it shows the state after Exit. Leaving tells the
    // borrowed warpers and then leaves the slot with no workspace, mode or warpers, so nothing of
    // state 30 carries on into the next request.
    EXPECT_EQ(slot.mWorkspace, nullptr);
    EXPECT_FALSE(slot.mAbsoluteTranslationMode);
    EXPECT_EQ(slot.mPositionWarpers.mCount + slot.mTimeWarpers.mCount + slot.mPoseWarpers.mCount, 0);
    EXPECT_EQ(Focus().back(), "lose partner time");
    EXPECT_EQ(mActor.mStateCalls.back(), "left 3 625");
}

TEST_F(RemoteControl, TheUpperBodyKeepsItsOwnRequestAndPartnerBlender) {
    // Each controller holds its own request, so the two states can be entered one after the other
    // without taking each other's sub-state.
    Request(0, 30, 777);
    Request(3, 31, 778);
    cAnimStateWorkspace& upper = mActor.Workspace(0, 0);
    cAnimStateWorkspace& main = mActor.Workspace(3, 0);
    StateNode(624).Enter(&mActor, &upper, true);
    StateNode(625).Enter(&mActor, &main, true);
    EXPECT_EQ(mActor.GetAnimController(0)->mRemoteControl.mSlots[tRemoteControlRequest::PING].mWorkspace, &upper);
    EXPECT_EQ(mActor.GetAnimController(3)->mRemoteControl.mSlots[tRemoteControlRequest::PONG].mSubState, 31);
    // The blender is looked up between the sub-states behind the two workspaces, 30 towards 31,
    // and not between 624 and 625. State 30 has a blender with that destination.
    cAnimStateBlender* blender = StateNode(624).GetPartnerBlender(&upper, &main);
    ASSERT_NE(blender, nullptr);
    EXPECT_EQ(blender->mDest, 31) << "the blender between the two sub-states";
    // In the other direction state 31 has no blender towards 30, so the default one is given.
    EXPECT_EQ(StateNode(624).GetPartnerBlender(&main, &upper), mManager->GetDefaultBlender());
    cAnimStateWorkspace& other = mActor.Workspace(3, 2);
    // State 40 is no remote-control state and this workspace owns no slot, so there is no partner
    // and the answer is null, not the default blender.
    other.mState = 40;
    EXPECT_EQ(StateNode(624).GetPartnerBlender(&upper, &other), nullptr);
}

TEST_F(RemoteControl, ARequestForNoStateOrAMissingAnimationOnlyClearsThePendingFlag) {
    // Peers name the sub-state: any id outside the states counts as a state without a node.
    const struct {
        // The first three ids lie outside the states, and 50 is a valid id without a node. State
        // 40 has a node but no references, and 30 has references but none with the hash 12345.
        int32_t mSubState;
        uint32_t mHash;
    } cases[] = {{ANIMSTATE_MAX, 777}, {5000, 777}, {-3, 777}, {40, 777}, {30, 12345}, {50, 777}};
    for (const auto& c : cases) {
        Request(3, c.mSubState, c.mHash);
        cAnimStateWorkspace& workspace = mActor.Workspace(3, 1);
        workspace.mTime = 0.6f;
        const int32_t marker = workspace.mMarker;
        StateNode(625).Enter(&mActor, &workspace, true);
        const tRemoteControlRequest& request = mActor.GetAnimController(3)->mRemoteControl;
        EXPECT_FALSE(request.mPending) << c.mSubState;
        // ANIMSTATE_MAX, one past the last id, stands for no state in both the request and the
        // slot.
        EXPECT_EQ(request.mCurrentPartnerState, ANIMSTATE_MAX) << c.mSubState;
        EXPECT_EQ(request.mSlots[tRemoteControlRequest::PONG].mSubState, ANIMSTATE_MAX) << c.mSubState;
        EXPECT_EQ(request.mSlots[tRemoteControlRequest::PONG].mWorkspace, nullptr) << c.mSubState;
        EXPECT_EQ(workspace.mMarker, marker) << c.mSubState;
        // The exact comparison holds because the time must not be written at all; likewise the
        // marker keeps its earlier value.
        EXPECT_EQ(workspace.mTime, 0.6f) << c.mSubState;
    }
    // The case with sub-state 30 matters here: its warpers exist, but they must not gain focus
    // when the animation is not found.
    EXPECT_TRUE(Focus().empty());
}

}  // namespace
