// The table game's win-percentage estimate and its computer opponents' decisions.
#include "source/common/economy/poker/pokergame.h"

#include <cstddef>
#include <initializer_list>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/timer.h"

namespace {

// The draws made here through Roll and in the deck share this stream, so an added, dropped or
// reordered Roll call shifts every later card, decision and reaction drawn from it.
constexpr int32_t POKER_RANDOM_STREAM = 3;
constexpr int32_t RANK_ACE = 12;
constexpr int32_t NUM_RANKS = tPokerCard::NUM_RANKS;
constexpr int32_t NUM_SUITS = tPokerCard::NUM_SUITS;
constexpr int32_t NUM_SEATS = tPokerSeat::NUM_SEATS;
// Both the fold line and the raise line stop here, so a strength of 98 or more reaches the raise
// line however many raises and players have pushed it up.
constexpr int32_t LINE_CAP = 98;
// Before the flop a stack of this many big blinds or fewer goes all-in at once; after the flop it
// only keeps a weak hand from folding.
constexpr int32_t SHORT_STACK_BIG_BLINDS = 3;

// Both blind tables are read with the same mBlindLevel, so a level added to one needs its partner
// at the same place in the other.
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
// Read at the class minus 9, so class 9 takes the first entry and class 14 the last. RateHand has
// already ruled out lower classes before it indexes here.
constexpr int32_t STRAIGHT_STRENGTH[6] = {50, 65, 80, 85, 95, 100};
// Pair classes 0 to 15; -1 marks the classes rated by the kicker.
constexpr int32_t PAIR_STRENGTH[16] = {2, 3, 9, -1, 20, 22, 25, -1, 33, -1, 55, 60, 65, 70, -1, 100};
// One row for each pair class marked -1 in PAIR_STRENGTH. The two tables must agree: a class
// marked there without a row here would rate as 0.
struct tKickerRow {
    int32_t mPairClass;
    int32_t mStrength[5];  // kicker classes 1 to 5
};
constexpr tKickerRow KICKER_STRENGTH[] = {
    {3, {11, 12, 13, 14, 15}}, {7, {28, 28, 29, 30, 31}}, {9, {37, 38, 40, 43, 45}}, {14, {50, 55, 60, 70, 80}}};
// Draw bonuses in percent of what the strength lacks of 100, on the flop and on the turn.
struct tDrawBonus {
    // The flop figure is never below the turn figure, since two cards are still to come on the
    // flop and one on the turn.
    int32_t mFlop;
    int32_t mTurn;
};
// Indexed by flush class 0 to 12. With class 12 on the flop a strength of 20 becomes 20 + 80 x 30
// / 100 = 44.
constexpr tDrawBonus FLUSH_DRAW_BONUS[13] = {{0, 0}, {2, 2},   {2, 2}, {2, 2},   {12, 7},  {2, 2},  {12, 9},
                                             {3, 3}, {15, 10}, {8, 5}, {25, 17}, {30, 20}, {30, 20}};
// Indexed by straight class 0 to 8. StraightClass gives draws as 1, 2, 3, 5, 6 or 8, so the
// entries for 4 and 7 are zero fillers that keep the index direct.
constexpr tDrawBonus STRAIGHT_DRAW_BONUS[9] = {{0, 0},   {6, 4},   {8, 5}, {8, 5},  {0, 0},
                                               {24, 16}, {18, 12}, {0, 0}, {30, 20}};

// Gives 0 to range - 1, so Roll(100) runs from 0 to 99. The range must be above zero, because the
// modulo divides by it; callers with a count that can be zero test it first.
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
        // Before the flop and outside the board streets no card is known, and callers take the 0
        // as nothing to analyse.
        default: return 0;
    }
}

int32_t Min(int32_t a, int32_t b) { return a < b ? a : b; }
// Bet sizes multiply chips by factors up to 45, which can pass 32 bits, so they are computed and
// compared in 64 bits and narrowed once capped by the stack.
int64_t Min64(int64_t a, int64_t b) { return a < b ? a : b; }

// ---- The estimate ----

void StartEstimate(cPokerGame& game, tPokerWinPercentState& state) {
    // The estimate works on its own copy of the deck and hands, because it is spread over many
    // calls of UpdateWinPercentages while the game goes on. What is taken here is the position the
    // whole estimate describes.
    int32_t known = 0;
    switch (state.mPhase) {
        case POKER_PHASE_PREFLOP: known = 0; break;
        case POKER_PHASE_FLOP:
        case POKER_PHASE_TURN:
        case POKER_PHASE_RIVER: known = KnownBoardCards(state.mPhase); break;
        // There is no estimate for any other phase, so the request is dropped. The state keeps the
        // phase, and asking for it again does nothing until NewHand resets it.
        default: state.mRequestState = tPokerWinPercentState::STATE_IDLE; return;
    }
    // The copy holds the cards not dealt yet. Draws and returns of the estimate change this copy,
    // so the cards the table will really deal stay as they are.
    state.mDeck = game.mDeck;
    for (int32_t seat = 0; seat < NUM_SEATS; ++seat) {
        const tPokerSeat& record = *game.GetSeat(seat);
        // The results are cleared before the seat is judged, so an empty or folded seat does not
        // carry the wins of the last estimate.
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
        // The board fills slots 2 onward behind the two hole cards. Slots past the known cards
        // keep the empty card until RunIteration fills its own copy.
        for (int32_t card = 0; card < known; ++card) hand.mCards[2 + card] = game.mBoard[card];
    }
    // Gives 5 before the flop, 2 on the flop, 1 on the turn and 0 on the river; this number alone
    // picks how the boards are gone through.
    state.mUnknownCards = cPokerGame::NUM_BOARD_CARDS - known;
    // Set after the folded cards are back, since those enlarge the deck. Heads-up on the flop 52 -
    // 4 - 3 = 45 cards are live, so the indices start at 44 and 43 and the walk covers 45 x 44 / 2
    // = 990 pairs. On the turn the outer index alone visits the 44 cards left.
    state.mOuterIndex = state.mDeck.GetCount() - 1;
    state.mInnerIndex = state.mDeck.GetCount() - 2;
    state.mIterations = 0;
    state.mRequestState = tPokerWinPercentState::STATE_RUNNING;
}

// Five unknown cards are sampled up to a fixed number of boards, one or two are enumerated until
// the indices run out, and a full board needs a single comparison. A deck too small to give a pair
// or a card counts as complete at once, which leaves the iteration count at 0.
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
    // The slot of the first unknown card: 2 before the flop, 5 on the flop, 6 on the turn. On the
    // river it is 7, past the last slot, but then the fill loop below does not run.
    const int32_t first = 2 + cPokerGame::NUM_BOARD_CARDS - state.mUnknownCards;
    int32_t best = -1;
    bool tie = false;
    // Evaluation puts the cards in comparison order and stores the category, so it must work on
    // copies. Evaluating the stored hands would scatter the slots that the next iteration fills.
    tPokerHand hands[NUM_SEATS];
    for (int32_t seat = 0; seat < NUM_SEATS; ++seat) {
        if (!state.mContender[seat]) continue;
        hands[seat] = state.mHands[seat];
        for (int32_t card = 0; card < state.mUnknownCards; ++card) hands[seat].mCards[first + card] = unknown[card];
        if (best < 0) {
            best = seat;
            continue;
        }
        // One pass finds the best hand. The tie flag speaks of the current best, so a better hand
        // clears it and an equal one sets it; which of the tied seats stays as best does not
        // matter, for a tie pays no win.
        const int32_t result = CompareBestHands(hands[seat], hands[best]);
        if (result > 0) {
            best = seat;
            tie = false;
        } else if (result == 0) {
            tie = true;
        }
    }
    // A tied board counts as an iteration but as a win for nobody, so the shares may add up to
    // less than 1. With 1000 boards, 500 and 400 wins and 100 ties, two seats show 0.5 and 0.4.
    if (best >= 0 && !tie) ++state.mWins[best];
    ++state.mIterations;
}

