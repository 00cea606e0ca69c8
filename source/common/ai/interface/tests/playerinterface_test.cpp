// The player interface over a test pad behind a small control map: records, windows, claims, hold
// thresholds, sticks, tap rates, the battle suspension, the skill-move decoder, the slot guards, the
// watch's front-end part and the pads a menu over the game takes.
#include "source/common/ai/interface/playerinterface.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "library/frontendlib/common/femanager.h"
#include "library/frontendlib/common/fescreen.h"
#include "library/systemlib/common/thread.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/core/config.h"
#include "source/common/core/controller.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/core/tests/testinputdevice.h"
#include "source/common/fe/feinputowner.h"

namespace {

constexpr float DT = 1.0f / 40.0f;

// One input per command the tests press; the hand-to-hand X and A rows share their button.
constexpr const char* CONTROL_MAP =
    "COMMAND_PLAYER_JUMP( BUTTON_1, held, NONE, none, none)\n"
    "COMMAND_PLAYER_OBJECT_PICKUP( BUTTON_2, held, NONE, none, none)\n"
    "COMMAND_PLAYER_QUICK_ATTACK( BUTTON_R1, held, NONE, none, none)\n"
    "COMMAND_PLAYER_DODGE( BUTTON_R2, held, NONE, none, none)\n"
    "COMMAND_PLAYER_CHARGE( BUTTON_L2, held, NONE, none, none)\n"
    "COMMAND_PLAYER_CHARGEATTACK_SHORT( BUTTON_R3, held, NONE, none, none)\n"
    "COMMAND_PLAYER_CHARGEATTACK_LONG( BUTTON_L3, held, NONE, none, none)\n"
    "COMMAND_PLAYER_QUICK_TIMED_RELEASE( BUTTON_BACK, held, NONE, none, none)\n"
    "COMMAND_PLAYER_RELEASE_PRIMED( BUTTON_START, held, NONE, none, none)\n"
    "COMMAND_PLAYER_HAND_TO_HAND_SHIFT( BUTTON_L1, held, NONE, none, none)\n"
    "COMMAND_PLAYER_HAND_TO_HAND_X_HELD( BUTTON_3, held, NONE, none, none)\n"
    "COMMAND_PLAYER_HAND_TO_HAND_X_RELEASED( BUTTON_3, released, NONE, none, none)\n"
    "COMMAND_PLAYER_HAND_TO_HAND_X_PRESSED( BUTTON_3, pressed, NONE, none, none)\n"
    "COMMAND_PLAYER_HAND_TO_HAND_A_HELD( BUTTON_4, held, NONE, none, none)\n"
    "COMMAND_PLAYER_HAND_TO_HAND_A_RELEASED( BUTTON_4, released, NONE, none, none)\n"
    "COMMAND_PLAYER_HAND_TO_HAND_A_PRESSED( BUTTON_4, pressed, NONE, none, none)\n"
    "COMMAND_PLAYER_X( LEFT_THUMBSTICK_X, held, NONE, none, none)\n"
    "COMMAND_PLAYER_Y( LEFT_THUMBSTICK_Y, held, NONE, none, none)\n"
    "COMMAND_PLAYER_RUN_MAG( LEFT_THUMBSTICK_MAG, held, NONE, none, none)\n";

class PlayerInterfaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitThreads();
        cController::Init(NUM_CONTROL_ACTIONS, GetControlActionMask, GetControlActionName);
        cController::mControllerUpdateMutex.Lock();  // the test runs the frames by hand
        cController::SetDeviceInSlot(0, &mPad);
        cController::LoadControlMap(0, CONTROL_MAP);
        cController::SetState(1);
        mWorld = std::make_unique<gametest::cGameWorld>();
        mPlayer = mWorld->Scene().GetPlayer(0);
        ASSERT_NE(mPlayer, nullptr);
        mPlayer->mControllerIndex = 0;
        mInput = mWorld->Scene().GetPlayerInterface();
        ASSERT_NE(mInput, nullptr);
        mSavedAllSkills = gConfig.enable_all_skill_moves;
    }
    void TearDown() override {
        gConfig.enable_all_skill_moves = mSavedAllSkills;
        mWorld.reset();
        cController::SetDeviceInSlot(0, nullptr);
        cController::mControllerUpdateMutex.Unlock();
        cController::Shutdown();
        ShutdownThreads();
    }
    // One frame with these inputs held (every other input of the map up).
    void Frame(std::initializer_list<int32_t> held = {}, float x = 0.0f, float y = 0.0f, float m = 0.0f) {
        for (int32_t code : {BUTTON_1, BUTTON_2, BUTTON_3, BUTTON_4, BUTTON_R1, BUTTON_R2, BUTTON_R3, BUTTON_L1,
                             BUTTON_L2, BUTTON_L3, BUTTON_BACK, BUTTON_START}) {
            bool down = false;
            for (int32_t h : held) down = down || h == code;
            mPad.Set(code, down ? 1.0f : 0.0f);
        }
        mPad.Set(LEFT_THUMBSTICK_X, x);
        mPad.Set(LEFT_THUMBSTICK_Y, y);
        mPad.Set(LEFT_THUMBSTICK_MAG, m);
        cController::Update(nullptr);
        mNow += DT;
        mWorld->Scene().SetElapsedSeconds(mNow);
        mInput->Update(DT);
    }
    void Frames(int32_t count, std::initializer_list<int32_t> held = {}) {
        for (int32_t i = 0; i < count; ++i) Frame(held);
    }
    const cPlayerInterface::tActionRecord& Record(int32_t action) const {
        return mInput->GetSlot(0)->mActions[action];
    }

    cTestInputDevice mPad;
    std::unique_ptr<gametest::cGameWorld> mWorld;
    cGameActor* mPlayer = nullptr;
    cPlayerInterface* mInput = nullptr;
    float mNow = 0.0f;
    bool mSavedAllSkills = false;
};

