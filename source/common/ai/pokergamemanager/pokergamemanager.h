// The poker game manager: the poker table the local player sits at, the props the table is made of,
// and the game the host deals (its flags, the seats' infos and moves, the cards announced).
#pragma once

#include <cstddef>
#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/ai/placeholdermanager.h"
#include "source/common/ai/timemanager/timemanager.h"
#include "source/common/economy/poker/pokergame.h"

class cDynamicProp;
class cEnvironmentManager;
class cGameActor;
class cNPCItem;
class cPokerTableServices;

// What this machine shows of the hand the host announces (the cards, decisions and estimates are the
// table game's own records).
struct tPokerGame {
    static constexpr int32_t NUM_SEATS = 5;
    static constexpr int32_t NUM_BOARD_CARDS = 5;
    static constexpr int32_t MODE_HIGH_ROLLER = 0;
    static constexpr int32_t MODE_STRIP = 1;
    int32_t mGameMode = MODE_HIGH_ROLLER;
    bool mHostAnnounced = false;
    bool mUpdatePending = false;
    bool mClientAnimationPending = false;
    bool mInformationShown = false;
    bool mStrippingShown = false;
    bool mStripProxyShown = false;
    bool mBetUpdate = false;
    bool mMoveSeen = false;
    int32_t mBetType = 0;
    int32_t mStrippingPlayer = -1;
    int32_t mInfoType[NUM_SEATS] = {};
    int32_t mInfoAmount[NUM_SEATS] = {};
    int32_t mDisplayState = 0;
    int32_t mDisplayIndex = 0;
};

// Set while a poker table is in use (the table set-up sets it; leaving the table clears it).
inline bool gPokerTableInUse = false;

class cPokerGameManager : public cPlaceholderManager {
public:
    static constexpr int32_t NUM_SEATS = tPokerGame::NUM_SEATS;
    static constexpr int32_t NUM_HANDS = 2;
    static constexpr int32_t NUM_STACKS = 4;
    static constexpr int32_t NUM_STACK_POSITIONS = 5;
    static constexpr int32_t NUM_PLAYERS = 4;
    static constexpr int32_t NUM_PLAYER_POSITIONS = 5;

    using cPlaceholderManager::cPlaceholderManager;

    // While the local player sits at a table: the host starts the table game once everyone is seated,
    // the table game takes its step, and the host runs its slice of the win-percentage estimate.
    void Update(float elapsed) override;
    // Everything back to a manager without a table: records, props, countdowns and the pending start.
    void Init() override;
    // The level is left while the poker animations are in: the table is left with them unloaded.
    void OnLevelTransitionFinishing() override;
    // A player leaves the game: the seats that hold its actor are emptied.
    void OnNotify214(int32_t player) override;
    ~cPokerGameManager() override;
    // The table game starts its first hand: everyone placed, and no camera step taken yet.
    void StartPresentation();
    // Five countdowns, each dropping by one a frame while positive.
    static constexpr int32_t NUM_COUNTDOWNS = 5;
    void SetCountdown(int32_t index, int32_t frames) {
        if (InRange(index, NUM_COUNTDOWNS)) mCountdowns[index] = frames;
    }
    int32_t GetCountdown(int32_t index) const { return InRange(index, NUM_COUNTDOWNS) ? mCountdowns[index] : 0; }
    // Set once a leaving player's actor was taken from its seat.
    bool HasSeatLeft() const { return mSeatLeft; }
    void SetWaitingOnHost(bool waiting) { mWaitingOnHost = waiting; }

