// The in-game overlay over a layout of its widgets and a recorded game: its Enter parameters, the pending
// transition with the pause's refusal, the auto-hide and the hidden HUD, the controller-disconnection
// pause, the suspension while loading or in an exclusive cinematic, the soak switch, the banner, the combo
// card, the day/night text and its cues.
#include "source/common/fe/screen/custom/ig/feigoverlay.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "library/frontendlib/common/femanager.h"
#include "library/frontendlib/common/fenavigationhandler.h"
#include "library/frontendlib/common/widget/fetext.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/memory.h"
#include "source/common/fe/fegamedata.h"
#include "source/common/fe/feinputowner.h"
#include "source/common/fe/fesynchronizer.h"

namespace {

using eMarker = cFEIGOverlayWorld::eMarker;
using eSetting = cFEIGOverlayWorld::eSetting;

// Stands in for the game. What the overlay does is recorded, what it asks is answered from the
// fields, and a test resets both by assigning a fresh object, which keeps the address set as the
// default world. The defaults describe a quiet game: offline, HUD shown, area 2, morning, scene
// time 100.
class cRecordedWorld : public cFEIGOverlayWorld {
public:
    void AddAVListener(cAVListener* listener) override { mListener = listener; }
    // Clears the listener just when it is the one registered, so a late removal by another overlay
    // would not drop the current one.
    void RemoveAVListener(cAVListener* listener) override {
        if (mListener == listener) mListener = nullptr;
    }
    void DispatchAVEvent(int32_t id, int32_t value) override {
        mDispatched.push_back(id);
        mDispatchedValues.push_back(value);
    }
    void PostAVEvent(int32_t id) override { mPosted.push_back(id); }
    void PostAudioEvent(const char* name) override { mCues.push_back(name); }
    float GetSceneTime() override { return mTime; }
    bool IsHudShown() override { return mHudShown; }
    void SetHudShown(bool shown) override { mHudShown = shown; }
    bool IsExclusiveCinematicPlaying() override { return mCinematic; }
    bool IsLoadingActive() override { return mLoading; }
    bool IsBlackUnderlayVisible() override { return false; }
    bool IsSettingOn(eSetting setting) override { return setting == eSetting::SOAK_TEST_TIMER_EXPIRED && mSoak; }
    bool HasMarker(eMarker marker) override {
        return (marker == eMarker::WEAPON_OUT && mWeaponOut) || (marker == eMarker::MICROGAME && mMicrogame);
    }
    bool IsNetworkGame() override { return false; }
    bool IsHostOrOffline() override { return true; }
    bool IsActiveUserSignedIn() override { return true; }
    int32_t GetPlayerArea() override { return mArea; }
    int32_t GetCurrentAreaId() override { return 13200 + mArea; }
    // The string ids are built from the small area number: area 2 gives 13202, which is Food Court
    // in mStrings. Given the id from GetCurrentAreaId instead, this would answer 26402, for which
    // the table has no text.
    int32_t GetAreaBannerString(int32_t area) override { return 13200 + area; }
    // Null for an id without a text. The pointer leads into the map, so it holds until that entry
    // is changed or the world is reset.
    const char* GetString(int32_t id) override {
        auto found = mStrings.find(id);
        return found != mStrings.end() ? found->second.c_str() : nullptr;
    }
    int32_t GetCalendarDay() override { return 2; }
    bool IsAM() override { return mAM; }
    void ResetTutorialDisplay() override {}
    int32_t GetCurrentTutorial() override { return 9; }
    bool RequestTutorial(int32_t id) override {
        mTutorials.push_back(id);
        return mTutorialsAccepted;
    }
    void OnNewCaseFile() override {}
    void ClearHudQueuePause() override {}
    bool IsHudHiddenByQueue() override { return false; }
    bool AreAreaBannersOff() override { return false; }
    bool HasUnshownHudMessage() override { return false; }
    void QueueHudMessage(int32_t kind, int32_t, const char*, const char*, int32_t value) override {
        mQueued.push_back(kind * 1000 + value);
    }
    void BroadcastPause(bool withFlag) override { mPauses.push_back(withFlag); }
    bool IsGameStateBusy() override { return mBusy; }
    void SetControllerState(int32_t state) override { mControllerState = state; }
    void SuspendViewports(const char* name) override { mSuspended.push_back(name); }
    bool IsBattleActive() override { return false; }
    bool IsPrologueGame() override { return false; }
    bool IsMissionSpecialState() override { return false; }
    void NotifyHudGone() override { ++mHudGone; }
    bool HasSpecialSkill() override { return true; }
    int32_t CountOwnedComboCards() override { return 20; }
    bool CheckStoryEnd() override { return true; }
    void SetPokerPause() override {}
    void SetHudScreenActive(bool active) override { mHudActive = active; }

