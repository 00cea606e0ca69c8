/*
 * Runs the mission manager inside a whole game world: player starts, area tracking, level changes,
 * cinematic ends, shockwaves and picked-up items. A test that needs a world builds its own, fills
 * the scene with markers, polygons, zombies or props, calls the manager directly and reads back
 * its fields, counters or captured log. Frames pass only through the update calls a test makes,
 * which is why frame counts can be checked exactly. Rules that depend on their arguments alone are
 * static functions, checked from tables. The fixture keeps a game object factory alive around the
 * test body, while saved player data outlives a world and has to be restored by the test that
 * changes it.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/layoutobjects.h"
#include "source/common/assets/layoutshapes.h"
#include "source/common/assets/levelobjectmanagers.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/gameservices/handlerservices.h"
#include "source/common/ai/tests/missionfixture.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"
#include "source/common/ai/timemanager/timemanager.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/cinematic/cinematic.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

// The reference points into the world's own AI manager, so it is good only while that world lives.
cMissionManager& Missions(gametest::cGameWorld& world) { return *world.Scene().GetAIManager()->GetMissionManager(); }

// Lays a flat rectangle at height 0, from x0 to x1 and from -5 to 5 along z, and registers it in
// the layout under the given name. The two ids decide how the manager counts it: a nonzero area
// with region 0 is collected as an area polygon, area 0 with a nonzero region as a region.
cPolygonSmall* Square(cLayoutObjectManager& layout, const char* name, float x0, float x1, int32_t area, int32_t region) {
    auto* polygon = static_cast<cPolygonSmall*>(layout.Create(name, "cPolygonSmall"));
    polygon->mNumVertex = 4;
    const COORD3 corners[4] = {COORD3(x0, 0.0f, -5.0f), COORD3(x1, 0.0f, -5.0f), COORD3(x1, 0.0f, 5.0f),
                               COORD3(x0, 0.0f, 5.0f)};
    // The corners are written through GetVertex, hence the const_cast; they run in order round the
    // rectangle, so consecutive vertices share an edge.
    for (int32_t i = 0; i < 4; ++i) *const_cast<COORD3*>(polygon->GetVertex(i)) = corners[i];
    polygon->mText = area;
    polygon->mLevelRegionText = region;
    return polygon;
}

// The factory is one shared instance, so the fixture makes it only when none exists and destroys
// only what it made. A test's world is a local of the test body and is gone before TearDown runs,
// so the factory outlives the world's props.
class MissionWorld : public ::testing::Test {
protected:
    void SetUp() override {
        mOwnFactory = cGameObjectFactory::Instance() == nullptr;
        if (mOwnFactory) cGameObjectFactory::CreateInstance();
    }
    void TearDown() override {
        if (mOwnFactory) cGameObjectFactory::DestroyInstance();
    }
    bool mOwnFactory = false;
};

}  // namespace

// One layout serves the whole table: the first call runs before a marker exists, and the two
// markers added afterwards stay for the remaining cases.
TEST_F(MissionWorld, TheStartComesFromTheOverrideThenTheNamedMarkerThenStartThenTheOrigin) {
    gametest::cGameWorld world;
    cLayoutObjectManager& layout = *world.Scene().GetLayoutObjectManager();
    cMissionManager& missions = Missions(world);
    cMissionManager::tStartPlacement start;
    // No marker at all: the origin.
    EXPECT_EQ(missions.GetPlayerStartPosition(0, start), nullptr);
    EXPECT_EQ((start.mPosition - COORD3(0.0f, 0.0f, 0.0f)).Length(), 0.0f);
    auto* marker = static_cast<cSpawnPoint*>(layout.Create("Start", "cSpawnPoint"));
    marker->mLocation[0] = COORD3(3.0f, 1.0f, 4.0f);
    marker->mRotation[0] = 90.0f;
    marker->mCameraPitch[0] = -10.0f;
    // Only slots 0 and 2 get a place of their own, so the table can tell a slot's own location
    // from the fallback to slot 0.
    marker->mLocation[2] = COORD3(5.0f, 1.0f, 4.0f);
    marker->mDontApplyLimit = true;
    auto* named = static_cast<cSpawnPoint*>(layout.Create("Yard", "cSpawnPoint"));
    named->mLocation[0] = COORD3(9.0f, 0.0f, 9.0f);
    struct tCase {
        const char* mLocation;
        COORD3 mOverride;
        int32_t mSlot;
        const cSpawnPoint* mMarker;
        COORD3 mPosition;
    } cases[] = {
        {"", COORD3(0.0f, 0.0f, 0.0f), 0, marker, COORD3(3.0f, 1.0f, 4.0f)},
        {"", COORD3(0.0f, 0.0f, 0.0f), 2, marker, COORD3(5.0f, 1.0f, 4.0f)},
        {"", COORD3(0.0f, 0.0f, 0.0f), 9, marker, COORD3(3.0f, 1.0f, 4.0f)},
        {"Yard", COORD3(0.0f, 0.0f, 0.0f), 0, named, COORD3(9.0f, 0.0f, 9.0f)},
        {"Nowhere", COORD3(0.0f, 0.0f, 0.0f), 0, marker, COORD3(3.0f, 1.0f, 4.0f)},
        {"Yard", COORD3(1.0f, 2.0f, 3.0f), 0, nullptr, COORD3(1.0f, 2.0f, 3.0f)},
    };
    // Slot 2 gets its own (5, 1, 4), while slot 9 gets slot 0's (3, 1, 4). The name "Nowhere"
    // matches no marker and falls back to "Start". The last row sets both a name and an override:
    // the override wins, and the returned marker is null although the position is still filled in.
    // Null therefore means that no marker was used, not that there is no start.
    for (const tCase& c : cases) {
        SafeStrCopy(missions.mStartLocationName, c.mLocation, cMissionManager::START_LOCATION_LENGTH);
        missions.mStartPositionOverride = c.mOverride;
        EXPECT_EQ(missions.GetPlayerStartPosition(c.mSlot, start), c.mMarker) << c.mLocation << " " << c.mSlot;
        EXPECT_NEAR((start.mPosition - c.mPosition).Length(), 0.0f, 1e-5f) << c.mLocation << " " << c.mSlot;
    }
    // The last case left an override behind, which would win over the marker whose angles are read
    // next. An override at the origin counts as none.
    missions.mStartPositionOverride = COORD3(0.0f, 0.0f, 0.0f);
    missions.mStartLocationName[0] = '\0';
    missions.GetPlayerStartPosition(0, start);
    // The marker holds degrees and the placement radians: 90 becomes about 1.5708 and -10 about
    // -0.1745. The limit flag is inverted on the way, so mDontApplyLimit true gives mApplyLimit
    // false.
    EXPECT_NEAR(start.mHeading, 90.0f * 0.017453292f, 1e-6f);
    EXPECT_NEAR(start.mPitch, -10.0f * 0.017453292f, 1e-6f);
    EXPECT_FALSE(start.mApplyLimit);
    // Starts from a value no marker has, so a call that left the point untouched would fail the
    // check.
    COORD3 point(7.0f, 7.0f, 7.0f);
    missions.GetStartPoint(point);
    EXPECT_NEAR((point - COORD3(3.0f, 1.0f, 4.0f)).Length(), 0.0f, 1e-5f);
}

// The manager keeps its place in the polygon list between frames, so the result depends on the
// order of the steps as well as on where the player stands.
TEST_F(MissionWorld, AreaTrackingTestsOnePolygonAFrameAndRaisesEachChangeOnce) {
    gametest::cGameWorld world;
    cLayoutObjectManager& layout = *world.Scene().GetLayoutObjectManager();
    cMissionManager& missions = Missions(world);
    Square(layout, "West", -10.0f, 0.0f, 7, 0);
    Square(layout, "East", 0.0f, 10.0f, 8, 0);
    Square(layout, "Region", -10.0f, 10.0f, 0, 3);
    missions.OnLevelAboutToChange();
    // The polygons have to be in the layout before this call, which sorts them into the two area
    // polygons and the one region counted below.
    missions.CollectAreaObjects();
    ASSERT_EQ(missions.GetAreaPolygonCount(), 2);
    ASSERT_EQ(missions.GetAreaRegionCount(), 1);
    cGameActor* player = world.Scene().GetPlayer(world.Scene().GetLocalUserPlayer());
    ASSERT_NE(player, nullptr);
    // Each row: where the player stands for a frame, then the area, region and notifications seen.
    struct tStep {
        COORD3 mAt;
        int32_t mArea, mRegion, mNotifications, mLastId, mLastKind;
    } steps[] = {
        {COORD3(-5.0f, 0.0f, 0.0f), 7, 0, 1, 7, 1},   // the first polygon holds the player
        {COORD3(-5.0f, 0.0f, 0.0f), 7, 0, 1, 7, 1},   // the same area again: nothing new
        {COORD3(5.0f, 0.0f, 0.0f), 0, 3, 2, 3, 0},    // a miss: the region answers
        {COORD3(5.0f, 0.0f, 0.0f), 8, 3, 3, 8, 1},    // the next polygon holds the player
        {COORD3(50.0f, 0.0f, 0.0f), 0, 0, 3, 8, 1},   // outside everything: both ids clear quietly
    };
    // In the third step the player already stands in East, yet the area reads 0 because that frame
    // still tests West, the polygon that held the player before. Only after this miss does the
    // sweep move on, and East answers 8 a frame later. Region 3 stays set while East answers, and
    // a region notification has kind 0 where an area's has kind 1. Leaving everything clears both
    // ids but keeps the count at 3 and the last notification as it was.
    for (const tStep& s : steps) {
        player->SetPosition(s.mAt);
        missions.UpdateAreaTracking();
        EXPECT_EQ(missions.GetCurrentAreaId(), s.mArea) << s.mAt.x;
        EXPECT_EQ(missions.GetCurrentRegionId(), s.mRegion) << s.mAt.x;
        EXPECT_EQ(missions.GetAreaNotificationCount(), s.mNotifications) << s.mAt.x;
        EXPECT_EQ(missions.GetLastAreaNotificationId(), s.mLastId) << s.mAt.x;
        EXPECT_EQ(missions.GetLastAreaNotificationKind(), s.mLastKind) << s.mAt.x;
    }
    // The sweep covers its 64 places and starts again, so the first polygon is found once more.
    player->SetPosition(COORD3(-5.0f, 0.0f, 0.0f));
    int32_t frames = 0;
    // The cap of 70 lies above the 65 frames allowed below, so a sweep that never came round would
    // fail the checks instead of hanging the test.
    while (missions.GetCurrentAreaId() != 7 && frames < 70) {
        missions.UpdateAreaTracking();
        ++frames;
    }
    EXPECT_EQ(missions.GetCurrentAreaId(), 7);
    EXPECT_LE(frames, cMissionManager::MAX_AREA_POLYGONS + 1);
}

// Lays 65 squares, one more than the limit. They are 10 wide and start 20 apart, so none overlap,
// and the ids run from 1 because an area id of 0 stands for no area.
TEST_F(MissionWorld, OnlySixtyFourPolygonsAreTracked) {
    gametest::cGameWorld world;
    cLayoutObjectManager& layout = *world.Scene().GetLayoutObjectManager();
    char name[16];
    for (int32_t i = 0; i < 65; ++i) {
        std::snprintf(name, sizeof(name), "Area%d", i);
        Square(layout, name, static_cast<float>(i * 20), static_cast<float>(i * 20 + 10), i + 1, 0);
    }
    Missions(world).CollectAreaObjects();
    EXPECT_EQ(Missions(world).GetAreaPolygonCount(), cMissionManager::MAX_AREA_POLYGONS);
}

// The target is start time * 35 / 345600, rounded down: two days give 17.5 and so 17, three give
// 26.25 and so 26. For 70000000 the product is 2450000000, more than a signed 32-bit integer
// holds, so the multiplication needs a wider type. The last two rows also show that the result is
// not capped at 35.
TEST_F(MissionWorld, TheJumpsLevelTargetIsTheStartTimesShareOfThirtyFiveLevelsOverFourDaysWithoutOverflow) {
    struct tCase {
        int32_t mStartTime, mTarget;
    } cases[] = {
        {0, 0}, {2 * 86400, 17}, {3 * 86400, 26}, {4 * 86400, 35}, {70000000, 7089}, {2147483647, 217482},
    };
    for (const tCase& c : cases) EXPECT_EQ(cMissionManager::JumpTargetLevel(c.mStartTime), c.mTarget) << c.mStartTime;
}

namespace {

// The world's zombie array with every set loaded, and a zombie put at a point.
void AllocateZombies(cZombieManager& zombies) {
    for (int32_t set = 0; set < cZombieManager::NUM_BODY_TYPES; ++set) zombies.SetBodyTypeLoaded(set, true);
    tZombiePoolConfig config;
    config.mTotal = 100;
    config.mPoolCount = cZombieManager::NUM_POOLS;
    config.mFraction[cZombieManager::SHARED_POOL] = 1.0f;
    // A failed ASSERT leaves only this helper, not the test that called it; the caller then goes
    // on without a zombie array.
    ASSERT_TRUE(zombies.AllocateZombies(config));
}

cZombieInfo* AddZombie(cZombieManager& zombies, const COORD3& at) {
    tZombieCreateRequest request;
    request.mPosition = at;
    return zombies.CreateZombie(request);
}

}  // namespace

// The level change is run as the pair of calls the game makes, about to change and then ready, in
// a fresh world for each keep setting so that no watched prop or destroy request carries over.
TEST_F(MissionWorld, TheLevelReadyClearsTheZombiesAboutThePlayerAndKeepsTheWatchedPropsOnlyWhenAsked) {
    struct tCase {
        uint8_t mKeep;
        int32_t mWatchedAfter;
    } cases[] = {{0, 0}, {1, 1}};
    for (const tCase& c : cases) {
        gametest::cGameWorld world;
        cMissionManager& missions = Missions(world);
        cZombieManager& zombies = *world.Scene().GetZombieManager();
        AllocateZombies(zombies);
        cGameActor* player = world.ActivePlayer(world.Scene().GetLocalUserPlayer());
        player->SetPosition(COORD3(10.0f, 0.0f, 10.0f));
        // With the player at x = 10, this zombie is 3 units away and the next one, at x = 16, is 6
        // away, so the two lie on either side of the clearing radius of 5.
        cZombieInfo* near = AddZombie(zombies, COORD3(13.0f, 0.0f, 10.0f));
        AddZombie(zombies, COORD3(16.0f, 0.0f, 10.0f));
        ASSERT_NE(near, nullptr);
        ASSERT_TRUE(missions.WatchProp(world.MakeProp("Watched")));
        EXPECT_NE(missions.GetWatchedProp(0)->mTransform->mFlag & 0x1000000u, 0u);
        missions.mKeepWatchedProps = c.mKeep;
        // Cleared first, so that the 1 read afterwards must come from the level calls.
        missions.mRadioAllowed = 0;
        testing::internal::CaptureStdout();
        missions.OnLevelAboutToChange();
        missions.OnLevelReady();
        // This ends the capture, so it comes before the checks, whose failure messages would
        // otherwise be swallowed with the log.
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_NE(log.find("[MISSION] Level about to change: zombie level state reset, radio quiet, AV event 92"),
                  std::string::npos) << log;
        EXPECT_NE(log.find("[MISSION] Level ready: radio allowed, zombies within 5 of the player removed"),
                  std::string::npos) << log;
        // Only the zombie within 5 units goes.
        ASSERT_EQ(zombies.GetDestroyRequestCount(), 1);
        EXPECT_EQ(zombies.GetDestroyRequest(0)->mIndex, near->GetZombieIndex());
        EXPECT_EQ(missions.mRadioAllowed, 1);
        EXPECT_EQ(missions.mLastRadioActivity, world.Scene().GetElapsedSeconds());
        // The level being ready also records where the player stands as its spawn position.
        EXPECT_NEAR((player->mSpawnPosition - COORD3(10.0f, 0.0f, 10.0f)).Length(), 0.0f, 1e-5f);
        EXPECT_EQ(missions.GetWatchedPropCount(), c.mWatchedAfter) << int(c.mKeep);
        // The keep request holds for one level change only: it reads 0 afterwards even in the case
        // that set it to 1.
        EXPECT_EQ(missions.mKeepWatchedProps, 0);
    }
}

// The first row is the one combination that wants a bike: battle running, not the host, second
// player present, not riding, no bike yet. The other rows flip exactly one of those five inputs,
// so a condition dropped from the rule shows up as one failing row.
TEST_F(MissionWorld, TheCoopBikeIsMadeOnlyForAClientsSecondPlayerInTheBikeBattle) {
    struct tCase {
        bool mRunning, mHost, mPlayer, mRides, mExists, mWanted;
    } cases[] = {
        {true, false, true, false, false, true},  {false, false, true, false, false, false},
        {true, true, true, false, false, false},  {true, false, false, false, false, false},
        {true, false, true, true, false, false},  {true, false, true, false, true, false},
    };
    for (const tCase& c : cases)
        EXPECT_EQ(cMissionManager::WantsCoopBike(c.mRunning, c.mHost, c.mPlayer, c.mRides, c.mExists), c.mWanted)
            << c.mRunning << c.mHost << c.mPlayer << c.mRides << c.mExists;
    // Offline no bike battle runs: nothing is made.
    gametest::cGameWorld world;
    world.ActivePlayer(1);
    EXPECT_EQ(Missions(world).MakeCoopBike(), nullptr);
}

// All conditions must hold together: the skill, this particular cinematic, and a played share
// below the limit. A share of 0.9 already counts as watched and skips nothing, while 0.5 does
// skip. A null name is accepted and gives false.
TEST_F(MissionWorld, TheOpeningCinematicSkippedEarlyBySomeoneWithTheSkillSkipsTheTutorials) {
    struct tCase {
        bool mSkill;
        const char* mName;
        float mPlayed;
        bool mSkips;
    } cases[] = {
        {true, "002_vardo_green", 0.95f, false}, {true, "002_vardo_green", 0.5f, true},
        {true, "002_vardo_green", 0.9f, false},  {false, "002_vardo_green", 0.5f, false},
        {true, "001_z_approach", 0.5f, false},   {true, nullptr, 0.5f, false},
    };
    for (const tCase& c : cases)
        EXPECT_EQ(cMissionManager::SkipsTutorials(c.mSkill, c.mName, c.mPlayed), c.mSkips)
            << (c.mName ? c.mName : "(none)") << " " << c.mPlayed;
}

// A held action stops the mission manager from updating until a cinematic ends. The test sets up
// the holds by hand, then checks that one call releases them together.
TEST_F(MissionWorld, TheEndOfACinematicRunsTheHeldActionsChildrenAndReleasesTheHolds) {
    gametest::cGameWorld world;
    missiontest::LoadInto(world.Scene(), R"(
cMissionDefinition Held { cMissionOnEnter HeldStart { cMissionAction Hold { cMissionAction Released { } } } }
)");
    cMissionManager& missions = Missions(world);
    cMission* mission = missions.FindMission("Held");
    ASSERT_NE(mission, nullptr);
    cMissionAction* hold = nullptr;
    // Walks the mission's definition tree by name hash to find the live Hold action, since its
    // children are what the manager has to run later.
    for (cAssetFactoryObject* at = mission->mDefinition; at != nullptr; at = NextInTree(at, mission->mDefinition))
        if (at->GetNameHash() == HashName("Hold")) hold = static_cast<cMissionAction*>(at);
    ASSERT_NE(hold, nullptr);
    missions.mHeldScriptedAction = hold;
    missions.mHeldPlayer = 0;
    EXPECT_FALSE(missions.CanUpdate());
    // This action lives on the stack while the manager keeps a bare pointer to it, so the pointer
    // has to be cleared before the test ends, as the check on mHeldCinematicAction confirms.
    cMissionAction waiting;
    missions.mHeldCinematicAction = &waiting;
    cTimeManager* clock = world.Scene().GetAIManager()->GetTimeManager();
    ASSERT_NE(clock, nullptr);
    clock->mPaused = true;
    missions.mSpareByte = 1;
    cCinematic ended;
    ended.SetPlayedName("sample_card");
    // Capture starts before the null call, so anything that call ran would appear in the log as
    // well.
    testing::internal::CaptureStdout();
    missions.OnCinematicEnd(nullptr);  // no record: nothing
    EXPECT_EQ(missions.mHeldScriptedAction, hold);
    missions.OnCinematicEnd(&ended);
    const std::string log = testing::internal::GetCapturedStdout();
    // Only the child runs. Hold itself is not executed again, or its name would be in this list
    // too.
    EXPECT_EQ(missiontest::Executed(log), (std::vector<std::string>{"Released"})) << log;
    EXPECT_EQ(missions.mHeldScriptedAction, nullptr);
    // The released value is 4 rather than 0, because 0 is itself a player index, the one set
    // above.
    EXPECT_EQ(missions.mHeldPlayer, 4);
    EXPECT_TRUE(missions.CanUpdate());
    EXPECT_TRUE(waiting.mDone);
    EXPECT_EQ(missions.mHeldCinematicAction, nullptr);
    EXPECT_FALSE(clock->mPaused);
    EXPECT_EQ(missions.mSpareByte, 0);
    EXPECT_NE(log.find("[MISSION] Cinematic sample_card ended: the missions' holds are released"), std::string::npos);
}

TEST_F(MissionWorld, TheShockwaveReachesWhatItsRateCoversInThreeAndAHalfSecondsAndCutsLimbsByTheDivisor) {
    struct tLimbCase {
        int32_t mIndex, mDivisor;
        bool mTakes;
    } limbs[] = {{0, 2, false}, {1, 2, true}, {4, 3, true}, {6, 3, false}, {3, 0, false}, {5, -3, false}};
    // A limb goes when its index is not a multiple of a positive divisor: 4 % 3 is 1, so limb 4 is
    // taken, while 6 % 3 is 0 and limb 6 stays. Divisor 0 must be caught before the remainder,
    // which would divide by zero. A negative one has to be refused explicitly, since 5 % -3 is 2
    // in C++ and would otherwise take the limb.
    for (const tLimbCase& c : limbs)
        EXPECT_EQ(cMissionManager::ShockwaveTakesLimb(c.mIndex, c.mDivisor), c.mTakes) << c.mIndex << " " << c.mDivisor;
    // Rate 10 from the origin, tenth-second frames: 35 units away is reached just before the stop.
    struct tReachCase {
        float mDistance;
        bool mReached;
    } reach[] = {{5.0f, true}, {34.9f, true}, {36.5f, false}};
    for (const tReachCase& c : reach) {
        gametest::cGameWorld world;
        cMissionManager& missions = Missions(world);
        AllocateZombies(*world.Scene().GetZombieManager());
        ASSERT_NE(AddZombie(*world.Scene().GetZombieManager(), COORD3(c.mDistance, 0.0f, 0.0f)), nullptr);
        missions.StartShockwave(0.0f, 0.0f, 0.0f, 10.0f);
        int32_t frames = 0;
        // A rate of 0 marks a wave that has stopped. The wave ends once its elapsed time passes
        // 3.5 seconds, which tenth-second steps do on the 36th frame, at a radius of about 36. The
        // zombie at 34.9 is inside by then and the one at 36.5 is not. The cap of 100 keeps a wave
        // that failed to stop from looping forever.
        while (missions.GetShockwaveRate() != 0.0f && frames < 100) {
            missions.UpdateShockwave(0.1f);
            ++frames;
        }
        EXPECT_EQ(frames, 36) << c.mDistance;
        EXPECT_GT(missions.GetShockwaveElapsed(), cMissionManager::SHOCKWAVE_SECONDS);
        EXPECT_EQ(missions.GetShockwaveHits() > 0, c.mReached) << c.mDistance;
        // Stopped, it hits nothing more.
        const int32_t hits = missions.GetShockwaveHits();
        missions.UpdateShockwave(0.1f);
        EXPECT_EQ(missions.GetShockwaveHits(), hits);
    }
}

// Guards the reset of the wave's radius. Were the first wave's final radius of about 36 carried
// over, the second would strike the zombie at 30 units in its first frame.
TEST_F(MissionWorld, ASecondShockwaveExpandsFromNothingAgain) {
    gametest::cGameWorld world;
    cMissionManager& missions = Missions(world);
    AllocateZombies(*world.Scene().GetZombieManager());
    ASSERT_NE(AddZombie(*world.Scene().GetZombieManager(), COORD3(30.0f, 0.0f, 0.0f)), nullptr);
    // The first wave runs out far from the zombie.
    missions.StartShockwave(500.0f, 0.0f, 0.0f, 10.0f);
    for (int32_t frames = 0; missions.GetShockwaveRate() != 0.0f && frames < 100; ++frames)
        missions.UpdateShockwave(0.1f);
    ASSERT_EQ(missions.GetShockwaveHits(), 0);
    // The second starts at radius 0: one frame later it has not reached 30 units, and it keeps growing.
    missions.StartShockwave(0.0f, 0.0f, 0.0f, 10.0f);
    EXPECT_EQ(missions.GetShockwaveRadius(), 0.0f);
    missions.UpdateShockwave(0.1f);
    EXPECT_EQ(missions.GetShockwaveHits(), 0);
    EXPECT_NE(missions.GetShockwaveRate(), 0.0f);
    // Counting starts at 1 because one update has already been run; the whole second wave again
    // takes 36 frames, which shows that its elapsed time was reset too.
    int32_t frames = 1;
    while (missions.GetShockwaveRate() != 0.0f && frames < 100) {
        missions.UpdateShockwave(0.1f);
        ++frames;
    }
    EXPECT_EQ(frames, 36);
    EXPECT_GT(missions.GetShockwaveHits(), 0);
}

// Taking an item and using it up are two steps: OnPlayerTookObject teaches the skill and remembers
// the prop, and the next UpdateStore asks for its destruction.
TEST_F(MissionWorld, AKeyItemAPlayerTakesIsLearnedAndUsedUpAtTheNextStoreUpdate) {
    const bool ownGameData = cGameData::Instance() == nullptr;
    if (ownGameData) cGameData::Create();
    cPlayerDataTracker* tracker = cGameData::Instance()->GetTracker();
    ASSERT_NE(tracker, nullptr);
    // The tracker belongs to the game data, not to the world, so skills left by earlier code would
    // make the checks pass without a pickup. They are removed here and again at the end.
    tracker->RemoveSkill(cMissionManager::MEDICINE_ITEM);
    tracker->RemoveSkill(42);
    {
        // The inner scope destroys the world before the game data is torn down below.
        gametest::cGameWorld world;
        cMissionManager& missions = Missions(world);
        cEnvironmentManager& environment = *world.Scene().GetAIManager()->GetEnvironmentManager();
        cGameActor* player = world.ActivePlayer(0);
        auto medicine = testsupport::MakeItem<cKeyItem>("Quellix");
        medicine->mKeyItemID = cMissionManager::MEDICINE_ITEM;
        auto key = testsupport::MakeItem<cKeyItem>("Key");
        key->mKeyItemID = 42;
        auto crate = testsupport::MakeItem<cPhysicsItem>("Crate");
        // Each row: the prop taken, its name, whether a mission event goes out with the prop's name.
        struct tCase {
            cBaseItem* mItem;
            const char* mName;
            int32_t mSkill;
            bool mEvent, mUsedUp;
        } cases[] = {
            {medicine.get(), "QuellixBottle", cMissionManager::MEDICINE_ITEM, true, true},
            {key.get(), "KeyProp", 42, false, true},
            {crate.get(), "CrateProp", 0, false, false},
        };
        for (const tCase& c : cases) {
            cDynamicProp* prop = world.MakeProp(c.mName, c.mItem);
            ASSERT_NE(prop, nullptr);
            // The event count keeps running across the rows, so only its difference is compared.
            // The medicine raises one event carrying the hash of the prop's name, "QuellixBottle",
            // not of the item's name. The ordinary key is learned without an event, and the crate
            // does neither and is not used up.
            const int32_t events = missions.GetMissionEventCount();
            missions.OnPlayerTookObject(player, prop);
            EXPECT_EQ(missions.GetMissionEventCount() - events, c.mEvent ? 1 : 0) << c.mName;
            if (c.mEvent) { EXPECT_EQ(missions.GetLastMissionEventHash(), HashName(c.mName)); }
            if (c.mSkill != 0) { EXPECT_TRUE(tracker->HasSkill(c.mSkill)) << c.mName; }
            // Asked to go only as the store update ends.
            EXPECT_FALSE(environment.IsPropInDestroyList(prop)) << c.mName;
            missions.UpdateStore(0.1f);
            EXPECT_EQ(environment.IsPropInDestroyList(prop), c.mUsedUp) << c.mName;
            EXPECT_EQ(missions.GetPendingPickupProp(), nullptr);
        }
        // An NPC's hold is no pickup.
        cDynamicProp* other = world.MakeProp("NPCsKey", key.get());
        // A null player stands for a holder who is not a player; the same key item that was used
        // up in the table is left alone here.
        missions.OnPlayerTookObject(nullptr, other);
        missions.UpdateStore(0.1f);
        EXPECT_FALSE(environment.IsPropInDestroyList(other));
    }
    tracker->RemoveSkill(cMissionManager::MEDICINE_ITEM);
    tracker->RemoveSkill(42);
    if (ownGameData) cGameData::Destroy();
}

// The cinematic names the prop by instance id, and the service has to find it in the scene it was
// given. The failing lookup uses player 2, so the prop already given to player 1 cannot hide a
// wrong result.
TEST_F(MissionWorld, ACinematicsPostActionGivesThePlayerTheMissionPropItNames) {
    gametest::cGameWorld world;
    cMissionManager& missions = Missions(world);
    cDynamicProp* prop = world.MakeProp("Given");
    ASSERT_NE(prop, nullptr);
    cGameHandlerServices services;
    services.mScene = &world.Scene();
    services.GiveMissionManagerProp(1, prop->GetInstanceId());
    EXPECT_EQ(missions.GetPlayerProp(1), prop);
    // An id that names no prop changes nothing.
    services.GiveMissionManagerProp(2, 99999);
    EXPECT_EQ(missions.GetPlayerProp(2), nullptr);
}

// Two players target different props, so the test shows both that the destroyed prop's user lets
// go and that the other player's target is left alone.
TEST_F(MissionWorld, AnActorAboutToUseADestroyedPropLetsGoOfIt) {
    gametest::cGameWorld world;
    cEnvironmentManager& environment = *world.Scene().GetAIManager()->GetEnvironmentManager();
    cGameActor* player = world.ActivePlayer(0);
    cDynamicProp* kept = world.MakeProp("Kept");
    cDynamicProp* gone = world.MakeProp("Gone");
    ASSERT_TRUE(kept != nullptr && gone != nullptr);
    player->GetStatusInfo().mUseTarget = gone;
    world.ActivePlayer(1)->GetStatusInfo().mUseTarget = kept;
    int32_t slot = -1;
    // DestroyProp takes a slot rather than a pointer, so the slot is searched for first; the loop
    // ends at the first match, when slot is no longer negative.
    for (int32_t i = 0; i < cEnvironmentManager::NUM_PROP_SLOTS && slot < 0; ++i)
        if (environment.GetPropInSlot(i) == gone) slot = i;
    ASSERT_TRUE(environment.DestroyProp(slot));
    EXPECT_EQ(player->GetStatusInfo().mUseTarget, nullptr);
    EXPECT_EQ(world.Scene().GetPlayer(1)->GetStatusInfo().mUseTarget, kept);
}