    // The local player takes a seat at the table's engage object.
    void EnterTable(int32_t gameMode, cDynamicProp* table, cGameActor* player) {
        mGame.mGameMode = gameMode;
        mTable = tPropHandle::Of(table);
        mPlayer = tActorHandle::Of(player);
    }
    // Leaving the table gives the story clock its own pace back (the table's game slows and stops it).
    void LeaveTable() {
        ExitPoker(EXIT_RESTORE);
        ForgetTable();
    }
    // The host opens the table the local player sat down at: it records the player and the table and
    // announces "PokerAction" kind 0 with the table and its game mode (strip at the strip table).
    void OpenTable(cGameActor* player, cDynamicProp* table);
    // The open table's set-up, once: the host's as it opens the table, another machine's as the
    // announcement enters it, so that it is seated before the host's start arrives.
    void SetUpOpenTable();  // stands in until the poker table screen (menus)
    // A game runs from a player sitting down at a table until the table is left.
    bool IsGameRunning() const { return mTableStart || IsActive(); }
    // The byte the poker game raises while an action of the seated player is awaited.
    bool IsActionPending() const { return mActionPending; }
    void SetActionPending(bool pending) { mActionPending = pending; }
    // The seated reactions: how many were played and when the next one is due.
    void CountReaction(float nextTime) {
        ++mReactionCount;
        mNextReactionTime = nextTime;
    }
    int32_t GetReactionCount() const { return mReactionCount; }
    float GetNextReactionTime() const { return mNextReactionTime; }
    bool IsActive() const { return GetTable() != nullptr; }
    cDynamicProp* GetTable() const { return mTable.Get(); }
    cGameActor* GetPlayer() const { return mPlayer.Get(); }
    tPokerGame& GetGame() { return mGame; }
    cPokerGame& GetTableGame() {
        mTableGame.SetServices(&mTableServices);
        return mTableGame;
    }
    cPokerPlayer* GetPokerPlayer(int32_t seat) { return InRange(seat, NUM_SEATS) ? &mPlayers[seat] : nullptr; }
    // A human seat: named, given its deal bias, not the computer's, with the table's default reactions
    // (the strip reactions only at the strip table).
    cPokerPlayer* SetUpHumanPlayer(int32_t seat, int32_t dealBias, const char* name);
    // An opponent seated by the table set-up: named after its character, dealt with the neutral bias,
    // played by the computer, and with the reactions its character definition gives (the strip
    // reactions only at the strip table; none without a definition).
    cPokerPlayer* SetUpOpponentPlayer(int32_t seat, const char* name, const cNPCItem* character);
    // The poker variant of a worn part's suffix, into variant. The poker game's outfit parts name the
    // variants, and they come with the casino games: until then no part has one.
    bool GetPokerVariant(int32_t /*part*/, const char* /*suffix*/, char* /*variant*/, size_t /*size*/) const {
        return false;
    }
    // The first of the clothing part kinds 2, 1, 6, 0, 4, 3, 5 that the player character does not wear
    // as its default, or 13 when none is left (also for any other actor).
    int32_t NextPlayerStripPart(const cGameActor* actor) const;
    bool HasPlayerWon() const { return mPlayerWon; }
    // The table's presentation of its seat-animation requests, one a frame: the host announces each
    // as "PokerAction" kind 17, which a client queues at its own table.
    void PresentSeatAnimation();  // stands in until the poker table screen (menus)
    // A computer opponent's seat actor takes up the state with the reaction; a player's plays its own.
    void PlaySeatAnimation(int32_t seat, int32_t state, int32_t reaction);
    // One slice of the table's win-percentage estimate, run every frame while one is requested or
    // running; the host announces the finished shares in "PokerWinPercent".
    void DriveWinPercentages();
    // Set when a player sits down at a poker table; the poker game takes it from there.
    void SetTableStart(bool start) { mTableStart = start; }
    // The table waits to be closed; opening it again clears that.
    bool IsClosePending() const { return mClosePending; }
    void SetClosePending(bool pending) { mClosePending = pending; }
    cGameActor* GetPartner() const { return mPartner.Get(); }
    void SetPartner(cGameActor* partner) { mPartner = tActorHandle::Of(partner); }

