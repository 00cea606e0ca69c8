// The table game of the poker table: its seats and players, the hand in play, the win-percentage
// estimate the host runs in slices, and the computer opponents' decisions. The decisions and the
// estimate are pure functions of these records and draw on random stream 3, host only.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/economy/poker/handevaluator.h"

class cGameActor;

// A seat's hold on an actor across frames: the actor and the generation it had when seated, so that
// an actor whose slot has been reused since reads as gone.
struct tPokerActorHandle {
    cGameActor* mActor = nullptr;
    uint32_t mGeneration = 0;
};

// The actions a seat takes; the pending action of a player record holds one of them.
constexpr int32_t POKER_ACTION_NONE = 0;
constexpr int32_t POKER_ACTION_FOLD = 1;
constexpr int32_t POKER_ACTION_CHECK = 2;
constexpr int32_t POKER_ACTION_CALL = 3;
constexpr int32_t POKER_ACTION_RAISE = 4;
constexpr int32_t POKER_ACTION_ALL_IN = 5;

// The hand phases the estimate and the decisions look at: the four betting rounds.
constexpr int32_t POKER_PHASE_PREFLOP = 2;
constexpr int32_t POKER_PHASE_FLOP = 4;
constexpr int32_t POKER_PHASE_TURN = 6;
constexpr int32_t POKER_PHASE_RIVER = 8;

// The board's dangers, renewed after each board deal.
struct tPokerBoardAnalysis {
    int32_t mStraightDanger = 0;  // 0 to 9
    int32_t mPairingLevel = 0;    // 0 none, 1 pair, 2 two pairs, 3 trips, 4 trips and a pair, 5 four
    int32_t mFlushLevel = 0;      // most board cards of one suit minus one, for 2 to 5
};

// The seat to act's hand against the board.
struct tPokerHandAnalysis {
    int32_t mStraightClass = 0;  // 0 to 14
    int32_t mFlushClass = 0;     // 0 to 22
    int32_t mPairClass = 0;      // 0 to 17
    int32_t mKickerClass = 0;    // 0 to 5
};

// One seat's player record: who plays it, how the deal leans for it, how it bluffs, its tells and its
// reactions.
class cPokerPlayer {
public:
    static constexpr int32_t NAME_LENGTH = 25;  // 24 characters and the terminator
    static constexpr int32_t NUM_TELLS = 5;
    static constexpr int32_t NUM_REACTIONS = 39;
    static constexpr int32_t NO_REACTION = 1186;
    static constexpr int32_t DEFAULT_DEAL_BIAS = 50;
    static constexpr int32_t DEFAULT_BLUFF_LIMIT = 80;
    // A tell: its tier (1 to 5, 0 empty) and the chance in percent that the seat shows it.
    struct tTell {
        int32_t mOrder = 0;
        int32_t mValue = 0;
    };
    cPokerPlayer() {
        for (int32_t& reaction : mReactions) reaction = NO_REACTION;
    }
    // The decision the next betting step applies: written by the screen for a human, by the decision
    // for an opponent, and by the announced decision on every machine.
    void SetAction(int32_t action, int32_t amount) {
        mPendingAction = action;
        mPendingAmount = amount;
    }
    static constexpr int32_t FIRST_STRIP_REACTION = 33;
    // Types 0 to 38 with an id of 1 to 1186; the strip types take any value. False when refused.
    bool SetReaction(int32_t type, int32_t id) {
        if (type < 0 || type >= NUM_REACTIONS) return false;
        if (type < FIRST_STRIP_REACTION && (id < 1 || id > NO_REACTION)) return false;
        mReactions[type] = id;
        return true;
    }
    // Cut to 24 characters; null clears the name.
    void SetName(const char* name) {
        int32_t n = 0;
        for (; name != nullptr && name[n] != '\0' && n < NAME_LENGTH - 1; ++n) mName[n] = name[n];
        mName[n] = '\0';
    }
    char mName[NAME_LENGTH] = {};
    bool mComputer = false;
    // Written by the screen for a human, by the decision for an opponent.
    int32_t mPendingAction = POKER_ACTION_NONE;
    int32_t mPendingAmount = 0;
    int32_t mDealBias = DEFAULT_DEAL_BIAS;
    // A strong hand is played strongly only when a roll of 0 to 99 does not exceed it.
    int32_t mBluffLimit = DEFAULT_BLUFF_LIMIT;
    tPokerHandAnalysis mHandAnalysis;
    tTell mTells[NUM_TELLS];
    int32_t mChosenTell = 0;
    int32_t mReactions[NUM_REACTIONS];
};

