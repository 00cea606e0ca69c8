// The table game's win-percentage estimate and its computer opponents' decisions.
#include "source/common/economy/poker/pokergame.h"

#include <cstddef>

#include "library/systemlib/common/timer.h"

namespace {

constexpr int32_t POKER_RANDOM_STREAM = 3;
constexpr int32_t RANK_ACE = 12;
constexpr int32_t NUM_RANKS = tPokerCard::NUM_RANKS;
constexpr int32_t NUM_SUITS = tPokerCard::NUM_SUITS;
constexpr int32_t NUM_SEATS = tPokerSeat::NUM_SEATS;
constexpr int32_t LINE_CAP = 98;
constexpr int32_t SHORT_STACK_BIG_BLINDS = 3;

constexpr int32_t BIG_BLINDS[cPokerGame::NUM_BLIND_LEVELS] = {
    20,   40,    60,    100,   150,   200,   300,   400,   600,   800,    1000,   1500,   2000,   3000,   4000,   6000,
    8000, 10000, 12000, 16000, 20000, 30000, 40000, 60000, 80000, 100000, 150000, 200000, 400000, 800000, 1500000};
constexpr int32_t SMALL_BLINDS[cPokerGame::NUM_BLIND_LEVELS] = {
    10,   20,   30,   50,   75,    100, 150,   200,   300,   400,   500,   750,    1000,   1500,   2000,  3000,
    4000, 5000, 6000, 8000, 10000, 0,   20000, 30000, 40000, 50000, 75000, 100000, 200000, 400000, 750000};

// Rows and columns from the deuce to the ace: pairs on the diagonal, suited above it (row the lower
// rank), offsuit below it (row the higher rank).
constexpr int8_t PREFLOP_STRENGTH[NUM_RANKS][NUM_RANKS] = {
    {35, 3, 3, 4, 4, 4, 4, 4, 6, 7, 17, 32, 42},           {0, 36, 5, 8, 5, 4, 4, 5, 6, 7, 19, 33, 44},
    {0, 2, 38, 11, 8, 5, 5, 6, 7, 8, 23, 35, 46},          {0, 1, 4, 42, 14, 11, 8, 8, 9, 11, 27, 37, 48},
    {0, 0, 2, 8, 50, 24, 16, 12, 13, 15, 32, 41, 52},      {0, 0, 1, 5, 10, 60, 30, 25, 29, 25, 36, 45, 54},
    {0, 0, 0, 3, 10, 20, 70, 34, 38, 40, 45, 52, 60},      {0, 0, 0, 2, 9, 20, 22, 80, 50, 55, 62, 65, 72},
    {0, 0, 1, 2, 9, 17, 20, 36, 87, 60, 70, 75, 80},       {2, 2, 2, 4, 11, 17, 20, 40, 48, 92, 75, 82, 88},
    {2, 2, 2, 5, 13, 23, 26, 45, 52, 65, 95, 88, 92},      {13, 14, 16, 17, 20, 27, 34, 50, 64, 72, 78, 98, 96},
    {22, 23, 24, 26, 29, 32, 40, 56, 68, 79, 85, 94, 100},
};

// Made flushes by flush class 13 to 22; made straights by straight class 9 to 14.
constexpr int32_t FLUSH_STRENGTH[10] = {30, 75, 40, 80, 50, 87, 70, 95, 100, 100};
constexpr int32_t STRAIGHT_STRENGTH[6] = {50, 65, 80, 85, 95, 100};
// Pair classes 0 to 15; -1 marks the classes rated by the kicker.
constexpr int32_t PAIR_STRENGTH[16] = {2, 3, 9, -1, 20, 22, 25, -1, 33, -1, 55, 60, 65, 70, -1, 100};
struct tKickerRow {
    int32_t mPairClass;
    int32_t mStrength[5];  // kicker classes 1 to 5
};
constexpr tKickerRow KICKER_STRENGTH[] = {
    {3, {11, 12, 13, 14, 15}}, {7, {28, 28, 29, 30, 31}}, {9, {37, 38, 40, 43, 45}}, {14, {50, 55, 60, 70, 80}}};
// Draw bonuses in percent of what the strength lacks of 100, on the flop and on the turn.
struct tDrawBonus {
    int32_t mFlop;
    int32_t mTurn;
};
constexpr tDrawBonus FLUSH_DRAW_BONUS[13] = {{0, 0}, {2, 2},   {2, 2}, {2, 2},   {12, 7},  {2, 2},  {12, 9},
                                             {3, 3}, {15, 10}, {8, 5}, {25, 17}, {30, 20}, {30, 20}};
constexpr tDrawBonus STRAIGHT_DRAW_BONUS[9] = {{0, 0},   {6, 4},   {8, 5}, {8, 5},  {0, 0},
                                               {24, 16}, {18, 12}, {0, 0}, {30, 20}};

int32_t Roll(int32_t range) { return static_cast<int32_t>(Rand(POKER_RANDOM_STREAM) % static_cast<uint32_t>(range)); }

// The board cards dealt by a phase: the deal of a street (3, 5, 7) and its betting round (4, 6, 8)
// know the same cards, so the board can be analysed as soon as it is dealt.
int32_t KnownBoardCards(int32_t phase) {
    switch (phase) {
        case POKER_PHASE_FLOP - 1:
        case POKER_PHASE_FLOP: return 3;
        case POKER_PHASE_TURN - 1:
        case POKER_PHASE_TURN: return 4;
        case POKER_PHASE_RIVER - 1:
        case POKER_PHASE_RIVER: return 5;
        default: return 0;
    }
}

int32_t Min(int32_t a, int32_t b) { return a < b ? a : b; }
int64_t Min64(int64_t a, int64_t b) { return a < b ? a : b; }

// ---- The estimate ----

void StartEstimate(cPokerGame& game, tPokerWinPercentState& state) {
    int32_t known = 0;
    switch (state.mPhase) {
        case POKER_PHASE_PREFLOP: known = 0; break;
        case POKER_PHASE_FLOP:
        case POKER_PHASE_TURN:
        case POKER_PHASE_RIVER: known = KnownBoardCards(state.mPhase); break;
        default: state.mRequestState = tPokerWinPercentState::STATE_IDLE; return;
    }
    state.mDeck = game.mDeck;
    for (int32_t seat = 0; seat < NUM_SEATS; ++seat) {
        const tPokerSeat& record = *game.GetSeat(seat);
        state.mContender[seat] = false;
        state.mHands[seat] = tPokerHand();
        state.mWins[seat] = 0;
        state.mShares[seat] = 0.0f;
        if (!record.IsInGame()) continue;
        // The others do not know a folded seat's cards, so they may still come.
        if (record.mHandStatus == tPokerSeat::HAND_FOLDED) {
            for (const tPokerCard& card : record.mHoleCards) state.mDeck.Return(card);
            continue;
        }
        if (!record.IsInHand()) continue;
        state.mContender[seat] = true;
        tPokerHand& hand = state.mHands[seat];
        hand.mCount = tPokerHand::NUM_SLOTS;
        hand.mCards[0] = record.mHoleCards[0];
        hand.mCards[1] = record.mHoleCards[1];
        for (int32_t card = 0; card < known; ++card) hand.mCards[2 + card] = game.mBoard[card];
    }
    state.mUnknownCards = cPokerGame::NUM_BOARD_CARDS - known;
    state.mOuterIndex = state.mDeck.GetCount() - 1;
    state.mInnerIndex = state.mDeck.GetCount() - 2;
    state.mIterations = 0;
    state.mRequestState = tPokerWinPercentState::STATE_RUNNING;
}

bool EstimateComplete(const tPokerWinPercentState& state) {
    switch (state.mUnknownCards) {
        case 5: return state.mIterations >= tPokerWinPercentState::RANDOM_BOARDS;
        case 2: return state.mOuterIndex < 1 || state.mInnerIndex < 0;
        case 1: return state.mOuterIndex < 0;
        default: return state.mIterations >= 1;
    }
}

// Completes every contender's board with the unknown cards and counts a win for a single best hand.
void RunIteration(tPokerWinPercentState& state, const tPokerCard* unknown) {
    const int32_t first = 2 + cPokerGame::NUM_BOARD_CARDS - state.mUnknownCards;
    int32_t best = -1;
    bool tie = false;
    tPokerHand hands[NUM_SEATS];
    for (int32_t seat = 0; seat < NUM_SEATS; ++seat) {
        if (!state.mContender[seat]) continue;
        hands[seat] = state.mHands[seat];
        for (int32_t card = 0; card < state.mUnknownCards; ++card) hands[seat].mCards[first + card] = unknown[card];
        if (best < 0) {
            best = seat;
            continue;
        }
        const int32_t result = CompareBestHands(hands[seat], hands[best]);
        if (result > 0) {
            best = seat;
            tie = false;
        } else if (result == 0) {
            tie = true;
        }
    }
    if (best >= 0 && !tie) ++state.mWins[best];
    ++state.mIterations;
}

void RunSlice(tPokerWinPercentState& state) {
    for (int32_t step = 0; step < tPokerWinPercentState::ITERATIONS_PER_SLICE && !EstimateComplete(state); ++step) {
        tPokerCard unknown[cPokerGame::NUM_BOARD_CARDS];
        switch (state.mUnknownCards) {
            case 5:
                for (tPokerCard& card : unknown) card = state.mDeck.Draw(cPokerDeck::NEUTRAL_BIAS);
                RunIteration(state, unknown);
                for (const tPokerCard& card : unknown) state.mDeck.Return(card);
                break;
            case 2:
                unknown[0] = state.mDeck.GetCard(state.mOuterIndex);
                unknown[1] = state.mDeck.GetCard(state.mInnerIndex);
                RunIteration(state, unknown);
                if (--state.mInnerIndex < 0) {
                    --state.mOuterIndex;
                    state.mInnerIndex = state.mOuterIndex - 1;
                }
                break;
            case 1:
                unknown[0] = state.mDeck.GetCard(state.mOuterIndex--);
                RunIteration(state, unknown);
                break;
            default: RunIteration(state, unknown); break;
        }
    }
}

// ---- The opponents ----

struct tQuantities {
    int32_t mChips = 0;
    int32_t mRoundBet = 0;
    int32_t mCurrentBet = 0;
    int32_t mMinimumRaise = 0;
    int32_t mCallAmount = 0;
    int32_t mPot = 0;
    int32_t mPosition = 0;
    int32_t mBigBlind = 0;
};

tQuantities Quantities(const cPokerGame& game) {
    const tPokerSeat& seat = *game.GetSeat(game.mSeatToAct);
    tQuantities q;
    q.mChips = seat.mChips;
    q.mRoundBet = seat.mRoundBet;
    q.mCurrentBet = game.mCurrentBet;
    q.mMinimumRaise = game.mMinimumRaise;
    q.mCallAmount = Min(q.mCurrentBet - q.mRoundBet, q.mChips);
    q.mPot = game.GetPot(true);
    q.mBigBlind = game.GetBigBlind();
    // The live players who act after this seat: from the dealer backwards to the seat to act.
    const int32_t count = game.GetSeatCount();
    for (int32_t k = 0; count > 0 && k < count; ++k) {
        const int32_t index = ((game.mDealer - k) % count + count) % count;
        if (index == game.mSeatToAct) break;
        const tPokerSeat& other = *game.GetSeat(index);
        if (other.IsInGame() && other.IsInHand()) ++q.mPosition;
    }
    return q;
}

// The threshold moved by the table's read of the last aggressor: a loose raiser lowers it.
int32_t ReadAdjusted(const cPokerGame& game, double threshold, bool preflop) {
    const int32_t count = game.GetSeatCount();
    for (int32_t k = 1; count > 0 && k <= count; ++k) {
        const int32_t index = ((game.mSeatToAct - k) % count + count) % count;
        const tPokerSeat& seat = *game.GetSeat(index);
        if (seat.mPlayer == nullptr || !seat.IsInGame() || seat.mRoundBet != game.mCurrentBet) continue;
        const double read = preflop ? seat.mPreflopReads[index] : seat.mPostflopReads[index];
        return static_cast<int32_t>(threshold - (read * 0.02 - 1.0) * 10.0);
    }
    return static_cast<int32_t>(threshold);
}

// Raises go in tens unless they take every chip, and never beyond the chips.
int32_t RoundAndCap(int64_t amount, const tQuantities& q) {
    const int64_t minimumTotal = static_cast<int64_t>(q.mCurrentBet) + q.mMinimumRaise;
    if (amount + q.mRoundBet < minimumTotal) amount = Min64(minimumTotal - q.mRoundBet, q.mChips);
    if (amount < static_cast<int64_t>(q.mChips) + q.mRoundBet) amount = amount / 10 * 10;
    return static_cast<int32_t>(Min64(amount, q.mChips));
}

enum class eChoice { RAISE, ALL_IN, CALL, CHECK, FOLD };

struct tDecision {
    int32_t mAction = POKER_ACTION_NONE;
    int32_t mAmount = 0;
};

// The first allowed choice of the list; fold stands last in every list.
template <size_t N>
tDecision FirstAllowed(const eChoice (&choices)[N], const tPokerSeatOptions& options, const tQuantities& q,
                       int32_t raise, bool raiseFits) {
    for (eChoice choice : choices) {
        switch (choice) {
            case eChoice::RAISE:
                if (options.mRaise && raiseFits) return {POKER_ACTION_RAISE, raise};
                break;
            case eChoice::ALL_IN:
                if (options.mAllIn) return {POKER_ACTION_ALL_IN, q.mChips};
                break;
            case eChoice::CALL:
                if (options.mCall) return {POKER_ACTION_CALL, q.mCallAmount};
                break;
            case eChoice::CHECK:
                if (options.mCheck) return {POKER_ACTION_CHECK, 0};
                break;
            case eChoice::FOLD: return {POKER_ACTION_FOLD, 0};
        }
    }
    return {POKER_ACTION_FOLD, 0};
}

constexpr eChoice STRONG[] = {eChoice::RAISE, eChoice::ALL_IN, eChoice::CALL, eChoice::CHECK, eChoice::FOLD};
constexpr eChoice WEAK[] = {eChoice::CHECK, eChoice::FOLD};
constexpr eChoice PASSIVE[] = {eChoice::CHECK, eChoice::CALL, eChoice::ALL_IN, eChoice::FOLD};

// A call or raise of every chip is the all-in it amounts to.
tDecision AllInWhenEveryChip(tDecision decision, const tQuantities& q) {
    if ((decision.mAction == POKER_ACTION_CALL || decision.mAction == POKER_ACTION_RAISE) &&
        decision.mAmount == q.mChips)
        decision.mAction = POKER_ACTION_ALL_IN;
    return decision;
}

int32_t StrengthTier(int32_t strength) {
    if (strength < 10) return 1;
    if (strength < 25) return 2;
    if (strength < 75) return 3;
    if (strength < 90) return 4;
    return 5;
}

void PickTell(cPokerPlayer& player, int32_t strength) {
    const int32_t roll = Roll(100);
    player.mChosenTell = 0;
    const int32_t tier = StrengthTier(strength);
    for (const cPokerPlayer::tTell& tell : player.mTells)
        if (tell.mOrder == tier && roll < tell.mValue) player.mChosenTell = tier;
}

tDecision DecidePreflop(const cPokerGame& game, const tQuantities& q, int32_t strength, int32_t bluffLimit) {
    double threshold = 3.0 * game.mNumPlayers + 10.0 * q.mPosition + 17.0;
    const int32_t base = q.mRoundBet != 0 ? q.mRoundBet : q.mBigBlind;
    const double x = base != 0 ? static_cast<double>(q.mCallAmount) / base : 0.0;
    if (x < 1.0)
        threshold *= x;
    else if (x > 4.0)
        threshold += x;
    const int32_t foldLine = Min(ReadAdjusted(game, threshold, true) - 20, LINE_CAP);
    const int32_t raiseLine = Min(foldLine + 23 * game.mRaises + 45, LINE_CAP);
    const int32_t roll = Roll(100);
    const int32_t k = Roll(21);
    const int64_t stack = static_cast<int64_t>(q.mChips) + q.mRoundBet;
    const int64_t sized = static_cast<int64_t>(q.mBigBlind) * game.mCalls +
                          Min64((25 + k) * static_cast<int64_t>(q.mCurrentBet) / 10, stack);
    const int32_t raise = RoundAndCap(sized, q);
    const tPokerSeatOptions options = GetSeatOptions(game);
    if (static_cast<int64_t>(q.mChips) <= static_cast<int64_t>(SHORT_STACK_BIG_BLINDS) * q.mBigBlind)
        return {POKER_ACTION_ALL_IN, q.mChips};
    const bool raiseFits = raise < stack;
    tDecision decision;
    if (strength >= raiseLine && roll <= bluffLimit)
        decision = FirstAllowed(STRONG, options, q, raise, raiseFits);
    else if (strength < foldLine && static_cast<int64_t>(q.mChips) * 10 >= q.mPot)
        decision = FirstAllowed(WEAK, options, q, raise, raiseFits);
    else
        decision = FirstAllowed(PASSIVE, options, q, raise, raiseFits);
    return AllInWhenEveryChip(decision, q);
}

int32_t PotBucket(int32_t callAmount, int32_t pot) {
    // An empty pot prices nothing: the first bucket.
    const double share = pot > 0 ? static_cast<double>(callAmount) / pot : 0.0;
    if (share <= 0.1) return 1;
    if (share < 0.2) return 10;
    if (share < 0.5) return 20;
    if (share < 1.0) return 30;
    if (share < 2.0) return 45;
    if (share < 3.0) return 60;
    return 70;
}

tDecision DecidePostflop(const cPokerGame& game, const tQuantities& q, int32_t strength, int32_t bluffLimit) {
    const int32_t bucket = PotBucket(q.mCallAmount, q.mPot);
    const int32_t foldLine = Min(
        ReadAdjusted(game, bucket + 3.0 * game.mPlayersAtRoundStart + 10.0 * q.mPosition - 18.0, false) + 5, LINE_CAP);
    const int32_t raiseLine = Min(foldLine + 23 * game.mRaises + 22, LINE_CAP);
    const int32_t roll = Roll(100);
    const int32_t k = Roll(11);
    const int64_t sized = Min64((10 + k) * static_cast<int64_t>(q.mPot) / 20, q.mChips);
    const int32_t raise = RoundAndCap(sized, q);
    const int64_t stack = static_cast<int64_t>(q.mChips) + q.mRoundBet;
    const bool isShort = static_cast<int64_t>(q.mChips) <= static_cast<int64_t>(SHORT_STACK_BIG_BLINDS) * q.mBigBlind ||
                         static_cast<int64_t>(q.mChips) * 10 < q.mPot;
    const tPokerSeatOptions options = GetSeatOptions(game);
    const bool raiseFits = raise < stack;
    tDecision decision;
    if (strength >= raiseLine && roll <= bluffLimit)
        decision = FirstAllowed(STRONG, options, q, raise, raiseFits);
    else if (strength < foldLine && !isShort)
        decision = FirstAllowed(WEAK, options, q, raise, raiseFits);
    else
        decision = FirstAllowed(PASSIVE, options, q, raise, raiseFits);
    return AllInWhenEveryChip(decision, q);
}

tDecision DecideFallback(const cPokerGame& game, const tQuantities& q) {
    constexpr eChoice CAUTIOUS[] = {eChoice::CHECK, eChoice::FOLD};
    const int32_t roll = Roll(100);
    const tPokerSeatOptions options = GetSeatOptions(game);
    const int32_t raise = q.mCurrentBet + q.mMinimumRaise - q.mRoundBet;
    tDecision decision;
    if (roll <= 9)
        decision = FirstAllowed(STRONG, options, q, raise, true);
    else if (roll <= 49)
        decision = FirstAllowed(PASSIVE, options, q, raise, true);
    else
        decision = FirstAllowed(CAUTIOUS, options, q, raise, true);
    return AllInWhenEveryChip(decision, q);
}

// ---- Board and hand analysis ----

struct tCardCounts {
    int32_t mRanks[NUM_RANKS] = {};
    int32_t mSuits[NUM_SUITS] = {};
};

// The rank on the scale with the low ace below the deuce (-1) and the ace on top (12).
bool HoldsRank(const int32_t (&ranks)[NUM_RANKS], int32_t rank) { return ranks[rank < 0 ? RANK_ACE : rank] > 0; }

int32_t StraightDanger(const int32_t (&ranks)[NUM_RANKS]) {
    // Runs of consecutive ranks, the ace counting high and low.
    int32_t longest = 0;
    bool longestHasAce = false;
    bool threeWithoutAce = false;
    int32_t run = 0;
    for (int32_t rank = -1; rank <= RANK_ACE; ++rank) {
        run = HoldsRank(ranks, rank) ? run + 1 : 0;
        if (run >= 3 && rank - 2 >= 0 && rank < RANK_ACE) threeWithoutAce = true;
        const bool hasAce = rank == RANK_ACE || rank - run + 1 <= -1;
        if (run > longest || (run == longest && !hasAce)) {
            longest = run;
            longestHasAce = hasAce;
        }
    }
    if (longest >= 5) return 9;
    if (longest == 4) return longestHasAce ? 7 : 8;
    if (threeWithoutAce) return 6;
    for (int32_t bottom = -1; bottom + 4 <= RANK_ACE; ++bottom) {
        int32_t held = 0;
        for (int32_t rank = bottom; rank < bottom + 5; ++rank) held += HoldsRank(ranks, rank) ? 1 : 0;
        if (held >= 3) return 5;
    }
    int32_t danger = 0;
    for (int32_t high = 0; high < NUM_RANKS; ++high) {
        for (int32_t low = 0; low < high; ++low) {
            if (ranks[high] == 0 || ranks[low] == 0) continue;
            const bool ace = high == RANK_ACE;
            const int32_t distance = ace ? Min(high - low, low + 1) : high - low;
            if (distance < 1 || distance > 4) continue;
            int32_t level = 5 - distance;
            if (ace) level = level - 1 < 1 ? 1 : level - 1;
            if (level > danger) danger = level;
        }
    }
    return danger;
}

int32_t PairingLevel(const int32_t (&ranks)[NUM_RANKS]) {
    int32_t pairs = 0, threes = 0, fours = 0;
    for (int32_t count : ranks) {
        if (count == 2) ++pairs;
        if (count == 3) ++threes;
        if (count >= 4) ++fours;
    }
    if (fours > 0) return 5;
    if (threes > 0 && pairs > 0) return 4;
    if (threes > 0) return 3;
    if (pairs >= 2) return 2;
    return pairs;
}

// The board's known cards and the hole cards, or false when one is missing.
bool KnownCards(const cPokerGame& game, const tPokerSeat& seat, tCardCounts& board, int32_t& known) {
    known = KnownBoardCards(game.mPhase);
    if (known == 0) return false;
    for (int32_t card = 0; card < known; ++card) {
        const tPokerCard& value = game.mBoard[card];
        if (!value.IsCard()) return false;
        ++board.mRanks[value.mRank];
        ++board.mSuits[value.mSuit];
    }
    return seat.mHoleCards[0].IsCard() && seat.mHoleCards[1].IsCard();
}

int32_t StraightClass(const int32_t (&board)[NUM_RANKS], const int32_t (&hole)[NUM_RANKS], bool drawsCount) {
    int32_t best = 0;
    for (int32_t top = RANK_ACE; top >= 3; --top) {
        const bool aceHigh = top == RANK_ACE;
        const bool fiveHigh = top == 3;
        char labels[5];  // bottom to top: B board, H hole, G gap
        int32_t holeUsed = 0, gaps = 0, gapAt = -1;
        for (int32_t slot = 0; slot < 5; ++slot) {
            const int32_t rank = top - 4 + slot;
            if (HoldsRank(board, rank))
                labels[slot] = 'B';
            else if (HoldsRank(hole, rank)) {
                labels[slot] = 'H';
                ++holeUsed;
            } else {
                labels[slot] = 'G';
                ++gaps;
                gapAt = slot;
            }
        }
        int32_t found = 0;
        if (gaps == 0 && holeUsed > 0) {
            const bool topHole = labels[4] == 'H' || aceHigh || fiveHigh;
            if (holeUsed == 2)
                found = topHole ? 14 : labels[0] == 'H' ? 12 : 13;
            else
                found = topHole ? 11 : labels[0] == 'H' ? 9 : 10;
        } else if (gaps == 1 && holeUsed > 0 && drawsCount) {
            const bool both = holeUsed == 2;
            const int32_t open = both ? 8 : 5, half = both ? 6 : 3, inside = both ? 2 : 1;
            if (gapAt == 0)
                found = labels[4] == 'H' && !aceHigh ? open : labels[3] == 'H' && !aceHigh ? half : inside;
            else if (gapAt == 4)
                found = labels[1] == 'H' && !fiveHigh ? open : labels[0] == 'H' && !fiveHigh ? half : inside;
            else
                found = inside;
        }
        if (found > best) best = found;
        if (gaps == 0 && holeUsed > 0) break;
    }
    return best;
}

// Flush classes by e = 12, 11, 10, 6 to 9 and below 6.
constexpr int32_t MADE_WITH_TWO[5] = {22, 20, 18, 16, 14};
constexpr int32_t MADE_WITH_ONE[5] = {21, 19, 17, 15, 13};
constexpr int32_t DRAW_WITH_TWO[5] = {12, 10, 8, 6, 4};
constexpr int32_t DRAW_WITH_ONE[5] = {11, 9, 7, 3, 3};

int32_t FlushClassOfSuit(int32_t boardCards, int32_t holeCards, int32_t e, int32_t phase) {
    const int32_t column = e >= 12 ? 0 : e == 11 ? 1 : e == 10 ? 2 : e >= 6 ? 3 : 4;
    const bool draws = phase == POKER_PHASE_FLOP || phase == POKER_PHASE_TURN;
    if (boardCards == 3 && holeCards == 2) return MADE_WITH_TWO[column];
    if (boardCards >= 4) return MADE_WITH_ONE[column];
    if (boardCards == 2 && holeCards == 2 && draws) return DRAW_WITH_TWO[column];
    if (boardCards == 3 && holeCards == 1 && draws) return e == 9 ? 5 : DRAW_WITH_ONE[column];
    if (phase == POKER_PHASE_FLOP && column == 0) {
        if (boardCards == 1 && holeCards == 2) return 2;
        if (boardCards == 2 && holeCards == 1) return 1;
    }
    return 0;
}

int32_t FlushClass(const cPokerGame& game, const tPokerSeat& seat, int32_t known) {
    int32_t best = 0;
    for (int32_t suit = 0; suit < NUM_SUITS; ++suit) {
        int32_t holeCards = 0, highest = -1;
        for (const tPokerCard& card : seat.mHoleCards) {
            if (card.mSuit != suit) continue;
            ++holeCards;
            if (card.mRank > highest) highest = card.mRank;
        }
        if (holeCards == 0) continue;
        int32_t boardCards = 0, above = 0;
        for (int32_t card = 0; card < known; ++card) {
            if (game.mBoard[card].mSuit != suit) continue;
            ++boardCards;
            if (game.mBoard[card].mRank > highest) ++above;
        }
        // Five board cards of the suit above the hole card: the board plays, the hole card adds nothing.
        if (boardCards == 5 && above == 5) continue;
        const int32_t value = FlushClassOfSuit(boardCards, holeCards, highest + above, game.mPhase);
        if (value > best) best = value;
    }
    return best;
}

struct tPairs {
    int32_t mPairClass = 0;
    int32_t mKickerClass = 0;
};

tPairs PairAndKicker(const cPokerGame& game, const tPokerSeat& seat, const tCardCounts& board, int32_t known) {
    int32_t hole[NUM_RANKS] = {};
    for (const tPokerCard& card : seat.mHoleCards) ++hole[card.mRank];
    int32_t boardHigh = -1, boardSecond = -1;
    for (int32_t card = 0; card < known; ++card) {
        const int32_t rank = game.mBoard[card].mRank;
        if (rank > boardHigh) {
            boardSecond = boardHigh;
            boardHigh = rank;
        } else if (rank > boardSecond) {
            boardSecond = rank;
        }
    }
    bool four = false, set = false, trips = false;
    int32_t pocketAbove = -1;
    int32_t pairAbove[2] = {-1, -1};  // the higher and the lower pair: board cards above each
    int32_t pairs = 0, firstPairRank = -1, tripsRank = -1;
    int32_t overcards = 0, secondTier = 0;
    int32_t above = 0;
    for (int32_t rank = RANK_ACE; rank >= 0; --rank) {
        const int32_t onBoard = board.mRanks[rank], inHole = hole[rank];
        if (inHole == 2 && onBoard == 0) pocketAbove = above;
        if ((inHole == 1 && onBoard == 1) || (inHole == 1 && onBoard == 2)) {
            if (pairs < 2) pairAbove[pairs] = above;
            if (pairs == 0) firstPairRank = rank;
            ++pairs;
        }
        if (inHole == 2 && onBoard == 1) set = true;
        if (inHole == 1 && onBoard == 2) {
            trips = true;
            tripsRank = rank;
        }
        if ((inHole == 2 && onBoard == 2) || (inHole == 1 && onBoard == 3)) four = true;
        if (inHole > 0 && rank > boardHigh) overcards += inHole;
        if (inHole > 0 && rank < boardHigh && rank > boardSecond) secondTier += inHole;
        above += onBoard;
    }
    // A pair below the third board card is no pair.
    for (int32_t& count : pairAbove)
        if (count >= 3) count = -1;
    const bool havePair = pairAbove[0] >= 0;
    const bool lowerPair = pairAbove[1] >= 0;
    tPairs result;
    const int32_t pairing = game.mBoardAnalysis.mPairingLevel;
    if (four)
        result.mPairClass = 17;
    else if ((set && (pairing == 1 || pairing == 2)) || (trips && pairs >= 2))
        result.mPairClass = 16;
    else if (set)
        result.mPairClass = 15;
    else if (trips)
        result.mPairClass = 14;
    else if (pocketAbove >= 0)
        result.mPairClass = pocketAbove == 0 ? 10 : pocketAbove == 1 ? 8 : pocketAbove == 2 ? 6 : 4;
    else if (havePair && pairAbove[0] == 0 && lowerPair && pairAbove[1] == 1)
        result.mPairClass = 13;
    else if (havePair && pairAbove[0] == 0 && lowerPair)
        result.mPairClass = 12;
    else if (havePair && pairAbove[0] == 0)
        result.mPairClass = 9;
    else if (havePair && lowerPair)
        result.mPairClass = 11;
    else if (havePair && pairAbove[0] == 1)
        result.mPairClass = 7;
    else if (havePair)
        result.mPairClass = 5;
    else if (overcards >= 2)
        result.mPairClass = 3;
    else if (overcards == 1)
        result.mPairClass = 2;
    else if (secondTier >= 2)
        result.mPairClass = 1;

    // The best hole card that makes nothing; below the made rank it counts one higher, as the card
    // that would have been its kicker is the made rank itself.
    int32_t kicker = -1;
    for (int32_t rank = RANK_ACE; rank >= 0 && kicker < 0; --rank)
        if (hole[rank] == 1 && board.mRanks[rank] == 0) kicker = rank;
    if (kicker >= 0 && (kicker < tripsRank || kicker < firstPairRank)) ++kicker;
    if (kicker >= RANK_ACE)
        result.mKickerClass = 5;
    else if (kicker == 11)
        result.mKickerClass = 4;
    else if (kicker == 10)
        result.mKickerClass = 3;
    else if (kicker >= 6)
        result.mKickerClass = 2;
    else if (kicker >= 0)
        result.mKickerClass = 1;
    return result;
}

int32_t Bonus(int32_t strength, int32_t percent) { return strength + (100 - strength) * percent / 100; }

}  // namespace

