#include <gtest/gtest.h>

#include <cstdio>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/layoutobjects.h"
#include "source/common/assets/layoutshapes.h"
#include "source/common/assets/levelobjectmanagers.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

cMissionManager& Missions(gametest::cGameWorld& world) { return *world.Scene().GetAIManager()->GetMissionManager(); }

cPolygonSmall* Square(cLayoutObjectManager& layout, const char* name, float x0, float x1, int32_t area, int32_t region) {
    auto* polygon = static_cast<cPolygonSmall*>(layout.Create(name, "cPolygonSmall"));
    polygon->mNumVertex = 4;
    const COORD3 corners[4] = {COORD3(x0, 0.0f, -5.0f), COORD3(x1, 0.0f, -5.0f), COORD3(x1, 0.0f, 5.0f),
                               COORD3(x0, 0.0f, 5.0f)};
    for (int32_t i = 0; i < 4; ++i) *const_cast<COORD3*>(polygon->GetVertex(i)) = corners[i];
    polygon->mText = area;
    polygon->mLevelRegionText = region;
    return polygon;
}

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
    for (const tCase& c : cases) {
        SafeStrCopy(missions.mStartLocationName, c.mLocation, cMissionManager::START_LOCATION_LENGTH);
        missions.mStartPositionOverride = c.mOverride;
        EXPECT_EQ(missions.GetPlayerStartPosition(c.mSlot, start), c.mMarker) << c.mLocation << " " << c.mSlot;
        EXPECT_NEAR((start.mPosition - c.mPosition).Length(), 0.0f, 1e-5f) << c.mLocation << " " << c.mSlot;
    }
    missions.mStartPositionOverride = COORD3(0.0f, 0.0f, 0.0f);
    missions.mStartLocationName[0] = '\0';
    missions.GetPlayerStartPosition(0, start);
    EXPECT_NEAR(start.mHeading, 90.0f * 0.017453292f, 1e-6f);
    EXPECT_NEAR(start.mPitch, -10.0f * 0.017453292f, 1e-6f);
    EXPECT_FALSE(start.mApplyLimit);
    COORD3 point(7.0f, 7.0f, 7.0f);
    missions.GetStartPoint(point);
    EXPECT_NEAR((point - COORD3(3.0f, 1.0f, 4.0f)).Length(), 0.0f, 1e-5f);
}

TEST_F(MissionWorld, AreaTrackingTestsOnePolygonAFrameAndRaisesEachChangeOnce) {
    gametest::cGameWorld world;
    cLayoutObjectManager& layout = *world.Scene().GetLayoutObjectManager();
    cMissionManager& missions = Missions(world);
    Square(layout, "West", -10.0f, 0.0f, 7, 0);
    Square(layout, "East", 0.0f, 10.0f, 8, 0);
    Square(layout, "Region", -10.0f, 10.0f, 0, 3);
    missions.OnLevelAboutToChange();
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
    while (missions.GetCurrentAreaId() != 7 && frames < 70) {
        missions.UpdateAreaTracking();
        ++frames;
    }
    EXPECT_EQ(missions.GetCurrentAreaId(), 7);
    EXPECT_LE(frames, cMissionManager::MAX_AREA_POLYGONS + 1);
}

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

TEST_F(MissionWorld, TheJumpsLevelTargetIsTheStartTimesShareOfThirtyFiveLevelsOverFourDaysWithoutOverflow) {
    struct tCase {
        int32_t mStartTime, mTarget;
    } cases[] = {
        {0, 0}, {2 * 86400, 17}, {3 * 86400, 26}, {4 * 86400, 35}, {70000000, 7089}, {2147483647, 217482},
    };
    for (const tCase& c : cases) EXPECT_EQ(cMissionManager::JumpTargetLevel(c.mStartTime), c.mTarget) << c.mStartTime;
}