// A seat of the table and the hand it plays.
struct tPokerSeat {
    static constexpr int32_t NUM_SEATS = 5;
    static constexpr int32_t STATE_NOT_PLAYING = 0;
    static constexpr int32_t STATE_IN_GAME = 1;
    static constexpr int32_t STATE_IN_GAME_FROM_START = 2;
    static constexpr int32_t STATE_ELIMINATED = 3;
    static constexpr int32_t HAND_OUT = 0;
    static constexpr int32_t HAND_ACTIVE = 1;
    static constexpr int32_t HAND_FOLDED = 2;
    static constexpr int32_t HAND_ALL_IN = 3;
    static constexpr float NEUTRAL_READ = 50.0f;
    bool IsInGame() const { return mSeatState == STATE_IN_GAME || mSeatState == STATE_IN_GAME_FROM_START; }
    bool IsInHand() const { return mHandStatus == HAND_ACTIVE || mHandStatus == HAND_ALL_IN; }

    cPokerPlayer* mPlayer = nullptr;
    int32_t mChips = 0;
    int32_t mSeatState = STATE_NOT_PLAYING;
    tPokerCard mHoleCards[2];
    int32_t mHandStatus = HAND_OUT;
    int32_t mRoundBet = 0;
    // The reads this seat holds of each seat, before and after the flop, kept within 0 to 100.
    float mPreflopReads[NUM_SEATS] = {NEUTRAL_READ, NEUTRAL_READ, NEUTRAL_READ, NEUTRAL_READ, NEUTRAL_READ};
    float mPostflopReads[NUM_SEATS] = {NEUTRAL_READ, NEUTRAL_READ, NEUTRAL_READ, NEUTRAL_READ, NEUTRAL_READ};
    float mWinPercent = 0.0f;       // 0 to 1, as the host's estimate announced it
    int32_t mHandContribution = 0;  // chips committed to the pot in this hand
    tPokerActorHandle mActor;
    tPokerActorHandle mSecondActor;  // kept for the seat by the manager
    static constexpr int32_t NUM_STRIP_STAGES = 6;
    static constexpr int32_t LAST_STRIP_STAGE = 5;  // no clothing left
    // Each strip stage's character model (its place in the character names counted from 1, 0 for
    // none) and its part value, which picks the strip camera step.
    int32_t mStripModels[NUM_STRIP_STAGES] = {};
    int32_t mStripPartValues[NUM_STRIP_STAGES] = {};
    float mSizeOffset = 0.0f;  // raises the seat actor's placement
    int32_t mStripStage = 0;
    static constexpr int32_t MODEL_NAME_LENGTH = 156;  // 155 characters and the terminator
    char mModelName[MODEL_NAME_LENGTH] = {};            // the seat actor's character model
    // 0 while the seat plays on; the players left in the game when it was eliminated; 1 for the winner.
    int32_t mFinishingPosition = 0;
};

// What the presentation shows of one step: the acting seat's animation and reaction, a second one,
// and a code and an amount for every seat. A slot whose animation state is 891 is free.
struct tPokerSeatAnimation {
    static constexpr int32_t NO_ANIMATION = 891;
    static constexpr int32_t NO_SECOND_REACTION = 98765;
    static constexpr int32_t ACTION = 535;
    static constexpr int32_t KNOCKED_OUT = 539;
    static constexpr int32_t LOSE = 542;
    static constexpr int32_t STRIP = 547;
    static constexpr int32_t WIN = 553;
    // The result codes of the showdown's request.
    static constexpr int32_t RESULT_WINNER = 6;
    static constexpr int32_t RESULT_LOSER = 7;
    static constexpr int32_t RESULT_SPLIT = 8;
    static constexpr int32_t RESULT_KNOCKED_OUT = 11;
    bool IsFree() const { return mAnimationState == NO_ANIMATION; }
    int32_t mCameraKind = 0;  // 5 to 9 for seats 0 to 4, 0 for none
    int32_t mAnimationState = NO_ANIMATION;
    int32_t mSeat = -1;
    int32_t mReaction = 0;
    int32_t mSecondAnimation = NO_ANIMATION;
    int32_t mSecondSeat = -1;
    int32_t mSecondReaction = NO_SECOND_REACTION;
    bool mFlag = false;
    int32_t mActionCodes[tPokerSeat::NUM_SEATS] = {};
    int32_t mAmounts[tPokerSeat::NUM_SEATS] = {};
};

