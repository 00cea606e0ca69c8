// The game's answer to a money award: the local player's wallet takes it and the AV manager hears of
// it; an award to another machine's player or to no one changes nothing here.
#include <gtest/gtest.h>

#include "source/common/ai/gameservices/handlerservices.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

TEST(MoneyAwardServices, OnlyTheLocalPlayersWalletTakesTheAward) {
    const bool ownGameData = cGameData::Instance() == nullptr;
    if (ownGameData) cGameData::Create();
    cPlayerDataTracker* tracker = cGameData::Instance()->GetTracker();
    ASSERT_NE(tracker, nullptr);
    const int32_t saved = tracker->mMoney;
    {
        gametest::cGameWorld world;
        gametest::cTestActor local(world), remote(world);
        remote.mNotLocallyControlled = true;
        cGameHandlerServices services;
        tracker->mMoney = 2000;
        services.AwardPlayerMoney(&local, 1000000, 1);
        EXPECT_EQ(tracker->mMoney, 1002000);
        services.AwardPlayerMoney(&local, -500, 0);
        EXPECT_EQ(tracker->mMoney, 1001500);
        services.AwardPlayerMoney(&remote, 1000000, 1);
        services.AwardPlayerMoney(nullptr, 1000000, 1);
        EXPECT_EQ(tracker->mMoney, 1001500);
    }
    tracker->mMoney = saved;
    if (ownGameData) cGameData::Destroy();
}

}  // namespace
