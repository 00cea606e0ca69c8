// The on-foot logic over a player actor whose state sets answer from the state a case puts it in: the
// chain's order as (pressed actions, current state, expected command) cases, the permission byte, the
// turn limit's table, and the zombie-near scan over an updating list the test fills.
#include "source/common/ai/playerai/playeraionfootlogic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/door.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/pokertable.h"
#include "source/common/ai/environmentmanager/slotmachine.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/environmentmanager/tests/testprops.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/ai/minigamemanager/tests/recordingminigame.h"
#include "source/common/assets/assetfactoryobjects/item/gameobjectitems.h"
#include "source/common/assets/layoutobjects.h"
#include "source/common/ai/tests/lonezombie.h"
#include "source/common/animation/animstatecontroller.h"
#include "source/common/animation/animwarpers.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/gameactors/tests/animstatefixture.h"
#include "source/common/camera/cameralogiccomponents.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

using gametest::cGameWorld;
constexpr float PI = 3.14159265f;

std::vector<std::pair<int32_t, int32_t>> gSent;  // (event type, line)
// What each sent event carried that the object rows decide: the remark's kind, the inventory kind,
// the drop flag, the revival's reviver and prop (1 and 2), the engagement's action; 0 otherwise.
std::vector<int32_t> gSentDetail;

void RecordSend(const cGameActor&, cBroadcastEvent& event, const char*, int32_t line) {
    gSent.emplace_back(event.mBroadcastType, line);
    int32_t detail = 0;
    switch (event.mBroadcastType) {
        case cAudioOnVardoBroadcastEvent::TYPE:
            detail = static_cast<cAudioOnVardoBroadcastEvent&>(event).mAudioOnVardoType;
            break;
        case cPlayerAttachToObjectDataBroadcastEvent::TYPE:
            detail = static_cast<cPlayerAttachToObjectDataBroadcastEvent&>(event).mState;
            break;
        case cPrepForPlayerPropAttachmentBroadcastEvent::TYPE:
            detail = static_cast<cPrepForPlayerPropAttachmentBroadcastEvent&>(event).mFlag ? 1 : 0;
            break;
        case cPlayerRevivalBroadcastEvent::TYPE: {
            const auto& revival = static_cast<cPlayerRevivalBroadcastEvent&>(event);
            detail = (revival.mReviving != nullptr ? 1 : 0) + (revival.mProp != nullptr ? 2 : 0);
            break;
        }
        case cPropEngagmentBroadcastEvent::TYPE:
            detail = static_cast<cPropEngagmentBroadcastEvent&>(event).mAction;
            break;
        default: break;
    }
    gSentDetail.push_back(detail);
}

// The logic with the world in the test's hands: pressed and held actions, the two targets, the clock,
// the weapon mode flag and the zombie list.
class cTestOnFoot : public cPlayerAIOnFootLogic {
public:
    using cPlayerAIOnFootLogic::cPlayerAIOnFootLogic;
    std::set<int32_t> mPressed;
    std::set<int32_t> mHeld;
    std::vector<int32_t> mCleared;
    bool mHasTargetB = false;
    COORD3 mTargetB{0.0f, 0.0f, 1.0f};
    float mWeightB = 1.0f;
    float mNow = 10.0f;
    float mDt = 1.0f / 30.0f;
    bool mWeaponMode = false;
    int32_t mSkillMove = cHumanStatusInfo::NO_SKILL_MOVE;
    cZombieManager mZombies;
    // The object rows' world.
    int32_t mMiniGame = cMiniGameManager::MINIGAME_NONE;
    bool mTogether = true;
    bool mHost = true;
    bool mOnlineCoop = false;
    std::set<int32_t> mTransitions{458, 150};
    bool mInventoryUsable = true;
    bool mFreeSlot = true;
    cDynamicProp* mStowed = nullptr;
    bool mPlaceClear = true;
    float mSlotValueA = 0.0f;
    bool mInteractiveProp = false;
    int32_t mHangUps = 0;
    std::vector<std::string> mTelemetry;
    std::vector<std::string> mCinematics;
    bool mAimActive = false;
    int32_t mAimAsks = 0;
    // The pause button's world.
    bool mSkipDown = false;
    bool mFrontEndHolds = false;
    int32_t mPauseMenuAsks = 0;
    int32_t mQueueLevel = -1;  // -1: the mission manager's own calls

protected:
    bool IsActionPressed(const cGameActor&, int32_t action, bool consume) override {
        const bool pressed = mPressed.count(action) != 0;
        if (pressed && consume) mPressed.erase(action);
        return pressed;
    }
    bool IsActionHeld(const cGameActor&, int32_t action) override { return mHeld.count(action) != 0; }
    int32_t ChooseSkillMove(cGameActor&) override { return mSkillMove; }
    bool GetTargetA(const cGameActor&, COORD3&, float&) override { return false; }
    bool GetTargetB(const cGameActor&, COORD3& offset, float& weight) override {
        if (!mHasTargetB) return false;
        offset = mTargetB;
        weight = mWeightB;
        return true;
    }
    float GetSlotValueA(const cGameActor&) override { return mSlotValueA; }
    void ClearActionTime(const cGameActor&, int32_t action) override { mCleared.push_back(action); }
    float Now() const override { return mNow; }
    float FrameStep() const override { return mDt; }
    bool IsWeaponModeSet() const override { return mWeaponMode; }
    bool IsWeaponAimActive() const override { return mAimActive; }
    void SetWeaponAimActive(bool active) override {
        mAimActive = active;
        ++mAimAsks;
    }
    const cZombieManager* Zombies() const override { return &mZombies; }
    void GetCameraView(float& yaw, float& blend) const override {
        yaw = 0.0f;
        blend = 0.0f;
    }
    int32_t ActiveMiniGame() const override { return mMiniGame; }
    bool IsOnlineCoop() const override { return mOnlineCoop; }
    bool IsHostOrOfflineHere() const override { return mHost; }
    bool ArePlayersTogetherAt(const COORD3&) const override { return mTogether; }
    bool MainHasTransition(const cGameActor&, int32_t state) override { return mTransitions.count(state) != 0; }
    bool CanUseInventory(cGameActor&) override { return mInventoryUsable; }
    bool HasFreeInventorySlot(cGameActor&) override { return mFreeSlot; }
    cDynamicProp* StowedCurrentItem(cGameActor&) override { return mStowed; }
    bool IsPlaceClear(const COORD3&, const COORD3&) override { return mPlaceClear; }
    void HangUpPhone(cGameActor&) override { ++mHangUps; }
    bool HasInteractiveHeldProp(const cGameActor&) override { return mInteractiveProp; }
    void ReportTelemetry(const char* report, const COORD3&, const char* text) override {
        mTelemetry.push_back(std::string(report) + " " + text);
    }
    void StartCinematic(const cGameActor&, const char* name) override { mCinematics.push_back(name); }
    bool IsSkipCommandDown(const cGameActor&) const override { return mSkipDown; }
    bool IsFrontEndHoldingInput() const override { return mFrontEndHolds; }
    void NotifyOpenPauseMenu(cGameActor&) override { ++mPauseMenuAsks; }
    tPhoneCalls PhoneCalls() const override {
        tPhoneCalls calls = cPlayerAIOnFootLogic::PhoneCalls();
        if (mQueueLevel >= 0) calls.mActiveQueueLevel = mQueueLevel;
        return calls;
    }
};

