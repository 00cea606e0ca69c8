// The computer opponents: the preflop table, the board and hand analyses, the postflop strength with
// its scalings and draw bonuses, the reads, the options of the seat, and decisions on seeded rolls.
#include <gtest/gtest.h>

#include "library/systemlib/common/timer.h"
#include "source/common/economy/poker/tests/pokertable_test.h"

namespace {

using namespace pokertest;

constexpr int32_t BIG_BLIND = 2000;  // the starting level's

// Any size other than three or four counts as the river. The callers below pass three, four or
// five cards, so an empty or one-card board would also be taken for a full one.
int32_t PhaseOfBoard(size_t cards) {
    return cards == 3 ? POKER_PHASE_FLOP : cards == 4 ? POKER_PHASE_TURN : POKER_PHASE_RIVER;
}

// The rows pin that the order of the two cards does not matter: seven-deuce rates 0 whichever card
// comes first, and the lower card leads in ten-jack and deuce-ace. Being suited is worth a little:
// ace-king rates 96 in one suit and 94 in two.
TEST(PokerOpponents, ThePreflopTableReadsPairsSuitedAndOffsuitCards) {
    struct tCase {
        const char* mFirst;
        const char* mSecond;
        int32_t mStrength;
    };
    const tCase cases[] = {{"As", "Ad", 100}, {"7s", "2d", 0}, {"2h", "7c", 0},  {"Ks", "Ah", 94}, {"Kh", "Ah", 96},
                           {"2s", "2d", 35},  {"3c", "2c", 3}, {"Qd", "9d", 62}, {"Ts", "Jc", 48}, {"2s", "Ac", 22}};
    for (const tCase& c : cases)
        EXPECT_EQ(GetPreflopStrength(C(c.mFirst), C(c.mSecond)), c.mStrength) << c.mFirst << c.mSecond;
    // A default-built card is no card, so the pair rates 0, the same value as the worst real hand
    // in the rows above.
    EXPECT_EQ(GetPreflopStrength(C("As"), tPokerCard()), 0);
}

TEST(PokerOpponents, TheBoardAnalysisGivesStraightDangerPairingAndFlushLevels) {
    struct tCase {
        // An initializer_list only points at its elements. They live as long as the local array of
        // cases, so the loop takes each row by reference; a row copied out of the test would be
        // left pointing at dead elements.
        std::initializer_list<const char*> mBoard;
        int32_t mDanger;
        int32_t mPairing;
        int32_t mFlush;
    };
    // In these rows the flush level is one less than the largest count of a suit: two clubs give
    // 1, four hearts 3, five hearts 4. Pairing climbs from 1 for a pair over two pair, three of a
    // kind and a full house to 5 for four of a kind. For straights the ace also counts low, so ace
    // to five rates 9 like five to nine, and four in a row rate 8 when open at both ends but 7
    // when the ace closes one.
    const tCase cases[] = {
        {{"5c", "6d", "7h", "8s", "9c"}, 9, 0, 1},
        {{"Ac", "2d", "3h", "4s", "5c"}, 9, 0, 1},
        {{"5c", "6d", "7h", "8s", "Kc"}, 8, 0, 1},
        {{"Ac", "Kd", "Qh", "Js", "3c"}, 7, 0, 1},
        {{"Ac", "2d", "3h", "4s", "9h"}, 7, 0, 1},
        {{"5c", "6d", "7h"}, 6, 0, 0},
        {{"Qc", "Kd", "Ah"}, 5, 0, 0},
        {{"5c", "6d", "8h", "9s"}, 5, 0, 0},
        {{"9c", "Jd", "2h"}, 3, 0, 0},
        {{"Ac", "3d", "9h"}, 2, 0, 0},
        {{"2c", "6d", "Kh"}, 1, 0, 0},
        {{"2c", "8d", "Kh"}, 0, 0, 0},
        {{"7c", "7d", "Kh"}, 0, 1, 0},
        {{"7c", "7d", "Kh", "Ks", "2h"}, 0, 2, 1},
        {{"7c", "7d", "7h"}, 0, 3, 0},
        {{"7c", "7d", "7h", "Kd", "Ks"}, 0, 4, 1},
        {{"7c", "7d", "7h", "7s", "2d"}, 0, 5, 1},
        {{"2h", "5h", "9h", "Kh"}, 2, 0, 3},
        {{"2h", "5h", "9h", "Kh", "Jh"}, 5, 0, 4},
    };
    for (const tCase& c : cases) {
        cTestTable table(2);
        table.Board(c.mBoard);
        // The phase has to fit the number of cards, because the analysis takes from it how much of
        // the board to read; the checks after the loop show this on one fixed board.
        table.mGame.mPhase = PhaseOfBoard(c.mBoard.size());
        tPokerBoardAnalysis analysis;
        AnalyseBoard(analysis, table.mGame);
        EXPECT_EQ(analysis.mStraightDanger, c.mDanger) << *c.mBoard.begin() << " " << c.mBoard.size();
        EXPECT_EQ(analysis.mPairingLevel, c.mPairing) << *c.mBoard.begin() << " " << c.mBoard.size();
        EXPECT_EQ(analysis.mFlushLevel, c.mFlush) << *c.mBoard.begin() << " " << c.mBoard.size();
    }
    // The deal of a street already knows its cards; before the flop there is no board to analyse.
    cTestTable table(2);
    table.Board({"5c", "6d", "7h", "8s", "9c"});
    tPokerBoardAnalysis analysis;
    // All five cards are on the table, yet only the first three count here: five, six and seven
    // give 6, as in the three-card row above, not the 9 of the full run.
    table.mGame.mPhase = POKER_PHASE_FLOP - 1;
    AnalyseBoard(analysis, table.mGame);
    EXPECT_EQ(analysis.mStraightDanger, 6);
    table.mGame.mPhase = POKER_PHASE_RIVER - 1;
    AnalyseBoard(analysis, table.mGame);
    EXPECT_EQ(analysis.mStraightDanger, 9);
    // The analysis still holds the 9 of the call before, so the 0 also shows that the call clears
    // old results when there is nothing to read.
    table.mGame.mPhase = POKER_PHASE_PREFLOP;
    AnalyseBoard(analysis, table.mGame);
    EXPECT_EQ(analysis.mStraightDanger, 0);
}

TEST(PokerOpponents, TheHandAnalysisClassifiesStraightsFlushesPairsAndTheKicker) {
    struct tCase {
        const char* mFirst;
        const char* mSecond;
        std::initializer_list<const char*> mBoard;
        tPokerHandAnalysis mExpected;  // straight, flush, pair, kicker
    };
    // Some neighbouring rows differ in one detail. Eight-seven with nine, ten and jack is 12, but
    // a queen on the board turns the best straight into eight to queen, with only the eight from
    // the hand at its low end, and the class drops to 9. Pairing the lowest board card gives 5 on
    // a three-card board and 0 when three higher cards lie over it. King-deuce on two kings is 14,
    // and king-seven fills up to 16 on the same board.
    const tCase cases[] = {
        // Flushes: the off-suit hole card does not lower the made flush.
        {"Ah", "7s", {"2h", "5h", "9h", "Kh"}, {0, 21, 2, 5}},
        {"Ah", "7h", {"2h", "5h", "9h", "Kh"}, {0, 21, 2, 5}},
        {"Ah", "Kh", {"2h", "7h", "9c"}, {0, 12, 3, 5}},
        {"Ah", "Kh", {"2h", "7c", "9c"}, {0, 2, 3, 5}},
        {"6h", "5h", {"2h", "7h", "Jh"}, {0, 16, 0, 1}},
        // Straights, made and drawing.
        {"8s", "7s", {"9d", "Tc", "2h"}, {8, 0, 0, 2}},
        {"8s", "7s", {"9d", "Tc", "Jh", "2c", "3d"}, {12, 0, 0, 2}},
        {"Ks", "Qd", {"Ac", "Jh", "Th", "2c", "3d"}, {14, 0, 1, 4}},
        {"4s", "9d", {"Ac", "2h", "3h", "5c", "Kd"}, {11, 0, 0, 2}},
        {"8s", "7s", {"9d", "Tc", "Jh", "2c", "Qd"}, {9, 0, 0, 2}},
        // Pairs.
        {"As", "Kd", {"Ah", "7c", "2d"}, {0, 0, 9, 5}},
        {"7s", "7d", {"7h", "Kc", "2d"}, {0, 0, 15, 0}},
        {"7s", "7d", {"7h", "Kc", "Kd"}, {0, 0, 16, 0}},
        {"Qs", "Qd", {"9h", "5c", "2d"}, {0, 0, 10, 0}},
        {"8s", "8d", {"Kh", "5c", "2d"}, {0, 0, 8, 0}},
        {"Ks", "9d", {"Kh", "9c", "2d"}, {0, 0, 13, 0}},
        {"Ks", "2s", {"Kh", "9c", "2d"}, {0, 0, 12, 0}},
        {"9s", "2s", {"Kh", "9c", "2d"}, {0, 0, 11, 0}},
        {"9s", "4s", {"Kh", "9c", "2d"}, {0, 0, 7, 1}},
        {"2s", "4s", {"Kh", "9c", "2d"}, {0, 0, 5, 1}},
        {"Js", "Td", {"Kh", "9c", "2d"}, {2, 0, 1, 2}},
        {"3s", "4h", {"Kh", "9c", "7d", "3c"}, {0, 0, 0, 1}},
        {"9s", "9d", {"9h", "9c", "2d"}, {0, 0, 17, 0}},
        {"Ks", "2c", {"Kh", "Kc", "7d"}, {0, 0, 14, 1}},
        {"Ks", "7c", {"Kh", "Kc", "7d"}, {0, 0, 16, 0}},
    };
    for (const tCase& c : cases) {
        cTestTable table(2);
        table.Hole(0, c.mFirst, c.mSecond);
        table.Board(c.mBoard);
        table.mGame.mPhase = PhaseOfBoard(c.mBoard.size());
        // The result goes into the game itself and not into a local, so it is in place when the
        // game is handed to AnalyseHand.
        AnalyseBoard(table.mGame.mBoardAnalysis, table.mGame);
        tPokerHandAnalysis analysis;
        AnalyseHand(analysis, table.mGame);
        const std::string name = std::string(c.mFirst) + c.mSecond + " on " + *c.mBoard.begin();
        EXPECT_EQ(analysis.mStraightClass, c.mExpected.mStraightClass) << name;
        EXPECT_EQ(analysis.mFlushClass, c.mExpected.mFlushClass) << name;
        EXPECT_EQ(analysis.mPairClass, c.mExpected.mPairClass) << name;
        EXPECT_EQ(analysis.mKickerClass, c.mExpected.mKickerClass) << name;
    }
    // A missing card leaves every class at 0.
    cTestTable table(2);
    table.Hole(0, "As", "Ad");
    table.Board({"Ah", "Kc"});
    table.mGame.mPhase = POKER_PHASE_FLOP;
    // Starting every class at 1 makes the zeros below the work of the call. Read as a finished
    // flop, these cards would hold three aces, so a pair class of 0 means the missing third card
    // stopped the analysis.
    tPokerHandAnalysis analysis{1, 1, 1, 1};
    AnalyseHand(analysis, table.mGame);
    EXPECT_EQ(analysis.mPairClass, 0);
    EXPECT_EQ(analysis.mFlushClass, 0);
}

TEST(PokerOpponents, ThePostflopStrengthScalesByTheBoardAndAddsDrawBonusesOnTheFlopAndTurn) {
    struct tCase {
        int32_t mPhase;
        tPokerHandAnalysis mHand;    // straight, flush, pair, kicker
        tPokerBoardAnalysis mBoard;  // danger, pairing, flush
        int32_t mStrength;
    };
    // The made hands show how the board takes value away. Top pair with the best kicker falls from
    // 45 to 11, 6 and 0 as the straight danger goes to 7, 8 and 9, and to 0 without a kicker. An
    // overpair falls from 22 to 5 when the flush level goes from 2 to 3. On a board that is itself
    // four of a kind, class 17 keeps 100 while class 15 gets 0. Divisions drop the fraction: 98 x
    // 20 / 100 adds 19 on the turn.
    const tCase cases[] = {
        // A flush draw alone: 2 + 98 x 30 / 100 on the flop, 2 + 98 x 20 / 100 on the turn.
        {POKER_PHASE_FLOP, {0, 12, 0, 0}, {0, 0, 1}, 31},
        {POKER_PHASE_TURN, {0, 12, 0, 0}, {0, 0, 1}, 21},
        {POKER_PHASE_RIVER, {0, 12, 0, 0}, {0, 0, 1}, 2},
        {POKER_PHASE_RIVER, {0, 22, 0, 0}, {0, 1, 2}, 70},
        {POKER_PHASE_RIVER, {0, 0, 9, 5}, {0, 0, 0}, 45},
        {POKER_PHASE_RIVER, {0, 0, 9, 5}, {8, 0, 0}, 6},
        {POKER_PHASE_RIVER, {0, 0, 9, 5}, {7, 0, 0}, 11},
        {POKER_PHASE_RIVER, {0, 0, 9, 0}, {0, 0, 0}, 0},
        {POKER_PHASE_RIVER, {0, 0, 14, 3}, {0, 0, 0}, 60},
        {POKER_PHASE_RIVER, {0, 0, 10, 0}, {0, 0, 3}, 5},
        {POKER_PHASE_RIVER, {0, 0, 10, 0}, {0, 0, 2}, 22},
        {POKER_PHASE_RIVER, {0, 0, 17, 0}, {0, 5, 0}, 100},
        {POKER_PHASE_RIVER, {0, 0, 15, 0}, {0, 5, 0}, 0},
        {POKER_PHASE_RIVER, {0, 0, 16, 0}, {0, 4, 0}, 98},
        {POKER_PHASE_RIVER, {0, 21, 0, 0}, {0, 4, 4}, 0},
        {POKER_PHASE_RIVER, {0, 0, 9, 5}, {0, 0, 4}, 0},
        {POKER_PHASE_RIVER, {14, 0, 0, 0}, {9, 0, 2}, 40},
        {POKER_PHASE_RIVER, {11, 0, 0, 0}, {9, 1, 3}, 5},
        {POKER_PHASE_RIVER, {0, 0, 9, 5}, {9, 0, 0}, 0},
        // Draws on the flop: an open-ended straight draw, then both bonuses one after the other.
        {POKER_PHASE_FLOP, {8, 0, 0, 0}, {0, 0, 0}, 31},
        {POKER_PHASE_FLOP, {5, 4, 0, 0}, {0, 0, 1}, 33},
        // The straight-draw bonus needs a board of fewer than three of a suit.
        {POKER_PHASE_TURN, {8, 0, 0, 0}, {0, 0, 3}, 0},
    };
    for (const tCase& c : cases) {
        cTestTable table(2);
        table.mGame.mPhase = c.mPhase;
        // Both analyses are filled in by hand and no cards are dealt, so a failure here points at
        // the rating and not at the reading of cards.
        table.mGame.mBoardAnalysis = c.mBoard;
        EXPECT_EQ(RateHand(c.mHand, table.mGame), c.mStrength)
            << c.mHand.mStraightClass << "/" << c.mHand.mFlushClass << "/" << c.mHand.mPairClass << "/"
            << c.mHand.mKickerClass << " phase " << c.mPhase;
    }
}

// Each seat keeps a read of every seat, indexed by the one who acted, with separate arrays for
// before and after the flop; the last argument picks the array. With three players in the hand a
// raise adds 3, a call takes 1 and a fold takes a third.
TEST(PokerOpponents, ReadsRiseOnARaiseShrinkOnACallAndFoldAndStayWithinZeroToHundred) {
    cTestTable table(4);
    table.Seat(3).mSeatState = tPokerSeat::STATE_ELIMINATED;
    table.mGame.mPlayersInHand = 3;
    UpdateReads(table.mGame, 1, POKER_ACTION_RAISE, true);
    for (int32_t seat = 0; seat < 3; ++seat) {
        EXPECT_FLOAT_EQ(table.Seat(seat).mPreflopReads[1], 53.0f);
        EXPECT_FLOAT_EQ(table.Seat(seat).mPostflopReads[1], 50.0f);
        EXPECT_FLOAT_EQ(table.Seat(seat).mPreflopReads[0], 50.0f);
    }
    // The eliminated seat takes no part in the update and keeps its starting 50.
    EXPECT_FLOAT_EQ(table.Seat(3).mPreflopReads[1], 50.0f);
    UpdateReads(table.mGame, 2, POKER_ACTION_CALL, false);
    EXPECT_FLOAT_EQ(table.Seat(0).mPostflopReads[2], 49.0f);
    UpdateReads(table.mGame, 2, POKER_ACTION_FOLD, false);
    EXPECT_FLOAT_EQ(table.Seat(0).mPostflopReads[2], 49.0f - 1.0f / 3.0f);
    // A check tells nothing about the player, so the read stays where the fold left it.
    UpdateReads(table.mGame, 2, POKER_ACTION_CHECK, false);
    EXPECT_FLOAT_EQ(table.Seat(0).mPostflopReads[2], 49.0f - 1.0f / 3.0f);

    // Both values sit close enough to an end to cross it: 99 + 3 would be 102 and 0.2 - 1/3 would
    // be negative. The results are cut to exactly 100 and 0, hence the exact comparison.
    table.Seat(0).mPreflopReads[0] = 99.0f;
    table.Seat(0).mPostflopReads[0] = 0.2f;
    UpdateReads(table.mGame, 0, POKER_ACTION_RAISE, true);
    UpdateReads(table.mGame, 0, POKER_ACTION_FOLD, false);
    EXPECT_EQ(table.Seat(0).mPreflopReads[0], 100.0f);
    EXPECT_EQ(table.Seat(0).mPostflopReads[0], 0.0f);
}

TEST(PokerOpponents, TheSeatsOptionsFollowItsBetStackAndTheRaisingRule) {
    struct tCase {
        int32_t mRoundBet;
        int32_t mChips;
        bool mReraise;
        int32_t mAbleToAct;
        tPokerSeatOptions mExpected;  // fold, check, call, raise, all-in
    };
    // The bet and the minimum raise are both 2000, so a seat that has put in nothing needs 4000 to
    // raise. With 3000 it can call or go all-in but not raise; with 2000 the call takes the whole
    // stack and both stay open; with 1000 even the call is out of reach. When raising is closed,
    // the all-in goes with it, and when no other player can act the raise stays but the all-in
    // does not.
    const tCase cases[] = {
        {2000, 10000, true, 3, {false, true, false, true, true}}, {0, 1000, true, 3, {true, false, false, false, true}},
        {0, 10000, false, 3, {true, false, true, false, false}},  {0, 10000, true, 1, {true, false, true, true, false}},
        {0, 3000, true, 3, {true, false, true, false, true}},     {0, 2000, true, 3, {true, false, true, false, true}},
    };
    for (const tCase& c : cases) {
        cTestTable table(3);
        table.mGame.mCurrentBet = 2000;
        table.mGame.mMinimumRaise = 2000;
        table.mGame.mReraiseAllowed = c.mReraise;
        table.mGame.mPlayersAbleToAct = c.mAbleToAct;
        table.Seat(0).mRoundBet = c.mRoundBet;
        table.Seat(0).mChips = c.mChips;
        const tPokerSeatOptions options = GetSeatOptions(table.mGame);
        EXPECT_EQ(options.mFold, c.mExpected.mFold) << c.mChips;
        EXPECT_EQ(options.mCheck, c.mExpected.mCheck) << c.mChips;
        EXPECT_EQ(options.mCall, c.mExpected.mCall) << c.mChips;
        EXPECT_EQ(options.mRaise, c.mExpected.mRaise) << c.mChips;
        EXPECT_EQ(options.mAllIn, c.mExpected.mAllIn) << c.mChips;
    }
}

// Three seats before the flop: seat 0 to act after the blinds, the dealer seat 2 posted the big blind.
struct cPreflopTable : cTestTable {
    cPreflopTable() : cTestTable(3) {
        mGame.mPhase = POKER_PHASE_PREFLOP;
        mGame.mDealer = 2;
        mGame.mSeatToAct = 0;
        mGame.mCurrentBet = BIG_BLIND;
        mGame.mMinimumRaise = BIG_BLIND;
        Seat(1).mRoundBet = BIG_BLIND / 2;
        Seat(2).mRoundBet = BIG_BLIND;
        // The tells count down from NUM_TELLS to 1, so all differ and none is 0, the value that
        // means no tell was shown. The 25 is the chance, compared with a roll from 0 to 99.
        for (int32_t j = 0; j < cPokerPlayer::NUM_TELLS; ++j) mPlayers[0].mTells[j] = {cPokerPlayer::NUM_TELLS - j, 25};
    }
    // The reference points into this table, so it must not be used after the table is gone.
    const cPokerPlayer& Decide() {
        DecideOpponentAction(mGame);
        return mPlayers[0];
    }
};

// No seed is set, so the expected actions have to hold for whatever rolls come up.
TEST(PokerOpponents, AStackOfAtMostThreeBigBlindsGoesAllInBeforeTheFlopWhateverTheCards) {
    for (const char* second : {"2d", "As"}) {
        cPreflopTable table;
        table.Hole(0, second[0] == 'A' ? "Ad" : "7s", second);
        table.Seat(0).mChips = 3 * BIG_BLIND;
        const cPokerPlayer& player = table.Decide();
        EXPECT_EQ(player.mPendingAction, POKER_ACTION_ALL_IN) << second;
        EXPECT_EQ(player.mPendingAmount, 3 * BIG_BLIND) << second;
    }
    // One chip more than three big blinds ends the rule, and seven-deuce with its strength of 0
    // falls under the fold line.
    cPreflopTable deeper;
    deeper.Hole(0, "7s", "2d");
    deeper.Seat(0).mChips = 3 * BIG_BLIND + 1;
    EXPECT_EQ(deeper.Decide().mPendingAction, POKER_ACTION_FOLD);
}

TEST(PokerOpponents, PocketAcesRaiseWhenTheRollIsWithinTheBluffLimitAndShowTheirTellOnItsChance) {
    // Threshold 3 x 3 + 10 x 2 + 17 = 46 at a neutral read: fold line 26, raise line 71. The raise is
    // (2.5 + 0.1 k) big blinds; a roll above the bluff limit of 80 only calls.
    int32_t raised = 0, called = 0, tells = 0;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        // The test draws the same numbers ahead of the decision, then seeds again so the decision
        // sees them too. This works only while the decision draws from stream 3 in this order:
        // action roll, raise size, tell roll. Setting up the table comes after the second seeding
        // and must not draw from that stream. The raise size is drawn even when the seat only
        // calls, or the tell roll would shift.
        SeedRand(3, seed);
        const int32_t roll = static_cast<int32_t>(Rand(3) % 100);
        const int32_t k = static_cast<int32_t>(Rand(3) % 21);
        const int32_t tellRoll = static_cast<int32_t>(Rand(3) % 100);
        SeedRand(3, seed);
        cPreflopTable table;
        table.Hole(0, "As", "Ad");
        const cPokerPlayer& player = table.Decide();
        if (roll <= 80) {
            ++raised;
            EXPECT_EQ(player.mPendingAction, POKER_ACTION_RAISE) << seed;
            // With k from 0 to 20 this runs from 5000 to 9000 chips, in steps of a tenth of a big
            // blind.
            EXPECT_EQ(player.mPendingAmount, (25 + k) * BIG_BLIND / 10) << seed;
        } else {
            ++called;
            EXPECT_EQ(player.mPendingAction, POKER_ACTION_CALL) << seed;
            EXPECT_EQ(player.mPendingAmount, BIG_BLIND) << seed;
        }
        // Strength 100 is tier 5, whose tell shows on a roll below its 25.
        EXPECT_EQ(player.mChosenTell, tellRoll < 25 ? 5 : 0) << seed;
        tells += player.mChosenTell != 0 ? 1 : 0;
    }
    // The counters make sure the 40 seeds reached both branches and at least one tell; without
    // them a change of the generator could leave a branch untested unnoticed.
    EXPECT_GT(raised, 0);
    EXPECT_GT(called, 0);
    EXPECT_GT(tells, 0);
}

