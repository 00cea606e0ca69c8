// The minigame manager: it owns the arena's eleven minigames and decides which one runs, maps their
// types to the levels they are played in, hands the AI events a minigame reacts to on to the running
// one, starts the arena once its two ready bits are in, counts the synchronisation points still
// outstanding (quitting the online game after 25 s without them), draws the game show's four
// minigames and gives a joining peer the state of a running bike tutorial.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/minigamemanager/minigameinterface.h"
#include "source/common/ai/minigamemanager/minigameservices.h"
#include "source/common/ai/placeholdermanager.h"

// A button-press minigame as the player's minigame logics read it, one per player: the boss battles'
// KC crank and KC counter games and boss minigame, and the looter minigame. The boss battles run them
// and answer these once built; until then a minigame reads as its fields were set, none by default
// (no countdown, phase 0, neither stage started, result 0).
class cButtonMiniGame {
public:
    virtual ~cButtonMiniGame() = default;
    // Positive while the minigame waits to start.
    virtual float GetCountdown() const { return mCountdown; }
    virtual int32_t GetPhase() const { return mPhase; }
    // The first and second stages.
    virtual bool IsStarted() const { return mStarted; }
    virtual bool IsSecondStage() const { return mSecondStage; }
    virtual int32_t GetResult() const { return mResult; }

    float mCountdown = 0.0f;
    int32_t mPhase = 0;
    bool mStarted = false;
    bool mSecondStage = false;
    int32_t mResult = 0;
};

class cMiniGameManager : public cPlaceholderManager {
public:
    static constexpr int32_t NUM_MINIGAME_TYPES = 11;
    static constexpr int32_t MINIGAME_NONE = 11;
    static constexpr int32_t MINIGAME_LAWNMOWER = 1;
    static constexpr int32_t MINIGAME_ELKHORN = 2;
    static constexpr int32_t MINIGAME_HATTRICK = 4;
    static constexpr int32_t MINIGAME_BIKETUTORIAL = 5;
    // The level a type outside the table is played in: none.
    static constexpr int32_t NO_MINIGAME_LEVEL = 83;
    static constexpr uint32_t AI_READY_TO_GO = 0x1;
    static constexpr uint32_t FE_READY_TO_GO = 0x2;
    static constexpr uint32_t EVERYTHING_READY_TO_GO = AI_READY_TO_GO | FE_READY_TO_GO;
    static constexpr int32_t NUM_CATEGORIES = 6;
    // The category the game show never draws from.
    static constexpr int32_t CATEGORY_NOT_DRAWN = 5;
    static constexpr int32_t NUM_GAME_SHOW_EVENTS = 4;
    // The wait for outstanding synchronisation points before the online game is given up.
    static constexpr float PENDING_SYNC_TIME_OUT = 25.0f;
    static constexpr int32_t QUIT_REASON_TIME_OUT = 9;
    static constexpr int32_t SYNCPOINT_TYPE_MINIGAMES_READY_FOR_PLAY = 9;
    // The sync point callback's token of this manager (the level, the arena's load and the game state
    // have their own).
    static constexpr uint32_t SYNC_POINT_TOKEN = 4;
    static constexpr uint32_t CONTROLLER_STATE_RESTART = 4;
    // The game show's event slot status: new, started, restarted.
    static constexpr int32_t EVENT_STATUS_STARTED = 1;
    static constexpr int32_t EVENT_STATUS_RESTARTED = 3;
    // The flow states in which the game show is on.
    static constexpr int32_t FLOW_STATE_GAME_SHOW_FIRST = 6;
    static constexpr int32_t FLOW_STATE_GAME_SHOW_LAST = 7;

    explicit cMiniGameManager(cScene* scene);
    ~cMiniGameManager() override;

    void Init() override;
    // The pending-sync time-out, the arena's start once both ready bits are in, and every minigame's
    // frame in the game show or the bike tutorial.
    void Update(float dt) override;
    // In the game show, the minigames that are playing or past it draw.
    void Render(int32_t renderArgument) override;
    // The reserved word of a save or sync stream.
    bool Serialise(cSerializeStream* stream, uint32_t* position, uint32_t flags) override;