    cAVListener* mListener = nullptr;
    std::vector<int32_t> mDispatched, mDispatchedValues, mPosted, mTutorials, mQueued;
    std::vector<std::string> mCues, mSuspended;
    std::vector<bool> mPauses;
    std::map<int32_t, std::string> mStrings = {
        {3128, "Day %d"}, {3129, "%d:%02d am"}, {3130, "%d:%02d pm"}, {13201, "Entrance Plaza"}, {13202, "Food Court"}};
    float mTime = 100.0f;
    bool mHudShown = true, mCinematic = false, mLoading = false, mSoak = false, mWeaponOut = false, mBusy = false;
    bool mMicrogame = false;
    bool mAM = true, mTutorialsAccepted = true, mHudActive = false;
    int32_t mArea = 2, mControllerState = -1, mHudGone = 0;
};

// The flow the overlay's requests go to: every target can be gone to; the last one is kept.
class cRecordedFlow : public cFENavigationHandler {
public:
    bool CanGoTo(uint32_t) override { return mOpen; }
    // Missing parameters are kept as -1, -1, the same as before any navigation, so a test tells
    // the two apart by mTarget, which it starts at 0.
    void GoTo(uint32_t target, const tFENavParams* params) override {
        mTarget = target;
        mParams = params != nullptr ? *params : tFENavParams{-1, -1};
    }
    uint32_t mTarget = 0;
    tFENavParams mParams{-1, -1};
    bool mOpen = true;
};

// The names are what the overlay and the tests look widgets up by. Shown and the text checks use
// the found widget without a null check, so a name a test asks for must be in this text.
const char* const LAYOUT =
    "cFEScreen IGOverlay {"
    " cFEWidget Main { cFEWidget w_healthbar { } cFEWidget weapons { cFEAnim fadein { } cFEAnim fadeout { } } }"
    " cFEWidget c_hud_player { cFEWidget w_kills { } } cFEWidget c_hud_inventory { } cFEWidget c_hud_missions { }"
    " cFEWidget c_hud_npc { } cFEWidget c_hud_overlays { } cFEWidget c_hud_cinematic { } cFEWidget c_screen_fade { }"
    " cFEShape w_cine_placeholder { } cFEWidget c_hud_microgame { }"
    " cFEWidget c_hud_worldlocation { cFEWidget location { cFEText LocationName { } } }"
    " cFEWidget w_day_night { cFEText w_text { } cFEText w_text2 { } } }";

class FEIGOverlayTest : public ::testing::Test {
protected:
    // These statics outlive an overlay, so each test starts them afresh: no area shown yet, pad 1
    // as the active one, which the disconnection cases count on, and no current screen.
    void SetUp() override {
        cFEIGOverlay::SetDefaultWorld(&mWorld);
        cFEIGOverlay::SetLastLocationShown(0);
        cFEGameData::SetActiveController(1);
        cFEManager::SetCurrentScreenId(cFEManager::NO_SCREEN);
    }
    // The overlay is closed while its world is still set, as its destruction posts cues and
    // removes the listener. The menu flag is cleared after that, because an overlay that left for
    // the pause menu leaves the pads with the front end.
    void TearDown() override {
        Close();
        cFEIGOverlay::SetDefaultWorld(nullptr);
        cFEInputOwner::SetMenuOpen(false);
        cFEGameData::SetActiveController(cFEGameData::NO_CONTROLLER);
        cFEManager::SetCurrentScreenId(cFEManager::NO_SCREEN);
    }
    // The overlay's screen read from the layout and entered with the parameter block (none for null).
    void Open(const tFENavParams* params = nullptr) {
        cFEWidget* root =
            LoadLayoutText(LAYOUT, static_cast<int32_t>(std::strlen(LAYOUT)), "igoverlay.txt", 0, MEM_TEMP);
        ASSERT_NE(root, nullptr);
        ASSERT_EQ(root->GetType(), FE_TYPE_SCREEN);
        mScreen = static_cast<cFEScreen*>(root);
        mOverlay = new cFEIGOverlay;
        mScreen->SetCustomScreen(mOverlay, cFEIGOverlay::SCREEN_ID);
        mScreen->SetNavigationHandler(&mFlow);
        ASSERT_TRUE(mScreen->Activate(nullptr, nullptr, params));
    }
    // The screen takes the overlay with it, so the overlay's pointer is just cleared here. A
    // second call deletes null and does nothing, which TearDown relies on after tests that close
    // for themselves.
    void Close() {
        delete mScreen;
        mScreen = nullptr;
        mOverlay = nullptr;
    }
    // Hands the event to the overlay directly, past the recorded world. The value goes into the
    // first slot, where the overlay finds a combo card's id or the item.
    void AV(int32_t id, int32_t value = 0) {
        tAVEventData event(id);
        event.mValues[0] = value;
        mOverlay->OnAVEvent(&event);
    }
    bool Named(const char* name, int32_t value = 0) {
        return mOverlay->HandleEvent({tFEEventRecord::KIND_NAMED, HashName(name), value, 0}, 0);
    }
    // One frame of the screen: the overlay's update, then a request it made carried out.
    void Frame() { mScreen->Update(1.0f / 30.0f); }
    cFEWidget* Widget(const char* name) { return mScreen->FindChild(HashName(name)); }
    bool Shown(const char* name) { return Widget(name)->HasFlag(cFEWidget::VISIBLE); }

