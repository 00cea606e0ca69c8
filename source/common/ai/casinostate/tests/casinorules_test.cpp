// The giant machine's rules: the video poker categories, payouts, deal, draw and hand code; the
// blackjack values, moves and results; the roulette coverage, returns, history and colours; and the
// casino state's reset.
#include "source/common/ai/casinostate/casinorules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "library/systemlib/common/timer.h"

namespace {

using namespace casinorules;

// Ranks by face: 2 to 10, then J, Q, K, A.
enum : int32_t { J = 11, Q = 12, K = 13, A = 14 };
// Packs a face and a suit into a card number from 0 to 51, four suits to a face. Card(2, 0) is 4 *
// 0 + 0 = 0, Card(J, 1) is 4 * 9 + 1 = 37 and Card(A, 3) is 4 * 12 + 3 = 51. The suit must stay
// within 0 to 3, or the card runs into the next face.
constexpr int32_t Card(int32_t face, int32_t suit) { return 4 * (face - 2) + suit; }

// The random stream as the test found it.
class CasinoRules : public ::testing::Test {
protected:
    // Several tests seed the shared stream with fixed numbers; the state is kept here and put back
    // in TearDown so that their sequences do not carry over into whatever runs next.
    void SetUp() override { mSaved = GetRandState(RANDOM_STREAM); }
    void TearDown() override { SeedRand(RANDOM_STREAM, mSaved); }
    uint32_t mSaved = 0;
};

// Each hand's expected category is also the index into the multiplier and name tables, so one
// number per row checks three rules at once.
TEST_F(CasinoRules, VideoPokerCategoriesPayTheirMultipliersAndNameTheirHands) {
    struct tCase {
        int32_t mCards[5];
        int32_t mCategory;
        const char* mWhat;
    };
    // The rows sit on the borders between categories: tens against jacks for the lowest paying
    // pair, the ace below the 2 and above the king, and Q-K-A-2 refused in between. The full house
    // comes with its three as the low face and as the high face, because the sorted hand then
    // splits 3 + 2 or 2 + 3.
    const tCase cases[] = {
        {{Card(A, 0), Card(2, 0), Card(3, 0), Card(4, 0), Card(5, 0)}, 8, "ace-low straight flush"},
        {{Card(10, 0), Card(J, 0), Card(Q, 0), Card(K, 0), Card(A, 0)}, 9, "crown flush"},
        {{Card(A, 1), Card(K, 0), Card(Q, 2), Card(J, 3), Card(10, 0)}, 4, "ace-high straight of mixed suits"},
        {{Card(2, 1), Card(3, 0), Card(4, 2), Card(5, 3), Card(6, 0)}, 4, "low straight"},
        {{Card(J, 1), Card(Q, 0), Card(K, 2), Card(A, 3), Card(2, 0)}, 0, "no straight round the ace"},
        {{Card(10, 1), Card(10, 0), Card(2, 2), Card(5, 3), Card(8, 0)}, 0, "a pair of tens"},
        {{Card(J, 1), Card(J, 0), Card(2, 2), Card(5, 3), Card(8, 0)}, 1, "a pair of jacks"},
        {{Card(A, 1), Card(4, 0), Card(A, 2), Card(7, 3), Card(9, 0)}, 1, "a pair of aces"},
        {{Card(3, 1), Card(3, 0), Card(4, 2), Card(4, 3), Card(K, 0)}, 2, "two small pairs"},
        {{Card(7, 1), Card(7, 0), Card(7, 2), Card(2, 3), Card(K, 0)}, 3, "three of a kind"},
        {{Card(2, 2), Card(6, 2), Card(9, 2), Card(J, 2), Card(K, 2)}, 5, "flush"},
        {{Card(3, 1), Card(3, 0), Card(3, 2), Card(K, 3), Card(K, 0)}, 6, "full house, three first"},
        {{Card(2, 1), Card(2, 0), Card(K, 2), Card(K, 3), Card(K, 0)}, 6, "full house, pair first"},
        {{Card(9, 0), Card(9, 1), Card(9, 2), Card(9, 3), Card(4, 0)}, 7, "four of a kind"},
        {{Card(9, 3), Card(10, 3), Card(J, 3), Card(Q, 3), Card(K, 3)}, 8, "king-high straight flush"},
        {{Card(2, 1), Card(5, 0), Card(7, 2), Card(9, 3), Card(J, 0)}, 0, "nothing"},
    };
    // Indexed by category: 0 pays nothing, a pair of jacks or better (1) pays 5 and the 10-to-ace
    // flush (9) pays 5000.
    const int32_t multipliers[] = {0, 5, 15, 25, 50, 75, 150, 250, 500, 5000};
    const int32_t nameIds[] = {1, 5600, 5601, 5602, 5603, 5604, 5605, 5609, 5610, 5611};
    for (const tCase& c : cases) {
        tHugeVideoPoker machine;
        // Only the hand is filled in; state, bets and held flags keep their zero defaults, so the
        // three results below rest on the cards alone.
        std::copy(std::begin(c.mCards), std::end(c.mCards), machine.mHand);
        EXPECT_EQ(VideoPokerEvaluate(machine), c.mCategory) << c.mWhat;
        EXPECT_EQ(VideoPokerPayout(machine), multipliers[c.mCategory]) << c.mWhat;
        EXPECT_EQ(VideoPokerHandNameId(c.mCategory), nameIds[c.mCategory]) << c.mWhat;
    }
    // Categories outside 0 to 9 fall back to the answers for no hand: name 1 just past the end,
    // multiplier 0 just below the start.
    EXPECT_EQ(VideoPokerHandNameId(10), 1);
    EXPECT_EQ(VideoPokerMultiplier(-1), 0);
    // The ace-low straight flush pays 500 times each bet.
    tHugeVideoPoker machine;
    std::copy(std::begin(cases[0].mCards), std::end(cases[0].mCards), machine.mHand);
    const int32_t bets[] = {10, 0, 3, 7};
    std::copy(std::begin(bets), std::end(bets), machine.mCredits);
    // The total is 10 + 0 + 3 + 7 = 20, while the payout is a multiplier applied to each player's
    // own bet: 500 * 10 = 5000 for the first one.
    EXPECT_EQ(VideoPokerTotalBet(machine), 20);
    EXPECT_EQ(VideoPokerPayout(machine) * machine.mCredits[0], 5000);
}

// Plays a whole round, deal then draw, for forty fixed seeds; a failing seed is printed and gives
// the same cards when run again.
TEST_F(CasinoRules, VideoPokerDealsFiveCardsAndTheDrawNeverBringsBackACardOfTheDealtHand) {
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        SeedRand(RANDOM_STREAM, seed * 7919u);
        tHugeVideoPoker machine;
        // Flags left set before the deal must neither keep cards of the old hand nor survive into
        // the new one, which would hold cards the player did not choose.
        machine.mHeld[0] = machine.mHeld[3] = true;
        // The call returns the next state and the caller stores it: from 0 it deals and gives 1,
        // from 1 it draws and gives 0. Without this assignment the second call would not be a
        // draw.
        machine.mState = VideoPokerDealOrDraw(machine);
        ASSERT_EQ(machine.mState, 1) << seed;
        // Copied out because the draw overwrites mHand, and the checks below need the hand as it
        // was dealt.
        const std::vector<int32_t> dealt(std::begin(machine.mHand), std::end(machine.mHand));
        EXPECT_EQ(std::set<int32_t>(dealt.begin(), dealt.end()).size(), 5u) << seed;
        for (int32_t i = 0; i < 5; ++i) {
            EXPECT_TRUE(IsCard(dealt[i])) << seed;
            EXPECT_FALSE(machine.mHeld[i]) << "a deal clears the held flags";
        }
        machine.mHeld[1] = machine.mHeld[4] = true;
        machine.mState = VideoPokerDealOrDraw(machine);
        EXPECT_EQ(machine.mState, 0) << seed;
        EXPECT_EQ(machine.mHand[1], dealt[1]);
        EXPECT_EQ(machine.mHand[4], dealt[4]);
        for (int32_t i : {0, 2, 3}) {
            // A replacement is compared with all five dealt cards, the discarded ones included, so
            // a thrown-away card cannot return in the same round.
            EXPECT_EQ(std::count(dealt.begin(), dealt.end(), machine.mHand[i]), 0) << seed << " card " << i;
            EXPECT_TRUE(IsCard(machine.mHand[i]));
        }
        // The check above compares new cards with the dealt ones; this one also shows that the
        // three replacements differ from each other.
        EXPECT_EQ(std::set<int32_t>(std::begin(machine.mHand), std::end(machine.mHand)).size(), 5u) << seed;
    }
    tHugeVideoPoker odd;
    odd.mState = 3;
    odd.mHand[0] = 9;
    EXPECT_EQ(VideoPokerDealOrDraw(odd), 3);
    EXPECT_EQ(odd.mHand[0], 9) << "any other state changes nothing";
}

