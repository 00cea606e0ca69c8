// The local player's escape from a grappling zombie: stick shakes and turns are counted, a single
// button or a short button sequence is prompted and timed, and the grapple part of the HUD follows
// through audio-visual event 118. The blob meter is the smaller escape from a blob hit.
#pragma once

#include <cstdint>

#include "source/common/ai/avmanager/avevent.h"
#include "source/common/core/scenecomponents.h"

class cGameActor;

class cPlayerZombieMeter : public cSceneComponent {
public:
    static constexpr int32_t HUD_EVENT = tAVGrappleHudEvent::ID;
    static constexpr int32_t FAILURE_EVENT = 119;
    static constexpr float DEAD_ZONE = 0.6f;
    static constexpr int32_t SHAKES_NEEDED = 12;
    static constexpr int32_t SHOWN_COUNT_BASE = 10;
    static constexpr float ROTATION_FACTOR = 2.5f;
    static constexpr float BUTTON_SECONDS = 1.0f;
    static constexpr float SEQUENCE_SECONDS = 2.0f;
    static constexpr float TURN_SECTOR = 0.3926991f;  // 22.5 degrees
    static constexpr float SHAKE_TRAVEL = 0.5f;
    static constexpr int32_t NUM_PROMPTS = 4;
    static constexpr int32_t NUM_PATTERNS = 11;
    static constexpr int32_t NO_ICON = 5;
    static constexpr int32_t SEQUENCE_ICON = 4;
    // The button step of a sequence: the stick presses of its first phase, then its combination.
    static constexpr int32_t STICK_PRESSES = 10;
    static constexpr int32_t HUD_GROUP = SEQUENCE_ICON;
    static constexpr int32_t NUM_BUTTON_ACTIONS = 4;
    static constexpr int32_t BUTTON_ACTIONS[NUM_BUTTON_ACTIONS] = {48, 49, 46, 47};
    // The player actions of each combination in order (0 = none): 1 to 4 want one, 5 to 10 two.
    static constexpr int32_t COMBINATIONS[NUM_PATTERNS][2] = {{0, 0},   {48, 0},  {46, 0},  {47, 0},
                                                              {49, 0},  {48, 49}, {48, 46}, {48, 47},
                                                              {46, 47}, {46, 49}, {49, 47}};
    enum eButtonsResult : int32_t { BUTTONS_RUNNING = 1, BUTTONS_SUCCESS = 2, BUTTONS_FAILURE = 3 };
    static constexpr float SEQUENCE_RANDOM_MIN = 60.0f;
    static constexpr float SEQUENCE_RANDOM_MAX = 300.0f;
    // The pad buttons the prompts ask for, and the HUD's button id of each prompt.
    static constexpr int32_t PROMPT_PAD_BUTTONS[NUM_PROMPTS] = {48, 46, 47, 49};
    static constexpr int32_t PROMPT_BUTTON_IDS[NUM_PROMPTS] = {0, 2, 3, 1};
    static constexpr int32_t PATTERN_ICONS[NUM_PATTERNS][2] = {{5, 5}, {0, 5}, {2, 5}, {3, 5}, {1, 5}, {0, 1},
                                                               {0, 2}, {0, 3}, {2, 3}, {2, 1}, {1, 3}};

    explicit cPlayerZombieMeter(cScene* owner) : mOwner(owner) { Clear(); }
    void Reset() override { Clear(); }
    void Update(float dt) override;

    void Start(cGameActor* player);
    void StartButtonPrompt();
    void StartSequence(int32_t kind);
    // One frame of a started sequence's button step: the stick phase, then the combination's buttons,
    // each press shown on the HUD. Answers BUTTONS_RUNNING, BUTTONS_SUCCESS or BUTTONS_FAILURE.
    int32_t UpdateButtons(float dt);

    bool IsPromptActive() const { return mButtonMode >= 0 || mSequenceMode >= 0; }
    float GetTimeFraction() const;
    int32_t GetHudIcon() const;
    // May go negative once the count passes ten.
    int32_t GetRemainingCount() const { return SHOWN_COUNT_BASE - mCount; }