TEST(PlayerActionTable, WindowsFiltersAndTheBattleSetFollowTheTable) {
    const std::map<int32_t, float> windows = {{0, 0.5f},  {12, 0.7f}, {14, 0.2f},  {15, 0.2f}, {28, 0.7f},
                                              {53, 0.5f}, {55, 0.7f}, {57, 0.7f},  {58, 0.7f}, {59, 1.5f},
                                              {60, 0.65f}, {83, 0.5f}, {84, 0.5f}, {85, 0.5f}, {86, 0.5f}};
    const auto suspended = [](int32_t a) {
        return (a >= 3 && a <= 5) || (a >= 7 && a <= 12) || (a >= 14 && a <= 17) || a == 19 || a == 26 || a == 27 ||
               (a >= 29 && a <= 33) || a == 35 || (a >= 41 && a <= 45) || (a >= 53 && a <= 87);
    };
    for (int32_t action = 0; action < PLAYERBUTTON_COUNT; ++action) {
        const tPlayerAction& row = gPlayerActions[action];
        const auto window = windows.find(action);
        EXPECT_EQ(row.mWindow, window != windows.end() ? window->second : 0.0f) << action;
        EXPECT_EQ(row.mBattleSuspended, suspended(action)) << action;
        const ePlayerActionFilter filter = action == 8    ? PLAYER_FILTER_HOLD_SHORT
                                           : action == 9  ? PLAYER_FILTER_HOLD_LONG
                                           : action == 10 ? PLAYER_FILTER_AFTER_CHARGE
                                                          : PLAYER_FILTER_NONE;
        EXPECT_EQ(row.mFilter, filter) << action;
    }
    for (int32_t action : {55, 56, 57, 58, 94}) EXPECT_EQ(gPlayerActions[action].mCommand, COMMAND_NO_COMMAND);
    EXPECT_EQ(gPlayerActions[10].mCommand, gPlayerActions[7].mCommand);
    EXPECT_EQ(gPlayerActions[83].mCommand, gPlayerActions[79].mCommand);
    EXPECT_STREQ(gPlayerActions[0].mName, "PLAYERBUTTON_JUMP");
    EXPECT_EQ(FindPlayerButtonNoCase("playerbutton_hand_to_hand_shift"), 70);
}