    // ---- The AI events the manager takes (the slot each arrives in) ----
    // Each of these, unless it says otherwise, goes with its arguments to the current minigame's
    // operation of the event's name, and nowhere while none is current (type 11):
    //   slot 13  OnPlayerTookObject        (not a minigame event: the manager keeps it)
    //   slot 14  OnNotify14                 -> OnPropThrownEvent
    //   slot 20  OnNotify20                 -> OnPropStuckToZombie
    //   slot 31  OnPropLeftZombie           -> OnPropDetachedFromZombie
    //   slot 59  OnMeleeHit                 -> OnPropHitZombie
    //   slot 61  OnNotify61                 -> OnZombieKilled
    //   slot 94  OnPhoneInterruptA          -> OnZombieGrappleStart
    //   slot 130 OnBulletHitProp            -> OnBulletHitProp
    //   slot 133 OnPropThrown               -> OnPropThrown
    //   slot 140 OnLevelTransitionFinishing -> OnLevelReset: the current minigame stops, none is current
    //   slot 142 OnLevelRestart             -> OnLevelStart: the bike tutorial mode ends, every minigame resets
    //   slot 150 OnPropHitStatic            -> OnObjectsImpact
    //   slot 109 OnNotify109                -> OnPropStruck (a decal ray's prop hit record)
    //   slot 154 OnPropHitActor             -> OnObjectsCollided
    //   slot 156 OnNotify156                -> OnZombieTouchedProp (zombie, prop touched, value, point)
    //   slot 171 OnNotify171                -> LevelReady (raised when the arena starts)
    //   slot 172 OnMinigamePlayerFreed      -> OnMiniGameTimeUp: TimeUp
    //   slot 173 OnMinigameEnded            -> OnMiniGameFinished: Finish, the test interpreter told
    //   slot 174 OnMinigameFinished         -> OnMiniGameMidgame: OnMidgame
    //   slot 180 OnCinematicStart           -> OnCinematicStart
    //   slot 182 OnPropCreated              -> OnPropCreated
    //   slot 213 OnNotify213                -> OnPlayerLeaving
    //   slot 214 OnNotify214                -> OnPlayerLeft: RemovePlayer
    //   slot 216 OnNotify216                -> OnMultiToSinglePlayer
    //   slot 217 OnNotify217                -> OnZombieCreated
    // OnMiniGameIntro, OnActorUpdate, OnActorStateReset and OnZombieSpawned have no raiser among the
    // slots yet: their raisers call the operations below.
    void OnNotify14(tAIWord prop, tAIWord other) override;
    void OnNotify20(cGameActor* thrower, cProp* prop, cZombieInfo* zombie) override;
    void OnPropLeftZombie(cProp* prop, cZombieInfo* zombie) override;
    void OnMeleeHit(cGameActor* attacker, cZombieInfo* zombie, cProp* prop, int32_t hitType, float strength,
                    tAIWord record) override;
    void OnNotify61(cGameActor* killer, cZombieInfo* other, cProp* prop, cZombieInfo* zombie, tAIWord record) override;
    void OnPhoneInterruptA(cGameActor* actor, cZombieInfo* zombie, int32_t value) override;
    void OnBulletHitProp(tAIWord surface, tAIWord bullet) override;
    void OnPropThrown(tAIWord actor, tAIWord prop) override;
    void OnLevelTransitionFinishing() override;
    void OnLevelRestart() override;
    void OnPropHitStatic(cVehicle* a, cVehicle* b, const tPhysicsContact* contact) override;
    void OnPropHitActor(tAIWord first, tAIWord second, tAIWord contact) override;
    void OnNotify109(tAIWord hit) override;
    void OnNotify156(tAIWord zombie, tAIWord prop, tAIWord value, tAIWord point) override;
    // A ragdoll's contact, which only the running minigame hears.
    void OnObjectsCollided(const cMiniGameInterface::tMinigameCollision& collision);
    void OnNotify171() override;
    void OnMinigamePlayerFreed() override;
    void OnMinigameEnded() override;
    void OnMinigameFinished() override;
    void OnCinematicStart(const cCinematic* cinematic) override;
    void OnPropCreated(tAIWord prop, tAIWord flag) override;
    void OnNotify213(int32_t player) override;
    void OnNotify214(int32_t player) override;
    void OnNotify216(tAIWord reason) override;
    void OnNotify217(cZombieInfo* zombie) override;
    // The events named above by their own names.
    void OnLevelReset() { OnLevelTransitionFinishing(); }
    void OnLevelStart() { OnLevelRestart(); }
    void LevelReady() { OnNotify171(); }
    void OnMiniGameTimeUp() { OnMinigamePlayerFreed(); }
    void OnMiniGameFinished() { OnMinigameEnded(); }
    void OnMiniGameMidgame() { OnMinigameFinished(); }
    void OnLevelLoaded();
    void OnMiniGameIntro();
    void OnActorUpdate(cGameActor* actor, tAIWord value);
    void OnActorStateReset(cGameActor* actor);
    void OnZombieSpawned(cZombieInfo* zombie);
    void OnZombieTouchedProp(tAIWord zombie, tAIWord prop, tAIWord value, tAIWord point);
    void OnPropStruck(tAIWord record);
    void OnZombieTakingDamage(const cZombieTakingDamageBroadcastEvent& event);
    // The AI manager's hit resolution offers a hit the weapons did not take: false while no minigame
    // is current; a hit on an actor does no damage before the minigame decides.
    bool OnHit(tHitInfo& hit);