// The win-percentage estimate of one table: card values and seat indices only, so that the table of
// each scene keeps its own.
struct tPokerWinPercentState {
    static constexpr int32_t STATE_IDLE = 0;
    static constexpr int32_t STATE_REQUESTED = 1;
    static constexpr int32_t STATE_RUNNING = 2;
    static constexpr int32_t STATE_DONE = 3;
    static constexpr int32_t ITERATIONS_PER_SLICE = 50;
    static constexpr int32_t RANDOM_BOARDS = 2500;
    int32_t mRequestState = STATE_IDLE;
    int32_t mPhase = -1;  // of the last request
    cPokerDeck mDeck;
    tPokerHand mHands[tPokerSeat::NUM_SEATS];
    bool mContender[tPokerSeat::NUM_SEATS] = {};
    int32_t mUnknownCards = 0;
    int32_t mOuterIndex = 0;
    int32_t mInnerIndex = 0;
    int32_t mIterations = 0;
    int32_t mWins[tPokerSeat::NUM_SEATS] = {};
    float mShares[tPokerSeat::NUM_SEATS] = {};
};

// The options of the seat to act.
struct tPokerSeatOptions {
    bool mFold = false;
    bool mCheck = false;
    bool mCall = false;
    bool mRaise = false;
    bool mAllIn = false;
};

// A step the host announces as a "PokerAction" (its kind and what the other machines need of it).
struct tPokerAnnouncement {
    static constexpr int32_t NUM_DEAL_CARDS = 2 * tPokerSeat::NUM_SEATS;
    int32_t mKind = 0;
    int32_t mDealer = 0;      // kind 1
    int32_t mUpdateType = 0;  // kind 8
    int32_t mSeat = -1;       // kind 16
    int32_t mAction = 0;      // kind 16
    int32_t mAmount = 0;      // kind 16; kind 22 the stack
    tPokerCard mCards[NUM_DEAL_CARDS];  // kind 12 seat by seat, 13 the flop, 14 and 15 the one card
    tPokerSeatAnimation mAnimation;     // kind 17
    // Kind 18 after a showdown: each seat's result code and winnings, so that a client pays the same
    // odd chips as the host drew.
    int32_t mInfoTypes[tPokerSeat::NUM_SEATS] = {};
    int32_t mInfoAmounts[tPokerSeat::NUM_SEATS] = {};
};

// What the table game asks of the game around it. The defaults stand for an offline host whose clock
// stays at 0 and announces to no one.
class cPokerGameServices {
public:
    virtual ~cPokerGameServices() = default;
    virtual bool IsHost() { return true; }
    // The scene clock, in seconds.
    virtual float GetSceneTime() { return 0.0f; }
    virtual void Announce(const tPokerAnnouncement&) {}
    // The manager's flag that an opponent's decision is being shown.
    virtual bool IsActionInFlight() { return false; }
    virtual void SetActionInFlight(bool) {}
    // A client's step that only the host can take: it waits for the host's announcement.
    virtual void SetWaitingOnHost() {}
    // A start asked for before everyone is seated, kept by the manager.
    virtual void SetPendingStart(int32_t) {}
    // The seat actors placed again after a step.
    virtual void PlaceSeatActors() {}
    // The front end's named events "NewHand" and "NewRound".
    virtual void SendFrontEndEvent(const char*) {}
    // The seat's actor is a player character (it has no opponent character definition); without the
    // actors' records, a seat the computer does not play.
    virtual bool IsPlayerCharacter(const cGameActor*, bool human) { return human; }
    // The animation state the seat's actor plays (536, the idle, while it plays none).
    virtual int32_t GetActorAnimationState(const cGameActor*) { return 536; }
    // The player character's next clothing part kind to take off (0 to 6), 13 when none is left.
    virtual int32_t NextPlayerStripPart(const cGameActor*) { return 13; }
    // The strip opponent's stack the player data tracker kept (0 for none).
    virtual int32_t GetStoredStack(const cGameActor*) { return 0; }
    // The opponent's character id (its definition's full name), which names the three high rollers.
    virtual int32_t GetCharacterId(const cGameActor*) { return 0; }
    // One of the player data tracker's three poker flags (a beaten high roller).
    virtual bool GetPokerFlag(int32_t) { return false; }
    // The tracker reports every strip opponent beaten.
    virtual bool AreAllStripOpponentsBeaten() { return false; }
    // A named event offered to the active missions now.
    virtual void SendMissionEvent(const char*) {}
    // The manager's pending mission event, the flag that sends it as the player leaves the table, and
    // the flag that the player won the table.
    virtual void SetPendingMissionEvent(const char*) {}
    virtual void SetSendMissionEventOnLeave() {}
    virtual void SetPlayerWon() {}
    // The generation of the actor's slot, which a despawn and a reuse change.
    virtual uint32_t GetActorGeneration(const cGameActor*) { return 0; }
    // The game's character names: the place of the name with this hash (-1 when none has it), and
    // the name at a place (null outside the list).
    virtual int32_t FindCharacterName(uint32_t) { return -1; }
    virtual const char* GetCharacterName(int32_t) { return nullptr; }
};