TEST_F(PlayerInterfaceTest, AResetRecordAndTheSceneObject) {
    const cPlayerInterface::tActionRecord& record = Record(5);
    EXPECT_EQ(record.mPressed + record.mClaimRequested + record.mClaimed, 0);
    EXPECT_EQ(record.mHeldTime, 0.0f);
    EXPECT_EQ(record.mPressStart, 0.0f);
    EXPECT_EQ(record.mLastPressTime, -9999.0f);
    EXPECT_EQ(record.mThresholdFired, 1);
    EXPECT_EQ(mInput->GetIndex(), 1);  // object 1 of the scene's fourteen
    const uint32_t before = mInput->GetUpdateCount();
    mWorld->Scene().UpdateSubObjects(DT);
    EXPECT_EQ(mInput->GetUpdateCount(), before + 1);
}

TEST_F(PlayerInterfaceTest, ResettingTheControllerRecordsClearsEverySlotWithOrWithoutSplitInput) {
    const tFEScreenHooks saved = cFEScreen::GetHooks();
    for (const bool split : {false, true}) {
        tFEScreenHooks hooks = saved;
        hooks.mSplitInput = split ? +[] { return true; } : nullptr;
        cFEScreen::SetHooks(hooks);
        for (const int32_t slot : {0, 7, 8, 15}) {
            mInput->SetActionState(slot, 5, true);
            mInput->SetActionTime(slot, 5, 3.0f);
        }
        mInput->ResetControllerRecords();
        for (const int32_t slot : {0, 7, 8, 15}) {
            const cPlayerInterface::tActionRecord& record = mInput->GetSlot(slot)->mActions[5];
            EXPECT_EQ(record.mPressed, 0) << "split " << split << " slot " << slot;
            EXPECT_EQ(record.mLastPressTime, -9999.0f) << "split " << split << " slot " << slot;
            EXPECT_EQ(record.mThresholdFired, 1) << "split " << split << " slot " << slot;
        }
    }
    cFEScreen::SetHooks(saved);
}

TEST_F(PlayerInterfaceTest, ABufferedPressCountsForItsWindowUntilCleared) {
    struct tCase {
        int32_t mWaitFrames;  // after the release
        bool mClear;
        bool mSeen;
    } cases[] = {{16, false, true}, {24, false, false}, {4, true, false}};  // 0.4 s, 0.6 s
    for (const tCase& c : cases) {
        mInput->ResetAction(mPlayer, 0);
        Frame({BUTTON_1});
        Frames(c.mWaitFrames);
        if (c.mClear) mInput->ClearActionTime(mPlayer, 0);
        EXPECT_EQ(mInput->IsActionPressed(mPlayer, 0, true), c.mSeen) << c.mWaitFrames;
        EXPECT_EQ(Record(0).mClaimRequested, 0);  // a windowed press is never claimed
    }
}

TEST_F(PlayerInterfaceTest, AConsumingReaderKeepsThePressClaimedFromOthers) {
    Frame({BUTTON_2});
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_TRUE(mInput->IsActionPressed(mPlayer, 6, true));
        Frame({});  // the button is up, but the claim keeps the record unread
        EXPECT_FALSE(mInput->IsActionPressed(mPlayer, 6, false));
        EXPECT_TRUE(Record(6).mClaimed);
    }
    Frame({});  // the reader stopped asking: the record is read again
    EXPECT_FALSE(Record(6).mClaimed);
    EXPECT_FALSE(mInput->IsActionPressed(mPlayer, 6, true));

    // A scripted press is seen by consuming readers only.
    mInput->SetActionState(0, 94, true);
    EXPECT_FALSE(mInput->IsActionPressed(mPlayer, 94, false));
    EXPECT_TRUE(mInput->IsActionPressed(mPlayer, 94, true));
}

