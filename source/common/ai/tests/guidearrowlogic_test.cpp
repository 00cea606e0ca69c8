// The guide arrow's route search with its overrides and fail-over, the exit choice, the aim point, the
// three states over a fixture goal, and the visibility reasons.
#include "source/common/ai/missionmanager/guidearrowlogic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "library/systemlib/testing/testsupport.h"
#include "source/common/assets/levelnames.h"

namespace {

// Copies only the first mCount entries, so whatever lies past the end of the route cannot affect a
// comparison.
std::vector<int32_t> Levels(const cGuideRoute::tRoute& route) {
    return std::vector<int32_t>(route.mLevels, route.mLevels + route.mCount);
}

// Collects what the report callbacks receive. They are plain function pointers without captures,
// so they reach this object through the context pointer.
struct tRecorded {
    std::vector<std::string> mErrors;
    std::vector<std::string> mRoutes;
};

// The path finder as a test sets it: no way, the straight leg to the goal, or the leg by a waypoint.
struct tFixturePaths {
    // STRAIGHT is the default, so a test that says nothing about paths gets a direct way to any
    // goal.
    enum eAnswer { NONE, STRAIGHT, BENT } mAnswer = STRAIGHT;
    COORD3 mWaypoint;
    int32_t mRequests = 0;
    // On NONE it returns false and leaves the outputs unwritten. Otherwise it writes the start,
    // perhaps the waypoint, and the goal: two points with direct true, or three with direct false.
    static bool Find(void* context, const COORD3& from, const COORD3& to, COORD3* points, int32_t* count,
                     bool* direct) {
        auto& paths = *static_cast<tFixturePaths*>(context);
        ++paths.mRequests;
        if (paths.mAnswer == NONE) return false;
        points[0] = from;
        if (paths.mAnswer == BENT) points[1] = paths.mWaypoint;
        points[paths.mAnswer == BENT ? 2 : 1] = to;
        *count = paths.mAnswer == BENT ? 3 : 2;
        *direct = paths.mAnswer == STRAIGHT;
        return true;
    }
};

class GuideArrowLogicTest : public ::testing::Test {
protected:
    // The reports and the path finder are in place before Init, and both contexts point at members
    // of this fixture.
    void SetUp() override {
        tGuideArrowReports reports;
        reports.mContext = &mRecorded;
        // Messages take up to three strings and are formatted into a 256 byte buffer, so a longer
        // one would be cut short.
        reports.mError = [](void* context, const char* format, const char* a, const char* b, const char* c) {
            char text[256];
            std::snprintf(text, sizeof(text), format, a, b, c);
            static_cast<tRecorded*>(context)->mErrors.emplace_back(text);
        };
        // Names and values are parallel arrays, joined as "name=value" with a space after each
        // pair. The expected strings therefore end in a space too.
        reports.mRoute = [](void* context, const char* const* names, const char* const* values, int32_t count) {
            std::string line;
            for (int32_t i = 0; i < count; ++i) line += std::string(names[i]) + "=" + values[i] + " ";
            static_cast<tRecorded*>(context)->mRoutes.push_back(line);
        };
        mLogic.SetReports(reports);
        tGuideArrowPathFinder finder;
        finder.mContext = &mPaths;
        finder.mFind = tFixturePaths::Find;
        mLogic.SetPathFinder(finder);
        mLogic.Init();
    }
    // These switches are globals that tests here turn on. gtest runs TearDown even after a failed
    // ASSERT, so no setting carries over into the next test.
    void TearDown() override {
        gGuideArrowDebug = false;
        gGuideArrowNoOverrides = false;
        gEnableQuickPressStartTesting = false;
    }

