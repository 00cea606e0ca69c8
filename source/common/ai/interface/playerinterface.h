// The player interface: the scene's virtual controller between the input devices and the player
// logics. For sixteen interface slots it keeps 95 action records and two sticks, read from the slot's
// control map; buffer windows let a press count for a while, claims let one reader consume it, hold
// thresholds fire once per press, and the sticks answer world directions relative to the camera.
// Logics never read devices: they ask here. Slots are checked 0..15 and actions 0..94 everywhere
// (the automated players write actions by number); outside either, queries answer false, 0 or -1 and
// nothing is written.
#pragma once

#include <cstdint>

#include "source/common/ai/playerbuttons.h"
#include "source/common/ai/playerinterface.h"

class cGameActor;
class cScene;
struct COORD3;

// The debug quick menu's open flag, which the skill-move decoder and the watch and phone queries read:
// set while a slot holds the menu open this frame.
bool IsPlayerQuickMenuOpen();

class cPlayerInterface : public cInterface {
public:
    static constexpr int32_t NUM_PLAYER_SLOTS = 16;
    static constexpr int32_t NUM_ACTIONS = PLAYERBUTTON_COUNT;
    // The phone opens this long after the radio's last change.
    static constexpr float PHONE_CHANGE_SECONDS = 2.0f;
    // The last press time of a reset record: no window reaches back to it.
    static constexpr float CLEARED_PRESS_TIME = -9999.0f;
    static constexpr int32_t NO_SKILL_MOVE = 17;
    static constexpr float TARGET_MIN_WEIGHT = 0.25f;

    struct tActionRecord {
        uint8_t mPressed;
        uint8_t mClaimRequested;
        uint8_t mClaimed;
        float mHeldTime;
        float mPressStart;
        float mPreviousPressStart;
        float mReleaseTime;
        float mLastPressTime;
        uint8_t mThresholdFired;
        void Reset();
    };
    struct tStick {
        float mPrevious[2];
        float mSteadyTime;
        float mDirection[3];
        float mMagnitude;
        float mRight;
        float mForward;
        float mLatched[3];
        float mLatchedWeight;
        float mLatchedRight;
        float mLatchedForward;
        float mDeflectedTime;
        float mReleasedTime;
    };
    struct tTapRate {
        float mRate;
        float mLastStart;
    };
    struct tSlot {
        tStick mMove;
        tStick mLook;
        tActionRecord mActions[NUM_ACTIONS];
        uint8_t mAllFireReleased;
        uint8_t mChargeFired;
        tTapRate mTapRates[2];  // actions 4 and 15
    };

    // The scene supplies the clock and the player actors; none (tests) reads the clock set by SetNow.
    explicit cPlayerInterface(cScene* scene = nullptr);
    void Init();
    // Every slot's sticks, action records, flags and tap rates back to their cleared state (an
    // operation of the save and load wrapper starts with this, so no press carries over).
    void ResetControllerRecords();
    void Update(float dt) override;

    // ---- Per slot, per frame ----
    void UpdateAction(int32_t slot, int32_t action, float dt);
    void UpdateMoveStick(int32_t slot, float dt, bool suppress);
    void UpdateLookStick(int32_t slot, float dt, bool suppress);
    void UpdateTapRate(int32_t slot, int32_t action, tTapRate& estimator);
    void HandleCallButtons(cGameActor* actor);