    bool IsActive() const { return mActive != 0; }
    // Won: set when the escape ends as won (active cleared); the grapple takes it once. Quick: won in
    // under QUICK_ESCAPE_SECONDS, which lets a skilled player counter-kill.
    static constexpr float QUICK_ESCAPE_SECONDS = 1.5f;
    bool IsFinished() const { return mFinished != 0; }
    void ClearFinished() { mFinished = 0; }
    bool IsQuickEscape() const { return mQuickEscape != 0; }
    bool IsCancelled() const { return mCancelled != 0; }
    bool IsFailed() const { return mFailed != 0; }
    int32_t GetCount() const { return mCount; }
    int32_t GetButtonMode() const { return mButtonMode; }
    int32_t GetSequenceMode() const { return mSequenceMode; }
    float GetTimeLeft() const { return mTimeLeft; }
    const int32_t* GetSequenceIcons() const { return mSequenceIcons; }
    bool IsHudShown() const { return mHudShown != 0; }

protected:
    // What the meter asks of the game; the defaults answer for a game without a grapple.
    virtual bool IsPlayStopped() const { return false; }
    virtual cGameActor* GetLocalPlayer() const { return nullptr; }
    virtual bool IsRemote(const cGameActor*) const { return false; }
    virtual bool IsGrappled(const cGameActor*) const { return false; }
    virtual bool IsGrapplingZombieGone(const cGameActor*) const { return false; }
    virtual int32_t GetGrappleState(const cGameActor*) const { return 0; }
    virtual bool ReadStick(const cGameActor*, float& x, float& y) const {
        x = y = 0.0f;
        return false;
    }
    virtual bool IsButtonPressed(int32_t padButton) const {
        (void)padButton;
        return false;
    }
    virtual bool IsShakeSwitchOn() const { return false; }
    virtual int32_t RandomBelow(int32_t n) const;
    virtual float RandomBetween(float minimum, float maximum) const;
    virtual void PlaySound(const char* name) { (void)name; }
    virtual void PostHudEvent(const tGrappleHudEvent& event) { (void)event; }
    virtual void PostFailureEvent() {}
    virtual bool ZombieAllowsFailureEvent(const cGameActor*) const { return false; }
    virtual void SetCameraValue() {}
    virtual void StoreSequenceValue(cGameActor*, float value) { (void)value; }
    // The grapple logic's part: the escape's finish, the sequence step (1 done, -1 failed, 0 going on;
    // the button step unless a test scripts it), and the player's reaction to a failed sequence.
    virtual void FinishEscape(cGameActor*) {}
    virtual int32_t SequenceStep(float dt);
    virtual void OnSequenceFailed(cGameActor*) {}

    cScene* GetOwner() const { return mOwner; }

    uint8_t mStepFlags[3] = {};

private:
    void Clear();
    void EndAsWon();
    void CountStick();
    void UpdateButtonPrompt(float dt);
    void SendHud(int32_t state, int32_t icon, int32_t first, int32_t second, int32_t value, float fraction);
    void SendButtons(int32_t phase, int32_t combination, int32_t step, int32_t presses, float fraction);
    int32_t FailButtons(float fraction);

    cScene* mOwner;
    cGameActor* mPlayer = nullptr;
    uint8_t mCancelled = 0;
    uint8_t mFailed = 0;
    uint8_t mThirdFlag = 0;
    int32_t mActive = 0;
    int32_t mStickWords[2] = {1, 0};
    float mTurnStartAngle = 0.0f;
    float mTurnDirection = 1.0f;
    bool mTurnStarted = false;
    int32_t mButtonMode = -1;
    int32_t mSequenceMode = -1;
    float mTimeLeft = 0.0f;
    int32_t mCount = 0;
    float mTotal = 0.0f;
    int32_t mSequenceIcons[2] = {NO_ICON, NO_ICON};
    int32_t mSequenceKind = 1;
    uint8_t mHudShown = 0;
    float mPreviousStick[2] = {1.0f, 0.0f};
    uint8_t mFinished = 0;
    uint8_t mQuickEscape = 0;
};