// Does a limited number of boards per call so that the estimate does not hold up the game. The
// loop position lives in the state, and the next slice goes on where this one stopped.
void RunSlice(tPokerWinPercentState& state) {
    for (int32_t step = 0; step < tPokerWinPercentState::ITERATIONS_PER_SLICE && !EstimateComplete(state); ++step) {
        tPokerCard unknown[cPokerGame::NUM_BOARD_CARDS];
        switch (state.mUnknownCards) {
            case 5:
                // Drawing takes the card out of the live ones, so the five differ from each other.
                // They go back after the comparison, since otherwise the deck would shrink by five
                // with every board.
                for (tPokerCard& card : unknown) card = state.mDeck.Draw(cPokerDeck::NEUTRAL_BIAS);
                RunIteration(state, unknown);
                for (const tPokerCard& card : unknown) state.mDeck.Return(card);
                break;
            case 2:
                unknown[0] = state.mDeck.GetCard(state.mOuterIndex);
                unknown[1] = state.mDeck.GetCard(state.mInnerIndex);
                RunIteration(state, unknown);
                // Walks each unordered pair once. With four live cards the pairs are 3-2, 3-1,
                // 3-0, 2-1, 2-0 and 1-0; the next step leaves the outer index at 0 and the inner
                // at -1, which EstimateComplete takes as the end. The deck is only read here, so
                // the slots keep their cards from slice to slice.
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
    // What the seat must add to match the bet, but never more than its chips. AllInWhenEveryChip
    // compares against it to recognise a call that takes the whole stack.
    int32_t mCallAmount = 0;
    int32_t mPot = 0;
    // How many live players act after this seat. Each raises the threshold of a decision by 10, so
    // a hand is played more tightly the earlier the seat acts.
    int32_t mPosition = 0;
    int32_t mBigBlind = 0;
};

// Gathers the figures for the seat to act once, so that sizing, thresholds and choice of a
// decision rest on the same values. The caller must have checked that the seat exists.
tQuantities Quantities(const cPokerGame& game) {
    const tPokerSeat& seat = *game.GetSeat(game.mSeatToAct);
    tQuantities q;
    q.mChips = seat.mChips;
    q.mRoundBet = seat.mRoundBet;
    q.mCurrentBet = game.mCurrentBet;
    q.mMinimumRaise = game.mMinimumRaise;
    // With a bet of 400, 100 already put in and 200 chips left, 300 would be due and the 200 are
    // what the call costs.
    q.mCallAmount = Min(q.mCurrentBet - q.mRoundBet, q.mChips);
    q.mPot = game.GetPot(true);
    q.mBigBlind = game.GetBigBlind();
    // The live players who act after this seat: from the dealer backwards to the seat to act.
    const int32_t count = game.GetSeatCount();
    for (int32_t k = 0; count > 0 && k < count; ++k) {
        // The second modulo brings a negative remainder back into range. With five seats, the
        // dealer at 1 and seat 3 to act, the walk visits 1, 0 and 4 and stops at 3.
        const int32_t index = ((game.mDealer - k) % count + count) % count;
        if (index == game.mSeatToAct) break;
        const tPokerSeat& other = *game.GetSeat(index);
        if (other.IsInGame() && other.IsInHand()) ++q.mPosition;
    }
    return q;
}

// The threshold moved by the table's read of the last aggressor: a loose raiser lowers it.
int32_t ReadAdjusted(const cPokerGame& game, double threshold, bool preflop) {
    // Walks backwards from the seat before the one to act and takes the first seat whose round bet
    // equals the current bet. Both decision functions feed their threshold through here before
    // adding their own offset and the cap.
    const int32_t count = game.GetSeatCount();
    for (int32_t k = 1; count > 0 && k <= count; ++k) {
        const int32_t index = ((game.mSeatToAct - k) % count + count) % count;
        const tPokerSeat& seat = *game.GetSeat(index);
        if (seat.mPlayer == nullptr || !seat.IsInGame() || seat.mRoundBet != game.mCurrentBet) continue;
        const double read = preflop ? seat.mPreflopReads[index] : seat.mPostflopReads[index];
        // A read of 50 changes nothing, 100 lowers the threshold by 10 and 0 raises it by 10.
        // UpdateReads keeps the reads within 0 to 100, so the shift stays within those 10 points.
        return static_cast<int32_t>(threshold - (read * 0.02 - 1.0) * 10.0);
    }
    return static_cast<int32_t>(threshold);
}

// Raises go in tens unless they take every chip, and never beyond the chips.
int32_t RoundAndCap(int64_t amount, const tQuantities& q) {
    const int64_t minimumTotal = static_cast<int64_t>(q.mCurrentBet) + q.mMinimumRaise;
    // A size below the smallest full raise is lifted to it, or to the whole stack when the chips
    // fall short. With a bet of 100, a minimum raise of 50 and 20 already in, 87 becomes 150 - 20
    // = 130.
    if (amount + q.mRoundBet < minimumTotal) amount = Min64(minimumTotal - q.mRoundBet, q.mChips);
    if (amount < static_cast<int64_t>(q.mChips) + q.mRoundBet) amount = amount / 10 * 10;
    return static_cast<int32_t>(Min64(amount, q.mChips));
}

// The steps a preference list is made of. They are separate from the action codes because a step
// may be skipped, while the action is what finally goes to the player record.
enum class eChoice { RAISE, ALL_IN, CALL, CHECK, FOLD };

struct tDecision {
    int32_t mAction = POKER_ACTION_NONE;
    int32_t mAmount = 0;
};

// The first allowed choice of the list; fold stands last in every list.
template <size_t N>
tDecision FirstAllowed(const eChoice (&choices)[N], const tPokerSeatOptions& options, const tQuantities& q,
                       int32_t raise, bool raiseFits) {
    // The order of the list is the whole strategy: a step that the rules forbid, or a raise that
    // does not fit, falls through to the next one. The options therefore have to come from the
    // same game state as the quantities.
    for (eChoice choice : choices) {
        switch (choice) {
            case eChoice::RAISE:
                if (options.mRaise && raiseFits) return {POKER_ACTION_RAISE, raise};
                break;
            case eChoice::ALL_IN:
                // The amount is the chips in hand, not the total bet, as with the other actions:
                // an amount is what leaves the stack now.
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
    // Reached only by a list without FOLD; the lists used here all end in it.
    return {POKER_ACTION_FOLD, 0};
}

// For a hand at or above the raise line that also passed the bluff roll: the most chips first, and
// folding only when nothing else is allowed.
constexpr eChoice STRONG[] = {eChoice::RAISE, eChoice::ALL_IN, eChoice::CALL, eChoice::CHECK, eChoice::FOLD};
// Puts no chips in: the hand stays while it is free and goes when there is a bet to match.
constexpr eChoice WEAK[] = {eChoice::CHECK, eChoice::FOLD};
// Stays in at the lowest cost. The all-in step serves a stack too small to call, and
// GetSeatOptions allows one of check, call or all-in in each case, so the final fold is not
// reached.
constexpr eChoice PASSIVE[] = {eChoice::CHECK, eChoice::CALL, eChoice::ALL_IN, eChoice::FOLD};

// A call or raise of every chip is the all-in it amounts to.
tDecision AllInWhenEveryChip(tDecision decision, const tQuantities& q) {
    // The difference matters when the action is applied: only the all-in branch of
    // ApplyPendingAction marks the seat all-in and lowers the number of players able to act. A
    // seat with 300 chips calling 300 as a plain call would still be asked to act with nothing
    // left.
    if ((decision.mAction == POKER_ACTION_CALL || decision.mAction == POKER_ACTION_RAISE) &&
        decision.mAmount == q.mChips)
        decision.mAction = POKER_ACTION_ALL_IN;
    return decision;
}

// Each limit belongs to the tier above it: 9 is tier 1, 10 is tier 2, 25 tier 3, 75 tier 4 and 90
// tier 5. PickTell matches the tier against the order numbers of the player's tells.
int32_t StrengthTier(int32_t strength) {
    if (strength < 10) return 1;
    if (strength < 25) return 2;
    if (strength < 75) return 3;
    if (strength < 90) return 4;
    return 5;
}

// A tell shows when its order equals the strength tier and the roll is below its value, so a value
// of 30 shows it on the rolls 0 to 29. One roll serves the whole list, and 0 means that no tell is
// shown.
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
    // The price of staying, measured in the seat's own round bet or, without one, in big blinds. A
    // free check gives 0 and wipes the threshold out; the fold line then lies below 0, so no hand
    // is treated as weak.
    const double x = base != 0 ? static_cast<double>(q.mCallAmount) / base : 0.0;
    if (x < 1.0)
        threshold *= x;
    else if (x > 4.0)
        threshold += x;
    const int32_t foldLine = Min(ReadAdjusted(game, threshold, true) - 20, LINE_CAP);
    // Each raise of the round lifts the raise line by 23. The line is never below the fold line,
    // so a strong hand that fails the bluff roll drops to the passive list and not to the weak
    // one.
    const int32_t raiseLine = Min(foldLine + 23 * game.mRaises + 45, LINE_CAP);
    // Both rolls are drawn before the short-stack exit below, so a preflop decision takes the same
    // two draws from the stream whichever way it ends.
    const int32_t roll = Roll(100);
    const int32_t k = Roll(21);
    const int64_t stack = static_cast<int64_t>(q.mChips) + q.mRoundBet;
    // One big blind for each call so far plus 2.5 to 4.5 times the current bet. With a big blind
    // and bet of 100, two calls and k = 5 that is 200 + 30 x 100 / 10 = 500. The multiplied part
    // is capped by the stack here and the sum again in RoundAndCap.
    const int64_t sized = static_cast<int64_t>(q.mBigBlind) * game.mCalls +
                          Min64((25 + k) * static_cast<int64_t>(q.mCurrentBet) / 10, stack);
    const int32_t raise = RoundAndCap(sized, q);
    const tPokerSeatOptions options = GetSeatOptions(game);
    // A stack this small is committed whatever the hand is worth, so the strength and the lines
    // are not looked at.
    if (static_cast<int64_t>(q.mChips) <= static_cast<int64_t>(SHORT_STACK_BIG_BLINDS) * q.mBigBlind)
        return {POKER_ACTION_ALL_IN, q.mChips};
    const bool raiseFits = raise < stack;
    tDecision decision;
    // The bluff limit is the chance that strength is shown: with a limit of 30 the rolls 0 to 30,
    // 31 in 100, raise. At 99 or more the roll does not hold the raise back.
    if (strength >= raiseLine && roll <= bluffLimit)
        decision = FirstAllowed(STRONG, options, q, raise, raiseFits);
    else if (strength < foldLine && static_cast<int64_t>(q.mChips) * 10 >= q.mPot)
        decision = FirstAllowed(WEAK, options, q, raise, raiseFits);
    else
        decision = FirstAllowed(PASSIVE, options, q, raise, raiseFits);
    return AllInWhenEveryChip(decision, q);
}

// Translates the price of a call into points for the postflop threshold. Calling 100 into a pot of
// 400 is a share of 0.25 and gives 20; a free check falls in the first bucket.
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
    // Between half the pot at k = 0 and the whole pot at k = 10, limited to the chips before
    // rounding.
    const int64_t sized = Min64((10 + k) * static_cast<int64_t>(q.mPot) / 20, q.mChips);
    const int32_t raise = RoundAndCap(sized, q);
    const int64_t stack = static_cast<int64_t>(q.mChips) + q.mRoundBet;
    // A seat with few blinds left, or with less than a tenth of the pot in chips, gains little by
    // saving them. It is kept from the weak list and plays passively instead, where the preflop
    // decision would push such a blind-short stack in outright.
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

// Used in phases that have no strength to go by, so the roll alone decides: 0 to 9 strong, 10 to
// 49 passive and 50 to 99 cautious, or 10, 40 and 50 in a hundred.
tDecision DecideFallback(const cPokerGame& game, const tQuantities& q) {
    constexpr eChoice CAUTIOUS[] = {eChoice::CHECK, eChoice::FOLD};
    const int32_t roll = Roll(100);
    const tPokerSeatOptions options = GetSeatOptions(game);
    // The smallest full raise, neither rounded nor capped. That is why it is passed as fitting:
    // GetSeatOptions allows a raise only when the stack covers exactly this amount.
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

// Rates how near the board alone is to a straight, higher being worse for a hand without one: 9 is
// five in a row, 8 four in a row, 7 four with the ace, 6 three in a row without the ace and 5
// three ranks within a span of five. Below that two close ranks give 4 down to 1, and 0 means no
// connection.
int32_t StraightDanger(const int32_t (&ranks)[NUM_RANKS]) {
    // Runs of consecutive ranks, the ace counting high and low.
    int32_t longest = 0;
    bool longestHasAce = false;
    bool threeWithoutAce = false;
    int32_t run = 0;
    // Starts at -1 so that the ace is met below the deuce as well as at the top. Ace, deuce and
    // three make a run of three that way.
    for (int32_t rank = -1; rank <= RANK_ACE; ++rank) {
        run = HoldsRank(ranks, rank) ? run + 1 : 0;
        // A run ending at the ace or starting from it can grow at one end only and does not count
        // here. Deuce, three, four qualifies; ace, deuce, three falls to the window test below and
        // gives 5.
        if (run >= 3 && rank - 2 >= 0 && rank < RANK_ACE) threeWithoutAce = true;
        // The lowest rank of the run is rank - run + 1; -1 there means that the run starts with
        // the low ace.
        const bool hasAce = rank == RANK_ACE || rank - run + 1 <= -1;
        if (run > longest || (run == longest && !hasAce)) {
            longest = run;
            longestHasAce = hasAce;
        }
    }
    if (longest >= 5) return 9;
    if (longest == 4) return longestHasAce ? 7 : 8;
    if (threeWithoutAce) return 6;
    // Slides a window of five ranks from the low ace up to ten-to-ace. Nine, jack and king are not
    // neighbours, but all lie between nine and king, so two fitting cards complete a straight.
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
            // The ace is as near to a low card as to a high one: to the three it is 2 steps away
            // counted low and 11 counted high. Neighbours score 4 and a distance of 4 scores 1;
            // the ace loses one point but keeps at least 1, so ace and three give 2.
            const int32_t distance = ace ? Min(high - low, low + 1) : high - low;
            if (distance < 1 || distance > 4) continue;
            int32_t level = 5 - distance;
            if (ace) level = level - 1 < 1 ? 1 : level - 1;
            if (level > danger) danger = level;
        }
    }
    return danger;
}

// 0 to 5 for nothing paired, a pair, two pairs, three alike, three alike with a pair, and four
// alike. The tests run from the strongest down; king, king, seven, seven, deuce is level 2.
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
    // Fills the counts as it checks. On a missing card they are left half filled, so a caller must
    // drop them when this returns false, as AnalyseHand does.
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

// Gives 9 to 14 for a straight made with at least one hole card, 1 to 8 for a draw that lacks one
// card, and 0 otherwise. Two hole cards rate above one in the same position, and a straight that
// lies wholly on the board gives 0, since every seat has it.
int32_t StraightClass(const int32_t (&board)[NUM_RANKS], const int32_t (&hole)[NUM_RANKS], bool drawsCount) {
    int32_t best = 0;
    // The top runs from the ace down to rank 3, the five, whose window starts at -1 with the low
    // ace.
    for (int32_t top = RANK_ACE; top >= 3; --top) {
        const bool aceHigh = top == RANK_ACE;
        const bool fiveHigh = top == 3;
        char labels[5];  // bottom to top: B board, H hole, G gap
        int32_t holeUsed = 0, gaps = 0, gapAt = -1;
        for (int32_t slot = 0; slot < 5; ++slot) {
            const int32_t rank = top - 4 + slot;
            // The board is asked first, so a hole card that repeats a board rank counts as board:
            // it adds nothing of its own to the straight.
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
            // With board seven, eight, nine the hole cards ten and jack give B B B H H, the top is
            // a hole card and the class is 14; five and six give H H B B B and 12. The ace-high
            // and five-high windows are rated with the top cases wherever the hole cards lie.
            const bool topHole = labels[4] == 'H' || aceHigh || fiveHigh;
            if (holeUsed == 2)
                found = topHole ? 14 : labels[0] == 'H' ? 12 : 13;
            else
                found = topHole ? 11 : labels[0] == 'H' ? 9 : 10;
        } else if (gaps == 1 && holeUsed > 0 && drawsCount) {
            const bool both = holeUsed == 2;
            // Draw classes for two hole cards or one. Board seven, eight with nine, ten has its
            // gap at the bottom of the six-to-ten window and a hole card on top, which is class 8.
            // A gap in the middle, or beyond the ace at either end of the ranks, can be filled
            // from one side only and gets the inside value.
            const int32_t open = both ? 8 : 5, half = both ? 6 : 3, inside = both ? 2 : 1;
            if (gapAt == 0)
                found = labels[4] == 'H' && !aceHigh ? open : labels[3] == 'H' && !aceHigh ? half : inside;
            else if (gapAt == 4)
                found = labels[1] == 'H' && !fiveHigh ? open : labels[0] == 'H' && !fiveHigh ? half : inside;
            else
                found = inside;
        }
        // Kept by class and not by height, so a better draw in a lower window replaces a poorer
        // one found higher up.
        if (found > best) best = found;
        // The first made straight met is the highest one that uses a hole card. Made classes lie
        // above the draw classes, so lower windows need no look.
        if (gaps == 0 && holeUsed > 0) break;
    }
    return best;
}

// Flush classes by e = 12, 11, 10, 6 to 9 and below 6.
constexpr int32_t MADE_WITH_TWO[5] = {22, 20, 18, 16, 14};
// The columns of the four tables follow the same order, from the best value of e to the lowest,
// and FlushClassOfSuit uses one column number for all of them.
constexpr int32_t MADE_WITH_ONE[5] = {21, 19, 17, 15, 13};
constexpr int32_t DRAW_WITH_TWO[5] = {12, 10, 8, 6, 4};
constexpr int32_t DRAW_WITH_ONE[5] = {11, 9, 7, 3, 3};

// Here e is the rank of the best hole card of the suit, moved up by one for each higher board card
// of that suit. A 12 therefore means that no higher card of the suit is left for another seat. The
// caller must hold at least one card of the suit.
int32_t FlushClassOfSuit(int32_t boardCards, int32_t holeCards, int32_t e, int32_t phase) {
    const int32_t column = e >= 12 ? 0 : e == 11 ? 1 : e == 10 ? 2 : e >= 6 ? 3 : 4;
    const bool draws = phase == POKER_PHASE_FLOP || phase == POKER_PHASE_TURN;
    if (boardCards == 3 && holeCards == 2) return MADE_WITH_TWO[column];
    // With four or more board cards of the suit one hole card is enough, so a second one does not
    // lift the class.
    if (boardCards >= 4) return MADE_WITH_ONE[column];
    if (boardCards == 2 && holeCards == 2 && draws) return DRAW_WITH_TWO[column];
    if (boardCards == 3 && holeCards == 1 && draws) return e == 9 ? 5 : DRAW_WITH_ONE[column];
    // Three cards of the suit on the flop need both coming cards to fit. That is rated only when
    // the hole card is the best one left.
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
        // A suit without a hole card is skipped even when the board has five of it: that flush
        // belongs to all seats alike, and RateHand deals with it through the board's flush level.
        if (holeCards == 0) continue;
        int32_t boardCards = 0, above = 0;
        for (int32_t card = 0; card < known; ++card) {
            if (game.mBoard[card].mSuit != suit) continue;
            ++boardCards;
            if (game.mBoard[card].mRank > highest) ++above;
        }
        // Five board cards of the suit above the hole card: the board plays, the hole card adds nothing.
        if (boardCards == 5 && above == 5) continue;
        // With the queen in hand and the ace of the suit on the board the sum is 10 + 1 = 11: the
        // king alone can still beat it. With the king in hand instead it is 12.
        const int32_t value = FlushClassOfSuit(boardCards, holeCards, highest + above, game.mPhase);
        if (value > best) best = value;
    }
    return best;
}

struct tPairs {
    int32_t mPairClass = 0;
    int32_t mKickerClass = 0;
};

// Sorts the hand into pair classes 0 to 17 and kicker classes 0 to 5. It indexes by the hole and
// board ranks, so KnownCards must have accepted them, and it reads the pairing level of
// mBoardAnalysis, so AnalyseBoard must have run for this board.
tPairs PairAndKicker(const cPokerGame& game, const tPokerSeat& seat, const tCardCounts& board, int32_t known) {
    int32_t hole[NUM_RANKS] = {};
    for (const tPokerCard& card : seat.mHoleCards) ++hole[card.mRank];
    int32_t boardHigh = -1, boardSecond = -1;
    for (int32_t card = 0; card < known; ++card) {
        const int32_t rank = game.mBoard[card].mRank;
        // A second card of the top rank lands in boardSecond, so on king, king, five both are the
        // king. No hole card then lies between them, and the second tier stays empty.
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
    // Counts board cards above the rank being looked at, repeats included. It is raised at the end
    // of each round of the loop, so the cards of the rank itself are not in it yet.
    int32_t above = 0;
    for (int32_t rank = RANK_ACE; rank >= 0; --rank) {
        const int32_t onBoard = board.mRanks[rank], inHole = hole[rank];
        if (inHole == 2 && onBoard == 0) pocketAbove = above;
        // A hole card that meets two board cards counts as a pair as well as trips. With that,
        // trips and a second pair show up as two pairs, which is how the full house is recognised
        // below.
        if ((inHole == 1 && onBoard == 1) || (inHole == 1 && onBoard == 2)) {
            // The ranks come from the ace down, so the first entry is the higher pair and has no
            // more board cards above it than the second.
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
    // The count above decides whether a pair exists at all: a seven paired on ace, king, queen,
    // seven has three cards above it, was set to -1 and counts as no pair.
    const bool havePair = pairAbove[0] >= 0;
    const bool lowerPair = pairAbove[1] >= 0;
    tPairs result;
    const int32_t pairing = game.mBoardAnalysis.mPairingLevel;
    // The strongest case is tested first and the first match wins, so an entry may rely on those
    // before it having failed. Nines on nine, king, king are a full house through the board's pair
    // and give 16; king and seven on king, king, seven reach 16 through the second pair. Queens in
    // hand on king, nine, four have one card above and give 8.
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
    // Takes the first unpaired hole card from the top and stops there. A pocket pair, or two hole
    // cards that both meet the board, leaves -1 and kicker class 0.
    for (int32_t rank = RANK_ACE; rank >= 0 && kicker < 0; --rank)
        if (hole[rank] == 1 && board.mRanks[rank] == 0) kicker = rank;
    // With a pair of kings the queen moves from 10 to 11 and gives class 4, while the ace stays 12
    // and gives 5. With a pair of aces the king moves from 11 to 12 and also gives 5, so the best
    // possible kicker has the same class in both cases.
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

// Adds a share of what is missing to 100, so a strength of at most 100 cannot pass it: 40 with 30
// percent becomes 40 + 60 x 30 / 100 = 58. The division drops the fraction.
int32_t Bonus(int32_t strength, int32_t percent) { return strength + (100 - strength) * percent / 100; }

}  // namespace

// ---- The table ----

int32_t cPokerGame::GetSmallBlind() const {
    // A level outside the table gives 0 and is not used as an index; the big blind does the same.
    return mBlindLevel >= 0 && mBlindLevel < NUM_BLIND_LEVELS ? SMALL_BLINDS[mBlindLevel] : 0;
}

int32_t cPokerGame::GetBigBlind() const {
    return mBlindLevel >= 0 && mBlindLevel < NUM_BLIND_LEVELS ? BIG_BLINDS[mBlindLevel] : 0;
}

// Contributions hold the rounds already closed and the round bets the one in progress.
// SweepRoundBets moves the second into the first, so the sum with round bets does not change when
// a round ends.
int32_t cPokerGame::GetPot(bool includeRoundBets) const {
    int32_t pot = 0;
    for (const tPokerSeat& seat : mSeats) {
        pot += seat.mHandContribution;
        if (includeRoundBets && seat.mPlayer != nullptr) pot += seat.mRoundBet;
    }
    return pot;
}

// ---- The reactions ----

int32_t PickPokerReaction(const cPokerPlayer& player, int32_t eventType) {
    struct tGroup {
        int32_t mFirst;
        int32_t mLast;
    };
    // The event types within a group are interchangeable: asking for type 9 may give the reaction
    // of 8, 9 or 10. A type outside the groups, such as 17, is looked up directly.
    constexpr tGroup GROUPS[] = {{1, 4}, {5, 6}, {8, 10}, {12, 14}, {15, 16}, {18, 19}, {20, 21}, {22, 23}};
    if (eventType < 0 || eventType >= cPokerPlayer::NUM_REACTIONS) return cPokerPlayer::NO_REACTION;
    for (const tGroup& group : GROUPS) {
        if (eventType < group.mFirst || eventType > group.mLast) continue;
        // Four entries fit the widest group, 1 to 4. A wider group needs a larger array, since the
        // loop below fills it without a further check.
        int32_t set[4] = {};
        int32_t count = 0;
        for (int32_t type = group.mFirst; type <= group.mLast; ++type)
            if (player.mReactions[type] != 0) set[count++] = player.mReactions[type];
        // A group without a reaction set returns the entry asked for, which is 0 as well. The
        // count is tested first because Roll cannot take an empty range.
        return count > 0 ? set[Roll(count)] : player.mReactions[eventType];
    }
    return player.mReactions[eventType];
}

// ---- The estimate ----

void RequestWinPercentages(cPokerGame& game, int32_t phase) {
    tPokerWinPercentState& state = game.GetWinPercentState();
    // The betting code may ask again in the same phase without restarting a running or finished
    // estimate. NewHand sets the stored phase to -1, so the next hand is not mistaken for this
    // one.
    if (phase == state.mPhase) return;
    state.mPhase = phase;
    state.mRequestState = tPokerWinPercentState::STATE_REQUESTED;
}

// Runs one slice per call and returns true just once, in the call that completes the estimate. A
// fresh request is started and gets its first slice in the same call. Only the host computes.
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
    // Puts the pair in order first, since the table is not symmetric and the place of the higher
    // rank carries the suited or offsuit meaning.
    const int32_t high = first.mRank > second.mRank ? first.mRank : second.mRank;
    const int32_t low = first.mRank > second.mRank ? second.mRank : first.mRank;
    if (high == low) return PREFLOP_STRENGTH[high][high];
    // Ace and king read row 11, column 12 when suited, which is 96, and row 12, column 11 when
    // not, which is 94.
    return first.mSuit == second.mSuit ? PREFLOP_STRENGTH[low][high] : PREFLOP_STRENGTH[high][low];
}

void AnalyseBoard(tPokerBoardAnalysis& analysis, const cPokerGame& game) {
    // Cleared first, so a board that is empty or lacks a card leaves the neutral analysis and not
    // the one of the street before.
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
    // Two cards of a suit give level 1, three give 2, four 3 and five 4; a single one gives 0.
    // RateHand tests these levels, not the card counts.
    analysis.mFlushLevel = most >= 2 ? most - 1 : 0;
}

// Analyses the hole cards of the seat to act against the known board. Without a seat, a board or
// complete hole cards everything stays at zero, which RateHand then rates as a hand with nothing.
void AnalyseHand(tPokerHandAnalysis& analysis, const cPokerGame& game) {
    analysis = tPokerHandAnalysis();
    const tPokerSeat* seat = game.GetSeat(game.mSeatToAct);
    tCardCounts board;
    int32_t known = 0;
    if (seat == nullptr || !KnownCards(game, *seat, board, known)) return;
    int32_t hole[NUM_RANKS] = {};
    for (const tPokerCard& card : seat->mHoleCards) ++hole[card.mRank];
    // After the river no card follows, so an unfinished straight is worth nothing.
    const bool drawsCount = game.mPhase == POKER_PHASE_FLOP || game.mPhase == POKER_PHASE_TURN;
    analysis.mStraightClass = StraightClass(board.mRanks, hole, drawsCount);
    analysis.mFlushClass = FlushClass(game, *seat, known);
    const tPairs pairs = PairAndKicker(game, *seat, board, known);
    analysis.mPairClass = pairs.mPairClass;
    analysis.mKickerClass = pairs.mKickerClass;
}

// Rates from 0 to 100 by the best thing the hole cards add. The tests go down in hand order, and
// where the board itself already shows that category or better the hand gets 0, because every seat
// can play the same cards. Draws are added at the end.
int32_t RateHand(const tPokerHandAnalysis& analysis, const cPokerGame& game) {
    const tPokerBoardAnalysis& board = game.mBoardAnalysis;
    if (analysis.mPairClass >= 17) return 100;
    if (board.mPairingLevel >= 5) return 0;
    if (analysis.mPairClass == 16) return 98;
    // A full house on the board beats whatever is left at this point, since the hands that improve
    // on it through the hole cards have returned already.
    if (board.mPairingLevel == 4) return 0;
    int32_t strength = 0;
    // A paired board lets others hold a full house, so flushes and straights lose value: on one
    // pair 95 becomes 95 x 70 / 100 = 66, and with three alike on the board 19.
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
        // Five board cards of one suit and no made flush class for this hand: the board's flush is
        // what it plays.
        return 0;
    } else if (analysis.mStraightClass >= 9) {
        strength = scaleByPairing(STRAIGHT_STRENGTH[Min(analysis.mStraightClass, 14) - 9]);
        // The more suited cards on the board, the likelier a flush beats the straight. A straight
        // of 85 falls to 34 with three of a suit and to 8 with four.
        if (board.mFlushLevel == 3) strength = strength * 10 / 100;
        if (board.mFlushLevel == 2) strength = strength * 40 / 100;
    } else if (board.mStraightDanger >= 9) {
        return 0;
    } else {
        const int32_t pairClass = analysis.mPairClass < 0 ? 0 : Min(analysis.mPairClass, 15);
        strength = PAIR_STRENGTH[pairClass];
        // The kicker decides for the classes marked -1. Without a kicker class from 1 to 5 the
        // strength remains 0.
        if (strength < 0) {
            strength = 0;
            for (const tKickerRow& row : KICKER_STRENGTH)
                if (row.mPairClass == pairClass && analysis.mKickerClass >= 1 && analysis.mKickerClass <= 5)
                    strength = row.mStrength[analysis.mKickerClass - 1];
        }
        // The cuts for flush and straight danger follow each other. Pair class 9 with kicker class
        // 4 starts at 43, three of a suit make it 17, and three board ranks in a row without the
        // ace make it 17 x 75 / 100 = 12.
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
        // A straight draw counts only while no flush is made and fewer than four board cards share
        // a suit. It builds on the strength already raised by the flush draw: on the flop 20 with
        // flush class 12 becomes 44, and straight class 8 then adds 56 x 30 / 100 = 16, giving 60.
        if (flushClass < 13 && board.mFlushLevel < 3 && straightClass >= 1 && straightClass <= 8) {
            const tDrawBonus& bonus = STRAIGHT_DRAW_BONUS[straightClass];
            strength = Bonus(strength, flop ? bonus.mFlop : bonus.mTurn);
        }
    }
    return strength < 0 ? 0 : strength > 100 ? 100 : strength;
}

// Keeps for the acting seat a measure of how loosely it plays, which ReadAdjusted turns into a
// shift of the fold line. Each seat in the game takes the same step on its own record, preflop and
// postflop apart.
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
                // ApplyPendingAction has already taken the folded seat out of the count: of three
                // players one folds, two are left and the read drops by 0.5. The test guards the
                // division when nobody remains.
                if (players > 0) read -= 1.0f / static_cast<float>(players);
                break;
            default: break;
        }
        read = read < 0.0f ? 0.0f : read > 100.0f ? 100.0f : read;
    }
}