    cGuideRoute mRoutes;
    // Built from mRoutes, which must therefore stay declared above it, since members are
    // constructed in order of declaration.
    cGuideArrowLogic mLogic{mRoutes};
    tRecorded mRecorded;
    tFixturePaths mPaths;
};

TEST_F(GuideArrowLogicTest, TheLevelRouteSearchTakesTheTableTheOverridesAndTheFailOver) {
    struct tCase {
        int32_t mFrom;
        int32_t mGoal;
        const char* mMission;
        bool mSecondBlocked;
        std::vector<int32_t> mLevels;
        bool mFailedOver;
    };
    // The expected routes are raw level numbers. From the cases, 40 is the safe house, 39 Crown
    // Point, 42 South Plaza, 29 the Glimmer exterior, 2 the arena backstage, 12 Crestfield and 46
    // the underground.
    const tCase cases[] = {
        // The first route holding both; the reversed search of route 0.
        {LEVEL_SAFEHOUSE, LEVEL_SOUTH_PLAZA, "Any", false, {40, 39, 1, 2, 42}, false},
        {LEVEL_SOUTH_PLAZA, LEVEL_CROWN_POINT, "Any", false, {42, 29, 39}, false},
        // The first table replaces the goal whatever the objective's level.
        {LEVEL_CRESTFIELD, LEVEL_SAFEHOUSE, "Case2-2", false, {12, 46}, false},
        // The second table only while its block is clear.
        {LEVEL_ARENA_BACKSTAGE, LEVEL_SOUTH_PLAZA, "Protester", false, {2, 29}, false},
        {LEVEL_ARENA_BACKSTAGE, LEVEL_SOUTH_PLAZA, "Protester", true, {2, 42}, false},
        // No route reaches the tape level from the safe house: over to the city exterior.
        {LEVEL_SAFEHOUSE, LEVEL_TAPE_DIE, "Any", false, {40, 39, 29}, true},
        // Nor is there a way out of the prologue's pair of levels.
        {LEVEL_PROLOGUE, LEVEL_TAPE_DIE, "Any", false, {}, true},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.mFrom) + " to " + std::to_string(c.mGoal) + " in " + c.mMission);
        const cGuideArrowLogic::tLevelRoute route =
            mLogic.FindLevelRoute(c.mFrom, c.mGoal, c.mMission, c.mSecondBlocked);
        EXPECT_EQ(Levels(route.mRoute), c.mLevels);
        EXPECT_EQ(route.mFailedOver, c.mFailedOver);
    }
    // Failing over is not an error in itself: the safe house case finds its way to the exterior
    // silently. Only the prologue, which cannot reach the exterior either, leaves a message.
    EXPECT_EQ(mRecorded.mErrors,
              (std::vector<std::string>{"No failover path from LEVEL_PROLOGUE to GLIMMER_EXTERIOR in 'Any'."}));
    // Seven searches were made and the prologue's came back empty, leaving six. An ASSERT is used
    // because the next check indexes the list.
    ASSERT_EQ(mRecorded.mRoutes.size(), 6u) << "each route of more than one level is reported";
    // Index 2 is the third case. The objective's level was the safe house, but the report carries
    // the goal after the override, and on a route of two levels the next level and the goal are
    // the same.
    EXPECT_EQ(mRecorded.mRoutes[2],
              "missionname=Case2-2 override=true failover=false fromlevel=LEVEL_CRESTFIELD "
              "nextlevel=LEVEL_UNDERGROUND goallevel=LEVEL_UNDERGROUND ");
    // The debug switch leaves the overrides out.
    gGuideArrowNoOverrides = true;
    // With the overrides off, the same mission and starting level lead to the casino that was
    // asked for, level 6, instead of 46.
    EXPECT_EQ(Levels(mLogic.FindLevelRoute(LEVEL_CRESTFIELD, LEVEL_MAREMONT_CASINO, "Case2-2", false).mRoute),
              (std::vector<int32_t>{12, 6}));
}