class OnFootLogic : public ::testing::Test {
protected:
    OnFootLogic() {
        mPlayer = mWorld.Scene().GetActorManager()->GetPlayer(0);
        mPlayer->ResetForPlayer(0);
        mPlayer->SetInactive(false);
        Status().SetHealth(100.0f);
        mLogic.Reset();
        mLogic.SetSender(RecordSend);
        gSent.clear();
        gSentDetail.clear();
    }
    cHumanStatusInfo& Status() { return mPlayer->GetStatusInfo(); }
    void Facial(int32_t state) { mPlayer->GetAnimController(cGameActor::FACIAL_ANIM_CONTROLLER)->mCurrentState = state; }
    tActorCommand Run() {
        tActorCommand command;
        EXPECT_TRUE(mLogic.Execute(mPlayer, &command));
        return command;
    }

    cGameWorld mWorld;
    cPlayerActor* mPlayer = nullptr;
    cTestOnFoot mLogic{&mWorld.Scene(), 7};
};

// Each case: what is pressed or held, the state and what the memory and status hold; the row that
// takes the frame and the command it writes.
TEST_F(OnFootLogic, TheChainTakesTheFirstRowThatAnswers) {
    struct tCase {
        const char* mName;
        std::set<int32_t> mPressed;
        std::set<int32_t> mHeld;
        int32_t mState;
        float mHealth;
        bool mDowned;
        bool mGrappleRelease;
        int32_t mTurnValue;
        bool mTargetB;
        bool mWeaponMode;
        int32_t mExpectedRow;
        int32_t mExpectedGoal;
    };
    const tCase cases[] = {
        {"nothing pressed stands", {}, {}, 891, 100.0f, false, false, 0, false, false, 34, GOAL_IDLE},
        {"dead whatever is pressed", {28, 0, 14}, {79}, 891, 0.0f, false, false, 0, true, false, 7, GOAL_DEAD},
        {"downed call", {80}, {}, 891, 0.0f, true, false, 0, false, false, 6, GOAL_DEAD},
        {"downed without a call", {}, {}, 891, 0.0f, true, false, 0, false, false, 7, GOAL_DEAD},
        {"grapple release before death", {}, {}, 891, 0.0f, false, true, 0, false, false, 2, GOAL_IDLE},
        {"grapple release refused in 881", {}, {}, 881, 100.0f, false, true, 0, false, false, 34, GOAL_IDLE},
        {"struggle in a grapple", {}, {81}, 305, 100.0f, false, false, 0, true, false, 9, GOAL_IDLE},
        {"struggle needs a grapple state", {}, {81}, 891, 100.0f, false, false, 0, false, false, 34, GOAL_IDLE},
        {"turn value before the dodge", {28}, {}, 891, 100.0f, false, false, 3, false, false, 10, GOAL_HOLDZOMBIE},
        {"dodge before walking", {28}, {}, 891, 100.0f, false, false, 0, true, false, 23, GOAL_DODGE},
        {"dodge refused in weapon mode", {28}, {}, 891, 100.0f, false, false, 0, false, true, 34, GOAL_IDLE},
        {"walking", {}, {}, 891, 100.0f, false, false, 0, true, false, 32, GOAL_RUN},
        {"no walking in weapon mode", {}, {}, 891, 100.0f, false, false, 0, true, true, 34, GOAL_IDLE},
    };
    for (const tCase& c : cases) {
        mLogic.Reset();
        mLogic.mPressed = c.mPressed;
        mLogic.mHeld = c.mHeld;
        mLogic.mHasTargetB = c.mTargetB;
        mLogic.mWeaponMode = c.mWeaponMode;
        PutInAnimState(mPlayer, c.mState);
        Status().SetHealth(c.mHealth);
        Status().mDowned = c.mDowned;
        mLogic.Memory(*mPlayer).mGrappleReleaseRequest = c.mGrappleRelease;
        mLogic.Memory(*mPlayer).mTurnValue = c.mTurnValue;
        const tActorCommand command = Run();
        EXPECT_EQ(mLogic.GetLastRow(*mPlayer), c.mExpectedRow) << c.mName;
        EXPECT_EQ(command.mType, c.mExpectedGoal) << c.mName;
        EXPECT_FALSE(mLogic.Memory(*mPlayer).mGrappleReleaseRequest) << c.mName << ": the request is used up";
    }
}

// The pre-step hands the face buttons' move to the chain: a bare-handed X press (move 16) starts the
// unarmed move (row 21, the attack goal) in its frame and for a short while after, as the press itself
// is seen in one frame only; then the player stands again. Weapon mode leaves the choice alone.
TEST_F(OnFootLogic, ThePreStepKeepsTheSkillMoveChoiceForTheUnarmedMove) {
    struct tFrame {
        float mAt;  // seconds after the press
        int32_t mChosen;
        int32_t mExpectedMove;
        int32_t mExpectedRow;
    };
    const struct {
        const char* mName;
        int32_t mState;
        bool mWeaponMode;
        std::vector<tFrame> mFrames;
    } cases[] = {
        {"a punch outlives its press by 0.3 s", 891, false,
         {{0.0f, 16, 16, 21}, {0.2f, 17, 16, 21}, {0.35f, 17, 17, 34}}},
        {"in state 60 by 0.1 s", 60, false, {{0.0f, 16, 16, 21}, {0.05f, 17, 16, 21}, {0.15f, 17, 17, 34}}},
        {"a new choice replaces the kept one", 891, false, {{0.0f, 16, 16, 21}, {0.1f, 0, 0, 21}}},
        {"weapon mode leaves it", 891, true, {{0.0f, 16, 17, 34}}},
    };
    for (const auto& c : cases) {
        mLogic.Reset();
        Status().mRequestedMoveId = cHumanStatusInfo::NO_SKILL_MOVE;
        Status().mRequestedMoveTime = -1.0f;
        mLogic.mWeaponMode = c.mWeaponMode;
        PutInAnimState(mPlayer, c.mState);
        for (const tFrame& frame : c.mFrames) {
            mLogic.mNow = 10.0f + frame.mAt;
            mLogic.mSkillMove = frame.mChosen;
            mLogic.PreStep(mPlayer);
            EXPECT_EQ(Status().mRequestedMoveId, frame.mExpectedMove) << c.mName << " at " << frame.mAt;
            const tActorCommand command = Run();
            EXPECT_EQ(mLogic.GetLastRow(*mPlayer), frame.mExpectedRow) << c.mName << " at " << frame.mAt;
            if (frame.mExpectedRow == 21) {
                EXPECT_EQ(command.mType, GOAL_ATTACK) << c.mName;
            }
        }
    }
}

