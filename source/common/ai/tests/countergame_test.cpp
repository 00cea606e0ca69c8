// The counter game's track: where each entry sits and in what state, the judging of the previous entry,
// and the clear.
#include "source/common/ai/countergame.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Replaces the clock and the sending: time stands still unless a test moves mNow, so leads are
// exact, and posted tracks are kept for checking.
class cClockedCounterGame : public cCounterGame {
public:
    cClockedCounterGame() : cCounterGame(nullptr, 12) {}
    float Now() const override { return mNow; }
    void PostTrack(const tAVCounterTrackEvent& event) override { mSent.push_back(event); }
    float mNow = 100.0f;
    std::vector<tAVCounterTrackEvent> mSent;
};

TEST(CounterGame, EntriesSitOnTheTrackByTheirLeadInTheirRowsAndStates) {
    struct tCase {
        const char* what;
        float lead, speed;
        int32_t value;
        bool done, firstMark, secondMark;
        // The values are state, entry index, entry value and position. The positions fit 10 + 36 x
        // lead x speed: 2.5 s at speed 1 gives 100, 1 s at speed 2 gives 82. A lead of 2.6 s would
        // give 103.6, past the end at 100, so the row is not written; one second gone by would
        // give -26 and is held at 0.
        int32_t row[4];  // entry 7, in row 2; unchanged is the {9, 9, 9, 9} it starts as
    } cases[] = {
        {"2.5 s ahead at speed 1", 2.5f, 1.0f, 1, false, false, false, {0, 7, 1, 100}},
        {"due now", 0.0f, 1.0f, 1, false, false, false, {0, 7, 1, 10}},
        {"twice the speed", 1.0f, 2.0f, 2, false, false, false, {0, 7, 2, 82}},
        {"beyond the end", 2.6f, 1.0f, 1, false, false, false, {9, 9, 9, 9}},
        {"gone by", -1.0f, 1.0f, 3, false, false, false, {3, 7, 3, 0}},
        {"done", 1.0f, 1.0f, 3, true, false, false, {3, 7, 3, 46}},
        {"no button to judge", 1.0f, 1.0f, 4, false, false, false, {3, 7, 4, 46}},
        {"first mark", 1.0f, 1.0f, 1, false, true, false, {1, 7, 1, 46}},
        {"second mark", 1.0f, 1.0f, 1, false, true, true, {2, 7, 1, 46}},
    };
    for (const tCase& c : cases) {
        // Entry 7 shares row 2 with entry 2, so entry 2 has to lie off the track or both would
        // write the same row.
        cClockedCounterGame game;
        // The other entries lie beyond the track and leave their rows alone.
        for (cCounterGame::tEntry& entry : game.mEntries) entry.mTime = game.mNow + 10.0f;
        cCounterGame::tEntry& entry = game.mEntries[7];
        entry.mTime = game.mNow + c.lead;
        entry.mValue = c.value;
        entry.mDone = c.done;
        entry.mFirstMark = c.firstMark;
        entry.mSecondMark = c.secondMark;
        game.mSpeed = c.speed;
        cCounterGame::tRows rows;
        // 9 is not a state the track uses, so it shows whether a row was touched.
        for (auto& row : rows)
            for (int32_t& value : row) value = 9;
        game.FillTrackRows(rows);
        for (int32_t k = 0; k < 4; ++k) EXPECT_EQ(rows[2][k], c.row[k]) << c.what << " value " << k;
        // Row 1 belongs to entries beyond the end and must keep its filler.
        EXPECT_EQ(rows[1][0], 9) << c.what;
    }
    // Paused, or at a negative speed, the rows stay.
    for (float pause : {0.5f, 0.0f}) {
        cClockedCounterGame game;
        game.mPauseTimer = pause;
        // Each pass tests one reason alone: first a running pause at speed 1, then no pause at
        // speed -1.
        game.mSpeed = pause > 0.0f ? 1.0f : -1.0f;
        cCounterGame::tRows rows = {};
        game.FillTrackRows(rows);
        EXPECT_EQ(rows[0][0], 0) << "an entry long gone would have marked its row passed";
    }
}

TEST(CounterGame, TheSentTrackJudgesThePreviousEntryAndHighlightsTheCurrent) {
    struct tCase {
        const char* what;
        int32_t previousValue, expected;
        bool inWindow;
        int32_t previousState;
        bool judged;
    } cases[] = {
        {"the right button", 1, 1, false, 3, false},
        {"inside its window", 1, 2, true, 3, false},
        {"missed", 1, 2, false, 2, true},
    };
    for (const tCase& c : cases) {
        cClockedCounterGame game;
        game.mGameActive = true;
        // With entry 3 current, entry 2 is the one to be judged.
        game.mCurrent = 3;
        for (cCounterGame::tEntry& entry : game.mEntries) entry.mTime = game.mNow + 10.0f;
        cCounterGame::tEntry& previous = game.mEntries[2];
        previous.mValue = c.previousValue;
        previous.mExpectedValue = c.expected;
        // With the clock at 100, the open window runs from 99 to 101 and the closed one from 97 to
        // 98.
        previous.mWindowStart = game.mNow - (c.inWindow ? 1.0f : 3.0f);
        previous.mWindowEnd = game.mNow - (c.inWindow ? -1.0f : 2.0f);
        game.mEntries[3].mActive = true;
        game.SendTrack();
        ASSERT_EQ(game.mSent.size(), 1u) << c.what;
        const tAVCounterTrackEvent& sent = game.mSent[0];
        EXPECT_EQ(sent.mId, 76);
        EXPECT_EQ(sent.mMode, 0);
        // Only a wrong value whose window has closed is a miss, with state 2 and mJudged set. A
        // right value, or a window still open, gives state 3 and leaves the entry unjudged.
        EXPECT_EQ(sent.mRows[2][0], c.previousState) << c.what;
        EXPECT_EQ(sent.mRows[2][1], 2) << c.what;
        EXPECT_EQ(sent.mRows[3][0], cCounterGame::ROW_HIGHLIGHTED) << c.what;
        EXPECT_EQ(previous.mJudged, c.judged) << c.what;
        EXPECT_TRUE(game.mEntries[3].mShown);
    }
    // Inactive, or past the last entry, nothing is sent.
    cClockedCounterGame idle;
    idle.SendTrack();
    idle.mGameActive = true;
    // The entries end at index 9, so 10 is the first index past them.
    idle.mCurrent = 10;
    idle.SendTrack();
    EXPECT_TRUE(idle.mSent.empty());
}

TEST(CounterGame, TheClearEmptiesEveryRowWithItsOwnIndex) {
    cClockedCounterGame game;
    game.ClearTrack();
    ASSERT_EQ(game.mSent.size(), 1u);
    EXPECT_EQ(game.mSent[0].mMode, 1);
    for (int32_t i = 0; i < 5; ++i) {
        // State 3 with value and position at zero; the second value is here the row's own index,
        // where a running track puts the entry's.
        const int32_t want[4] = {3, i, 0, 0};
        for (int32_t k = 0; k < 4; ++k) EXPECT_EQ(game.mSent[0].mRows[i][k], want[k]) << i;
    }
}

}  // namespace