// The search runs every frame: a missing route is logged once while it stays missing (each search still
// reports it), and again once another error came between.
TEST_F(GuideArrowLogicTest, ARouteThatStaysMissingIsLoggedOnce) {
    testsupport::cFinalSwitch logging(0);
    // The log line goes to standard output, so capturing it separates what was logged from what
    // the error callback received.
    testing::internal::CaptureStdout();
    // Three identical searches log one line. The search for 'Other' is a different error, so the
    // one for 'Any' after it is logged afresh.
    for (int32_t frame = 0; frame < 3; ++frame) mLogic.FindLevelRoute(LEVEL_PROLOGUE, LEVEL_TAPE_DIE, "Any", false);
    mLogic.FindLevelRoute(LEVEL_PROLOGUE, LEVEL_TAPE_DIE, "Other", false);
    mLogic.FindLevelRoute(LEVEL_PROLOGUE, LEVEL_TAPE_DIE, "Any", false);
    const std::string log = testing::internal::GetCapturedStdout();
    const std::string line = "[GUIDE] No failover path from LEVEL_PROLOGUE to GLIMMER_EXTERIOR in 'Any'.\n";
    size_t count = 0;
    // Each search resumes one character past the last hit, which is what moves the loop on to the
    // next occurrence.
    for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++count;
    EXPECT_EQ(count, 2u) << log;
    EXPECT_NE(log.find("in 'Other'."), std::string::npos) << log;
    // The callback is not thinned out like the log: 3 + 1 + 1 searches give five reports.
    EXPECT_EQ(mRecorded.mErrors.size(), 5u);
}

TEST_F(GuideArrowLogicTest, TheExitIsTheNamedVolumeElseTheNearestOpenWayToTheLevel) {
    // The view keeps its default position at the origin, so each x is also the distance. Several
    // exits lead to the same level on purpose, with the wrong one often nearer.
    const tGuideExit exits[] = {
        {"FarGate", COORD3(50, 0, 0), LEVEL_SOUTH_PLAZA, true, false},
        {"NearGate", COORD3(5, 0, 0), LEVEL_SOUTH_PLAZA, true, false},
        {"ShutGate", COORD3(1, 0, 0), LEVEL_SOUTH_PLAZA, false, false},
        {"LoadingBay", COORD3(90, 0, 0), LEVEL_UNDERGROUND, true, false},
        {"SideTunnel", COORD3(2, 0, 0), LEVEL_UNDERGROUND, true, false},
        {"MaremontVaultDoor", COORD3(1, 0, 0), LEVEL_MAREMONT_CASINO, true, true},
        {"CasinoDoor", COORD3(30, 0, 0), LEVEL_MAREMONT_CASINO, true, true},
        {"BackstageGate", COORD3(4, 0, 0), LEVEL_ARENA_BACKSTAGE, false, false},
    };
    struct tCase {
        const char* mMission;
        int32_t mFrom;
        int32_t mTo;
        const char* mExit;  // null: none
    };
    // NearGate at 5 beats FarGate at 50, while ShutGate at 1 is passed over as closed. LoadingBay
    // at 90 wins over SideTunnel at 2, and CasinoDoor at 30 over the vault door at 1, so distance
    // is not the first criterion. The closed BackstageGate is accepted only for Case1-3 starting
    // from South Plaza; changing either the mission or the level gives none.
    const tCase cases[] = {
        {"Any", LEVEL_CROWN_POINT, LEVEL_SOUTH_PLAZA, "NearGate"},
        {"Any", LEVEL_SOUTH_PLAZA, LEVEL_UNDERGROUND, "LoadingBay"},
        {"Any", LEVEL_SOUTH_PLAZA, LEVEL_MAREMONT_CASINO, "CasinoDoor"},
        {"Any", LEVEL_SOUTH_PLAZA, LEVEL_ARENA_BACKSTAGE, nullptr},
        {"Case1-3", LEVEL_SOUTH_PLAZA, LEVEL_ARENA_BACKSTAGE, "BackstageGate"},
        {"Case1-3", LEVEL_CROWN_POINT, LEVEL_ARENA_BACKSTAGE, nullptr},
        {"Any", LEVEL_SOUTH_PLAZA, LEVEL_LABORATORY, nullptr},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(std::string(c.mMission) + " to " + std::to_string(c.mTo));
        tGuideArrowView view;
        view.mMissionName = c.mMission;
        view.mCurrentLevel = c.mFrom;
        view.mExits = exits;
        view.mExitCount = static_cast<int32_t>(std::size(exits));
        const tGuideExit* exit = cGuideArrowLogic::FindExit(view, c.mTo);
        // A missing exit is turned into the word "none" on both sides, because a std::string must
        // not be built from a null pointer.
        EXPECT_EQ(exit != nullptr ? std::string(exit->mName) : std::string("none"), c.mExit ? c.mExit : "none");
    }
}