    // The level id a minigame type is played in; 83 for any other value.
    static int32_t GetMiniGameLevel(int32_t type);
    // The type played in the level, 11 for none; in the minigame arena the level chosen by the
    // scene's minigames asset manager stands in its place.
    int32_t GetMiniGameForLevel(int32_t level) const;
    // The type whose level it is by the table alone, 11 for none.
    static int32_t FindMiniGameOfLevel(int32_t level);

    // The running type, 11 for none: the one the zombies, player logics and cameras ask about.
    int32_t GetCurrentMiniGame() const { return mCurrentType; }
    // The minigame the cameras, HUD and handlers address: the bike tutorial in its mode, else the game
    // show's current event slot's; null for none or for a slot or type the record does not hold.
    cMiniGameInterface* GetCurrentMiniGameObject();
    // A dispenser at the position was used: the running minigame hears of it, and the actor's item index
    // (which of the dispenser's items he gets) is his player index, 0 for an actor that is no player.
    int32_t OnDispenserUsed(cGameActor* actor, const COORD3& position);
    // The object of the level's type; null for none.
    cMiniGameInterface* GetMiniGame(int32_t level) { return GetMiniGameByType(GetMiniGameForLevel(level)); }
    // True for the types the game show offers: 0 to 7, 9 and 10.
    static bool IsGameShowMiniGame(int32_t type);
    // The player's total over the game show's events played so far (at most four); 0 outside 0..3.
    static int32_t SumPlayerStat(int32_t player);
    // A player's factor in the arena: 1.0 elsewhere; there 10.0 for a peer's player, else 0.5.
    float GetArenaPlayerFactor(int32_t player, bool remote) const;
    int32_t GetCategoryCount(int32_t category) const {
        return category >= 0 && category < NUM_CATEGORIES ? mCategoryCounts[category] : 0;
    }
    static int32_t GetMiniGameCategory(int32_t type);