TEST(PokerOpponents, TheReadOfTheLastAggressorMovesTheFoldLine) {
    // King-five offsuit rates 17: below the fold line of 26 at a neutral read, or 36 against a tight
    // raiser (read 0); above the 16 against a loose one (read 100), where it calls.
    struct tCase {
        float mRead;
        int32_t mAction;
    };
    // The read shifts the line by at most ten either way. At 100 the line is 16, and the strength
    // of 17 clears it by a single point, so a small change to the formula shows up here.
    const tCase cases[] = {{50.0f, POKER_ACTION_FOLD}, {0.0f, POKER_ACTION_FOLD}, {100.0f, POKER_ACTION_CALL}};
    for (const tCase& c : cases) {
        SeedRand(3, 99);
        cPreflopTable table;
        table.Hole(0, "Kc", "5d");
        // Seat 2 is the aggressor because its round bet equals the current bet. The read is set in
        // seat 2's own array, at its own index, and that is the entry that sways seat 0.
        table.Seat(2).mPreflopReads[2] = c.mRead;
        EXPECT_EQ(table.Decide().mPendingAction, c.mAction) << c.mRead;
    }
    // Without a seat matching the bet there is no read to take: the neutral line.
    SeedRand(3, 99);
    cPreflopTable table;
    table.Hole(0, "Kc", "5d");
    // With its bet cut to 1000, seat 2 no longer matches the 2000 to call. Its loose read of 100
    // is ignored, and 17 folds under the neutral 26.
    table.Seat(2).mRoundBet = BIG_BLIND / 2;
    table.Seat(2).mPreflopReads[2] = 100.0f;
    EXPECT_EQ(table.Decide().mPendingAction, POKER_ACTION_FOLD);
}