TEST_F(PlayerInterfaceTest, ChargeAttacksFireOncePerPressAtTheirThresholds) {
    Frame({});  // a reset record's threshold counts as fired until the button is seen up
    for (const auto& [action, button, threshold] : {std::tuple{8, BUTTON_R3, 0.175f}, {9, BUTTON_L3, 0.275f}}) {
        int32_t fired = 0;
        float heldWhenFired = 0.0f;
        float heldBefore = 0.0f;
        for (int32_t i = 0; i < 30; ++i) {
            const float before = mInput->GetActionHeldTime(0, action);
            Frame({button});
            if (Record(action).mPressed) {
                ++fired;
                heldWhenFired = mInput->GetActionHeldTime(0, action);
                heldBefore = before;
            }
        }
        EXPECT_EQ(fired, 1) << action;
        EXPECT_GE(heldWhenFired, threshold);
        EXPECT_LT(heldBefore, threshold);
        // The fired charge swallows the next timed release; the release of a primed throw clears it.
        Frame({});
        EXPECT_TRUE(mInput->GetSlot(0)->mChargeFired);
    }
    Frame({BUTTON_BACK});
    EXPECT_FALSE(Record(11).mPressed);
    EXPECT_FALSE(mInput->GetSlot(0)->mChargeFired);
    Frame({});
    Frame({BUTTON_BACK});
    EXPECT_TRUE(Record(11).mPressed);

    // The charge (10) reads as pressed only once action 7 has been held 0.15 s.
    Frames(2);
    float heldBefore = 0.0f;
    for (int32_t i = 0; i < 10 && !Record(10).mPressed; ++i) {
        heldBefore = mInput->GetActionHeldTime(0, 7);
        Frame({BUTTON_L2});
    }
    EXPECT_TRUE(Record(10).mPressed);
    EXPECT_GE(mInput->GetActionHeldTime(0, 7), 0.15f);
    EXPECT_LT(heldBefore, 0.15f);
}

TEST_F(PlayerInterfaceTest, TheMoveStickLatchesSteadyDeflectionsOnly) {
    // A flick of 1/20 s (two frames) leaves nothing behind.
    Frame({}, 1.0f, 0.0f, 1.0f);
    Frame({}, 1.0f, 0.0f, 1.0f);
    for (int32_t i = 0; i < 3; ++i) Frame({});
    float offset[3];
    float weight = -1.0f;
    EXPECT_FALSE(mInput->GetTargetA(mPlayer, offset, &weight));
    EXPECT_EQ(weight, 0.0f);

    // Held 0.2 s then released: the latch survives the release by 1/15 s.
    for (int32_t i = 0; i < 8; ++i) Frame({}, 0.0f, -1.0f, 0.9f);
    EXPECT_TRUE(mInput->GetTargetB(mPlayer, offset, &weight));
    EXPECT_FLOAT_EQ(weight, 0.9f);
    EXPECT_FLOAT_EQ(mInput->GetSlotValueB(mPlayer), 1.0f);  // forward is minus the stick's y
    int32_t keptFrames = 0;
    for (int32_t i = 0; i < 6; ++i) {
        Frame({});
        if (mInput->GetTargetA(mPlayer, offset, &weight)) ++keptFrames;
    }
    // The steady time restarts on the release frame; then 1/15 s of rest is kept.
    EXPECT_GE(keptFrames, 2);
    EXPECT_LE(keptFrames, 4);
    EXPECT_FALSE(mInput->GetTargetA(mPlayer, offset, &weight));

    // Under the dead zone the stick reads as centred.
    for (int32_t i = 0; i < 3; ++i) Frame({}, 0.05f, 0.0f, 0.05f);
    EXPECT_FALSE(mInput->GetTargetB(mPlayer, offset, &weight));
    EXPECT_EQ(mInput->GetSlot(0)->mMove.mRight, 0.0f);
}