    // The props the table is made of: a slot once filled keeps its prop; false for an index outside
    // its table or a filled slot.
    bool AttachProp(cDynamicProp* prop, int32_t type, const int32_t (&indices)[3]);
    cDynamicProp* GetSeatProp(int32_t seat) const {
        return InRange(seat, NUM_SEATS) ? mSeatProps[seat].Get() : nullptr;
    }
    cDynamicProp* GetHandProp(int32_t seat, int32_t hand) const {
        return InRange(seat, NUM_SEATS) && InRange(hand, NUM_HANDS) ? mHandProps[seat][hand].Get() : nullptr;
    }
    cDynamicProp* GetTableProp() const { return mTableProp.Get(); }
    cDynamicProp* GetChipProp(int32_t seat, int32_t stack, int32_t position) const {
        return InRange(seat, NUM_SEATS) && InRange(stack, NUM_STACKS) && InRange(position, NUM_STACK_POSITIONS)
                   ? mChipProps[seat][stack][position].Get()
                   : nullptr;
    }
    cDynamicProp* GetPlayerProp(int32_t player, int32_t position) const {
        return InRange(player, NUM_PLAYERS) && InRange(position, NUM_PLAYER_POSITIONS)
                   ? mPlayerProps[player][position].Get()
                   : nullptr;
    }

    // What the poker table screen reads of the table. Each query answers its first entry (or 0) for an
    // index out of its table, so a screen's stale index never reads outside it. The chip props spawn at
    // the world's origin: the screen works out where each stands and keeps it here, and a store
    // outside the tables is ignored.
    static constexpr int32_t NUM_SEAT_SPOTS = NUM_SEATS + 1;  // the seats, then the single spot
    COORD3 GetSeatSpotOffset(int32_t spot) const {
        return InRange(spot, NUM_SEATS) ? SEAT_PLACEMENTS[spot].mOffset
               : spot == NUM_SEATS     ? SINGLE_SPOT.mOffset
                                       : SEAT_PLACEMENTS[0].mOffset;
    }
    COORD3 GetChipStackPosition(int32_t seat, int32_t stack) const {
        return InRange(seat, NUM_PLAYERS) && InRange(stack, NUM_PLAYER_POSITIONS) ? mPlayerPropPositions[seat][stack]
                                                                                  : mPlayerPropPositions[0][0];
    }
    COORD3 GetPotPosition(int32_t seat, int32_t stage, int32_t chip) const {
        return InRange(seat, NUM_SEATS) && InRange(stage, NUM_STACKS) && InRange(chip, NUM_STACK_POSITIONS)
                   ? mChipPropPositions[seat][stage][chip]
                   : mChipPropPositions[0][0][0];
    }
    void SetChipStackPosition(int32_t seat, int32_t stack, const COORD3& position) {
        if (InRange(seat, NUM_PLAYERS) && InRange(stack, NUM_PLAYER_POSITIONS))
            mPlayerPropPositions[seat][stack] = position;
    }
    void SetPotPosition(int32_t seat, int32_t stage, int32_t chip, const COORD3& position) {
        if (InRange(seat, NUM_SEATS) && InRange(stage, NUM_STACKS) && InRange(chip, NUM_STACK_POSITIONS))
            mChipPropPositions[seat][stage][chip] = position;
    }
    COORD3 GetCardPosition(int32_t card) const {
        return mCardPositions[InRange(card, tPokerGame::NUM_BOARD_CARDS) ? card : 0];
    }
    void SetCardPosition(int32_t card, const COORD3& position) {
        if (InRange(card, tPokerGame::NUM_BOARD_CARDS)) mCardPositions[card] = position;
    }
    // What the screen keeps of each of the local player's two hand cards; its words are the screen's.
    struct tHandRecord {
        static constexpr int32_t NUM_WORDS = 9;
        uint32_t mWords[NUM_WORDS] = {};
    };
    // False, with nothing written, for a hand outside the two.
    bool GetHandRecord(int32_t hand, tHandRecord* record) const {
        if (record == nullptr || !InRange(hand, NUM_HANDS)) return false;
        *record = mHandRecords[hand];
        return true;
    }
    void SetHandRecord(int32_t hand, const tHandRecord& record) {
        if (InRange(hand, NUM_HANDS)) mHandRecords[hand] = record;
    }
    // The player of a seat, seat 0's past the fifth.
    cPokerPlayer& GetSeatPlayer(int32_t seat) { return mPlayers[InRange(seat, NUM_SEATS) ? seat : 0]; }

