// The card arithmetic of the poker table: cards and hand records, the deck with its biased draw, the
// five-card classification with the cards put in comparison order, the best five of seven, and the
// comparisons that decide a showdown. Pure functions over fixed records; nothing here allocates.
#pragma once

#include <cstdint>

// Rank 0 is the deuce up to 12 the ace; suit 0 to 3. The empty card (-2, -1) fills every slot that
// holds no card yet.
struct tPokerCard {
    static constexpr int32_t EMPTY_RANK = -2;
    static constexpr int32_t EMPTY_SUIT = -1;
    static constexpr int32_t NUM_RANKS = 13;
    static constexpr int32_t NUM_SUITS = 4;
    int32_t mRank = EMPTY_RANK;
    int32_t mSuit = EMPTY_SUIT;
    // Anything outside the ranks and suits counts as no card, so a malformed card never indexes a table.
    bool IsCard() const { return mRank >= 0 && mRank < NUM_RANKS && mSuit >= 0 && mSuit < NUM_SUITS; }
};

// A higher category beats a lower one; 0 is a hand not evaluated yet or holding a missing or repeated card.
enum PokerHandCategory : int32_t {
    HAND_INVALID = 0,
    HAND_HIGH_CARD = 1,
    HAND_ONE_PAIR = 2,
    HAND_TWO_PAIR = 3,
    HAND_THREE_OF_A_KIND = 4,
    HAND_STRAIGHT = 5,
    HAND_FLUSH = 6,
    HAND_FULL_HOUSE = 7,
    HAND_FOUR_OF_A_KIND = 8,
    HAND_STRAIGHT_FLUSH = 9,
};

// Five or seven cards; after evaluation the first five slots hold the chosen cards in comparison order
// and, for seven, the two unused cards follow in slots 5 and 6.
struct tPokerHand {
    static constexpr int32_t NUM_SLOTS = 7;
    int32_t mCount = 5;
    tPokerCard mCards[NUM_SLOTS];
    int32_t mCategory = HAND_INVALID;
};

// The live cards are the first mCount slots; drawn cards sit behind them.
class cPokerDeck {
public:
    static constexpr int32_t NUM_CARDS = 52;
    static constexpr int32_t NEUTRAL_BIAS = 50;
    // Slot 4 x rank + suit holds that card; all 52 live.
    void Reset();
    // One card drawn with the deal bias (0 to 100, 50 neutral) on random stream 3; the empty card, and
    // no change, when the deck is empty.
    tPokerCard Draw(int32_t bias);
    int32_t GetCount() const { return mCount; }
    const tPokerCard& GetCard(int32_t slot) const { return mCards[slot]; }
    // Puts a drawn card back among the live ones (the estimate returns folded hole cards this way); false
    // when the card is no card or is already live.
    bool Return(const tPokerCard& card);

private:
    tPokerCard mCards[NUM_CARDS];
    int32_t mCount = 0;
};

PokerHandCategory ClassifyFiveCards(tPokerHand& hand);
// 1 when a is better, -1 when b is, 0 on a tie; a side still of category 0 is classified first.
int32_t CompareFiveCardHands(tPokerHand& a, tPokerHand& b);
PokerHandCategory EvaluateBestFive(tPokerHand& hand);
// The showdown comparison of two seven-card records; a side of category 0 is evaluated first.
int32_t CompareBestHands(tPokerHand& a, tPokerHand& b);
