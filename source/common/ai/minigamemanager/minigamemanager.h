// The minigame manager: which of the arena's eleven minigames runs, the levels they are played in,
// the ready bits of the arena's start and the count of synchronisation points still outstanding.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/minigamemanager/minigameinterface.h"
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
    static constexpr int32_t MINIGAME_BIKETUTORIAL = 5;
    // The level a type outside the table is played in: none.
    static constexpr int32_t NO_MINIGAME_LEVEL = 83;
    static constexpr uint32_t AI_READY_TO_GO = 0x1;

    explicit cMiniGameManager(cScene* scene) : cPlaceholderManager(scene) { Init(); }

    void Init() override;
    // Counts the time the outstanding synchronisation points have been waited for.
    void Update(float dt) override;

    // The level id a minigame type is played in; 83 for any other value.
    static int32_t GetMiniGameLevel(int32_t type);
    // The type played in the level, 11 for none; in the minigame arena the level chosen by the
    // scene's minigames asset manager stands in its place.
    int32_t GetMiniGameForLevel(int32_t level) const;
    // The type whose level it is by the table alone, 11 for none.
    static int32_t FindMiniGameOfLevel(int32_t level);

    int32_t GetCurrentMiniGame() const { return mCurrentType; }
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

    // A minigame of a known type starts and becomes the current one.
    void StartMiniGame(int32_t type) {
        if (type >= 0 && type < NUM_MINIGAME_TYPES) mCurrentType = type;
    }
    // Set when the arena moves on to its next round.
    void SetRoundFlag(bool on) { mRoundFlag = on; }
    bool GetRoundFlag() const { return mRoundFlag; }

    // The minigame interface's state word; 1 while a minigame holds the riders it seats upright.
    int32_t GetInterfaceState() const { return mInterfaceState; }
    void SetInterfaceState(int32_t state) { mInterfaceState = state; }
    // A button an animation pressed in the running minigame: the button-press handler of kind 4 takes
    // the actor and its interaction target, the moose head's (kind 2) the actor. The minigames' own
    // rules (minigames and casino games) act on them; until they are built the manager counts them.
    static constexpr int32_t MINIGAME_MOOSEHEAD = 2;
    static constexpr int32_t MINIGAME_BUTTONS = 4;
    void OnAnimButtonPress(int32_t kind, const void* actor, const void* target) {
        (void)actor, (void)target;
        if (kind == MINIGAME_BUTTONS || kind == MINIGAME_MOOSEHEAD) ++mAnimButtonPresses;
    }
    int32_t GetAnimButtonPresses() const { return mAnimButtonPresses; }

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
    // manager's own, which answers nothing, until it is taken out again (null).
    cMiniGameInterface* GetMiniGameByType(int32_t type) {
        if (type < 0 || type >= NUM_MINIGAME_TYPES) return nullptr;
        return mMiniGames[type] != nullptr ? mMiniGames[type] : &mOwnMiniGames[type];
    }
    void SetMiniGame(int32_t type, cMiniGameInterface* game) {
        if (type >= 0 && type < NUM_MINIGAME_TYPES) mMiniGames[type] = game;
    }

private:
    cMiniGameInterface mOwnMiniGames[NUM_MINIGAME_TYPES];
    cMiniGameInterface* mMiniGames[NUM_MINIGAME_TYPES] = {};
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