// ---- The table ----

int32_t cPokerGame::GetSmallBlind() const {
    return mBlindLevel >= 0 && mBlindLevel < NUM_BLIND_LEVELS ? SMALL_BLINDS[mBlindLevel] : 0;
}

int32_t cPokerGame::GetBigBlind() const {
    return mBlindLevel >= 0 && mBlindLevel < NUM_BLIND_LEVELS ? BIG_BLINDS[mBlindLevel] : 0;
}

int32_t cPokerGame::GetPot(bool includeRoundBets) const {
    int32_t pot = 0;
    for (const tPokerSeat& seat : mSeats) {
        pot += seat.mHandContribution;
        if (includeRoundBets && seat.mPlayer != nullptr) pot += seat.mRoundBet;
    }
    return pot;
}

// ---- The estimate ----

void RequestWinPercentages(cPokerGame& game, int32_t phase) {
    tPokerWinPercentState& state = game.GetWinPercentState();
    if (phase == state.mPhase) return;
    state.mPhase = phase;
    state.mRequestState = tPokerWinPercentState::STATE_REQUESTED;
}

bool UpdateWinPercentages(cPokerGame& game) {
    tPokerWinPercentState& state = game.GetWinPercentState();
    if (!game.mHost) return false;
    if (state.mRequestState == tPokerWinPercentState::STATE_REQUESTED) StartEstimate(game, state);
    if (state.mRequestState != tPokerWinPercentState::STATE_RUNNING) return false;
    RunSlice(state);
    if (!EstimateComplete(state)) return false;
    // With nothing left to enumerate there is no iteration, and every share stays 0.
    for (int32_t seat = 0; seat < NUM_SEATS; ++seat)
        state.mShares[seat] = state.mIterations > 0
                                  ? static_cast<float>(state.mWins[seat]) / static_cast<float>(state.mIterations)
                                  : 0.0f;
    // Done here at once, so that no further slice runs before the announcement comes back.
    state.mRequestState = tPokerWinPercentState::STATE_DONE;
    return true;
}