// One entry of a hand's action history.
struct tPokerHistoryEntry {
    static constexpr int32_t FOLD = 3;
    static constexpr int32_t CHECK = 4;
    static constexpr int32_t CALL = 5;
    static constexpr int32_t RAISE = 6;
    static constexpr int32_t ALL_IN = 7;
    int32_t mKind = 0;
    int32_t mSeat = -1;
    int32_t mRoundBet = 0;
};

// The table game: its seating, and the hand in play as far as the estimate and the opponents read it.
class cPokerGame {
public:
    static constexpr int32_t NUM_SEATS = tPokerSeat::NUM_SEATS;
    static constexpr int32_t NUM_BOARD_CARDS = 5;
    static constexpr int32_t NUM_OUTFIT_PARTS = 6;
    static constexpr int32_t STATE_IDLE = 0;
    static constexpr int32_t STATE_SEATING = 1;
    static constexpr int32_t STATE_PLAYING = 2;
    static constexpr int32_t STATE_OVER = 4;
    static constexpr int32_t NUM_BLIND_LEVELS = 31;
    static constexpr int32_t START_BLIND_LEVEL = 12;
    static constexpr int32_t BOARD_BIAS = 60;
    static constexpr int32_t NUM_HISTORY = 60;
    static constexpr int32_t NO_SEAT = -1;
    // The hand phases.
    static constexpr int32_t PHASE_NEW_HAND = 0;
    static constexpr int32_t PHASE_DEAL = 1;
    static constexpr int32_t PHASE_FLOP_DEAL = 3;
    static constexpr int32_t PHASE_TURN_DEAL = 5;
    static constexpr int32_t PHASE_RIVER_DEAL = 7;
    static constexpr int32_t PHASE_SHOWDOWN = 9;
    static constexpr int32_t PHASE_END_OF_HAND = 10;
    static constexpr int32_t PHASE_NEXT = 11;
    // The strip table; any other kind is the high-roller table.
    static constexpr int32_t TABLE_STRIP = 1;
    static constexpr int32_t STRIP_STACK = 25000;
    static constexpr int32_t HIGH_ROLLER_STACK = 100000;
    static constexpr int32_t CAMERA_FIRST_SEAT = 5;
    static constexpr int32_t LAST_CAMERA_SEQUENCE_STEP = 11;
    // The three high rollers, each with its poker flag of the player data tracker and its event.
    struct tHighRoller {
        int32_t mCharacterId;
        int32_t mFlag;
        const char* mMissionEvent;
    };
    static constexpr tHighRoller HIGH_ROLLERS[3] = {
        {81727, 0, "PokerBeatNevada"}, {81725, 1, "PokerBeatJessica"}, {81726, 2, "PokerBeatJacob"}};

    cPokerGame() { mDeck.Reset(); }
    explicit cPokerGame(cPokerGameServices* services) : cPokerGame() { mServices = services; }
    // A new table; the services stay the owner's.
    void Reset() {
        cPokerGameServices* services = mServices;
        *this = cPokerGame();
        mServices = services;
    }
    void SetServices(cPokerGameServices* services) { mServices = services; }
    cPokerGameServices& Services() const { return mServices != nullptr ? *mServices : sDefaultServices; }
    // The level after a level: 20 goes to 22, and 30 stays.
    static int32_t NextBlindLevel(int32_t level) {
        if (level >= NUM_BLIND_LEVELS - 1) return NUM_BLIND_LEVELS - 1;
        return level == 20 ? 22 : level + 1;
    }

    // ---- The hand flow ----
    // Starts the game once everyone is seated: the host draws the dealer and announces it, another
    // machine takes the announced dealer. Before that the start waits with the manager.
    void StartHand(int32_t dealer);
    // The frame's step: while the next step time lies ahead the game waits; only the host dispatches.
    void Update();
    // One step of a betting round: the host's from Update, a client's as the host's step arrives.
    void RunBettingStep();
    // The steps a client applies as the host announces them; false (and nothing changed) for a step
    // that does not fit the hand this machine holds.
    bool ApplyNewHand();
    bool ApplyDeal(const tPokerCard (&cards)[tPokerAnnouncement::NUM_DEAL_CARDS]);
    // Kind 13 (three cards), 14 or 15 (one).
    bool ApplyBoard(int32_t kind, const tPokerCard* cards, int32_t count);
    bool ApplyBettingStep();
    // Kinds 3, 4 and 5: the showdown, the end of the hand and the next hand.
    bool ApplyHandStep(int32_t kind);
    // The announced decision of a seat: refused unless the seat is in the game, the action 1 to 5 and
    // the amount within the seat's chips.
    bool ApplyDecision(int32_t seat, int32_t action, int32_t amount);