TEST_F(GuideArrowLogicTest, TheAimPointAveragesThePathAtFiveToFifteenAndTheDrawIgnoresSmallRises) {
    cGuideArrowLogic::tPath path;
    path.mPoints[0] = COORD3(0, 0, 0);
    path.mPoints[1] = COORD3(10, 0, 0);
    path.mPoints[2] = COORD3(10, 0, 20);
    path.mCount = 3;
    // 5, 8.33, 11.67 and 15 along: (5,0,0), (8.33,0,0), (10,0,1.67), (10,0,5).
    const COORD3 aim = cGuideArrowLogic::AverageAlongPath(path);
    // The first leg is 10 long, so the samples at 11.67 and 15 have turned the corner and keep x
    // at 10. That gives (5 + 8.33 + 10 + 10) / 4 = 8.33 for x and (0 + 0 + 1.67 + 5) / 4 = 1.67
    // for z.
    EXPECT_NEAR(aim.x, (5.0f + 25.0f / 3.0f + 20.0f) / 4.0f, 1e-4f);
    EXPECT_NEAR(aim.z, (5.0f / 3.0f + 5.0f) / 4.0f, 1e-4f);
    // A path shorter than 15 holds its end for the samples past it.
    path.mCount = 2;
    // Only mCount was lowered, and the third point is still in the array. The path now ends at x =
    // 10, where the last two samples stay.
    EXPECT_NEAR(cGuideArrowLogic::AverageAlongPath(path).x, (5.0f + 25.0f / 3.0f + 10.0f + 10.0f) / 4.0f, 1e-4f);

    COORD3 level;
    // A target straight along x is a quarter turn. It lies 3.6 - 1 = 2.6 higher, just under the
    // limit, so the drawn target keeps the arrow's own height.
    EXPECT_NEAR(cGuideArrowLogic::HeadingTowards(COORD3(0, 1, 0), COORD3(4, 3.6f, 0), &level), 1.5707964f, 1e-6f);
    EXPECT_EQ(level.y, 1.0f) << "a rise below 2.7 keeps the arrow level";
    cGuideArrowLogic::HeadingTowards(COORD3(0, 1, 0), COORD3(4, 3.8f, 0), &level);
    // Here the rise is 3.8 - 1 = 2.8, above 2.7, and the target's real height is kept.
    EXPECT_EQ(level.y, 3.8f);
}

