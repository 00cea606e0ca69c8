// The poker game manager: the poker table the local player sits at, the props the table is made of,
// and the game the host deals (its flags, the seats' infos and moves, the cards announced).
#pragma once

#include <cstddef>
#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/placeholdermanager.h"
#include "source/common/ai/timemanager/timemanager.h"
#include "source/common/economy/poker/pokergame.h"

class cDynamicProp;
class cGameActor;
class cNPCItem;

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
    // Set while a client's table game waits for the host's next announcement.
    bool IsWaitingOnHost() const { return mWaitingOnHost; }
    void SetWaitingOnHost(bool waiting) { mWaitingOnHost = waiting; }
    int32_t GetPendingStart() const { return mPendingStart; }

    // The local player takes a seat at the table's engage object.
    void EnterTable(int32_t gameMode, cDynamicProp* table, cGameActor* player) {
        mGame.mGameMode = gameMode;
        mTable = table;
        mPlayer = player;
    }
    // Leaving the table gives the story clock its own pace back (the table's game slows and stops it).
    void LeaveTable() {
        SendPendingMissionEvent();
        mTable = nullptr;
        mPlayer = nullptr;
        mTableStart = false;
        mTableOpened = false;
        mTableSetUp = false;
        cTimeManager::SetTimeScale(cTimeManager::DEFAULT_TIME_SCALE);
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
    bool IsActive() const { return mTable != nullptr; }
    cDynamicProp* GetTable() const { return mTable; }
    cGameActor* GetPlayer() const { return mPlayer; }
    tPokerGame& GetGame() { return mGame; }
    cPokerGame& GetTableGame() {
        mTableGame.SetServices(&mTableServices);
        return mTableGame;
    }
    cPokerPlayer* GetPokerPlayer(int32_t seat) { return InRange(seat, NUM_SEATS) ? &mPlayers[seat] : nullptr; }
    // A human seat: named, given its deal bias, not the computer's, with the table's default reactions
    // (written by the table set-up).
    // An opponent seated by the table set-up: named after its character, dealt with the neutral bias,
    // played by the computer, and with the reactions its character definition gives (the strip
    // reactions only at the strip table; none without a definition).
    cPokerPlayer* SetUpOpponentPlayer(int32_t seat, const char* name, const cNPCItem* character);
    cPokerPlayer* SetUpHumanPlayer(int32_t seat, int32_t dealBias, const char* name) {
        cPokerPlayer* player = GetPokerPlayer(seat);
        if (player == nullptr) return nullptr;
        player->SetName(name);
        player->mDealBias = dealBias;
        player->mComputer = false;
        return player;
    }
    // The poker variant of a worn part's suffix, into variant. The poker game's outfit parts name the
    // variants, and they come with the casino games: until then no part has one.
    bool GetPokerVariant(int32_t /*part*/, const char* /*suffix*/, char* /*variant*/, size_t /*size*/) const {
        return false;
    }
    // The first of the clothing part kinds 2, 1, 6, 0, 4, 3, 5 that the player character does not wear
    // as its default, or 13 when none is left (also for any other actor).
    int32_t NextPlayerStripPart(const cGameActor* actor) const;
    // The mission event the table keeps for the moment the player leaves it, and whether it goes then.
    const char* GetPendingMissionEvent() const { return mPendingMissionEvent; }
    bool IsMissionEventSentOnLeave() const { return mSendMissionEventOnLeave; }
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
    bool IsTableStart() const { return mTableStart; }
    // The table waits to be closed; opening it again clears that.
    bool IsClosePending() const { return mClosePending; }
    void SetClosePending(bool pending) { mClosePending = pending; }
    cGameActor* GetPartner() const { return mPartner; }
    void SetPartner(cGameActor* partner) { mPartner = partner; }

    // The props the table is made of: a slot once filled keeps its prop; false for an index outside
    // its table or a filled slot.
    bool AttachProp(cDynamicProp* prop, int32_t type, const int32_t (&indices)[3]);
    cDynamicProp* GetSeatProp(int32_t seat) const { return InRange(seat, NUM_SEATS) ? mSeatProps[seat] : nullptr; }
    cDynamicProp* GetHandProp(int32_t seat, int32_t hand) const {
        return InRange(seat, NUM_SEATS) && InRange(hand, NUM_HANDS) ? mHandProps[seat][hand] : nullptr;
    }
    cDynamicProp* GetTableProp() const { return mTableProp; }
    cDynamicProp* GetChipProp(int32_t seat, int32_t stack, int32_t position) const {
        return InRange(seat, NUM_SEATS) && InRange(stack, NUM_STACKS) && InRange(position, NUM_STACK_POSITIONS)
                   ? mChipProps[seat][stack][position]
                   : nullptr;
    }
    cDynamicProp* GetPlayerProp(int32_t player, int32_t position) const {
        return InRange(player, NUM_PLAYERS) && InRange(position, NUM_PLAYER_POSITIONS) ? mPlayerProps[player][position]
                                                                                       : nullptr;
    }

    // The NPC seated at a seat (0..4); null for none or a seat outside the table.
    bool SeatNpc(cGameActor* npc, int32_t seat, bool seated);
    cGameActor* GetSeatedNpc(int32_t seat) const { return InRange(seat, NUM_SEATS) ? mSeatedNpcs[seat] : nullptr; }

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
        // The seats' placement is the poker game manager's, and comes with it.
        void PlaceSeatActors() override {}  // neutral until minigames
        bool IsPlayerCharacter(const cGameActor* actor, bool human) override;
        int32_t GetActorAnimationState(const cGameActor* actor) override;
        uint32_t GetActorGeneration(const cGameActor* actor) override;
        int32_t NextPlayerStripPart(const cGameActor* actor) override { return mManager.NextPlayerStripPart(actor); }
        int32_t GetStoredStack(const cGameActor* actor) override;
        bool GetPokerFlag(int32_t flag) override;
        bool AreAllStripOpponentsBeaten() override;
        void SendMissionEvent(const char* name) override;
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
    static bool Fill(cDynamicProp*& slot, cDynamicProp* prop) {
        if (slot) return false;
        slot = prop;
        return true;
    }

    tPokerGame mGame;
    cPokerGame mTableGame{&mTableServices};
    cPokerPlayer mPlayers[NUM_SEATS];
    bool mClosePending = false;
    cGameActor* mPartner = nullptr;
    cDynamicProp* mTable = nullptr;
    cGameActor* mPlayer = nullptr;
    cDynamicProp* mSeatProps[NUM_SEATS] = {};
    cDynamicProp* mHandProps[NUM_SEATS][NUM_HANDS] = {};
    cDynamicProp* mTableProp = nullptr;
    cDynamicProp* mChipProps[NUM_SEATS][NUM_STACKS][NUM_STACK_POSITIONS] = {};
    cDynamicProp* mPlayerProps[NUM_PLAYERS][NUM_PLAYER_POSITIONS] = {};
    cGameActor* mSeatedNpcs[NUM_SEATS] = {};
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
        mSeatedNpcs[seat] = npc;
    else if (mSeatedNpcs[seat] == npc)
        mSeatedNpcs[seat] = nullptr;
    return true;
}