TEST(PokerOpponents, ACallOfEveryChipIsAnAllIn) {
    // A bet of five big blinds raises the threshold by five: fold line 31, raise line 76. Queen-nine
    // suited (62) calls, and its call takes every chip.
    for (uint32_t seed = 1; seed <= 5; ++seed) {
        SeedRand(3, seed);
        cPreflopTable table;
        table.mGame.mCurrentBet = 5 * BIG_BLIND;
        table.Seat(2).mRoundBet = 5 * BIG_BLIND;
        // Five big blinds lie above the three at which a stack goes in with any cards, so the
        // all-in can only come from the call using up the stack.
        table.Seat(0).mChips = 5 * BIG_BLIND;
        table.Hole(0, "Qd", "9d");
        const cPokerPlayer& player = table.Decide();
        EXPECT_EQ(player.mPendingAction, POKER_ACTION_ALL_IN);
        EXPECT_EQ(player.mPendingAmount, 5 * BIG_BLIND);
    }
}

TEST(PokerOpponents, PostflopRaisesArePotSizedRoundedDownToTensAndCappedAtTheChips) {
    // Four of a kind rates 100, above any raise line; the raise is (0.5 + 0.05 k) of the pot.
    constexpr int32_t POT = 123457;
    constexpr int32_t CHIPS = 70005;
    int32_t raises = 0, allIns = 0;
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        SeedRand(3, seed);
        const int32_t roll = static_cast<int32_t>(Rand(3) % 100);
        const int32_t k = static_cast<int32_t>(Rand(3) % 11);
        // A roll above the bluff limit would not raise whatever the hand, so these seeds say
        // nothing about sizing.
        if (roll > 80) continue;
        SeedRand(3, seed);
        cTestTable table(2);
        table.mGame.mPhase = POKER_PHASE_FLOP;
        table.mGame.mDealer = 1;
        table.mGame.mSeatToAct = 0;
        table.mGame.mMinimumRaise = BIG_BLIND;
        // The pot is the sum of what the seats put into the hand, so one contribution is enough to
        // build it.
        table.Seat(1).mHandContribution = POT;
        table.Seat(0).mChips = CHIPS;
        table.Hole(0, "9s", "9d");
        table.Board({"9h", "9c", "2d"});
        // The rating takes the board's part from the game, so the analysis has to be stored there
        // before the decision. The hand's part is worked out by the decision and left on the
        // player, where the last check of the loop finds it.
        AnalyseBoard(table.mGame.mBoardAnalysis, table.mGame);
        DecideOpponentAction(table.mGame);
        const cPokerPlayer& player = table.mPlayers[0];
        const int64_t sized = static_cast<int64_t>(POT) * (10 + k) / 20;
        if (sized >= CHIPS) {
            ++allIns;
            EXPECT_EQ(player.mPendingAction, POKER_ACTION_ALL_IN) << seed;
            EXPECT_EQ(player.mPendingAmount, CHIPS) << seed;
        } else {
            ++raises;
            EXPECT_EQ(player.mPendingAction, POKER_ACTION_RAISE) << seed;
            EXPECT_EQ(player.mPendingAmount, sized / 10 * 10) << seed;
        }
        EXPECT_EQ(player.mHandAnalysis.mPairClass, 17);
    }
    EXPECT_GT(raises, 0);
    EXPECT_GT(allIns, 0);

    // An empty pot prices a call in the first bucket, so the raise line stays low (16 here) and top
    // pair (45) bets the minimum raise on a roll within the bluff limit.
    uint32_t seed = 1;
    // The condition draws the first roll of each seed and moves on while it is above 80, so the
    // body stays empty. The roll that ends the search is already used up, which is why the seed is
    // set once more below.
    for (SeedRand(3, seed); Rand(3) % 100 > 80; SeedRand(3, ++seed)) {
    }
    SeedRand(3, seed);
    cTestTable empty(2);
    empty.mGame.mPhase = POKER_PHASE_FLOP;
    empty.mGame.mMinimumRaise = BIG_BLIND;
    empty.Hole(0, "As", "Kd");
    empty.Board({"Ah", "7c", "2d"});
    AnalyseBoard(empty.mGame.mBoardAnalysis, empty.mGame);
    DecideOpponentAction(empty.mGame);
    EXPECT_EQ(empty.mPlayers[0].mPendingAction, POKER_ACTION_RAISE);
    // Any share of an empty pot is 0, so the amount comes from the minimum raise instead.
    EXPECT_EQ(empty.mPlayers[0].mPendingAmount, BIG_BLIND);
}