TEST_F(GuideArrowLogicTest, TheStatesFollowAFixtureGoalThroughTheRouteToItsLevelAndBack) {
    const tGuideExit exits[] = {{"ExteriorGate", COORD3(8, 0, 0), LEVEL_GLIMMER_EXTERIOR, true, false}};
    tGuideArrowView view;
    view.mMissionName = "Fixture";
    view.mMissionGoal = COORD3(100, 0, 50);
    view.mMissionGoalLevel = LEVEL_SOUTH_PLAZA;
    view.mCurrentLevel = LEVEL_CROWN_POINT;
    view.mExits = exits;
    view.mExitCount = 1;
    EXPECT_EQ(mLogic.GetState(), cGuideArrowLogic::GAS_LEVELGOAL_INVALID);
    // The arrow advances one stage per Update. This call only settles the route; the exit and the
    // path to it wait for the next one.
    mLogic.Update(view);
    EXPECT_EQ(mLogic.GetState(), cGuideArrowLogic::GAS_LEVELGOAL_VALID);
    EXPECT_EQ(mLogic.GetNextLevel(), LEVEL_GLIMMER_EXTERIOR) << "39 to 42 goes through 29";
    EXPECT_FALSE(mLogic.IsVisible()) << "no immediate goal yet";
    // The exit to the next level is the immediate goal, which the path finder reaches straight.
    mLogic.Update(view);
    EXPECT_EQ(mLogic.GetState(), cGuideArrowLogic::GAS_PATH_COMPLETE);
    EXPECT_STREQ(mLogic.GetExitName(), "ExteriorGate");
    // A straight way aims at the exit itself and not at the average along the path, which for a
    // path of 8 would be (5 + 8 + 8 + 8) / 4 = 7.25.
    EXPECT_EQ(mLogic.GetAimPoint(), exits[0].mPosition);
    EXPECT_TRUE(mLogic.IsVisible());
    // Without the exit a recalculation finds none: back to invalid, posted once, not on every try.
    view.mExits = nullptr;
    view.mExitCount = 0;
    mLogic.RequestRecalculate();
    mLogic.Update(view);
    EXPECT_EQ(mLogic.GetState(), cGuideArrowLogic::GAS_LEVELGOAL_INVALID);
    // It keeps trying: valid on the route, invalid again at the exit search.
    for (int32_t i = 0; i < 6; ++i) mLogic.Update(view);
    EXPECT_EQ(mLogic.GetState(), cGuideArrowLogic::GAS_LEVELGOAL_INVALID);
    EXPECT_FALSE(mLogic.IsVisible());
    // The exit search failed several times in a row, yet a single error reached the callback.
    // Errors of the route search differ, as they are reported on each search.
    EXPECT_EQ(mRecorded.mErrors,
              (std::vector<std::string>{
                  "Can't find an exit from LEVEL_CROWN_POINT to LEVEL_GLIMMER_EXTERIOR in 'Fixture'."}));

    // In the goal's level the immediate goal is the mission's and the path completes.
    view.mCurrentLevel = LEVEL_SOUTH_PLAZA;
    // Init puts the arrow back at the beginning, so the two Updates that follow go through both
    // stages in the new level.
    mLogic.Init();
    mLogic.Update(view);
    mLogic.Update(view);
    EXPECT_EQ(mLogic.GetState(), cGuideArrowLogic::GAS_PATH_COMPLETE);
    EXPECT_TRUE(mLogic.IsVisible());
    EXPECT_STREQ(mLogic.GetReason(), "guide arrow is visible");
    EXPECT_EQ(mLogic.GetAimPoint(), view.mMissionGoal);
    // Player and goal share a level, so no level route is needed and it stays empty.
    EXPECT_EQ(mLogic.GetRoute().mCount, 0);
    // A goal that moved by less than a unit is taken over; by more, the state starts again.
    view.mMissionGoal = COORD3(100.5f, 0, 50);
    // The goal moved by 0.5, so the new position is adopted in place and the completed path is not
    // given up.
    mLogic.Update(view);
    EXPECT_EQ(mLogic.GetState(), cGuideArrowLogic::GAS_PATH_COMPLETE);
    EXPECT_EQ(mLogic.GetImmediateGoal(), view.mMissionGoal);
    view.mMissionGoal = COORD3(120, 0, 50);
    // From 100.5 to 120 is a move of 19.5. This Update only resets the state, and two more are
    // needed to complete the path again.
    mLogic.Update(view);
    EXPECT_EQ(mLogic.GetState(), cGuideArrowLogic::GAS_LEVELGOAL_INVALID);
    EXPECT_STREQ(mLogic.GetReason(), "recalculating state");
    mLogic.Update(view);
    mLogic.Update(view);
    EXPECT_EQ(mLogic.GetState(), cGuideArrowLogic::GAS_PATH_COMPLETE);
    // The mission gone: hidden and invalid.
    view.mMissionName = nullptr;
    mLogic.Update(view);
    EXPECT_EQ(mLogic.GetState(), cGuideArrowLogic::GAS_LEVELGOAL_INVALID);
    EXPECT_FALSE(mLogic.IsVisible());
    EXPECT_STREQ(mLogic.GetReason(), "no active mission");
}