// ---- The opponents ----

int32_t GetPreflopStrength(const tPokerCard& first, const tPokerCard& second) {
    if (!first.IsCard() || !second.IsCard()) return 0;
    const int32_t high = first.mRank > second.mRank ? first.mRank : second.mRank;
    const int32_t low = first.mRank > second.mRank ? second.mRank : first.mRank;
    if (high == low) return PREFLOP_STRENGTH[high][high];
    return first.mSuit == second.mSuit ? PREFLOP_STRENGTH[low][high] : PREFLOP_STRENGTH[high][low];
}

void AnalyseBoard(tPokerBoardAnalysis& analysis, const cPokerGame& game) {
    analysis = tPokerBoardAnalysis();
    const int32_t known = KnownBoardCards(game.mPhase);
    tCardCounts board;
    for (int32_t card = 0; card < known; ++card) {
        const tPokerCard& value = game.mBoard[card];
        if (!value.IsCard()) return;
        ++board.mRanks[value.mRank];
        ++board.mSuits[value.mSuit];
    }
    if (known == 0) return;
    analysis.mStraightDanger = StraightDanger(board.mRanks);
    analysis.mPairingLevel = PairingLevel(board.mRanks);
    int32_t most = 0;
    for (int32_t count : board.mSuits)
        if (count > most) most = count;
    analysis.mFlushLevel = most >= 2 ? most - 1 : 0;
}