    cRecordedWorld mWorld;
    cRecordedFlow mFlow;
    cFEScreen* mScreen = nullptr;
    cFEIGOverlay* mOverlay = nullptr;
};

}  // namespace

TEST_F(FEIGOverlayTest, ItsEnterAndDestroyPostTheirCuesAndTheOverlaySetsItsOwnScreenId) {
    Open();
    EXPECT_EQ(mWorld.mCues, (std::vector<std::string>{"InGameHudEnter"}));
    EXPECT_EQ(mWorld.mListener, mOverlay);
    EXPECT_TRUE(mWorld.mHudActive);
    EXPECT_EQ(cFEManager::GetCurrentScreenId(), cFEIGOverlay::SCREEN_ID);
    EXPECT_EQ(mOverlay->GetPendingTransition(), cFEIGOverlay::PENDING_NONE);
    Close();
    EXPECT_EQ(mWorld.mCues, (std::vector<std::string>{"InGameHudEnter", "CelPhoneRingStop", "InGameHudExit"}));
    EXPECT_EQ(mWorld.mListener, nullptr);
    EXPECT_FALSE(mWorld.mHudActive);
    EXPECT_EQ(mWorld.mHudGone, 1);
    EXPECT_EQ(cFEManager::GetCurrentScreenId(), cFEManager::NO_SCREEN);
}

