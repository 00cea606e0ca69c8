// cMicroGame: the game object of a casino or carnival booth. The booth prices a start, asks the host,
// charges the player once the host grants it, tells the AI managers (the economy AI runs the game in
// between) and puts the player back where they stood afterwards; meanwhile it shows its static or lit
// screen and plays its attract and animation sounds.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/environmentmanager/playerweapon.h"

class cMicroGameItem;
class cScene;

// What the booth asks of the player, the economy AI, the front end, the camera, the audio and the
// broadcasts, which are not the environment manager's own. The game answers the actor's pad, user
// index, machine and position (gameservices/microgameservices); the player data tracker (missions)
// answers the money, health, progress and stakes, the game actor's state sets and status the
// activity tests and the audio name, the minigame rules the busy test and the AI managers' notice,
// the front end the screen id, the AV manager the explosive reset, the cameras and the player
// character the return and release of the actor, game audio the rest. Tests install their own.
class cMicroGameServices {
public:
    virtual ~cMicroGameServices() = default;
    // ---- Scene and player ----
    virtual float GetElapsedSeconds(const cDynamicProp& booth);
    // The player data tracker's money and health.
    virtual int32_t GetPlayerMoney() { return 0; }
    virtual float GetPlayerHealth() { return 0.0f; }
    // The progress value of a type (9: the bits of the tiered booths; a microgame type: its progress).
    virtual int32_t GetProgressValue(int32_t) { return 0; }
    virtual uint32_t GetStakeLevel() { return 0; }
    virtual bool IsActionPressed(const cGameActor&, int32_t) { return false; }
    // The status info in animation state 661 or 69.
    virtual bool IsInAnimStateSet661(const cGameActor&) { return false; }
    // The status info's blocking byte, state 870, a carrying state or one of the states 162, 318, 642, 643.
    virtual bool IsBlockedForActivity(const cGameActor&) { return false; }
    virtual int32_t GetUserIndex(const cGameActor&) { return 0; }
    virtual bool IsLocal(const cGameActor&) { return true; }
    virtual bool IsRemote(const cGameActor&) { return false; }
    virtual uint32_t GetAudioNameHash(const cGameActor&) { return 0; }  // neutral until game audio
    virtual COORD3 GetActorPosition(const cGameActor&) { return COORD3(0.0f, 0.0f, 0.0f); }
    // ---- Economy AI and AI managers ----
    // Whether the economy side's handler of the microgame type reports busy (false without one).
    virtual bool IsMicroGameBusy(int32_t) { return false; }
    // cAIManager::NotifyMicroGame: every AI manager hears the start (with the booth) or the end (null).
    virtual void NotifyMicroGame(cGameActor*, cMicroGame*, int32_t) {}
    // ---- Front end, camera and broadcasts ----
    virtual int32_t GetCurrentScreenId() { return -1; }
    // The AV manager's reset of the lit explosives, before a microgame starts.
    virtual void ResetExplosives() {}
    // "MicroGameActivate" (type 87) with the actor, the booth's prop and the value (1 start, 0 end).
    virtual void SendMicroGameActivate(cGameActor* actor, cDynamicProp& booth, bool start);
    // The end of a local player's microgame: the proxy filter, the position, the end-of-activity step,
    // the camera of viewport 14 and the AV manager's camera mode.
    virtual void ReturnActor(cGameActor&, const COORD3&) {}
    // The actor controller's used prop cleared and its day or night tuning chosen again.
    virtual void ReleaseActor(cGameActor&) {}
    virtual void SetActorUp(cGameActor&) {}
    // ---- Audio ----
    virtual bool HasIdleLocalPlayer() { return false; }
    virtual COORD3 GetListenerPosition() { return COORD3(0.0f, 0.0f, 0.0f); }  // neutral until game audio
    virtual void PlayFrontEndSound(const char*) {}                             // neutral until game audio
    virtual void PlayEmote(const char*, uint32_t, bool, const COORD3&) {}      // neutral until game audio
    virtual void PostAudioEvent(const char*, const COORD3&) {}                 // neutral until game audio
    // The model animation controller's current animation differs from its default; false without one.
    virtual bool GetAnimationRunning(const cDynamicProp&, bool& running) {
        running = false;
        return false;
    }
};
void SetMicroGameServices(cMicroGameServices* services);
cMicroGameServices& GetMicroGameServices();

