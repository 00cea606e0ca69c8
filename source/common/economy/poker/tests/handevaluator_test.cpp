// The hand evaluator: the five-card classification and its comparison order, the five-high straight,
// ties that suits never break, the best five of seven, and the biased draw of the deck.
#include "source/common/economy/poker/handevaluator.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "library/systemlib/common/timer.h"

namespace {

// Cards written as "As", "Td", "7h": rank 2-9, T, J, Q, K, A and suit c, d, h, s (0 to 3).
tPokerCard C(const char* text) {
    const std::string ranks = "23456789TJQKA", suits = "cdhs";
    return {static_cast<int32_t>(ranks.find(text[0])), static_cast<int32_t>(suits.find(text[1]))};
}

tPokerHand Hand(std::initializer_list<const char*> cards) {
    tPokerHand hand;
    int32_t slot = 0;
    for (const char* card : cards) hand.mCards[slot++] = C(card);
    hand.mCount = slot;
    return hand;
}

std::string Ranks(const tPokerHand& hand, int32_t count = 5) {
    const std::string ranks = "23456789TJQKA";
    std::string out;
    for (int32_t slot = 0; slot < count; ++slot)
        out += hand.mCards[slot].IsCard() ? ranks[hand.mCards[slot].mRank] : '-';
    return out;
}

TEST(PokerHands, FiveCardsClassifyAndTakeTheirComparisonOrder) {
    struct tCase {
        std::initializer_list<const char*> mCards;
        int32_t mCategory;
        const char* mOrder;
    };
    const tCase cases[] = {
        {{"Ah", "Kh", "Qh", "Jh", "Th"}, HAND_STRAIGHT_FLUSH, "AKQJT"},
        {{"3s", "As", "5s", "2s", "4s"}, HAND_STRAIGHT_FLUSH, "A5432"},
        {{"9c", "Kd", "9h", "9s", "9d"}, HAND_FOUR_OF_A_KIND, "9999K"},
        {{"4c", "Kd", "4h", "Ks", "4d"}, HAND_FULL_HOUSE, "444KK"},
        {{"2d", "Jd", "7d", "Qd", "3d"}, HAND_FLUSH, "QJ732"},
        {{"Ac", "5d", "4h", "3s", "2c"}, HAND_STRAIGHT, "A5432"},
        {{"8c", "Td", "9h", "Js", "7c"}, HAND_STRAIGHT, "JT987"},
        {{"Qc", "2d", "Qh", "Qs", "7c"}, HAND_THREE_OF_A_KIND, "QQQ72"},
        {{"5c", "Jd", "5h", "Js", "Ac"}, HAND_TWO_PAIR, "JJ55A"},
        {{"3c", "Kd", "6h", "3s", "9c"}, HAND_ONE_PAIR, "33K96"},
        {{"3c", "Kd", "6h", "Qs", "9c"}, HAND_HIGH_CARD, "KQ963"},
        // An ace-high run that wraps round to the deuce is no straight.
        {{"Qc", "Kd", "Ah", "2s", "3c"}, HAND_HIGH_CARD, "AKQ32"},
    };
    for (const tCase& c : cases) {
        tPokerHand hand = Hand(c.mCards);
        EXPECT_EQ(ClassifyFiveCards(hand), c.mCategory) << c.mOrder;
        EXPECT_EQ(hand.mCategory, c.mCategory) << c.mOrder;
        EXPECT_EQ(Ranks(hand), c.mOrder);
    }
}

TEST(PokerHands, EveryFiveCardHandOfTheDeckFallsInItsCategoryAsOftenAsTheDeckAllows) {
    // The counts of the 2,598,960 five-card hands by category, from the combinatorics of the deck.
    const int64_t expected[10] = {0, 1302540, 1098240, 123552, 54912, 10200, 5108, 3744, 624, 40};
    int64_t counts[10] = {};
    tPokerHand hand;
    for (int32_t a = 0; a < 52; ++a)
        for (int32_t b = a + 1; b < 52; ++b)
            for (int32_t c = b + 1; c < 52; ++c)
                for (int32_t d = c + 1; d < 52; ++d)
                    for (int32_t e = d + 1; e < 52; ++e) {
                        const int32_t slots[5] = {a, b, c, d, e};
                        for (int32_t i = 0; i < 5; ++i) hand.mCards[i] = {slots[i] / 4, slots[i] % 4};
                        ++counts[ClassifyFiveCards(hand)];
                    }
    for (int32_t category = 0; category < 10; ++category) EXPECT_EQ(counts[category], expected[category]) << category;
}

TEST(PokerHands, AMissingOrRepeatedCardIsCategoryZeroAndLosesToEveryRealHand) {
    tPokerHand repeated = Hand({"Ah", "Ah", "Kd", "Qc", "Js"});
    tPokerHand missing = Hand({"Ah", "Kh", "Qh", "Jh"});
    tPokerHand outside = Hand({"Ah", "Kh", "Qh", "Jh", "Th"});
    outside.mCards[4].mSuit = 7;
    for (tPokerHand* bad : {&repeated, &missing, &outside}) {
        EXPECT_EQ(ClassifyFiveCards(*bad), HAND_INVALID);
        tPokerHand worst = Hand({"7c", "5d", "4h", "3s", "2c"});
        EXPECT_EQ(CompareFiveCardHands(*bad, worst), -1);
        EXPECT_EQ(CompareFiveCardHands(worst, *bad), 1);
    }
}

TEST(PokerHands, ComparisonsFollowCategoryThenSlotsAndSuitsNeverBreakATie) {
    struct tCase {
        std::initializer_list<const char*> mA;
        std::initializer_list<const char*> mB;
        int32_t mResult;
    };
    const tCase cases[] = {
        // The five-high straight loses to six-high, though its ace leads.
        {{"Ac", "5d", "4h", "3s", "2c"}, {"6c", "5h", "4d", "3c", "2s"}, -1},
        {{"As", "5s", "4s", "3s", "2s"}, {"6h", "5h", "4h", "3h", "2h"}, -1},
        {{"Ac", "5d", "4h", "3s", "2c"}, {"Ad", "5c", "4s", "3h", "2d"}, 0},
        // The crown flush beats a king-high straight flush on its first card.
        {{"Ah", "Kh", "Qh", "Jh", "Th"}, {"Kc", "Qc", "Jc", "Tc", "9c"}, 1},
        // Full houses: the three cards first, then the pair.
        {{"4c", "4d", "4h", "Ks", "Kd"}, {"3c", "3d", "3h", "As", "Ad"}, 1},
        {{"Qc", "Qd", "Qh", "2s", "2d"}, {"Qc", "Qd", "Qs", "3s", "3d"}, -1},
        // The same two pair: the kicker decides, and a tied kicker ties whatever the suits.
        {{"Jc", "Jd", "5h", "5s", "9c"}, {"Jh", "Js", "5c", "5d", "8c"}, 1},
        {{"Jc", "Jd", "5h", "5s", "9c"}, {"Jh", "Js", "5c", "5d", "9d"}, 0},
        {{"Ac", "Qc", "9c", "5c", "3c"}, {"Ad", "Qd", "9d", "5d", "2d"}, 1},
        {{"2c", "2d", "3h", "4s", "5c"}, {"Ac", "Kd", "Qh", "Js", "9c"}, 1},
    };
    for (const tCase& c : cases) {
        tPokerHand a = Hand(c.mA), b = Hand(c.mB);
        EXPECT_EQ(CompareFiveCardHands(a, b), c.mResult) << Ranks(a) << " against " << Ranks(b);
        tPokerHand a2 = Hand(c.mA), b2 = Hand(c.mB);
        EXPECT_EQ(CompareFiveCardHands(b2, a2), -c.mResult);
    }
}

TEST(PokerHands, TheBestFiveOfSevenKeepTheUnusedCardsBehindAndTheShowdownComparesThem) {
    struct tCase {
        std::initializer_list<const char*> mCards;
        int32_t mCategory;
        const char* mOrder;  // the five, then the two unused cards
    };
    const tCase cases[] = {
        // Six of one suit: the five highest make the flush.
        {{"2h", "9h", "Kh", "4h", "Jh", "7h", "Ac"}, HAND_FLUSH, "KJ9742A"},
        {{"Ac", "Kd", "5h", "4s", "3c", "2d", "9h"}, HAND_STRAIGHT, "A5432K9"},
        {{"Ac", "Kd", "5h", "4s", "3c", "2d", "6h"}, HAND_STRAIGHT, "65432AK"},
        {{"Qc", "Qd", "Qh", "7s", "7c", "7d", "2h"}, HAND_FULL_HOUSE, "QQQ7772"},
        {{"Ac", "Ad", "Kh", "Ks", "Qc", "Qd", "2h"}, HAND_TWO_PAIR, "AAKKQQ2"},
    };
    for (const tCase& c : cases) {
        tPokerHand hand = Hand(c.mCards);
        EXPECT_EQ(EvaluateBestFive(hand), c.mCategory) << c.mOrder;
        EXPECT_EQ(hand.mCount, 7);
        EXPECT_EQ(Ranks(hand, 7), c.mOrder);
    }
    // Before the board is dealt the empty slots never win, and the two hole cards are all there is.
    tPokerHand holeOnly = Hand({"Ah", "Ad"});
    EXPECT_EQ(EvaluateBestFive(holeOnly), HAND_INVALID);

    // At the showdown the wheel loses to the six-high straight the other seat makes with the board.
    tPokerHand wheel = Hand({"Ac", "2d", "5h", "4s", "3c", "Kd", "9h"});
    tPokerHand sixHigh = Hand({"6c", "Qd", "5h", "4s", "3c", "Kd", "2h"});
    EXPECT_EQ(CompareBestHands(wheel, sixHigh), -1);
    EXPECT_EQ(wheel.mCategory, HAND_STRAIGHT);
    tPokerHand splitA = Hand({"Ac", "2d", "Th", "Ts", "9c", "9d", "Kh"});
    tPokerHand splitB = Hand({"As", "3h", "Th", "Ts", "9c", "9d", "Kh"});
    EXPECT_EQ(CompareBestHands(splitA, splitB), 0);
}

TEST(PokerDeck, ResetOrdersTheCardsAndDrawsKeepDrawnCardsBehindTheLiveOnes) {
    cPokerDeck deck;
    EXPECT_FALSE(deck.Draw(50).IsCard());
    EXPECT_EQ(deck.GetCount(), 0);
    deck.Reset();
    ASSERT_EQ(deck.GetCount(), 52);
    for (int32_t slot = 0; slot < 52; ++slot) {
        EXPECT_EQ(deck.GetCard(slot).mRank, slot / 4);
        EXPECT_EQ(deck.GetCard(slot).mSuit, slot % 4);
    }
    SeedRand(3, 12345);
    bool seen[13][4] = {};
    for (int32_t drawn = 1; drawn <= 52; ++drawn) {
        const tPokerCard card = deck.Draw(50);
        ASSERT_TRUE(card.IsCard());
        EXPECT_FALSE(seen[card.mRank][card.mSuit]);
        seen[card.mRank][card.mSuit] = true;
        EXPECT_EQ(deck.GetCount(), 52 - drawn);
        EXPECT_EQ(deck.GetCard(deck.GetCount()).mRank, card.mRank);
        EXPECT_EQ(deck.GetCard(deck.GetCount()).mSuit, card.mSuit);
    }
    const tPokerCard none = deck.Draw(95);
    EXPECT_EQ(none.mRank, tPokerCard::EMPTY_RANK);
    EXPECT_EQ(none.mSuit, tPokerCard::EMPTY_SUIT);
    EXPECT_EQ(deck.GetCount(), 0);
    // A card given back is live again once; a card that is live already is refused.
    EXPECT_TRUE(deck.Return(C("Qs")));
    EXPECT_FALSE(deck.Return(C("Qs")));
    EXPECT_EQ(deck.GetCount(), 1);
    EXPECT_EQ(deck.Draw(50).mRank, 10);
}

TEST(PokerDeck, TheDealBiasLimitsItsShareOfDrawsToHighOrLowCards) {
    // A high bias b restricts (b - 50) / 50 of the draws to jacks and up, a low one to fives and down;
    // an unrestricted draw from a full deck is a high card 16 times in 52.
    struct tCase {
        int32_t mBias;
        double mHighShare;
        double mLowShare;
    };
    const tCase cases[] = {{50, 16.0 / 52, 16.0 / 52},
                           {55, 0.1 + 0.9 * 16 / 52, 0.9 * 16 / 52},
                           {95, 0.9 + 0.1 * 16 / 52, 0.1 * 16 / 52},
                           {20, 0.4 * 16 / 52, 0.6 + 0.4 * 16 / 52}};
    constexpr int32_t DRAWS = 20000;
    SeedRand(3, 777);
    for (const tCase& c : cases) {
        int32_t high = 0, low = 0;
        for (int32_t draw = 0; draw < DRAWS; ++draw) {
            cPokerDeck deck;
            deck.Reset();
            const tPokerCard card = deck.Draw(c.mBias);
            high += card.mRank > 8 ? 1 : 0;
            low += card.mRank < 4 ? 1 : 0;
        }
        EXPECT_NEAR(static_cast<double>(high) / DRAWS, c.mHighShare, 0.02) << c.mBias;
        EXPECT_NEAR(static_cast<double>(low) / DRAWS, c.mLowShare, 0.02) << c.mBias;
    }
    // When no live card can meet the limit, the hundredth pick is taken anyway.
    cPokerDeck lowOnly;
    lowOnly.Reset();
    for (int32_t i = 0; i < 52; ++i) lowOnly.Draw(50);
    ASSERT_TRUE(lowOnly.Return(C("2c")));
    ASSERT_TRUE(lowOnly.Return(C("3d")));
    for (int32_t draw = 0; draw < 2; ++draw) EXPECT_LT(lowOnly.Draw(95).mRank, 4);
    EXPECT_EQ(lowOnly.GetCount(), 0);
}

}  // namespace
