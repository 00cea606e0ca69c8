// The theatre's schedule by game-clock time, the watched-to-end tolerance and the slide partner rule.
#include "source/common/ai/environmentmanager/theatreschedule.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(TheatreSchedule, TheShowingAtAClockTime) {
    struct {
        int32_t mHour, mMinute, mShowing;
    } const cases[] = {
        {14, 29, 0},  {14, 30, -1}, {13, 0, 0},  {12, 59, -1}, {15, 0, 1},  {22, 29, 4},
        {22, 30, -1}, {0, 0, 5},    {24, 45, 5}, {1, 30, -1},  {48, 10, 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindPlayingMovie(c.mHour, c.mMinute), c.mShowing) << c.mHour << ":" << c.mMinute;
    EXPECT_STREQ(MOVIE_SCHEDULE[0].mCinematic, "watch_movie_comedy");
    EXPECT_STREQ(MOVIE_SCHEDULE[FindPlayingMovie(24, 45)].mCinematic, "watch_movie_timeshare");
    EXPECT_EQ(MOVIE_SCHEDULE[5].mPoints, 10000);
}

TEST(TheatreSchedule, AMovieCountsAsWatchedWithinTwoHundredthsOfItsEnd) {
    EXPECT_TRUE(IsWatchedToEnd(89.99f, 90.0f));
    EXPECT_FALSE(IsWatchedToEnd(89.9f, 90.0f));
    EXPECT_FALSE(IsWatchedToEnd(10.0f, 90.0f));
}

TEST(TheatreSchedule, APartnerNearTheSlideEndLandsTwoUnitsAway) {
    const COORD3 actor(10.0f, 5.0f, 10.0f);
    EXPECT_TRUE(IsPartnerNearSlideEnd(actor, COORD3(11.0f, 6.5f, 10.0f)));   // the height counts as one
    EXPECT_FALSE(IsPartnerNearSlideEnd(actor, COORD3(12.0f, 5.0f, 10.0f)));  // exactly 2.0
    EXPECT_FALSE(IsPartnerNearSlideEnd(actor, COORD3(10.0f, 7.5f, 10.0f)));  // far above
    for (float angle : {0.0f, 90.0f, 213.0f}) {
        const COORD3 placed = GetSlidePartnerPosition(actor, angle);
        EXPECT_NEAR((placed - actor).Length(), 2.0f, 1e-5f) << angle;
        EXPECT_FLOAT_EQ(placed.y, actor.y);
    }
    EXPECT_NEAR(GetSlidePartnerPosition(actor, 0.0f).z, 12.0f, 1e-5f);
}

}  // namespace