    // ---- Control ----
    // A peer joins the running bike tutorial; any other type is refused (none becomes current).
    void JoinMiniGame(int32_t type, float joinTime, const void* joinData);
    // The running minigame from its start again: the arena is set up and reset, and starts again once
    // the arena is ready.
    void RestartCurrentMiniGame();
    // The arena's part of a restart and of the next round (MinigameAction kind 3) for the type's level:
    // the restarting byte, the controller's restart state, the arena set up (the next round only for an
    // arena level) and, inside the minigame arena, the AI manager's reset of every manager.
    void RestartArena(int32_t type, bool onlyArenaLevels);
    // The game show's four minigames, one per category, never the previous show's pick of a slot
    // where the category has another.
    void ChooseGameShowMiniGames();
    // The game show's draw, seeded once from the clock; tests seed it.
    static void SeedGameShowDraw(uint32_t seed);
    // The sync point's callback: once every machine is ready the minigame starts on each of them.
    static void MinigamesReadyForPlay(int32_t kind, void* manager);
    // The flag byte and, during the story's first tutorial, the bike tutorial's time and scores.
    bool SerialiseJoinState(cSerializeStream* stream, uint32_t* position, uint32_t flags);
    // Reads a joining peer's record from bytes; false (and nothing applied) for a record out of range.
    bool ReadJoinState(const uint8_t* bytes, int32_t length);
    // The bike tutorial's time limit that a join record's time left must keep within.
    static constexpr float BIKE_TUTORIAL_MAX_TIME = 600.0f;
    void SetBikeTutorialMode(bool on) { mBikeTutorialMode = on; }
    bool IsBikeTutorialMode() const { return mBikeTutorialMode; }
    bool IsRestarting() const { return mRoundFlag; }

    // Where the minigames reach the neighbours that are not built yet; null puts the manager's own back.
    void SetServices(cMiniGameServices* services);
    cMiniGameServices* GetServices() const { return mServices; }
    // The mode value the minigames set (10: every inventory holds one kind of item). Nothing sets it
    // until the minigame rules do.
    static constexpr int32_t MODE_SINGLE_ITEM_KIND = 10;
    int32_t GetMode() const { return mMode; }
    void SetMode(int32_t mode) { mMode = mode; }
    void SetCurrentMiniGame(int32_t type) {
        mCurrentType = type >= 0 && type < NUM_MINIGAME_TYPES ? type : MINIGAME_NONE;
    }

    // The winner colour of the hamstro ball minigame (3): 0..3, and 4 counts as 0.
    static constexpr int32_t MINIGAME_HAMSTROBALL = 3;
    int32_t GetHamstroBallWinner() const { return mHamstroBallWinner; }
    void SetHamstroBallWinner(int32_t winner) { mHamstroBallWinner = winner; }

    // A minigame of a known type starts and becomes the current one, unless one is current already.
    void StartMiniGame(int32_t type);
    bool GetRoundFlag() const { return mRoundFlag; }

    // The minigame interface's state word; 1 while a minigame holds the riders it seats upright.
    int32_t GetInterfaceState() const { return mInterfaceState; }
    // A button an animation pressed in the running minigame: the button-press handler of kind 4 takes
    // the actor and its interaction target, the moose head's (kind 2) the actor. The manager counts
    // them; the hat trick takes its press at the arena button nearer the actor.
    static constexpr int32_t MINIGAME_MOOSEHEAD = 2;
    static constexpr int32_t MINIGAME_BUTTONS = 4;
    void OnAnimButtonPress(int32_t kind, const void* actor, const void* target);

    uint32_t GetReadyBits() const { return mReadyBits; }
    void SetReadyBits(uint32_t bits) { mReadyBits |= bits; }
    void ClearReadyBits(uint32_t bits) { mReadyBits &= ~bits; }

    // One more outstanding synchronisation point; the count and time before the change are logged.
    void AddPendingSync();
    // One less, never below 0; at 0 the waiting time starts again from 0.
    void RemovePendingSync();
    int32_t GetPendingSyncs() const { return mPendingSyncs; }
    float GetPendingSyncTime() const { return mPendingSyncTime; }