// The code is each card plus one, shifted into its own six bits. The added one keeps card 0
// distinct from an empty place, and five places take 30 bits, so the result stays a positive
// int32_t.
TEST_F(CasinoRules, TheHandCodePacksEachCardInSixBitsFirstCardHighest) {
    // Five zero cards are the cleared hand; with one added to each, the code has a 1 in each of
    // its five places and is not 0.
    const int32_t none[5] = {0, 0, 0, 0, 0};
    EXPECT_EQ(VideoPokerHandCode(none, 5), NO_HAND_CODE);
    // Two cards more than a code can take, so that a count of 7 can show where the packing stops.
    const int32_t hand[7] = {51, 0, 1, 2, 3, 40, 41};
    const int32_t whole = (52 << 24) | (1 << 18) | (2 << 12) | (3 << 6) | 4;
    struct tCase {
        int32_t mCount;
        int32_t mCode;
    };
    // A count above five is cut to five. A count of 2 fills the top two places and leaves the
    // lower 18 bits zero, and zero or negative counts give 0.
    const tCase cases[] = {{5, whole}, {7, whole}, {2, (52 << 24) | (1 << 18)}, {0, 0}, {-3, 0}};
    for (const tCase& c : cases) EXPECT_EQ(VideoPokerHandCode(hand, c.mCount), c.mCode) << c.mCount;
    EXPECT_EQ(VideoPokerHandCode(nullptr, 5), 0);

    tHugeVideoPoker machine;
    machine.mState = 1;
    std::copy(std::begin(hand), std::begin(hand) + 5, machine.mHand);
    machine.mHeld[2] = true;
    machine.mCredits[1] = 40;
    // The hand, one held flag and one bet are set beforehand, so each part the reset clears starts
    // from something other than its default.
    VideoPokerReset(machine);
    EXPECT_EQ(machine.mState, 1) << "the reset keeps the state";
    EXPECT_EQ(VideoPokerHandCode(machine.mHand, 5), NO_HAND_CODE);
    EXPECT_FALSE(machine.mHeld[2]);
    EXPECT_EQ(VideoPokerTotalBet(machine), 0);
}

