// The game's answer to a prestige award at a world position: the local player's record takes the
// points; another player's award is its own machine's.
#include <gtest/gtest.h>

#include "source/common/ai/gameservices/handlerservices.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

TEST(PrestigeAwardServices, OnlyTheLocalPlayersAwardsReachTheRecord) {
    const bool ownGameData = cGameData::Instance() == nullptr;
    if (ownGameData) cGameData::Create();
    cPlayerDataTracker* tracker = cGameData::Instance()->GetTracker();
    ASSERT_NE(tracker, nullptr);
    const int32_t saved = tracker->mPrestigePoints;
    {
        gametest::cGameWorld world;
        gametest::cTestActor local(world), other(world);
        local.mIndex = world.Scene().GetLocalUserPlayer();
        other.mIndex = local.mIndex + 1;
        cGameHandlerServices services;
        const int32_t before = tracker->mPrestigePoints;
        services.AwardPrestigePointsAt(&local, 250, COORD3(1.0f, 0.0f, 2.0f));
        EXPECT_EQ(tracker->mPrestigePoints, before + 250);
        services.AwardPrestigePointsAt(&other, 250, COORD3(1.0f, 0.0f, 2.0f));
        services.AwardPrestigePointsAt(nullptr, 250, COORD3(1.0f, 0.0f, 2.0f));
        EXPECT_EQ(tracker->mPrestigePoints, before + 250);
    }
    tracker->mPrestigePoints = saved;
    if (ownGameData) cGameData::Destroy();
}

}  // namespace