TEST_F(PlayerInterfaceTest, ABattleSuspensionKeepsABufferedDodgeButNotAnAttack) {
    Frame({BUTTON_R2, BUTTON_R1});
    Frame({});
    mInput->SuspendActionsForBattle(mPlayer);
    EXPECT_TRUE(mInput->IsActionPressed(mPlayer, 28, true));
    EXPECT_EQ(Record(4).mLastPressTime, -9999.0f);
    EXPECT_NE(Record(28).mLastPressTime, -9999.0f);
}

TEST_F(PlayerInterfaceTest, TheTapRateFollowsPressesAndDecays) {
    // Presses 0.2 s apart: rate = 0.2 / (0.5 d) + 0.8 rate. A reset record starts its press at 0 until
    // the button has been seen up.
    Frame({});
    float expected = 0.0f;
    float lastStart = 0.0f;
    for (int32_t press = 0; press < 3; ++press) {
        Frame({BUTTON_R1});
        const float start = Record(4).mPressStart;
        expected = 0.2f * (1.0f / (0.5f * (start - lastStart))) + 0.8f * expected;
        lastStart = start;
        EXPECT_NEAR(mInput->GetSlot(0)->mTapRates[0].mRate, expected, 1e-4f);
        Frames(7);
    }
    // Idle past 0.5 s: 0.5 less each frame, never below 0.
    Frames(20);
    const float before = mInput->GetSlot(0)->mTapRates[0].mRate;
    Frame({});
    EXPECT_NEAR(mInput->GetSlot(0)->mTapRates[0].mRate, std::max(0.0f, before - 0.5f), 1e-5f);
    Frames(40);
    EXPECT_EQ(mInput->GetSlot(0)->mTapRates[0].mRate, 0.0f);
}

TEST_F(PlayerInterfaceTest, SkillMovesFollowTheRuleOrder) {
    gConfig.enable_all_skill_moves = true;
    struct tCase {
        const char* mWhat;
        std::initializer_list<int32_t> mHeld;
        int32_t mHeldFrames;
        bool mRelease;
        int32_t mMove;
    } cases[] = {
        {"shift with A held in window: foot sweep", {BUTTON_L1, BUTTON_4}, 10, false, 5},
        {"shift with A held too long", {BUTTON_L1, BUTTON_4}, 20, false, 17},
        {"shift with A tapped: curb stomp", {BUTTON_L1, BUTTON_4}, 3, true, 8},
        {"X held in window: haymaker", {BUTTON_3}, 10, false, 0},
        {"X tapped: the plain strike", {BUTTON_3}, 3, true, 16},
        {"shift with X tapped: front kick (no zombie for field goal)", {BUTTON_L1, BUTTON_3}, 3, true, 7},
        {"nothing", {}, 3, false, 17},
    };
    for (const tCase& c : cases) {
        mInput->Init();
        Frames(2);
        for (int32_t i = 0; i < c.mHeldFrames; ++i) Frame(c.mHeld);
        if (c.mRelease && c.mHeld.size() == 2) Frame({BUTTON_L1});  // the shift stays down
        if (c.mRelease && c.mHeld.size() == 1) Frame({});
        EXPECT_EQ(mInput->ChooseSkillMove(mPlayer), c.mMove) << c.mWhat;
    }
    // Carrying: only X pressed answers, with 16.
    mPlayer->GetStatusInfo().mCarriedObject = mPlayer;
    Frame({BUTTON_3});
    EXPECT_EQ(mInput->ChooseSkillMove(mPlayer), 16);
    mPlayer->GetStatusInfo().mCarriedObject = nullptr;
}