    // Where a seated actor sits, from the table's position, and the heading it faces.
    struct tSeatPlacement {
        COORD3 mOffset;
        float mHeading;
    };
    static constexpr tSeatPlacement SEAT_PLACEMENTS[NUM_SEATS] = {{{0.95f, -0.45f, -0.9f}, 6.063274f},
                                                                  {{1.15f, -0.45f, 0.7f}, 3.7699115f},
                                                                  {{0.22f, -0.45f, 0.78f}, 3.1415927f},
                                                                  {{-0.55f, -0.45f, 0.78f}, 2.9216812f},
                                                                  {{-1.5f, -0.45f, 0.68f}, 2.4504423f}};
    // The spot where a presented seat's actor plays and a seat's second actor waits.
    static constexpr tSeatPlacement SINGLE_SPOT = {{3.05f, -0.4f, 1.0f}, 3.1415927f};
    static constexpr float SEAT_PROP_RAISE = 0.16f;
    // Collision filter bits an actor's proxy toggles as it is seated; the values the seats' player
    // characters and the local player get back when the table is left.
    static constexpr uint32_t SEATED_FILTER_TOGGLE = 0x1000u | 0x8u | 0x2u;
    static constexpr uint32_t PLACED_FILTER = 1u;
    static constexpr uint32_t RELEASED_SEAT_FILTER = 0x31B9DBu;
    static constexpr uint32_t RELEASED_PLAYER_FILTER = 0x131F9DBu;
    static constexpr int32_t EXIT_RESTORE = 0;
    static constexpr int32_t EXIT_UNLOAD = 2;

    // An actor takes a seat (0..4): as the seat's actor, or with attach as the seat's second actor
    // (which needs an opponent definition). Refused for a seat outside the table, or a seat's actor
    // when the seat already holds one. A null actor clears the seat's actor (or its second actor).
    // The actor is placed at its seat, or at the single spot when not seated.
    bool SeatActor(cGameActor* actor, int32_t seat, bool attach, bool seated);
    // Each seated actor at its seat (the presented one at the single spot), the second actors waiting
    // at the single spot, the seat props above their seats; only while the local player uses a table.
    void PlaceSeatActors();
    // The world back as it was before the table: mode 0 restores it, mode 2 unloads the poker
    // animations first; any other mode only clears the in-use flag.
    void ExitPoker(int32_t mode);
    // The strip table's next step for a computer opponent: the next stage that has a model is
    // announced, the seat's waiting second actor takes its place, and the stage after that waits in
    // turn (or, with none left, the strip points are awarded). Nothing at stage 5 or another table.
    static constexpr int32_t STRIP_POINTS = 5000;
    static constexpr uint32_t STRIP_EVENT_HASH = 0x97D895AEu;
    static constexpr int32_t OUTFIT_PROGRESS_FLAG = 8;
    void StripNextPart(int32_t seat);
    // The player character's strip part: kind 0 "base", 1, 4 and 5 "naked", 2 none, 6 "naked_over";
    // kind 3 goes to the clothing manager. Nothing for any other actor.
    void UpdatePlayerOutfit(cGameActor* actor, int32_t part);
    // Set once Jack is fully stripped with the outfit not yet given; the exit gives it.
    bool IsOutfitUnlockPending() const { return mOutfitUnlock; }
    // The poker animations, loaded once for START POKER over the default bank and unloaded for
    // SHUTDOWN POKER; true once the bank is in (or cannot be, with no bank manager to load it).
    static constexpr const char* POKER_BANK_PATH = "data/anim/battle/poker.big";
    static constexpr const char* DEFAULT_BANK_PATH = "data/anim/default.big";
    bool LoadPokerAnimations();
    void UnloadPokerAnimations();
    // The seat the presentation last put at the single spot (-1 none).
    int32_t GetLastPresentedSeat() const { return mLastPresentedSeat; }
    // The seat's place in the world and its heading, or the single spot's; origin for no table.
    COORD3 GetSeatPosition(int32_t seat, bool seated) const;
    static float GetSeatHeading(int32_t seat, bool seated);

