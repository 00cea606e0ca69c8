// The rules of the giant casino machine's three games over the scene's casino-state records: five-card
// draw video poker, blackjack against the dealer and double-zero roulette. The machine screens take
// the bets, call these rules and pay out; every card and spin comes from random stream 3.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/casinostate/casinostate.h"

namespace casinorules {

// A card is 4 x rank + suit; rank 0 is the deuce and rank 12 the ace.
constexpr int32_t NUM_CARDS_IN_DECK = 52;
constexpr int32_t NUM_RANKS = 13;
constexpr int32_t NUM_SUITS = 4;
constexpr int32_t RANK_JACK = 9;
constexpr int32_t RANK_ACE = 12;
constexpr int32_t RANDOM_STREAM = 3;
constexpr bool IsCard(int32_t card) { return card >= 0 && card < NUM_CARDS_IN_DECK; }

// ---- Video poker ----

constexpr int32_t NUM_POKER_CATEGORIES = 10;
constexpr int32_t CATEGORY_JACKS_OR_BETTER = 1;
constexpr int32_t CATEGORY_STRAIGHT = 4;
constexpr int32_t CATEGORY_FLUSH = 5;
constexpr int32_t CATEGORY_STRAIGHT_FLUSH = 8;
constexpr int32_t CATEGORY_CROWN_FLUSH = 9;
// The screen's mark of a machine with no hand dealt: five cards of code 0.
constexpr int32_t NO_HAND_CODE = 0x1041041;

// State 0 deals five new cards (held flags cleared) and answers 1; state 1 replaces every card not
// held and answers 0; any other state is answered unchanged. The caller stores the answer.
int32_t VideoPokerDealOrDraw(tHugeVideoPoker& machine);
// The category 0 to 9 of the five current cards.
int32_t VideoPokerEvaluate(const tHugeVideoPoker& machine);
int32_t VideoPokerEvaluate(const int32_t (&cards)[tHugeVideoPoker::NUM_CARDS]);
// The multiplier of the current category: 0, 5, 15, 25, 50, 75, 150, 250, 500 or 5000.
int32_t VideoPokerPayout(const tHugeVideoPoker& machine);
int32_t VideoPokerMultiplier(int32_t category);
// The front-end string id of a category's name; 1 (no name) for a category outside 0 to 9.
int32_t VideoPokerHandNameId(int32_t category);
int32_t VideoPokerTotalBet(const tHugeVideoPoker& machine);
// Each card code plus 1 in 6 bits, the first card highest, padded with zero fields to five; a count
// above 5 is taken as 5 and a negative one as 0.
int32_t VideoPokerHandCode(const int32_t* cards, int32_t count);
// Clears the cards, the held flags and the bets, not the state.
void VideoPokerReset(tHugeVideoPoker& machine);

// ---- Blackjack ----

constexpr int32_t RESULT_LOSE = 0;
constexpr int32_t RESULT_PUSH = 2;
constexpr int32_t RESULT_WIN = 4;
constexpr int32_t RESULT_BLACKJACK = 5;
constexpr int32_t DEALER_STANDS_ON = 17;

// The deal, after the screen set both counts to 5, the third count to 0 and the bet: five cards each,
// one dealer and two player cards shown; answers the new round state.
int32_t BlackjackDeal(tHugeBlackjack& table);
// One more player card; a value over 20 or a fifth card has the dealer play and ends the round.
int32_t BlackjackHit(tHugeBlackjack& table);
// Only in state 1 with exactly two player cards and no third hand, and when the money covers the
// bet once more.
bool BlackjackCanDouble(const tHugeBlackjack& table, int32_t money);
// Doubles the bet, shows one more card and has the dealer play (answers 0); a refused double changes
// nothing and answers the state.
int32_t BlackjackDoubleDown(tHugeBlackjack& table, int32_t money);
int32_t BlackjackStand(tHugeBlackjack& table);
// 0 lose, 2 push, 4 win, 5 blackjack: the payout is result x bet / 2.
int32_t BlackjackResult(const tHugeBlackjack& table);
// The best total of 21 or less; else the lowest total of 30 or less (bust); else 0. A count outside
// 0 to 5 is kept within it.
int32_t BlackjackHandValue(const int32_t* cards, int32_t count);
void BlackjackReset(tHugeBlackjack& table);

// Both machines' rounds cleared, as at a level restart.
void CasinoReset(cCasinoState& casino);

// ---- Roulette ----

constexpr int32_t NUM_POCKETS = 38;
constexpr int32_t POCKET_DOUBLE_ZERO = 37;
constexpr int32_t NUM_BET_TYPES = 13;

// A pocket drawn from the random stream.
int32_t RouletteSpin();
// amount x the type's return when the bet covers the pocket, else 0 (also for a pocket, type or index
// outside its range, or a negative amount); held at the largest value an int32_t carries.
int32_t RouletteWinnings(int32_t pocket, int32_t type, int32_t index, int32_t amount);
bool RouletteBetCovers(int32_t pocket, int32_t type, int32_t index);
int32_t RouletteReturn(int32_t type);
// The number of targets (indices) a bet type has; 0 for a type outside 1 to 12.
int32_t RouletteTargetCount(int32_t type);
// Shifts the history back and puts the pocket first; false (nothing changed) for a pocket outside
// 0 to 37.
bool RoulettePushHistory(tHugeRoulette& wheel, int32_t pocket);
// The entry at positions 0 to 4, -1 elsewhere.
int32_t RouletteHistory(const tHugeRoulette& wheel, int32_t position);
// Green for 0 and 00 (and any pocket off the wheel), red or black for the numbers; opaque.
COORD4 RoulettePocketColour(int32_t pocket);

}  // namespace casinorules