// In a block, mA of 1 marks an event and mB is its number. Number 123 opens the tutorials, with
// the current tutorial 9 as the target's own mB, 146 the pause, 147 the wait dialog and 148 the
// save screen. Number 97 opens nothing and is dispatched again as an AV event with that id.
TEST_F(FEIGOverlayTest, TheEnterParameterOpensTutorialsThePauseTheWaitDialogOrTheSaveScreenOrHandsTheEventBack) {
    struct tCase {
        tFENavParams mParams;
        const char* mTarget;  // where the first reset and frame go, "" for nowhere
        tFENavParams mTargetParams;
        int32_t mDispatched;  // the AV event handed back, 0 for none
        int32_t mWaitDialogs;
    };
    const tCase cases[] = {
        {{1, 123}, "Tutorials", {1, 9}, 0, 0},  // the tutorial manager's current one
        {{1, 146}, "IGPause", {1, 6}, 0, 0},
        {{1, 147}, "", {-1, -1}, 0, 1},
        {{1, 148}, "GameSelect", {1, 13}, 0, 0},  // the booted client saves
        {{1, 97}, "", {-1, -1}, 97, 0},
        {{0, 146}, "", {-1, -1}, 0, 0},  // a block of another kind asks for nothing
    };
    for (const tCase& c : cases) {
        mWorld = cRecordedWorld();
        mFlow.mTarget = 0;
        mFlow.mParams = {-1, -1};
        // The count of dialogs is a static that runs on through the cases, so the difference is
        // compared.
        const int32_t waits = cFESynchronizer::GetRemoteWaitDialogRequests();
        Open(&c.mParams);
        mOverlay->Reset();
        Frame();
        Frame();
        const std::string label = std::to_string(c.mParams.mA) + "," + std::to_string(c.mParams.mB);
        EXPECT_EQ(mFlow.mTarget, c.mTarget[0] != '\0' ? HashName(c.mTarget) : 0u) << label;
        EXPECT_EQ(mFlow.mParams.mA, c.mTargetParams.mA) << label;
        EXPECT_EQ(mFlow.mParams.mB, c.mTargetParams.mB) << label;
        EXPECT_EQ(mOverlay->IsLeaving(), c.mTarget[0] != '\0') << label;
        EXPECT_EQ(mWorld.mDispatched, c.mDispatched != 0 ? std::vector<int32_t>{c.mDispatched} : std::vector<int32_t>{})
            << label;
        EXPECT_EQ(cFESynchronizer::GetRemoteWaitDialogRequests() - waits, c.mWaitDialogs) << label;
        if (c.mParams.mB == 148) {
            EXPECT_EQ(mWorld.mSuspended, (std::vector<std::string>{"ClientBootedPause"}));
            EXPECT_EQ(mWorld.mControllerState, 4);
        }
        Close();
    }
}

TEST_F(FEIGOverlayTest, APauseOverAPendingTransitionOtherThanNoneOrTheBannersIsRefusedAndLogged) {
    struct tCase {
        int32_t mAV;  // the event that sets the pending transition, 0 for none
        int32_t mPending;
        bool mPaused;
    };
    // Each row sets a pending transition by an event and then sends the pause, AV 4. Over 0 the
    // pause is accepted. Over 4, 6, 7, 8, 9 and 11 the earlier transition must survive, no pause
    // may be broadcast and the refusal must name the old number.
    const tCase cases[] = {{0, 0, true},   {110, 4, false}, {108, 6, false}, {104, 7, false},
                           {19, 8, false}, {124, 9, false}, {153, 11, false}};
    for (const tCase& c : cases) {
        mWorld = cRecordedWorld();
        Open();
        // The item event gets the medicine as its value, which is what sets transition 8; for AV
        // 104 the 150 serves as the card id.
        if (c.mAV != 0) AV(c.mAV, c.mAV == 19 ? cFEIGOverlay::MEDICINE_ITEM : 150);
        ASSERT_EQ(mOverlay->GetPendingTransition(), c.mPending) << c.mAV;
        testing::internal::CaptureStdout();
        AV(4);
        const std::string log = testing::internal::GetCapturedStdout();
        const std::string refusal =
            "TRY to stomp over " + std::to_string(c.mPending) + " with Pause game state. Very bad!!!!\n";
        EXPECT_EQ(log.find(refusal) != std::string::npos, !c.mPaused) << c.mAV << ": " << log;
        EXPECT_EQ(mOverlay->GetPendingTransition(), c.mPaused ? cFEIGOverlay::PENDING_PAUSE : c.mPending) << c.mAV;
        EXPECT_EQ(mWorld.mPauses, c.mPaused ? std::vector<bool>{false} : std::vector<bool>{}) << c.mAV;
        Close();
    }
    // The banner's own transition gives way to the pause.
    mWorld = cRecordedWorld();
    Open();
    // AV 23 raises the banner and AV 128 cuts it, which leaves 5 pending. Besides 0, that is the
    // one pending value in this test that a pause may replace.
    AV(23);
    AV(128);
    ASSERT_EQ(mOverlay->GetPendingTransition(), cFEIGOverlay::PENDING_LOCATION);
    AV(4);
    EXPECT_EQ(mOverlay->GetPendingTransition(), cFEIGOverlay::PENDING_PAUSE);
    // A pause in flight holds the update and goes nowhere.
    Frame();
    EXPECT_EQ(mFlow.mTarget, 0u);
}