    int32_t GetNumPlayers() const { return mNumPlayers; }
    // The seat's strip stage; nothing for a seat outside the table.
    void SetSeatValue(int32_t seat, int32_t value) {
        if (IsSeat(seat)) mSeats[seat].mStripStage = value;
    }
    int32_t GetPhase() const { return mPhase; }
    bool IsWaitingForDecision() const { return mWaitingForDecision; }
    void ClearWaitingForDecision() { mWaitingForDecision = false; }
    bool IsWaitingForTime() const { return mWaitingForTime; }
    bool IsHandDecided() const { return mDecided; }
    int32_t GetHistoryCount() const { return mHistoryCount; }
    const tPokerHistoryEntry& GetHistory(int32_t entry) const {
        static const tPokerHistoryEntry none;
        return entry >= 0 && entry < mHistoryCount ? mHistory[entry] : none;
    }
    int32_t GetCameraStep() const { return mCameraStep; }
    // Steps 5 to 9 also make seat step - 5 the followed one.
    void SetCameraStep(int32_t step) {
        mCameraStep = step;
        if (step >= CAMERA_FIRST_SEAT && step < CAMERA_FIRST_SEAT + NUM_SEATS) mFollowedSeat = step - CAMERA_FIRST_SEAT;
    }
    int32_t GetFollowedSeat() const { return mFollowedSeat; }
    // The screen's call: while the deal's camera sequence runs at step 11 or lower, every fourth call
    // advances it and announces a state sync.
    void AdvanceCameraStep();
    // The screen waits on this before it lets the game go on: a strip step, a queued animation request
    // or a seat actor busy with an animation of its own.
    bool IsPresentationBusy();
    bool IsStripStep() const { return mStripStep; }

