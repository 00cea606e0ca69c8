// The poker table's card arithmetic: deck, classification, comparisons and the best five of seven.
#include "source/common/economy/poker/handevaluator.h"

#include "library/systemlib/common/timer.h"

namespace {

constexpr int32_t POKER_RANDOM_STREAM = 3;
// Ranks run from 0 for the deuce to 12 for the ace, so a card's rank is its face number less two.
constexpr int32_t RANK_ACE = 12;
constexpr int32_t RANK_FIVE = 3;
constexpr int32_t LOW_CARD_BELOW = 4;   // deuce to five
constexpr int32_t HIGH_CARD_ABOVE = 8;  // jack to ace
constexpr int32_t MAX_PICKS = 100;
constexpr int32_t HAND_SIZE = 5;

enum class eDrawLimit { NONE, LOW, HIGH };

// LOW accepts ranks 0 to 3 and HIGH 9 to 12; the six to the ten meet neither.
bool MeetsLimit(const tPokerCard& card, eDrawLimit limit) {
    switch (limit) {
        case eDrawLimit::LOW: return card.mRank < LOW_CARD_BELOW;
        case eDrawLimit::HIGH: return card.mRank > HIGH_CARD_ABOVE;
        default: return true;
    }
}

bool IsStraightCategory(int32_t category) { return category == HAND_STRAIGHT || category == HAND_STRAIGHT_FLUSH; }

// A straight held as ace then five is the five-high one.
bool IsFiveHighStraight(const tPokerHand& hand) {
    // Relies on the order left by ClassifyFiveCards, which keeps the ace in front: 12, 3, 2, 1, 0.
    return hand.mCards[0].mRank == RANK_ACE && hand.mCards[1].mRank == RANK_FIVE;
}

// The comparison of two classified hands.
int32_t CompareClassified(const tPokerHand& a, const tPokerHand& b) {
    // Relies on the category values rising with the strength of the hand.
    if (a.mCategory != b.mCategory) return a.mCategory > b.mCategory ? 1 : -1;
    // Two hands of missing or repeated cards hold nothing to compare.
    if (a.mCategory == HAND_INVALID) return 0;
    if (IsStraightCategory(a.mCategory)) {
        // Without this the ace in front would make the lowest straight beat a six-high one, 12
        // against 4.
        const bool lowA = IsFiveHighStraight(a), lowB = IsFiveHighStraight(b);
        if (lowA != lowB) return lowA ? -1 : 1;
    }
    // Made cards stand before kickers, so the first difference decides. Suits never break a tie.
    for (int32_t slot = 0; slot < HAND_SIZE; ++slot) {
        if (a.mCards[slot].mRank != b.mCards[slot].mRank) return a.mCards[slot].mRank > b.mCards[slot].mRank ? 1 : -1;
    }
    return 0;
}

}  // namespace

// Slot 0 is rank 0, suit 0 and slot 51 is rank 12, suit 3. The order stays fixed because Draw does
// the random picking.
void cPokerDeck::Reset() {
    for (int32_t slot = 0; slot < NUM_CARDS; ++slot)
        mCards[slot] = {slot / tPokerCard::NUM_SUITS, slot % tPokerCard::NUM_SUITS};
    mCount = NUM_CARDS;
}

