// The poker game manager: the poker table the local player sits at, the props the table is made of,
// and the game the host deals (its flags, the seats' infos and moves, the cards announced).
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/placeholdermanager.h"

class cDynamicProp;
class cGameActor;

// What the host announces of a hand and what this machine shows of it.
struct tPokerGame {
    static constexpr int32_t NUM_SEATS = 5;
    static constexpr int32_t NUM_BOARD_CARDS = 5;
    static constexpr int32_t MODE_HIGH_ROLLER = 0;
    static constexpr int32_t MODE_STRIP = 1;
    struct tCard {
        int32_t mRank = 0;
        int32_t mSuit = 0;
    };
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
    uint64_t mMoves[NUM_SEATS] = {};
    float mWinPercent[NUM_SEATS] = {};
    tCard mHands[NUM_SEATS][2];
    tCard mBoard[NUM_BOARD_CARDS];
    int32_t mDisplayState = 0;
    int32_t mDisplayIndex = 0;
};

// One seat's player record: who plays it, how the deal leans for it, its tells and its reactions.
class cPokerPlayer {
public:
    static constexpr int32_t NAME_LENGTH = 25;  // 24 characters and the terminator
    static constexpr int32_t NUM_TELLS = 5;
    static constexpr int32_t NUM_REACTIONS = 39;
    static constexpr int32_t NO_REACTION = 1186;
    static constexpr int32_t DEFAULT_DEAL_BIAS = 50;
    struct tTell {
        int32_t mOrder = 0;
        int32_t mValue = 0;
    };
    cPokerPlayer() {
        for (int32_t& reaction : mReactions) reaction = NO_REACTION;
    }
    // Cut to 24 characters; null clears the name.
    void SetName(const char* name) {
        int32_t n = 0;
        for (; name != nullptr && name[n] != '\0' && n < NAME_LENGTH - 1; ++n) mName[n] = name[n];
        mName[n] = '\0';
    }
    char mName[NAME_LENGTH] = {};
    bool mComputer = false;
    int32_t mDealBias = DEFAULT_DEAL_BIAS;
    tTell mTells[NUM_TELLS];
    int32_t mReactions[NUM_REACTIONS];
};

// The table game's seating: the seat count, the game state (1 while players sit down), the table
// kind, the player and actor of each seat, the opponents' outfit parts and where the seats stand.
class cPokerGame {
public:
    static constexpr int32_t NUM_SEATS = tPokerGame::NUM_SEATS;
    static constexpr int32_t NUM_OUTFIT_PARTS = 6;
    static constexpr int32_t STATE_SEATING = 1;

    void Reset() { *this = cPokerGame(); }
    void SetSeatCount(int32_t count) { mSeatCount = count < 0 ? 0 : count > NUM_SEATS ? NUM_SEATS : count; }
    int32_t GetSeatCount() const { return mSeatCount; }
    void SetGameState(int32_t state) { mGameState = state; }
    int32_t GetGameState() const { return mGameState; }
    void SetTableKind(int32_t kind) { mTableKind = kind; }
    int32_t GetTableKind() const { return mTableKind; }
    // Refused unless seating is under way, the player exists, the seat is open and empty.
    bool SitDown(cPokerPlayer* player, int32_t seat) {
        if (mGameState != STATE_SEATING || player == nullptr || seat < 0 || seat >= mSeatCount) return false;
        if (mSeatPlayers[seat] != nullptr) return false;
        mSeatPlayers[seat] = player;
        return true;
    }
    bool AllSeated() const {
        if (mGameState != STATE_SEATING) return false;
        for (int32_t seat = 0; seat < mSeatCount; ++seat)
            if (mSeatPlayers[seat] == nullptr) return false;
        return true;
    }
    cPokerPlayer* GetSeatPlayer(int32_t seat) const { return IsSeat(seat) ? mSeatPlayers[seat] : nullptr; }
    cGameActor* GetSeatActor(int32_t seat) const { return IsSeat(seat) ? mSeatActors[seat] : nullptr; }
    // The player record of the seat the actor occupies; none when it sits at none.
    cPokerPlayer* FindSeatPlayerOfActor(const cGameActor* actor) const {
        for (int32_t seat = 0; actor != nullptr && seat < NUM_SEATS; ++seat)
            if (mSeatActors[seat] == actor) return mSeatPlayers[seat];
        return nullptr;
    }
    void SetSeatActor(int32_t seat, cGameActor* actor) {
        if (IsSeat(seat)) mSeatActors[seat] = actor;
    }
    // An opponent's outfit parts (character model names, null for none); false for a seat outside the table.
    bool SetOutfitParts(int32_t seat, const char* const (&parts)[NUM_OUTFIT_PARTS]) {
        if (!IsSeat(seat)) return false;
        for (int32_t part = 0; part < NUM_OUTFIT_PARTS; ++part) mOutfitParts[seat][part] = parts[part];
        return true;
    }
    const char* GetOutfitPart(int32_t seat, int32_t part) const {
        return IsSeat(seat) && part >= 0 && part < NUM_OUTFIT_PARTS ? mOutfitParts[seat][part] : nullptr;
    }
    COORD3 mSeatPoints[NUM_SEATS] = {};
    COORD3 mAnchorPoints[4] = {};

private:
    static bool IsSeat(int32_t seat) { return seat >= 0 && seat < NUM_SEATS; }
    int32_t mSeatCount = NUM_SEATS;
    int32_t mGameState = 0;
    int32_t mTableKind = 0;
    cPokerPlayer* mSeatPlayers[NUM_SEATS] = {};
    cGameActor* mSeatActors[NUM_SEATS] = {};
    const char* mOutfitParts[NUM_SEATS][NUM_OUTFIT_PARTS] = {};
};

// The reaction the player record keeps for a poker event type (0 to 38): the one it stores; 1186 for
// a type outside the table or none stored. The poker game stores up to four per type and picks one at
// random; its least form keeps one.
inline int32_t PickPokerReaction(const cPokerPlayer& player, int32_t eventType) {
    return eventType >= 0 && eventType < cPokerPlayer::NUM_REACTIONS ? player.mReactions[eventType]
                                                                     : cPokerPlayer::NO_REACTION;
}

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

    // The local player takes a seat at the table's engage object.
    void EnterTable(int32_t gameMode, cDynamicProp* table, cGameActor* player) {
        mGame.mGameMode = gameMode;
        mTable = table;
        mPlayer = player;
    }
    void LeaveTable() {
        mTable = nullptr;
        mPlayer = nullptr;
        mTableStart = false;
    }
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
    cPokerGame& GetTableGame() { return mTableGame; }
    cPokerPlayer* GetPokerPlayer(int32_t seat) { return InRange(seat, NUM_SEATS) ? &mPlayers[seat] : nullptr; }
    // A human seat: named, given its deal bias, not the computer's, with the table's default reactions
    // (written by the table set-up).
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
    cPokerGame mTableGame;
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