    // ---- The seat-animation queue: the current request and five further slots ----
    static constexpr int32_t NUM_ANIMATION_SLOTS = 6;
    const tPokerSeatAnimation& GetAnimationRequest(int32_t slot) const {
        static const tPokerSeatAnimation none;
        return slot >= 0 && slot < NUM_ANIMATION_SLOTS ? mAnimations[slot] : none;
    }
    void SetAnimationRequest(int32_t slot, const tPokerSeatAnimation& request) {
        if (slot >= 0 && slot < NUM_ANIMATION_SLOTS) mAnimations[slot] = request;
    }
    // Into the first free slot; dropped when every slot is taken.
    bool QueueAnimation(const tPokerSeatAnimation& request);
    // The current request has been shown: the others move up.
    void PopAnimation();
    // A request the host announced (kind 17): queued here unless its seat is not at the table.
    bool ApplyClientAnimation(const tPokerSeatAnimation& request);
    // Kind 18 after the showdown: the host's result codes and winnings replace this machine's own, so
    // that its odd chips go where the host drew them. Refused unless it follows this machine's
    // showdown, names the seats that reached it and pays out the same total.
    bool ApplyShowdownResults(const int32_t (&codes)[NUM_SEATS], const int32_t (&amounts)[NUM_SEATS]);
    // The last showdown: for each ranking position the seat, its winnings and its hand category.
    struct tShowdownPlace {
        int32_t mSeat = NO_SEAT;
        int32_t mWinnings = 0;
        int32_t mCategory = 0;
    };
    static constexpr int32_t NUM_SHOWDOWN_PLACES = 6;
    const tShowdownPlace& GetShowdownPlace(int32_t place) const {
        static const tShowdownPlace none;
        return place >= 0 && place < NUM_SHOWDOWN_PLACES ? mShowdown[place] : none;
    }
    int32_t GetShowdownResult() const { return mShowdownResult; }
    int32_t GetShowdownWinner() const { return mShowdownWinner; }
    tPokerCard GetBoardCard(int32_t card) const {
        return card >= 0 && card < NUM_BOARD_CARDS ? mBoard[card] : tPokerCard();
    }
    int32_t GetSeatRoundBet(int32_t seat) const {
        return IsSeat(seat) && mSeats[seat].mPlayer != nullptr ? mSeats[seat].mRoundBet : 0;
    }
    // The seat's chips; 0 for a seat outside the table.
    int32_t GetSeatChips(int32_t seat) const { return IsSeat(seat) ? mSeats[seat].mChips : 0; }
    void SetSeatCount(int32_t count) { mSeatCount = count < 0 ? 0 : count > NUM_SEATS ? NUM_SEATS : count; }
    int32_t GetSeatCount() const { return mSeatCount; }
    void SetGameState(int32_t state) { mGameState = state; }
    int32_t GetGameState() const { return mGameState; }
    void SetTableKind(int32_t kind) { mTableKind = kind; }
    int32_t GetTableKind() const { return mTableKind; }
    // Refused unless seating is under way, the player exists, the seat is open and empty.
    bool SitDown(cPokerPlayer* player, int32_t seat) {
        if (mGameState != STATE_SEATING || player == nullptr || seat < 0 || seat >= mSeatCount) return false;
        if (mSeats[seat].mPlayer != nullptr) return false;
        mSeats[seat].mPlayer = player;
        mSeats[seat].mSeatState = tPokerSeat::STATE_NOT_PLAYING;
        return true;
    }
    bool AllSeated() const {
        if (mGameState != STATE_SEATING) return false;
        for (int32_t seat = 0; seat < mSeatCount; ++seat)
            if (mSeats[seat].mPlayer == nullptr) return false;
        return true;
    }
    tPokerSeat* GetSeat(int32_t seat) { return IsSeat(seat) ? &mSeats[seat] : nullptr; }
    const tPokerSeat* GetSeat(int32_t seat) const { return IsSeat(seat) ? &mSeats[seat] : nullptr; }
    cPokerPlayer* GetSeatPlayer(int32_t seat) const { return IsSeat(seat) ? mSeats[seat].mPlayer : nullptr; }
    // Null for an empty seat, a seat outside the table and an actor gone since it was seated.
    cGameActor* GetSeatActor(int32_t seat) const { return IsSeat(seat) ? Resolve(mSeats[seat].mActor) : nullptr; }
    // The player record of the seat the actor occupies; none when it sits at none.
    cPokerPlayer* FindSeatPlayerOfActor(const cGameActor* actor) const {
        for (int32_t seat = 0; actor != nullptr && seat < NUM_SEATS; ++seat)
            if (Resolve(mSeats[seat].mActor) == actor) return mSeats[seat].mPlayer;
        return nullptr;
    }
    void SetSeatActor(int32_t seat, cGameActor* actor) {
        if (IsSeat(seat)) mSeats[seat].mActor = Hold(actor);
    }
    // The seat's second actor reference; null above 4.
    cGameActor* GetSeatOpponent(int32_t seat) const { return IsSeat(seat) ? Resolve(mSeats[seat].mSecondActor) : nullptr; }
    void SetSeatOpponent(int32_t seat, cGameActor* actor) {
        if (IsSeat(seat)) mSeats[seat].mSecondActor = Hold(actor);
    }
    // A strip stage's model by its name hash: a name the character names do not hold, a seat outside
    // the table or a stage outside 0 to 5 changes nothing (false).
    bool SetStripStageModel(int32_t seat, int32_t stage, uint32_t nameHash) {
        if (!IsSeat(seat) || !IsStripStage(stage)) return false;
        const int32_t place = Services().FindCharacterName(nameHash);
        if (place < 0) return false;
        mSeats[seat].mStripModels[stage] = place + 1;
        return true;
    }
    // The stage's model name; null for none.
    const char* GetStripStageModel(int32_t seat, int32_t stage) const {
        if (!IsSeat(seat) || !IsStripStage(stage) || mSeats[seat].mStripModels[stage] <= 0) return nullptr;
        return Services().GetCharacterName(mSeats[seat].mStripModels[stage] - 1);
    }
    void SetStripPartValue(int32_t seat, int32_t stage, int32_t value) {
        if (IsSeat(seat) && IsStripStage(stage)) mSeats[seat].mStripPartValues[stage] = value;
    }
    int32_t GetStripPartValue(int32_t seat, int32_t stage) const {
        return IsSeat(seat) && IsStripStage(stage) ? mSeats[seat].mStripPartValues[stage] : 0;
    }
    // The seat actor's model name, cut to 155 characters; null clears it. Empty for a seat outside the
    // table.
    void SetSeatModelName(int32_t seat, const char* name) {
        if (!IsSeat(seat)) return;
        char* model = mSeats[seat].mModelName;
        int32_t n = 0;
        for (; name != nullptr && name[n] != '\0' && n < tPokerSeat::MODEL_NAME_LENGTH - 1; ++n) model[n] = name[n];
        model[n] = '\0';
    }
    const char* GetSeatModelName(int32_t seat) const { return IsSeat(seat) ? mSeats[seat].mModelName : ""; }
    void SetSizeOffset(int32_t seat, float offset) {
        if (IsSeat(seat)) mSeats[seat].mSizeOffset = offset;
    }
    float GetSizeOffset(int32_t seat) const { return IsSeat(seat) ? mSeats[seat].mSizeOffset : 0.0f; }
    int32_t GetStripStage(int32_t seat) const { return IsSeat(seat) ? mSeats[seat].mStripStage : 0; }
    int32_t GetFinishingPosition(int32_t seat) const { return IsSeat(seat) ? mSeats[seat].mFinishingPosition : 0; }
    // An opponent's outfit parts (character model names, null for none); false for a seat outside the table.
    bool SetOutfitParts(int32_t seat, const char* const (&parts)[NUM_OUTFIT_PARTS]) {
        if (!IsSeat(seat)) return false;
        for (int32_t part = 0; part < NUM_OUTFIT_PARTS; ++part) mOutfitParts[seat][part] = parts[part];
        return true;
    }
    const char* GetOutfitPart(int32_t seat, int32_t part) const {
        return IsSeat(seat) && part >= 0 && part < NUM_OUTFIT_PARTS ? mOutfitParts[seat][part] : nullptr;
    }
    // The blinds of the current level; level 21 has no small blind.
    int32_t GetSmallBlind() const;
    int32_t GetBigBlind() const;
    // Every seat's hand contribution, and with the round bets of seats that have a player when asked.
    int32_t GetPot(bool includeRoundBets) const;
    tPokerWinPercentState& GetWinPercentState() { return mWinPercentState; }
    const tPokerWinPercentState& GetWinPercentState() const { return mWinPercentState; }

