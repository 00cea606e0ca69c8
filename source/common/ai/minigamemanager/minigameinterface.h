// The base of the arena's eleven minigames: what every minigame shares (type, state, the four
// players' scores and ranking, the match clock, the points batched for the network, the clearing of
// zombies after time is up) and the operations through which the minigame manager, the screens, the
// HUD and the broadcast handlers drive one. Every score passes AddPoints and OnPointsChange, so every
// machine of a network game shows the same standings; the host (or a lone machine) decides the clock.
// The zombie and player logics read the fields below the shared ones; each minigame fills its own.
#pragma once

#include <cstddef>
#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/aiinterface.h"

class cCinematic;
class cScene;
class cBroadcastEvent;
class cDynamicProp;
class cGameModeGameShow;
class cMiniGameServices;
class cMinigamePointsChangeBroadcastEvent;
class cZombieTakingDamageBroadcastEvent;
struct tHitInfo;

class cMiniGameInterface {
public:
    // The minigame's life: idle, begun, intro, playing (running), time up, finished.
    static constexpr int32_t STATE_IDLE = 0;
    static constexpr int32_t STATE_BEGUN = 1;
    static constexpr int32_t STATE_INTRO = 2;
    static constexpr int32_t STATE_RUNNING = 3;
    static constexpr int32_t STATE_TIME_UP = 4;
    static constexpr int32_t STATE_FINISHED = 5;
    // A rank position or leader that names no player.
    static constexpr int32_t NO_PLAYER = 4;
    static constexpr float DEFAULT_TIME_LIMIT = 90.0f;
    static constexpr float DEFAULT_MIDGAME_MARK = 60.0f;
    static constexpr float ZOMBIE_CLEAR_DELAY = 1.0f;
    static constexpr float ZOMBIE_CLEAR_INTERVAL = 0.01f;
    static constexpr int32_t ZOMBIE_CLEAR_KILLS_PER_STEP = 2;
    // Points wait this long for more before they go to the network together.
    static constexpr float POINTS_FLUSH_DELAY = 1.0f;
    // A frame longer than this flushes pending points at once.
    static constexpr float LONG_FRAME = 1.0f;
    static constexpr float COUNTDOWN_SECONDS = 10.0f;
    static constexpr float FAST_BEEP_SECONDS = 5.0f;
    static constexpr int32_t BEEP_FRAMES = 30;
    static constexpr int32_t FAST_BEEP_FRAMES = 10;
    static constexpr int32_t NAME_LENGTH = 64;
    static constexpr int32_t NUM_PLAYERS = 4;
    // The hamstro ball minigame's points and the hat trick's first two.
    static constexpr int32_t MAX_POINTS = 11;
    static constexpr int32_t NUM_CORNERS = 4;
    static constexpr int32_t NUM_TARGET_VALUES = 60;
    static constexpr int32_t NUM_PIKE_ZONES = 9;
    // The chasing player index that names no player.
    static constexpr int32_t NO_CHASING_PLAYER = 4;

    // A pike zone: its object's flag byte, its float value and its occupied byte.
    struct tPikeZone {
        uint8_t mObjectFlag = 0;
        float mValue = 0.0f;
        uint8_t mOccupied = 0;
    };
    // A collision of a ragdoll's body the physics hands the running minigame: both bodies with their
    // kind (1 the static world) and the zombie whose ragdoll each is (-1 none), where they touched and
    // how fast each went.
    struct tMinigameCollision {
        uint32_t mKinds[2] = {};
        int32_t mZombies[2] = {-1, -1};
        COORD3 mPosition;
        COORD3 mVelocities[2];
    };

    cMiniGameInterface() = default;
    cMiniGameInterface(cScene* scene, int32_t type, int32_t category) : mKind(type), mCategory(category), mScene(scene) {}
    virtual ~cMiniGameInterface() = default;