void AnalyseHand(tPokerHandAnalysis& analysis, const cPokerGame& game) {
    analysis = tPokerHandAnalysis();
    const tPokerSeat* seat = game.GetSeat(game.mSeatToAct);
    tCardCounts board;
    int32_t known = 0;
    if (seat == nullptr || !KnownCards(game, *seat, board, known)) return;
    int32_t hole[NUM_RANKS] = {};
    for (const tPokerCard& card : seat->mHoleCards) ++hole[card.mRank];
    const bool drawsCount = game.mPhase == POKER_PHASE_FLOP || game.mPhase == POKER_PHASE_TURN;
    analysis.mStraightClass = StraightClass(board.mRanks, hole, drawsCount);
    analysis.mFlushClass = FlushClass(game, *seat, known);
    const tPairs pairs = PairAndKicker(game, *seat, board, known);
    analysis.mPairClass = pairs.mPairClass;
    analysis.mKickerClass = pairs.mKickerClass;
}

int32_t RateHand(const tPokerHandAnalysis& analysis, const cPokerGame& game) {
    const tPokerBoardAnalysis& board = game.mBoardAnalysis;
    if (analysis.mPairClass >= 17) return 100;
    if (board.mPairingLevel >= 5) return 0;
    if (analysis.mPairClass == 16) return 98;
    if (board.mPairingLevel == 4) return 0;
    int32_t strength = 0;
    auto scaleByPairing = [&](int32_t value) {
        switch (board.mPairingLevel) {
            case 3: return value * 20 / 100;
            case 2: return value * 35 / 100;
            case 1: return value * 70 / 100;
            default: return value;
        }
    };
    if (analysis.mFlushClass >= 13) {
        strength = scaleByPairing(FLUSH_STRENGTH[Min(analysis.mFlushClass, 22) - 13]);
    } else if (board.mFlushLevel >= 4) {
        return 0;
    } else if (analysis.mStraightClass >= 9) {
        strength = scaleByPairing(STRAIGHT_STRENGTH[Min(analysis.mStraightClass, 14) - 9]);
        if (board.mFlushLevel == 3) strength = strength * 10 / 100;
        if (board.mFlushLevel == 2) strength = strength * 40 / 100;
    } else if (board.mStraightDanger >= 9) {
        return 0;
    } else {
        const int32_t pairClass = analysis.mPairClass < 0 ? 0 : Min(analysis.mPairClass, 15);
        strength = PAIR_STRENGTH[pairClass];
        if (strength < 0) {
            strength = 0;
            for (const tKickerRow& row : KICKER_STRENGTH)
                if (row.mPairClass == pairClass && analysis.mKickerClass >= 1 && analysis.mKickerClass <= 5)
                    strength = row.mStrength[analysis.mKickerClass - 1];
        }
        if (board.mFlushLevel == 3) strength = strength / 10;
        if (board.mFlushLevel == 2) strength = strength * 4 / 10;
        switch (board.mStraightDanger) {
            case 8: strength = strength * 15 / 100; break;
            case 7: strength = strength * 25 / 100; break;
            case 6: strength = strength * 75 / 100; break;
            case 5: strength = strength * 80 / 100; break;
            default: break;
        }
    }
    const bool flop = game.mPhase == POKER_PHASE_FLOP;
    if (flop || game.mPhase == POKER_PHASE_TURN) {
        const int32_t flushClass = analysis.mFlushClass;
        if (flushClass >= 1 && flushClass <= 12) {
            const tDrawBonus& bonus = FLUSH_DRAW_BONUS[flushClass];
            strength = Bonus(strength, flop ? bonus.mFlop : bonus.mTurn);
        }
        const int32_t straightClass = analysis.mStraightClass;
        if (flushClass < 13 && board.mFlushLevel < 3 && straightClass >= 1 && straightClass <= 8) {
            const tDrawBonus& bonus = STRAIGHT_DRAW_BONUS[straightClass];
            strength = Bonus(strength, flop ? bonus.mFlop : bonus.mTurn);
        }
    }
    return strength < 0 ? 0 : strength > 100 ? 100 : strength;
}