// The way to the immediate goal is the path finder's: a way by a waypoint keeps the arrow valid and aims
// it along the way, and no way at all sends it back to invalid, hidden, to look again.
TEST_F(GuideArrowLogicTest, ThePathFindersWayAimsTheArrowAndNoWayHidesIt) {
    tGuideArrowView view;
    view.mMissionName = "Fixture";
    view.mMissionGoal = COORD3(0, 0, 40);
    view.mMissionGoalLevel = LEVEL_SOUTH_PLAZA;
    view.mCurrentLevel = LEVEL_SOUTH_PLAZA;
    mPaths.mAnswer = tFixturePaths::BENT;
    // The waypoint lies exactly on the line to the goal, so it is the finder's direct flag that
    // marks the way as not straight, whatever the shape of the points.
    mPaths.mWaypoint = COORD3(0, 0, 20);
    mLogic.Update(view);
    mLogic.Update(view);
    // Two Updates but one request, as the first Update ends before a path is asked for.
    EXPECT_EQ(mPaths.mRequests, 1);
    EXPECT_EQ(mLogic.GetState(), cGuideArrowLogic::GAS_LEVELGOAL_VALID) << "the way is not straight";
    EXPECT_TRUE(mLogic.IsAimValid());
    EXPECT_TRUE(mLogic.IsVisible());
    // The samples at 5, 8.33, 11.67 and 15 all fall on the first leg of 20, and their mean is 10.
    EXPECT_NEAR(mLogic.GetAimPoint().z, 10.0f, 1e-4f) << "the average of 5 to 15 along the way";
    mPaths.mAnswer = tFixturePaths::NONE;
    mLogic.Update(view);
    // While the way is not straight the arrow stays in the valid state and asks the finder again
    // on the next Update, so it notices at once that the way has gone.
    EXPECT_EQ(mPaths.mRequests, 2);
    EXPECT_EQ(mLogic.GetState(), cGuideArrowLogic::GAS_LEVELGOAL_INVALID);
    EXPECT_FALSE(mLogic.IsAimValid());
    mLogic.Update(view);
    // Visibility is checked one Update after the failure, when the arrow has begun looking again
    // but has no immediate goal yet.
    EXPECT_FALSE(mLogic.IsVisible());
    // The finder finds the way again: the arrow comes back.
    mPaths.mAnswer = tFixturePaths::STRAIGHT;
    mLogic.Update(view);
    mLogic.Update(view);
    EXPECT_EQ(mLogic.GetState(), cGuideArrowLogic::GAS_PATH_COMPLETE);
    EXPECT_TRUE(mLogic.IsVisible());
}