// The weapon view's press (action 18) turns the weapon aim on, the next press off; a player at no
// controller of this machine never asks for the aim, and without a press it stays as it was.
TEST_F(OnFootLogic, TheWeaponViewPressTurnsTheAimOnAndOffForALocalPlayerOnly) {
    const struct {
        const char* mName;
        int32_t mController;
        bool mPressed;
        bool mActiveBefore;
        bool mActiveAfter;
        int32_t mAsks;
    } cases[] = {
        {"a press turns it on", 0, true, false, true, 1},
        {"the next press turns it off", 0, true, true, false, 1},
        {"no press leaves it on", 0, false, true, true, 0},
        {"no press leaves it off", 0, false, false, false, 0},
        {"a player at no controller here", -1, true, false, false, 0},
    };
    const int32_t controller = mPlayer->mControllerIndex;
    for (const auto& c : cases) {
        mLogic.mPressed.clear();
        if (c.mPressed) mLogic.mPressed.insert(cPlayerAIOnFootLogic::ACTION_ALT_WEAPON_VIEW);
        mLogic.mAimActive = c.mActiveBefore;
        mLogic.mAimAsks = 0;
        mPlayer->mControllerIndex = c.mController;
        mLogic.PreStep(mPlayer);
        EXPECT_EQ(mLogic.mAimActive, c.mActiveAfter) << c.mName;
        EXPECT_EQ(mLogic.mAimAsks, c.mAsks) << c.mName;
    }
    mPlayer->mControllerIndex = controller;
}

// Row 11 plants the pike: only in the pike minigame, on action 4 or while a press runs; it
// starts the player's zone only when it is not busy already and the zone takes the player.
// Each case: the pause press, the skip command, the phone and its call, the front end's hold and the
// player's controller; whether the AI manager is asked for the pause menu, and whether the press is taken.
TEST_F(OnFootLogic, ThePauseButtonAsksForThePauseMenuOnlyWhenNothingHoldsIt) {
    struct tCase {
        const char* mName;
        bool mPressed;
        bool mSkipDown;
        bool mOnPhone;
        int32_t mQueueLevel;
        bool mFrontEndHolds;
        int32_t mController;
        int32_t mExpectedAsks;
        bool mExpectedTaken;
    };
    const tCase cases[] = {
        {"a press in play asks", true, false, false, 0, false, 0, 1, true},
        {"nothing pressed asks nothing", false, false, false, 0, false, 0, 0, false},
        {"the skip command alone is no pause", false, true, false, 0, false, 0, 0, false},
        {"a front-end screen holding the pads", true, false, false, 0, true, 0, 0, true},
        {"the phone up for an urgent call keeps the press", true, false, true, 3, false, 0, 0, false},
        {"the phone up for another call", true, false, true, 2, false, 0, 1, true},
        {"a player at no controller of this machine", true, false, false, 0, false, -1, 0, false},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        mLogic.mPressed = c.mPressed ? std::set<int32_t>{cPlayerAIOnFootLogic::ACTION_PAUSE} : std::set<int32_t>{};
        mLogic.mSkipDown = c.mSkipDown;
        mLogic.mFrontEndHolds = c.mFrontEndHolds;
        mLogic.mQueueLevel = c.mQueueLevel;
        mLogic.mPauseMenuAsks = 0;
        Status().mOnPhone = c.mOnPhone;
        mPlayer->mControllerIndex = c.mController;
        mLogic.HandlePauseButton(mPlayer);
        EXPECT_EQ(mLogic.mPauseMenuAsks, c.mExpectedAsks);
        EXPECT_EQ(mLogic.mPressed.empty() && c.mPressed, c.mExpectedTaken);
    }
    mLogic.HandlePauseButton(nullptr);
    EXPECT_EQ(mLogic.mPauseMenuAsks, 0) << "no actor, no request";
}

TEST_F(OnFootLogic, ThePikeRowPlantsOnUseAndStartsAZoneThatTakesThePlayer) {
    minigametest::cPlainMiniGame pike(&mWorld.Scene(), cMiniGameManager::MINIGAME_PIKE, 2);
    cMiniGameManager* minigames = mWorld.Scene().GetAIManager()->GetMiniGameManager();
    minigames->SetMiniGame(cMiniGameManager::MINIGAME_PIKE, &pike);
    struct {
        const char* name;
        int32_t minigame;
        bool plant;
        int32_t state;
        bool inProgress;
        int32_t zone;
        bool zoneTakes;
        bool takes;
        int32_t starts;
    } const cases[] = {
        {"outside the pike", 4, true, 891, false, 2, true, false, 0},
        {"no press, idle", 9, false, 891, false, 2, true, false, 0},
        {"planting in a zone that takes the player", 9, true, 891, false, 2, true, true, 1},
        {"planting in a zone that is closing", 9, true, 891, false, 2, false, true, 0},
        {"planting outside every zone", 9, true, 891, false, -1, true, true, 0},
        {"planting holds the row, starting nothing", 9, false, 463, false, 2, true, true, 0},
        {"a sequence under way holds the row", 9, false, 891, true, 2, true, true, 0},
    };
    for (const auto& c : cases) {
        mLogic.Reset();
        mLogic.mMiniGame = c.minigame;
        mLogic.mPressed = c.plant ? std::set<int32_t>{4} : std::set<int32_t>{};
        PutInAnimState(mPlayer, c.state);
        pike.mPikeInProgress = c.inProgress ? 1 : 0;
        pike.mPlayerZones[0] = c.zone;
        if (c.zone >= 0) pike.mSlotCounters[c.zone] = c.zoneTakes ? 2 : 0;
        pike.mPikeStarts = 0;
        const tActorCommand command = Run();
        EXPECT_EQ(mLogic.GetLastRow(*mPlayer) == 11, c.takes) << c.name << " row " << mLogic.GetLastRow(*mPlayer);
        if (c.takes) {
            EXPECT_EQ(command.mType, GOAL_PLANTPIKE) << c.name;
            EXPECT_EQ(command.mPlantPike.mPikeIndex, c.zone) << c.name;
        }
        EXPECT_EQ(pike.mPikeStarts, c.starts) << c.name;
        if (c.starts > 0) {
            EXPECT_EQ(pike.mLastPikeStartZone, c.zone) << c.name;
        }
    }
    minigames->SetMiniGame(cMiniGameManager::MINIGAME_PIKE, nullptr);
}