    // ---- Queries for logics ----
    bool IsActionPressed(const cGameActor* actor, int32_t action, bool consume);
    bool PassHoldThreshold(int32_t slot, int32_t action, float minimumHeld);
    uint8_t GetActionFlag(const cGameActor* actor, int32_t action) const;
    // The action went down in the interface's last update (a held one answers false after that).
    bool IsActionNewlyPressed(const cGameActor* actor, int32_t action) const;
    float GetActionHeldTime(int32_t slot, int32_t action) const;
    void ResetAction(const cGameActor* actor, int32_t action);
    void ClearActionTime(const cGameActor* actor, int32_t action);
    void SetActionState(int32_t slot, int32_t action, bool pressed);
    void SuspendActionsForBattle(const cGameActor* actor);
    bool GetTargetA(const cGameActor* actor, float offset[3], float* weight) const;
    bool GetTargetB(const cGameActor* actor, float offset[3], float* weight) const;
    float GetSlotValueA(const cGameActor* actor) const;
    float GetSlotValueB(const cGameActor* actor) const;
    void GetLookStick(const cGameActor* actor, float* x, float* y) const;
    // The move stick as the button games read it: x, and y up (a scripted move stands in for the pad).
    void GetLeftStick(const cGameActor* actor, float* x, float* y) const;
    int32_t ChooseSkillMove(cGameActor* actor);

    // ---- Named action queries (the action number goes to the optional out-parameter) ----
    bool IsAction0Pressed(const cGameActor* actor, int32_t* action = nullptr);
    bool IsAction6Pressed(const cGameActor* actor, bool consume, int32_t* action = nullptr);
    bool IsPickUpPressedClaim(const cGameActor* actor, int32_t* action = nullptr);
    bool IsUsePressed(const cGameActor* actor, int32_t* action = nullptr);
    bool IsCallOutPressed(const cGameActor* actor, int32_t* action = nullptr);
    bool IsAltWeaponViewPressed(const cGameActor* actor, int32_t* action = nullptr);
    bool IsHideItemsPressed(const cGameActor* actor, int32_t* action = nullptr);
    bool IsDodgePressed(const cGameActor* actor, int32_t* action = nullptr);
    bool IsRapidFirePressed(const cGameActor* actor, int32_t* action = nullptr);
    bool IsQuickAttackShortPressed(const cGameActor* actor, int32_t* action = nullptr);
    bool IsWatchPressed(const cGameActor* actor, int32_t* action = nullptr);
    bool IsPhoneRequested(const cGameActor* actor, int32_t* action = nullptr);

    // ---- Availability tests ----
    // Whether the active profile's player has learned the skill, or "enable_all_skill_moves" is on.
    bool IsSkillAvailable(const char* skill) const;
    bool CanUseWatch(const cGameActor* actor) const;
    bool CanOpenNotebook(const cGameActor* actor) const;
    bool CanUsePhone(const cGameActor* actor) const;

    // ---- Scripted writers and readers ----
    // The scene time of the action's last new press; CLEARED_PRESS_TIME outside the table.
    float GetActionTime(int32_t slot, int32_t action) const;
    void SetActionTime(int32_t slot, int32_t action, float time);
    // Places a latched (A) or current (B) move direction with its weight, as scripted sequences do.
    void SetTargetA(int32_t slot, const float direction[3], float weight);
    void SetTargetB(int32_t slot, const float direction[3], float weight);
    // The two charge times the animation's time warpers read (0 without a slot). The player AI's
    // charge handling keeps them; until it does they stay as set.
    float GetChargeTimeA(const cGameActor* actor) const;
    float GetChargeTimeB(const cGameActor* actor) const;

    bool TakeRecoilReset(int32_t slot) {
        if (!IsValidSlot(slot) || !mRecoilReset[slot]) return false;
        mRecoilReset[slot] = false;
        return true;
    }

    // The input a pushable reads through its owner's slot: the steer value, the push and pull bytes and
    // the two go bytes (the pushable's own flag chooses which it reads). A slot outside 0..15 reads as
    // all zero.
    struct tPushableInput {
        float mSteer = 0.0f;
        bool mPush = false;
        bool mPull = false;
        bool mGo[2] = {false, false};
    };
    const tPushableInput& GetPushableInput(int32_t slot) const {
        static const tPushableInput none{};
        return IsValidSlot(slot) ? mPushableInputs[slot] : none;
    }
    void SetPushableInput(int32_t slot, const tPushableInput& input) {
        if (IsValidSlot(slot)) mPushableInputs[slot] = input;
    }
    // The NPC request waiting for a slot's player (1: hand the held prop over); 0 outside 0..15.
    int32_t GetPendingNPCRequest(int32_t slot) const { return IsValidSlot(slot) ? mPendingNPCRequests[slot] : 0; }
    void SetPendingNPCRequest(int32_t slot, int32_t request) {
        if (IsValidSlot(slot)) mPendingNPCRequests[slot] = request;
    }