// The limit lies between the two steps: 19.5 idle seconds leave the bar alone and 20.5 hide it.
// Being hidden by idleness and being hidden on request are separate states: AV 11 ends the first,
// while the second lasts through a RevealHud until FEShowHud comes.
TEST_F(FEIGOverlayTest, TheHudHidesItsHealthBarAfterTwentyIdleSecondsUnlessHiddenWhenRevealOnlyMovesTheTime) {
    Open();
    mWorld.mTime += 19.5f;
    Frame();
    EXPECT_FALSE(mOverlay->IsAutoHidden());
    mWorld.mTime += 1.0f;
    Frame();
    EXPECT_TRUE(mOverlay->IsAutoHidden());
    AV(11);  // activity brings it back
    EXPECT_FALSE(mOverlay->IsAutoHidden());
    EXPECT_FLOAT_EQ(mOverlay->GetLastActivityTime(), mWorld.mTime);

    EXPECT_TRUE(Named("FEHideHud"));
    EXPECT_FALSE(mWorld.mHudShown);
    EXPECT_FALSE(Shown("Main"));
    EXPECT_FALSE(Shown("c_hud_player"));
    EXPECT_EQ(mWorld.mCues.back(), "CelPhoneRingStop");
    mWorld.mTime += 60.0f;
    Frame();
    EXPECT_FALSE(mOverlay->IsAutoHidden()) << "the hidden HUD has nothing to hide";
    mOverlay->RevealHud();
    EXPECT_FLOAT_EQ(mOverlay->GetLastActivityTime(), mWorld.mTime);
    EXPECT_FALSE(mWorld.mHudShown) << "a reveal does not show a HUD hidden on request";
    EXPECT_TRUE(Named("FEShowHud"));
    EXPECT_TRUE(mWorld.mHudShown);
    EXPECT_TRUE(Shown("Main"));
}

TEST_F(FEIGOverlayTest, AControllerDisconnectionPausesOnlyForTheActivePadOutsideCinematicsAndBusyStates) {
    struct tCase {
        int32_t mPad;
        bool mCinematic;
        bool mBusy;
        bool mPaused;
    };
    // Pad 1 is the active one from SetUp. Each row after the first changes one condition, and each
    // alone must be enough to prevent the pause. The event itself is claimed in all four.
    const tCase cases[] = {
        {1, false, false, true}, {0, false, false, false}, {1, true, false, false}, {1, false, true, false}};
    for (const tCase& c : cases) {
        mWorld = cRecordedWorld();
        Open();
        mWorld.mCinematic = c.mCinematic;
        mWorld.mBusy = c.mBusy;
        testing::internal::CaptureStdout();
        EXPECT_TRUE(Named("ControllerDisconnected", c.mPad));
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(log.find("[FE] pausing game due to controller disconnection\n") != std::string::npos, c.mPaused)
            << log;
        EXPECT_EQ(mOverlay->GetPendingTransition(),
                  c.mPaused ? cFEIGOverlay::PENDING_PAUSE : cFEIGOverlay::PENDING_NONE)
            << c.mPad << c.mCinematic << c.mBusy;
        Close();
    }
}