class cMicroGame : public cPlayerWeapon {
    GM_BUILT_GAMEOBJECT_CLASS(cMicroGame, cPlayerWeapon, GAMEOBJECT_MICRO_GAME)

public:
    static constexpr int32_t FREE = 4;
    static constexpr int32_t GAME_SCREEN_ID = 20;  // "IGOverlay": a start is asked only from it
    static constexpr int32_t ACTION_BLOCKING = 36;
    static constexpr int32_t TIERED_PROGRESS_TYPE = 9;
    static constexpr int32_t EFFECT_KEY = 15;
    static constexpr int32_t CLAIM_PLAYING = 2;
    static constexpr int32_t CLAIM_LEFT = 1;
    // Microgame types with their own steps.
    static constexpr int32_t TYPE_NO_END_SOUND = 9;
    static constexpr int32_t TYPE_HIDDEN_GEOMETRY = 13;
    static constexpr int32_t TYPE_ANIMATED_BOOTH = 6;

    explicit cMicroGame(cDynamicProp* owner);

    void Reset() override;
    void Update(float seconds) override;
    void Render(void* passes, int32_t passMask, float seconds) override;
    const cBaseItem* SetItemDefinition(const cBaseItem* definition) override;
    bool CanChangeOwner() const override { return false; }

    int32_t GetStartPrice() const;
    bool CanStart(const cGameActor& actor) const;
    void TryActivate(cGameActor& actor);
    void OnStartEnd(cGameActor* actor, bool start);
    // The booth's own end of an actor's use: the end goes out at once, so an end the actor's game had
    // left pending for the next update is dropped (it would end the use a second time).
    void EndMicroGame(cGameActor* actor);
    void SetScreenOn(bool on);
    // The economy side ends its game for a local actor through the next Update.
    void SetPendingEnd(cGameActor* actor) { mPendingEnd = tActorHandle::Of(actor); }
    cGameActor* GetPendingEnd() const { return mPendingEnd.Get(); }
    // A confirmed start goes ahead only while the booth is free and no end is pending.
    bool IsFree() const { return mUser == FREE && mPendingEnd.Get() == nullptr; }

    const cMicroGameItem* GetDefinition() const { return mDefinition; }
    int32_t GetMicroGameType() const;
    int32_t GetUser() const { return mUser; }
    bool IsStarted() const { return mStarted != 0; }
    bool IsScreenOn() const { return mScreenOn; }
    void SetCostTier(int32_t tier) { mCostTier = tier; }
    const COORD3& GetReturnPosition() const { return mReturnPos; }

private:
    void LateSetUp();
    void UpdateAttractSound();
    void UpdateAnimationSound();
    void FindScreenMeshes();
    void PlayBoothSound(const char* format, const char* suffix = nullptr) const;
    const char* GetAudioItemName() const;

    const cMicroGameItem* mDefinition = nullptr;
    int32_t mStarted = 1;
    int32_t mCostTier = 0;
    float mLastAttractTime = 0.0f;
    bool mAnimRunning = false;
    cScene* mScene = nullptr;
    bool mScreenOn = false;
    int32_t mStaticMesh = -1;
    int32_t mDynamicMesh = -1;
    int32_t mUser = FREE;
    tActorHandle mPendingEnd;
    COORD3 mReturnPos{0.0f, 0.0f, 0.0f};

public:
    // The game's running value (the money a fire pit holds); the microgames' own rules keep it.
    float GetGameValue() const { return mGameValue; }
    // Set once a visit has been rewarded (the photo standee's award comes with the first visit only).
    bool IsUsed() const { return mUsed; }
    void MarkUsed() { mUsed = true; }

    // The booth's state, which its microgame's rules set and the player's animation follows.
    static constexpr int32_t STATE_ENTERING = 0;
    static constexpr int32_t STATE_IDLE = 1;
    static constexpr int32_t STATE_PLAYING = 2;
    static constexpr int32_t STATE_WON = 3;
    static constexpr int32_t STATE_LOST = 4;
    int32_t GetState() const { return mState; }
    void SetState(int32_t state) { mState = state; }
    // The prizes paid at this booth in this game (a booth pays its prestige once) and its wins.
    int32_t GetPrizeCount() const { return mPrizeCount; }
    void SetPrizeCount(int32_t count) { mPrizeCount = count; }
    int32_t GetWinCount() const { return mWinCount; }
    void SetWinCount(int32_t count) { mWinCount = count; }

private:
    float mGameValue = 0.0f;
    bool mUsed = false;
    int32_t mState = STATE_ENTERING;
    int32_t mPrizeCount = 0;
    int32_t mWinCount = 0;
};