// The two pad snapshots beside the escape, refreshed once a frame for the 16 pad slots and zeroed by
// their reset. Axes are stored negated; where a dead zone is named, a magnitude of at most 0.2 reads 0.
// Readers ask by an actor's pad slot: any slot outside 0 to 15 (an actor without a pad has -1) reads 0
// or false.
class cGrapplePadSnapshot : public cSceneComponent {
public:
    static constexpr int32_t NUM_SLOTS = 16;
    static constexpr float DEAD_ZONE = 0.2f;
    static bool IsSlot(int32_t slot) { return slot >= 0 && slot < NUM_SLOTS; }
    // The stored form of an axis reading: negated, 0 inside the dead zone when one applies.
    static float StoreAxis(float value, bool deadZone);

protected:
    // The controller's readings of an action on a slot.
    virtual float ReadAnalog(int32_t action, int32_t slot) const;
    virtual bool ReadDigital(int32_t action, int32_t slot) const;
};

// The first: the axis of action 173 and the held states of actions 174 to 177.
class cGrappleInputSnapshot : public cGrapplePadSnapshot {
public:
    static constexpr int32_t AXIS_ACTION = 173;
    static constexpr int32_t FIRST_BUTTON_ACTION = 174;  // 174 to 177
    static constexpr int32_t NUM_BUTTONS = 4;

    void Reset() override;
    void Update(float dt) override;
    float GetAxis(int32_t slot) const { return IsSlot(slot) ? mAxis[slot] : 0.0f; }
    bool IsHeld(int32_t slot, int32_t button) const {
        return IsSlot(slot) && button >= 0 && button < NUM_BUTTONS && mHeld[slot][button];
    }

private:
    float mAxis[NUM_SLOTS] = {};
    bool mHeld[NUM_SLOTS][NUM_BUTTONS] = {};
};

// The second: the held state of action 296, whether any of 297 to 299 is held, the axes of actions 300
// (with the dead zone) and 301 (without), and the held states of 302 and 303.
class cGrappleButtonSnapshot : public cGrapplePadSnapshot {
public:
    static constexpr int32_t HELD_ACTION = 296;
    static constexpr int32_t ANY_ACTIONS[3] = {297, 298, 299};
    static constexpr int32_t DEAD_ZONE_AXIS_ACTION = 300;
    static constexpr int32_t RAW_AXIS_ACTION = 301;
    static constexpr int32_t LAST_BUTTON_ACTIONS[2] = {302, 303};

    void Reset() override;
    void Update(float dt) override;
    bool IsHeld(int32_t slot) const { return IsSlot(slot) && mHeld[slot]; }
    bool IsAnyHeld(int32_t slot) const { return IsSlot(slot) && mAnyHeld[slot]; }
    float GetDeadZoneAxis(int32_t slot) const { return IsSlot(slot) ? mDeadZoneAxis[slot] : 0.0f; }
    float GetRawAxis(int32_t slot) const { return IsSlot(slot) ? mRawAxis[slot] : 0.0f; }
    bool IsLastHeld(int32_t slot, int32_t button) const {
        return IsSlot(slot) && button >= 0 && button < 2 && mLastHeld[slot][button];
    }

private:
    bool mHeld[NUM_SLOTS] = {};
    bool mAnyHeld[NUM_SLOTS] = {};
    float mDeadZoneAxis[NUM_SLOTS] = {};
    float mRawAxis[NUM_SLOTS] = {};
    bool mLastHeld[NUM_SLOTS][2] = {};
};

// The blob meter: a blob hit gives the grappled local player a short count-down.
class cBlobMeter {
public:
    static constexpr float BLOB_SECONDS = 3.0f;
    static constexpr int32_t BLOB_COUNT = 25;

    // Nothing for a remote or ungrappled player; the HUD event goes to the sink given.
    void Start(cGameActor* player, bool remote, bool grappled, void (*postHud)(const tGrappleHudEvent&));

    bool mActive = false;
    cGameActor* mPlayer = nullptr;
    float mTimeLeft = 0.0f;
    int32_t mCount = 0;
    float mPreviousStick[2] = {1.0f, 0.0f};
    uint8_t mStepFlags[3] = {};
};
