// The tutorial manager: each of the game's tutorials shows at most once per game, as a page negotiated
// with every player of the session or as heads-up messages. Requests are filtered, queued in a small
// ring and shown one at a time.
#pragma once

#include <cstdint>

#include "library/systemlib/templates/queue.h"
#include "source/common/ai/placeholdermanager.h"

class cGameActor;
class cProp;

// What the tutorial manager asks of the game: the states that refuse a tutorial, the session, and the
// two ways a tutorial shows (heads-up messages, and the negotiation's steps for a page).
class cTutorialWorld {
public:
    virtual ~cTutorialWorld() = default;
    // The in-game HUD holds tutorials back.
    virtual bool AreTutorialsSuppressed() { return false; }
    // The front end's own "tutorials off" option, beside the setting.
    virtual bool IsTutorialOptionOff() { return false; }
    // The alternative control scheme shows other button texts.
    virtual bool UsesAlternativeControls() { return false; }
    virtual bool IsStoryHalted() = 0;
    virtual bool IsGameOver() = 0;
    virtual int32_t GetCurrentLevel() = 0;
    // The players of the session: 1 offline.
    virtual int32_t GetSessionPlayers() = 0;
    virtual int32_t GetLocalPlayer() = 0;
    // This machine may close a page the player opened: not a network client other than the opener,
    // and not held by the prologue's latch.
    virtual bool MayClosePage(int32_t opener) = 0;
    virtual void ShowHeadsUpMessage(int32_t stringId, float seconds) = 0;
    // One step of the tutorial negotiation for the local player with the page's data.
    virtual void SendPageStep(int32_t action, int32_t player, int32_t id, int32_t value, float seconds) = 0;
    // The pick-up's questions of the actor and the prop.
    virtual bool IsInSpecialState(const cGameActor* actor) = 0;
    virtual bool IsRiding(const cGameActor* actor) = 0;
    virtual bool IsOfItemKind(const cProp* prop, int32_t kind) = 0;
    virtual bool IsGameObjectOfKind(const cProp* prop, int32_t kind) = 0;
};

class cTutorialManager : public cPlaceholderManager {
public:
    static constexpr int32_t NUM_TUTORIALS = 28;
    static constexpr int32_t NONE = NUM_TUTORIALS;
    // The ring keeps one slot free, so it holds one entry fewer than its slots.
    static constexpr int32_t RING_SLOTS = 5;
    static constexpr int32_t ENTRY_KIND = 4;
    static constexpr int32_t PAGE_REQUEST = 0;
    static constexpr int32_t PAGE_CLOSE = 1;

    // The tutorials named by the game.
    static constexpr int32_t TUTORIAL_GAME_OBJECT_25 = 0;
    static constexpr int32_t TUTORIAL_PICKUP = 4;
    static constexpr int32_t TUTORIAL_GAME_OBJECT_4 = 7;
    static constexpr int32_t TUTORIAL_TEN = 10;
    static constexpr int32_t TUTORIAL_REPEATABLE = 21;
    static constexpr int32_t TUTORIAL_CUE = 22;

    struct tEntry {
        int32_t mId = NONE;
        bool mImmediate = false;
        int32_t mValue = 0;
        float mSeconds = 0.0f;
        int32_t mKind = ENTRY_KIND;
        int32_t mSpare = 0;
    };

    explicit cTutorialManager(cScene* scene);

    // The game's world, shared by every tutorial manager; a manager without one shows nothing.
    static void SetDefaultWorld(cTutorialWorld* world) { sDefaultWorld = world; }
    void SetWorld(cTutorialWorld* world) { mWorld = world; }
    cTutorialWorld* GetWorld() const { return mWorld != nullptr ? mWorld : sDefaultWorld; }

    // Queues the tutorial when the filter allows it; true when queued. The requested flag is set
    // either way.
    bool RequestTutorial(int32_t id, bool immediate, int32_t value, float seconds);
    // The filter alone, as a request would run it.
    bool IsAllowed(int32_t id) const;
    void Reset();

    void Init() override { Reset(); }
    void Update(float frameTime) override;
    bool Serialise(cSerializeStream* stream, uint32_t* cursor, uint32_t flags) override;
    void OnPlayerTookObject(cGameActor* actor, cProp* prop) override;
    // The local player's cue: tutorial 22's heads-up message.
    void OnLocalPlayerCue(cGameActor* actor);
    // A zombie's grab on a player or survivor: the cue when it is the local player.
    void OnPhoneInterruptA(cGameActor* actor, cZombieInfo* zombie, int32_t word) override;

    // The negotiation's answers: the players that have taken the page so far, and a page whose request
    // was dropped; a type seen on every machine is marked shown.
    void OnPageNegotiated(int32_t type, int32_t count);
    void OnPageDropped(int32_t type);
    void MarkShown(int32_t type);

    bool IsShown(int32_t id) const { return Valid(id) && mShown[id] != 0; }
    bool IsQueued(int32_t id) const { return Valid(id) && mQueued[id] != 0; }
    bool IsRequested(int32_t id) const { return Valid(id) && mRequested[id] != 0; }
    bool IsTutorialTenRequested() const { return mTutorialTenRequested; }
    int32_t GetCurrent() const { return mCurrent; }
    bool IsPageOpen() const { return mPageOpen; }
    int32_t GetQueuedEntries() const { return mRing.Used(); }

private:
    static bool Valid(int32_t id) { return id >= 0 && id < NUM_TUTORIALS; }
    bool Push(const tEntry& entry);
    void ClosePage();
    void ShowEntry(const tEntry& entry);

    static inline cTutorialWorld* sDefaultWorld = nullptr;
    cTutorialWorld* mWorld = nullptr;
    uint8_t mShown[NUM_TUTORIALS] = {};
    uint8_t mQueued[NUM_TUTORIALS] = {};
    uint8_t mRequested[NUM_TUTORIALS] = {};
    cQueue<tEntry> mRing;
    int32_t mCurrent = NONE;
    bool mTutorialTenRequested = false;
    bool mFollowUpPending = false;
    bool mPageOpen = false;
    bool mFullLogged = false;
    int32_t mOpener = -1;
    int32_t mClosedCount = 0;
};