    // The NPC seated at a seat (0..4); null for none or a seat outside the table.
    bool SeatNpc(cGameActor* npc, int32_t seat, bool seated);
    cGameActor* GetSeatedNpc(int32_t seat) const {
        return InRange(seat, NUM_SEATS) ? mSeatedNpcs[seat].Get() : nullptr;
    }

private:
    // What the table game asks of this manager and of the game around it.
    class cTableServices : public cPokerGameServices {
    public:
        explicit cTableServices(cPokerGameManager& manager) : mManager(manager) {}
        bool IsHost() override;
        float GetSceneTime() override;
        void Announce(const tPokerAnnouncement& announcement) override;
        bool IsActionInFlight() override { return mManager.mActionPending; }
        void SetActionInFlight(bool inFlight) override { mManager.mActionPending = inFlight; }
        void SetWaitingOnHost() override { mManager.mWaitingOnHost = true; }
        void SetPendingStart(int32_t dealer) override { mManager.mPendingStart = dealer; }
        void PlaceSeatActors() override { mManager.PlaceSeatActors(); }
        bool IsPlayerCharacter(const cGameActor* actor, bool human) override;
        int32_t GetActorAnimationState(const cGameActor* actor) override;
        uint32_t GetActorGeneration(const cGameActor* actor) override;
        int32_t NextPlayerStripPart(const cGameActor* actor) override { return mManager.NextPlayerStripPart(actor); }
        int32_t GetStoredStack(const cGameActor* actor) override;
        int32_t GetCharacterId(const cGameActor* actor) override;
        bool GetPokerFlag(int32_t flag) override;
        bool AreAllStripOpponentsBeaten() override;
        void SendMissionEvent(const char* name) override;
        // {3, name, 0} to the active screen ("NewHand", "NewRound" to the table's screen).
        void SendFrontEndEvent(const char* name) override;
        void SetPendingMissionEvent(const char* name) override { mManager.mPendingMissionEvent = name; }
        void SetSendMissionEventOnLeave() override { mManager.mSendMissionEventOnLeave = true; }
        void SetPlayerWon() override { mManager.mPlayerWon = true; }
        int32_t FindCharacterName(uint32_t nameHash) override;
        const char* GetCharacterName(int32_t place) override;

    private:
        cPokerGameManager& mManager;
    };
    // The seated human's decision, which the poker table screen takes: until it exists the local
    // player checks, or calls, or goes all-in, so that the hand goes on.
    void DecideForLocalPlayer();  // stands in until the poker table screen (menus)

    // The table the local player sits at, once the table-start flag says so: the host opens it, and
    // every machine sets it up once it is open.
    void OpenSeatedTable();

    void SendPendingMissionEvent();

    cTableServices mTableServices{*this};
    const char* mPendingMissionEvent = nullptr;
    bool mSendMissionEventOnLeave = false;
    bool mPlayerWon = false;
    bool mTableOpened = false;
    bool mTableSetUp = false;
    bool mWaitingOnHost = false;
    int32_t mPendingStart = -1;
    bool mTableStart = false;
    bool mActionPending = false;
    int32_t mReactionCount = 0;
    float mNextReactionTime = -1.0f;
    static bool InRange(int32_t index, int32_t count) { return index >= 0 && index < count; }
    // A slot whose prop is gone since takes another.
    static bool Fill(tPropHandle& slot, cDynamicProp* prop) {
        if (slot.Get() != nullptr) return false;
        slot = tPropHandle::Of(prop);
        return slot.IsSet();
    }