// An ace counts 11 while the hand stays within 21 and 1 otherwise: ace, ace, nine is 11 + 1 + 9 =
// 21, but ace, six, nine is 1 + 6 + 9 = 16.
TEST_F(CasinoRules, BlackjackValuesCountAcesOneOrElevenAndBustHandsUpToThirty) {
    struct tCase {
        std::vector<int32_t> mCards;
        int32_t mCount;
        int32_t mValue;
    };
    // Totals from 22 to 30 come back as they are, while king, queen, jack, two makes 32 and gives
    // 0. The row with count 7 supplies just five cards, so the count has to be cut to five before
    // the cards are read; a negative count gives 0.
    const tCase cases[] = {
        {{Card(A, 0), Card(6, 1)}, 2, 17},
        {{Card(A, 0), Card(6, 1), Card(9, 2)}, 3, 16},
        {{Card(A, 0), Card(K, 1)}, 2, 21},
        {{Card(A, 0), Card(A, 1)}, 2, 12},
        {{Card(A, 0), Card(A, 1), Card(9, 2)}, 3, 21},
        {{Card(K, 0), Card(Q, 1), Card(2, 2)}, 3, 22},
        {{Card(K, 0), Card(Q, 1), Card(J, 2)}, 3, 30},
        {{Card(K, 0), Card(Q, 1), Card(J, 2), Card(2, 3)}, 4, 0},
        {{Card(2, 0), Card(3, 1), Card(4, 2), Card(5, 3), Card(6, 0)}, 7, 20},
        {{Card(9, 0), Card(9, 1)}, -2, 0},
    };
    for (const tCase& c : cases)
        EXPECT_EQ(BlackjackHandValue(c.mCards.data(), c.mCount), c.mValue) << c.mCards.size() << " cards";
}