// The bias sets how often a draw is limited. Below neutral, a roll from 0 to 49 that reaches the
// bias asks for a low card: at 20 that is 30 rolls in 50. Above neutral it mirrors this for high
// cards, so 80 gives the same share.
tPokerCard cPokerDeck::Draw(int32_t bias) {
    if (mCount <= 0) return {};
    eDrawLimit limit = eDrawLimit::NONE;
    if (bias < NEUTRAL_BIAS) {
        if (static_cast<int32_t>(Rand(POKER_RANDOM_STREAM) % 50) >= bias) limit = eDrawLimit::LOW;
    } else if (bias > NEUTRAL_BIAS) {
        if (static_cast<int32_t>(Rand(POKER_RANDOM_STREAM) % 50) >= 100 - bias) limit = eDrawLimit::HIGH;
    }
    // When no live card meets the limit in a hundred picks, the last pick stands.
    int32_t index = 0;
    for (int32_t pick = 0; pick < MAX_PICKS; ++pick) {
        index = static_cast<int32_t>(Rand(POKER_RANDOM_STREAM) % static_cast<uint32_t>(mCount));
        if (MeetsLimit(mCards[index], limit)) break;
    }
    const tPokerCard drawn = mCards[index];
    // The drawn card trades places with the last live one. Slots below mCount stay live and those
    // from mCount on hold the dealt cards, which Return depends on.
    --mCount;
    mCards[index] = mCards[mCount];
    mCards[mCount] = drawn;
    return drawn;
}

bool cPokerDeck::Return(const tPokerCard& card) {
    if (!card.IsCard()) return false;
    // Only the dealt part is searched, so a card still in the deck cannot be returned a second
    // time.
    for (int32_t slot = mCount; slot < NUM_CARDS; ++slot) {
        if (mCards[slot].mRank != card.mRank || mCards[slot].mSuit != card.mSuit) continue;
        mCards[slot] = mCards[mCount];
        mCards[mCount] = card;
        ++mCount;
        return true;
    }
    return false;
}

// Reads the first five slots and reorders them. A missing or repeated card returns before anything
// is written back, leaving the cards as they were and the category invalid.
PokerHandCategory ClassifyFiveCards(tPokerHand& hand) {
    hand.mCategory = HAND_INVALID;
    bool present[tPokerCard::NUM_RANKS][tPokerCard::NUM_SUITS] = {};
    int32_t rankCounts[tPokerCard::NUM_RANKS] = {};
    int32_t suitCounts[tPokerCard::NUM_SUITS] = {};
    tPokerCard sorted[HAND_SIZE];
    for (int32_t i = 0; i < HAND_SIZE; ++i) {
        const tPokerCard card = hand.mCards[i];
        if (!card.IsCard() || present[card.mRank][card.mSuit]) return HAND_INVALID;
        present[card.mRank][card.mSuit] = true;
        ++rankCounts[card.mRank];
        ++suitCounts[card.mSuit];
        // Highest rank first; a card tying an earlier one stays behind it.
        int32_t at = i;
        while (at > 0 && sorted[at - 1].mRank < card.mRank) {
            sorted[at] = sorted[at - 1];
            --at;
        }
        sorted[at] = card;
    }

    // The ace is scanned once more as the lowest card, for the five-high straight.
    int32_t run = 0;
    bool straight = false;
    int32_t highPair = -1, lowPair = -1, three = -1, four = -1;
    // For A-5-4-3-2 the run starts at the ace, breaks at the king, reaches 4 at the deuce and 5
    // with the ace counted again. Q-K-A-2-3 gets no further than 3, so a straight cannot wrap
    // round.
    for (int32_t step = RANK_ACE; step >= -1; --step) {
        const bool trailingAce = step < 0;
        const int32_t rank = trailingAce ? RANK_ACE : step;
        if (rankCounts[rank] == 1) {
            if (++run == HAND_SIZE) straight = true;
        } else if (!trailingAce) {
            run = 0;
        }
        // The second look at the ace serves the run only; a pair of aces would otherwise be
        // recorded as two pairs.
        if (trailingAce) continue;
        switch (rankCounts[rank]) {
            case 2:
                // The scan goes downwards, so the first pair met is the higher one.
                if (highPair < 0)
                    highPair = rank;
                else
                    lowPair = rank;
                break;
            case 3: three = rank; break;
            case 4: four = rank; break;
            default: break;
        }
    }
    bool flush = false;
    for (int32_t count : suitCounts) flush = flush || count == HAND_SIZE;

    PokerHandCategory category = HAND_HIGH_CARD;
    int32_t made[2] = {-1, -1};  // the ranks that come first, in order
    // Tested from the strongest down, since a hand can fit several: a full house also has three of
    // a kind and a pair.
    if (straight && flush)
        category = HAND_STRAIGHT_FLUSH;
    else if (four >= 0) {
        category = HAND_FOUR_OF_A_KIND;
        made[0] = four;
    } else if (three >= 0 && highPair >= 0) {
        category = HAND_FULL_HOUSE;
        made[0] = three;
        made[1] = highPair;
    } else if (flush)
        category = HAND_FLUSH;
    else if (straight)
        category = HAND_STRAIGHT;
    else if (three >= 0) {
        category = HAND_THREE_OF_A_KIND;
        made[0] = three;
    } else if (lowPair >= 0) {
        category = HAND_TWO_PAIR;
        made[0] = highPair;
        made[1] = lowPair;
    } else if (highPair >= 0) {
        category = HAND_ONE_PAIR;
        made[0] = highPair;
    }

    // The made cards first, then the kickers, each group highest first.
    int32_t out = 0;
    for (int32_t rank : made) {
        if (rank < 0) continue;
        for (const tPokerCard& card : sorted)
            if (card.mRank == rank) hand.mCards[out++] = card;
    }
    // Unused places in made hold -1, which matches no card. So 9-K-4-9-K comes out as K-K-9-9-4.
    for (const tPokerCard& card : sorted)
        if (card.mRank != made[0] && card.mRank != made[1]) hand.mCards[out++] = card;
    hand.mCategory = category;
    return category;
}