TEST(PokerOpponents, OutsideTheBettingRoundsTheFallbackRollDecides) {
    for (uint32_t seed = 1; seed <= 30; ++seed) {
        SeedRand(3, seed);
        const int32_t roll = static_cast<int32_t>(Rand(3) % 100);
        SeedRand(3, seed);
        cTestTable table(2);
        // Phase 3 has to lie outside the betting rounds for the fallback to run; if the phases are
        // renumbered, this value needs another look.
        table.mGame.mPhase = 3;
        table.mGame.mCurrentBet = BIG_BLIND;
        table.mGame.mMinimumRaise = BIG_BLIND;
        table.Seat(0).mRoundBet = 500;
        DecideOpponentAction(table.mGame);
        const cPokerPlayer& player = table.mPlayers[0];
        // The bounds are inclusive: 0 to 9 raises, 10 to 49 calls and 50 to 99 folds, which makes
        // 10, 40 and 50 in a hundred.
        if (roll <= 9) {
            EXPECT_EQ(player.mPendingAction, POKER_ACTION_RAISE) << seed;
            // Amounts are what the seat still has to add. With 500 already in, the raise to 4000
            // costs 3500 and the call of 2000 costs 1500.
            EXPECT_EQ(player.mPendingAmount, 2 * BIG_BLIND - 500) << seed;
        } else if (roll <= 49) {
            EXPECT_EQ(player.mPendingAction, POKER_ACTION_CALL) << seed;
            EXPECT_EQ(player.mPendingAmount, BIG_BLIND - 500) << seed;
        } else {
            EXPECT_EQ(player.mPendingAction, POKER_ACTION_FOLD) << seed;
        }
        // The fallback shows no tell on any roll.
        EXPECT_EQ(player.mChosenTell, 0);
    }
}

}  // namespace