// Says what the rules allow the seat to act. The computer's lists rely on it, so a rule changed
// here changes its play as well. Sums go over 64 bits, since stack and bet together may exceed 32.
tPokerSeatOptions GetSeatOptions(const cPokerGame& game) {
    tPokerSeatOptions options;
    const tPokerSeat* seat = game.GetSeat(game.mSeatToAct);
    if (seat == nullptr) return options;
    const int64_t stack = static_cast<int64_t>(seat->mChips) + seat->mRoundBet;
    const bool matched = seat->mRoundBet == game.mCurrentBet;
    options.mFold = !matched;
    options.mCheck = matched;
    // A stack that cannot reach the bet has no call; it goes in through the all-in option.
    options.mCall = !matched && stack >= game.mCurrentBet;
    options.mRaise = game.mReraiseAllowed && stack >= static_cast<int64_t>(game.mCurrentBet) + game.mMinimumRaise;
    const bool above = stack > game.mCurrentBet;
    // An all-in above the bet is a raise, so it falls away once raising is closed or when nobody
    // else can answer it. One at or below the bet is just a short call and stays allowed: with a
    // bet of 400 and a stack of 300 it is open even when raises are not.
    options.mAllIn = !(above && (!game.mReraiseAllowed || game.mPlayersAbleToAct == 1));
    return options;
}