// A table with both hands laid out and the counts shown.
tHugeBlackjack Table(std::vector<int32_t> dealer, int32_t dealerShown, std::vector<int32_t> player,
                     int32_t playerShown) {
    // The lists may hold more cards than are shown: the extra ones are those that a hit or the
    // dealer's turn will uncover next. Neither list may exceed five cards, as the copies below
    // have no bound of their own.
    tHugeBlackjack table;
    std::copy(dealer.begin(), dealer.end(), table.mDealerCards);
    std::copy(player.begin(), player.end(), table.mPlayerCards);
    table.mDealerCount = dealerShown;
    table.mPlayerCount = playerShown;
    // State 1 is a round in progress, which the moves need; 100 is the bet that the doubling
    // checks start from.
    table.mState = 1;
    table.mCredits = 100;
    return table;
}

// The result counts half bets paid back: 5 is two and a half bets, 4 is double, 2 returns the bet
// and 0 loses it.
TEST_F(CasinoRules, BlackjackResultsFollowTheirRulesInOrder) {
    struct tCase {
        std::vector<int32_t> mDealer;
        int32_t mDealerShown;
        std::vector<int32_t> mPlayer;
        int32_t mPlayerShown;
        int32_t mResult;
        const char* mWhat;
    };
    // Each row is settled by one rule, and the first rows fix the order: the player's two-card 21
    // wins even against the dealer's, and the dealer's two-card 21 beats a 21 made of three cards.
    // In the last row the hand of 32 has value 0 and loses to 19.
    const tCase cases[] = {
        {{Card(A, 1), Card(K, 2)}, 2, {Card(A, 0), Card(K, 0)}, 2, 5, "player blackjack beats dealer blackjack"},
        {{Card(9, 1), Card(7, 2)}, 2, {Card(A, 0), Card(K, 0)}, 2, 5, "player blackjack"},
        {{Card(A, 1), Card(Q, 2)}, 2, {Card(10, 0), Card(9, 0), Card(2, 3)}, 3, 0, "dealer blackjack beats 21"},
        {{Card(10, 1), Card(7, 2)}, 2, {Card(10, 0), Card(9, 0), Card(5, 3)}, 3, 0, "player bust"},
        {{Card(10, 1), Card(6, 2), Card(8, 3)}, 3, {Card(10, 0), Card(2, 0)}, 2, 4, "dealer bust"},
        {{Card(10, 1), Card(8, 2)}, 2, {Card(9, 0), Card(9, 3)}, 2, 2, "push"},
        {{Card(10, 1), Card(7, 2)}, 2, {Card(10, 0), Card(8, 3)}, 2, 4, "higher"},
        {{Card(10, 1), Card(9, 2)}, 2, {Card(10, 0), Card(8, 3)}, 2, 0, "lower"},
        {{Card(10, 1), Card(9, 2)}, 2, {Card(K, 0), Card(Q, 1), Card(J, 2), Card(2, 3)}, 4, 0, "value 0"},
    };
    for (const tCase& c : cases) {
        const tHugeBlackjack table = Table(c.mDealer, c.mDealerShown, c.mPlayer, c.mPlayerShown);
        EXPECT_EQ(BlackjackResult(table), c.mResult) << c.mWhat;
    }
    // Paid back result x bet / 2: the blackjack pays 2.5 times the bet.
    EXPECT_EQ(BlackjackResult(Table(cases[0].mDealer, 2, cases[0].mPlayer, 2)) * 100 / 2, 250);
}