TEST_F(PlayerInterfaceTest, SlotsAndActionsOutsideTheTablesAnswerNothingAndWriteNothing) {
    for (int32_t slot : {-1, 16, 99}) {
        mPlayer->mControllerIndex = slot;
        EXPECT_FALSE(mInput->IsActionPressed(mPlayer, 0, true));
        EXPECT_EQ(mInput->GetActionFlag(mPlayer, 0), 0);
        EXPECT_EQ(mInput->ChooseSkillMove(mPlayer), 17);
        EXPECT_EQ(mInput->GetActionHeldTime(slot, 0), -1.0f);
        EXPECT_FALSE(mInput->PassHoldThreshold(slot, 8, 0.0f));
        mInput->SetActionState(slot, 0, true);
        mInput->UpdateAction(slot, 0, DT);
        mInput->ResetAction(mPlayer, 0);
    }
    mPlayer->mControllerIndex = 0;
    for (int32_t action : {-1, 95, 1000}) {
        EXPECT_FALSE(mInput->IsActionPressed(mPlayer, action, true));
        EXPECT_EQ(mInput->GetActionHeldTime(0, action), -1.0f);
        mInput->SetActionState(0, action, true);
        mInput->UpdateAction(0, action, DT);
        mInput->ClearActionTime(mPlayer, action);
    }
    for (int32_t action = 0; action < PLAYERBUTTON_COUNT; ++action) EXPECT_EQ(Record(action).mPressed, 0);
}

}  // namespace

// An action the test interpreter holds reads as a held button until it is let go; the phone action is
// asked only while the mission manager has calls queued at level 2 or 3.
TEST_F(PlayerInterfaceTest, AScriptedActionIsHeldAndThePhoneIsAskedOnlyForQueuedCalls) {
    constexpr int32_t PHONE = 38;
    mInput->SetScriptedAction(0, PHONE, true);
    Frames(2);
    EXPECT_TRUE(mInput->IsActionPressed(mPlayer, PHONE, false));
    cAIManager* ai = mWorld->Scene().GetAIManager();
    cMissionManager* missions = ai != nullptr ? ai->GetMissionManager() : nullptr;
    ASSERT_NE(missions, nullptr);
    // A ringing call at the level (none for level 0); a waiting call at level 0 is queued but never rung.
    const struct {
        int32_t mRingingLevel;
        bool mQueuedElsewhere;
        bool mExpected;
    } cases[] = {{0, false, false}, {0, true, false}, {1, false, false}, {2, false, true}, {3, true, true}};
    for (const auto& c : cases) {
        missions->ClearRadioQueues();
        cMissionManager::tRadioCall ringing;
        ringing.mState = cMissionManager::RADIO_STATE_RINGING;
        if (c.mRingingLevel > 0) {
            ASSERT_TRUE(missions->PushRadioCall(c.mRingingLevel, ringing));
        }
        cMissionManager::tRadioCall waiting;
        waiting.mState = 1;
        if (c.mQueuedElsewhere) {
            ASSERT_TRUE(missions->PushRadioCall(0, waiting));
        }
        EXPECT_EQ(missions->GetActiveQueueLevel(), c.mRingingLevel);
        EXPECT_EQ(mInput->IsPhoneRequested(mPlayer), c.mExpected) << c.mRingingLevel << " " << c.mQueuedElsewhere;
    }
    missions->ClearRadioQueues();
    mInput->SetScriptedAction(0, PHONE, false);
    Frames(1);
    EXPECT_FALSE(mInput->IsPhoneRequested(mPlayer));
}

// A scripted tap in a slot without a pad: the interface has not been updating the slot, and the
// tap's first frame down is still a new press, the next frame up.
TEST_F(PlayerInterfaceTest, AScriptedTapInASlotWithoutAPadIsANewPressOnItsFirstFrame) {
    constexpr int32_t MINIGAME_A = 48;
    cGameActor* second = mWorld->Scene().GetPlayer(1);
    ASSERT_NE(second, nullptr);
    second->mControllerIndex = 1;
    Frames(3);
    for (int32_t tap = 0; tap < 2; ++tap) {
        mInput->SetScriptedTaps(1, MINIGAME_A, 1);
        Frame();
        EXPECT_TRUE(mInput->IsActionNewlyPressed(second, MINIGAME_A)) << tap;
        Frame();
        EXPECT_FALSE(mInput->IsActionNewlyPressed(second, MINIGAME_A)) << tap;
        EXPECT_FALSE(mInput->IsActionPressed(second, MINIGAME_A, false)) << tap;
    }
}