void UpdateReads(cPokerGame& game, int32_t seat, int32_t action, bool preflop) {
    if (game.GetSeat(seat) == nullptr) return;
    const int32_t players = game.mPlayersInHand;
    for (int32_t index = 0; index < NUM_SEATS; ++index) {
        tPokerSeat& reader = *game.GetSeat(index);
        if (!reader.IsInGame()) continue;
        float& read = preflop ? reader.mPreflopReads[seat] : reader.mPostflopReads[seat];
        switch (action) {
            case POKER_ACTION_RAISE: read += static_cast<float>(players); break;
            case POKER_ACTION_CALL: read *= 0.98f; break;
            case POKER_ACTION_FOLD:
                if (players > 0) read -= 1.0f / static_cast<float>(players);
                break;
            default: break;
        }
        read = read < 0.0f ? 0.0f : read > 100.0f ? 100.0f : read;
    }
}

tPokerSeatOptions GetSeatOptions(const cPokerGame& game) {
    tPokerSeatOptions options;
    const tPokerSeat* seat = game.GetSeat(game.mSeatToAct);
    if (seat == nullptr) return options;
    const int64_t stack = static_cast<int64_t>(seat->mChips) + seat->mRoundBet;
    const bool matched = seat->mRoundBet == game.mCurrentBet;
    options.mFold = !matched;
    options.mCheck = matched;
    options.mCall = !matched && stack >= game.mCurrentBet;
    options.mRaise = game.mReraiseAllowed && stack >= static_cast<int64_t>(game.mCurrentBet) + game.mMinimumRaise;
    const bool above = stack > game.mCurrentBet;
    options.mAllIn = !(above && (!game.mReraiseAllowed || game.mPlayersAbleToAct == 1));
    return options;
}

void DecideOpponentAction(cPokerGame& game) {
    tPokerSeat* seat = game.GetSeat(game.mSeatToAct);
    if (seat == nullptr || seat->mPlayer == nullptr) return;
    cPokerPlayer& player = *seat->mPlayer;
    const tQuantities q = Quantities(game);
    tDecision decision;
    int32_t strength = -1;
    switch (game.mPhase) {
        case POKER_PHASE_PREFLOP:
            strength = GetPreflopStrength(seat->mHoleCards[0], seat->mHoleCards[1]);
            decision = DecidePreflop(game, q, strength, player.mBluffLimit);
            break;
        case POKER_PHASE_FLOP:
        case POKER_PHASE_TURN:
        case POKER_PHASE_RIVER:
            AnalyseHand(player.mHandAnalysis, game);
            strength = RateHand(player.mHandAnalysis, game);
            decision = DecidePostflop(game, q, strength, player.mBluffLimit);
            break;
        default: decision = DecideFallback(game, q); break;
    }
    player.mPendingAction = decision.mAction;
    player.mPendingAmount = decision.mAmount;
    if (strength >= 0) PickTell(player, strength);
}