TEST_F(GuideArrowLogicTest, EachHidingConditionGivesItsReasonAndTheQuickStartSwitchShowsTheArrow) {
    gGuideArrowDebug = true;
    tGuideArrowView shown;
    shown.mMissionName = "Fixture";
    shown.mMissionGoal = COORD3(3, 0, 4);
    shown.mMissionGoalLevel = LEVEL_SOUTH_PLAZA;
    shown.mCurrentLevel = LEVEL_SOUTH_PLAZA;
    mLogic.Update(shown);
    mLogic.Update(shown);
    // The unchanged view must show the arrow first, or the cases below would be hidden for some
    // other reason and prove nothing.
    ASSERT_TRUE(mLogic.IsVisible());
    struct tCase {
        // A pointer to member lets one row name the flag it sets. The value is stored beside it
        // because mInHudOrWatchScreen hides the arrow when false, unlike the others.
        bool tGuideArrowView::*mFlag;
        bool mValue;
        const char* mReason;
    };
    const tCase cases[] = {
        {&tGuideArrowView::mCinematicPlaying, true, "cinematics are playing"},
        {&tGuideArrowView::mPlayerDead, true, "player is dead"},
        {&tGuideArrowView::mZombieGrappling, true, "zombie grappling"},
        {&tGuideArrowView::mPlayingPoker, true, "playing poker"},
        {&tGuideArrowView::mInHudOrWatchScreen, false, "not in HUD or watch screen"},
        {&tGuideArrowView::mLoadingScreen, true, "loading or transition screen is active"},
        {&tGuideArrowView::mBlackUnderlay, true, "black underlay is active"},
        {&tGuideArrowView::mSniperRanged, true, "ranged mode with a sniper rifle"},
        {&tGuideArrowView::mUsingMicrogame, true, "using a microgame"},
        {&tGuideArrowView::mRescueCinematic, true, "showing survivor rescue cinematic"},
    };
    for (const tCase& c : cases) {
        // Each case starts from a fresh copy of the visible view, so conditions do not pile up and
        // the reason can only come from the one flag changed.
        tGuideArrowView view = shown;
        view.*c.mFlag = c.mValue;
        mLogic.Update(view);
        EXPECT_FALSE(mLogic.IsVisible()) << c.mReason;
        EXPECT_STREQ(mLogic.GetReason(), c.mReason);
    }
    gEnableQuickPressStartTesting = true;
    tGuideArrowView hidden = shown;
    hidden.mCinematicPlaying = true;
    // The same cinematic flag hid the arrow in the loop above. With the switch on it is shown
    // anyway, and the reason names the switch.
    mLogic.Update(hidden);
    EXPECT_TRUE(mLogic.IsVisible());
    EXPECT_STREQ(mLogic.GetReason(), "gEnableQuickPressStartTesting");
    // A fresh arrow has no immediate goal; a zero goal says so too.
    gEnableQuickPressStartTesting = false;
    // The quick start switch has to be off again by now, since it would supply its own reason. A
    // new arrow is used because mLogic still holds the completed goal from above.
    cGuideArrowLogic fresh(mRoutes);
    tGuideArrowView zero = shown;
    zero.mMissionGoal = COORD3{};
    fresh.Update(zero);
    EXPECT_STREQ(fresh.GetReason(), "mission waypoint is (0,0,0)");
}

TEST_F(GuideArrowLogicTest, TheDebugPageShowsTheStateTheRouteAndTheFailOver) {
    gGuideArrowDebug = true;
    tGuideArrowView view;
    view.mMissionName = "Fixture";
    view.mMissionGoal = COORD3(1, 2, 3);
    view.mMissionGoalLevel = LEVEL_TAPE_DIE;
    view.mCurrentLevel = LEVEL_SAFEHOUSE;
    // A single Update leaves the arrow with a route but no immediate goal, which is why the page
    // shows a goal for this level without a name at (0, 0, 0).
    mLogic.Update(view);
    std::vector<std::string> lines;
    // Lines arrive one by one and are copied into strings, so the text need not outlive the
    // callback.
    mLogic.DebugText(
        [](void* context, const char* line) { static_cast<std::vector<std::string>*>(context)->push_back(line); },
        &lines);
    // The tape level stays listed as the mission goal, while the route shown is the one failed
    // over to, ending at the exterior. The starting level has no arrow in front of it.
    const std::vector<std::string> expected{"Guide Arrow:",
                                            "GAS_LEVELGOAL_VALID",
                                            "    Mission Goal: LEVEL_TAPE_DIE @ ( 1.0, 2.0, 3.0 )",
                                            "    This Level Goal:  @ ( 0.0, 0.0, 0.0 )",
                                            "    Working: Sending you to the next level on your route.",
                                            "    Failed over to Glimmer Exterior.",
                                            "    Level Route:",
                                            "               LEVEL_SAFEHOUSE",
                                            "        ==> LEVEL_CROWN_POINT",
                                            "        ==> LEVEL_GLIMMER_EXTERIOR",
                                            "Guide Arrow is not being shown (mImmediateGoalPosition is not valid)."};
    EXPECT_EQ(lines, expected);
}

}  // namespace