    const tSlot* GetSlot(int32_t slot) const { return IsValidSlot(slot) ? &mSlots[slot] : nullptr; }
    // The pressed byte of each action of the slot, in action order; all 0 outside 0..15.
    void GetPressedBytes(int32_t slot, uint8_t (&out)[NUM_ACTIONS]) const;
    // The clock the records are stamped with: the scene's game time, or this one without a scene.
    void SetNow(float now) { mNow = now; }
    uint32_t GetUpdateCount() const { return mUpdateCount; }

    static bool IsValidSlot(int32_t slot) { return slot >= 0 && slot < NUM_PLAYER_SLOTS; }
    static bool IsValidAction(int32_t action) { return action >= 0 && action < NUM_ACTIONS; }
    static int32_t SlotOf(const cGameActor* actor);

private:
    tActionRecord* Record(int32_t slot, int32_t action);
    const tActionRecord* Record(int32_t slot, int32_t action) const;
    void UpdateAllActions(int32_t slot, float dt);
    void UpdateStick(tStick& stick, int32_t slot, float dt, bool suppress, bool look);
    bool IsPressedUnlessShift(const cGameActor* actor, int32_t action, bool consume, int32_t* out);
    bool IsHeldInWindow(int32_t slot, int32_t action) const;
    bool IsTapped(int32_t slot, int32_t held, int32_t released);

    cScene* mScene;
    float mNow = 0.0f;
    uint32_t mUpdateCount = 0;
    tSlot mSlots[NUM_PLAYER_SLOTS];
    float mChargeTimes[NUM_PLAYER_SLOTS][2] = {};
    bool mRecoilReset[NUM_PLAYER_SLOTS] = {};
    tPushableInput mPushableInputs[NUM_PLAYER_SLOTS];
    int32_t mPendingNPCRequests[NUM_PLAYER_SLOTS] = {};
    // A move stick the test interpreter holds in place of the pad's, read as the pad's would be.
    struct tScriptedStick {
        bool mOn = false;
        float mRight = 0.0f;
        float mForward = 0.0f;
        float mMagnitude = 0.0f;
        // A let-go stick still reads as centred for one update, so that a slot without a pad does not
        // keep the last deflection.
        bool mReleasing = false;
    };
    tScriptedStick mScriptedMove[NUM_PLAYER_SLOTS];
    // Actions the test interpreter holds down, read as the pad's buttons would be.
    uint8_t mScriptedActions[NUM_PLAYER_SLOTS][NUM_ACTIONS] = {};
    // A held action let go still needs one update of its slot, which a slot without a pad gets only
    // while something scripted is in it: until then the record would keep the press.
    bool mScriptedRelease[NUM_PLAYER_SLOTS] = {};
    // Taps the test interpreter asks for: each one holds the action for one update and lets it go for
    // the next, as a player mashing the button would.
    int32_t mScriptedTaps[NUM_PLAYER_SLOTS][NUM_ACTIONS] = {};
    bool HasScriptedActions(int32_t slot) const;

public:
    // The slot's move stick reads these deflections until released (magnitude 0 or below releases).
    void SetScriptedMoveStick(int32_t slot, float right, float forward, float magnitude);
    // The slot's action reads as held until released.
    void SetScriptedAction(int32_t slot, int32_t action, bool held);
    // The slot's action is tapped that many times, one update down and one up each.
    void SetScriptedTaps(int32_t slot, int32_t action, int32_t taps);
};
