// The win-percentage estimate: the host alone runs it, in slices of fifty iterations; after the river
// one iteration, after the turn every card left, after the flop every pair once, before the flop 2500
// random boards; a folded seat's cards may still come, and a tie for the best counts for nobody.
#include <gtest/gtest.h>

#include "library/systemlib/common/timer.h"
#include "source/common/economy/poker/tests/pokertable_test.h"

namespace {

using namespace pokertest;

// Runs slices until the estimate finishes; the number of slices it took.
int32_t RunToEnd(cPokerGame& game, int32_t most = 1000) {
    for (int32_t slice = 1; slice <= most; ++slice)
        if (UpdateWinPercentages(game)) return slice;
    return -1;
}

TEST(PokerWinPercent, EachEnumerationGivesExactSharesOnAFixedBoard) {
    struct tCase {
        int32_t mPhase;
        std::initializer_list<const char*> mBoard;
        int32_t mIterations;
        int32_t mSlices;
        int32_t mWinsAces;
        int32_t mWinsKings;
    };
    // Aces against kings; a third seat has folded queens, which go back among the unknown cards.
    const tCase cases[] = {
        // The river: one iteration.
        {POKER_PHASE_RIVER, {"2c", "7d", "9h", "Jc", "4s"}, 1, 1, 1, 0},
        // The turn: each of the 44 cards once (42 undealt and the folded queens); only the two kings
        // left beat the aces.
        {POKER_PHASE_TURN, {"2c", "7d", "9h", "Jc"}, 44, 1, 42, 2},
        // The flop of a set each: C(45, 2) pairs; kings win with the last king unless the last ace
        // comes too (44 - 1 pairs).
        {POKER_PHASE_FLOP, {"Ad", "Kd", "2c"}, 990, 20, 990 - 43, 43},
    };
    for (const tCase& c : cases) {
        cTestTable table(3);
        table.Hole(0, "As", "Ah");
        table.Hole(1, "Ks", "Kh");
        table.Hole(2, "Qs", "Qd");
        table.Seat(2).mHandStatus = tPokerSeat::HAND_FOLDED;
        table.Board(c.mBoard);
        table.DealDeck();
        RequestWinPercentages(table.mGame, c.mPhase);
        EXPECT_EQ(RunToEnd(table.mGame), c.mSlices) << c.mPhase;
        const tPokerWinPercentState& state = table.mGame.GetWinPercentState();
        EXPECT_EQ(state.mRequestState, tPokerWinPercentState::STATE_DONE);
        EXPECT_EQ(state.mIterations, c.mIterations) << c.mPhase;
        EXPECT_EQ(state.mWins[0], c.mWinsAces) << c.mPhase;
        EXPECT_EQ(state.mWins[1], c.mWinsKings) << c.mPhase;
        EXPECT_FLOAT_EQ(state.mShares[0], static_cast<float>(c.mWinsAces) / c.mIterations);
        EXPECT_FLOAT_EQ(state.mShares[1], static_cast<float>(c.mWinsKings) / c.mIterations);
        EXPECT_EQ(state.mShares[2], 0.0f);
        EXPECT_FALSE(state.mContender[2]);
        // The table's own deck is left as it was.
        EXPECT_EQ(table.mGame.mDeck.GetCount(), 52 - 6 - static_cast<int32_t>(c.mBoard.size()));
    }
}

TEST(PokerWinPercent, TwoContendersAfterTheFlopSpreadAboutAThousandIterationsOverTwentyFrames) {
    cTestTable table(2);
    table.Hole(0, "As", "Ah");
    table.Hole(1, "Ks", "Kh");
    table.Board({"Ad", "Kd", "2c"});
    table.DealDeck();
    RequestWinPercentages(table.mGame, POKER_PHASE_FLOP);
    const tPokerWinPercentState& state = table.mGame.GetWinPercentState();
    for (int32_t slice = 1; slice < 20; ++slice) {
        EXPECT_FALSE(UpdateWinPercentages(table.mGame));
        EXPECT_EQ(state.mIterations, 50 * slice);
    }
    EXPECT_TRUE(UpdateWinPercentages(table.mGame));
    EXPECT_EQ(state.mIterations, 990);  // C(45, 2)
    EXPECT_EQ(state.mWins[1], 43);
    EXPECT_EQ(state.mWins[0], 947);
    // Done: further frames run nothing until a new phase is requested.
    EXPECT_FALSE(UpdateWinPercentages(table.mGame));
    EXPECT_EQ(state.mIterations, 990);
    RequestWinPercentages(table.mGame, POKER_PHASE_FLOP);
    EXPECT_EQ(state.mRequestState, tPokerWinPercentState::STATE_DONE);
}

TEST(PokerWinPercent, BeforeTheFlopTwentyFiveHundredSeededBoardsRunOverFiftySlices) {
    cTestTable table(2);
    table.Hole(0, "As", "Ah");
    table.Hole(1, "Ks", "Kh");
    table.DealDeck();
    SeedRand(3, 2024);
    RequestWinPercentages(table.mGame, POKER_PHASE_PREFLOP);
    EXPECT_EQ(RunToEnd(table.mGame), 50);
    const tPokerWinPercentState& state = table.mGame.GetWinPercentState();
    EXPECT_EQ(state.mIterations, 2500);
    // Aces hold against kings about four times in five; split boards count for nobody.
    EXPECT_GT(state.mShares[0], 0.75f);
    EXPECT_LT(state.mShares[0], 0.88f);
    EXPECT_GT(state.mShares[1], 0.12f);
    EXPECT_LE(state.mShares[0] + state.mShares[1], 1.0f);
    EXPECT_EQ(state.mDeck.GetCount(), 48);

    // The same seed gives the same shares.
    cTestTable again(2);
    again.Hole(0, "As", "Ah");
    again.Hole(1, "Ks", "Kh");
    again.DealDeck();
    SeedRand(3, 2024);
    RequestWinPercentages(again.mGame, POKER_PHASE_PREFLOP);
    RunToEnd(again.mGame);
    EXPECT_EQ(again.mGame.GetWinPercentState().mWins[0], state.mWins[0]);
}

TEST(PokerWinPercent, ATieForTheBestCountsForNobodySoSharesSumBelowOne) {
    cTestTable table(3);
    table.Hole(0, "As", "Kd");
    table.Hole(1, "Ac", "Kh");
    table.Hole(2, "2c", "3d");
    table.Seat(2).mHandStatus = tPokerSeat::HAND_ALL_IN;
    table.Board({"Qs", "Jd", "9h", "8c", "Th"});  // a queen-high straight on the board for everyone
    table.DealDeck();
    RequestWinPercentages(table.mGame, POKER_PHASE_RIVER);
    ASSERT_EQ(RunToEnd(table.mGame), 1);
    const tPokerWinPercentState& state = table.mGame.GetWinPercentState();
    EXPECT_EQ(state.mIterations, 1);
    // Seats 0 and 1 make the ace-high straight and tie; the all-in seat plays the board.
    for (float share : state.mShares) EXPECT_EQ(share, 0.0f);
}

TEST(PokerWinPercent, OnlyTheHostEstimatesOnceAPhaseAndAnyOtherPhaseEndsIdle) {
    cTestTable table(2);
    table.Hole(0, "As", "Ah");
    table.Hole(1, "Ks", "Kh");
    table.Board({"2c", "7d", "9h", "Jc", "4s"});
    table.DealDeck();
    tPokerWinPercentState& state = table.mGame.GetWinPercentState();

    table.mGame.mHost = false;
    RequestWinPercentages(table.mGame, POKER_PHASE_RIVER);
    EXPECT_FALSE(UpdateWinPercentages(table.mGame));
    EXPECT_EQ(state.mRequestState, tPokerWinPercentState::STATE_REQUESTED);
    EXPECT_EQ(state.mIterations, 0);

    table.mGame.mHost = true;
    RequestWinPercentages(table.mGame, 5);
    EXPECT_FALSE(UpdateWinPercentages(table.mGame));
    EXPECT_EQ(state.mRequestState, tPokerWinPercentState::STATE_IDLE);

    // Nothing left to enumerate: no iteration, and every share is 0, not a division by zero.
    table.mGame.mDeck.Reset();
    while (table.mGame.mDeck.GetCount() > 1) table.mGame.mDeck.Draw(50);
    table.Board({"2c", "7d", "9h"});
    RequestWinPercentages(table.mGame, POKER_PHASE_FLOP);
    EXPECT_TRUE(UpdateWinPercentages(table.mGame));
    EXPECT_EQ(state.mIterations, 0);
    for (float share : state.mShares) EXPECT_EQ(share, 0.0f);
}

}  // namespace