// A slot without a pad is updated only while the interpreter holds something in it: letting the last
// held action go still reaches the record, so the action reads as released, not held for ever.
TEST_F(PlayerInterfaceTest, AScriptedReleaseInASlotWithoutAPadLetsTheActionGo) {
    constexpr int32_t MINIGAME_A = 48;
    cGameActor* second = mWorld->Scene().GetPlayer(1);
    ASSERT_NE(second, nullptr);
    second->mControllerIndex = 1;
    mInput->SetScriptedAction(1, MINIGAME_A, true);
    Frame();
    EXPECT_TRUE(mInput->IsActionPressed(second, MINIGAME_A, false));
    mInput->SetScriptedAction(1, MINIGAME_A, false);
    Frames(2);
    EXPECT_FALSE(mInput->IsActionPressed(second, MINIGAME_A, false));
    EXPECT_EQ(mInput->GetActionFlag(second, MINIGAME_A), 0);
    EXPECT_LT(mInput->GetActionHeldTime(1, MINIGAME_A), 0.001f);
}

// A pushable reads its input through its owner's slot; a pushable nobody holds (slot 16) or any slot
// outside 0..15 reads nothing, and a write there changes nothing.
TEST(PlayerInterfacePushableInput, OnlySlotsZeroToFifteenCarryInput) {
    cPlayerInterface input;
    cPlayerInterface::tPushableInput held;
    held.mSteer = -0.25f;
    held.mPull = true;
    held.mGo[1] = true;
    input.SetPushableInput(15, held);
    input.SetPushableInput(16, held);
    input.SetPushableInput(-1, held);
    EXPECT_FLOAT_EQ(input.GetPushableInput(15).mSteer, -0.25f);
    EXPECT_TRUE(input.GetPushableInput(15).mPull);
    EXPECT_TRUE(input.GetPushableInput(15).mGo[1]);
    for (int32_t slot : {16, -1, 0}) {
        EXPECT_EQ(input.GetPushableInput(slot).mSteer, 0.0f) << slot;
        EXPECT_FALSE(input.GetPushableInput(slot).mPull) << slot;
    }
    input.SetPendingNPCRequest(3, 1);
    input.SetPendingNPCRequest(16, 1);
    EXPECT_EQ(input.GetPendingNPCRequest(3), 1);
    EXPECT_EQ(input.GetPendingNPCRequest(16), 0);
}

// The front end's part of the watch: none with no screen up or over the wardrobe, the in-game overlay's
// way open. And while a menu the overlay opened takes the pads, the player's presses are not read.
TEST_F(PlayerInterfaceTest, TheWatchNeedsTheOverlayAndAMenuOverTheGameTakesThePads) {
    cDynamicProp* watch = mWorld->MakeProp("crate");
    ASSERT_NE(watch, nullptr);
    mPlayer->GetStatusInfo().mWatchProp = tPropHandle::Of(watch);
    const struct {
        int32_t mScreen;
        bool mWatch;
    } cases[] = {{cFEManager::IN_GAME_OVERLAY_SCREEN, true}, {cFEManager::NO_SCREEN, false}, {59, false}};
    for (const auto& c : cases) {
        cFEManager::SetCurrentScreenId(c.mScreen);
        EXPECT_EQ(mInput->CanUseWatch(mPlayer), c.mWatch) << c.mScreen;
    }
    cFEManager::SetCurrentScreenId(cFEManager::NO_SCREEN);
    mPlayer->GetStatusInfo().mWatchProp.Clear();

    cFEInputOwner::SetMenuOpen(true);
    mInput->ResetAction(mPlayer, 0);
    Frame({BUTTON_1});
    EXPECT_FALSE(mInput->IsActionPressed(mPlayer, 0, false)) << "the menu has the pad";
    cFEInputOwner::SetMenuOpen(false);
    Frames(2);
    Frame({BUTTON_1});
    EXPECT_TRUE(mInput->IsActionPressed(mPlayer, 0, false));
}