// A move returns 1 while the player may go on and 0 once the round is over. Cards come from the
// places already laid out, so each expected total can be read from the lists.
TEST_F(CasinoRules, BlackjackMovesEndThePlayersTurnAndTheDealerStandsOnSeventeen) {
    // Ace, six is 17; a nine makes 16 and the player may hit again.
    tHugeBlackjack soft =
        Table({Card(10, 1), Card(7, 2), Card(5, 3)}, 1, {Card(A, 0), Card(6, 1), Card(9, 2), Card(K, 3)}, 2);
    // The ace drops from 11 to 1 here: 17 plus 9 would be 26, so the hand becomes 16 and the turn
    // goes on.
    EXPECT_EQ(BlackjackHit(soft), 1);
    EXPECT_EQ(BlackjackHandValue(soft.mPlayerCards, soft.mPlayerCount), 16);
    EXPECT_EQ(BlackjackHit(soft), 0) << "26: bust";
    // The dealer's count goes from 1 to 2 and the 5 waiting in third place stays unseen.
    EXPECT_EQ(soft.mDealerCount, 2) << "against a bust hand the dealer only turns its second card";
    EXPECT_EQ(BlackjackResult(soft), 0);
    EXPECT_EQ(BlackjackHit(soft), 0) << "no card after the round";
    EXPECT_EQ(soft.mPlayerCount, 4);

    // Four cards totalling 11 and a fifth end the turn whatever the total.
    tHugeBlackjack five =
        Table({Card(10, 1), Card(9, 2)}, 1, {Card(2, 0), Card(3, 1), Card(4, 2), Card(2, 3), Card(3, 3)}, 2);
    EXPECT_EQ(BlackjackHit(five), 1);
    EXPECT_EQ(BlackjackHit(five), 1);
    // 2 + 3 + 4 + 2 = 11, far from a bust, so the end of the turn at the next hit comes from the
    // fifth card alone; that hand totals 14.
    EXPECT_EQ(BlackjackHandValue(five.mPlayerCards, five.mPlayerCount), 11);
    EXPECT_EQ(BlackjackHit(five), 0);
    EXPECT_EQ(five.mPlayerCount, 5);
    EXPECT_EQ(five.mDealerCount, 2) << "the dealer's 19 stands";

    // The dealer stands on a soft 17, and with all five shown below 17 it stands too.
    tHugeBlackjack softSeventeen = Table({Card(A, 1), Card(6, 2), Card(5, 3)}, 1, {Card(10, 0), Card(8, 1)}, 2);
    EXPECT_EQ(BlackjackStand(softSeventeen), 0);
    // Ace and six count 17, so the 5 in third place is not turned, and the player's 18 wins.
    EXPECT_EQ(softSeventeen.mDealerCount, 2);
    EXPECT_EQ(BlackjackResult(softSeventeen), 4);
    tHugeBlackjack small =
        Table({Card(2, 1), Card(2, 2), Card(2, 3), Card(2, 0), Card(3, 3)}, 1, {Card(10, 0), Card(2, 1)}, 2);
    EXPECT_EQ(BlackjackStand(small), 0);
    // 2 + 2 + 2 + 2 + 3 = 11 is still below 17, but there is no sixth place to draw from. The
    // player's 12 is enough to win.
    EXPECT_EQ(small.mDealerCount, 5);
    EXPECT_EQ(BlackjackResult(small), 4);

    // Doubling down: refused with three cards or short money, else the bet doubles and the round ends.
    tHugeBlackjack three = Table({Card(10, 1), Card(7, 2)}, 1, {Card(2, 0), Card(3, 1), Card(4, 2), Card(9, 3)}, 3);
    EXPECT_FALSE(BlackjackCanDouble(three, 1000));
    // A refused double returns 1, the round still being open, and leaves the bet as it was.
    EXPECT_EQ(BlackjackDoubleDown(three, 1000), 1);
    EXPECT_EQ(three.mCredits, 100);
    tHugeBlackjack two = Table({Card(10, 1), Card(7, 2)}, 1, {Card(5, 0), Card(6, 1), Card(10, 2)}, 2);
    // The money must cover the bet once more: 99 is one short of the 100 at stake, and 100 itself
    // is enough further down.
    EXPECT_FALSE(BlackjackCanDouble(two, 99));
    EXPECT_EQ(BlackjackDoubleDown(two, 99), 1);
    EXPECT_EQ(two.mPlayerCount, 2);
    two.mCardsDealt = 1;
    EXPECT_FALSE(BlackjackCanDouble(two, 1000)) << "a third hand";
    two.mCardsDealt = 0;
    EXPECT_TRUE(BlackjackCanDouble(two, 100));
    // An accepted double takes one card, 5 + 6 + 10 = 21, and then plays the dealer out, so it
    // returns 0 like a stand.
    EXPECT_EQ(BlackjackDoubleDown(two, 100), 0);
    EXPECT_EQ(two.mCredits, 200);
    EXPECT_EQ(two.mPlayerCount, 3);
    EXPECT_EQ(BlackjackResult(two), 4) << "21 against 17";
}