// The hat trick's button row: a press counts for a second, and only in the button's zone with a zombie
// tagged does it take the frame as the button press; a press with nothing tagged only sounds.
TEST_F(OnFootLogic, TheHatTrickButtonRowPressesTheButtonForASecondWhileZombiesAreTagged) {
    minigametest::cPlainMiniGame hatTrick(&mWorld.Scene(), cMiniGameManager::MINIGAME_HATTRICK, 2);
    cMiniGameManager* minigames = mWorld.Scene().GetAIManager()->GetMiniGameManager();
    minigames->SetMiniGame(cMiniGameManager::MINIGAME_HATTRICK, &hatTrick);
    cEnvironmentManager* environment = mWorld.Scene().GetAIManager()->GetEnvironmentManager();
    cDynamicProp* button = testsupport::MakeNamedProp(*environment, "button_zone", COORD3(0.0f, 0.0f, 2.0f));
    struct {
        const char* name;
        int32_t minigame;
        bool inZone;
        int32_t firstTag;   // the minigame's target value 0: -1 with nothing tagged
        float pressedAgo;   // seconds since the last press, -1 never; 0 presses now
        bool takes;
        bool sounds;
    } const cases[] = {
        {"a fresh press with a tag", 4, true, 7, 0.0f, true, false},
        {"a press half a second ago", 4, true, 7, 0.5f, true, false},
        {"a press over a second ago", 4, true, 7, 1.5f, false, false},
        {"never pressed", 4, true, 7, -1.0f, false, false},
        {"a press with nothing tagged", 4, true, -1, 0.0f, false, true},
        {"a press outside the button's zone", 4, false, 7, 0.0f, false, false},
        {"a press in another minigame", 9, true, 7, 0.0f, false, false},
    };
    for (const auto& c : cases) {
        mLogic.Reset();
        mLogic.mMiniGame = c.minigame;
        hatTrick.mTargetValues[0] = c.firstTag;
        Status().mMinigameZoneObject = c.inZone ? button : nullptr;
        Status().mButtonPressTime = c.pressedAgo > 0.0f ? mLogic.mNow - c.pressedAgo : -1.0f;
        mLogic.mPressed = c.pressedAgo == 0.0f ? std::set<int32_t>{52} : std::set<int32_t>{};
        cAudioManager::Instance().ClearNamedPosts();
        const tActorCommand command = Run();
        EXPECT_EQ(mLogic.GetLastRow(*mPlayer) == 26, c.takes) << c.name << " row " << mLogic.GetLastRow(*mPlayer);
        if (c.takes) { EXPECT_EQ(command.mType, GOAL_BUTTON_PRESS) << c.name; }
        const cAudioManager::tNamedPost* post = cAudioManager::Instance().GetNamedPost(0);
        const bool sounded = post != nullptr && std::string(post->mName) == "MinigameHattrickButtonPressNoBuckets";
        EXPECT_EQ(sounded, c.sounds) << c.name;
        if (c.pressedAgo == 0.0f) { EXPECT_FLOAT_EQ(Status().mButtonPressTime, mLogic.mNow) << c.name; }
    }
    Status().mMinigameZoneObject = nullptr;
    minigames->SetMiniGame(cMiniGameManager::MINIGAME_HATTRICK, nullptr);
}

TEST_F(OnFootLogic, TheStandCopiesTheHoldByteAndTheDownedCallIsBroadcast) {
    mLogic.Memory(*mPlayer).mHold = true;
    PutInAnimState(mPlayer, 298);  // outside the idle set, so the chain runs
    tActorCommand command = Run();
    EXPECT_EQ(mLogic.GetLastRow(*mPlayer), 34);
    EXPECT_TRUE(command.mIdle.mKneel);
    // With the hold byte in an idle state the chain is skipped.
    PutInAnimState(mPlayer, 891);
    mLogic.mPressed = {28};
    command = Run();
    EXPECT_EQ(mLogic.GetLastRow(*mPlayer), 0);
    EXPECT_EQ(command.mType, GOAL_IDLE);

    // Every struggle press while downed raises the call, one press a frame.
    mLogic.Memory(*mPlayer).mHold = false;
    Status().SetHealth(0.0f);
    Status().mDowned = true;
    mLogic.mPressed = {79, 82};
    Run();
    Run();
    Run();
    ASSERT_EQ(gSent.size(), 2u);
    for (const auto& sent : gSent) {
        EXPECT_EQ(sent.first, cAudioOnVardoBroadcastEvent::TYPE);
        EXPECT_EQ(sent.second, cPlayerAIOnFootLogic::LINE_DOWNED_CALL);
    }
}

TEST_F(OnFootLogic, TheDodgeHeadingFollowsTheStance) {
    mPlayer->SetHeading(0.5f);
    const struct {
        int32_t mState;
        float mOffset;
    } cases[] = {{754, 0.75f * PI}, {762, 0.75f * PI}, {756, 0.25f * PI}, {765, -0.25f * PI}, {758, PI},
                 {768, 0.5f * PI},  {761, -0.5f * PI}, {755, -0.75f * PI}, {759, -0.75f * PI}};
    for (const auto& c : cases) {
        PutInAnimState(mPlayer, c.mState);
        mLogic.mPressed = {28};
        const tActorCommand command = Run();
        ASSERT_EQ(command.mType, GOAL_DODGE) << c.mState;
        EXPECT_NEAR(WrapTurnAngle(command.mDodge.mHeading - (0.5f + c.mOffset)), 0.0f, 1e-5f) << c.mState;
        EXPECT_EQ(mLogic.Memory(*mPlayer).mSpecialMoveId, 28);
    }
    // Outside the stances the dodge goes where the stick points.
    PutInAnimState(mPlayer, 891);
    mLogic.mPressed = {28};
    mLogic.mHasTargetB = true;
    mLogic.mTargetB = COORD3{1.0f, 0.0f, 0.0f};
    EXPECT_NEAR(Run().mDodge.mHeading, 0.5f * PI, 1e-5f);
    // In weapon mode the press is dropped.
    mLogic.mWeaponMode = true;
    mLogic.mPressed = {28};
    Run();
    EXPECT_EQ(mLogic.mCleared, std::vector<int32_t>{28});
}

TEST_F(OnFootLogic, ThePermissionByteFallsForTheFacialAndZombieReactions) {
    const struct {
        int32_t mFacial;
        int32_t mState;
        uint8_t mExpected;
    } cases[] = {{891, 891, 1}, {858, 754, 0}, {861, 769, 0}, {858, 891, 1}, {856, 891, 0},
                 {859, 891, 0}, {860, 891, 0}, {857, 891, 0}};
    for (const auto& c : cases) {
        Facial(c.mFacial);
        PutInAnimState(mPlayer, c.mState);
        EXPECT_EQ(Run().mPermission, c.mExpected) << c.mFacial << " " << c.mState;
    }
}