// The suspension turns an empty pending transition into PENDING_LOCATION, which is 5. Case files
// asked for meanwhile replace it and wait; they open once the condition has ended and the
// suspension is lifted.
TEST_F(FEIGOverlayTest, LoadingAndExclusiveCinematicsSuspendTheHudAndHoldItsTransitions) {
    for (const bool cinematic : {true, false}) {
        mWorld = cRecordedWorld();
        mFlow.mTarget = 0;
        Open();
        (cinematic ? mWorld.mCinematic : mWorld.mLoading) = true;
        Frame();
        EXPECT_TRUE(mOverlay->IsSuspended());
        EXPECT_EQ(mOverlay->GetPendingTransition(), cFEIGOverlay::PENDING_LOCATION) << "a pending 0 becomes 5";
        EXPECT_TRUE(Named("CaseFiles"));
        Frame();
        Frame();
        EXPECT_EQ(mFlow.mTarget, 0u) << "nothing navigates while suspended";
        EXPECT_EQ(mOverlay->GetPendingTransition(), cFEIGOverlay::PENDING_CASE_FILES);
        (cinematic ? mWorld.mCinematic : mWorld.mLoading) = false;
        Frame();
        EXPECT_FALSE(mOverlay->IsSuspended());
        Frame();
        EXPECT_EQ(mFlow.mTarget, HashName("CaseFilesHud"));
        // One entry after all these frames shows that the viewports were suspended once, not again
        // for each frame held back.
        EXPECT_EQ(mWorld.mSuspended, (std::vector<std::string>{"CaseFile"}));
        EXPECT_EQ(mWorld.mControllerState, 4);
        Close();
    }
}

TEST_F(FEIGOverlayTest, TheSoakSwitchKeepsCaseFilesGameEndCardsAndTheRoomKeyFromNavigating) {
    struct tCase {
        int32_t mAV;
        int32_t mValue;
        const char* mTarget;  // without the switch
    };
    // The medicine's own screen opens through the front end's event whatever the switch says.
    const tCase cases[] = {{110, 0, "CaseFilesHud"},
                           {108, 0, "GameEnd"},
                           {104, 150, "ComboCardLrg"},
                           {19, cFEIGOverlay::MEDICINE_ITEM, ""},
                           {124, 0, "ComboRoomKeyHud"}};
    // Each event runs with the switch on and then off, so the second run shows what the first held
    // back. With the switch on, the pending transition is thrown away and not kept for later.
    for (const bool soak : {true, false})
        for (const tCase& c : cases) {
            mWorld = cRecordedWorld();
            mFlow.mTarget = 0;
            // The front end's event queue does not belong to the overlay and outlives it, so it is
            // emptied for each run; the medicine's check needs exactly one event in it.
            cFEManager::ClearEvents();
            Open();
            mWorld.mSoak = soak;
            AV(c.mAV, c.mValue);
            Frame();
            Frame();
            const std::string label = std::to_string(c.mAV) + (soak ? " soak" : "");
            EXPECT_EQ(mFlow.mTarget, !soak && c.mTarget[0] != '\0' ? HashName(c.mTarget) : 0u) << label;
            // The medicine opens through the front end's event, not a navigation.
            const bool medicine = c.mAV == 19;
            // In one comparison this asks that the medicine posts its event, with the switch or
            // without it, and that the other rows do not.
            EXPECT_EQ(cFEManager::GetEventCount() == 1 && cFEManager::GetEvent(0).mHash == HashName("ShowQuellix"),
                      medicine)
                << label;
            if (soak) EXPECT_EQ(mOverlay->GetPendingTransition(), cFEIGOverlay::PENDING_NONE) << label << ": dropped";
            Close();
        }
    cFEManager::ClearEvents();
}