// All ten cards are drawn at the deal, five for each hand, so later moves need just raise a count.
// That is why the ten must differ even though three are shown at first.
TEST_F(CasinoRules, TheBlackjackDealDrawsTenDifferentCardsAndEndsAtOnceOnATwoCard21) {
    int32_t dealerBlackjacks = 0, playerBlackjacks = 0, open = 0;
    for (uint32_t seed = 1; seed <= 400; ++seed) {
        SeedRand(RANDOM_STREAM, seed * 104729u);
        tHugeBlackjack table;
        // Counts left over from an earlier round must be replaced by the deal, not added to.
        table.mDealerCount = table.mPlayerCount = 5;
        table.mCredits = 10;
        const int32_t state = BlackjackDeal(table);
        EXPECT_EQ(state, table.mState);
        std::set<int32_t> cards(std::begin(table.mDealerCards), std::end(table.mDealerCards));
        cards.insert(std::begin(table.mPlayerCards), std::end(table.mPlayerCards));
        EXPECT_EQ(cards.size(), 10u) << seed;
        EXPECT_EQ(table.mPlayerCount, 2);
        // The dealer's 21 is looked at first, so a deal where both sides have 21 is counted here;
        // the result is therefore checked in the other branch, where the player alone has it.
        if (BlackjackHandValue(table.mDealerCards, 2) == 21) {
            ++dealerBlackjacks;
            EXPECT_EQ(state, 0) << seed;
            EXPECT_EQ(table.mDealerCount, 2) << seed;
        } else if (BlackjackHandValue(table.mPlayerCards, 2) == 21) {
            ++playerBlackjacks;
            EXPECT_EQ(state, 0) << seed;
            EXPECT_EQ(table.mDealerCount, 2) << seed;
            EXPECT_EQ(BlackjackResult(table), 5);
        } else {
            ++open;
            EXPECT_EQ(state, 1) << seed;
            EXPECT_EQ(table.mDealerCount, 1) << seed;
        }
    }
    // Guards against branches that were not reached. A two-card 21 has 4 * 16 = 64 of 1326 pairs,
    // about 4.8%, so 400 deals should give about 19 for each side and about 360 open rounds.
    EXPECT_GT(dealerBlackjacks, 0);
    EXPECT_GT(playerBlackjacks, 0);
    EXPECT_GT(open, 300);
}

// Dirties all three records, then runs the two ways of clearing one after the other: the level
// restart, which leaves some values standing, and Init, which leaves none of them.
TEST_F(CasinoRules, TheCasinoResetClearsBothRoundsButKeepsTheWheelsHistory) {
    cCasinoState casino(nullptr);
    casino.GetBlackjack() = Table({Card(10, 1)}, 1, {Card(5, 0)}, 1);
    casino.GetVideoPoker().mHand[0] = 30;
    casino.GetVideoPoker().mCredits[2] = 8;
    casino.GetVideoPoker().mState = 1;
    ASSERT_TRUE(RoulettePushHistory(casino.GetRoulette(), 9));
    casino.OnLevelRestart();
    EXPECT_EQ(casino.GetBlackjack().mState, 0);
    EXPECT_EQ(casino.GetBlackjack().mCredits, 0);
    EXPECT_EQ(casino.GetBlackjack().mDealerCards[0], 0);
    EXPECT_EQ(casino.GetVideoPoker().mHand[0], 0);
    EXPECT_EQ(casino.GetVideoPoker().mCredits[2], 0);
    // The video poker state outlives the restart although its hand and bets are gone, while the
    // blackjack state went back to 0.
    EXPECT_EQ(casino.GetVideoPoker().mState, 1);
    EXPECT_EQ(RouletteHistory(casino.GetRoulette(), 0), 9);
    casino.Init();
    EXPECT_EQ(RouletteHistory(casino.GetRoulette(), 0), 22) << "Init clears the whole record";
    EXPECT_EQ(casino.GetVideoPoker().mState, 0);
}