// The turn limit: its table, and the states that apply it.
TEST(OnFootTurnRate, TheLimitFollowsTheAlgorithm) {
    const float dt = 1.0f / 30.0f;
    const struct {
        const char* mName;
        float mDesired;
        float mScale;
        float mDt;
        bool mLimited;
        bool mCarrying;
        float mExpected;
    } cases[] = {
        {"1 rad at the cap", 1.0f, 1.0f, dt, true, false, 0.3316126f},
        {"0.5 rad below the cap", 0.5f, 1.0f, dt, true, false, 0.1192728f},
        {"turning left", -1.0f, 1.0f, dt, true, false, -0.3316126f},
        {"well past the cap", 3.0f, 1.0f, dt, true, false, 0.3316126f},
        {"half the scale", 1.0f, 0.5f, dt, true, false, 0.1658063f},
        {"within the limit", 0.01f, 1.0f, dt, true, false, 0.01f},
        {"no frame time", 1.0f, 1.0f, 0.0f, true, false, 1.0f},
        {"unlimited", 2.0f, 1.0f, dt, false, false, 2.0f},
        {"unlimited while carrying keeps the heading", 2.0f, 1.0f, dt, false, true, 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(LimitPlayerTurn(0.0f, c.mDesired, c.mScale, c.mDt, c.mLimited, c.mCarrying), c.mExpected, 2e-6f)
            << c.mName;
    // The error is wrapped: from 3 to -3 is a short turn upwards through pi, limited like any other.
    const float wrapped = LimitPlayerTurn(3.0f, -3.0f, 1.0f, dt, true, false);
    EXPECT_GT(wrapped, 3.0f);
    EXPECT_LT(wrapped, 3.0f + (2.0f * PI - 6.0f));
}

TEST_F(OnFootLogic, TheTurnLimitAppliesInTheTurnLimitedStates) {
    const struct {
        int32_t mState;
        bool mLimited;
    } cases[] = {{298, true}, {636, true}, {871, true}, {878, true}, {305, true}, {891, false}, {62, false}};
    for (const auto& c : cases) {
        PutInAnimState(mPlayer, c.mState);
        const float heading = mLogic.PlayerTurnRate(*mPlayer, mPlayer->GetHeading() + 1.0f, 1.0f);
        EXPECT_NEAR(heading - mPlayer->GetHeading(), c.mLimited ? 0.3316126f : 1.0f, 1e-5f) << c.mState;
    }
    // Walking: a stick behind the actor with scale 1 turns on the spot with the raw offset; a stick
    // to the side is limited in a limited state.
    mLogic.mHasTargetB = true;
    mLogic.mTargetB = COORD3{0.0f, 0.0f, -1.0f};
    PutInAnimState(mPlayer, 298);
    tActorCommand command = Run();
    ASSERT_EQ(command.mType, GOAL_RUN);
    EXPECT_FLOAT_EQ(command.mRun.mDirection.z, -1.0f);
    mLogic.mTargetB = COORD3{1.0f, 0.0f, 0.0f};
    command = Run();
    EXPECT_NEAR(std::atan2(command.mRun.mDirection.x, command.mRun.mDirection.z), mPlayer->GetHeading() + 0.3316126f,
                1e-4f);
    EXPECT_NEAR(command.mRun.mHeading, 0.5f * PI, 1e-5f) << "the command keeps the desired heading";
}

// The scan: radius, height band, in front, the near time and the ignored kinds.
TEST_F(OnFootLogic, TheZombieScanPicksByItsRules) {
    mPlayer->SetHeading(0.0f);
    testsupport::cLoneZombie ahead, behind, high, far, looter, ungrabbable, dead;
    ahead.StorePosition(COORD3(0.2f, 0.0f, 0.5f));
    behind.StorePosition(COORD3(0.0f, 0.0f, -0.5f));
    high.StorePosition(COORD3(0.0f, 1.2f, 0.5f));
    far.StorePosition(COORD3(0.0f, 0.0f, 0.9f));
    looter.StorePosition(COORD3(0.0f, 0.0f, 0.5f));
    looter.mBodyType = 22;
    ungrabbable.StorePosition(COORD3(0.0f, 0.0f, 0.5f));
    ungrabbable.mCanBeGrabbed = false;
    dead.StorePosition(COORD3(0.0f, 0.0f, 0.5f));
    dead.mHealth = 0.0f;
    for (cZombieInfo* z : {&behind, &high, &far, &looter, &ungrabbable, &dead}) mLogic.mZombies.AddUpdatingZombie(z);
    tOnFootPlayerMemory& memory = mLogic.Memory(*mPlayer);
    memory.mNearTime = 1.0f;
    EXPECT_FALSE(mLogic.ScanZombiesAhead(*mPlayer, false)) << "none of these counts";
    mLogic.mZombies.AddUpdatingZombie(&ahead);
    // Below 0.4 s of near time the scan waits.
    memory.mNearTime = 0.0f;
    EXPECT_FALSE(mLogic.ScanZombiesAhead(*mPlayer, false));
    EXPECT_NEAR(memory.mNearTime, 1.0f / 30.0f, 1e-6f);
    memory.mNearTime = 0.5f;
    EXPECT_TRUE(mLogic.ScanZombiesAhead(*mPlayer, false));
    EXPECT_FLOAT_EQ(memory.mLastSeenTime, 10.0f);
    EXPECT_TRUE(memory.mSideFlags[0] != memory.mSideFlags[1]) << "one side";
    // 0.9 ahead is outside 0.85, inside the 1.3 of a player leading a survivor.
    mLogic.mZombies.ClearUpdatingZombies();
    mLogic.mZombies.AddUpdatingZombie(&far);
    EXPECT_FALSE(mLogic.ScanZombiesAhead(*mPlayer, false));
    Status().mCarriedActor = tActorHandle::Of(mPlayer);
    EXPECT_TRUE(mLogic.ScanZombiesAhead(*mPlayer, false));
    Status().mCarriedActor.Clear();

    // The reaction: in state 298 a zombie ahead writes the zombie-near command and holds the permission.
    mLogic.mZombies.ClearUpdatingZombies();
    mLogic.mZombies.AddUpdatingZombie(&ahead);
    PutInAnimState(mPlayer, 298);
    tActorCommand command = Run();
    EXPECT_EQ(command.mUpperBodyType, GOAL_UB_ATTACK);
    EXPECT_EQ(command.mPermission, 0);
    PutInAnimState(mPlayer, 891);
    command = Run();
    EXPECT_EQ(command.mUpperBodyType, GOAL_NONE);
    EXPECT_EQ(command.mPermission, 1);
}


// ---- The object rows ----

// What a door asked of the game: its placement, and the use's actions it reset.
class cUseDoorServices : public cDoorServices {
public:
    cDoorPlacement* FindPlacement(cScene*, uint32_t) override { return mPlacement; }
    void ResetAction(cGameActor*, int32_t) override { ++mResets; }
    bool MayUseDoors(const cGameActor*) override { return true; }
    cDoorPlacement* mPlacement = nullptr;
    int32_t mResets = 0;
};

// A machine that may be played, and the activations it sent.
class cUseSlotMachineServices : public cSlotMachineServices {
public:
    int32_t GetPlayerMoney() override { return 1000; }
    float GetPlayerHealth() override { return 100.0f; }
    void SendMachineActivate(cGameActor*, cDynamicProp&) override { ++mActivations; }
    int32_t mActivations = 0;
};

// The player with props of the scene's environment: a door, a slot machine and a poker table with their
// own game objects, and portable props to pick up and hold.
class OnFootObjects : public OnFootLogic {
protected:
    OnFootObjects() {
        mOwnFactory = cGameObjectFactory::Instance() == nullptr;
        if (mOwnFactory) cGameObjectFactory::CreateInstance();
        SetDoorServices(&mDoorServices);
        SetSlotMachineServices(&mSlotServices);
        mPlayer->SetPosition(COORD3(0.0f, 0.0f, 0.0f));
        mPlayer->SetHeading(0.0f);
        // Running, out of the idle states whose locked heading asks for a turn before any use.
        PutInAnimState(mPlayer, 298);
        mPortable = testsupport::MakeItem<cPortableItem>("Crate");
        mTwoHanded = testsupport::MakeItem<cPortableItem>("Sofa");
        mTwoHanded->mHandsForPickup = 2;
        mSlotItem = testsupport::MakeItem<cSlotMachineItem>("slot_machine");
        mPlacement.SetName("Door", 4);
        mDoorServices.mPlacement = &mPlacement;
        // Each object straight ahead of the player, so that nothing needs a turn first.
        mDoor = MakeObject<cDoor>("Door", nullptr);
        mDoor->FindPlacement("Door");
        mDoor->Update(2.0f);  // past its use interval
        mSlot = MakeObject<cSlotMachine>("slot_machine", mSlotItem.get());
        mTable = MakeObject<cPokerTable>("poker_table", nullptr);
    }
    ~OnFootObjects() override {
        for (cDynamicProp* prop : mProps) prop->SetExtension(nullptr);
        mObjects.clear();
        SetSlotMachineServices(nullptr);
        SetDoorServices(nullptr);
        if (mOwnFactory) cGameObjectFactory::DestroyInstance();
    }
    cEnvironmentManager& Environment() { return *mWorld.Scene().GetAIManager()->GetEnvironmentManager(); }
    cDynamicProp* MakeProp(const char* name, const COORD3& at, const cBaseItem* item) {
        cDynamicProp* prop = testsupport::MakeNamedProp(Environment(), name, at);
        prop->mItemDef = item;
        mProps.push_back(prop);
        return prop;
    }
    template <typename T>
    T* MakeObject(const char* name, const cBaseItem* item) {
        cDynamicProp* prop = MakeProp(name, COORD3(0.0f, 0.0f, 1.0f), item);
        auto object = std::make_unique<T>(prop);
        T* raw = object.get();
        prop->SetExtension(raw);
        mObjects.push_back(std::move(object));
        return raw;
    }
    // A portable prop that may be picked up and stored.
    cDynamicProp* MakePortable(const char* name, const COORD3& at, bool twoHanded = false) {
        cDynamicProp* prop = MakeProp(name, at, twoHanded ? mTwoHanded.get() : mPortable.get());
        prop->mTransform->mFlag |= cDynamicProp::FLAG_INTERACTIVE | cDynamicProp::FLAG_MAY_BE_PICKED_UP;
        return prop;
    }
    void Hold(cDynamicProp* prop) {
        Status().mHoldSlots[cActorStatusInfo::HOLD_RIGHT_HAND] = tPropHandle::Of(prop);
    }
    // One frame at the time with the actions pressed.
    tActorCommand RunAt(float now, std::set<int32_t> pressed) {
        mLogic.mNow = now;
        mLogic.mPressed = std::move(pressed);
        return Run();
    }

    bool mOwnFactory = false;
    cUseDoorServices mDoorServices;
    cUseSlotMachineServices mSlotServices;
    cDoorPlacement mPlacement;
    std::unique_ptr<cPortableItem> mPortable;
    std::unique_ptr<cPortableItem> mTwoHanded;
    std::unique_ptr<cSlotMachineItem> mSlotItem;
    std::vector<cDynamicProp*> mProps;
    std::vector<std::unique_ptr<cDynamicPropExtension>> mObjects;
    cDoor* mDoor = nullptr;
    cSlotMachine* mSlot = nullptr;
    cPokerTable* mTable = nullptr;
};

// The use reaches each object's own use through its type query: the door's, the machine's after the
// actor was made to stand, the poker table's through the engagement event on the host.
TEST_F(OnFootObjects, UsingTheTargetReachesTheObjectsOwnUse) {
    struct tCase {
        const char* mName;
        cDynamicPropExtension* mTarget;
        bool mTogether;
        bool mHost;
        int32_t mDoorResets;
        int32_t mActivations;
        std::vector<int32_t> mEvents;
        std::vector<int32_t> mDetails;
        int32_t mRow;
    };
    const tCase cases[] = {
        {"a door", mDoor, true, true, 2, 0, {}, {}, 34},
        {"a co-op door with the partner away", mDoor, false, true, 0, 0, {cAudioOnVardoBroadcastEvent::TYPE}, {3}, 34},
        {"a slot machine", mSlot, true, true, 0, 1, {}, {}, 3},
        {"a poker table", mTable, true, true, 0, 0, {cPropEngagmentBroadcastEvent::TYPE}, {0}, 34},
        {"a poker table on a client", mTable, true, false, 0, 0, {}, {}, 34},
    };
    float now = 10.0f;
    for (const tCase& c : cases) {
        mDoorServices.mResets = 0;
        mSlotServices.mActivations = 0;
        gSent.clear();
        gSentDetail.clear();
        mDoor->Update(2.0f);
        mLogic.mTogether = c.mTogether;
        mLogic.mHost = c.mHost;
        Status().mUseTarget = c.mTarget->GetOwner();
        now += 1.0f;
        const tActorCommand command = RunAt(now, {cPlayerAIOnFootLogic::ACTION_USE});
        EXPECT_EQ(mDoorServices.mResets, c.mDoorResets) << c.mName;
        EXPECT_EQ(mSlotServices.mActivations, c.mActivations) << c.mName;
        std::vector<int32_t> events;
        for (const auto& sent : gSent) events.push_back(sent.first);
        EXPECT_EQ(events, c.mEvents) << c.mName;
        EXPECT_EQ(gSentDetail, c.mDetails) << c.mName;
        EXPECT_EQ(mLogic.GetLastRow(*mPlayer), c.mRow) << c.mName;
        if (c.mRow == 3) {
            EXPECT_TRUE(command.mType == GOAL_IDLE && command.mIdle.mForce) << c.mName;
        }
        for (const auto& sent : gSent) {
            const bool remark = sent.first == cAudioOnVardoBroadcastEvent::TYPE;
            EXPECT_EQ(sent.second, remark ? cPlayerAIOnFootLogic::LINE_USE_DOOR_APART
                                          : cPlayerAIOnFootLogic::LINE_USE_ENGAGEMENT)
                << c.mName;
        }
    }
}

TEST_F(OnFootObjects, AUseNeedsAFreshPressAndWaitsHalfASecondAfterTheLast) {
    Status().mUseTarget = mSlot->GetOwner();
    tOnFootPlayerMemory& memory = mLogic.Memory(*mPlayer);
    RunAt(10.0f, {cPlayerAIOnFootLogic::ACTION_USE});
    EXPECT_EQ(mSlotServices.mActivations, 1);
    RunAt(10.3f, {cPlayerAIOnFootLogic::ACTION_USE});
    EXPECT_EQ(mSlotServices.mActivations, 1) << "a second use within 0.5 s";
    EXPECT_FLOAT_EQ(memory.mUsePressTime, tOnFootPlayerMemory::UNSET_TIME) << "the refused press is dropped";
    // A press held over from a frame that could not use it counts for a tenth of a second.
    memory.mUsePressTime = 10.85f;
    RunAt(11.0f, {});
    EXPECT_EQ(mSlotServices.mActivations, 1) << "a press older than 0.1 s";
    memory.mUsePressTime = 11.95f;
    RunAt(12.0f, {});
    EXPECT_EQ(mSlotServices.mActivations, 2);
    // A machine to the side is turned to first, and the turn counts as the use.
    mSlot->GetOwner()->mTransform->mPosition = COORD3(1.0f, 0.0f, 0.0f);
    const tActorCommand command = RunAt(13.0f, {cPlayerAIOnFootLogic::ACTION_USE});
    EXPECT_EQ(command.mType, GOAL_SPIN);
    EXPECT_NEAR(command.mSpin.mTargetHeading, 0.5f * PI, 1e-5f);
    EXPECT_EQ(mSlotServices.mActivations, 2);
}

TEST_F(OnFootObjects, WithThePhoneUpOnlyADoorIsUsedAndTheInventoryActionHangsUp) {
    Status().mOnPhone = true;
    Status().mUseTarget = mSlot->GetOwner();
    RunAt(10.0f, {cPlayerAIOnFootLogic::ACTION_USE});
    EXPECT_EQ(mSlotServices.mActivations, 0);
    Status().mUseTarget = mDoor->GetOwner();
    RunAt(11.0f, {cPlayerAIOnFootLogic::ACTION_USE});
    EXPECT_EQ(mDoorServices.mResets, 2);
    // The phone went up at 0: the hide-items action hangs it up, and sends nothing else.
    RunAt(12.0f, {cPlayerAIOnFootLogic::ACTION_HIDE_ITEMS});
    EXPECT_EQ(mLogic.mHangUps, 1);
    EXPECT_TRUE(gSent.empty());
}

// The height class from the reference point's height above the actor, and what a carried prop does
// to the pick-up: a two-handed one goes down first, another is stored or dropped by the attachment.
TEST_F(OnFootObjects, ThePickUpChoosesItsHeightClassAndClearsTheHandsFirst) {
    const struct {
        float mHeight;
        int32_t mClass;
    } heights[] = {{1.5f, 2}, {1.0f, 1}, {0.5f, 0}};
    float now = 10.0f;
    for (const auto& h : heights) {
        mLogic.Reset();
        Status().mUseTarget = MakePortable("Crate", COORD3(0.0f, h.mHeight, 1.0f));
        const tActorCommand command = RunAt(now += 2.0f, {cPlayerAIOnFootLogic::ACTION_PICK_UP});
        EXPECT_EQ(mLogic.GetLastRow(*mPlayer), 30) << h.mHeight;
        ASSERT_EQ(command.mType, GOAL_PICKUP) << h.mHeight;
        EXPECT_EQ(command.mPickup.mWord, h.mClass) << h.mHeight;
        EXPECT_EQ(command.mPickup.mTarget, Status().mUseTarget);
    }
    cDynamicProp* target = MakePortable("Crate", COORD3(0.0f, 0.0f, 1.0f));
    Status().mUseTarget = target;
    struct tHeld {
        const char* mName;
        bool mTwoHanded;
        bool mFreeSlot;
        int32_t mGoal;
        std::vector<int32_t> mDetails;  // the attachment's drop flag
    };
    const tHeld held[] = {
        {"a two-handed carry", true, true, GOAL_PUTDOWN, {}},
        {"a storable prop with room", false, true, GOAL_PICKUP, {0}},
        {"a storable prop without room", false, false, GOAL_PICKUP, {0}},
    };
    for (const tHeld& c : held) {
        mLogic.Reset();
        gSent.clear();
        gSentDetail.clear();
        mLogic.mFreeSlot = c.mFreeSlot;
        Hold(MakePortable("Carried", COORD3(0.0f, 1.0f, 0.0f), c.mTwoHanded));
        const tActorCommand command = RunAt(now += 2.0f, {cPlayerAIOnFootLogic::ACTION_PICK_UP});
        EXPECT_EQ(command.mType, c.mGoal) << c.mName;
        EXPECT_EQ(gSentDetail, c.mDetails) << c.mName;
        for (const auto& sent : gSent) {
            EXPECT_EQ(sent.first, cPrepForPlayerPropAttachmentBroadcastEvent::TYPE) << c.mName;
            EXPECT_EQ(sent.second, cPlayerAIOnFootLogic::LINE_PICK_UP) << c.mName;
        }
        if (c.mGoal == GOAL_PUTDOWN) {
            EXPECT_TRUE(command.mPutDown.mByte) << c.mName;
            EXPECT_NEAR(command.mPutDown.mDirection.z, 1.0f, 1e-6f) << "along the actor's forward axis";
            EXPECT_TRUE(mLogic.Memory(*mPlayer).mDropForPickUp);
        }
    }
    // A target the inventory cannot store makes the carried prop drop when there is no room.
    target->mTransform->mFlag &= ~cDynamicProp::FLAG_MAY_BE_PICKED_UP;
    gSentDetail.clear();
    mLogic.mFreeSlot = false;
    RunAt(now += 2.0f, {cPlayerAIOnFootLogic::ACTION_PICK_UP});
    EXPECT_EQ(gSentDetail, std::vector<int32_t>{1});
}

TEST_F(OnFootObjects, APickUpPressOutlastsTheTurnTowardTheProp) {
    Status().mUseTarget = MakePortable("Crate", COORD3(1.0f, 0.0f, 0.0f));
    tActorCommand command = RunAt(10.0f, {cPlayerAIOnFootLogic::ACTION_PICK_UP});
    ASSERT_EQ(command.mType, GOAL_SPIN);
    EXPECT_TRUE(mLogic.Memory(*mPlayer).mTurnToPick);
    // The turn ends facing the prop; the press of 0.6 s ago still picks it up.
    mPlayer->SetHeading(0.5f * PI);
    command = RunAt(10.6f, {});
    EXPECT_EQ(command.mType, GOAL_PICKUP);
    // After more than a second it does not.
    mLogic.Memory(*mPlayer).mPickUpPressTime = 10.0f;
    command = RunAt(11.1f, {});
    EXPECT_NE(command.mType, GOAL_PICKUP);
}

// The throw command whenever a throwable prop is held in weapon mode, with the first outcome that holds.
TEST_F(OnFootObjects, TheThrowWritesItsCommandWithTheFirstOutcome) {
    mLogic.mWeaponMode = true;
    const struct {
        const char* mName;
        std::set<int32_t> mPressed;
        float mAnalog;
        int32_t mOutcome;
    } cases[] = {
        {"Crate", {}, 0.0f, cPlayerAIOnFootLogic::THROW_IDLE},
        {"Crate", {14}, 0.0f, cPlayerAIOnFootLogic::THROW_NORMAL},
        {"Crate", {15}, 0.0f, cPlayerAIOnFootLogic::THROW_NORMAL},
        {"GolfClub", {17, 14}, 0.5f, cPlayerAIOnFootLogic::THROW_GOLF},
        {"BowlingBall", {17}, 0.5f, cPlayerAIOnFootLogic::THROW_BOWLING},
        {"GolfClub", {17}, 0.1f, cPlayerAIOnFootLogic::THROW_IDLE},
        {"GemBlower", {45, 17}, 0.5f, cPlayerAIOnFootLogic::THROW_ALTERNATE},
        {"BowandArrow", {45, 14}, 0.0f, cPlayerAIOnFootLogic::THROW_NORMAL},
    };
    for (const auto& c : cases) {
        Hold(MakePortable(c.mName, COORD3(0.0f, 1.0f, 0.0f)));
        mLogic.mSlotValueA = c.mAnalog;
        const tActorCommand command = RunAt(10.0f, c.mPressed);
        EXPECT_EQ(mLogic.GetLastRow(*mPlayer), 17) << c.mName;
        ASSERT_EQ(command.mType, GOAL_THROW) << c.mName;
        EXPECT_EQ(command.mThrow.mProp, Status().GetHeldProp());
        EXPECT_EQ(mLogic.Memory(*mPlayer).mThrowOutcome, c.mOutcome) << c.mName;
        EXPECT_EQ(command.mThrow.mCatch, c.mOutcome == cPlayerAIOnFootLogic::THROW_IDLE) << c.mName;
    }
    // Out of weapon mode the held prop is not thrown.
    mLogic.mWeaponMode = false;
    EXPECT_NE(RunAt(11.0f, {14}).mType, GOAL_THROW);
}

TEST_F(OnFootObjects, TheInventoryActionsSendTheirKindsAndPutTheHeldPropDown) {
    cDynamicProp* carried = MakePortable("Carried", COORD3(0.0f, 1.0f, 0.0f));
    cDynamicProp* stowed = MakePortable("Stowed", COORD3(0.0f, 1.0f, 0.0f));
    const struct {
        const char* mName;
        cDynamicProp* mHeld;
        bool mFreeSlot;
        cDynamicProp* mStowed;
        std::vector<int32_t> mDetails;
        std::vector<int32_t> mLines;
    } cases[] = {
        {"stored with room", carried, true, nullptr, {6}, {cPlayerAIOnFootLogic::LINE_INVENTORY_STORE}},
        {"dropped without room", carried, false, nullptr, {4}, {cPlayerAIOnFootLogic::LINE_INVENTORY_DROP}},
        {"the stowed item taken out", nullptr, true, stowed, {7}, {cPlayerAIOnFootLogic::LINE_INVENTORY_TAKE_OUT}},
        {"nothing to switch", nullptr, true, nullptr, {}, {}},
    };
    for (const auto& c : cases) {
        gSent.clear();
        gSentDetail.clear();
        Hold(c.mHeld);
        mLogic.mFreeSlot = c.mFreeSlot;
        mLogic.mStowed = c.mStowed;
        RunAt(10.0f, {cPlayerAIOnFootLogic::ACTION_HIDE_ITEMS});
        EXPECT_EQ(gSentDetail, c.mDetails) << c.mName;
        std::vector<int32_t> lines;
        for (const auto& sent : gSent) lines.push_back(sent.second);
        EXPECT_EQ(lines, c.mLines) << c.mName;
        EXPECT_NE(mLogic.GetLastRow(*mPlayer), 27) << "the switch never takes the frame";
    }
    // The drop action puts the held prop down, thrown, for half a second after its press.
    Hold(carried);
    tActorCommand command = RunAt(20.0f, {cPlayerAIOnFootLogic::ACTION_DROP_ITEM});
    EXPECT_EQ(mLogic.GetLastRow(*mPlayer), 28);
    ASSERT_EQ(command.mType, GOAL_PUTDOWN);
    EXPECT_EQ(command.mPutDown.mTarget, carried);
    EXPECT_TRUE(command.mPutDown.mByte);
    EXPECT_NE(RunAt(20.6f, {}).mType, GOAL_PUTDOWN);
}

// Story step 1 in a co-op game revives the downed player alone through the revival's own handler,
// then plays the assembly at its fixed place.
TEST_F(OnFootObjects, TheStoryStepPlaysItsStateAndRevivesADownedPlayerAlone) {
    int32_t step = 0;
    mLogic.Memory(*mPlayer).mStoryStep = &step;
    tActorCommand command = RunAt(10.0f, {});
    EXPECT_EQ(mLogic.GetLastRow(*mPlayer), 4);
    EXPECT_EQ(command.mType, GOAL_SCRIPT);
    EXPECT_EQ(command.mScripted.mState, 437);
    EXPECT_EQ(step, 2);
    RunAt(10.1f, {});
    EXPECT_EQ(mLogic.GetLastRow(*mPlayer), 1) << "the request plays as a queued action; the step asks no more";
    Status().ClearAnimRequest();

    mLogic.SetSender(nullptr);  // through the scene's broadcast manager and its handlers
    mLogic.mOnlineCoop = true;
    Status().mDowned = true;
    Status().SetHealth(0.0f);
    step = 1;
    command = RunAt(11.0f, {});
    EXPECT_EQ(command.mType, GOAL_SCRIPT);
    EXPECT_EQ(command.mScripted.mState, 163);
    const cAnimRequest& request = Status().mAnimRequest;
    EXPECT_NEAR(request.mPosition.x, 2.28f, 1e-6f);
    EXPECT_NEAR(request.mPosition.y, -1.14f, 1e-6f);
    EXPECT_NEAR(request.mPosition.z, 4.48f, 1e-6f);
    EXPECT_NEAR(command.mScripted.mHeading, -2.56f, 1e-6f);
    EXPECT_EQ(step, 2);
    EXPECT_EQ(mLogic.mCinematics, std::vector<std::string>{"male_case_6_4_assemble"});
    EXPECT_FALSE(Status().mDowned) << "revived with no reviver and no prop";
    EXPECT_GT(Status().GetHealth(), 0.0f);
}

TEST_F(OnFootObjects, TheReviveNeedsItsButtonAndTransition) {
    cPlayerActor* partner = mWorld.Scene().GetActorManager()->GetPlayer(1);
    partner->ResetForPlayer(1);
    partner->SetPosition(COORD3(0.0f, 0.0f, 1.0f));
    partner->GetStatusInfo().mWantsCompany = true;
    partner->GetStatusInfo().mDowned = true;
    cDynamicProp* kit = MakePortable("Kit", COORD3(0.0f, 1.0f, 0.0f));
    Hold(kit);
    mLogic.mInteractiveProp = true;
    const struct {
        const char* mName;
        std::set<int32_t> mPressed;
        std::set<int32_t> mTransitions;
        bool mRevives;
    } cases[] = {
        {"button and transition", {cPlayerAIOnFootLogic::ACTION_REVIVE}, {150}, true},
        {"no button", {}, {150}, false},
        {"no transition", {cPlayerAIOnFootLogic::ACTION_REVIVE}, {}, false},
    };
    for (const auto& c : cases) {
        gSent.clear();
        gSentDetail.clear();
        mLogic.mTransitions = c.mTransitions;
        const tActorCommand command = RunAt(10.0f, c.mPressed);
        EXPECT_EQ(mLogic.GetLastRow(*mPlayer) == 25, c.mRevives) << c.mName;
        ASSERT_EQ(gSent.size(), c.mRevives ? 1u : 0u) << c.mName;
        if (!c.mRevives) continue;
        EXPECT_EQ(command.mType, GOAL_IDLE);
        EXPECT_EQ(gSent[0].first, cPlayerRevivalBroadcastEvent::TYPE);
        EXPECT_EQ(gSent[0].second, cPlayerAIOnFootLogic::LINE_REVIVE);
        EXPECT_EQ(gSentDetail[0], 3) << "the reviver and its prop";
    }
    partner->GetStatusInfo().mWantsCompany = false;
    partner->GetStatusInfo().mDowned = false;
}

// The logic's own camera view: the follow camera's published stick values while they are current,
// else the director's (none here).
class cCameraViewOnFoot : public cPlayerAIOnFootLogic {
public:
    using cPlayerAIOnFootLogic::cPlayerAIOnFootLogic;
    void View(float& yaw, float& blend) const { cPlayerAIOnFootLogic::GetCameraView(yaw, blend); }
};

TEST(OnFootCameraView, TheFollowCamerasPublishedHeadingAndDampingSteerTheTurnWhileCurrent) {
    cCameraViewOnFoot logic(nullptr, 7);
    gCameraTurnValues = {1.25f, 0.3f, true};
    float yaw = 0.0f, blend = 0.0f;
    logic.View(yaw, blend);
    EXPECT_FLOAT_EQ(yaw, 1.25f);
    EXPECT_FLOAT_EQ(blend, 0.3f);
    gCameraTurnValues.mPublished = false;
    logic.View(yaw, blend);
    EXPECT_FLOAT_EQ(yaw, 0.0f) << "stale values are not used";
    EXPECT_FLOAT_EQ(blend, 0.0f);
    gCameraTurnValues = tCameraTurnValues{};
}

}  // namespace