    COORD3 mSeatPoints[NUM_SEATS] = {};
    COORD3 mAnchorPoints[4] = {};

    // The hand in play.
    int32_t mBlindLevel = 12;
    int32_t mPhase = 0;
    cPokerDeck mDeck;
    int32_t mDealer = 0;
    tPokerCard mBoard[NUM_BOARD_CARDS];
    int32_t mSeatToAct = 0;
    int32_t mCurrentBet = 0;
    int32_t mMinimumRaise = 0;
    bool mReraiseAllowed = true;
    int32_t mNumPlayers = 0;
    int32_t mPlayersInHand = 0;
    int32_t mPlayersAtRoundStart = 0;
    int32_t mPlayersAbleToAct = 0;
    int32_t mCalls = 0;
    int32_t mRaises = 0;
    tPokerBoardAnalysis mBoardAnalysis;
    int32_t mBoardBias = cPokerDeck::NEUTRAL_BIAS;
    bool mHost = false;  // copied at each hand start
    int32_t mHandsUntilRise = 2;
    // The hands dealt while the game plays; the count the table shows stops at MAX_HAND_COUNT.
    static constexpr int32_t MAX_HAND_COUNT = 75;
    static int32_t CountHand(int32_t count) { return count < MAX_HAND_COUNT ? count + 1 : MAX_HAND_COUNT; }
    int32_t mHandsPlayed = 0;
    int32_t mLastAggressor = 0;
    int32_t mLastFullRaiser = NO_SEAT;
    int32_t mHumanSeats = 0;
    bool mDecided = false;
    bool mWaitingForTime = true;
    bool mWaitingForDecision = false;
    bool mBoardFromHost = false;
    bool mRiverBettingDone = false;
    tPokerCard mHostBoard[NUM_BOARD_CARDS];
    int32_t mSmallBlindSeat = NO_SEAT;
    int32_t mBigBlindSeat = NO_SEAT;
    int32_t mCameraStep = 0;
    int32_t mCommentaryTarget = NO_SEAT;
    int32_t mFollowedSeat = NO_SEAT;
    bool mCameraSequence = false;
    int32_t mCameraCalls = 0;
    bool mStripStep = false;
    float mNextStepTime = 0.0f;

private:
    static bool IsSeat(int32_t seat) { return seat >= 0 && seat < NUM_SEATS; }
    static bool IsStripStage(int32_t stage) { return stage >= 0 && stage < tPokerSeat::NUM_STRIP_STAGES; }
    tPokerActorHandle Hold(cGameActor* actor) const {
        return {actor, actor != nullptr ? Services().GetActorGeneration(actor) : 0u};
    }
    cGameActor* Resolve(const tPokerActorHandle& handle) const {
        return handle.mActor != nullptr && Services().GetActorGeneration(handle.mActor) == handle.mGeneration
                   ? handle.mActor
                   : nullptr;
    }
    bool IsHumanSeat(const tPokerSeat& seat) const { return seat.mPlayer != nullptr && !seat.mPlayer->mComputer; }
    void Announce(const tPokerAnnouncement& announcement) {
        if (mHost) Services().Announce(announcement);
    }
    void AnnounceKind(int32_t kind);
    void Wait(float seconds) { mNextStepTime = Services().GetSceneTime() + seconds; }
    int32_t NextSeat(int32_t seat, int32_t k) const { return mSeatCount > 0 ? ((seat + k) % mSeatCount + mSeatCount) % mSeatCount : 0; }
    void NewHand();
    void PostBlinds();
    // Pays up to amount from the seat's chips into its round bet; a seat left without chips is all-in.
    int32_t PostBlind(tPokerSeat& seat, int32_t amount);
    void Deal();
    void DealBoard();
    void ApplyPendingAction(int32_t seatIndex);
    void AddHistory(int32_t kind, int32_t seat, int32_t roundBet);
    void SweepRoundBets();
    void EndBettingRound();
    void WaitForHumanToAct();
    void Showdown();
    void EndHand();
    void NextHand();
    void RequestWinPercentagesHere();
    // The reaction the seat's player picks for a reaction type.
    int32_t Reaction(int32_t seat, int32_t type) const;
    bool IsPlayerCharacter(const tPokerSeat& seat) {
        return Services().IsPlayerCharacter(Resolve(seat.mActor), IsHumanSeat(seat));
    }
    void QueueActionAnimation(int32_t seat, int32_t action);
    void QueueShowdownAnimations(const int32_t* order, const int32_t* group, int32_t ranked);
    // A busted seat's reaction at the showdown: its strip, or its knock-out.
    void QueueBustAnimation(int32_t seat);
    bool HasClothingLeft(int32_t seat);
    // Moves the eliminated seat behind those still in the game and corrects the indices held.
    void EliminationStep(int32_t seat);
    void MoveSeatIndex(int32_t& index, int32_t from, int32_t to) const;
    static cPokerGameServices sDefaultServices;
    cPokerGameServices* mServices = nullptr;
    tPokerHistoryEntry mHistory[NUM_HISTORY];
    int32_t mHistoryCount = 0;
    int32_t mLastActedSeat = NO_SEAT;
    tShowdownPlace mShowdown[NUM_SHOWDOWN_PLACES];
    int32_t mShowdownResult = 0;
    int32_t mShowdownWinner = NO_SEAT;
    int32_t mWinningCategory = 0;
    bool mReachedShowdown[NUM_SEATS] = {};
    bool mClothingLeft[NUM_SEATS] = {};
    int32_t mShowdownCodes[NUM_SEATS] = {};  // each seat's result code of the last showdown
    bool mShowdownResultsTaken = false;
    tPokerSeatAnimation mAnimations[NUM_ANIMATION_SLOTS];
    tPokerSeat mSeats[NUM_SEATS];
    int32_t mSeatCount = NUM_SEATS;
    int32_t mGameState = 0;
    int32_t mTableKind = 0;
    const char* mOutfitParts[NUM_SEATS][NUM_OUTFIT_PARTS] = {};
    tPokerWinPercentState mWinPercentState;
};