// Leaves the choice as the pending action of the player and moves no chips. RunBettingStep
// announces it and applies it in a later step. The board analysis must be up to date, because the
// rating reads it.
void DecideOpponentAction(cPokerGame& game) {
    tPokerSeat* seat = game.GetSeat(game.mSeatToAct);
    if (seat == nullptr || seat->mPlayer == nullptr) return;
    cPokerPlayer& player = *seat->mPlayer;
    const tQuantities q = Quantities(game);
    tDecision decision;
    // Stays -1 in a phase without a rating, which keeps PickTell from drawing a roll for a hand
    // that has no strength.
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

// ---- The hand flow ----

namespace {

constexpr float NEW_HAND_DELAY = 4.0f;
constexpr float DEAL_DELAY = 3.0f;
constexpr float ROUND_END_DELAY = 2.5f;
constexpr float BOARD_DELAY = 3.0f;
constexpr float LAST_PLAYER_DELAY = 2.0f;
constexpr int32_t CAMERA_NEW_HAND = 35;
constexpr int32_t SYNC_ALL = 2;
constexpr int32_t PHASE_BETTING_AFTER_RIVER = POKER_PHASE_RIVER;
// The reaction types the table game picks: the first of each pair or group.
constexpr int32_t REACTION_WIN_BIG = 8;
constexpr int32_t REACTION_LOSE_BIG = 12;
constexpr int32_t REACTION_FOLD = 15;
constexpr int32_t REACTION_CHECK = 17;
constexpr int32_t REACTION_CALL = 18;
constexpr int32_t REACTION_RAISE = 20;
constexpr int32_t REACTION_ALL_IN = 22;
constexpr int32_t REACTION_KNOCKED_OUT = 32;
// The part kind that stands for nothing left to take off; HasClothingLeft compares against it.
constexpr int32_t NO_STRIP_PART = 13;
constexpr int32_t NUM_PLAYER_STRIP_PARTS = 7;
// The player character's strip reaction and camera step by the clothing part kind it takes off.
constexpr int32_t PLAYER_STRIP_REACTIONS[NUM_PLAYER_STRIP_PARTS] = {164, 166, 160, 171, 182, 181, 170};
// Uses the same index as the reactions above, so both arrays must keep their entries in step.
constexpr int32_t PLAYER_STRIP_CAMERAS[NUM_PLAYER_STRIP_PARTS] = {20, 20, 20, 10, 10, 25, 15};
// The animation states a seat actor rests in between requests.
constexpr int32_t RESTING_STATES[] = {450, 536, 540};

int32_t ReactionTypeOf(int32_t action) {
    switch (action) {
        case POKER_ACTION_FOLD: return REACTION_FOLD;
        case POKER_ACTION_CHECK: return REACTION_CHECK;
        case POKER_ACTION_CALL: return REACTION_CALL;
        case POKER_ACTION_RAISE: return REACTION_RAISE;
        default: return REACTION_ALL_IN;
    }
}

// The strip camera step of a stage's part value: the seat plus 10, 15, 20, 25 or 30 for the values
// 10-14 to 30-34 (0 counts as 10); any other value is the step itself.
int32_t StripCameraStep(int32_t seat, int32_t partValue) {
    if (partValue == 0) partValue = 10;
    if (partValue < 10 || partValue > 34) return partValue;
    // Integer division cuts the value down to its step of five: seat 2 with value 17 gives 2 + 15
    // = 17, with 34 it gives 32.
    return seat + partValue / 5 * 5;
}

int32_t HistoryKindOf(int32_t action) {
    switch (action) {
        case POKER_ACTION_FOLD: return tPokerHistoryEntry::FOLD;
        case POKER_ACTION_CHECK: return tPokerHistoryEntry::CHECK;
        case POKER_ACTION_CALL: return tPokerHistoryEntry::CALL;
        case POKER_ACTION_RAISE: return tPokerHistoryEntry::RAISE;
        default: return tPokerHistoryEntry::ALL_IN;
    }
}

// The board cards a board phase deals and the slot of the first.
struct tBoardStreet {
    int32_t mFirst = 0;
    int32_t mCount = 0;
    int32_t mKind = 0;
};

// The kind is also the announcement number of the street, which lets ApplyBoard check that an
// event fits the phase. For other phases the count is 0, and DealBoard does nothing.
tBoardStreet BoardStreet(int32_t phase) {
    switch (phase) {
        case cPokerGame::PHASE_FLOP_DEAL: return {0, 3, 13};
        case cPokerGame::PHASE_TURN_DEAL: return {3, 1, 14};
        case cPokerGame::PHASE_RIVER_DEAL: return {4, 1, 15};
        default: return {};
    }
}

}  // namespace

cPokerGameServices cPokerGame::sDefaultServices;

void cPokerGame::AnnounceKind(int32_t kind) {
    tPokerAnnouncement announcement;
    announcement.mKind = kind;
    Announce(announcement);
}

// Sets up a whole game, not a single hand. Until the seats are filled it only stores the dealer
// for a later start and changes nothing else. The host draws the dealer and announces it; a client
// takes the one given, or seat 0 when it is out of range.
void cPokerGame::StartHand(int32_t dealer) {
    if (!AllSeated()) {
        Services().SetPendingStart(dealer);
        return;
    }
    mHost = Services().IsHost();
    if (mHost) {
        mDealer = mSeatCount > 0 ? Roll(mSeatCount) : 0;
        tPokerAnnouncement announcement;
        announcement.mKind = 1;
        announcement.mDealer = mDealer;
        Announce(announcement);
    } else {
        mDealer = dealer >= 0 && dealer < mSeatCount ? dealer : 0;
        Services().SetWaitingOnHost();
    }
    mGameState = STATE_PLAYING;
    mPhase = PHASE_NEW_HAND;
    // EndHand counts this down and raises the blinds when it reaches the end, so they go up after
    // every second hand.
    mHandsUntilRise = 2;
    mBlindLevel = START_BLIND_LEVEL;
    mNumPlayers = 0;
    mHumanSeats = 0;
    mCameraStep = 0;
    mDecided = false;
    mWaitingForDecision = false;
    mBoardFromHost = false;
    mRiverBettingDone = false;
    mHistoryCount = 0;
    mCameraSequence = false;
    mCameraCalls = 0;
    mStripStep = false;
    mBoardBias = BOARD_BIAS;
    for (tPokerSeat& seat : mSeats) {
        seat.mFinishingPosition = 0;
        if (seat.mPlayer == nullptr || Resolve(seat.mActor) == nullptr) continue;
        ++mNumPlayers;
        seat.mSeatState = tPokerSeat::STATE_IN_GAME_FROM_START;
        // A strip opponent comes back with the stack the tracker kept of it.
        const int32_t stored =
            mTableKind == TABLE_STRIP && seat.mPlayer->mComputer ? Services().GetStoredStack(Resolve(seat.mActor)) : 0;
        // A stored stack of 0 means that none is kept, and the seat starts with the table's
        // standard stack.
        seat.mChips = stored > 0 ? stored : mTableKind == TABLE_STRIP ? STRIP_STACK : HIGH_ROLLER_STACK;
        if (IsHumanSeat(seat)) ++mHumanSeats;
    }
}

// Carries the host's game forward by at most one phase step per call, once the time set by Wait
// has come. A client stops after the time check; its steps come through the Apply functions.
void cPokerGame::Update() {
    if (Services().GetSceneTime() < mNextStepTime) {
        mWaitingForTime = true;
        return;
    }
    mWaitingForTime = false;
    if (mGameState != STATE_PLAYING || !mHost) return;
    switch (mPhase) {
        case PHASE_NEW_HAND: NewHand(); break;
        case PHASE_DEAL: Deal(); break;
        case PHASE_FLOP_DEAL:
        case PHASE_TURN_DEAL:
        case PHASE_RIVER_DEAL: DealBoard(); break;
        case POKER_PHASE_PREFLOP:
        case POKER_PHASE_FLOP:
        case POKER_PHASE_TURN:
        // Betting returns here without placing the actors, since a betting step may simply wait
        // for a decision and is run again and again.
        case POKER_PHASE_RIVER: RunBettingStep(); return;
        case PHASE_SHOWDOWN: Showdown(); break;
        case PHASE_END_OF_HAND: EndHand(); break;
        case PHASE_NEXT: NextHand(); break;
        default: return;
    }
    Services().PlaceSeatActors();
}

// Clears what the last hand left and posts the blinds. The player counts are set before the
// blinds, because PostBlind lowers the number able to act when a blind takes the last chip.
void cPokerGame::NewHand() {
    tPokerAnnouncement sync;
    sync.mKind = 8;
    sync.mUpdateType = SYNC_ALL;
    Announce(sync);
    AnnounceKind(2);
    mDeck.Reset();
    mHandsPlayed = CountHand(mHandsPlayed);
    // The full big blind is the bet to match even when the seat posting it has fewer chips.
    mCurrentBet = GetBigBlind();
    mMinimumRaise = GetBigBlind();
    mPlayersInHand = mNumPlayers;
    mPlayersAbleToAct = mNumPlayers;
    mPlayersAtRoundStart = mNumPlayers;
    mDecided = false;
    mCalls = 0;
    mRaises = 0;
    mBoardFromHost = false;
    mRiverBettingDone = false;
    mLastFullRaiser = NO_SEAT;
    mReraiseAllowed = true;
    mLastActedSeat = NO_SEAT;
    mCameraSequence = false;
    mCameraCalls = 0;
    mStripStep = false;
    for (tPokerCard& card : mBoard) card = tPokerCard();
    for (tPokerCard& card : mHostBoard) card = tPokerCard();
    // A new hand asks for its estimates afresh, even for the phase the last hand ended in.
    mWinPercentState.mPhase = -1;
    mWinPercentState.mRequestState = tPokerWinPercentState::STATE_IDLE;
    for (int32_t index = 0; index < mSeatCount; ++index) {
        tPokerSeat& seat = mSeats[index];
        if (seat.mPlayer != nullptr) seat.mPlayer->SetAction(POKER_ACTION_NONE, 0);
        seat.mHoleCards[0] = tPokerCard();
        seat.mHoleCards[1] = tPokerCard();
        seat.mRoundBet = 0;
        seat.mHandContribution = 0;
        seat.mHandStatus = seat.mPlayer != nullptr && seat.IsInGame() ? tPokerSeat::HAND_ACTIVE : tPokerSeat::HAND_OUT;
        // The tracker keeps each strip opponent's stack from hand to hand.
        if (mTableKind == TABLE_STRIP && seat.IsInGame() && seat.mPlayer != nullptr && seat.mPlayer->mComputer) {
            tPokerAnnouncement stack;
            stack.mKind = 22;
            stack.mSeat = index;
            stack.mAmount = seat.mChips;
            Announce(stack);
        }
    }
    mHistoryCount = 0;
    // Comes after the loop over the seats, which zeroes the round bets and marks the seats active;
    // earlier, the posted blinds and an all-in status would be wiped.
    PostBlinds();
    Services().SendFrontEndEvent("NewHand");
    mCameraStep = CAMERA_NEW_HAND;
    mPhase = PHASE_DEAL;
    Wait(NEW_HAND_DELAY);
}

// Takes what the seat has when that is less than the blind: 30 chips against a blind of 50 pay 30
// and put the seat all-in. A stack that equals the blind ends all-in too.
int32_t cPokerGame::PostBlind(tPokerSeat& seat, int32_t amount) {
    const int32_t paid = Min(amount, seat.mChips);
    seat.mChips -= paid;
    seat.mRoundBet += paid;
    if (seat.mChips == 0) {
        seat.mHandStatus = tPokerSeat::HAND_ALL_IN;
        --mPlayersAbleToAct;
    }
    return paid;
}

void cPokerGame::PostBlinds() {
    const bool headsUp = mNumPlayers == 2;
    int32_t posted = 0;
    int32_t smallPaid = 0;
    int32_t bigPaid = 0;
    bool smallAllIn = false;
    mSmallBlindSeat = NO_SEAT;
    mBigBlindSeat = NO_SEAT;
    bool toActKnown = false;
    // Goes on past one full circle because three players need the third step to come back to the
    // dealer: with the dealer at 0, seat 1 posts small, seat 2 big and seat 0 acts first. Seats
    // without a player or out of the game are passed over.
    for (int32_t k = 1; k <= 2 * mSeatCount + 1 && !toActKnown; ++k) {
        const int32_t index = NextSeat(mDealer, k);
        tPokerSeat& seat = mSeats[index];
        if (!seat.IsInGame() || seat.mPlayer == nullptr) continue;
        if (headsUp) {
            // Heads-up the seat after the dealer posts the big blind, the dealer the small one and acts first.
            mBigBlindSeat = index;
            bigPaid = PostBlind(seat, GetBigBlind());
            mSmallBlindSeat = mDealer;
            smallPaid = PostBlind(mSeats[mDealer], GetSmallBlind());
            smallAllIn = mSeats[mDealer].mHandStatus == tPokerSeat::HAND_ALL_IN;
            mSeatToAct = mDealer;
            toActKnown = true;
        } else if (posted == 0) {
            mSmallBlindSeat = index;
            smallPaid = PostBlind(seat, GetSmallBlind());
            ++posted;
        } else if (posted == 1) {
            mBigBlindSeat = index;
            bigPaid = PostBlind(seat, GetBigBlind());
            ++posted;
        } else {
            mSeatToAct = index;
            toActKnown = true;
        }
    }
    // The betting round closes when the turn comes back to the last aggressor. Naming the first
    // seat to act gives everyone a turn, the big blind included, even when nobody raises.
    mLastAggressor = mSeatToAct;
    mLastFullRaiser = mSeatToAct;
    // Heads-up a blind can end the betting before it starts. If the big blind went all-in for no
    // more than the small blind paid, or the small blind is all-in, the other seat has nothing to
    // decide, and the board is simply dealt out.
    if (headsUp && (mPlayersAbleToAct <= 0 || (mPlayersAbleToAct == 1 && (bigPaid <= smallPaid || smallAllIn)))) {
        mDecided = true;
        RequestWinPercentagesHere();
    }
}

void cPokerGame::RequestWinPercentagesHere() {
    if (mHost) RequestWinPercentages(*this, mPhase);
}

void cPokerGame::WaitForHumanToAct() {
    const tPokerSeat* seat = GetSeat(mSeatToAct);
    if (seat != nullptr && IsHumanSeat(*seat) && seat->mHandStatus == tPokerSeat::HAND_ACTIVE)
        mWaitingForDecision = true;
}

void cPokerGame::Deal() {
    if (mHost) {
        // One card to each seat in the game per round, beginning after the dealer. The draws
        // change the deck and the random stream, so the order decides who gets which card. A
        // client skips this: ApplyDeal has already stored the host's cards.
        for (int32_t round = 0; round < 2; ++round)
            for (int32_t k = 1; k <= mSeatCount; ++k) {
                tPokerSeat& seat = mSeats[NextSeat(mDealer, k)];
                if (!seat.IsInGame() || seat.mPlayer == nullptr) continue;
                seat.mHoleCards[round] = mDeck.Draw(seat.mPlayer->mDealBias);
            }
        tPokerAnnouncement deal;
        deal.mKind = 12;
        for (int32_t seat = 0; seat < NUM_SEATS; ++seat) {
            // Seat n owns entries 2n and 2n + 1, the layout ApplyDeal reads back. Seats out of the
            // game send empty cards.
            deal.mCards[2 * seat] = mSeats[seat].mHoleCards[0];
            deal.mCards[2 * seat + 1] = mSeats[seat].mHoleCards[1];
        }
        Announce(deal);
    }
    WaitForHumanToAct();
    mCameraSequence = true;
    mCameraCalls = 0;
    SetCameraStep(0);
    mPhase = POKER_PHASE_PREFLOP;
    Wait(DEAL_DELAY);
}

void cPokerGame::DealBoard() {
    const tBoardStreet street = BoardStreet(mPhase);
    if (street.mCount == 0) return;
    // A client lays the host's cards and draws from its own deck only for a slot the host left
    // empty. The host draws, unless it was told to take a given board.
    const bool fromHost = !mHost || mBoardFromHost;
    for (int32_t slot = street.mFirst; slot < street.mFirst + street.mCount; ++slot) {
        if (fromHost && mHostBoard[slot].IsCard())
            mBoard[slot] = mHostBoard[slot];
        else
            mBoard[slot] = mDeck.Draw(mBoardBias);
    }
    // Moves from the deal of the street to its betting round. It has to come before the estimate
    // is requested, because StartEstimate accepts the betting phases alone.
    mPhase += 1;
    if (mHost) {
        tPokerAnnouncement board;
        board.mKind = street.mKind;
        for (int32_t card = 0; card < street.mCount; ++card) board.mCards[card] = mBoard[street.mFirst + card];
        Announce(board);
        tPokerAnnouncement sync;
        sync.mKind = 8;
        sync.mUpdateType = SYNC_ALL;
        Announce(sync);
        // Must run before an opponent decides on this street, since both the pair classes and the
        // rating read the result.
        AnalyseBoard(mBoardAnalysis, *this);
        RequestWinPercentagesHere();
    }
    if (mDecided) {
        // The commentary follows another seat still in the hand; the host alone draws it.
        if (mHost && mPlayersInHand > 1) {
            int32_t target = mCommentaryTarget;
            // Draws seats at random until one fits and gives up after 64 tries, so a table with no
            // other seat in the hand keeps its old target and does not loop forever.
            for (int32_t draws = 0; draws < 64; ++draws) {
                const int32_t seat = Roll(NUM_SEATS);
                if (seat != mCommentaryTarget && mSeats[seat].IsInGame() && mSeats[seat].IsInHand()) {
                    target = seat;
                    break;
                }
            }
            mCommentaryTarget = target;
            if (IsSeat(target)) mCameraStep = CAMERA_FIRST_SEAT + target;
        }
    } else {
        Services().SendFrontEndEvent("NewRound");
    }
    Wait(BOARD_DELAY);
    WaitForHumanToAct();
}

void cPokerGame::AddHistory(int32_t kind, int32_t seat, int32_t roundBet) {
    // Once the list is full further actions are left out; the earlier entries stay.
    if (mHistoryCount >= NUM_HISTORY) return;
    mHistory[mHistoryCount++] = {kind, seat, roundBet};
}

// Carries out the pending action of one seat: status, round bet and counters first, the chips
// last. The amount is fixed at the top, so the order within does not change what is paid.
void cPokerGame::ApplyPendingAction(int32_t seatIndex) {
    tPokerSeat& seat = mSeats[seatIndex];
    cPokerPlayer& player = *seat.mPlayer;
    const int32_t action = player.mPendingAction;
    // Never more than the seat holds, whatever the decision said; an all-in moves every chip.
    const int32_t amount = action == POKER_ACTION_ALL_IN ? seat.mChips
                           : player.mPendingAmount < 0   ? 0
                                                         : Min(player.mPendingAmount, seat.mChips);
    const bool preflop = mPhase == POKER_PHASE_PREFLOP;
    int32_t readAction = action;
    // Must be called after the round bet has grown, and it must read the old bet before replacing
    // it. A raise from 100 to 250 makes the next minimum raise 150. The all-in branch judges its
    // argument before the call, so it still compares with the old minimum.
    auto raise = [&](bool full) {
        mLastAggressor = seatIndex;
        if (full) mLastFullRaiser = seatIndex;
        mMinimumRaise = seat.mRoundBet - mCurrentBet;
        mCurrentBet = seat.mRoundBet;
        ++mRaises;
    };
    switch (action) {
        case POKER_ACTION_FOLD:
            seat.mHandStatus = tPokerSeat::HAND_FOLDED;
            --mPlayersInHand;
            --mPlayersAbleToAct;
            break;
        case POKER_ACTION_CHECK: break;
        case POKER_ACTION_CALL:
            seat.mRoundBet += amount;
            ++mCalls;
            break;
        case POKER_ACTION_RAISE:
            seat.mRoundBet += amount;
            raise(true);
            break;
        case POKER_ACTION_ALL_IN:
            seat.mRoundBet += amount;
            seat.mHandStatus = tPokerSeat::HAND_ALL_IN;
            --mPlayersAbleToAct;
            // An all-in is sorted by what it does to the bet: above it, it counts as a raise,
            // otherwise as a call. The reads get the same view, since UpdateReads ignores the
            // all-in action itself.
            if (seat.mRoundBet > mCurrentBet) {
                // A short all-in raise does not make the seat the full raiser, so the last full
                // raiser's turn still closes its raising.
                raise(seat.mRoundBet - mCurrentBet >= mMinimumRaise);
                readAction = POKER_ACTION_RAISE;
            } else {
                ++mCalls;
                readAction = POKER_ACTION_CALL;
            }
            break;
        default: return;
    }
    if (mHost) {
        AddHistory(HistoryKindOf(action), seatIndex, seat.mRoundBet);
        if (readAction != POKER_ACTION_CHECK) UpdateReads(*this, seatIndex, readAction, preflop);
        QueueActionAnimation(seatIndex, action);
    }
    seat.mChips -= amount;
    // The action is used up. Left in place, it would be applied again the next time this seat is
    // to act.
    player.SetAction(POKER_ACTION_NONE, 0);
    mLastActedSeat = seatIndex;
}

// The showdown pays out contributions only, so chips still lying as round bets must pass through
// here first, also when the hand ends by folds.
void cPokerGame::SweepRoundBets() {
    for (tPokerSeat& seat : mSeats) {
        seat.mHandContribution += seat.mRoundBet;
        seat.mRoundBet = 0;
    }
}

void cPokerGame::EndBettingRound() {
    mCurrentBet = 0;
    mMinimumRaise = GetBigBlind();
    mCalls = 0;
    mRaises = 0;
    mLastFullRaiser = NO_SEAT;
    mReraiseAllowed = true;
    mPlayersAtRoundStart = mPlayersInHand;
    SweepRoundBets();
    // The first active seat after the dealer opens the next round and is also named last
    // aggressor, so that a round of checks ends when it is reached again. With no active seat the
    // old values stay, and the round is then decided anyway.
    for (int32_t k = 1; k <= mSeatCount; ++k) {
        const int32_t index = NextSeat(mDealer, k);
        if (mSeats[index].IsInGame() && mSeats[index].mHandStatus == tPokerSeat::HAND_ACTIVE) {
            mSeatToAct = index;
            mLastAggressor = index;
            break;
        }
    }
    // With one player or none able to act no further betting is possible. The remaining streets
    // are dealt, and their betting rounds end at the first step.
    if (mPlayersAbleToAct <= 1) mDecided = true;
    if (mPhase == PHASE_BETTING_AFTER_RIVER) {
        mPhase = PHASE_SHOWDOWN;
        mRiverBettingDone = true;
        mNextStepTime = Services().GetSceneTime();
    } else {
        // A betting phase is followed directly by the deal of the next street, so one step forward
        // is enough. The river has no next street and goes to the showdown without a delay.
        mPhase += 1;
        Wait(ROUND_END_DELAY);
    }
}

// Does one step of the round: ask for a decision, or apply one and find out whose turn is next.
// The two halves happen in separate calls, with the pending action carrying the decision between
// them.
void cPokerGame::RunBettingStep() {
    tPokerSeat* toAct = GetSeat(mSeatToAct);
    if (toAct == nullptr || toAct->mPlayer == nullptr) return;
    cPokerPlayer& player = *toAct->mPlayer;
    if (!mDecided && toAct->mHandStatus == tPokerSeat::HAND_ACTIVE && player.mPendingAction == POKER_ACTION_NONE) {
        if (!mHost) {
            Services().SetWaitingOnHost();
            return;
        }
        // A human decides in their own time, and a computer waits while an earlier action is still
        // on its way. The same step is simply tried again later.
        if (IsHumanSeat(*toAct) || Services().IsActionInFlight()) {
            mWaitingForDecision = true;
            return;
        }
        DecideOpponentAction(*this);
        tPokerAnnouncement decision;
        decision.mKind = 16;
        decision.mSeat = mSeatToAct;
        decision.mAction = player.mPendingAction;
        decision.mAmount = player.mPendingAmount;
        Announce(decision);
        // Marks the decision as under way and returns without applying it. The next call finds the
        // pending action set, passes over this block and carries it out.
        Services().SetActionInFlight(true);
        return;
    }
    mWaitingForDecision = false;
    if (toAct->mHandStatus == tPokerSeat::HAND_ACTIVE && player.mPendingAction != POKER_ACTION_NONE)
        ApplyPendingAction(mSeatToAct);
    else
        player.SetAction(POKER_ACTION_NONE, 0);
    if (mPlayersAbleToAct <= 0 && !mDecided) {
        mDecided = true;
        RequestWinPercentagesHere();
    }
    if (mPlayersInHand <= 1) {
        // EndBettingRound is skipped when one player is left, so the bets are gathered here for
        // the showdown to pay.
        SweepRoundBets();
        mPhase = PHASE_SHOWDOWN;
        Wait(LAST_PLAYER_DELAY);
    } else {
        for (int32_t k = 1; k <= mSeatCount; ++k) {
            const int32_t index = NextSeat(mSeatToAct, k);
            const tPokerSeat& seat = mSeats[index];
            const bool active = seat.IsInGame() && seat.mHandStatus == tPokerSeat::HAND_ACTIVE;
            // The only seat that can still act has nothing to answer once its bet is at least that
            // of the others. If another seat is all-in for 500 and this one has bet 200, it still
            // gets its turn to call or fold.
            if (mPlayersAbleToAct == 1 && active && !mDecided) {
                bool covers = true;
                for (int32_t other = 0; other < NUM_SEATS; ++other)
                    if (other != index && mSeats[other].mRoundBet > seat.mRoundBet) covers = false;
                if (covers) {
                    mDecided = true;
                    RequestWinPercentagesHere();
                }
            }
            // Tested for each seat passed, active or not, because the last aggressor may be all-in
            // by now. If only active seats were tested, the round could run past its end.
            if (index == mLastAggressor || mDecided) {
                EndBettingRound();
                break;
            }
            if (active) {
                mSeatToAct = index;
                // The turn reaches the last full raiser without closing the round only when a
                // short all-in has lifted the bet in between. From here on the seats may call or
                // fold but not raise, until the round ends.
                if (index == mLastFullRaiser) mReraiseAllowed = false;
                WaitForHumanToAct();
                break;
            }
        }
    }
    if (mHost)
        AnnounceKind(10);
    else
        Services().SetWaitingOnHost();
}

// ---- The announced steps on a client ----

bool cPokerGame::ApplyNewHand() {
    // Only where a hand begins, or where the last one has ended (the host's next step carries no
    // event of its own): a new hand in the middle of one would clear the bets and contributions
    // already on the table.
    if (mHost || mGameState != STATE_PLAYING || (mPhase != PHASE_NEW_HAND && mPhase != PHASE_NEXT)) return false;
    NewHand();
    return true;
}

// The cards are stored before Deal runs, as Deal draws none on a client and moves straight on to
// the betting.
bool cPokerGame::ApplyDeal(const tPokerCard (&cards)[tPokerAnnouncement::NUM_DEAL_CARDS]) {
    if (mHost || mGameState != STATE_PLAYING || mPhase != PHASE_DEAL) return false;
    for (int32_t seat = 0; seat < NUM_SEATS; ++seat) {
        mSeats[seat].mHoleCards[0] = cards[2 * seat];
        mSeats[seat].mHoleCards[1] = cards[2 * seat + 1];
    }
    Deal();
    return true;
}

// Takes the cards only when kind and count match the street that the current phase deals, so a
// repeated or late event is refused. The cards go to mHostBoard, from where DealBoard lays them.
bool cPokerGame::ApplyBoard(int32_t kind, const tPokerCard* cards, int32_t count) {
    if (mHost || mGameState != STATE_PLAYING || cards == nullptr) return false;
    const tBoardStreet street = BoardStreet(mPhase);
    if (street.mKind != kind || count != street.mCount) return false;
    for (int32_t card = 0; card < count; ++card) mHostBoard[street.mFirst + card] = cards[card];
    DealBoard();
    return true;
}

bool cPokerGame::ApplyBettingStep() {
    if (mHost || mGameState != STATE_PLAYING) return false;
    if (mPhase != POKER_PHASE_PREFLOP && mPhase != POKER_PHASE_FLOP && mPhase != POKER_PHASE_TURN &&
        mPhase != POKER_PHASE_RIVER)
        return false;
    RunBettingStep();
    return true;
}

// Checks and stores a decision; the chips move when RunBettingStep applies it. An amount above the
// seat's chips is refused here, not cut down.
bool cPokerGame::ApplyDecision(int32_t seat, int32_t action, int32_t amount) {
    tPokerSeat* record = GetSeat(seat);
    if (record == nullptr || seat >= mSeatCount || record->mPlayer == nullptr || !record->IsInGame()) return false;
    if (action < POKER_ACTION_FOLD || action > POKER_ACTION_ALL_IN) return false;
    if (amount < 0 || amount > record->mChips) return false;
    record->mPlayer->SetAction(action, amount);
    return true;
}

// ---- The showdown and the hand's end ----

void cPokerGame::Showdown() {
    AnnounceKind(3);
    // The seats still in the hand, best hand first; a tie joins its group, the smaller contribution first.
    tPokerHand hands[NUM_SEATS];
    // Holds the seats by rank as they are inserted one after another. Members of a tie stand next
    // to each other with the smaller contribution first, and the payout below depends on that.
    int32_t order[NUM_SEATS] = {};
    int32_t group[NUM_SEATS] = {};  // the tie group of each ranking position
    int32_t ranked = 0;
    int32_t nextGroup = 0;
    for (int32_t index = 0; index < NUM_SEATS; ++index) mReachedShowdown[index] = false;
    for (int32_t k = 1; k <= mSeatCount; ++k) {
        const int32_t index = NextSeat(mDealer, k);
        tPokerSeat& seat = mSeats[index];
        if (!seat.IsInGame() || !seat.IsInHand()) continue;
        mReachedShowdown[index] = true;
        tPokerHand& hand = hands[index];
        hand.mCount = tPokerHand::NUM_SLOTS;
        hand.mCards[0] = seat.mHoleCards[0];
        hand.mCards[1] = seat.mHoleCards[1];
        for (int32_t card = 0; card < NUM_BOARD_CARDS; ++card) hand.mCards[2 + card] = mBoard[card];
        hand.mCategory = HAND_INVALID;
        EvaluateBestFive(hand);
        int32_t at = ranked;
        int32_t groupId = nextGroup;
        for (int32_t place = 0; place < ranked; ++place) {
            const int32_t compare = CompareBestHands(hand, hands[order[place]]);
            if (compare > 0) {
                at = place;
                break;
            }
            if (compare == 0) {
                // A tie joins the group, behind the members with no larger contribution.
                groupId = group[place];
                at = place;
                while (at < ranked && group[at] == groupId &&
                       mSeats[order[at]].mHandContribution <= seat.mHandContribution)
                    ++at;
                break;
            }
        }
        // The numbers say only who ties with whom. They follow the order of arrival, so a better
        // hand inserted later stands first with a higher number.
        if (groupId == nextGroup) ++nextGroup;
        for (int32_t place = ranked; place > at; --place) {
            order[place] = order[place - 1];
            group[place] = group[place - 1];
        }
        order[at] = index;
        group[at] = groupId;
        ++ranked;
    }
    // The layers: each ranking position's remaining contribution taken from every seat, split among
    // its tied group from that position on, the odd chips one at a time round the group.
    int32_t remaining[NUM_SEATS] = {};
    int32_t winnings[NUM_SEATS] = {};
    for (int32_t index = 0; index < NUM_SEATS; ++index) remaining[index] = mSeats[index].mHandContribution;
    for (int32_t place = 0; place < ranked; ++place) {
        // Suppose the best hand put in 100 and two others 300 each. The first layer takes 100 from
        // each seat and pays 300; the second takes the remaining 200 from both and pays 400 to the
        // second-ranked. Folded seats have no place in the order, but their contributions are
        // taken with the rest.
        const int32_t layer = remaining[order[place]];
        int64_t sum = 0;
        for (int32_t& contribution : remaining) {
            const int32_t taken = Min(contribution, layer);
            contribution -= taken;
            sum += taken;
        }
        // Happens when an earlier layer has already used up this seat's contribution, so there is
        // nothing left for it to win.
        if (sum == 0) continue;
        int32_t members = 1;
        while (place + members < ranked && group[place + members] == group[place]) ++members;
        // A layer of 301 between two members pays 150 each and leaves one odd chip. Earlier
        // members of the group are not counted: their smaller contributions are used up.
        const int32_t share = static_cast<int32_t>(sum / members);
        int32_t odd = static_cast<int32_t>(sum % members);
        for (int32_t member = 0; member < members; ++member) winnings[order[place + member]] += share;
        // The host draws the first member of the odd chips; a client's table takes the first.
        int32_t member = odd > 0 && mHost ? Roll(members) : 0;
        for (; odd > 0; --odd, member = (member + 1) % members) ++winnings[order[place + member]];
    }
    int32_t winners = 0;
    for (int32_t place = 0; place < NUM_SHOWDOWN_PLACES; ++place) mShowdown[place] = tShowdownPlace();
    for (int32_t place = 0; place < ranked; ++place) {
        const int32_t index = order[place];
        mSeats[index].mChips += winnings[index];
        mSeats[index].mHandContribution = 0;
        if (winnings[index] > 0) ++winners;
        mShowdown[place] = {index, winnings[index], hands[index].mCategory};
    }
    mShowdownResult = winners > 1 ? 3 : 2;
    const bool firstTied = ranked > 1 && group[1] == group[0];
    mShowdownWinner = ranked > 0 && !firstTied ? order[0] : NO_SEAT;
    // A category is shown only when hands were compared; a win by folds leaves 0.
    mWinningCategory = ranked >= 2 ? hands[order[0]].mCategory : 0;
    // Reads the winner and the paid places set above and fills mShowdownCodes, which the results
    // below send out, so it has to stand between the two.
    QueueShowdownAnimations(order, group, ranked);
    // The host's results go out, so that a client pays the odd chips to the same seats.
    tPokerAnnouncement results;
    results.mKind = 18;
    for (int32_t place = 0; place < ranked; ++place) {
        const int32_t index = order[place];
        results.mInfoTypes[index] = mShowdownCodes[index];
        results.mInfoAmounts[index] = winnings[index];
    }
    Announce(results);
    mShowdownResultsTaken = false;
    mStripStep = false;
    for (int32_t index = 0; index < NUM_SEATS; ++index) {
        // Noted before the bust is queued, because QueueBustAnimation chooses between stripping
        // and knocking out by it, and EndHand later uses the same value to decide who stays.
        mClothingLeft[index] = mReachedShowdown[index] && HasClothingLeft(index);
        if (mReachedShowdown[index] && mSeats[index].mChips == 0) QueueBustAnimation(index);
    }
    mPhase = PHASE_END_OF_HAND;
    Wait(1.0f);
    tPokerAnnouncement sync;
    sync.mKind = 8;
    sync.mUpdateType = SYNC_ALL;
    Announce(sync);
}

void cPokerGame::EndHand() {
    AnnounceKind(4);
    // A seat is broke only after a showdown: an empty stack in a seat that did not reach it does
    // not count.
    auto busted = [this](int32_t index) {
        const tPokerSeat& seat = mSeats[index];
        return seat.IsInGame() && mReachedShowdown[index] && seat.mChips == 0;
    };
    // The dealer moves on before anyone is eliminated, to a seat that stays. EliminationStep turns
    // the records afterwards and relies on the dealer not being the one that goes.
    for (int32_t k = 1; k <= mSeatCount; ++k) {
        const int32_t index = NextSeat(mDealer, k);
        if (mSeats[index].IsInGame() && !busted(index)) {
            mDealer = index;
            break;
        }
    }
    bool eliminated = false;
    bool stripped = mStripStep;
    int32_t out[NUM_SEATS] = {};
    int32_t outCount = 0;
    for (int32_t k = 1; k <= mSeatCount; ++k) {
        const int32_t index = NextSeat(mDealer, k);
        if (!busted(index)) continue;
        tPokerSeat& seat = mSeats[index];
        const bool computer = seat.mPlayer != nullptr && seat.mPlayer->mComputer;
        const bool opponent = !IsPlayerCharacter(seat);
        // At a strip table a broke seat with something left to take off gets a new stack and plays
        // on. Opponents go by their stage, the player character by the clothing noted at the
        // showdown.
        if (mTableKind == TABLE_STRIP && ((opponent && seat.mStripStage != tPokerSeat::LAST_STRIP_STAGE) ||
                                          (!opponent && mClothingLeft[index]))) {
            seat.mChips = STRIP_STACK;
            if (computer) {
                tPokerAnnouncement stack;
                stack.mKind = 22;
                stack.mSeat = index;
                stack.mAmount = seat.mChips;
                Announce(stack);
            }
            continue;
        }
        // Eliminated: it finishes at the place of the players still in the game.
        seat.mFinishingPosition = mNumPlayers;
        seat.mSeatState = tPokerSeat::STATE_ELIMINATED;
        seat.mHandStatus = tPokerSeat::HAND_OUT;
        --mNumPlayers;
        if (!computer) --mHumanSeats;
        eliminated = true;
        if (mTableKind == TABLE_STRIP && computer && mHost) {
            Services().SendMissionEvent("AnteUpEnds");
            if (Services().AreAllStripOpponentsBeaten()) Services().SendMissionEvent("AnteUpAllBeaten");
        }
        out[outCount++] = index;
    }
    // Human seats are counted down in the loop above, so this is tested once all of the hand's
    // losers are out. The game then stops, and the records are left where they are.
    if (eliminated && mHumanSeats <= 0) {
        // No player left at the table: the game is over.
        mGameState = STATE_OVER;
    } else {
        // Each beaten high roller is recorded before the records move; the moves then go one by one,
        // the highest index first, so that the indices still to move stay valid.
        for (int32_t i = 0; i < outCount; ++i) {
            if (mTableKind == TABLE_STRIP) continue;
            const int32_t id = Services().GetCharacterId(Resolve(mSeats[out[i]].mActor));
            for (const tHighRoller& roller : HIGH_ROLLERS) {
                if (roller.mCharacterId != id) continue;
                tPokerAnnouncement beaten;
                beaten.mKind = 21;
                beaten.mSeat = roller.mFlag;
                Announce(beaten);
                // The seat's own flag is left out of the count, so the result does not depend on
                // whether the announcement above has set it yet. Two other flags set trigger this
                // one's mission event.
                int32_t others = 0;
                for (const tHighRoller& other : HIGH_ROLLERS)
                    if (other.mFlag != roller.mFlag && Services().GetPokerFlag(other.mFlag)) ++others;
                if (others == 2) Services().SetPendingMissionEvent(roller.mMissionEvent);
            }
        }
        for (int32_t i = 0; i < outCount; ++i)
            for (int32_t j = i + 1; j < outCount; ++j)
                if (out[j] > out[i]) {
                    const int32_t kept = out[i];
                    out[i] = out[j];
                    out[j] = kept;
                }
        for (int32_t i = 0; i < outCount; ++i) EliminationStep(out[i]);
    }
    if (mHandsUntilRise <= 1) {
        mHandsUntilRise = 2;
        mBlindLevel = NextBlindLevel(mBlindLevel);
    } else {
        --mHandsUntilRise;
    }
    mPhase = PHASE_NEXT;
    // An elimination or a strip scene skips the pause, as the table already has something to show.
    Wait(eliminated || stripped ? 0.0f : 2.0f);
}

// Keeps a stored seat number pointing at the same player when records from..to turn by one. From 1
// to 3, index 1 becomes 3, 2 becomes 1 and 3 becomes 2; numbers outside the range stay.
void cPokerGame::MoveSeatIndex(int32_t& index, int32_t from, int32_t to) const {
    if (index == from)
        index = to;
    else if (index > from && index <= to)
        --index;
}

void cPokerGame::EliminationStep(int32_t from) {
    // Looks for the last seat still in the game behind the eliminated one. Without one the records
    // are in order already, with the players still in the game in front.
    int32_t to = from;
    for (int32_t index = from + 1; index < mSeatCount; ++index)
        if (mSeats[index].IsInGame()) to = index;
    if (to == from) return;
    // The records from the eliminated seat to the last seat in the game turn by one: the eliminated
    // one goes behind, the others move down.
    auto rotate = [from, to](auto* records) {
        auto kept = records[from];
        for (int32_t index = from; index < to; ++index) records[index] = records[index + 1];
        records[to] = kept;
    };
    // Whatever is stored per seat has to turn by the same step, or a player would take over
    // another's results, clothing or codes. A new per-seat array needs its own line here.
    rotate(mSeats);
    rotate(mReachedShowdown);
    rotate(mClothingLeft);
    rotate(mShowdownCodes);
    // The rows are arrays, and copying one into an auto variable would keep just a pointer to it.
    // They are therefore turned entry by entry and not with the helper above.
    for (int32_t part = 0; part < NUM_OUTFIT_PARTS; ++part) {
        const char* kept = mOutfitParts[from][part];
        for (int32_t index = from; index < to; ++index) mOutfitParts[index][part] = mOutfitParts[index + 1][part];
        mOutfitParts[to][part] = kept;
    }
    // Each member that names a seat follows its player to the new place, as do the showdown
    // places, the history and the waiting animations below.
    for (int32_t* index : {&mDealer, &mSeatToAct, &mLastAggressor, &mLastFullRaiser, &mSmallBlindSeat,
                           &mBigBlindSeat, &mCommentaryTarget, &mFollowedSeat, &mLastActedSeat, &mShowdownWinner})
        MoveSeatIndex(*index, from, to);
    for (tShowdownPlace& place : mShowdown) MoveSeatIndex(place.mSeat, from, to);
    for (int32_t entry = 0; entry < mHistoryCount; ++entry) MoveSeatIndex(mHistory[entry].mSeat, from, to);
    for (tPokerSeatAnimation& request : mAnimations) {
        if (request.IsFree()) continue;
        MoveSeatIndex(request.mSeat, from, to);
        MoveSeatIndex(request.mSecondSeat, from, to);
        rotate(request.mActionCodes);
        rotate(request.mAmounts);
        // These camera kinds carry a seat as an offset. It is taken out, moved like the other
        // indices and put back; other camera kinds do not name a seat and stay.
        if (request.mCameraKind >= CAMERA_FIRST_SEAT && request.mCameraKind < CAMERA_FIRST_SEAT + NUM_SEATS) {
            int32_t seat = request.mCameraKind - CAMERA_FIRST_SEAT;
            MoveSeatIndex(seat, from, to);
            request.mCameraKind = CAMERA_FIRST_SEAT + seat;
        }
    }
    // The dealer is a seat still in the game, so it never lands on the eliminated one.
    dbAssert(to != mDealer && "This should be impossible");
    Services().PlaceSeatActors();
}

void cPokerGame::NextHand() {
    AnnounceKind(5);
    // With at least two players the next hand starts. Otherwise the game is over, and the first
    // seat still in the game with chips is given first place.
    if (mNumPlayers > 1) {
        mPhase = PHASE_NEW_HAND;
        return;
    }
    mGameState = STATE_OVER;
    for (int32_t index = 0; index < mSeatCount; ++index) {
        tPokerSeat& seat = mSeats[index];
        if (!seat.IsInGame() || seat.mChips <= 0) continue;
        seat.mFinishingPosition = 1;
        // A player character left alone at the table has won it; beating the high rollers wins the prize.
        if (IsPlayerCharacter(seat)) {
            Services().SetPlayerWon();
            if (mTableKind != TABLE_STRIP) {
                Services().SetSendMissionEventOnLeave();
                AnnounceKind(23);
            }
        }
        break;
    }
}

// Each kind is accepted only in the phase it belongs to. As the step itself moves the phase on,
// the same event coming twice is refused the second time.
bool cPokerGame::ApplyHandStep(int32_t kind) {
    if (mHost || mGameState != STATE_PLAYING) return false;
    switch (kind) {
        case 3:
            if (mPhase != PHASE_SHOWDOWN) return false;
            Showdown();
            return true;
        case 4:
            if (mPhase != PHASE_END_OF_HAND) return false;
            EndHand();
            // The host's next step goes out as no event of its own: the end of the hand that leaves one
            // player ends the game here as it does there.
            if (mGameState == STATE_PLAYING && mPhase == PHASE_NEXT && mNumPlayers <= 1) NextHand();
            return true;
        case 5:
            if (mPhase != PHASE_NEXT) return false;
            NextHand();
            return true;
        default: return false;
    }
}

// ---- The presentation ----

int32_t cPokerGame::Reaction(int32_t seat, int32_t type) const {
    return IsSeat(seat) && mSeats[seat].mPlayer != nullptr ? PickPokerReaction(*mSeats[seat].mPlayer, type)
                                                            : cPokerPlayer::NO_REACTION;
}

// Takes the first free slot and so keeps the requests in order of arrival. When none is free the
// request is dropped and false returned.
bool cPokerGame::QueueAnimation(const tPokerSeatAnimation& request) {
    for (tPokerSeatAnimation& slot : mAnimations)
        if (slot.IsFree()) {
            slot = request;
            return true;
        }
    return false;
}

void cPokerGame::PopAnimation() {
    // Moves the rest forward so that the oldest request is in slot 0 and the free slots stay at
    // the end, where QueueAnimation looks for them in turn.
    for (int32_t slot = 0; slot + 1 < NUM_ANIMATION_SLOTS; ++slot) mAnimations[slot] = mAnimations[slot + 1];
    mAnimations[NUM_ANIMATION_SLOTS - 1] = tPokerSeatAnimation();
}

bool cPokerGame::ApplyClientAnimation(const tPokerSeatAnimation& request) {
    if (mHost || request.IsFree() || !IsSeat(request.mSeat)) return false;
    return QueueAnimation(request);
}

void cPokerGame::QueueActionAnimation(int32_t seat, int32_t action) {
    tPokerSeatAnimation request;
    request.mCameraKind = CAMERA_FIRST_SEAT + seat;
    request.mAnimationState = tPokerSeatAnimation::ACTION;
    request.mSeat = seat;
    request.mReaction = Reaction(seat, ReactionTypeOf(action));
    request.mActionCodes[seat] = action;
    // The total of the seat's bet in this round, not what it just added; the caller has already
    // raised it.
    request.mAmounts[seat] = mSeats[seat].mRoundBet;
    QueueAnimation(request);
}

void cPokerGame::QueueShowdownAnimations(const int32_t* order, const int32_t* group, int32_t ranked) {
    // The codes of the last hand are cleared first, so a seat that did not reach this showdown
    // keeps 0. ApplyShowdownResults depends on that to tell the two apart.
    for (int32_t& code : mShowdownCodes) code = 0;
    if (ranked <= 0) return;
    // The single winner wins big and the second-ranked loses big; a split first place wins for each.
    tPokerSeatAnimation request;
    for (int32_t place = 0; place < ranked; ++place) {
        const int32_t seat = order[place];
        const bool first = group[place] == group[0];
        mShowdownCodes[seat] = !first                   ? tPokerSeatAnimation::RESULT_LOSER
                               : mShowdownWinner != NO_SEAT ? tPokerSeatAnimation::RESULT_WINNER
                                                            : tPokerSeatAnimation::RESULT_SPLIT;
        request.mActionCodes[seat] = mShowdownCodes[seat];
        request.mAmounts[seat] = mShowdown[place].mWinnings;
    }
    const int32_t winner = order[0];
    SetCameraStep(CAMERA_FIRST_SEAT + winner);
    // The reactions draw on stream 3, which is the host's alone.
    if (!mHost) return;
    request.mCameraKind = CAMERA_FIRST_SEAT + winner;
    request.mAnimationState = tPokerSeatAnimation::WIN;
    request.mSeat = winner;
    request.mReaction = Reaction(winner, REACTION_WIN_BIG);
    if (ranked > 1) {
        request.mSecondAnimation = tPokerSeatAnimation::LOSE;
        request.mSecondSeat = order[1];
        request.mSecondReaction = Reaction(order[1], REACTION_LOSE_BIG);
    }
    QueueAnimation(request);
}

// For an opponent it looks from the present stage up to the last for one that has a model or a
// named outfit part. At other tables, and for a seat without a player, nothing is ever left.
bool cPokerGame::HasClothingLeft(int32_t index) {
    const tPokerSeat& seat = mSeats[index];
    if (mTableKind != TABLE_STRIP || seat.mPlayer == nullptr) return false;
    if (IsPlayerCharacter(seat)) return Services().NextPlayerStripPart(Resolve(seat.mActor)) != NO_STRIP_PART;
    // A stage has a model by its index into the character names, or by the name the table set-up gave.
    for (int32_t stage = seat.mStripStage < 0 ? 0 : seat.mStripStage; stage < tPokerSeat::LAST_STRIP_STAGE; ++stage) {
        const char* name = mOutfitParts[index][stage];
        if (seat.mStripModels[stage] != 0 || (name != nullptr && name[0] != '\0')) return true;
    }
    return false;
}

void cPokerGame::QueueBustAnimation(int32_t index) {
    if (index < 0 || index >= tPokerSeat::NUM_SEATS) return;
    const tPokerSeat& seat = mSeats[index];
    tPokerSeatAnimation request;
    request.mSeat = index;
    request.mCameraKind = CAMERA_FIRST_SEAT + index;
    if (mClothingLeft[index]) {
        // Held within the stages, since it indexes both the strip reactions and the part values.
        const int32_t stage =
            seat.mStripStage < 0 ? 0 : seat.mStripStage > tPokerSeat::LAST_STRIP_STAGE ? tPokerSeat::LAST_STRIP_STAGE
                                                                                        : seat.mStripStage;
        int32_t reaction = seat.mPlayer->mReactions[cPokerPlayer::FIRST_STRIP_REACTION + stage];
        int32_t camera = StripCameraStep(index, seat.mStripPartValues[stage]);
        if (IsPlayerCharacter(seat)) {
            // The player character's part kind picks its own reaction and camera.
            const int32_t part = Services().NextPlayerStripPart(Resolve(seat.mActor));
            // A part kind outside the tables keeps the reaction and camera of the seat's stage
            // chosen above.
            if (part >= 0 && part < NUM_PLAYER_STRIP_PARTS) {
                reaction = PLAYER_STRIP_REACTIONS[part];
                camera = PLAYER_STRIP_CAMERAS[part];
            }
        }
        request.mAnimationState = tPokerSeatAnimation::STRIP;
        request.mReaction = reaction;
        request.mFlag = true;
        SetCameraStep(camera);
        // Keeps the presentation busy and lets EndHand go on without its pause. The next showdown
        // or new hand clears it.
        mStripStep = true;
    } else {
        request.mAnimationState = tPokerSeatAnimation::KNOCKED_OUT;
        request.mReaction = Reaction(index, REACTION_KNOCKED_OUT);
        request.mActionCodes[index] = tPokerSeatAnimation::RESULT_KNOCKED_OUT;
        SetCameraStep(CAMERA_FIRST_SEAT + index);
        // The player knocked out of a table with no one left to play for them has lost to the high rollers.
        if (IsPlayerCharacter(seat) && mHumanSeats <= 0) {
            Services().SetPendingMissionEvent("HIGHROLLERS_LOST");
            Services().SetSendMissionEventOnLeave();
        }
    }
    if (mHost) QueueAnimation(request);
}

// Replaces the client's own payout by the host's, which may differ in who got the odd chips. All
// checks come before the first change, so refused results leave the table as it was; accepted ones
// are taken once per showdown.
bool cPokerGame::ApplyShowdownResults(const int32_t (&codes)[NUM_SEATS], const int32_t (&amounts)[NUM_SEATS]) {
    if (mHost || mShowdownResultsTaken || mGameState != STATE_PLAYING || mPhase != PHASE_END_OF_HAND) return false;
    int64_t announced = 0;
    int64_t paid = 0;
    int32_t own[NUM_SEATS] = {};
    for (const tShowdownPlace& place : mShowdown)
        if (IsSeat(place.mSeat)) own[place.mSeat] = place.mWinnings;
    for (int32_t seat = 0; seat < NUM_SEATS; ++seat) {
        // A code is set exactly for the seats that reached the showdown here. A mismatch means
        // that the two tables do not describe the same hand.
        if (amounts[seat] < 0 || (codes[seat] != 0) != mReachedShowdown[seat]) return false;
        if (!mReachedShowdown[seat] && amounts[seat] != 0) return false;
        announced += amounts[seat];
        paid += own[seat];
    }
    // Only the split may differ, not the total, so no chips appear or vanish.
    if (announced != paid) return false;
    for (int32_t seat = 0; seat < NUM_SEATS; ++seat) {
        if (mSeats[seat].mChips - own[seat] + amounts[seat] < 0) return false;
    }
    // The winnings were added at the showdown, so only the difference is applied: own shares of
    // 151 and 150 against the host's 150 and 151 move one chip from the first seat to the second.
    for (int32_t seat = 0; seat < NUM_SEATS; ++seat) mSeats[seat].mChips += amounts[seat] - own[seat];
    for (tShowdownPlace& place : mShowdown)
        if (IsSeat(place.mSeat)) place.mWinnings = amounts[place.mSeat];
    mShowdownResultsTaken = true;
    return true;
}

// Busy while a strip step runs, a request waits or a seated actor is in some state other than a
// resting one. The actors are checked up to the number of players, which fits because
// EliminationStep moves eliminated seats behind the rest.
bool cPokerGame::IsPresentationBusy() {
    if (mStripStep) return true;
    for (const tPokerSeatAnimation& request : mAnimations)
        if (!request.IsFree() && request.mSeat != NO_SEAT) return true;
    for (int32_t index = 0; index < mNumPlayers && index < NUM_SEATS; ++index) {
        const tPokerSeat& seat = mSeats[index];
        cGameActor* actor = Resolve(seat.mActor);
        if (actor == nullptr) continue;
        const int32_t state = Services().GetActorAnimationState(actor);
        bool resting = false;
        for (int32_t rest : RESTING_STATES) resting = resting || state == rest;
        if (!resting) return true;
    }
    return false;
}

void cPokerGame::AdvanceCameraStep() {
    if (!mCameraSequence) return;
    if (mCameraStep > LAST_CAMERA_SEQUENCE_STEP) {
        mCameraSequence = false;
        return;
    }
    // Only every fourth call moves the camera on. Deal resets the counter, so its sequence holds
    // the first step for four calls, and it ends once the step has passed the last one.
    if (++mCameraCalls % 4 != 0) return;
    SetCameraStep(mCameraStep + 1);
    tPokerAnnouncement sync;
    sync.mKind = 8;
    sync.mUpdateType = SYNC_ALL;
    Announce(sync);
}