    // ---- The operations a minigame overrides, in their table's order ----
    // Every shared field back to its start value; a minigame resets its own after calling it.
    virtual void Reset();
    virtual void StartPlay() { mState = STATE_RUNNING; }
    // The local player's game is over: zombies stop attacking and grabbing.
    virtual void TimeUp();
    // A peer joins a running minigame; false when the minigame cannot be joined (the default).
    virtual bool JoinInProgress(float joinTime, const void* joinData);
    virtual void StartIntro() { mState = STATE_INTRO; }
    // Back to idle; the zombie manager rebuilds its zombie lists on its next frame step.
    virtual void Stop();
    virtual void OnActorUpdate(cGameActor*, tAIWord) {}
    virtual void OnZombieTakingDamage(const cZombieTakingDamageBroadcastEvent&) {}
    virtual void OnObjectsImpact(tAIWord, tAIWord, tAIWord) {}
    virtual void OnZombieTouchedProp(tAIWord, tAIWord, tAIWord, tAIWord) {}
    virtual void OnPropStuckToZombie(cGameActor*, cProp*, cZombieInfo*) {}
    virtual void OnPropDetachedFromZombie(cProp*, cZombieInfo*) {}
    virtual void OnPropHitZombie(cGameActor*, cZombieInfo*, cProp*, int32_t, float, tAIWord) {}
    virtual void OnZombieCreated(cZombieInfo*) {}
    virtual void OnZombieKilled(cGameActor*, cZombieInfo*, cProp*, cZombieInfo*, tAIWord) {}
    virtual void OnObjectsCollided(tAIWord, tAIWord, tAIWord) {}
    virtual void OnObjectsCollided(const tMinigameCollision&) {}
    virtual void OnMidgame() {}
    virtual void OnPropThrownEvent(tAIWord, tAIWord) {}
    virtual void OnZombieGrappleStart(cGameActor*, cZombieInfo*, int32_t) {}
    virtual void OnZombieGrappleEnd(cGameActor*, int32_t) {}
    virtual void OnBulletHitProp(tAIWord, tAIWord) {}
    virtual void OnCinematicStart(const cCinematic*) {}
    virtual void OnActorStateReset(cGameActor*) {}
    virtual void OnPropStruck(tAIWord) {}
    virtual void OnPlayerLeaving(int32_t) {}
    // A player left: his results in the game show go and his score becomes 0.
    virtual void RemovePlayer(int32_t player);
    virtual void OnMultiToSinglePlayer(tAIWord reason);
    virtual void OnPropThrown(tAIWord, tAIWord) {}
    virtual void OnZombieSpawned(cZombieInfo*) {}
    // A prop made while the minigame runs.
    virtual void OnPropCreated(tAIWord) {}
    // A score change: the scores, the crowd's reaction, the ranking and the lead.
    virtual void OnPointsChange(const cMinigamePointsChangeBroadcastEvent& event);
    virtual uint32_t GetSplashScreen() const = 0;
    virtual int32_t GetTitleStringId() const = 0;
    virtual const char* GetIntroMovieName() const { return "gsintro_one.bik"; }
    virtual float GetScaleFactor() const { return 1.0f; }
    // The tuning query the minigames share with the camera behaviours.
    virtual float GetBehaviourTuning() const;
    virtual bool UsesHudCounter() const { return false; }
    virtual bool KeepsPlayerInVehicle() const { return false; }
    // A dispenser was used by the actor; the first word points at the dispenser's position (0 for none).
    virtual void OnDispenserUsed(cGameActor*, tAIWord, tAIWord, tAIWord) {}
    virtual const char* GetDispenserPropName(int32_t) const { return nullptr; }
    // Whether the minigame took the hit; a zombie's hit on an actor loses its reaction.
    virtual bool OnHit(tHitInfo& hit);
    virtual void SetExtraTime() { mExtraTime = 0.0f; }
    virtual int32_t GetTrackerValue() const;
    virtual void PrepareIntro() {}
    virtual bool IsReadyForIntro() const { return true; }
    virtual bool CanPickUpProp(const cProp*) const { return true; }
    virtual void GetObjectPosition(COORD3* out, int32_t index) const;
    // The player's colour slot: "use_nth_uniform" n in 1..3 swaps players 0 and n.
    virtual int32_t GetDisplaySlot(int32_t player) const;
    virtual int32_t GetColourIndex(int32_t displaySlot) const;
    // The colour word of a display slot ("Red", "Blue", "Green", "Yellow"); the first outside 0..3.
    static const char* ColourName(int32_t displaySlot);
    virtual int32_t GetActorColour(const cGameActor*, int32_t value) const { return GetColourIndex(value); }
    // A body type for the minigame's zombies: 2, 0 or 15 with equal chance, from stream 0.
    virtual int32_t PickZombieBodyType();
    virtual void Setup() = 0;
    virtual void Cleanup() = 0;
    virtual void UpdateIntro() = 0;
    virtual void UpdatePlay() = 0;
    virtual void UpdateResults() {}
    virtual void Render(int32_t renderArgument) = 0;
    virtual void OnRestart() {}
    virtual void UpdateZombieClearing();

