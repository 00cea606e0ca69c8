// The giant machine's games: the deal, the draw and the hand categories of video poker, the blackjack
// table's moves, values and results, and the roulette wheel's bets, returns and history.
#include "source/common/ai/casinostate/casinorules.h"

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/timer.h"

namespace casinorules {

namespace {

// Runs the three games' rules on records owned by the caller, and keeps no state of its own
// besides the random stream it draws from. Video poker is a two-step cycle in which the caller
// must store the returned state before the next call, while the blackjack moves write the round
// state into the table themselves. Blackjack draws all ten cards at the deal, so later moves only
// raise the shown counts, and every finished round passes through the dealer's play or already
// shows both dealer cards. Roulette checks a pocket against a bet type and index, then scales the
// stake by that type's return.
constexpr int32_t POKER_MULTIPLIERS[NUM_POKER_CATEGORIES] = {0, 5, 15, 25, 50, 75, 150, 250, 500, 5000};
constexpr int32_t POKER_HAND_NAME_IDS[NUM_POKER_CATEGORIES] = {1, 5600, 5601, 5602, 5603, 5604, 5605, 5609, 5610, 5611};
constexpr int32_t CARD_FIELD_BITS = 6;
constexpr int32_t BLACKJACK = 21;
// A bust total up to this limit is still reported as itself; above it BlackjackHandValue answers
// 0. A hit from 20 or less adds at most 10, so 30 is the highest total a hit can reach.
constexpr int32_t BUST_LIMIT = 30;

constexpr int32_t Rank(int32_t card) { return card / NUM_SUITS; }
constexpr int32_t Suit(int32_t card) { return card % NUM_SUITS; }

int32_t ClampCount(int32_t count, int32_t most) { return count < 0 ? 0 : (count > most ? most : count); }

bool Contains(const int32_t* cards, int32_t count, int32_t card) {
    for (int32_t i = 0; i < count; ++i)
        if (cards[i] == card) return true;
    return false;
}

// A card from the random stream that none of the taken cards is.
int32_t DrawCard(const int32_t* taken, int32_t count) {
    // Redraws until the card is new, so the taken cards must never fill the deck or the loop would
    // not end. The callers here pass nine cards at most.
    for (;;) {
        const int32_t card = static_cast<int32_t>(Rand(RANDOM_STREAM) % NUM_CARDS_IN_DECK);
        if (!Contains(taken, count, card)) return card;
    }
}

// ---- Blackjack steps ----

bool IsBust(int32_t value) { return value == 0 || value > BLACKJACK; }

// The count must be exactly two: a 21 made with three or more cards is an ordinary 21 and ranks
// below this in BlackjackResult.
bool IsTwoCardBlackjack(const int32_t* cards, int32_t count) {
    return count == 2 && BlackjackHandValue(cards, count) == BLACKJACK;
}

// The dealer draws to 17 while the player still stands a chance; otherwise it only turns its second
// card. With all five shown it stands whatever their total, as the player's hand stops at five.
void DealerPlay(tHugeBlackjack& table) {
    const int32_t player = BlackjackHandValue(table.mPlayerCards, table.mPlayerCount);
    if (!IsBust(player) && !IsTwoCardBlackjack(table.mPlayerCards, table.mPlayerCount)) {
        // The cards are already in the record, so drawing only means showing one more. A shown 10
        // and 6 make 16, so a third card is turned; at 17, soft or hard, the loop stops.
        while (table.mDealerCount < tHugeBlackjack::NUM_CARDS &&
               BlackjackHandValue(table.mDealerCards, table.mDealerCount) < DEALER_STANDS_ON)
            ++table.mDealerCount;
    } else if (table.mDealerCount < 2) {
        table.mDealerCount = 2;
    }
}

int32_t EndRound(tHugeBlackjack& table) {
    // The dealer's count has to be final before the round is marked over, because BlackjackResult
    // judges only the shown cards.
    DealerPlay(table);
    table.mState = 0;
    return 0;
}

// ---- Roulette coverage ----

// The top-left number of each corner; a corner covers it, the next number and the two below them.
constexpr int32_t CORNER_FIRSTS[] = {1, 2, 4, 5, 7, 8, 10, 11, 13, 14, 16, 17, 19, 20, 22, 23, 25, 26, 28, 29, 31, 32};
constexpr int32_t NUM_CORNERS = static_cast<int32_t>(sizeof(CORNER_FIRSTS) / sizeof(CORNER_FIRSTS[0]));
// Indexed by bet type, like the index counts below. Type 0 has no indices and returns 0, so it can
// never win.
constexpr int32_t ROULETTE_RETURNS[NUM_BET_TYPES] = {0, 2, 2, 2, 3, 3, 6, 7, 9, 12, 18, 18, 36};
// The number of indices each type has.
constexpr int32_t ROULETTE_INDICES[NUM_BET_TYPES] = {0, 2, 2, 2, 3, 3, 11, 1, NUM_CORNERS, 12, 33, 25, NUM_POCKETS};

constexpr bool IsNumber(int32_t pocket) { return pocket >= 1 && pocket <= 36; }

constexpr bool IsRedNumber(int32_t pocket) {
    switch (pocket) {
        case 1:
        case 3:
        case 5:
        case 7:
        case 9:
        case 12:
        case 14:
        case 16:
        case 18:
        case 19:
        case 21:
        case 23:
        case 25:
        case 27:
        case 30:
        case 32:
        case 34:
        case 36: return true;
        default: return false;
    }
}

bool Covers(int32_t pocket, int32_t type, int32_t index) {
    switch (type) {
        // Types 1 to 6 and 9 to 10 test IsNumber first. For type 2 this matters most: without it
        // pocket 0 would win as even and pocket 37 as odd.
        case 1: return IsNumber(pocket) && (IsRedNumber(pocket) ? 1 : 0) == index;
        case 2: return IsNumber(pocket) && pocket % 2 == index;
        case 3: return IsNumber(pocket) && (pocket > 18 ? 1 : 0) == index;
        case 4: return IsNumber(pocket) && (pocket - 1) % 3 == index;
        case 5: return IsNumber(pocket) && (pocket - 1) / 12 == index;
        // Two neighbouring rows of three: index 0 covers 1 to 6, index 1 covers 4 to 9 and index
        // 10 covers 31 to 36.
        case 6: return IsNumber(pocket) && pocket >= 3 * index + 1 && pocket <= 3 * index + 6;
        case 7: return pocket == 0 || pocket == POCKET_DOUBLE_ZERO || (pocket >= 1 && pocket <= 3);
        case 8: {
            // The index is not checked here; RouletteBetCovers has to keep it inside the table.
            // Index 2 gives first 4, which covers 4, 5, 7 and 8.
            const int32_t first = CORNER_FIRSTS[index];
            return pocket == first || pocket == first + 1 || pocket == first + 3 || pocket == first + 4;
        }
        case 9: return IsNumber(pocket) && pocket >= 3 * index + 1 && pocket <= 3 * index + 3;
        // A number and the one a row below it: index 0 pairs 1 with 4, and index 32 pairs 33 with
        // 36.
        case 10: return IsNumber(pocket) && (pocket == index + 1 || pocket == index + 4);
        case 11: {
            if (index == 0) return pocket == 0 || pocket == POCKET_DOUBLE_ZERO;
            // Odd indices pair the row's first two numbers, even ones its last two.
            const int32_t row = (index + 1) / 2;
            // Index 1 gives row 1 and the pair 1 and 2, index 2 the same row with 2 and 3, and
            // index 24 gives row 12 with 35 and 36.
            const int32_t first = index % 2 == 1 ? 3 * row - 2 : 3 * row - 1;
            return IsNumber(pocket) && (pocket == first || pocket == first + 1);
        }
        case 12: return pocket == index;
        default: return false;
    }
}

}  // namespace

// ---- Video poker ----

int32_t VideoPokerDealOrDraw(tHugeVideoPoker& machine) {
    constexpr int32_t CARDS = tHugeVideoPoker::NUM_CARDS;
    if (machine.mState == 0) {
        for (int32_t i = 0; i < CARDS; ++i) {
            // Only the i cards dealt so far are compared, so what an earlier round left in the
            // later slots does not limit the draw.
            machine.mHand[i] = DrawCard(machine.mHand, i);
            machine.mHeld[i] = false;
        }
        return 1;
    }
    if (machine.mState != 1) return machine.mState;
    // A discarded card stays taken, so it cannot come back in the same round.
    int32_t taken[CARDS * 2];
    int32_t count = 0;
    // All five old cards go in before any is replaced. With nothing held, five new ones follow and
    // fill the ten slots exactly.
    for (int32_t card : machine.mHand) taken[count++] = card;
    for (int32_t i = 0; i < CARDS; ++i) {
        if (machine.mHeld[i]) continue;
        machine.mHand[i] = DrawCard(taken, count);
        taken[count++] = machine.mHand[i];
    }
    return 0;
}

int32_t VideoPokerEvaluate(const int32_t (&cards)[tHugeVideoPoker::NUM_CARDS]) {
    int32_t perSuit[NUM_SUITS] = {};
    int32_t perRank[NUM_RANKS] = {};
    for (int32_t card : cards) {
        if (!IsCard(card)) continue;
        ++perSuit[Suit(card)];
        ++perRank[Rank(card)];
    }
    bool flush = false;
    for (int32_t count : perSuit) flush = flush || count == tHugeVideoPoker::NUM_CARDS;
    // The flush is entered first, so the rank scan can raise it to a straight flush. Distinct
    // cards of one suit have distinct ranks, so a dealt flush never meets the pair branches.
    int32_t result = flush ? CATEGORY_FLUSH : 0;
    // The ace also counts below the deuce, so the run starts at one when the hand holds it.
    int32_t run = perRank[RANK_ACE] > 0 ? 1 : 0;
    int32_t pairRank = -1;
    for (int32_t rank = 0; rank < NUM_RANKS; ++rank) {
        const int32_t count = perRank[rank];
        if (count == 2) {
            pairRank = rank;
            // Groups combine in either order: a pair after three of a kind turns 3 into 6, a
            // second pair turns 1 into 2, and three of a kind after a pair turns 1 into 6 in the
            // next branch.
            result = result == 3 ? 6 : (result == 1 ? 2 : (result < 1 ? 1 : result));
        } else if (count == 3) {
            result = (result == 1 || result == 2) ? 6 : (result < 3 ? 3 : result);
        } else if (count == 4) {
            result = 7;
        }
        // Here run counts the consecutive ranks before this one, so four plus the current rank
        // make five. With ace, 2, 3, 4 and 5 it starts at 1 and reaches 4 when the five is
        // scanned.
        if (count > 0 && run >= 4) {
            if (result < CATEGORY_STRAIGHT)
                result = CATEGORY_STRAIGHT;
            else if (result == CATEGORY_FLUSH)
                result = CATEGORY_STRAIGHT_FLUSH;
            // The ace is the last rank scanned, so a run ending on it is ten to ace. An ace used
            // low completes its run at the five and stays a straight flush.
            if (flush && rank == RANK_ACE) result = CATEGORY_CROWN_FLUSH;
        }
        run = count > 0 ? run + 1 : 0;
    }
    // A lone pair pays from jacks up.
    if (result == CATEGORY_JACKS_OR_BETTER && pairRank < RANK_JACK) result = 0;
    return result;
}

int32_t VideoPokerEvaluate(const tHugeVideoPoker& machine) { return VideoPokerEvaluate(machine.mHand); }

int32_t VideoPokerMultiplier(int32_t category) {
    return category >= 0 && category < NUM_POKER_CATEGORIES ? POKER_MULTIPLIERS[category] : 0;
}

int32_t VideoPokerPayout(const tHugeVideoPoker& machine) { return VideoPokerMultiplier(VideoPokerEvaluate(machine)); }

int32_t VideoPokerHandNameId(int32_t category) {
    return category >= 0 && category < NUM_POKER_CATEGORIES ? POKER_HAND_NAME_IDS[category] : POKER_HAND_NAME_IDS[0];
}

int32_t VideoPokerTotalBet(const tHugeVideoPoker& machine) {
    // Summed in 64 bits so that large bets cannot overflow before the total is clamped to the
    // int32_t range.
    int64_t total = 0;
    for (int32_t bet : machine.mCredits) total += bet;
    return total > INT32_MAX ? INT32_MAX : (total < INT32_MIN ? INT32_MIN : static_cast<int32_t>(total));
}

int32_t VideoPokerHandCode(const int32_t* cards, int32_t count) {
    count = cards != nullptr ? ClampCount(count, tHugeVideoPoker::NUM_CARDS) : 0;
    uint32_t code = 0;
    for (int32_t i = 0; i < tHugeVideoPoker::NUM_CARDS; ++i) {
        // Adding 1 keeps card 0 apart from an empty field. Five cards of code 0 give 1 in each
        // field, which is NO_HAND_CODE, while a null pointer or a count of 0 gives 0. Five fields
        // use 30 bits, so the code is never negative for valid cards.
        const uint32_t field = i < count ? (static_cast<uint32_t>(cards[i]) + 1u) & 0x3Fu : 0u;
        code = (code << CARD_FIELD_BITS) | field;
    }
    return static_cast<int32_t>(code);
}

void VideoPokerReset(tHugeVideoPoker& machine) {
    for (int32_t i = 0; i < tHugeVideoPoker::NUM_CARDS; ++i) {
        machine.mHand[i] = 0;
        machine.mHeld[i] = false;
    }
    for (int32_t& bet : machine.mCredits) bet = 0;
}

// ---- Blackjack ----

int32_t BlackjackHandValue(const int32_t* cards, int32_t count) {
    count = cards != nullptr ? ClampCount(count, tHugeBlackjack::NUM_CARDS) : 0;
    int32_t low = 0;
    bool ace = false;
    for (int32_t i = 0; i < count; ++i) {
        if (!IsCard(cards[i])) continue;
        const int32_t rank = Rank(cards[i]);
        if (rank == RANK_ACE) {
            ace = true;
            low += 1;
        } else {
            // Ranks 0 to 8 are worth 2 to 10, and jack, queen and king 10 each. The ace has the
            // highest rank, so it must be caught before this line.
            low += rank < RANK_JACK ? rank + 2 : 10;
        }
    }
    // At most one ace can count 11 without passing 21.
    if (ace && low + 10 <= BLACKJACK) return low + 10;
    if (low <= BLACKJACK) return low;
    return low <= BUST_LIMIT ? low : 0;
}

int32_t BlackjackDeal(tHugeBlackjack& table) {
    constexpr int32_t CARDS = tHugeBlackjack::NUM_CARDS;
    int32_t taken[CARDS * 2];
    int32_t count = 0;
    for (int32_t& card : table.mDealerCards) {
        card = DrawCard(taken, count);
        taken[count++] = card;
    }
    for (int32_t& card : table.mPlayerCards) {
        card = DrawCard(taken, count);
        taken[count++] = card;
    }
    table.mDealerCount = 1;
    table.mPlayerCount = 2;
    // Both dealer cards are tested although only one is shown yet. EndRound then turns the second
    // one, whether or not the player has a blackjack too.
    if (IsTwoCardBlackjack(table.mDealerCards, 2)) return EndRound(table);
    if (IsTwoCardBlackjack(table.mPlayerCards, 2)) {
        table.mDealerCount = 2;
        table.mState = 0;
        return 0;
    }
    table.mState = 1;
    return 1;
}

int32_t BlackjackHit(tHugeBlackjack& table) {
    if (table.mState != 1) return table.mState;
    if (table.mPlayerCount < tHugeBlackjack::NUM_CARDS) ++table.mPlayerCount;
    const int32_t value = BlackjackHandValue(table.mPlayerCards, table.mPlayerCount);
    // Reaching 21 ends the round without a stand, and the fifth card ends it because no further
    // card exists to show.
    if (IsBust(value) || value == BLACKJACK || table.mPlayerCount == tHugeBlackjack::NUM_CARDS) return EndRound(table);
    return 1;
}

bool BlackjackCanDouble(const tHugeBlackjack& table, int32_t money) {
    // The money is compared with the current bet, as that is the amount a double adds. It is
    // passed by value, so BlackjackDoubleDown changes only the table's bet and charging the player
    // is left to the caller.
    return table.mState == 1 && table.mPlayerCount == 2 && table.mCardsDealt == 0 && table.mCredits >= 0 &&
           money >= table.mCredits;
}

int32_t BlackjackDoubleDown(tHugeBlackjack& table, int32_t money) {
    if (!BlackjackCanDouble(table, money)) return table.mState;
    table.mCredits += table.mCredits;
    ++table.mPlayerCount;
    return EndRound(table);
}

int32_t BlackjackStand(tHugeBlackjack& table) {
    if (table.mState != 1) return table.mState;
    return EndRound(table);
}

// Meaningful once the round state is 0; before that the dealer's shown count is not final. A bet
// of 10 with result 5 pays 25 by the header's formula.
int32_t BlackjackResult(const tHugeBlackjack& table) {
    const int32_t player = BlackjackHandValue(table.mPlayerCards, table.mPlayerCount);
    const int32_t dealer = BlackjackHandValue(table.mDealerCards, table.mDealerCount);
    if (player == 0) return RESULT_LOSE;
    // The player's blackjack pays even against the dealer's.
    if (IsTwoCardBlackjack(table.mPlayerCards, table.mPlayerCount)) return RESULT_BLACKJACK;
    // Comes before the totals are compared, or a player's 21 in three or more cards would push
    // against the dealer's two-card 21.
    if (IsTwoCardBlackjack(table.mDealerCards, table.mDealerCount)) return RESULT_LOSE;
    // The player's bust is settled before the dealer's, so a player over 21 loses whatever the
    // dealer holds.
    if (player > BLACKJACK) return RESULT_LOSE;
    if (dealer > BLACKJACK) return RESULT_WIN;
    if (player == dealer) return RESULT_PUSH;
    return player > dealer ? RESULT_WIN : RESULT_LOSE;
}

// Restores the whole record to its initial values, bet and round state included, whereas
// VideoPokerReset leaves its machine's state alone.
void BlackjackReset(tHugeBlackjack& table) { table = tHugeBlackjack{}; }

void CasinoReset(cCasinoState& casino) {
    VideoPokerReset(casino.GetVideoPoker());
    BlackjackReset(casino.GetBlackjack());
}

// ---- Roulette ----

int32_t RouletteSpin() { return static_cast<int32_t>(Rand(RANDOM_STREAM) % NUM_POCKETS); }

bool RouletteBetCovers(int32_t pocket, int32_t type, int32_t index) {
    if (pocket < 0 || pocket >= NUM_POCKETS || type < 0 || type >= NUM_BET_TYPES) return false;
    // The type has to be checked before this lookup, and this check in turn keeps the corner
    // table's index in range for Covers.
    if (index < 0 || index >= ROULETTE_INDICES[type]) return false;
    return Covers(pocket, type, index);
}

int32_t RouletteTargetCount(int32_t type) { return type >= 1 && type < NUM_BET_TYPES ? ROULETTE_INDICES[type] : 0; }

int32_t RouletteReturn(int32_t type) { return type >= 0 && type < NUM_BET_TYPES ? ROULETTE_RETURNS[type] : 0; }

int32_t RouletteWinnings(int32_t pocket, int32_t type, int32_t index, int32_t amount) {
    if (amount <= 0 || !RouletteBetCovers(pocket, type, index)) return 0;
    // The product is formed in 64 bits: 100 on a corner gives 900, while 60,000,000 on a single
    // number would give 2,160,000,000 and is held at INT32_MAX.
    const int64_t won = static_cast<int64_t>(amount) * RouletteReturn(type);
    return won > INT32_MAX ? INT32_MAX : static_cast<int32_t>(won);
}

bool RoulettePushHistory(tHugeRoulette& wheel, int32_t pocket) {
    if (pocket < 0 || pocket >= NUM_POCKETS) {
        dbPrintf("Roulette: pocket %d is not on the wheel, not kept in the history\n", pocket);
        return false;
    }
    // Moves from the oldest slot forward, so each entry is copied before it is overwritten; the
    // other direction would spread the newest entry over all of them.
    for (int32_t i = tHugeRoulette::NUM_HISTORY - 1; i > 0; --i) wheel.mHistory[i] = wheel.mHistory[i - 1];
    wheel.mHistory[0] = pocket;
    return true;
}

int32_t RouletteHistory(const tHugeRoulette& wheel, int32_t position) {
    return position >= 0 && position < tHugeRoulette::NUM_HISTORY ? wheel.mHistory[position] : -1;
}

COORD4 RoulettePocketColour(int32_t pocket) {
    if (!IsNumber(pocket)) return COORD4(0.25f, 0.784f, 0.25f, 1.0f);
    return IsRedNumber(pocket) ? COORD4(0.58f, 0.25f, 0.25f, 1.0f) : COORD4(0.376f, 0.376f, 0.376f, 1.0f);
}

}  // namespace casinorules