// The reaction the player plays for a reaction type: a type of a group of alternatives (the regular
// and short idles, the big wins and losses, the fold, call, raise and all-in pairs) picks among the
// group's set entries on random stream 3; any other type gives its own entry; a type outside 0 to 38
// gives 1186 (none).
int32_t PickPokerReaction(const cPokerPlayer& player, int32_t eventType);

// ---- The win-percentage estimate ----
// A new request only when the phase differs from the last request's.
void RequestWinPercentages(cPokerGame& game, int32_t phase);
// One slice of at most 50 iterations, on the host only. True when this slice finished the estimate:
// the shares are then in the state record, ready to announce, and the state is done.
bool UpdateWinPercentages(cPokerGame& game);

// ---- The opponents ----
// The two-card strength before the flop, 0 to 100.
int32_t GetPreflopStrength(const tPokerCard& first, const tPokerCard& second);
// The board known in the game's phase (3, 4 or 5 cards after the flop, turn and river).
void AnalyseBoard(tPokerBoardAnalysis& analysis, const cPokerGame& game);
// The seat to act's hole cards against the known board; all 0 when a needed card is missing.
void AnalyseHand(tPokerHandAnalysis& analysis, const cPokerGame& game);
// The postflop strength, 0 to 100.
int32_t RateHand(const tPokerHandAnalysis& analysis, const cPokerGame& game);
// After seat's action (fold, check, call or raise; an all-in comes as the one it amounts to), every
// seat in the game changes its read of that seat in the street's array.
void UpdateReads(cPokerGame& game, int32_t seat, int32_t action, bool preflop);
tPokerSeatOptions GetSeatOptions(const cPokerGame& game);
// The computer seat to act decides: its player's pending action, amount and chosen tell.
void DecideOpponentAction(cPokerGame& game);