    // ---- The shared flow ----
    void Begin();
    void Finish();
    // The per-frame step of every minigame, whatever its state, with the game's clock step.
    void UpdateFrame(float clockStep);
    void UpdateClock();
    // A score change of the local player: handled here at once, batched for the other machines.
    void AddPoints(int32_t player, int32_t newTotal, int32_t points);
    void AddPointsToLocalPlayer(int32_t points);
    int32_t GetScore(int32_t player) const { return player >= 0 && player < NUM_PLAYERS ? mScores[player] : 0; }
    int32_t GetPlayerSlot(int32_t position) const {
        return position >= 0 && position < NUM_PLAYERS ? mRanking[position] : NO_PLAYER;
    }
    bool IsPlaying() const { return mState == STATE_RUNNING || mState == STATE_TIME_UP; }
    void GetPlayerDisplayName(int32_t player, char* out, size_t size) const;
    void KillZombiesNearArena();
    // The local player's final score and the points not yet sent; no points are taken afterwards.
    void LockResults(int32_t* score, int32_t* points);
    // The ranking of the scores: equal scores keep the lower player index ahead.
    static void RankScores(const int32_t scores[NUM_PLAYERS], int32_t ranking[NUM_PLAYERS]);

    int32_t GetType() const { return mKind; }
    int32_t GetCategory() const { return mCategory; }
    cScene* GetScene() const { return mScene; }
    // Where the minigame reaches the neighbours that are not built yet; null asks nobody.
    void SetServices(cMiniGameServices* services) { mServices = services; }
    cMiniGameServices* GetServices() const { return mServices; }
    static void SetBeepCounter(int32_t frames) { mBeepCounter = frames; }


    virtual int32_t GetKind() const { return mKind; }
    virtual int32_t GetState() const { return mState; }
    virtual bool IsReady() const { return mReady != 0; }
    virtual bool IsBusy() const { return mBusy != 0; }
    virtual bool IsPikeInProgress() const { return mPikeInProgress != 0; }
    // The match clock has started.
    virtual bool IsTimerRunning() const { return mClock > 0.0f; }
    virtual int32_t GetChasingPlayerIndex() const { return mChasingPlayer; }
    // The lawnmower's hold value; the mower waits while it is above 0.
    virtual float GetHoldValue() const { return mHoldValue; }

    // The point of an index (hamstro ball, hat trick); false beyond the points it has.
    virtual bool GetPoint(int32_t index, COORD3* out) const {
        if (index < 0 || index >= mNumPoints || index >= MAX_POINTS || out == nullptr) return false;
        *out = mPoints[index];
        return true;
    }
    // The point of a player index (elkhorn); false outside 0..3 or without one.
    virtual bool GetPlayerPoint(int32_t player, COORD3* out) const {
        if (player < 0 || player >= NUM_PLAYERS || !mHasPlayerPoint[player] || out == nullptr) return false;
        *out = mPlayerPoints[player];
        return true;
    }
    // The tank minigame's corner objects; false without the corner.
    virtual bool GetCorner(int32_t corner, COORD3* out) const {
        if (corner < 0 || corner >= NUM_CORNERS || corner >= mNumCorners || out == nullptr) return false;
        *out = mCorners[corner];
        return true;
    }
    int32_t GetNumCorners() const { return mNumCorners; }
    // The first value of target entry i; -1 beyond the table.
    virtual int32_t GetTargetValue(int32_t i) const { return i >= 0 && i < NUM_TARGET_VALUES ? mTargetValues[i] : -1; }