// A category already set is trusted. Whoever changes a hand's cards must set it back to
// HAND_INVALID, or the old result is compared.
int32_t CompareFiveCardHands(tPokerHand& a, tPokerHand& b) {
    if (a.mCategory == HAND_INVALID) ClassifyFiveCards(a);
    if (b.mCategory == HAND_INVALID) ClassifyFiveCards(b);
    return CompareClassified(a, b);
}

// Tries all 21 ways to leave two of the seven cards out, working from a copy because the hand is
// rewritten at the end.
PokerHandCategory EvaluateBestFive(tPokerHand& hand) {
    const tPokerHand seven = hand;
    tPokerHand best;
    for (int32_t slot = 0; slot < HAND_SIZE; ++slot) best.mCards[slot] = seven.mCards[slot];
    ClassifyFiveCards(best);
    int32_t unusedHigh = 6, unusedLow = 5;
    // Every pair of left-out slots once; only a strictly better candidate replaces, so the earliest
    // best stays.
    for (int32_t i = 6; i >= 1; --i) {
        for (int32_t j = i - 1; j >= 0; --j) {
            // Leaving out slots 5 and 6 is the starting candidate, already classified above.
            if (i == 6 && j == 5) continue;
            tPokerHand candidate;
            int32_t out = 0;
            for (int32_t slot = 0; slot < tPokerHand::NUM_SLOTS; ++slot)
                if (slot != i && slot != j) candidate.mCards[out++] = seven.mCards[slot];
            ClassifyFiveCards(candidate);
            if (CompareFiveCardHands(candidate, best) > 0) {
                best = candidate;
                unusedHigh = i;
                unusedLow = j;
            }
        }
    }
    for (int32_t slot = 0; slot < HAND_SIZE; ++slot) hand.mCards[slot] = best.mCards[slot];
    // The two cards left out go behind the best five, so the hand still holds all seven.
    hand.mCards[5] = seven.mCards[unusedLow];
    hand.mCards[6] = seven.mCards[unusedHigh];
    hand.mCount = tPokerHand::NUM_SLOTS;
    hand.mCategory = best.mCategory;
    return static_cast<PokerHandCategory>(best.mCategory);
}

// Works on cached categories as CompareFiveCardHands does. Only the first five slots are compared,
// so the two spare cards never decide.
int32_t CompareBestHands(tPokerHand& a, tPokerHand& b) {
    if (a.mCategory == HAND_INVALID) EvaluateBestFive(a);
    if (b.mCategory == HAND_INVALID) EvaluateBestFive(b);
    return CompareClassified(a, b);
}
