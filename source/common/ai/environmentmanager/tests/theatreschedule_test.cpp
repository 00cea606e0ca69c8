// The theatre's schedule by game-clock time, the watched-to-end tolerance, the slide partner rule and
// the trigger actions and cinematic hooks.
#include "source/common/ai/environmentmanager/theatreschedule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "source/common/ai/environmentmanager/triggervolumeprop.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

// Showings start on their first minute and stop before their last. Showing 0 covers 13:00 to
// 14:29, while 12:59 and 14:30 give -1. Hours past midnight wrap by 24, so 24:45 and 48:10 both
// find showing 5, just as 0:00 does.
TEST(TheatreSchedule, TheShowingAtAClockTime) {
    struct {
        int32_t mHour, mMinute, mShowing;
    } const cases[] = {
        {14, 29, 0},  {14, 30, -1}, {13, 0, 0},  {12, 59, -1}, {15, 0, 1},  {22, 29, 4},
        {22, 30, -1}, {0, 0, 5},    {24, 45, 5}, {1, 30, -1},  {48, 10, 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindPlayingMovie(c.mHour, c.mMinute), c.mShowing) << c.mHour << ":" << c.mMinute;
    // The index returned by FindPlayingMovie is also the row in MOVIE_SCHEDULE, so reordering the
    // table changes which cinematic plays. These lines pin the first and last showings used here
    // to their names.
    EXPECT_STREQ(MOVIE_SCHEDULE[0].mCinematic, "watch_movie_comedy");
    EXPECT_STREQ(MOVIE_SCHEDULE[FindPlayingMovie(24, 45)].mCinematic, "watch_movie_timeshare");
    EXPECT_EQ(MOVIE_SCHEDULE[5].mPoints, 10000);
}

TEST(TheatreSchedule, AMovieCountsAsWatchedWithinTwoHundredthsOfItsEnd) {
    // 89.99 is 0.01 short of the end and counts. 89.9 is 0.1 short and does not.
    EXPECT_TRUE(IsWatchedToEnd(89.99f, 90.0f));
    EXPECT_FALSE(IsWatchedToEnd(89.9f, 90.0f));
    EXPECT_FALSE(IsWatchedToEnd(10.0f, 90.0f));
}

TEST(TheatreSchedule, APartnerNearTheSlideEndLandsTwoUnitsAway) {
    const COORD3 actor(10.0f, 5.0f, 10.0f);
    // The horizontal gap is 1.0 and the height gap 1.5. The next two cases fail for different
    // reasons: a horizontal gap of exactly 2.0, since the limit is strict, and a height gap of 2.5
    // with no horizontal gap at all.
    EXPECT_TRUE(IsPartnerNearSlideEnd(actor, COORD3(11.0f, 6.5f, 10.0f)));   // the height counts as one
    EXPECT_FALSE(IsPartnerNearSlideEnd(actor, COORD3(12.0f, 5.0f, 10.0f)));  // exactly 2.0
    EXPECT_FALSE(IsPartnerNearSlideEnd(actor, COORD3(10.0f, 7.5f, 10.0f)));  // far above
    // Whatever the angle, the partner is put on a circle of radius 2 around the actor at the
    // actor's own height, so the angle only picks the side.
    for (float angle : {0.0f, 90.0f, 213.0f}) {
        const COORD3 placed = GetSlidePartnerPosition(actor, angle);
        EXPECT_NEAR((placed - actor).Length(), 2.0f, 1e-5f) << angle;
        EXPECT_FLOAT_EQ(placed.y, actor.y);
    }
    // The angle is measured from the positive z axis: at 0 degrees the whole offset goes into z,
    // 10 + 2 = 12.
    EXPECT_NEAR(GetSlidePartnerPosition(actor, 0.0f).z, 12.0f, 1e-5f);
}

// Records what the actions asked for; the volume and actors are never looked into.
class cRecordingTheatre : public cTheatreServices {
public:
    void GetClock(int32_t& hour, int32_t& minute) override {
        hour = mHour;
        minute = mMinute;
    }
    void PlayCinematic(int32_t player, const char* cinematic, bool skippable) override {
        mLog.push_back("play " + std::to_string(player) + " " + cinematic + (skippable ? "" : " noskip"));
    }
    void TurnAway(cGameActor&, float heading) override {
        mLog.push_back("away");
        mAwayHeading = heading;
    }
    void PlaySlideSound(cGameActor&) override { mLog.push_back("slide sound"); }
    void SetVolumeTriggered(cTriggerVolumeProp&, bool on) override { mLog.push_back(on ? "trigger" : "untrigger"); }
    void OnExclusiveCinematic() override { mLog.push_back("exclusive"); }
    bool IsNetworkClient() override { return mClient; }
    void SendPostWatchMovie(bool watched) override { mLog.push_back(watched ? "watched" : "skipped"); }
    bool IsPausedForNetworkLoad() override { return false; }
    void FinishSlide(cGameActor&) override { mLog.push_back("finish slide"); }
    // The position is written even when there is no partner, so only the return value says whether
    // it may be used.
    bool GetSlidePartner(const cGameActor&, COORD3& position) override {
        position = mPartner;
        return mHasPartner;
    }
    void PlaceSlidePartner(const COORD3& position) override {
        mLog.push_back("partner");
        mPlaced = position;
    }
    // A fixed angle keeps the placement of the partner the same on each run.
    float RandomDegrees() override { return 90.0f; }
    void FinishComboStationUse() override { mLog.push_back("combo"); }
    int32_t mHour = 0, mMinute = 0;
    bool mClient = false;
    bool mHasPartner = false;
    COORD3 mPartner{0.0f, 0.0f, 0.0f};
    COORD3 mPlaced{0.0f, 0.0f, 0.0f};
    float mAwayHeading = 0.0f;
    std::vector<std::string> mLog;
};

// The actions only pass the actor and the volume on.
class TheatreActions : public ::testing::Test {
protected:
    cGameActor& SomeActor() { return mActor; }
    cTriggerVolumeProp& SomeVolume() { return mVolume; }
    // The world is declared before the actor because the actor's initializer takes its scene.
    // Members are built in this order and destroyed in reverse, so the scene also outlives the
    // actor.
    gametest::cGameWorld mWorld;
    cGameActor mActor{&mWorld.Scene()};
    cTriggerVolumeProp mVolume;
};

TEST_F(TheatreActions, AMovieThatPlaysIsShownAndItsEndIsReportedByTheHostOnly) {
    cRecordingTheatre services;
    cTheatreActions actions(services);
    services.mHour = 24;
    services.mMinute = 45;
    // The clock reads 24:45, which selects showing 5. The 1 is the player index, which turns up
    // again in the "play 1" entry of the log.
    actions.OnTriggerVolumeUsed(THEATRE_ACTION_KIND, SomeActor(), 1, {0.0f, 0.0f, 0.0f}, 0.0f, SomeVolume());
    EXPECT_EQ(actions.GetCurrentMovie(), 5);
    actions.OnCinematicStarts(HashName("watch_movie_timeshare"), true);
    // 9.99 of 10 seconds lies within the tolerance, so this end is reported as "watched". The
    // cinematic then moves from current to previous, and current goes back to 0.
    actions.OnCinematicEnds(HashName("watch_movie_timeshare"), true, 9.99f, 10.0f);
    EXPECT_EQ(actions.GetPreviousCinematic(), HashName("watch_movie_timeshare"));
    EXPECT_EQ(actions.GetCurrentCinematic(), 0u);
    // A skip ends it early; a client never reports; a cinematic that is not exclusive ends combo use.
    actions.OnCinematicEnds(0, false, 3.0f, 10.0f);
    services.mClient = true;
    actions.OnCinematicEnds(0, true, 10.0f, 10.0f);
    // The log holds five entries for four calls and one start: the exclusive end adds only
    // "watched", the skipped one that is not exclusive adds "skipped" and then "combo", and the
    // end on the client adds nothing.
    const std::vector<std::string> expected = {"play 1 watch_movie_timeshare", "exclusive", "watched", "skipped",
                                               "combo"};
    EXPECT_EQ(services.mLog, expected);
}

TEST_F(TheatreActions, NoMovieTurnsTheActorAwayFacingFromTheVolume) {
    cRecordingTheatre services;
    cTheatreActions actions(services);
    services.mHour = 14;
    services.mMinute = 30;
    // 14:30 is the first minute after showing 0, so nothing is playing. The heading of 0.5 is
    // turned by half a circle, and no cinematic is started.
    actions.OnTriggerVolumeUsed(THEATRE_ACTION_KIND, SomeActor(), 0, {0.0f, 0.0f, 0.0f}, 0.5f, SomeVolume());
    EXPECT_EQ(actions.GetCurrentMovie(), -1);
    EXPECT_EQ(services.mLog, std::vector<std::string>{"away"});
    EXPECT_FLOAT_EQ(services.mAwayHeading, 0.5f + PI);
    // A kind that is neither the theatre's nor the slide's is ignored, so the log keeps its single
    // entry.
    actions.OnTriggerVolumeUsed(7, SomeActor(), 0, {0.0f, 0.0f, 0.0f}, 0.5f, SomeVolume());
    EXPECT_EQ(services.mLog.size(), 1u);
}

TEST_F(TheatreActions, TheSlideEndsOnceAndTakesOnlyANearPartnerAlong) {
    // The two distances sit on either side of the strict limit. With a height gap of 1.0, the
    // straight-line distance at 1.9 would be about 2.15, so the partner is only taken along if
    // height is left out of the distance.
    for (const float partnerDistance : {1.9f, 2.0f}) {
        cRecordingTheatre services;
        cTheatreActions actions(services);
        services.mHasPartner = true;
        services.mPartner = COORD3(partnerDistance, 1.0f, 0.0f);  // heights within 2.0 count as one
        actions.OnTriggerVolumeUsed(SLIDE_ACTION_KIND, SomeActor(), 0, {10.0f, 0.0f, 0.0f}, 0.0f, SomeVolume());
        // The partner moves from x = 1.9 to 11.9 while the slide plays, and the slide ends at x =
        // 10. Its position must therefore be read at the end: the one from the start would be 8.1
        // away.
        services.mPartner.x += 10.0f;
        EXPECT_TRUE(actions.IsSlidePending());
        actions.OnCinematicEnds(HashName(SLIDE_CINEMATIC), true, 5.0f, 5.0f);
        // The second end finds no slide pending and must add nothing, or "finish slide" and
        // "untrigger" would appear twice in the log.
        actions.OnCinematicEnds(HashName(SLIDE_CINEMATIC), true, 5.0f, 5.0f);
        EXPECT_FALSE(actions.IsSlidePending());
        std::vector<std::string> expected = {"trigger", "play 0 enviro_pp_grotto_slide noskip", "slide sound",
                                             "finish slide"};
        // The partner is placed after the actor's slide is finished and before the volume is
        // released, so the order of these pushes matters.
        if (partnerDistance < 2.0f) expected.push_back("partner");
        expected.push_back("untrigger");
        EXPECT_EQ(services.mLog, expected) << partnerDistance;
        if (partnerDistance < 2.0f) {
            // The partner is put exactly 2 units from the slide's end, not left at the 1.9 it had.
            const COORD3 offset = services.mPlaced - COORD3(10.0f, 0.0f, 0.0f);
            EXPECT_NEAR(offset.Length(), 2.0f, 1e-5f);
        }
    }
}

}  // namespace