    // ---- The pike minigame's zones ----
    virtual const tPikeZone* GetPikeZone(int32_t zone) const {
        return zone >= 0 && zone < NUM_PIKE_ZONES ? &mPikeZones[zone] : nullptr;
    }
    // Free: its object's flag clear, not occupied, and its value above 1.0.
    virtual bool IsPikeZoneFree(int32_t zone) const {
        const tPikeZone* z = GetPikeZone(zone);
        return z != nullptr && z->mObjectFlag == 0 && z->mOccupied == 0 && z->mValue > 1.0f;
    }
    // Which of the nine zones holds the player, -1 for none.
    virtual int32_t FindPlayerZone(int32_t player) const {
        return player >= 0 && player < NUM_PLAYERS ? mPlayerZones[player] : -1;
    }
    // The slot is not eliminated and its counter is above 1.
    virtual bool IsPlayerActive(int32_t slot) const {
        return slot >= 0 && slot < NUM_PIKE_ZONES && mEliminated[slot] == 0 && mSlotCounters[slot] > 1;
    }
    // The position of the slot's locator object; the origin for a slot outside the zones.
    virtual COORD3 GetPlayerLocatorPosition(int32_t slot) const {
        return slot >= 0 && slot < NUM_PIKE_ZONES ? mLocators[slot] : COORD3{0.0f, 0.0f, 0.0f};
    }
    // The start of a zone's press sequence for a player; the pike's rules run it once built.
    virtual void StartPikeZone(int32_t zone, int32_t player) {
        mLastPikeStartZone = zone;
        mLastPikeStartPlayer = player;
        ++mPikeStarts;
    }

    int32_t mKind = 0;  // the minigame type
    int32_t mCategory = 5;
    int32_t mState = STATE_IDLE;
    int32_t mScores[NUM_PLAYERS] = {};
    int32_t mRanking[NUM_PLAYERS] = {0, 1, 2, 3};
    int32_t mLeader = NO_PLAYER;
    uint8_t mCountdownWarned = 0;
    float mTimeLimit = DEFAULT_TIME_LIMIT;
    float mClock = 0.0f;
    float mMidgameMark = DEFAULT_MIDGAME_MARK;
    float mExtraTime = 0.0f;
    uint8_t mMidgameSent = 0;
    float mZombieClearDelay = ZOMBIE_CLEAR_DELAY;
    int32_t mSavedTrackerValue = -1;
    uint8_t mSavedZombieSwitches[2] = {};
    int32_t mCounter = 0;
    float mZombieClearInterval = ZOMBIE_CLEAR_INTERVAL;
    uint8_t mResultsLocked = 0;
    uint8_t mResultsFinal = 0;
    int32_t mPendingPoints = 0;
    float mPendingPointsTimer = 0.0f;
    uint8_t mPaused = 0;

    // ---- What the zombie and player logics read of a running minigame ----
    uint8_t mReady = 0;
    uint8_t mBusy = 0;
    uint8_t mPikeInProgress = 0;
    int32_t mChasingPlayer = NO_CHASING_PLAYER;
    float mHoldValue = 0.0f;
    int32_t mNumPoints = 0;
    COORD3 mPoints[MAX_POINTS] = {};
    bool mHasPlayerPoint[NUM_PLAYERS] = {};
    COORD3 mPlayerPoints[NUM_PLAYERS] = {};
    int32_t mNumCorners = 0;
    COORD3 mCorners[NUM_CORNERS] = {};
    int32_t mTargetValues[NUM_TARGET_VALUES] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                                -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                                -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                                -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    tPikeZone mPikeZones[NUM_PIKE_ZONES] = {};
    int32_t mPlayerZones[NUM_PLAYERS] = {-1, -1, -1, -1};
    uint8_t mEliminated[NUM_PIKE_ZONES] = {};
    int32_t mSlotCounters[NUM_PIKE_ZONES] = {};
    COORD3 mLocators[NUM_PIKE_ZONES] = {};
    int32_t mLastPikeStartZone = -1;
    int32_t mLastPikeStartPlayer = -1;
    int32_t mPikeStarts = 0;

protected:
    // The game's clock step of this frame.
    float GetClockStep() const;
    // The body type 2 or 15, by the low bit of a number of stream 0 (the arena's two-body minigames).
    static int32_t PickTwoBodyType();

private:
    bool DecidesTheClock() const;
    void SendAction(int32_t action) const;
    void FlushPoints();
    // The worn flower's pop in the leader's colour (effects 135 to 138), and its release.
    void PopFlower(cDynamicProp* flower);

    cScene* mScene = nullptr;
    cMiniGameServices* mServices = nullptr;
    float mClockStep = 0.0f;
    static inline int32_t mBeepCounter = 0;
};

// What the minigames and their manager share: the game show's game mode (none without game data), and
// an event sent with its routing mode through the scene's broadcasts (nothing without them).
cGameModeGameShow* MiniGameShowMode();
// The game show's current event slot is marked started (a new or restarted one).
void MarkGameShowEventStarted();
void BroadcastMiniGameEvent(cScene* scene, cBroadcastEvent& event, int32_t routingMode, const char* file,
                            int32_t line);