// AV 128 puts a message up and AV 130 takes it away. Cutting the banner sets the last shown area
// back to 0, so the same area may be announced again once the message has gone.
TEST_F(FEIGOverlayTest, AnInfoBarMessageCutsTheBannerWhichShowsAgainOnlyForAnotherArea) {
    Open();
    AV(23);
    ASSERT_TRUE(mOverlay->IsLocationShowing());
    EXPECT_TRUE(IsVisibleInTree(Widget("location")));
    EXPECT_STREQ(static_cast<cFEText*>(Widget("LocationName"))->GetText(), "Food Court");
    AV(128);
    EXPECT_FALSE(mOverlay->IsLocationShowing());
    EXPECT_FALSE(Shown("location"));
    EXPECT_EQ(cFEIGOverlay::GetLastLocationShown(), 0);
    EXPECT_EQ(mOverlay->GetPendingTransition(), cFEIGOverlay::PENDING_LOCATION);
    Frame();  // the message is still up: the banner waits
    EXPECT_FALSE(mOverlay->IsLocationShowing());
    AV(130);
    Frame();
    EXPECT_TRUE(mOverlay->IsLocationShowing()) << "shown again: the last area shown was reset";
    EXPECT_EQ(cFEIGOverlay::GetLastLocationShown(), 2);
    // Cut again: the banner comes back for an area other than the last one shown, and not for that one.
    AV(128);
    AV(130);
    // The cut has just reset the last shown area to 0, so the test sets it by hand to tell the
    // cases apart: 2 against the player's area 1 brings the banner, and further down 1 against 1
    // does not.
    cFEIGOverlay::SetLastLocationShown(2);
    mWorld.mArea = 1;
    Frame();
    EXPECT_TRUE(mOverlay->IsLocationShowing());
    EXPECT_STREQ(static_cast<cFEText*>(Widget("LocationName"))->GetText(), "Entrance Plaza");
    AV(128);
    AV(130);
    cFEIGOverlay::SetLastLocationShown(1);
    Frame();
    EXPECT_FALSE(mOverlay->IsLocationShowing());
}

// The HUD is shown only while the player is in a microgame; the booth's hide, queued when its game
// ends, still takes the HUD away after the game has cleared the player's microgame.
TEST_F(FEIGOverlayTest, AMicrogameHudShowsOnlyInAMicrogameAndItsHideIsTakenAfterTheGameEnded) {
    Open();
    EXPECT_FALSE(Shown("c_hud_microgame"));
    // The event carries the hash of the microgame's name as its value, and 0 means hide. It is
    // claimed even when the player is in no microgame and nothing is shown.
    EXPECT_TRUE(Named("MicroGameHUD", static_cast<int32_t>(HashName("MGMoneyBooth"))));
    EXPECT_FALSE(Shown("c_hud_microgame"));
    mWorld.mMicrogame = true;
    Named("MicroGameHUD", static_cast<int32_t>(HashName("MGMoneyBooth")));
    EXPECT_TRUE(Shown("c_hud_microgame"));
    mWorld.mMicrogame = false;
    Named("MicroGameHUD", 0);
    EXPECT_FALSE(Shown("c_hud_microgame"));
}

// Both events come before a frame has run, so one transition is pending and just its card id
// changes. The single suspended entry shows that the first card was not opened before the second.
TEST_F(FEIGOverlayTest, ASecondComboCardBeforeTheFirstShowsReplacesIt) {
    Open();
    AV(104, 103);
    AV(104, 107);
    EXPECT_EQ(mOverlay->GetComboCardId(), 107);
    Frame();
    Frame();
    EXPECT_EQ(mFlow.mTarget, HashName("ComboCardLrg"));
    EXPECT_EQ(mFlow.mParams.mB, 107);
    EXPECT_EQ(mWorld.mSuspended, (std::vector<std::string>{"ComboCardHud"}));
}