    // A seat actor's proxy filter set and evaluated again, every rigid object woken to see it.
    void SetActorFilter(cGameActor* actor, uint32_t filter, bool toggle);
    void WakeWorld();
    // The main viewport's camera lets go of the table: its modifiers released, a cut on its next
    // evaluation, the target override and the director's target prop cleared.
    void ReleaseCameraHold();
    // A seat actor or second actor given back to the world as the table is left.
    void ReleaseSeatActor(cGameActor* actor, cPokerTableServices* services);
    // The scene's environment, else the one the table was made in.
    cEnvironmentManager* Environment() const;
    // The table and the player forgotten, the start and set-up flags cleared.
    void ForgetTable();
    // Every handle on the table's props let go.
    void ForgetTableProps();
    int32_t mCountdowns[NUM_COUNTDOWNS] = {};
    bool mSeatLeft = false;
    bool mPresentationStarted = false;

    int32_t mLastPresentedSeat = -1;
    int32_t mFollowedSeat = -1;
    int32_t mLastPlacedCount = -1;  // the log tells each change of it
    bool mBankLoaded = false;
    bool mOutfitUnlock = false;
    // The host's step for each seat whose actor raises the strip event.
    void RunStripEvents();
    void GiveUnlockedOutfit();
    tPokerGame mGame;
    cPokerGame mTableGame{&mTableServices};
    cPokerPlayer mPlayers[NUM_SEATS];
    bool mClosePending = false;
    // Held across frames as handles: an actor or prop gone since resolves to none.
    tActorHandle mPartner;
    tPropHandle mTable;
    tActorHandle mPlayer;
    tPropHandle mSeatProps[NUM_SEATS];
    tPropHandle mHandProps[NUM_SEATS][NUM_HANDS];
    tPropHandle mTableProp;
    tPropHandle mChipProps[NUM_SEATS][NUM_STACKS][NUM_STACK_POSITIONS];
    tPropHandle mPlayerProps[NUM_PLAYERS][NUM_PLAYER_POSITIONS];
    COORD3 mChipPropPositions[NUM_SEATS][NUM_STACKS][NUM_STACK_POSITIONS] = {};
    COORD3 mPlayerPropPositions[NUM_PLAYERS][NUM_PLAYER_POSITIONS] = {};
    COORD3 mCardPositions[tPokerGame::NUM_BOARD_CARDS] = {};
    tHandRecord mHandRecords[NUM_HANDS];
    tActorHandle mSeatedNpcs[NUM_SEATS];
    static COORD3 PositionOf(const cDynamicProp* prop);
};

inline bool cPokerGameManager::AttachProp(cDynamicProp* prop, int32_t type, const int32_t (&indices)[3]) {
    if (!prop) return false;
    const int32_t a = indices[0], b = indices[1], c = indices[2];
    switch (type) {
        case 0: return InRange(a, NUM_SEATS) && Fill(mSeatProps[a], prop);
        case 1: return InRange(a, NUM_SEATS) && InRange(b, NUM_HANDS) && Fill(mHandProps[a][b], prop);
        case 2: return Fill(mTableProp, prop);
        case 3:
            return InRange(a, NUM_SEATS) && InRange(b, NUM_STACKS) && InRange(c, NUM_STACK_POSITIONS) &&
                   Fill(mChipProps[a][b][c], prop);
        case 4: return InRange(a, NUM_PLAYERS) && InRange(b, NUM_PLAYER_POSITIONS) && Fill(mPlayerProps[a][b], prop);
        default: return false;
    }
}

inline bool cPokerGameManager::SeatNpc(cGameActor* npc, int32_t seat, bool seated) {
    if (!InRange(seat, NUM_SEATS)) return false;
    if (seated)
        mSeatedNpcs[seat] = tActorHandle::Of(npc);
    else if (mSeatedNpcs[seat].Get() == npc)
        mSeatedNpcs[seat].Clear();
    return true;
}