// The pockets' winning indices of one bet type.
std::vector<int32_t> Winners(int32_t pocket, int32_t type) {
    std::vector<int32_t> indices;
    // Scans past both ends of the longest range, 0 to 37 for the straight-up bets, so an index
    // outside a bet type's table that wrongly wins would appear in the list.
    for (int32_t index = -1; index <= 40; ++index)
        if (RouletteBetCovers(pocket, type, index)) indices.push_back(index);
    return indices;
}

TEST_F(CasinoRules, RouletteBetsCoverTheirPocketsAndReturnTheirOdds) {
    // Double zero wins only the first five, the zeros' row split and its own straight-up bet.
    for (int32_t type = 0; type < NUM_BET_TYPES; ++type) {
        // Empty unless a line below fills it, so for the remaining types the zeros must win
        // nothing: they are neither even nor low, and belong to no column or dozen.
        std::vector<int32_t> expected;
        if (type == 7 || type == 11) expected = {0};
        if (type == 12) expected = {37};
        EXPECT_EQ(Winners(POCKET_DOUBLE_ZERO, type), expected) << "type " << type;
        // The expectation is reused for the single zero; the straight-up bet is the one type where
        // the two zeros differ, index 0 against 37.
        if (type == 12) expected = {0};
        EXPECT_EQ(Winners(0, type), expected) << "zero, type " << type;
    }
    EXPECT_EQ(RouletteWinnings(17, 12, 17, 10), 360);
    EXPECT_EQ(RouletteWinnings(16, 12, 17, 10), 0);
    // Pocket 5 is the middle of the row 4-5-6 and touches both splits of that row. Each row has
    // two, and index 0 is taken by the zeros, so the second row holds 3 and 4.
    EXPECT_EQ(Winners(5, 11), (std::vector<int32_t>{3, 4}));
    // Split i joins pockets i + 1 and i + 4, so 5 is in split 1 (2 and 5) and split 4 (5 and 8).
    EXPECT_EQ(Winners(5, 10), (std::vector<int32_t>{1, 4}));
    // A middle pocket away from the table's ends lies in four corners: 1-2-4-5, 2-3-5-6, 4-5-7-8
    // and 5-6-8-9.
    EXPECT_EQ(Winners(5, 8), (std::vector<int32_t>{0, 1, 2, 3}));
    // A line bet spans two rows, so the second row belongs to both 1 to 6 and 4 to 9.
    EXPECT_EQ(Winners(5, 6), (std::vector<int32_t>{0, 1}));

    struct tCase {
        int32_t mPocket, mType;
        std::vector<int32_t> mIndices;
        int32_t mReturn;
    };
    // Mostly the first and last pockets of each range, where an index slips by one most easily: 18
    // and 19 for the halves, 12 and 13 for the dozens, 36 for the last corner, line and split. The
    // last number is the whole return, stake included.
    const tCase cases[] = {
        {1, 1, {1}, 2},     {2, 1, {0}, 2},   {17, 2, {1}, 2},    {18, 2, {0}, 2},     {18, 3, {0}, 2},
        {19, 3, {1}, 2},    {34, 4, {0}, 3},  {35, 4, {1}, 3},    {36, 4, {2}, 3},     {12, 5, {0}, 3},
        {13, 5, {1}, 3},    {36, 5, {2}, 3},  {1, 6, {0}, 6},     {36, 6, {10}, 6},    {2, 7, {0}, 7},
        {4, 7, {}, 7},      {36, 8, {21}, 9}, {1, 8, {0}, 9},     {17, 9, {5}, 12},    {1, 10, {0}, 18},
        {36, 10, {32}, 18}, {1, 11, {1}, 18}, {36, 11, {24}, 18}, {2, 11, {1, 2}, 18}, {36, 12, {36}, 36},
    };
    for (const tCase& c : cases) {
        EXPECT_EQ(Winners(c.mPocket, c.mType), c.mIndices) << c.mPocket << " type " << c.mType;
        EXPECT_EQ(RouletteReturn(c.mType), c.mReturn) << c.mType;
    }
    // Every number wins one colour, parity, half, column, dozen, street and straight bet.
    for (int32_t pocket = 1; pocket <= 36; ++pocket)
        for (int32_t type : {1, 2, 3, 4, 5, 9, 12})
            EXPECT_EQ(Winners(pocket, type).size(), 1u) << pocket << " " << type;

    // Values off the tables cover nothing.
    struct tBad {
        int32_t mPocket, mType, mIndex, mAmount;
    };
    // Each row breaks one limit, often by a single step: pocket 38, type 13, column 3, corner 22,
    // split 25. A negative amount and bet type 0 win nothing either.
    const tBad bad[] = {{-1, 12, 0, 10}, {38, 12, 38, 10}, {5, -1, 0, 10},  {5, 13, 0, 10},  {5, 4, 3, 10},
                        {5, 8, 22, 10},  {5, 11, 25, 10},  {5, 12, -1, 10}, {5, 12, 5, -10}, {5, 0, 0, 10}};
    for (const tBad& b : bad)
        EXPECT_EQ(RouletteWinnings(b.mPocket, b.mType, b.mIndex, b.mAmount), 0)
            << b.mPocket << " " << b.mType << " " << b.mIndex << " " << b.mAmount;
    // 36 times this amount does not fit in an int32_t, so the winnings stop at the largest value.
    EXPECT_EQ(RouletteWinnings(5, 12, 5, INT32_MAX), INT32_MAX) << "held, not wrapped";
}

