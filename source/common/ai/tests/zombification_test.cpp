// Survivor zombification: the levels and players that allow it, the safe zone
// (only the nearest counts) and the records the AV manager keeps.
#include "source/common/ai/avmanager/zombification.h"

#include <gtest/gtest.h>

#include "library/systemlib/testing/testsupport.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

using namespace zombification;

class ZombificationPlayers : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::cAssertRecorder::Clear();
        mLocal.GetStatusInfo().mHealth = 1.0f;
        mPartner.GetStatusInfo().mHealth = 1.0f;
        mPartner.mNotLocallyControlled = true;
        mPlayers.mKiller = &mLocal;
        mPlayers.mLocal = &mLocal;
    }
    void TearDown() override { testsupport::cAssertRecorder::Clear(); }
    gametest::cGameWorld mWorld;
    cGameActor mLocal{&mWorld.Scene()};
    cGameActor mPartner{&mWorld.Scene()};
    tPlayers mPlayers;
};

TEST_F(ZombificationPlayers, OnlyFourLevelsWithoutABossBattleAndStandingPlayers) {
    for (int32_t level : {14, 15, 16, 39}) EXPECT_TRUE(PlayersAllow(level, false, mPlayers)) << level;
    EXPECT_FALSE(PlayersAllow(14, true, mPlayers));
    EXPECT_FALSE(PlayersAllow(13, false, mPlayers));
    mLocal.GetStatusInfo().mHealth = 0.0f;
    EXPECT_FALSE(PlayersAllow(14, false, mPlayers));
    mLocal.GetStatusInfo().mHealth = 1.0f;
    mPlayers.mCoopRules = true;
    EXPECT_FALSE(PlayersAllow(14, false, mPlayers));  // no partner
    mPlayers.mPartner = &mPartner;
    EXPECT_TRUE(PlayersAllow(14, false, mPlayers));
    EXPECT_TRUE(testsupport::cAssertRecorder::Take().empty());
}

TEST_F(ZombificationPlayers, AMissingLocalPlayerFailsTheTestAfterItsAssertion) {
    cGameActor killer{&mWorld.Scene()};
    mPlayers.mKiller = &killer;
    mPlayers.mLocal = nullptr;
    EXPECT_FALSE(PlayersAllow(14, false, mPlayers));
    EXPECT_TRUE(testsupport::cAssertRecorder::Saw("local_actor"));
}

TEST_F(ZombificationPlayers, OnlyTheNearestSafeZoneCounts) {
    const tSafeZone zones[] = {{{30.0f, 0.0f, 0.0f}, 0.0f}, {{16.0f, 0.0f, 0.0f}, 1.0f}, {{0.0f, 0.0f, 14.0f}, 2.0f}};
    EXPECT_EQ(ChooseSafeZone({0, 0, 0}, zones, 3, mPlayers), 2);
    EXPECT_EQ(ChooseSafeZone({0, 0, 0}, zones, 2, mPlayers), -1);         // nearest at 16 m
    EXPECT_EQ(ChooseSafeZone({0, 1.6f, 12.0f}, zones, 3, mPlayers), -1);  // too far below
    EXPECT_EQ(ChooseSafeZone({0, 0, 0}, nullptr, 0, mPlayers), -1);

    mPlayers.mCoopRules = true;
    mPlayers.mPartner = &mPartner;
    mPartner.SetPosition(COORD3(0.0f, 0.0f, -2.5f));  // 16.5 m from the zone
    EXPECT_EQ(ChooseSafeZone({0, 0, 0}, zones, 3, mPlayers), 2);
    mPartner.SetPosition(COORD3(0.0f, 0.0f, -3.5f));
    EXPECT_EQ(ChooseSafeZone({0, 0, 0}, zones, 3, mPlayers), -1);
    EXPECT_TRUE(testsupport::cAssertRecorder::Take().empty());
    mPartner.mNotLocallyControlled = false;
    EXPECT_EQ(ChooseSafeZone({0, 0, 0}, zones, 3, mPlayers), -1);
    EXPECT_TRUE(testsupport::cAssertRecorder::Saw("remote_actor && remote_actor->IsRemote()"));
}

TEST(ZombificationRecords, PendingAndCandidateRecordsFillInOrderAndRefuseWhenFull) {
    testsupport::cAssertRecorder::Clear();
    cAVManager av(nullptr);
    char survivors[6];
    auto survivor = [&](int32_t i) { return reinterpret_cast<const cAssetFactoryObject*>(&survivors[i]); };
    for (int32_t i = 0; i < cAVManager::NUM_PENDING_RECORDS; ++i)
        EXPECT_EQ(av.TrackZombifiedSurvivor(survivor(i), 10 + i, 32), i + 1);
    EXPECT_TRUE(testsupport::cAssertRecorder::Take().empty());
    EXPECT_EQ(av.TrackZombifiedSurvivor(survivor(4), 20, 32), cAVManager::NUM_PENDING_RECORDS);
    EXPECT_EQ(av.TrackZombifiedSurvivor(nullptr, 20, 32), cAVManager::NUM_PENDING_RECORDS);
    EXPECT_EQ(testsupport::cAssertRecorder::Take().size(), 2u);
    av.ForgetZombifiedZombie(11);
    EXPECT_EQ(av.GetPendingRecord(1).mZombieIndex, -1);
    EXPECT_EQ(av.GetPendingRecord(2).mZombieIndex, 12);

    EXPECT_TRUE(av.AddZombificationCandidate(survivor(0), true, {1, 2, 3}));
    EXPECT_TRUE(av.AddZombificationCandidate(survivor(1), false, {4, 5, 6}));
    EXPECT_FALSE(av.AddZombificationCandidate(survivor(2), false, {0, 0, 0}));
    EXPECT_TRUE(av.GetCandidateRecord(0).mTurns);
    EXPECT_FALSE(av.GetCandidateRecord(1).mTurns);
    EXPECT_FLOAT_EQ(av.GetCandidateRecord(1).mPosition.y, 5.0f);
    av.OnLevelTransitionFinishing();  // the game reset clears them all
    EXPECT_EQ(av.GetCandidateRecord(0).mSurvivor, nullptr);
    EXPECT_EQ(av.GetPendingRecord(0).mSurvivor, nullptr);
}

}  // namespace