    // The pike minigame (9): each player's locator and the slot the player shuffles to once the
    // minigame gives one (its per-player byte set). The pike minigame's own rules fill the record; until
    // they are built it stays as set, with no slot given.
    static constexpr int32_t MINIGAME_PIKE = 9;
    static constexpr int32_t NUM_MINIGAME_PLAYERS = 4;
    struct tPikeMinigame {
        COORD3 mPlayerLocators[NUM_MINIGAME_PLAYERS] = {};
        COORD3 mSlots[NUM_MINIGAME_PLAYERS] = {};
        uint8_t mPlayerBytes[NUM_MINIGAME_PLAYERS] = {};
    };
    tPikeMinigame& GetPikeMinigame() { return mPike; }
    const tPikeMinigame& GetPikeMinigame() const { return mPike; }
    // False for a player outside 0..3.
    bool GetPikePlayerLocatorPosition(int32_t player, COORD3* out) const;
    // True, with the slot's position, when the pike minigame gives the player one.
    bool GetPikeSlotPosition(int32_t player, COORD3* out) const;

    // The button minigame of a player (0 to 3; null outside). One put in for a player stands in for
    // the manager's own until it is taken out again (null).
    const cButtonMiniGame* GetButtonMiniGame(int32_t player) const {
        if (player < 0 || player >= NUM_MINIGAME_PLAYERS) return nullptr;
        return mButtonMiniGames[player] != nullptr ? mButtonMiniGames[player] : &mOwnButtonMiniGames[player];
    }
    void SetButtonMiniGame(int32_t player, cButtonMiniGame* game) {
        if (player >= 0 && player < NUM_MINIGAME_PLAYERS) mButtonMiniGames[player] = game;
    }

    // The arena minigame of a type (0 to 10; null outside). One put in for a type stands in for the
    // manager's own until it is taken out again (null).
    cMiniGameInterface* GetMiniGameByType(int32_t type) {
        if (type < 0 || type >= NUM_MINIGAME_TYPES) return nullptr;
        return mMiniGames[type] != nullptr ? mMiniGames[type] : mOwnMiniGames[type];
    }
    void SetMiniGame(int32_t type, cMiniGameInterface* game) {
        if (type >= 0 && type < NUM_MINIGAME_TYPES) mMiniGames[type] = game;
    }
    // The minigame object of a type switched on or off (the KXR match switches type 5); every type is
    // off until switched on. Nothing for a type outside 0 to 10.
    void SetMiniGameSwitchedOn(int32_t type, bool on) {
        if (type >= 0 && type < NUM_MINIGAME_TYPES) mSwitchedOn[type] = on;
    }
    bool IsMiniGameSwitchedOn(int32_t type) const {
        return type >= 0 && type < NUM_MINIGAME_TYPES && mSwitchedOn[type];
    }
    // Set while a mission's match holds the manager.
    void SetBusy(bool busy) { mBusy = busy; }
    bool IsBusy() const { return mBusy; }

private:
    bool mSwitchedOn[NUM_MINIGAME_TYPES] = {};
    bool mBusy = false;
    // The current minigame while one is current (the type the events are forwarded by).
    cMiniGameInterface* Forwarded() {
        return mCurrentType != MINIGAME_NONE ? GetMiniGameByType(mCurrentType) : nullptr;
    }
    void ResetAllMiniGames();
    bool IsGameShowFlowActive() const;

    cMiniGameInterface* mOwnMiniGames[NUM_MINIGAME_TYPES] = {};
    cMiniGameInterface* mMiniGames[NUM_MINIGAME_TYPES] = {};
    int32_t mCategoryCounts[NUM_CATEGORIES] = {};
    cMiniGameServices mOwnServices;
    cMiniGameServices* mServices = &mOwnServices;
    int32_t mReservedWord = 0;
    bool mBikeTutorialMode = false;
    cButtonMiniGame mOwnButtonMiniGames[NUM_MINIGAME_PLAYERS];
    cButtonMiniGame* mButtonMiniGames[NUM_MINIGAME_PLAYERS] = {};
    tPikeMinigame mPike;
    int32_t mInterfaceState = 0;
    int32_t mCurrentType = MINIGAME_NONE;
    int32_t mMode = 0;
    uint32_t mReadyBits = 0;
    int32_t mHamstroBallWinner = 0;
    int32_t mAnimButtonPresses = 0;
    int32_t mPendingSyncs = 0;
    bool mRoundFlag = false;
    // -1 after a reset, so the first wait counts from the frame after the first pending point.
    float mPendingSyncTime = -1.0f;
};