// The hour is 7 in both halves. The table's text must not go to printf as it stands: with %s and
// no string to give it, printf would take a number for a pointer. The conversion that has a value
// is filled in and %s stays as written, so the second pass gives "%s evening 7".
TEST_F(FEIGOverlayTest, TheDayNightTextsAreFormattedFromTheTableAsData) {
    Open();
    mWorld.mStrings[3130] = "%s evening %d";  // a text that names a conversion it is not given
    for (const bool am : {true, false}) {
        mWorld.mAM = am;
        EXPECT_TRUE(Named("DayNightTransition"));
        Frame();
        EXPECT_STREQ(mOverlay->GetDayText(), "Day 2");
        EXPECT_STREQ(mOverlay->GetTimeText(), am ? "7:00 am" : "%s evening 7");
        EXPECT_STREQ(static_cast<cFEText*>(Widget("w_text2"))->GetText(), mOverlay->GetTimeText());
        EXPECT_TRUE(Named("done_day_night"));
    }
}

// The negotiations' notices run from the first one up to, but not including, first plus count. The
// one at offset 3 becomes the notice string at offset 3 and leaves the queue. The one at offset
// count is the first outside the range and must stay, like the arena's.
TEST_F(FEIGOverlayTest, TheNegotiationsNoticesShowAsSmallHudNoticesAndOtherMessagesStayQueued) {
    Open();
    // The queue belongs to the front end and not to the overlay, so leftovers are cleared before
    // the test and again after it.
    cFEManager::ClearMessages();
    const int32_t arenaLoaded = 44;
    cFEManager::PostNotice(cFEIGOverlay::NEGOTIATION_NOTICE_FIRST + 3);
    cFEManager::PostNotice(arenaLoaded);
    cFEManager::PostNotice(cFEIGOverlay::NEGOTIATION_NOTICE_FIRST + cFEIGOverlay::NUM_NEGOTIATION_NOTICES);
    Frame();
    EXPECT_EQ(mWorld.mDispatched, (std::vector<int32_t>{cFEIGOverlay::AV_SMALL_NOTICE}));
    EXPECT_EQ(mWorld.mDispatchedValues, (std::vector<int32_t>{cFEIGOverlay::NOTICE_STRING_FIRST + 3}));
    ASSERT_EQ(cFEManager::GetMessageCount(), 2) << "the arena's notice and one past the negotiations' stay";
    EXPECT_EQ(cFEManager::GetMessage(0).mNotice, arenaLoaded);
    cFEManager::ClearMessages();
}

// Asking for the pause menu gives the pads to the front end at once, without a Frame in between,
// and they stay there after the overlay is gone. Opening the next overlay is what gives them back
// to the game.
TEST_F(FEIGOverlayTest, TheFrontEndOwnsThePadsFromTheOverlaysHandOverUntilTheGameIsBackUnderIt) {
    Open();
    EXPECT_FALSE(cFEInputOwner::OwnsInput());
    EXPECT_TRUE(Named("ShowPauseMenu"));
    EXPECT_TRUE(cFEInputOwner::OwnsInput());
    Close();
    EXPECT_TRUE(cFEInputOwner::OwnsInput()) << "the pause menu is up once the overlay has gone";
    mWorld = cRecordedWorld();
    Open();
    EXPECT_FALSE(cFEInputOwner::OwnsInput());
    // A menu the flow does not have leaves the pads with the game.
    mFlow.mOpen = false;
    // The overlay still counts as leaving, although the flow refuses the target; what differs is
    // that the pads are not taken.
    EXPECT_TRUE(Named("ShowPauseMenu"));
    EXPECT_TRUE(mOverlay->IsLeaving());
    EXPECT_FALSE(cFEInputOwner::OwnsInput());
}

// The credits' events ask the front-end manager for the screen of the event's own name.
TEST_F(FEIGOverlayTest, TheCreditsEventsAskForTheScreenOfTheirName) {
    Open();
    for (const char* name : {"Credits", "FakeCredits"}) {
        SCOPED_TRACE(name);
        // The number of requests runs on, so each name is measured against the count just before
        // it.
        const int32_t before = cFEManager::GetScreenRequestCount();
        EXPECT_TRUE(Named(name));
        EXPECT_EQ(cFEManager::GetScreenRequestCount(), before + 1);
    }
}