TEST_F(CasinoRules, TheWheelKeepsItsLastFivePocketsAndColoursThem) {
    tHugeRoulette wheel;
    const int32_t start[] = {22, 7, 0, 1, 5};
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(RouletteHistory(wheel, i), start[i]);
    EXPECT_EQ(RouletteHistory(wheel, -1), -1);
    EXPECT_EQ(RouletteHistory(wheel, 5), -1);
    SeedRand(RANDOM_STREAM, 12345u);
    std::vector<int32_t> spins;
    // Six spins for five places: the first one must drop out, leaving spins[5] at index 0 and
    // spins[1] at index 4.
    for (int32_t i = 0; i < 6; ++i) {
        spins.push_back(RouletteSpin());
        ASSERT_GE(spins.back(), 0);
        ASSERT_LT(spins.back(), NUM_POCKETS);
        ASSERT_TRUE(RoulettePushHistory(wheel, spins.back()));
    }
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(RouletteHistory(wheel, i), spins[5 - i]) << "newest first";
    // Pockets run from 0 to 37, so both pushes are refused, and the newest entry checked below
    // must still be the last spin.
    EXPECT_FALSE(RoulettePushHistory(wheel, 38));
    EXPECT_FALSE(RoulettePushHistory(wheel, -1));
    EXPECT_EQ(RouletteHistory(wheel, 0), spins[5]);

    const COORD4 red(0.58f, 0.25f, 0.25f, 1.0f), black(0.376f, 0.376f, 0.376f, 1.0f), green(0.25f, 0.784f, 0.25f, 1.0f);
    const std::set<int32_t> reds = {1, 3, 5, 7, 9, 12, 14, 16, 18, 19, 21, 23, 25, 27, 30, 32, 34, 36};
    for (int32_t pocket = 1; pocket <= 36; ++pocket)
        EXPECT_EQ(RoulettePocketColour(pocket), reds.count(pocket) ? red : black) << pocket;
    // The two zeros are checked apart from the loop, which would expect black for any pocket
    // missing from the list of reds.
    EXPECT_EQ(RoulettePocketColour(0), green);
    EXPECT_EQ(RoulettePocketColour(37), green);
}

}  // namespace
